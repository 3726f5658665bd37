/*
 * Turns a pattern with braces into a file name. One parser splits the pattern into literal and
 * parameter parts; checking, listing and expanding each run it afresh, so they agree on what a
 * pattern means. Expansion joins the parts and cleans the joined text once, so literals and values
 * obey the same rules. A fault stops the parser but leaves the parts read before it, so check a
 * pattern for problems before expanding it.
 */
#include "report/file_name_pattern.h"

#include <utility>
#include <vector>

namespace report {
namespace {

constexpr int maxWords = 99;

struct Part {
    QString text; // literal text, or the parameter's name
    bool isParameter = false;
    int words = 0; // 0: the whole value
};

struct Parsed {
    std::vector<Part> parts;
    QString problem;
};

// "{name}" or "{name:N}" without the braces.
QString readParameter(const QString& inside, Part& part)
{
    const qsizetype colon = inside.indexOf(u':');
    part.isParameter = true;
    part.text = colon < 0 ? inside : inside.left(colon);
    if (part.text.isEmpty())
        return QStringLiteral("\"{%1}\" names no parameter").arg(inside);
    // A given count must be at least 1, so 0 in words can only mean that none was given. "{a:b:2}"
    // is refused, because what follows the first colon is no number.
    if (colon >= 0) {
        bool ok = false;
        part.words = inside.mid(colon + 1).toInt(&ok);
        if (!ok || part.words < 1 || part.words > maxWords) {
            return QStringLiteral("in \"{%1}\" the number of words must be 1 to %2").arg(inside).arg(maxWords);
        }
    }
    return {};
}

Parsed parse(const QString& pattern)
{
    Parsed parsed;
    QString literal;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        // Doubled braces come first, or "{{" would be taken for an unclosed parameter. Pairs are
        // taken from the left: "{{{a}" is a brace and then the parameter a.
        if ((c == u'{' || c == u'}') && doubled) {
            literal += c;
            ++i;
        } else if (c == u'}') {
            parsed.problem = QStringLiteral("a \"}\" without its \"{\" (\"}}\" gives a brace)");
            return parsed;
        } else if (c == u'{') {
            const qsizetype close = pattern.indexOf(u'}', i + 1);
            const qsizetype nested = pattern.indexOf(u'{', i + 1);
            if (close < 0 || (nested >= 0 && nested < close)) {
                parsed.problem = QStringLiteral("a \"{\" that is not closed (\"{{\" gives a brace)");
                return parsed;
            }
            if (!literal.isEmpty())
                parsed.parts.push_back({std::exchange(literal, {})});
            Part part;
            parsed.problem = readParameter(pattern.mid(i + 1, close - i - 1), part);
            if (!parsed.problem.isEmpty())
                return parsed;
            parsed.parts.push_back(part);
            i = close;
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        parsed.parts.push_back({literal});
    return parsed;
}

// simplified() leaves one blank between words, so each blank found ends a word: "Anna Maria Berg"
// with count 2 finds blanks at 4 and 10 and gives "Anna Maria". A value with fewer words comes
// back whole.
QString firstWords(const QString& value, int count)
{
    const QString words = value.simplified();
    if (count == 0)
        return words;
    qsizetype end = -1;
    for (int n = 0; n < count; ++n) {
        end = words.indexOf(u' ', end + 1);
        if (end < 0)
            return words;
    }
    return words.left(end);
}

bool isBlankOrDot(QChar c)
{
    return c == u' ' || c == u'.';
}

QString trimmed(QString text)
{
    qsizetype from = 0;
    while (from < text.size() && isBlankOrDot(text[from]))
        ++from;
    qsizetype to = text.size();
    while (to > from && isBlankOrDot(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// Drops whole characters from the end until the UTF-8 form fits.
QString boundedToBytes(const QString& text, int maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size();
        // A surrogate pair counts 4 bytes and is stepped over as one, so the cut cannot split it.
        // Of 67 euro signs at 3 bytes each, the last would make 201 bytes, so a limit of 200 keeps
        // 66.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        if (bytes > maxBytes)
            return text.left(i);
        if (pair)
            ++i;
    }
    return text;
}

} // namespace

QString FileNamePattern::problem(const QString& pattern)
{
    return parse(pattern).problem;
}

QStringList FileNamePattern::parameters(const QString& pattern)
{
    QStringList names;
    for (const Part& part : parse(pattern).parts) {
        if (part.isParameter)
            names << part.text;
    }
    return names;
}

QString FileNamePattern::expand(const QString& pattern, const Params& params)
{
    QString name;
    for (const Part& part : parse(pattern).parts) {
        name += part.isParameter ? firstWords(params.value(part.text), part.words) : part.text;
    }
    return safeFileName(name);
}

QString safeFileName(const QString& text)
{
    QString out;
    // Code points; a lone surrogate comes as U+FFFD.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (c == u'/' || c == u'\\') {
            out += u'-';
        } else if (category == QChar::Other_Control || category == QChar::Separator_Line
                   || category == QChar::Separator_Paragraph || QChar::isSpace(c)) {
            // Runs are judged by what is already written, so a dropped character between two
            // blanks or dots does not keep them apart.
            if (!out.endsWith(u' '))
                out += u' ';
        } else if (category == QChar::Other_Format || c == 0xFFFD) {
            continue;
        } else if (c == u'.' && out.endsWith(u'.')) {
            continue;
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    // The first trim keeps leading blanks and dots from using up the byte limit; the second
    // removes those that the cut has brought to the end.
    return trimmed(boundedToBytes(trimmed(out), maxFileNameBytes));
}

} // namespace report
