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

// The process-wide logger lives in a function-local static so that it is destroyed in the
// reverse order of creation among the singletons. Its destruction first marks the
// logger gone, so statements made from then on (by objects destroyed later) are no-ops.
struct LoggerHolder {
    std::shared_ptr<Logger> logger;
    std::once_flag once;
    ~LoggerHolder()
    {
        s_loggerGone = true;
        logger.reset();
    }
};

LoggerHolder& Holder()
{
    static LoggerHolder holder;
    return holder;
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

std::shared_ptr<Logger>& Logger::GetInstance()
{
    LoggerHolder& holder = Holder();
    std::call_once(holder.once, [&holder] { holder.logger = std::make_shared<Logger>(); });
    return holder.logger;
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

void Logger::DestroyInstanceForTest()
{
    LoggerHolder& holder = Holder();
    std::call_once(holder.once, [] {});
    s_loggerGone = true;
    holder.logger.reset();
}

void Logger::ResetForTests()
{
    LoggerHolder& holder = Holder();
    std::call_once(holder.once, [] {});
    holder.logger.reset();
    holder.logger = std::make_shared<Logger>();
    s_loggerGone = false;
}
