/*
 * Builds the event that one logging statement fills and turns it into a record. LogEventGuard's
 * destructor copies the stream's text into the content and hands the event to the logger. Later,
 * FormatLogRecord builds the line from the event's fields using FormatTime, LogLevelToString and
 * ThreadIdToString. FormatAllocV measures the formatted length, then prints into a malloc buffer;
 * Format and FormatAlloc wrap it.
 */
#include "LogEvent.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Logger.h"

// A null file is stored as empty text, and the thread id is that of the constructing thread.
LogEvent::LogEvent(LogLevel level, const char* file, uint32_t line, int64_t time)
    : m_line(line),
      m_time(time),
      m_file(file ? file : ""),
      m_threadId(GetCurrentThreadId32()),
      m_level(level)
{}

void LogEvent::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void LogEvent::FormatV(const char* fmt, va_list args)
{
    char* buffer = nullptr;
    const int length = FormatAllocV(&buffer, fmt, args);
    // When formatting fails, nothing is appended and there is no buffer to free.
    if (length >= 0) {
        m_ss << std::string(buffer, static_cast<std::size_t>(length));
        free(buffer);
    }
}

LogEventGuard::LogEventGuard(std::shared_ptr<LogEvent> event) : m_event(std::move(event)) {}

LogEventGuard::~LogEventGuard()
{
    // The appender threads read only the content, never the stream, so the text is copied out here
    // on the logging thread before the hand-off.
    m_event->SetContent(m_event->GetStream().str());
    // After the logger is gone (process exit) the statement is a no-op. The check and the
    // reference are taken in one step, so the logger cannot go in between.
    if (Logger::IsGone())
        return;
    if (const std::shared_ptr<Logger> logger = Logger::GetInstance())
        logger->Log(m_event);
}

const char* LogLevelToString(LogLevel level)
{
    switch (level) {
    case LogLevel::DEBUG: return "DEBUG";
    // INFO and WARN are padded with a blank to five characters, so the fields after the level line
    // up.
    case LogLevel::INFO: return "INFO ";
    case LogLevel::WARN: return "WARN ";
    case LogLevel::ERROR: return "ERROR";
    case LogLevel::FATAL: return "FATAL";
    }
    // This is reached for values outside 1..5, such as the 0 that LogLevelFromString returns.
    return "UNKNOW";
}

LogLevel LogLevelFromString(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (upper == "DEBUG")
        return LogLevel::DEBUG;
    if (upper == "INFO")
        return LogLevel::INFO;
    if (upper == "WARN")
        return LogLevel::WARN;
    if (upper == "ERROR")
        return LogLevel::ERROR;
    if (upper == "FATAL")
        return LogLevel::FATAL;
    return static_cast<LogLevel>(0);
}

std::string FormatTime(int64_t time, const char* format)
{
    const time_t t = static_cast<time_t>(time);
    struct tm local {};
    // A time that localtime_r cannot convert gives an empty string.
    if (!localtime_r(&t, &local))
        return std::string();
    char buffer[64] = {0};
    strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer);
}

int64_t GetCurrentSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string LogSourceOfPart(const char* file, const char* baseFile, const char* classFile)
{
    // For example, file "src/UI/ControlBar_Refresh.cpp", equal to the base, with classFile
    // "ControlBar.cpp", gives "src/UI/ControlBar.cpp". A header's path differs from the base and
    // is returned unchanged.
    if (std::strcmp(file, baseFile) != 0)
        return file;
    const std::string path(file);
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + classFile;
}

std::string ThreadIdToString(uint32_t threadId)
{
    std::string text = std::to_string(threadId);
    // For example, 4321 becomes "4321" followed by two blanks, while 1234567 stays seven
    // characters long.
    if (text.size() < 6)
        text.append(6 - text.size(), ' ');
    return text;
}

uint32_t GetCurrentThreadId32()
{
    // This is the kernel thread id, not the std::thread id.
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

int64_t GetFileSizeBytes(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int FormatAllocV(char** out, const char* fmt, va_list args)
{
    if (!out || !fmt)
        return -1;
    *out = nullptr;
    // Each pass gets its own copy: a consumed va_list must not be reused.
    va_list countArgs;
    va_copy(countArgs, args);
    // With a null buffer, vsnprintf only measures and returns the length without the terminator.
    // For "id=%d" with 42 it returns 5, so 6 bytes are allocated.
    const int length = vsnprintf(nullptr, 0, fmt, countArgs);
    va_end(countArgs);
    if (length < 0)
        return -1;
    char* buffer = static_cast<char*>(malloc(static_cast<std::size_t>(length) + 1));
    if (!buffer)
        return -1;
    va_list formatArgs;
    va_copy(formatArgs, args);
    vsnprintf(buffer, static_cast<std::size_t>(length) + 1, fmt, formatArgs);
    va_end(formatArgs);
    *out = buffer;
    return length;
}

int FormatAlloc(char** out, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int length = FormatAllocV(out, fmt, args);
    va_end(args);
    return length;
}

std::string FormatLogRecord(const LogEvent& event)
{
    std::string record;
    // 64 covers the fixed fields: 19 for the time, 5 for the level, at least 6 for the thread id,
    // separators, line digits and CR LF.
    record.reserve(64 + event.GetFile().size() + event.GetContent().size());
    record += FormatTime(event.GetTime(), "%Y-%m-%d %H:%M:%S");
    record += ' ';
    record += LogLevelToString(event.GetLevel());
    record += ' ';
    record += ThreadIdToString(event.GetThreadId());
    record += ' ';
    record += event.GetFile();
    record += ':';
    record += std::to_string(event.GetLine());
    record += ':';
    record += event.GetContent();
    // For example, the record reads "<time> ERROR 4321   src/a.cpp:12:text" followed by CR LF.
    record += "\r\n";
    return record;
}
