// File appender with size rotation and start/closing banners.
//
// The file is opened for appending in binary mode (CR LF records kept). Its size is read at open
// (the write position is moved to the end), so the rotation check sees the real length from the
// first record on. A rotation renames the full file with a "%Y%m%d%H%M%S" stamp before the last
// "." (or at the end when the path has none) and never replaces an existing file of that name:
// the full file then stays and is reopened, and the next record tries again.
//
// Threads: Log runs on the appender's worker thread (or on the stopping thread after the join).
#pragma once

#include <cstdint>
#include <fstream>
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
    bool IsOpen() const { return m_file.is_open(); }

    // The rotated name: stamp inserted directly before the last "." of the path's file name.
    static std::string RotatedPath(const std::string& path, const std::string& stamp);
    // rename that fails when the target exists. Result: true on success.
    static bool RenameNoReplace(const std::string& from, const std::string& to);

    static const char* const kBannerFirst;
    static const char* const kBannerLast;

private:
    void WriteBanner(const char* middle);

    std::string m_path;
    uint32_t m_maxSizeMB;
    bool m_overwrite;
    std::ofstream m_file;
};
