/*
 * Each call holds the registry mutex for its whole run, so Log pushes the same shared event onto
 * every appender's queue, and a concurrent Add or Remove waits until that walk ends.
 */
#include "LogAppenderManager.h"

void LogAppenderManager::StartAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_appenders)
        entry.second->Start();
}

void LogAppenderManager::StopAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_appenders)
        entry.second->Stop();
}

void LogAppenderManager::Log(const std::shared_ptr<LogEvent>& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_appenders)
        entry.second->Push(event);
}

void LogAppenderManager::AddAppender(LogAppenderType type, std::shared_ptr<LogAppender> appender)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null appender is ignored, and emplace keeps any entry already present for that type.
    if (appender)
        m_appenders.emplace(type, std::move(appender));
}

void LogAppenderManager::RemoveAppender(LogAppenderType type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the registry's reference is dropped; Stop is not called here.
    m_appenders.erase(type);
}

bool LogAppenderManager::HasAppender(LogAppenderType type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_appenders.count(type) != 0;
}

std::size_t LogAppenderManager::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_appenders.size();
}
