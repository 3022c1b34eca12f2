#include "platform/profile/FileReplace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::profile {

namespace fs = std::filesystem;

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

bool writeAll(int fd, std::string_view content, off_t offset, int& error)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file nobody may write is the user's way of freezing it; a rename would
// replace it regardless of its own permissions, so they are asked first.
// Root passes access(), hence the look at the mode too.
bool writable(const fs::path& file, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(file.c_str(), W_OK) == 0;
}

bool rewriteInPlace(const fs::path& target, std::string_view content, std::string& error)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    int cause = 0;
    // The room is taken before the old contents are touched, so that a full
    // disk fails the write while the file is still whole.
    if (!content.empty()) {
        const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(content.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            cause = reserved;
    }
    if (cause == 0 && writeAll(fd, content, 0, cause) && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        cause = errno;
    if (cause == 0 && ::fsync(fd) != 0)
        cause = errno;
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause != 0) {
        error = reason(cause);
        return false;
    }
    return true;
}

} // namespace

bool replaceFileContent(const fs::path& file, std::string_view content, std::string& error, unsigned newMode)
{
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(file, ec)) {
        target = fs::weakly_canonical(file, ec);
        if (ec) {
            error = "the link " + file.string() + " cannot be followed: " + ec.message();
            return false;
        }
    }
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        error = reason(errno);
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        error = target.string() + " is not a regular file";
        return false;
    }
    if (exists && !writable(target, existing)) {
        error = target.string() + " is read-only";
        return false;
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!exists) {
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) {
            error = "the folder " + folder.string() + " cannot be made";
            return false;
        }
    }
    // Another name would leave the other links with the old contents.
    if (exists && existing.st_nlink > 1)
        return rewriteInPlace(target, content, error);

    std::random_device random;
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", random());
        temporary = folder / ("." + target.filename().string() + suffix);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            error = "a temporary file cannot be made in " + folder.string() + ": " + reason(errno);
            return false;
        }
    }
    if (fd < 0) {
        error = "no free name for a temporary file in " + folder.string();
        return false;
    }
    int cause = 0;
    bool ownerKept = true;
    if (exists) {
        // Root writing a user's file must leave it the user's; one who may
        // not give it away keeps it by rewriting it in place instead.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            && ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            ownerKept = false;
        if (ownerKept && ::fchmod(fd, existing.st_mode & 07777) != 0)
            cause = errno;
    } else if (::fchmod(fd, newMode & 07777) != 0) {
        cause = errno;
    }
    if (ownerKept && cause == 0)
        writeAll(fd, content, 0, cause);
    if (ownerKept && cause == 0 && ::fsync(fd) != 0)
        cause = errno;
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (!ownerKept) {
        ::unlink(temporary.c_str());
        return rewriteInPlace(target, content, error);
    }
    if (cause == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        cause = errno;
    if (cause != 0) {
        ::unlink(temporary.c_str());
        error = reason(cause);
        return false;
    }
    return true;
}

} // namespace brimora::profile
