/*
 * Opens paths in three steps: it checks the path's kind with stat, opens with O_NONBLOCK, then
 * checks the descriptor again with fstat. Only after that second check does it truncate a file or
 * clear the non-blocking flag. Failures travel as OpenedFile values built by the unnamed-namespace
 * helpers, and the errno they keep feeds OpenFailureText. The Qt and std::string wrappers sit on
 * OpenForReadingNoWait: OpenFileForReading hands the descriptor to a QFile, and ReadSmallFile
 * reads into a buffer capped at one byte past the limit.
 */
#include "FileOpening.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

OpenedFile Failed(OpenFailure failure, int error = 0) noexcept
{
    OpenedFile result;
    result.failure = failure;
    result.error = error;
    return result;
}

// ENOENT and ENOTDIR both mean some component of the path is absent. Any errno not listed becomes
// System, so its text later comes from strerror.
OpenFailure FailureOfErrno(int error) noexcept
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return OpenFailure::Missing;
    case EISDIR:
        return OpenFailure::NotRegularFile;
    case ENXIO:  // O_WRONLY|O_NONBLOCK on a FIFO without a reader
        return OpenFailure::NoReader;
    default:
        return OpenFailure::System;
    }
}

// Retries only on EINTR, so a signal arriving during the open is not reported as a failure; every
// other errno is left for the caller to read.
int OpenRetrying(const char* path, int flags, mode_t mode) noexcept
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// False when either fcntl call fails, with errno left set for the caller's CloseAndFail.
bool ClearNonBlocking(int fd) noexcept
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Closes fd and hands back the failure, keeping the errno that caused it.
OpenedFile CloseAndFail(int fd, OpenFailure failure, int error = 0) noexcept
{
    ::close(fd);
    return Failed(failure, error);
}

// Picks the largest unit that divides exactly: 2097152 gives "2 MiB", 3072 gives "3 KiB", and 1536
// gives "1536 bytes" because 1536 % 1024 is 512.
std::string SizeText(std::size_t bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

OpenedFile OpenForReadingNoWait(const char* path) noexcept
{
    if (!path || path[0] == '\0')
        return Failed(OpenFailure::Missing);
    struct stat info;
    // stat follows symbolic links, so a link to a regular file passes and a link to a device is
    // refused here.
    if (::stat(path, &info) != 0)
        return Failed(FailureOfErrno(errno), errno);
    if (!S_ISREG(info.st_mode))
        return Failed(OpenFailure::NotRegularFile);
    const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0)
        return Failed(FailureOfErrno(errno), errno);
    if (fstat(fd, &info) != 0)
        return CloseAndFail(fd, OpenFailure::System, errno);
    if (!S_ISREG(info.st_mode))  // swapped between the look and the open
        return CloseAndFail(fd, OpenFailure::NotRegularFile);
    if (!ClearNonBlocking(fd))
        return CloseAndFail(fd, OpenFailure::System, errno);
    OpenedFile result;
    result.fd = fd;
    return result;
}

OpenedFile OpenForWritingNoWait(const char* path, bool append, bool truncate, mode_t mode,
                                WriteTarget target) noexcept
{
    if (!path || path[0] == '\0')
        return Failed(OpenFailure::Missing);
    const bool fifoAllowed = target == WriteTarget::RegularFileOrFifo;
    struct stat info;
    // A missing path is allowed because O_CREAT makes the file. Any other stat failure, such as
    // EACCES, stops before the open.
    if (::stat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode) && !(fifoAllowed && S_ISFIFO(info.st_mode)))
            return Failed(OpenFailure::NotRegularFile);
    } else if (errno != ENOENT) {
        return Failed(FailureOfErrno(errno), errno);
    }
    // Never O_TRUNC here: whatever the path names by now is only emptied once it is known to be
    // a regular file.
    const int flags =
        O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0);
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once with ENXIO, which
    // FailureOfErrno turns into NoReader.
    const int fd = OpenRetrying(path, flags, mode);
    if (fd < 0)
        return Failed(FailureOfErrno(errno), errno);
    if (fstat(fd, &info) != 0)
        return CloseAndFail(fd, OpenFailure::System, errno);
    OpenedFile result;
    if (S_ISREG(info.st_mode)) {
        if (truncate && ftruncate(fd, 0) != 0)
            return CloseAndFail(fd, OpenFailure::System, errno);
        if (!ClearNonBlocking(fd))
            return CloseAndFail(fd, OpenFailure::System, errno);
    } else if (fifoAllowed && S_ISFIFO(info.st_mode)) {
        result.isFifo = true;  // stays non-blocking: a slow reader never holds the writer
    } else {
        // A device, a socket, or a FIFO when target is RegularFile is refused here. Thanks to
        // O_NONBLOCK the open did not wait for it.
        return CloseAndFail(fd, OpenFailure::NotRegularFile);
    }
    result.fd = fd;
    return result;
}

