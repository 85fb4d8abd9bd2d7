// Test helper: collects the messages of every log statement while it lives, so a test can check
// that a failure was logged (and with which reason). Needs the core's internals
// (tavirolumena_core_internals).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Eventually.h"
#include "LogAppender.h"
#include "LogAppenderManager.h"
#include "LogEvent.h"
#include "Logger.h"

// Takes the file appender's slot while it lives.
class LogCapture {
public:
    LogCapture() : m_appender(std::make_shared<Appender>())
    {
        m_appender->Start();
        LogAppenderManager& manager = Logger::GetInstance()->GetAppenderManager();
        manager.RemoveAppender(LOG_APPENDER_FILE);
        manager.AddAppender(LOG_APPENDER_FILE, m_appender);
    }
    ~LogCapture()
    {
        Logger::GetInstance()->GetAppenderManager().RemoveAppender(LOG_APPENDER_FILE);
        m_appender->Stop();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Waits (bounded) until a message containing `text` has been logged at `level`.
    bool WaitFor(const std::string& text, LogLevel level = LogLevel::ERROR)
    {
        return Eventually([&] { return Count(text, level) > 0; });
    }
    // Waits (bounded) until everything logged before the call has reached the capture (events
    // arrive in order), so that a count afterwards, zero included, is final.
    bool Settle()
    {
        static std::atomic<int> s_mark{0};
        const std::string mark = "log capture mark " + std::to_string(++s_mark);
        LOG_DEBUG << mark;
        return WaitFor(mark, LogLevel::DEBUG);
    }
    int Count(const std::string& text, LogLevel level = LogLevel::ERROR)
    {
        std::lock_guard<std::mutex> lock(m_appender->mutex);
        int n = 0;
        for (const auto& entry : m_appender->entries)
            n += entry.first == level && entry.second.find(text) != std::string::npos;
        return n;
    }

private:
    struct Appender : LogAppender {
        ~Appender() override { Stop(); }
        void Log(std::shared_ptr<LogEvent> event) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            entries.emplace_back(event->GetLevel(), event->GetContent());
        }
        std::mutex mutex;
        std::vector<std::pair<LogLevel, std::string>> entries;
    };
    std::shared_ptr<Appender> m_appender;
};
