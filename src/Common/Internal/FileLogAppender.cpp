#include "FileLogAppender.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "FileOpening.h"
#include "LogEvent.h"

const char* const FileLogAppender::kBannerFirst = "/***********************************";
const char* const FileLogAppender::kBannerLast = "************************************/";

FileLogAppender::FileLogAppender(const std::string& path, uint32_t maxSizeMB, bool overwrite)
    : m_path(path), m_maxSizeMB(maxSizeMB), m_overwrite(overwrite)
{
    Open();
}

FileLogAppender::~FileLogAppender()
{
    Stop();  // the worker is joined and the queue written before the closing banner
    if (m_fd >= 0)
        WriteBanner("App clean up.");
    Close();
}

void FileLogAppender::WriteBanner(const char* middle)
{
    Write(std::string(kBannerFirst) + "\r\n" + middle + "\r\n" + kBannerLast + "\r\n");
}

void FileLogAppender::Open()
{
    Close();
    const OpenedFile opened = OpenForWritingNoWait(m_path.c_str(), true, false, 0666,
                                                   WriteTarget::RegularFileOrFifo);
    if (opened.fd < 0)
        return;
    m_fd = opened.fd;
    m_isFifo = opened.isFifo;
    WriteBanner("App start up.");
}

void FileLogAppender::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_isFifo = false;
}

void FileLogAppender::Write(const std::string& text)
{
    if (m_fd < 0)
        return;
    if (!m_isFifo) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;  // a full disk loses the record; the next one tries again
            done += static_cast<std::size_t>(n);
        }
        return;
    }
    // A FIFO whose reader has gone raises SIGPIPE, which would end the program: it is held for
    // this write and taken back if it came.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    ssize_t n;
    do {
        n = ::write(m_fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    const int error = n < 0 ? errno : 0;
    if (error == EPIPE) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&previous, SIGPIPE) != 1) {
            const timespec now{0, 0};
            sigtimedwait(&pipeOnly, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // EAGAIN: the reader is behind and this record is dropped. Anything else: the reader is gone,
    // and the FIFO is tried again before the next record.
    if (error != 0 && error != EAGAIN)
        Close();
}

std::string FileLogAppender::RotatedPath(const std::string& path, const std::string& stamp)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + stamp;  // no extension: the stamp goes at the end
    return path.substr(0, dot) + stamp + path.substr(dot);
}

bool FileLogAppender::RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;  // EEXIST above all: an earlier rotated file is never replaced
#endif
    // File systems without RENAME_NOREPLACE: link fails when the target exists.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

void FileLogAppender::Log(std::shared_ptr<LogEvent> event)
{
    struct stat info;
    if (m_fd >= 0 && !m_isFifo && fstat(m_fd, &info) == 0) {
        const int64_t length = static_cast<int64_t>(info.st_size);
        const uint32_t threshold = m_maxSizeMB * 1024u * 1024u;
        if (length >= static_cast<int64_t>(threshold)) {
            Close();
            if (m_overwrite) {
                std::remove(m_path.c_str());
            } else {
                const std::string stamp = FormatTime(GetCurrentSeconds(), "%Y%m%d%H%M%S");
                RenameNoReplace(m_path, RotatedPath(m_path, stamp));
            }
        }
    }
    if (m_fd < 0)
        Open();
    if (m_fd < 0)
        return;  // lost while the file cannot be opened; the next record tries again
    Write(FormatLogRecord(*event));
}
