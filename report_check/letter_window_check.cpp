/*
 * Compares the names a report refers to with the parameters, connection and field declared in the
 * letter interface header, and words a diagnostic for each name that is not there.
 * checkAgainstLetterWindow() takes references with their places in the project file,
 * checkSampleParameters() bare names from the command line; both build the text for a parameter
 * through unknownParameter(). likelyMeant() adds a suggestion where a known name is close enough.
 */
#include "report_check/letter_window_check.h"

#include "letter/report_interface.h"

#include <algorithm>
#include <vector>

namespace nadbavka::reportcheck {
namespace {

QStringList windowParameters()
{
    QStringList names;
    for (const auto& [parameter, column] : letter::pensionerParameters)
        names << QString::fromLatin1(parameter);
    return names;
}

// Levenshtein distance, for names of a few letters.
qsizetype editDistance(const QString& a, const QString& b)
{
    // One row of the distance table is enough: after pass i, row[j] is the distance between the
    // first i letters of a and the first j of b. It starts as 0, 1, 2 and so on, the cost of
    // inserting j letters.
    std::vector<qsizetype> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the inner loop has already overwritten by
        // the time it is needed.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

QString likelyMeant(const QString& name, const QStringList& known)
{
    for (const QString& candidate : known) {
        // Case is tried first because each letter in the wrong case counts as an edit: "ADR" is 3
        // away from "adr" and would miss the limit of 2. Cutting the name to 40 letters bounds the
        // work for a very long one. The first candidate that passes is taken, even if a later one
        // is closer.
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 || editDistance(candidate, name.left(40)) <= 2)
            return QStringLiteral("; did you mean \"%1\"?").arg(candidate);
    }
    return {};
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

QString unknownParameter(const QString& name, const QString& consequence)
{
    const QStringList known = windowParameters();
    // One arg() call with all four strings fills the places in a single pass, so a "%2" inside a
    // name from the project stays as it is.
    return QStringLiteral("the letter window provides no parameter \"%1\" (it provides %2): %3%4")
        .arg(name, quotedList(known), consequence, likelyMeant(name, known));
}

} // namespace

std::vector<Diagnostic> checkAgainstLetterWindow(const std::vector<Reference>& references)
{
    const QString connection = QString::fromLatin1(letter::documentConnection);
    const QString field = QString::fromLatin1(letter::documentField);
    std::vector<Diagnostic> found;
    for (const Reference& reference : references) {
        switch (reference.kind) {
        case Reference::Kind::Parameter:
        case Reference::Kind::FileNameParameter:
            // The comparison minds letter case: a name that differs only in case is reported, with
            // the right spelling suggested.
            if (!windowParameters().contains(reference.name)) {
                const bool inName = reference.kind == Reference::Kind::FileNameParameter;
                found.push_back({Diagnostic::Severity::Warning, reference.pos,
                                 unknownParameter(reference.name,
                                                  inName ? QStringLiteral("the PDF's name leaves it out")
                                                         : QStringLiteral("it prints empty"))});
            }
            break;
        case Reference::Kind::Connection:
            if (reference.name != connection)
                found.push_back({Diagnostic::Severity::Error, reference.pos,
                                 QStringLiteral("the letter window provides no connection \"%1\" (only \"%2\"): "
                                                "no letter would print%3")
                                     .arg(reference.name, connection, likelyMeant(reference.name, {connection}))});
            break;
        // A field under a detail band's other connection is passed over, since that connection has
        // its own error already.
        case Reference::Kind::Field:
            // Fields are found whatever their letter case.
            if (reference.connection == connection && reference.name.compare(field, Qt::CaseInsensitive) != 0)
                found.push_back({Diagnostic::Severity::Warning, reference.pos,
                                 QStringLiteral("the connection \"%1\" has no field \"%2\" (only \"%3\"): it prints "
                                                "empty%4")
                                     .arg(connection, reference.name, field, likelyMeant(reference.name, {field}))});
            break;
        }
    }
    return found;
}

// These names come from no file, so the position stays at its default and the message itself says
// "--param".
std::vector<Diagnostic> checkSampleParameters(const QStringList& names)
{
    std::vector<Diagnostic> found;
    for (const QString& name : names) {
        if (!windowParameters().contains(name))
            found.push_back(
                {Diagnostic::Severity::Warning,
                 {},
                 QStringLiteral("--param: ") + unknownParameter(name, QStringLiteral("the program never sets it"))});
    }
    return found;
}

} // namespace nadbavka::reportcheck
