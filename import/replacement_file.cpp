#include "import/replacement_file.h"

#include "import/import_error.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nadbavka::import {
namespace {

// The new file's name where a signal handler can reach it: an import that
// is interrupted removes it too.
char interruptedFile[4096];
char interruptedLock[4096];
constexpr std::array cleanUpOn = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[cleanUpOn.size()];
bool hooked = false;

extern "C" void removeAndDie(int signal)
{
    unlink(interruptedFile);
    unlink(interruptedLock);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void removeOnSignals(const std::string& file, const std::string& lock)
{
    if (file.size() >= sizeof interruptedFile || lock.size() >= sizeof interruptedLock)
        throw ImportError(file + ": the name is too long");
    std::memcpy(interruptedFile, file.c_str(), file.size() + 1);
    std::memcpy(interruptedLock, lock.c_str(), lock.size() + 1);
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < cleanUpOn.size(); ++i)
        sigaction(cleanUpOn[i], &action, &previous[i]);
    hooked = true;
}

void stopRemovingOnSignals()
{
    if (!hooked)
        return;
    hooked = false;
    for (std::size_t i = 0; i < cleanUpOn.size(); ++i)
        sigaction(cleanUpOn[i], &previous[i], nullptr);
    interruptedFile[0] = '\0';
    interruptedLock[0] = '\0';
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
    return got == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// A name mkostemp() gave beside the target: the target's name, ".import-"
// and six letters or digits.
bool isNewFileName(const std::string& name, const std::string& target)
{
    const std::string prefix = target + ".import-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void blockSignals(int how)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : cleanUpOn)
        sigaddset(&signals, signal);
    sigprocmask(how, &signals, nullptr);
}

} // namespace

// Only one import replaces a target at a time; a second one is refused
// rather than made to wait, and says why. The lock file goes again at the
// end: a lock taken on a file that has meanwhile been removed (or removed
// and made anew) is no lock, and is taken again.
void ReplacementFile::lock(const std::filesystem::path& folder)
{
    lockName_ = target_.string() + ".import.lock";
    for (;;) {
        lockFd_ = open(lockName_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (lockFd_ < 0)
            throw ImportError(lockName_ + ": cannot open the lock beside " + target_.string() + ": " + reason(errno));
        if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(lockFd_);
            lockFd_ = -1;
            if (error == EWOULDBLOCK)
                throw ImportError("another nadbavka-import is replacing " + target_.string() + " (it holds " + lockName_
                                  + "): try again when it has ended");
            throw ImportError(lockName_ + ": cannot take the lock: " + reason(error));
        }
        struct stat held {
        }, named{};
        if (fstat(lockFd_, &held) == 0 && lstat(lockName_.c_str(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            break;
        close(lockFd_);
        lockFd_ = -1;
    }
    removeLeftovers(folder);
}

// What an import stopped by SIGKILL or a power cut left: with the lock
// held, no other import is writing any of them.
void ReplacementFile::removeLeftovers(const std::filesystem::path& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::string target = target_.filename().string();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (!isNewFileName(name, target) || fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(info.st_mode))
            continue;
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0)
            std::cerr << "nadbavka-import: removed " << (folder / name).string()
                      << ", which an import that was stopped left\n";
    }
    closedir(dir);
}

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target))
{
    const std::string name = target_.string();
    struct stat old {};
    const bool oldFileThere = lstat(name.c_str(), &old) == 0;
    if (!oldFileThere && errno != ENOENT)
        throw ImportError(name + ": " + reason(errno));
    if (oldFileThere && S_ISLNK(old.st_mode)) {
        std::error_code error;
        const auto points = std::filesystem::read_symlink(target_, error);
        throw ImportError(name + " is a symbolic link" + (error ? "" : " to " + points.string())
                          + ": give the file itself as TARGET");
    }
    if (oldFileThere && !S_ISREG(old.st_mode))
        throw ImportError(name + " is not a regular file: not replacing it");
    if (oldFileThere && old.st_size > 0 && !isSqliteFile(target_))
        throw ImportError(name + " is not an SQLite database: not replacing it (SOURCE and TARGET swapped?)");

    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    struct stat place {};
    if (stat(folder.c_str(), &place) != 0)
        throw ImportError(folder.string() + ": the folder for " + name + ": " + reason(errno));
    if ((place.st_mode & S_IWOTH) && !(place.st_mode & S_ISVTX))
        throw ImportError(folder.string() + ": anyone may write to this folder (mode "
                          + std::to_string((place.st_mode >> 6) & 7) + std::to_string((place.st_mode >> 3) & 7)
                          + std::to_string(place.st_mode & 7)
                          + "), so another user could swap the new file before it is renamed: not writing there");

    lock(folder);
    std::string pattern = name + ".import-XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        unlock();
        throw ImportError(name + ": cannot make the new file beside it: " + reason(error));
    }
    path_ = pattern;
    try {
        removeOnSignals(pattern, lockName_);
        adoptOwnerAndMode(oldFileThere, old);
    } catch (...) {
        remove();
        unlock();
        throw;
    }
}

ReplacementFile::~ReplacementFile()
{
    if (!committed_)
        remove();
    unlock();
}

void ReplacementFile::unlock() noexcept
{
    if (lockFd_ < 0)
        return;
    unlink(lockName_.c_str());
    close(lockFd_);
    lockFd_ = -1;
}

void ReplacementFile::adoptOwnerAndMode(bool oldFileThere, const struct stat& old)
{
    if (oldFileThere && fchown(fd_, old.st_uid, old.st_gid) != 0
        && fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Only root may give a file away, and only a member its group: it stays ours.
    }
    const mode_t mode = oldFileThere ? (old.st_mode & 0777) : 0644;
    if (fchmod(fd_, mode) != 0)
        throw ImportError(path_.string() + ": cannot set its mode: " + reason(errno));
}

void ReplacementFile::commit()
{
    if (fsync(fd_) != 0)
        throw ImportError(path_.string() + ": cannot flush it to disk: " + reason(errno));
    // A signal from here on waits until the tool ends, and is then dropped:
    // once the new file is in place, the import has worked, and the exit
    // status must say so.
    blockSignals(SIG_BLOCK);
    if (rename(path_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        blockSignals(SIG_UNBLOCK);
        throw ImportError(target_.string() + ": cannot rename the new file over it: " + reason(error));
    }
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
    if (!path_.empty())
        unlink(path_.c_str());
    stopRemovingOnSignals();
}

} // namespace nadbavka::import
