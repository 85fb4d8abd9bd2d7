// File appender with size rotation and start/closing banners.
//
// The file is opened for appending (CR LF records kept as they are) through the program's rule for
// paths from outside (FileOpening.h): a FIFO, a device or a directory at the log's path never
// makes the program wait. A FIFO that has a reader is written to as a log piped into another
// program: non-blocking, so a reader that falls behind loses records (a record of up to PIPE_BUF
// bytes goes whole or not at all) and never holds the logging threads; when the reader goes away
// the FIFO is closed and, like a file that cannot be opened, tried again before the next record.
// A device, a directory or a FIFO without a reader is a file that cannot be opened.
//
// The rotation check reads the file's real length before every record. A rotation renames the
// full file with a "%Y%m%d%H%M%S" stamp before the last "." (or at the end when the path has
// none) and never replaces an existing file of that name: the full file then stays and is
// reopened, and the next record tries again. A FIFO is never rotated.
//
// Threads: Log runs on the appender's worker thread (or on the stopping thread after the join).
#pragma once

#include <cstdint>
#include <string>

#include "LogAppender.h"

class FileLogAppender : public LogAppender {
public:
    FileLogAppender(const std::string& path, uint32_t maxSizeMB, bool overwrite);
    ~FileLogAppender() override;

    void Open();
    void Close();
    void Log(std::shared_ptr<LogEvent> event) override;

    const std::string& GetPath() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    // The rotated name: stamp inserted directly before the last "." of the path's file name.
    static std::string RotatedPath(const std::string& path, const std::string& stamp);
    // rename that fails when the target exists. Result: true on success.
    static bool RenameNoReplace(const std::string& from, const std::string& to);

    static const char* const kBannerFirst;
    static const char* const kBannerLast;

private:
    void WriteBanner(const char* middle);
    void Write(const std::string& text);

    std::string m_path;
    uint32_t m_maxSizeMB;
    bool m_overwrite;
    int m_fd = -1;         // the open log file, or -1
    bool m_isFifo = false;  // m_fd is a FIFO's writing end (non-blocking)
};
