#include "FileLogAppender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
    if (m_file.is_open())
        WriteBanner("App clean up.");
    Close();
}

void FileLogAppender::WriteBanner(const char* middle)
{
    m_file << kBannerFirst << "\r\n" << middle << "\r\n" << kBannerLast << "\r\n";
}

void FileLogAppender::Open()
{
    if (m_file.is_open())
        m_file.close();
    m_file.clear();
    m_file.open(m_path, std::ios::out | std::ios::app | std::ios::binary);
    if (!m_file.is_open()) {
        m_file.clear();
        return;
    }
    // libstdc++ reports the fd offset (0 right after opening) plus the buffered bytes as tellp;
    // moving to the end makes tellp the file's real length from the first record on.
    m_file.seekp(0, std::ios::end);
    WriteBanner("App start up.");
}

void FileLogAppender::Close()
{
    if (m_file.is_open()) {
        m_file.flush();
        m_file.close();
    }
    m_file.clear();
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
    if (m_file.is_open()) {
        const int64_t position = static_cast<int64_t>(m_file.tellp());
        const uint32_t threshold = m_maxSizeMB * 1024u * 1024u;
        if (position >= static_cast<int64_t>(threshold)) {
            Close();
            if (m_overwrite) {
                std::remove(m_path.c_str());
            } else {
                const std::string stamp = FormatTime(GetCurrentSeconds(), "%Y%m%d%H%M%S");
                RenameNoReplace(m_path, RotatedPath(m_path, stamp));
            }
        }
    }
    if (!m_file.is_open())
        Open();
    if (!m_file.is_open())
        return;  // lost while the file cannot be opened; the next record tries again
    m_file << FormatLogRecord(*event);
    m_file.flush();
}
