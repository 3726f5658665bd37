/*
 * Runs poppler's command line tools as child processes and parses what they print. pdfWords turns
 * the pdftotext markup into words with a page number and a box in millimetres; overlappingWords
 * works on such a list alone and needs no file.
 */
#include "pdf_words.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// An inch has 72 points, so a width of 595 points is about 209.9 mm.
constexpr double mmPerPoint = 25.4 / 72.0;

QString unescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand goes last: replaced first, "&amp;lt;" would turn into "&lt;" and then into
    // "<", which is not what the page shows.
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

QList<PdfWord> pdfWords(const QString& pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One pattern matches both page starts and words, so they come in document order and a running
    // count gives each word its page.
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">"
                       "([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : token.globalMatch(html)) {
        if (match.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({page, unescaped(match.captured(5)), QRectF(topLeft * mmPerPoint, bottomRight * mmPerPoint)});
    }
    return words;
}

QStringList overlappingWords(const QList<PdfWord>& words, double toleranceMm)
{
    QStringList found;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Starting after i takes each pair once and never compares a word with itself.
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            if (words[i].page != words[j].page)
                continue;
            const QRectF common = words[i].box.intersected(words[j].box);
            // Both directions must exceed the tolerance: neighbours that share 0.05 mm across and
            // 4 mm down pass at the default 0.1. Boxes that do not meet give an empty rectangle
            // and pass too.
            if (common.width() > toleranceMm && common.height() > toleranceMm) {
                found << QStringLiteral("%1 / %2 on page %3").arg(words[i].text, words[j].text).arg(words[i].page);
            }
        }
    }
    return found;
}

int pdfPageCount(const QString& pdfPath)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdfPath});
    info.waitForFinished(30000);
    const QRegularExpressionMatch pages
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    // If pdfinfo does not start or prints no page count, nothing matches and the result is -1.
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}
