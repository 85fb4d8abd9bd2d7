// The process-wide asynchronous log sink.
//
// Logger::GetInstance creates the logger on first use (console appender only); main adds the
// file appender through Logger::Init. Logger::Log pushes an event onto every appender's queue and
// returns; each appender writes on its own thread.
//
// Lifetime: the instance is released at process exit in the reverse order of creation among the
// singletons, as a function-local static would be. From that moment GetInstance returns null and
// logging statements are no-ops (Logger::IsGone). Finding the logger and taking a reference to it
// are one step under one lock, so a statement made on another thread while the logger is released
// either queues its record on a logger it keeps alive for that call, or does nothing: it never
// touches a destroyed logger. The destructor stops every appender; each writes what is queued
// before its thread ends, and the file appender writes its closing banner.
//
// Lock order: the registry mutex (LogAppenderManager), then one appender mutex at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class LogAppenderManager;
class LogEvent;

class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The logger, created on the first call from any thread; null once it is gone. The reference
    // returned keeps it alive while the caller holds it.
    static std::shared_ptr<Logger> GetInstance();
    // True from the start of the process-wide logger's destruction on.
    static bool IsGone();

    void Log(const std::shared_ptr<LogEvent>& event);

    // Stops all appenders, removes the console one unless enableConsole, adds a file appender
    // for filePath + "/" + fileName (backslashes made slashes, doubled slashes reduced) when
    // enableFile (a second file appender is dropped), then starts all.
    void Init(const std::string& fileName, const std::string& filePath, uint32_t fileSizeMB,
              bool overwrite, bool enableFile, bool enableConsole);
    // The same six values read from section "Normal" of an INI file (defaults where missing).
    void InitFromFile(const std::string& iniPath);

    // Normalised log-file path as Init builds it (exposed for tests).
    static std::string MakeLogFilePath(const std::string& filePath, const std::string& fileName);

    LogAppenderManager& GetAppenderManager() { return *m_manager; }

    // Test-only: destroy the process-wide logger as process exit does (IsGone becomes true).
    static void DestroyForTests();
    // Test-only: replace the process-wide logger by a fresh one (IsGone becomes false).
    static void ResetForTests();

private:
    std::shared_ptr<LogAppenderManager> m_manager;
};
