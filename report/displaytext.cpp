/*
 * Turns every \r\n, \r and \n into \n and strips trailing blanks, and can then fold a text into
 * paragraphs, a step that reads the result of the first and so has only \n to look for.
 */
#include "report/displaytext.h"

#include <QStringList>

namespace report {
namespace {

QStringView withoutTrailingBlanks(QStringView line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t')) --end;
    return line.left(end);
}

} // namespace

QString displayText(const QString& value) {
    QString result;
    result.reserve(value.size());
    qsizetype start = 0;
    // Runs one step past the last character so that the last line is written by the same code: "a
    // \r\nb" gives "a", then at i == 5 a \n and "b".
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const bool atEnd = i == value.size();
        if (!atEnd && value[i] != u'\n' && value[i] != u'\r') continue;
        if (start > 0) result += u'\n';
        result += withoutTrailingBlanks(QStringView(value).mid(start, i - start));
        // Without this step the \n of a \r\n would add an empty line.
        if (!atEnd && value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    return result;
}

QString collapseBlanks(const QString& value)
{
    // Blanks are spaces and tabs: a no-break space stays, it is there on purpose.
    QString result;
    result.reserve(value.size());
    bool blankPending = false;
    bool lineHasWords = false;
    bool paragraphPending = false;
    for (const QChar c : displayText(value)) {
        if (c == u'\n') {
            if (!lineHasWords && !result.isEmpty())
                paragraphPending = true;
            lineHasWords = false;
            blankPending = blankPending || !result.isEmpty();
            continue;
        }
        if (c == u' ' || c == u'\t') {
            blankPending = blankPending || !result.isEmpty();
            continue;
        }
        // Blanks and breaks are only noted until another character follows, so none is left at the
        // end: "a\n\nb" becomes "a\nb", but "a\nb" becomes "a b".
        if (paragraphPending) {
            result += u'\n';
        } else if (blankPending) {
            result += u' ';
        }
        paragraphPending = false;
        blankPending = false;
        lineHasWords = true;
        result += c;
    }
    return result;
}

} // namespace report
