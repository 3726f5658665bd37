#include "batch/progress_line.h"

#include <QDateTime>

#include <unistd.h>

namespace batch {
namespace {

constexpr qint64 quietForMs = 700;
constexpr qint64 everyMs = 250;

} // namespace

ProgressLine::ProgressLine(const QString& tool) : tool_(tool), terminal_(isatty(STDERR_FILENO) == 1)
{
    started_.start();
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(const char* what, int done, int total)
{
    if (!terminal_)
        return;
    const qint64 now = started_.elapsed();
    if (now < quietForMs || (lastShownMs_ >= 0 && now - lastShownMs_ < everyMs))
        return;
    lastShownMs_ = now;
    const double rate = now > 0 ? done * 1000.0 / double(now) : 0.0;
    QString line = QStringLiteral("%1: %2 %3 of %4").arg(tool_, QString::fromLatin1(what)).arg(done).arg(total);
    if (rate > 0) {
        const QDateTime end = QDateTime::currentDateTime().addMSecs(qint64((total - done) / rate * 1000.0));
        line += QStringLiteral(", %1 a second, done at about %2")
                    .arg(qRound(rate))
                    .arg(end.toString(QStringLiteral("HH:mm:ss")));
    }
    write(QStringLiteral("\r\033[K") + line);
    onScreen_ = true;
}

void ProgressLine::clear()
{
    if (!onScreen_)
        return;
    onScreen_ = false;
    write(QStringLiteral("\r\033[K"));
}

void ProgressLine::write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size())) < 0)
        terminal_ = false; // the terminal went away: no more of it
}

} // namespace batch
