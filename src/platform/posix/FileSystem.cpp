/*
 * Provides the POSIX file services. ReadWholeFile opens without blocking, checks through fstat
 * that the file is regular and small enough, then reads it in 4 KiB chunks against the same cap.
 * WriteFileReplacing resolves symbolic links itself, checks the target, and then either overwrites
 * a file with several hard links in place or writes a uniquely named temporary file beside the
 * target, gives it the old mode and renames it over the target. Failures become the user-facing
 * reason through strerror_r, or "Error N" when that gives no text.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// Number of link hops followed before the write fails with ELOOP.
constexpr int kMostLinksFollowed = 40;

// Always false, so callers can return it directly.
bool Fail(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

// The GNU strerror_r returns its text, the POSIX one fills the buffer.
[[maybe_unused]] std::string ErrorText(const char* result, const char*) { return result ? result : ""; }
[[maybe_unused]] std::string ErrorText(int result, const char* buffer) { return result == 0 ? buffer : ""; }

bool FailWithErrno(std::string* reason, int error) {
    char buffer[256] = {};
    // When strerror_r gives no text, the reason becomes "Error " and the number.
    std::string text = ErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
    if (text.empty()) text = "Error " + std::to_string(error);
    return Fail(reason, text);
}

std::string TemporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // The process id plus a process-wide atomic counter keep names distinct across processes and
    // concurrent calls, e.g. "a.cfg.tmp-1234-0". Being beside the target keeps the rename within
    // one folder.
    return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Keeps the trailing slash so a relative link name can be appended, e.g. "/etc/a" gives "/etc/". A
// path without a slash gives an empty folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

// Follows symbolic links from `path` to the file they lead to (which may not exist yet).
bool FollowLinks(const std::string& path, std::string& target, std::string* reason) {
    target = path;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0) {
            // A missing final name is success: the target is the name that will be created, so a
            // link to a file that does not exist yet leads to where that file is made.
            if (errno == ENOENT) return true;
            return FailWithErrno(reason, errno);
        }
        if (!S_ISLNK(status.st_mode)) return true;
        char link[4096];
        // readlink does not terminate the text, so one byte is left for the terminator.
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) return FailWithErrno(reason, errno);
        link[length] = '\0';
        // A relative link is resolved against the folder of the link itself, e.g. link "/etc/a" to
        // "b" becomes "/etc/b".
        target = link[0] == '/' ? std::string(link) : FolderOf(target) + link;
    }
    return FailWithErrno(reason, ELOOP);
}

bool WriteAll(int file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(file, data, size);
        // An interrupted write is retried; a write of zero bytes counts as failure so the loop
        // cannot spin.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The file keeps its identity (and so every hard link to it shows the new contents).
bool WriteInPlace(const std::string& target, const std::uint8_t* data, std::size_t size,
                  std::string* reason) {
    const int file = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return FailWithErrno(reason, errno);
    // Truncating after the write cuts off the old tail when the new contents are shorter.
    bool ok = WriteAll(file, data, size) && ftruncate(file, off_t(size)) == 0;
    // errno is kept before close can overwrite it.
    const int error = errno;
    ok = close(file) == 0 && ok;
    return ok ? true : FailWithErrno(reason, error ? error : EIO);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string* reason) {
    // Not blocking: opening a pipe that no one writes to returns at once.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return FailWithErrno(reason, errno);
    struct stat status {};
    bool ok = false;
    // Every branch falls through to the single close below; `ok` stays false in the error
    // branches.
    if (fstat(file, &status) != 0) {
        FailWithErrno(reason, errno);
    } else if (!S_ISREG(status.st_mode)) {
        Fail(reason, "It is not a regular file");
    } else if (std::uintmax_t(status.st_size) > kLargestFileRead) {
        Fail(reason, "It is larger than 1 MiB");
    } else {
        bytes.clear();
        // The size from fstat lets the vector be reserved once.
        bytes.reserve(std::size_t(status.st_size));
        std::uint8_t buffer[4096];
        ok = true;
        for (;;) {
            const ssize_t got = read(file, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = FailWithErrno(reason, errno);
                break;
            }
            if (got == 0) break;
            if (bytes.size() + std::size_t(got) > kLargestFileRead) {  // it grew meanwhile
                ok = Fail(reason, "It is larger than 1 MiB");
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
    }
    close(file);
    return ok;
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        std::string* reason) {
    if (path.empty()) return Fail(reason, "No file name was given");
    std::string target;
    if (!FollowLinks(path, target, reason)) return false;
    struct stat status {};
    // After FollowLinks the target is normally not a link; ENOENT means a new file.
    const bool exists = stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return FailWithErrno(reason, errno);
    if (exists) {
        if (S_ISDIR(status.st_mode)) return Fail(reason, "It is a folder");
        if (!S_ISREG(status.st_mode)) return Fail(reason, "It is not a regular file");
        // No write permission for anyone is read-only for root too.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            access(target.c_str(), W_OK) != 0) {
            return Fail(reason, "The file is read-only");
        }
        // With several hard links a rename would give only this name the new file, so the file is
        // overwritten instead.
        if (status.st_nlink > 1) return WriteInPlace(target, data, size, reason);
    }

    const std::string temporary = TemporaryPathBeside(target);
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          exists ? (status.st_mode & 07777) : 0666);
    if (file < 0) return FailWithErrno(reason, errno);
    bool ok = WriteAll(file, data, size);
    int error = ok ? 0 : errno;
    // open's mode is reduced by the umask, so fchmod restores the replaced file's exact permission
    // bits.
    if (ok && exists && fchmod(file, status.st_mode & 07777) != 0) {
        ok = false;
        error = errno;
    }
    if (close(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // Rename only after every earlier step succeeded; it swaps the completed file in under the
    // target's name in one step.
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        // On any failure the temporary file is removed and the old target is left as it was.
        unlink(temporary.c_str());
        return FailWithErrno(reason, error ? error : EIO);
    }
    return true;
}

void CreateFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

void CreateFoldersForUser(const std::string& path) {
    // Starting at index 1 keeps a leading slash from giving an empty prefix: "/a/b/c" creates
    // "/a", "/a/b", then the whole path.
    for (std::size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!folder.empty()) mkdir(folder.c_str(), 0700);
        if (end == std::string::npos) break;
    }
}

std::string LocalAppDataFolder() {
    // A non-empty XDG_CONFIG_HOME wins, then HOME plus "/.config"; with neither the result is
    // empty.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return config;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
    return {};
}

void SleepMilliseconds(int milliseconds) {
    // Milliseconds split into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns.
    timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // nanosleep writes the time left when interrupted, so the loop sleeps only for what remained.
    while (nanosleep(&remaining, &remaining) != 0) {
    }
}

}  // namespace platform
