// Saving the player's files so that none is ever lost, taken from another user or cut from the
// place a link sends it to.
#include "platform/files/files.h"

#include "platform/faults/faults.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it calls it a loop.
constexpr int MAX_LINK_HOPS = 40;
// Attempts at a free name for the new file before the save gives up on it.
constexpr int TEMPORARY_NAME_TRIES = 16;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target a link names, or empty when it cannot be read.
std::string readLink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof(target));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(target)) {
        return {};
    }
    return std::string(target, static_cast<std::size_t>(length));
}

// Follows the name's links to the file they end at, which need not exist yet (a dangling link's
// target is where its file belongs). Empty for a loop or a link that cannot be read.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            return errno == ENOENT ? path : std::string();
        }
        if (!S_ISLNK(status.st_mode)) {
            return path;
        }
        const std::string target = readLink(path);
        if (target.empty()) {
            return {};
        }
        path = target[0] == '/' ? target : folderOf(path) + target;
    }
    return {};
}

bool mayWrite(const std::string& path) {
    // The effective ids decide, as they do when the file is opened.
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Writes the bytes at `offset` onwards. An injected write failure stops half-way, as a disk
// that fills up mid-write would.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
    const std::size_t limit = faultActive(Fault::WriteFile) ? size / 2 : size;
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = pwrite(fd, bytes + done, limit - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (limit < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Flushes the file's contents to the disk, so that a power cut after the save keeps them.
bool syncFile(int fd) {
    return !faultActive(Fault::SyncFile) && fsync(fd) == 0;
}

// Reads up to `size` bytes from the start of the file.
bool readStart(int fd, std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done == size;
}

void syncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The rename is done and the new contents are on disk; a folder that cannot be synced
        // leaves only the moment the name switches over to chance, so the save still counts.
        fsync(fd);
        close(fd);
    }
}

// A new file beside `path`, named after it and hidden. One that is to take an old file's place
// starts private and is given the old mode later; a file of its own gets the player's default
// (0666 less the umask), as any file the game creates.
int createTemporary(const std::string& path, bool replacing, std::string& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
        temporary = folderOf(path) + "." + baseOf(path) + "." + std::to_string(getpid()) + "." +
                    std::to_string(counter++) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                            replacing ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Gives the new file the old one's owner, group and mode; false when it cannot have the same
// owner and group, so that a rename would hand the file over to this player.
bool takeOver(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) {
        return false;
    }
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only the owner is out of reach for an ordinary player; the group may still be one of
        // theirs. A change of owner clears the set-id bits, so the mode comes after.
        if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            return false;
        }
        if (fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
            return false;
        }
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

enum class Outcome { Saved, Failed, InPlace };

// The new contents in a file beside the real one, synced, then renamed over it.
Outcome replaceThroughNewFile(const std::string& path, const struct stat* old,
                              const std::uint8_t* bytes, std::size_t size) {
    std::string temporary;
    const int fd = createTemporary(path, old != nullptr, temporary);
    if (fd < 0) {
        return Outcome::InPlace;
    }
    if (old != nullptr && !takeOver(fd, *old)) {
        close(fd);
        unlink(temporary.c_str());
        return Outcome::InPlace;
    }
    bool written = writeAll(fd, bytes, size, 0);
    written = written && syncFile(fd);
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return Outcome::Failed;
    }
    syncFolder(folderOf(path));
    return Outcome::Saved;
}

// The real file rewritten where it lies. What the new contents cover is read first, so that a
// write that fails part-way puts the old bytes back; only a crash in that moment can leave the
// file mixed.
bool rewriteInPlace(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat old {};
    if (fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
        close(fd);
        return false;
    }
    const std::size_t oldSize = static_cast<std::size_t>(old.st_size);
    const std::size_t covered = oldSize < size ? oldSize : size;
    std::string previous(covered, '\0');
    auto* previousBytes = reinterpret_cast<std::uint8_t*>(previous.data());
    if (!readStart(fd, previousBytes, covered)) {
        close(fd);
        return false;
    }
    bool written = writeAll(fd, bytes, size, 0);
    written = written && (oldSize <= size || ftruncate(fd, static_cast<off_t>(size)) == 0);
    written = written && syncFile(fd);
    if (!written) {
        writeAll(fd, previousBytes, covered, 0);
        if (ftruncate(fd, static_cast<off_t>(oldSize)) == 0) {
            fsync(fd);
        }
    }
    return close(fd) == 0 && written;
}

} // namespace

std::string currentDirectory() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string() : here.string();
}

bool fileExists(const char* fileName) {
    struct stat status {};
    return stat(fileName, &status) == 0;
}

bool fileMayBeWritten(const char* fileName) {
    struct stat status {};
    return stat(fileName, &status) == 0 && S_ISREG(status.st_mode) && mayWrite(fileName);
}

bool saveFile(const char* fileName, const void* bytes, std::size_t size) {
    const std::string path = resolveLinks(fileName);
    if (path.empty()) {
        return false;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    struct stat old {};
    const bool replacing = lstat(path.c_str(), &old) == 0;
    if (replacing && (!S_ISREG(old.st_mode) || !mayWrite(path))) {
        return false;
    }
    // A new file in place of one with other hard links would part the names that share it.
    const Outcome outcome =
        replacing && old.st_nlink > 1
            ? Outcome::InPlace
            : replaceThroughNewFile(path, replacing ? &old : nullptr, data, size);
    if (outcome == Outcome::InPlace) {
        return replacing && rewriteInPlace(path, data, size);
    }
    return outcome == Outcome::Saved;
}

void provideDataSet(const std::string& shipped, const std::string& user) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped, ec)) {
        if (!entry.is_regular_file(ec)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        // The high-score file is the game's own, made at the first start.
        if (name == "score.dat" || name[0] == '.') {
            continue;
        }
        const fs::path target = fs::path(user) / name;
        if (fs::exists(fs::symlink_status(target, ec))) {
            continue;
        }
        if (name == "default.bds") {
            fs::copy_file(entry.path(), target, ec);
        } else {
            fs::create_symlink(entry.path(), target, ec);
        }
    }
}
