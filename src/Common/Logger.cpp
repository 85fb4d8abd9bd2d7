#include "Logger.h"

#include <atomic>
#include <mutex>

#include "FileLogAppender.h"
#include "IniReader.h"
#include "LogAppenderManager.h"
#include "LogEvent.h"
#include "StdoutLogAppender.h"

namespace {

// Constant-initialised with a trivial destructor: readable at any time during process exit.
std::atomic<bool> s_loggerGone{false};

// Where the process-wide logger is kept. It is never destroyed, so that a statement made during
// process exit (a writer thread of the controller, say) can always look at it. Its mutex makes
// "is the logger still there?" and "take a reference to it" one step: a caller either holds a
// reference, which keeps the logger alive until its statement is queued, or finds it gone.
struct LoggerSlot {
    std::mutex mutex;
    std::shared_ptr<Logger> logger;  // guarded by mutex
    bool gone = false;               // guarded by mutex
};

LoggerSlot& Slot()
{
    static LoggerSlot* const slot = new LoggerSlot();
    return *slot;
}

// Takes the logger out of the slot and marks it gone; the caller destroys it outside the lock
// (or the last statement still holding a reference does).
std::shared_ptr<Logger> Retire()
{
    LoggerSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.gone = true;
    s_loggerGone = true;
    return std::move(slot.logger);
}

// Destroyed in the reverse order of creation among the singletons, like a function-local static
// logger would be: from then on statements are no-ops.
struct LoggerLifetime {
    ~LoggerLifetime() { Retire().reset(); }
};

void KeepUntilExit()
{
    static LoggerLifetime lifetime;
}

}  // namespace

Logger::Logger() : m_manager(std::make_shared<LogAppenderManager>())
{
    m_manager->AddAppender(LOG_APPENDER_CONSOLE, std::make_shared<StdoutLogAppender>());
    m_manager->StartAll();
}

Logger::~Logger()
{
    m_manager->StopAll();
    m_manager.reset();
}

std::shared_ptr<Logger> Logger::GetInstance()
{
    KeepUntilExit();
    LoggerSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.logger && !slot.gone)
        slot.logger = std::make_shared<Logger>();
    return slot.logger;
}

bool Logger::IsGone()
{
    return s_loggerGone.load();
}

void Logger::Log(const std::shared_ptr<LogEvent>& event)
{
    m_manager->Log(event);
}

std::string Logger::MakeLogFilePath(const std::string& filePath, const std::string& fileName)
{
    std::string path = filePath + "/" + fileName;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    // One left-to-right scan: of two adjacent slashes the first is deleted and the scan goes on
    // after the one that remains (a run of n slashes becomes n/2 rounded up).
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/')
            path.erase(i, 1);
        ++i;
    }
    return path;
}

void Logger::Init(const std::string& fileName, const std::string& filePath, uint32_t fileSizeMB,
                  bool overwrite, bool enableFile, bool enableConsole)
{
    m_manager->StopAll();
    if (!enableConsole)
        m_manager->RemoveAppender(LOG_APPENDER_CONSOLE);
    if (enableFile) {
        auto appender = std::make_shared<FileLogAppender>(MakeLogFilePath(filePath, fileName),
                                                          fileSizeMB, overwrite);
        m_manager->AddAppender(LOG_APPENDER_FILE, std::move(appender));
    }
    m_manager->StartAll();
}

void Logger::InitFromFile(const std::string& iniPath)
{
    std::string path = iniPath;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    IniReader reader;
    if (!path.empty())
        reader.Load(path);  // a missing file leaves every default in place
    const std::string fileName = reader.GetString("Normal", "FileName", "out.log");
    const std::string filePath = reader.GetString("Normal", "FilePath", "./");
    const long fileSize = reader.GetInt("Normal", "FileSize", 10);
    const bool overwrite = reader.GetBool("Normal", "Overwrite", false);
    const bool enableFile = reader.GetBool("Normal", "EnableFile", false);
    const bool enableConsole = reader.GetBool("Normal", "EnableConsole", true);
    (void)reader.GetBool("Normal", "EnableSocket", false);  // read and not used
    const uint32_t sizeMB =
        (fileSize > 0 && fileSize < 4096) ? static_cast<uint32_t>(fileSize) : 10u;
    Init(fileName, filePath, sizeMB, overwrite, enableFile, enableConsole);
}

void Logger::DestroyForTests()
{
    KeepUntilExit();
    Retire().reset();
}

void Logger::ResetForTests()
{
    KeepUntilExit();
    Retire().reset();
    auto fresh = std::make_shared<Logger>();
    LoggerSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.logger = std::move(fresh);
    slot.gone = false;
    s_loggerGone = false;
}
