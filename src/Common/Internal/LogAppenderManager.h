// Registry of the logger's appenders, at most one per type, visited in key order (console
// before file). Every operation holds the registry mutex for its whole run.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "LogAppender.h"

class LogAppenderManager {
public:
    void StartAll();
    void StopAll();
    void Log(const std::shared_ptr<LogEvent>& event);
    // Inserts the pair; an appender of a type already present is dropped (never started).
    void AddAppender(LogAppenderType type, std::shared_ptr<LogAppender> appender);
    void RemoveAppender(LogAppenderType type);

    bool HasAppender(LogAppenderType type);
    std::size_t Count();

private:
    std::mutex m_mutex;
    std::map<LogAppenderType, std::shared_ptr<LogAppender>> m_appenders;
};
