/*
 * Opens the list and hands out readers over it, each pulling its bytes through a source function
 * made here. The constructor sorts the input into two kinds: files, read by offset and as often as
 * wanted, and streams, which can be read only once. A pipe that is not to be read as it comes is
 * copied into a temporary file and from then on treated as a file. Both kinds share one descriptor
 * and one size limit, and for a file the encoding is settled before a reader can be asked for.
 */
#include "batch/list_input.h"

#include "batch/stop_request.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {
namespace {

constexpr qint64 partSize = 64 * 1024;
// How often a list that is awaited looks whether a stop was asked for.
constexpr int stopLookMs = 200;

QString why(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ListError ListInput::tooLarge() const
{
    return ListError(
        QStringLiteral("the list is larger than %1 MiB: it is no list of case numbers").arg(largest_ / (1024 * 1024)));
}

ListInput::ListInput(const QString& path, const ListOptions& options, bool asItComes, qint64 largest,
                     std::function<void()> waiting)
    : options_(options), largest_(largest), waiting_(std::move(waiting))
{
    if (path == QLatin1String("-")) {
        // Standard input is borrowed: ownFd_ stays false, so the destructor leaves it open.
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw ListError(QStringLiteral("the list cannot be read: %1").arg(why(errno)));
        ownFd_ = true;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        throw ListError(QStringLiteral("the list cannot be read: %1").arg(why(errno)));
    if (S_ISDIR(info.st_mode))
        throw ListError(QStringLiteral("the list is a folder"));
    if (!S_ISREG(info.st_mode)) {
        // A stream keeps the encoding option as given, since looking through the content would use
        // up bytes that cannot be read again.
        stream_ = asItComes;
        if (stream_)
            return;
        keepWhole(fd_);
    } else if (info.st_size > largest_) {
        throw tooLarge();
    }
    if (!options_.encoding)
        recogniseEncoding();
}

ListInput::~ListInput()
{
    if (ownFd_)
        ::close(fd_);
}

// A pipe read whole, into a file of its own that goes with the input.
void ListInput::keepWhole(int from)
{
    QTemporaryFile kept(QDir::tempPath() + QStringLiteral("/nadbavka-list-XXXXXX"));
    if (!kept.open())
        throw ListError(QStringLiteral("the list cannot be kept in %1: %2")
                            .arg(QDir::toNativeSeparators(QDir::tempPath()), kept.errorString()));
    // `kept` closes its own handle when it goes, so a duplicate is taken that outlives this
    // method.
    const int copy = ::dup(kept.handle());
    if (copy < 0)
        throw ListError(QStringLiteral("the list cannot be kept: %1").arg(why(errno)));
    // The source looks at fd_ on each call, so fd_ must go on naming the pipe until the copying is
    // done.
    const ByteSource source = streamSource(false);
    const auto give = [&](int error) {
        ::close(copy);
        throw ListError(QStringLiteral("the list cannot be kept in %1: %2")
                            .arg(QDir::toNativeSeparators(QDir::tempPath()), why(error)));
    };
    QByteArray part(partSize, Qt::Uninitialized);
    for (qint64 got; (got = source(part.data(), part.size())) > 0;) {
        // write() may take fewer bytes than offered, and an interrupted one counts as 0, so the
        // rest of the part is offered again.
        for (qint64 written = 0; written < got;) {
            const ssize_t n = ::write(copy, part.constData() + written, std::size_t(got - written));
            if (n < 0 && errno != EINTR)
                give(errno);
            written += std::max<ssize_t>(n, 0);
        }
    }
    if (ownFd_)
        ::close(from);
    fd_ = copy; // the file is gone from its folder with `kept`; its copy reads on
    ownFd_ = true;
}

ByteSource ListInput::fileSource()
{
    // Each source counts its own offset from 0 and pread() ignores the descriptor's position, so
    // readers do not disturb one another. The source holds `this` and must not outlive the
    // ListInput.
    return [this, at = off_t(0)](char* buffer, qint64 size) mutable -> qint64 {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer, std::size_t(size), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw ListError(QStringLiteral("the list cannot be read: %1").arg(why(errno)));
            at += got;
            return got;
        }
    };
}

// Waits for the list as long as its writer is there; a stop asked for
// meanwhile ends the wait.
ByteSource ListInput::streamSource(bool tellWaits)
{
    return [this, tellWaits, total = qint64(0)](char* buffer, qint64 size) mutable -> qint64 {
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            // The poll with no timeout tells whether something is there already; waiting_ is told
            // only if not, before the wait begins.
            int found = ::poll(&ready, 1, 0);
            if (found == 0 && tellWaits && waiting_)
                waiting_();
            // A signal that lands between the look at the stop flag and the poll does not
            // interrupt the poll; the timeout bounds that delay to 200 ms.
            while (found == 0 && !stopRequested())
                found = ::poll(&ready, 1, stopLookMs);
            // If the poll failed, no read is tried and errno is still the poll's, so both kinds of
            // interruption are handled alike below.
            const ssize_t got = found > 0 ? ::read(fd_, buffer, std::size_t(size)) : -1;
            if (got < 0 && (found == 0 || errno == EINTR || errno == EAGAIN)) {
                if (stopRequested())
                    throw Stopped();
                continue;
            }
            if (got < 0)
                throw ListError(QStringLiteral("the list cannot be read: %1").arg(why(errno)));
            total += got;
            // A stream has no size to ask for beforehand, so its bytes are counted: exactly
            // largest_ pass, one more throws.
            if (total > largest_)
                throw tooLarge();
            return got;
        }
    };
}

void ListInput::recogniseEncoding()
{
    const ByteSource source = fileSource();
    Utf8Check check;
    QByteArray part(partSize, Qt::Uninitialized);
    // One invalid byte anywhere, or a character cut off at the end, makes the whole list
    // Windows-1251; an empty list counts as UTF-8.
    for (qint64 got; (got = source(part.data(), part.size())) > 0;)
        check.add(QByteArrayView(part.constData(), got));
    options_.encoding = check.valid() ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

std::unique_ptr<CaseListReader> ListInput::reader()
{
    if (!stream_)
        return std::make_unique<CaseListReader>(fileSource(), options_);
    if (readOnce_)
        throw ListError(QStringLiteral("the list has been read"));
    readOnce_ = true;
    return std::make_unique<CaseListReader>(streamSource(true), options_);
}

} // namespace batch