std::string OpenFailureText(const OpenedFile& opened, std::size_t limit)
{
    // Only System falls through to strerror of the saved errno. limit is read only for TooLarge,
    // so a caller keeping the default 0 would get "larger than 0 bytes".
    switch (opened.failure) {
    case OpenFailure::None:
        return std::string();
    case OpenFailure::Missing:
        return "missing";
    case OpenFailure::NotRegularFile:
        return "not a regular file";
    case OpenFailure::NoReader:
        return "a FIFO that nobody reads";
    case OpenFailure::TooLarge:
        return "larger than " + SizeText(limit);
    case OpenFailure::System:
        break;
    }
    return std::strerror(opened.error);
}

bool OpenFileForReading(QFile& file, const QString& path, QString* reason)
{
    // Closing first means file is closed on every failure path below.
    file.close();
    const OpenedFile opened = OpenForReadingNoWait(QFile::encodeName(path).constData());
    if (opened.fd < 0) {
        if (reason)
            *reason = QString::fromStdString(OpenFailureText(opened));
        return false;
    }
    // When QFile refuses the descriptor, the descriptor is closed here and QFile's own error text
    // becomes the reason.
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string* bytes,
                   std::string* reason)
{
    bytes->clear();
    OpenedFile opened = OpenForReadingNoWait(path.c_str());
    struct stat info;
    // A file is refused as TooLarge from the size fstat reports, before any byte is read. A failed
    // fstat closes the descriptor and keeps its errno.
    if (opened.fd >= 0 && fstat(opened.fd, &info) != 0)
        opened = CloseAndFail(opened.fd, OpenFailure::System, errno);
    else if (opened.fd >= 0 && static_cast<unsigned long long>(info.st_size) > limit)
        opened = CloseAndFail(opened.fd, OpenFailure::TooLarge);
    if (opened.fd >= 0) {
        // Reading up to one byte past the limit tells a file that grew since fstat from one
        // that fits; the buffer starts at the size fstat gave and grows only with what comes.
        const std::size_t most = limit + 1;
        // Example: with st_size 10 and limit 100 the buffer is 11 bytes. Reading 10 leaves room,
        // so the next read returns 0 at end of file. With st_size 100 the buffer is 101, which is
        // most.
        bytes->resize(std::min(static_cast<std::size_t>(info.st_size) + 1, most));
        std::size_t got = 0;
        for (;;) {
            if (got == bytes->size()) {
                if (got == most)
                    break;
                // Grows by doubling up to most. A file that fstat saw at 10 bytes but that grew,
                // with limit 100, goes 11, 22, 44, 88, 101.
                bytes->resize(std::min(2 * got, most));
            }
            const ssize_t n = ::read(opened.fd, &(*bytes)[got], bytes->size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file (0) or an error ends the loop. A failed read's errno is kept for
            // OpenFailureText.
            if (n <= 0) {
                if (n < 0)
                    opened.error = errno;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(opened.fd);
        opened.fd = -1;
        // A read error takes precedence over size. got past limit means the file grew after fstat,
        // and that is reported as TooLarge.
        if (opened.error != 0)
            opened.failure = OpenFailure::System;
        else if (got > limit)
            opened.failure = OpenFailure::TooLarge;
        bytes->resize(got);
    }
    if (opened.failure == OpenFailure::None)
        return true;
    bytes->clear();
    if (reason)
        *reason = OpenFailureText(opened, limit);
    return false;
}

bool ReadSmallFile(const QString& path, qint64 limit, QByteArray* bytes, QString* reason)
{
    std::string content;
    std::string why;
    // A negative limit becomes 0, so only an empty file is accepted. bytes is assigned even on
    // failure, when content has been cleared.
    const bool ok = ReadSmallFile(QFile::encodeName(path).toStdString(),
                                  static_cast<std::size_t>(limit < 0 ? 0 : limit), &content, &why);
    *bytes = QByteArray(content.data(), static_cast<int>(content.size()));
    if (!ok && reason)
        *reason = QString::fromStdString(why);
    return ok;
}

bool NamesRegularFileOrNothing(const QString& path, QString* reason)
{
    struct stat info;
    // Because stat follows links, a link to a FIFO or device is refused while a link to a regular
    // file is accepted.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return true;  // nothing there, or a failure Qt's own open meets and reports
    if (reason)
        *reason = QStringLiteral("not a regular file");
    return false;
}
