// Test helper: collects the messages of every log statement while it lives, so a test can check
// that a failure was logged (and with which reason). Needs the core's internals
// (tavirolumena_core_internals).
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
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
        return static_cast<int>(Sources(text, level).size());
    }
    // The message of every record at `level` whose message contains `text`, in logging order.
    std::vector<std::string> Messages(const std::string& text, LogLevel level = LogLevel::ERROR)
    {
        std::lock_guard<std::mutex> lock(m_appender->mutex);
        std::vector<std::string> messages;
        for (const Entry& entry : m_appender->entries) {
            if (entry.level == level && entry.content.find(text) != std::string::npos)
                messages.push_back(entry.content);
        }
        return messages;
    }
    // The longest message logged at any level so far.
    size_t LongestMessage()
    {
        std::lock_guard<std::mutex> lock(m_appender->mutex);
        size_t longest = 0;
        for (const Entry& entry : m_appender->entries)
            longest = std::max(longest, entry.content.size());
        return longest;
    }
    // The source file of every record at `level` whose message contains `text`, in logging order.
    std::vector<std::string> Sources(const std::string& text, LogLevel level = LogLevel::ERROR)
    {
        std::lock_guard<std::mutex> lock(m_appender->mutex);
        std::vector<std::string> files;
        for (const Entry& entry : m_appender->entries) {
            if (entry.level == level && entry.content.find(text) != std::string::npos)
                files.push_back(entry.file);
        }
        return files;
    }

private:
    struct Entry {
        LogLevel level;
        std::string file;
        std::string content;
    };
    struct Appender : LogAppender {
        ~Appender() override { Stop(); }
        void Log(std::shared_ptr<LogEvent> event) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            entries.push_back({event->GetLevel(), event->GetFile(), event->GetContent()});
        }
        std::mutex mutex;
        std::vector<Entry> entries;
    };
    std::shared_ptr<Appender> m_appender;
};
