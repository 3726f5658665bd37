#pragma once
// A file replaced as a whole: the new content is written into a file of its
// own beside it, which commit() renames over the old one, so a reader sees
// either the old file or the new one, never a half-written one.

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace nadbavka::import {

class ReplacementFile {
public:
    // Refuses (ImportError) a target that is a symbolic link or no regular
    // file, one that is not an SQLite database (the arguments swapped would
    // otherwise overwrite the Access file), and a folder that anyone may
    // write to without the sticky bit, where another user could put a file
    // of their own in place of the new one before it is renamed. Takes the
    // lock TARGET.import.lock (refusing when another import holds it), and
    // removes the new files that imports stopped by SIGKILL left.
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the new file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The new file, empty at first, with the old one's owner, group and
    // mode where the tool may give them (0644 when there was no old file).
    const std::filesystem::path& path() const { return path_; }

    // Flushes the new file to disk, renames it over the target and flushes
    // the folder. From the rename on, SIGINT, SIGTERM and SIGHUP wait for
    // the end of the process, which then drops them: the new file is in place.
    void commit();

private:
    void lock(const std::filesystem::path& folder);
    void removeLeftovers(const std::filesystem::path& folder);
    void unlock() noexcept;
    void adoptOwnerAndMode(bool oldFileThere, const struct stat& old);
    void remove() noexcept;

    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    std::string lockName_; // TARGET.import.lock, held until the end
    int lockFd_ = -1;
    bool committed_ = false;
};

} // namespace nadbavka::import
