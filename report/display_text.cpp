#include "report/display_text.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace report {
namespace {

QStringView withoutTrailingBlanks(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.left(end);
}

bool endsLine(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// C0 and C1 controls and DEL; surrogates and format characters are not.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// Qt draws the lines of a block of text as one paragraph, so that an
// override or embedding would run on into the next line; in the window
// every line is a paragraph of its own, which ends them. So each line
// closes what it opened.
class Closings {
public:
    void note(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= 0x202A && u <= 0x202E && u != popFormatting) {
            pending_ += QChar(popFormatting);
        } else if (u >= 0x2066 && u <= 0x2068) {
            pending_ += QChar(popIsolate);
            ++isolates_;
        } else if (u == popFormatting) {
            // The innermost embedding or override, unless an isolate is inside it.
            if (pending_.endsWith(QChar(popFormatting)))
                pending_.chop(1);
        } else if (u == popIsolate && isolates_ > 0) {
            // The innermost isolate, and whatever was opened inside it.
            pending_.truncate(pending_.lastIndexOf(QChar(popIsolate)));
            --isolates_;
        }
    }

    // The closing characters, innermost first; none are pending after.
    QString take()
    {
        std::reverse(pending_.begin(), pending_.end());
        isolates_ = 0;
        return std::exchange(pending_, QString());
    }

private:
    static constexpr char16_t popFormatting = 0x202C;
    static constexpr char16_t popIsolate = 0x2069;

    QString pending_; // innermost last
    int isolates_ = 0;
};

} // namespace

QString displayText(const QString& value)
{
    QString result;
    result.reserve(value.size());
    qsizetype start = 0; // of the current line in result
    Closings closings;   // of what the line opened
    const auto endLine = [&](bool last) {
        result.truncate(start + withoutTrailingBlanks(QStringView(result).mid(start)).size());
        result += closings.take();
        if (!last)
            result += u'\n';
        start = result.size();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
            continue; // the \n ends the line
        if (endsLine(c)) {
            endLine(false);
            continue;
        }
        result += c != u'\t' && isControl(c) ? QChar(u' ') : c;
        closings.note(c);
    }
    endLine(true);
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
