/*
 * Replaces a file in one step: a temporary file is made beside the target, filled by the caller,
 * and renamed over it by commit(). Until then the target is untouched, and the destructor, a
 * failed constructor or one of three signals removes the temporary file. The signal handler takes
 * its name from a global buffer, so only one replacement can be under way in a process at a time.
 */
#include "tools/import/replacement_file.h"

#include "tools/import/import_error.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace nadbavka::import {
namespace {

// The new file's name where a signal handler can reach it: an import that
// is interrupted removes it too.
char interruptedFile[4096];
constexpr std::array cleanUpOn = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[cleanUpOn.size()];
bool hooked = false;

// Uses only calls allowed in a signal handler. Raising the signal again under its default action
// lets the parent process see that a signal ended this one.
extern "C" void removeAndDie(int signal)
{
    unlink(interruptedFile);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void removeOnSignals(const std::string& file)
{
    if (file.size() >= sizeof interruptedFile)
        throw ImportError(file + ": the name is too long");
    // The name is in place before the first handler is installed, so a handler never sees a
    // half-copied one.
    std::memcpy(interruptedFile, file.c_str(), file.size() + 1);
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < cleanUpOn.size(); ++i)
        sigaction(cleanUpOn[i], &action, &previous[i]);
    hooked = true;
}

void stopRemovingOnSignals()
{
    // Without this, a failure before the handlers were installed would put back actions that were
    // never saved.
    if (!hooked)
        return;
    hooked = false;
    for (std::size_t i = 0; i < cleanUpOn.size(); ++i)
        sigaction(cleanUpOn[i], &previous[i], nullptr);
    interruptedFile[0] = '\0';
}

std::string reason(int error)
{
    return std::strerror(error);
}

bool isSqliteFile(const std::filesystem::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char head[16] = {};
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    // The 16 bytes are the 15 characters and the zero byte that ends them, which the header has
    // too. A shorter file does not match.
    return got == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

} // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target))
{
    const std::string name = target_.string();
    struct stat old {};
    const bool oldFileThere = lstat(name.c_str(), &old) == 0;
    // A missing target is fine and simply gets created; other errors mean its state is unknown.
    if (!oldFileThere && errno != ENOENT)
        throw ImportError(name + ": " + reason(errno));
    // rename() would replace the link itself and leave the file it points to as it was.
    if (oldFileThere && S_ISLNK(old.st_mode)) {
        std::error_code error;
        const auto points = std::filesystem::read_symlink(target_, error);
        throw ImportError(name + " is a symbolic link" + (error ? "" : " to " + points.string())
                          + ": give the file itself as TARGET");
    }
    if (oldFileThere && !S_ISREG(old.st_mode))
        throw ImportError(name + " is not a regular file: not replacing it");
    // An empty file holds nothing to lose and may be replaced.
    if (oldFileThere && old.st_size > 0 && !isSqliteFile(target_))
        throw ImportError(name + " is not an SQLite database: not replacing it (SOURCE and TARGET swapped?)");

    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    struct stat place {};
    if (stat(folder.c_str(), &place) != 0)
        throw ImportError(folder.string() + ": the folder for " + name + ": " + reason(errno));
    // Mode 777 is refused, while 1777, as /tmp usually has, passes: its sticky bit keeps users
    // from renaming or deleting each other's files.
    if ((place.st_mode & S_IWOTH) && !(place.st_mode & S_ISVTX))
        throw ImportError(folder.string() + ": anyone may write to this folder (mode "
                          + std::to_string((place.st_mode >> 6) & 7) + std::to_string((place.st_mode >> 3) & 7)
                          + std::to_string(place.st_mode & 7)
                          + "), so another user could swap the new file before it is renamed: not writing there");

    // In the target's own folder, because rename() does not work across file systems. mkostemp
    // writes the name it chose over the X's.
    std::string pattern = name + ".import-XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw ImportError(name + ": cannot make the new file beside it: " + reason(errno));
    path_ = pattern;
    try {
        removeOnSignals(pattern);
        adoptOwnerAndMode(oldFileThere, old);
    } catch (...) {
        remove();
        throw;
    }
}

ReplacementFile::~ReplacementFile()
{
    if (!committed_)
        remove();
}

void ReplacementFile::adoptOwnerAndMode(bool oldFileThere, const struct stat& old)
{
    // Tries owner and group, then the group alone; failing at both is accepted.
    if (oldFileThere && fchown(fd_, old.st_uid, old.st_gid) != 0
        && fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Only root may give a file away, and only a member its group: it stays ours.
    }
    // An old file of mode 0640 gives a new one of 0640. fchmod ignores the umask, so 0644 is
    // exact; mkostemp's own mode would let only the owner read it.
    const mode_t mode = oldFileThere ? (old.st_mode & 0777) : 0644;
    if (fchmod(fd_, mode) != 0)
        throw ImportError(path_.string() + ": cannot set its mode: " + reason(errno));
}

void ReplacementFile::commit()
{
    // Before the rename, or a power cut could leave the target's name on a file whose contents
    // never reached the disk.
    if (fsync(fd_) != 0)
        throw ImportError(path_.string() + ": cannot flush it to disk: " + reason(errno));
    if (rename(path_.c_str(), target_.c_str()) != 0)
        throw ImportError(target_.string() + ": cannot rename the new file over it: " + reason(errno));
    // Set straight after the rename: from here on the destructor must not clean up.
    committed_ = true;
    close(fd_);
    fd_ = -1;
    stopRemovingOnSignals();
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir); // the rename itself reaches the disk
        close(dir);
    }
}

void ReplacementFile::remove() noexcept
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    // Unlinked while the handlers are still in place, so that a signal arriving in between still
    // gets the file removed.
    if (!path_.empty())
        unlink(path_.c_str());
    stopRemovingOnSignals();
}

} // namespace nadbavka::import
