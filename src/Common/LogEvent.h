// Log events and the logging statements.
//
// A statement such as
//     LOG_ERROR << "Device_" << id << " start DEPTH stream failed;";
// creates a LogEvent (level, __FILE__, __LINE__, the time and the calling thread's id), collects
// the message in the event's string stream and, when the statement ends, hands the event to
// Logger::Log, which queues it on every appender and returns at once. Formatting and
// all output happen later on the appender threads.
//
// Source: the record names the file that holds the statement (__FILE__), with one exception. A
// class whose .cpp is split by concern (ControlBar.cpp and ControlBar_Refresh.cpp) logs under its
// own .cpp whichever part holds the statement, so that the log names the class as the rest of the
// program knows it; the line stays that of the statement in its part. The build marks each part
// with TAVIROLUMENA_LOG_CLASS_FILE, the file name of its class's .cpp (src/CMakeLists.txt).
//
// Threads: any thread may log. The event is built by the calling thread alone; after the hand-off
// the appender threads only read it. A statement run after the Logger has been destroyed (process
// exit) is a no-op: the event is built and dropped, the destroyed logger is never touched.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

// Scoped so that the short names do not enter the global namespace.
enum class LogLevel : int32_t {
    DEBUG = 1,
    INFO = 2,
    WARN = 3,
    ERROR = 4,
    FATAL = 5,
};

class LogEvent {
public:
    LogEvent(LogLevel level, const char* file, uint32_t line, int64_t time);

    std::stringstream& GetStream() { return m_ss; }
    void SetContent(std::string text) { m_content = std::move(text); }

    // printf-style append to the stream. Nothing in the program uses them.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);

    uint32_t GetLine() const { return m_line; }
    int64_t GetTime() const { return m_time; }
    const std::string& GetContent() const { return m_content; }
    const std::string& GetFile() const { return m_file; }
    uint32_t GetThreadId() const { return m_threadId; }
    LogLevel GetLevel() const { return m_level; }

    // Test seam: the record layout depends on the thread id, which tests need to choose.
    void SetThreadIdForTest(uint32_t id) { m_threadId = id; }

private:
    uint32_t m_line;
    int64_t m_time;
    std::string m_content;
    std::string m_file;
    uint32_t m_threadId;
    LogLevel m_level;
    std::stringstream m_ss;
};

// Holds the event for the duration of one statement; its destructor hands the event on.
class LogEventGuard {
public:
    explicit LogEventGuard(std::shared_ptr<LogEvent> event);
    ~LogEventGuard();
    LogEventGuard(const LogEventGuard&) = delete;
    LogEventGuard& operator=(const LogEventGuard&) = delete;

    std::stringstream& GetStream() { return m_event->GetStream(); }

private:
    std::shared_ptr<LogEvent> m_event;
};

// "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL"; any other value "UNKNOW".
const char* LogLevelToString(LogLevel level);
// Case-insensitive "DEBUG".."FATAL" to 1..5; any other text gives 0.
LogLevel LogLevelFromString(const std::string& text);
// Local time of `time` (seconds since the epoch) through strftime into a 64-byte buffer.
std::string FormatTime(int64_t time, const char* format);
// Now, in whole seconds since 1970 (system clock).
int64_t GetCurrentSeconds();
// Decimal, left-aligned, padded with blanks to 6 characters; longer ids are written whole.
std::string ThreadIdToString(uint32_t threadId);
// The calling thread's kernel id (gettid), as a 32-bit number.
uint32_t GetCurrentThreadId32();
// Size of a file in bytes, or -1 when it cannot be read (stat checked; nothing calls it).
int64_t GetFileSizeBytes(const std::string& path);
// Allocates and formats (malloc; the caller frees). Result: the length, or -1 on failure.
int FormatAllocV(char** out, const char* fmt, va_list args);
int FormatAlloc(char** out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The record both appenders write: time, level, thread id, file:line:content, CR LF.
std::string FormatLogRecord(const LogEvent& event);
// The source a statement in a part of a split class records: `file` (__FILE__) with its file name
// replaced by `classFile`, when `file` is the part being compiled (`baseFile`, __BASE_FILE__);
// a statement in a header the part includes keeps the header's path.
std::string LogSourceOfPart(const char* file, const char* baseFile, const char* classFile);

#ifdef TAVIROLUMENA_LOG_CLASS_FILE
#define TAVIROLUMENA_LOG_SOURCE \
    LogSourceOfPart(__FILE__, __BASE_FILE__, TAVIROLUMENA_LOG_CLASS_FILE).c_str()
#else
#define TAVIROLUMENA_LOG_SOURCE __FILE__
#endif

#define TAVIROLUMENA_LOG_STATEMENT(level)                                                  \
    LogEventGuard(std::shared_ptr<LogEvent>(new LogEvent((level), TAVIROLUMENA_LOG_SOURCE, \
                                                         static_cast<uint32_t>(__LINE__),  \
                                                         GetCurrentSeconds())))            \
        .GetStream()

#define LOG_DEBUG TAVIROLUMENA_LOG_STATEMENT(LogLevel::DEBUG)
#define LOG_INFO TAVIROLUMENA_LOG_STATEMENT(LogLevel::INFO)
#define LOG_WARN TAVIROLUMENA_LOG_STATEMENT(LogLevel::WARN)
#define LOG_ERROR TAVIROLUMENA_LOG_STATEMENT(LogLevel::ERROR)
#define LOG_FATAL TAVIROLUMENA_LOG_STATEMENT(LogLevel::FATAL)
