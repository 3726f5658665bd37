/*
 * Keeps the latest figures of a run and writes them to standard error, overwriting one line on a
 * terminal and adding lines elsewhere. show() stores the figures and limits how often they appear,
 * while showNow() passes over those limits; current_ keeps the same figures from being written
 * twice.
 */
#include "batch/progress_line.h"

#include <QDateTime>

#include <unistd.h>

namespace batch {
namespace {

constexpr qint64 quietForMs = 700;
constexpr qint64 everyMsOnTerminal = 250;
constexpr qint64 everyMsElsewhere = 1000;

} // namespace

ProgressLine::ProgressLine(const QString& tool, bool alsoWithoutTerminal)
    : tool_(tool), terminal_(isatty(STDERR_FILENO) == 1), shown_(terminal_ || alsoWithoutTerminal)
{
    started_.start();
}

ProgressLine::~ProgressLine()
{
    clear();
}

QString ProgressLine::text() const
{
    const qint64 now = started_.elapsed();
    QString line = total_ >= 0 ? QStringLiteral("%1: %2 of %3 lines").arg(tool_).arg(lines_).arg(total_)
                               : QStringLiteral("%1: %2 lines").arg(tool_).arg(lines_);
    line += QStringLiteral(", %1 %2").arg(letters_).arg(letters_ == 1 ? "letter" : "letters");
    // With 300 of 900 lines done after 2000 ms the rate is 150 a second, and the 600 left put the
    // end 4000 ms ahead. A rate of 0 would divide by zero below, so it leaves out both figures.
    const double rate = now > 0 ? lines_ * 1000.0 / double(now) : 0.0;
    if (rate > 0) {
        line += QStringLiteral(", %1 a second").arg(qRound(rate));
        if (total_ >= 0) {
            const QDateTime end = QDateTime::currentDateTime().addMSecs(qint64((total_ - lines_) / rate * 1000.0));
            line += QStringLiteral(", done at about %1").arg(end.toString(QStringLiteral("HH:mm:ss")));
        }
    }
    return line;
}

void ProgressLine::show(int lines, int total, int letters)
{
    current_ = current_ && lines == lines_ && letters == letters_;
    lines_ = lines;
    total_ = total;
    letters_ = letters;
    if (!shown_)
        return;
    const qint64 now = started_.elapsed();
    const qint64 every = terminal_ ? everyMsOnTerminal : everyMsElsewhere;
    // lastShownMs_ is -1 until something was shown, so without a terminal the first call writes at
    // once; on a terminal nothing appears before 700 ms.
    if ((terminal_ && now < quietForMs) || (lastShownMs_ >= 0 && now - lastShownMs_ < every))
        return;
    showNow();
}

void ProgressLine::showNow()
{
    if (!shown_ || current_)
        return;
    lastShownMs_ = started_.elapsed();
    current_ = true;
    if (terminal_) {
        write(QStringLiteral("\r\033[K") + text());
        onScreen_ = true;
    } else {
        write(text() + u'\n');
    }
}

void ProgressLine::clear()
{
    if (!onScreen_)
        return;
    onScreen_ = false;
    // The line is gone from the screen, so showNow() must write even unchanged figures again.
    current_ = false;
    write(QStringLiteral("\r\033[K"));
}

void ProgressLine::write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size())) < 0)
        shown_ = false; // standard error went away: no more of it
}

} // namespace batch
