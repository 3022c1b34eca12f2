/*
 * Writes PNG files and checks standard output for lost text. writePng encodes the image in memory,
 * then writes the bytes with POSIX calls. It retries interrupted writes, continues after partial
 * ones, and reports the first failure from encoding, opening, writing or closing.
 */
#include "app/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::app {

Result<void> writePng(const QImage& image, const std::string& path)
{
    // Encoded in memory first: Qt's own file writing does not report a
    // write that the disk refused, and leaves an empty file behind.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return Failure("the image could not be encoded as PNG", path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failure(std::strerror(errno), path);
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    int cause = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes is reported as a full disk.
            cause = n < 0 ? errno : ENOSPC;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    struct stat info {};
    // Checked before close, so that only a regular file is removed on failure, never a device or
    // pipe the path names.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A close error is reported only when no write failed first.
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0)
        return {};
    if (regular)
        ::unlink(path.c_str());
    return Failure(std::strerror(cause), path);
}

int checkedOutput(int status)
{
    // Cleared so that a stale errno from earlier is not reported as the cause.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return status;
    const int cause = errno;
    std::fprintf(stderr, "brimora: the output could not be written%s%s\n", cause ? ": " : "",
                 cause ? std::strerror(cause) : "");
    return 2;
}

} // namespace brimora::app
