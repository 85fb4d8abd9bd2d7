// Logger, appenders, rotation, banners; the Linux behaviour (size read at open,
// no rotation over an earlier rotated file, drain after join, no-op after the logger is gone).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileLogAppender.h"
#include "NonRegularFiles.h"
#include "IniReader.h"
#include "LogAppenderManager.h"
#include "LogEvent.h"
#include "Logger.h"

namespace {

std::string ReadAll(const QString& path)
{
    // Binary mode keeps every CR byte. A file that cannot be opened reads as an empty string.
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::size_t Count(const std::string& text, const std::string& what)
{
    // Counts matches that do not overlap: each search resumes past the previous match, so "aa" is
    // found twice in "aaaa".
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

std::shared_ptr<LogEvent> MakeEvent(const std::string& message, LogLevel level = LogLevel::DEBUG)
{
    auto event = std::make_shared<LogEvent>(level, "src/X.cpp", 10, GetCurrentSeconds());
    event->SetContent(message);
    return event;
}

// The start banner is 38 + 15 + 39 = 92 bytes: the first banner line, the message line and the
// last banner line, each ending in CRLF.
const std::string kStartBanner = "/***********************************\r\nApp start "
                                 "up.\r\n************************************/\r\n";
const std::string kCleanBanner = "/***********************************\r\nApp clean "
                                 "up.\r\n************************************/\r\n";

// Every test gets a fresh process-wide logger and leaves a fresh one behind.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Logger::ResetForTests();
    }
    void TearDown() override { Logger::ResetForTests(); }
    // Path("") yields the folder with a trailing slash.
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    std::string StdPath(const QString& name) const
    {
        return QFile::encodeName(Path(name)).toStdString();
    }

    QTemporaryDir dir;
};

}  // namespace

TEST(BannerText, ExactLines)
{
    // The first banner line is a slash and then 35 stars; the last is 36 stars and then a slash.
    EXPECT_EQ(std::string(FileLogAppender::kBannerFirst), "/" + std::string(35, '*'));
    EXPECT_EQ(std::string(FileLogAppender::kBannerLast), std::string(36, '*') + "/");
}

TEST(LogFilePath, BackslashesAndDoubledSlashes)
{
    const struct {
        const char* dir;
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\Viewer\\log\\", "TavirolumenaLog.txt", "C:/Viewer/log/TavirolumenaLog.txt"},
        {"C:/Viewer/log", "TavirolumenaLog.txt", "C:/Viewer/log/TavirolumenaLog.txt"},
        {"/home/u/log/", "a.txt", "/home/u/log/a.txt"},
        {"/a////b", "c", "/a//b/c"},  // a run of n slashes becomes n/2 rounded up
        {"/a///b", "c", "/a//b/c"},
    };
    // Backslashes become slashes, and exactly one slash separates the folder from the name,
    // whether or not the folder already ended in one.
    for (const auto& c : cases)
        EXPECT_EQ(Logger::MakeLogFilePath(c.dir, c.name), c.expected) << c.dir;
}

TEST(RotatedPathTest, StampBeforeTheLastDot)
{
    // The stamp goes before the last dot of the file name only. "/x.d/log" has no dot in its name,
    // so the stamp is added at the end; "a.b.c" becomes "a.b1.c".
    EXPECT_EQ(FileLogAppender::RotatedPath("/x/TavirolumenaLog.txt", "20240305070809"),
              "/x/TavirolumenaLog20240305070809.txt");
    EXPECT_EQ(FileLogAppender::RotatedPath("/x.d/log", "1"), "/x.d/log1");
    EXPECT_EQ(FileLogAppender::RotatedPath("/x/a.b.c", "1"), "/x/a.b1.c");
}

TEST_F(LoggerTest, InitWithFileAndConsole)
{
    // The arguments are the file name, the folder, the size threshold, then whether to overwrite,
    // whether to log to a file and whether to log to the console.
    Logger::GetInstance()->Init("TavirolumenaLog.txt", StdPath(""), 100, false, true, true);
    LogAppenderManager& manager = Logger::GetInstance()->GetAppenderManager();
    EXPECT_TRUE(manager.HasAppender(LOG_APPENDER_CONSOLE));
    EXPECT_TRUE(manager.HasAppender(LOG_APPENDER_FILE));
    LOG_ERROR << "Device_" << 3 << " start DEPTH stream failed;";
    // A statement with nothing streamed still writes a record, with empty content. It is the last
    // record, so ":" and CRLF come just before the closing banner.
    LOG_DEBUG;
    Logger::ResetForTests();  // process exit: appenders drain, closing banner
    const std::string text = ReadAll(Path("TavirolumenaLog.txt"));
    ASSERT_EQ(text.rfind(kStartBanner, 0), 0u) << text;
    EXPECT_NE(text.find(" ERROR "), std::string::npos);
    EXPECT_NE(text.find("tests/Common/LoggerTests.cpp:"), std::string::npos);
    EXPECT_NE(text.find(":Device_3 start DEPTH stream failed;\r\n"), std::string::npos);
    EXPECT_NE(text.find(":\r\n" + kCleanBanner), std::string::npos) << "empty DEBUG record last";
    // The closing banner is the very last thing in the file.
    EXPECT_EQ(text.size() - text.rfind(kCleanBanner), kCleanBanner.size());
}

TEST_F(LoggerTest, InitConsoleOffFileOnLeavesOnlyTheFile)
{
    Logger::GetInstance()->Init("a.txt", StdPath(""), 100, false, true, false);
    LogAppenderManager& manager = Logger::GetInstance()->GetAppenderManager();
    EXPECT_FALSE(manager.HasAppender(LOG_APPENDER_CONSOLE));
    EXPECT_TRUE(manager.HasAppender(LOG_APPENDER_FILE));
    EXPECT_EQ(manager.Count(), 1u);
}

TEST_F(LoggerTest, InitBothOffLeavesNoAppender)
{
    Logger::GetInstance()->Init("a.txt", StdPath(""), 100, false, false, false);
    EXPECT_EQ(Logger::GetInstance()->GetAppenderManager().Count(), 0u);
    LOG_ERROR << "discarded";  // no appender: the statement is discarded
    // With no appender, no log file is created at all.
    EXPECT_FALSE(QFile::exists(Path("a.txt")));
}

TEST_F(LoggerTest, SecondInitKeepsTheFirstFileAppender)
{
    Logger::GetInstance()->Init("first.txt", StdPath(""), 100, false, true, false);
    Logger::GetInstance()->Init("second.txt", StdPath(""), 100, false, true, false);
    LOG_ERROR << "only in first";
    Logger::ResetForTests();
    EXPECT_NE(ReadAll(Path("first.txt")).find("only in first"), std::string::npos);
    // The dropped appender opened its file: a start and a closing banner, nothing else.
    EXPECT_EQ(ReadAll(Path("second.txt")), kStartBanner + kCleanBanner);
}

TEST_F(LoggerTest, BackslashAndSlashPathsOpenTheSameFile)
{
    std::string backslashed = StdPath("");
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    // StdPath("") ends in a slash, which becomes a backslash, and this adds another.
    // MakeLogFilePath halves that run of two into one separator.
    backslashed += "\\";
    Logger::GetInstance()->Init("same.txt", backslashed, 100, false, true, false);
    LOG_ERROR << "one";
    Logger::ResetForTests();
    Logger::GetInstance()->Init("same.txt", QFile::encodeName(dir.path()).toStdString(), 100, false,
                                true, false);
    LOG_ERROR << "two";
    Logger::ResetForTests();
    const std::string text = ReadAll(Path("same.txt"));
    EXPECT_NE(text.find("one"), std::string::npos);
    EXPECT_NE(text.find("two"), std::string::npos);
    // Two start banners in one file show that the second Init appended to the first run's log.
    EXPECT_EQ(Count(text, "App start up."), 2u);  // an existing log is continued
    // Both folder spellings resolved to the same single file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(LoggerTest, StatementAfterTheLoggerIsGoneIsANoOp)
{
    Logger::GetInstance()->Init("late.txt", StdPath(""), 100, false, true, false);
    LOG_ERROR << "before";
    // After this, GetInstance returns null and statements do nothing until ResetForTests brings
    // back a fresh logger.
    Logger::DestroyForTests();
    EXPECT_TRUE(Logger::IsGone());
    EXPECT_FALSE(Logger::GetInstance());
    LOG_ERROR << "after the logger is gone";  // must neither crash nor recreate the logger
    LOG_DEBUG << "again";
    EXPECT_FALSE(Logger::GetInstance());
    const std::string text = ReadAll(Path("late.txt"));
    EXPECT_NE(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("after the logger"), std::string::npos);
    // Destroying the logger drained its appender and wrote the closing banner last.
    EXPECT_EQ(text.size() - text.rfind(kCleanBanner), kCleanBanner.size());
    Logger::ResetForTests();
    EXPECT_FALSE(Logger::IsGone());
}

// Statements made on other threads while the logger goes (as the writer threads of the
// controller may at process exit) either reach it whole or are dropped; none touches a logger that
// is being destroyed. The sanitizer builds see any such touch.
TEST_F(LoggerTest, StatementsRacingTheLoggersEndNeverTouchIt)
{
    constexpr int kRounds = 20;
    constexpr int kThreads = 4;
    for (int round = 0; round < kRounds; ++round) {
        Logger::ResetForTests();
        Logger::GetInstance()->Init("race.txt", StdPath(""), 100, false, true, false);
        std::atomic<bool> stop{false};
        std::atomic<int> started{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                ++started;
                while (!stop.load())
                    LOG_DEBUG << "racing the end of the logger";
            });
        }
        // Waits until every thread is logging, so the destroy below happens while statements are
        // in flight.
        while (started.load() < kThreads)
            std::this_thread::yield();
        Logger::DestroyForTests();
        EXPECT_FALSE(Logger::GetInstance());
        LOG_DEBUG << "after";  // a no-op, and no new logger
        EXPECT_FALSE(Logger::GetInstance());
        // The stop flag is set only after the destroy, so the threads keep logging across the
        // logger's end.
        stop = true;
        for (auto& thread : threads)
            thread.join();
    }
    const std::string text = ReadAll(Path("race.txt"));
    EXPECT_EQ(text.find("after"), std::string::npos);
    // Every round re-opens the same file and appends to it, so each round adds exactly one start
    // banner and one closing banner.
    EXPECT_EQ(Count(text, "App start up."), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(Count(text, "App clean up."), static_cast<std::size_t>(kRounds));
}

TEST_F(LoggerTest, ConcurrentStatementsAreWholeAndOrdered)
{
    Logger::GetInstance()->Init("mt.txt", StdPath(""), 100, false, true, false);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                LOG_DEBUG << "T" << t << "#" << i << "|payload-payload-payload";
        });
    }
    for (auto& th : threads)
        th.join();
    Logger::ResetForTests();
    const std::string text = ReadAll(Path("mt.txt"));
    std::istringstream lines(text);
    std::string line;
    int next[kThreads] = {0};
    int records = 0;
    // Each payload line must be a whole record: time, DEBUG, thread id, blanks, file:line, then
    // the payload and a CR. getline has already removed the LF. Lines without "payload", such as
    // the banners, are skipped.
    const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} DEBUG \\d+ "
                       "+\\S+:\\d+:T(\\d)#(\\d+)\\|payload-payload-payload\\r$"));
    while (std::getline(lines, line)) {
        if (line.find("payload") == std::string::npos)
            continue;
        const auto m = re.match(QString::fromStdString(line));
        ASSERT_TRUE(m.hasMatch()) << line;
        const int t = m.captured(1).toInt();
        // Records from one thread must appear in the order they were made; records from different
        // threads may interleave.
        EXPECT_EQ(m.captured(2).toInt(), next[t]++) << "per-thread order";
        ++records;
    }
    // All 4 × 500 = 2000 records are present, so none was lost or split.
    EXPECT_EQ(records, kThreads * kPerThread);
}

TEST(FileLogAppenderTest, DrainsWhatIsQueuedAfterTheWorkerIsJoined)
{
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.path() + "/d.txt").toStdString();
    {
        // The arguments are the path, the size threshold and whether to overwrite on rotation.
        FileLogAppender appender(path, 100, false);
        // Never started: the worker makes no pass, so only the drain after join writes these.
        for (int i = 0; i < 3; ++i)
            appender.Push(MakeEvent("queued " + std::to_string(i)));
        appender.Stop();
        const std::string text = ReadAll(dir.path() + "/d.txt");
        EXPECT_EQ(Count(text, "queued "), 3u);
    }
    {
        // A second appender on the same path appends after the first run's closing banner.
        FileLogAppender appender(path, 100, false);
        appender.Start();
        for (int i = 0; i < 1000; ++i)
            appender.Push(MakeEvent("burst " + std::to_string(i)));
        appender.Stop();  // everything pushed before Stop is written
    }
    const std::string text = ReadAll(dir.path() + "/d.txt");
    EXPECT_EQ(Count(text, "burst "), 1000u);
    // The last record comes before the last closing banner, so the banner is written after the
    // drain.
    EXPECT_LT(text.find("burst 999"), text.rfind("App clean up."));
}

TEST(FileLogAppenderTest, UnopenableFileRetriesBeforeEveryRecord)
{
    QTemporaryDir dir;
    const QString sub = dir.path() + "/missing";
    const std::string path = QFile::encodeName(sub + "/r.txt").toStdString();
    // The folder does not exist yet, so the open in the constructor fails.
    FileLogAppender appender(path, 100, false);
    EXPECT_FALSE(appender.IsOpen());
    // The appender is not open, so this record is dropped.
    appender.Log(MakeEvent("lost"));
    ASSERT_TRUE(QDir().mkdir(sub));
    // The open is retried before this record and now succeeds, and the start banner is written
    // ahead of it.
    appender.Log(MakeEvent("kept"));
    EXPECT_TRUE(appender.IsOpen());
    const std::string text = ReadAll(sub + "/r.txt");
    EXPECT_EQ(text.rfind(kStartBanner, 0), 0u);
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("kept"), std::string::npos);
}

namespace {

// Reads what has arrived in a FIFO opened non-blocking, without waiting for more.
std::string ReadAvailable(int fd)
{
    std::string text;
    char chunk[4096];
    ssize_t n;
    // Stops when read returns 0 because no writer is left, or -1 because an empty non-blocking
    // FIFO has nothing more. A blocking descriptor would wait here.
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

bool IsFifo(const QString& path)
{
    struct stat info;
    // stat follows links, and a failed stat counts as not a FIFO.
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

// A log path that names no file (a FIFO nobody reads, a device, a folder) is a log file that
// cannot be opened: nothing waits, nothing is written into it or put in its place, and each record
// tries again, so a FIFO starts to carry the log once somebody reads it.
TEST(FileLogAppenderTest, APathThatNamesNoFileIsALogThatCannotBeOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    GuardedFifo fifo(dir.filePath("fifo"));
    ASSERT_TRUE(fifo.Made());
    const QString zero = dir.filePath("zero");
    ASSERT_EQ(symlink(QFile::encodeName(NeverEndingDevice(dir.filePath("folder"))).constData(),
                      QFile::encodeName(zero).constData()),
              0);
    for (const QString& path : {dir.filePath("fifo"), zero, dir.filePath("folder")}) {
        SCOPED_TRACE(path.toStdString());
        // Each appender tries the path at construction and again for the logged record; both
        // attempts fail.
        FileLogAppender appender(QFile::encodeName(path).toStdString(), 100, false);
        EXPECT_FALSE(appender.IsOpen());
        appender.Log(MakeEvent("lost"));
        EXPECT_FALSE(appender.IsOpen());
    }
    // The paths still are what they were, so nothing was created in place of any of them.
    EXPECT_TRUE(IsFifo(dir.filePath("fifo")));
    EXPECT_TRUE(QFileInfo(zero).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());

    FileLogAppender appender(QFile::encodeName(dir.filePath("fifo")).toStdString(), 100, false);
    // There is no reader yet, so this record is dropped.
    appender.Log(MakeEvent("before the reader"));
    const int reader =
        open(QFile::encodeName(dir.filePath("fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // With a reader now present, the retry opens the FIFO, and the start banner comes first.
    appender.Log(MakeEvent("after the reader"));
    EXPECT_TRUE(appender.IsOpen());
    const std::string text = ReadAvailable(reader);
    close(reader);
    EXPECT_EQ(text.rfind(kStartBanner, 0), 0u) << text;
    EXPECT_EQ(text.find("before the reader"), std::string::npos);
    EXPECT_NE(text.find("after the reader"), std::string::npos);
    EXPECT_FALSE(fifo.HadToRelease()) << "an open waited";
}

// A FIFO with a reader carries the log (a log piped into another program). A reader that stops
// reading loses records and never holds the writer; a reader that goes away ends nothing but the
// FIFO's turn (no SIGPIPE), and the next reader gets the log again from a start banner.
TEST(FileLogAppenderTest, AFifoWithAReaderCarriesTheLogAndNeverHoldsTheWriter)
{
    QTemporaryDir dir;
    GuardedFifo fifo(dir.filePath("log.txt"));
    ASSERT_TRUE(fifo.Made());
    const QByteArray path = QFile::encodeName(dir.filePath("log.txt"));
    // The reader is opened first, so the appender's open in its constructor finds one.
    int reader = open(path.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        // A 1 MiB threshold: the 20000 records of more than 200 bytes each below would pass it
        // several times over, yet the FIFO must never be rotated.
        FileLogAppender appender(path.toStdString(), 1, false);
        ASSERT_TRUE(appender.IsOpen());
        appender.Start();
        appender.Push(MakeEvent("first"));
        std::string text;
        ASSERT_TRUE(Eventually([&] {
            text += ReadAvailable(reader);
            return text.find("first") != std::string::npos;
        }));
        EXPECT_EQ(text.rfind(kStartBanner, 0), 0u);

        // Nobody reads now: far more than the pipe holds is logged, and Stop still returns. Past
        // the guard's patience the FIFO is drained so that a faulty build fails rather than hangs.
        std::atomic<bool> stopped{false};
        std::atomic<bool> drained{false};
        std::thread drainer([&] {
            // If Stop returns in time the drainer does nothing. If Eventually gives up first, it
            // reads the FIFO empty so that Stop can return, and the drained flag then fails the
            // test.
            if (Eventually([&] { return stopped.load(); }))
                return;
            drained = true;
            while (!stopped)
                ReadAvailable(reader);
        });
        for (int i = 0; i < 20000; ++i)
            appender.Push(MakeEvent("unread " + std::string(200, 'u')));
        appender.Stop();
        stopped = true;
        drainer.join();
        EXPECT_FALSE(drained.load()) << "the writer waited for the reader";
        // Fewer than the 20000 records pushed have arrived, so some were dropped while the pipe
        // was full.
        EXPECT_LT(Count(ReadAvailable(reader), "unread "), 20000u) << "a full pipe drops records";

        // The reader goes away: the next record closes the FIFO, and the process lives on.
        close(reader);
        reader = -1;
        // Writing with no reader left makes the appender close the FIFO. Reaching the next line
        // shows the process was not killed by the write.
        appender.Log(MakeEvent("nobody hears this"));
        EXPECT_FALSE(appender.IsOpen());
        reader = open(path.constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // The new reader lets the next retry open the FIFO again, starting with a fresh start
        // banner.
        appender.Log(MakeEvent("heard again"));
        EXPECT_TRUE(appender.IsOpen());
    }
    const std::string text = ReadAvailable(reader);
    close(reader);
    EXPECT_EQ(text.rfind(kStartBanner, 0), 0u) << text;
    EXPECT_NE(text.find("heard again"), std::string::npos);
    EXPECT_NE(text.find(kCleanBanner), std::string::npos) << "the closing banner, never rotated";
    EXPECT_TRUE(IsFifo(dir.filePath("log.txt")));
    EXPECT_FALSE(fifo.HadToRelease());
}

namespace {

// The threshold of an appender made with size 1.
constexpr std::size_t kOneMiB = 1024 * 1024;

void WriteFilled(const QString& path, std::size_t size, char c)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(static_cast<int>(size), c)), static_cast<qint64>(size));
}

QStringList RotatedFiles(const QString& dirPath)
{
    // "log", then 14 characters, then ".txt": the shape of a %Y%m%d%H%M%S stamp in the name.
    // Results are sorted by name.
    return QDir(dirPath).entryList({"log??????????????.txt"}, QDir::Files, QDir::Name);
}

}  // namespace

TEST(FileLogAppenderRotation, SizeIsReadAtOpenSoAFullFileRotatesAtTheFirstRecord)
{
    QTemporaryDir dir;
    const QString logPath = dir.path() + "/log.txt";
    WriteFilled(logPath, kOneMiB + 10, 'x');
    {
        // The file is already 10 bytes over 1 MiB when it is opened, so its size is read then and
        // the first record rotates it before anything is written.
        FileLogAppender appender(QFile::encodeName(logPath).toStdString(), 1, false);
        appender.Log(MakeEvent("first after reopen"));
    }
    const QStringList rotated = RotatedFiles(dir.path());
    ASSERT_EQ(rotated.size(), 1) << "the full file was renamed with a 14-digit stamp";
    const std::string old = ReadAll(dir.path() + "/" + rotated.first());
    // The rotated file holds the earlier x's and not the new record.
    EXPECT_EQ(old.substr(0, 10), std::string(10, 'x'));
    EXPECT_EQ(old.find("first after reopen"), std::string::npos);
    const std::string current = ReadAll(logPath);
    EXPECT_EQ(current.rfind(kStartBanner, 0), 0u);
    EXPECT_NE(current.find("first after reopen"), std::string::npos);
    // The new file holds only the banner and one record.
    EXPECT_LT(current.size(), 1000u);
}

TEST(FileLogAppenderRotation, ThresholdCrossedDuringTheRun)
{
    QTemporaryDir dir;
    const QString logPath = dir.path() + "/log.txt";
    {
        FileLogAppender appender(QFile::encodeName(logPath).toStdString(), 1, false);
        const std::string big(64 * 1024, 'y');
        for (int i = 0; i < 17; ++i)  // 17 x 64 KiB > 1 MiB: the 18th record rotates first
            appender.Log(MakeEvent(big));
        appender.Log(MakeEvent("after rotation"));
    }
    const QStringList rotated = RotatedFiles(dir.path());
    ASSERT_EQ(rotated.size(), 1);
    const std::string old = ReadAll(dir.path() + "/" + rotated.first());
    EXPECT_GE(old.size(), kOneMiB);
    // The rotated file ends within about one record, a 64 KiB payload plus its header, of the
    // threshold.
    EXPECT_LT(old.size(), kOneMiB + 70 * 1024) << "ends a little above the threshold";
    // A file that is rotated away gets no closing banner.
    EXPECT_EQ(old.find("App clean up."), std::string::npos);
    const std::string current = ReadAll(logPath);
    EXPECT_EQ(current.rfind(kStartBanner, 0), 0u);
    EXPECT_NE(current.find("after rotation"), std::string::npos);
}

TEST(FileLogAppenderRotation, NeverReplacesAnEarlierRotatedFile)
{
    QTemporaryDir dir;
    const QString logPath = dir.path() + "/log.txt";
    WriteFilled(logPath, kOneMiB + 1, 'x');
    // Every stamp the rotation could use in the next seconds is taken by an earlier rotation.
    const int64_t now = GetCurrentSeconds();
    QStringList taken;
    // The seven stamps from one second before to five seconds after now cover every name the
    // rotation can make during the test.
    for (int64_t s = now - 1; s <= now + 5; ++s) {
        const QString name =
            dir.path() + "/log" + QString::fromStdString(FormatTime(s, "%Y%m%d%H%M%S")) + ".txt";
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EARLIER");
        taken << name;
    }
    {
        FileLogAppender appender(QFile::encodeName(logPath).toStdString(), 1, false);
        appender.Log(MakeEvent("kept in the full file"));
    }
    for (const QString& name : taken)
        EXPECT_EQ(ReadAll(name), "EARLIER") << name.toStdString();
    const std::string current = ReadAll(logPath);
    // With no free name to rotate to, the full file stays in place and the record is appended to
    // it.
    EXPECT_GT(current.size(), kOneMiB) << "the full file stays where it is";
    EXPECT_NE(current.find("kept in the full file"), std::string::npos);
}

TEST(FileLogAppenderRotation, RenameNoReplaceRefusesAnExistingTarget)
{
    QTemporaryDir dir;
    const std::string a = QFile::encodeName(dir.path() + "/a").toStdString();
    const std::string b = QFile::encodeName(dir.path() + "/b").toStdString();
    // Each temporary stream writes its letter and closes at the end of its statement.
    std::ofstream(a) << "A";
    std::ofstream(b) << "B";
    // An existing target makes the rename fail and leaves both files untouched.
    EXPECT_FALSE(FileLogAppender::RenameNoReplace(a, b));
    EXPECT_EQ(ReadAll(dir.path() + "/b"), "B");
    EXPECT_EQ(ReadAll(dir.path() + "/a"), "A");
    const std::string c = QFile::encodeName(dir.path() + "/c").toStdString();
    EXPECT_TRUE(FileLogAppender::RenameNoReplace(a, c));
    EXPECT_FALSE(QFile::exists(dir.path() + "/a"));
    EXPECT_EQ(ReadAll(dir.path() + "/c"), "A");
}

TEST(FileLogAppenderRotation, OverwriteDeletesTheFullFile)
{
    QTemporaryDir dir;
    const QString logPath = dir.path() + "/log.txt";
    // Exactly 1 MiB rotates, so the threshold is inclusive.
    WriteFilled(logPath, kOneMiB, 'x');  // exactly the threshold: rotates
    {
        // With overwrite set, the full file is deleted instead of renamed, so no stamped copy
        // appears.
        FileLogAppender appender(QFile::encodeName(logPath).toStdString(), 1, true);
        appender.Log(MakeEvent("fresh"));
    }
    EXPECT_TRUE(RotatedFiles(dir.path()).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    const std::string current = ReadAll(logPath);
    EXPECT_EQ(current.rfind(kStartBanner, 0), 0u);
    EXPECT_EQ(current.find('x'), std::string::npos);
    EXPECT_NE(current.find("fresh"), std::string::npos);
}

TEST(FileLogAppenderRotation, BelowTheThresholdAppends)
{
    QTemporaryDir dir;
    const QString logPath = dir.path() + "/log.txt";
    // The 500 bytes left are enough for the 92-byte start banner, the record of about 50 bytes and
    // the 92-byte closing banner, so the threshold is never reached.
    WriteFilled(logPath, kOneMiB - 500, 'x');
    {
        FileLogAppender appender(QFile::encodeName(logPath).toStdString(), 1, false);
        appender.Log(MakeEvent("one"));  // banner + record stay below 1 MiB: no rotation
    }
    EXPECT_TRUE(RotatedFiles(dir.path()).isEmpty());
    EXPECT_NE(ReadAll(logPath).find("one"), std::string::npos);
}

TEST(IniReaderTest, ParsesSectionsCommentsAndTypes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/log.ini";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The contents mix CRLF endings, comment lines, a comment at the end of a value, a leading
        // tab, a value that is not a number, a line with no key and a line with no '='.
        f.write("# comment\r\n[Normal]\r\nFileName = my.log # trailing\r\n\tFilePath=\t/x/y \r\n"
                "FileSize=abc\r\nOverwrite=TRUE\r\nEnableFile=yes\r\n=novalue\r\nnoequals\r\n"
                "[Other]\r\nFileSize=7\r\n");
    }
    IniReader reader;
    ASSERT_TRUE(reader.Load(QFile::encodeName(path).toStdString()));
    // The trailing "# trailing" comment, which holds the CR, is cut away and the value trimmed,
    // leaving "my.log".
    EXPECT_EQ(reader.GetString("Normal", "FileName", "d"), "my.log");
    // Trimmed before the CR is removed: the blank before the CR stays.
    EXPECT_EQ(reader.GetString("Normal", "FilePath", "d"), "/x/y ");
    // A value that does not parse as a number gives the default.
    EXPECT_EQ(reader.GetInt("Normal", "FileSize", 10), 10) << "not a number: the default";
    EXPECT_EQ(reader.GetInt("Other", "FileSize", 10), 7);
    EXPECT_TRUE(reader.GetBool("Normal", "Overwrite", false));
    // "yes" is neither TRUE nor FALSE, so both defaults come back unchanged.
    EXPECT_TRUE(reader.GetBool("Normal", "EnableFile", true)) << "neither TRUE nor FALSE";
    EXPECT_FALSE(reader.GetBool("Normal", "EnableFile", false));
    EXPECT_EQ(reader.GetString("Missing", "x", "def"), "def");
    EXPECT_FALSE(reader.Load("/nonexistent/x.ini"));
}

TEST_F(LoggerTest, InitFromFileUsesTheIniValues)
{
    const QString ini = Path("log.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // LF-only line endings. FileSize is not a number, so the default size is used.
        f.write(QByteArray("[Normal]\nFileName=fromini.txt\nFilePath=") +
                QFile::encodeName(dir.path()) +
                "\nFileSize=notanumber\nEnableFile=true\nEnableConsole=false\n");
    }
    Logger::GetInstance()->InitFromFile(QFile::encodeName(ini).toStdString());
    // EnableConsole=false leaves no console appender.
    EXPECT_FALSE(Logger::GetInstance()->GetAppenderManager().HasAppender(LOG_APPENDER_CONSOLE));
    LOG_ERROR << "via ini";
    Logger::ResetForTests();
    EXPECT_NE(ReadAll(Path("fromini.txt")).find("via ini"), std::string::npos);
}

// A settings file that cannot be read leaves the defaults: a FIFO, a device, a folder or a file
// larger than a settings file can be is never waited for nor read whole.
TEST_F(LoggerTest, InitFromAFileThatCannotBeReadKeepsOnlyTheConsole)
{
    GuardedFifo fifo(Path("fifo.ini"));
    ASSERT_TRUE(fifo.Made());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    // kMaxFileBytes '#' characters plus the settings lines make the file larger than the limit. If
    // read anyway, those settings would turn file logging on.
    const QByteArray large = "[Normal]\nEnableFile=true\nFilePath=" + QFile::encodeName(dir.path()) +
                             "\n#" + QByteArray(static_cast<int>(IniReader::kMaxFileBytes), '#') + "\n";
    {
        QFile f(Path("large.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(large), large.size());
    }
    for (const std::string& ini : {StdPath("fifo.ini"), std::string("/dev/zero"),
                                   StdPath("folder.ini"), StdPath("large.ini")}) {
        SCOPED_TRACE(ini);
        IniReader reader;
        // Every one of these paths fails to load, and none is waited on.
        EXPECT_FALSE(reader.Load(ini));
        Logger::ResetForTests();
        // When the settings cannot be read, only the console appender is set up.
        Logger::GetInstance()->InitFromFile(ini);
        LogAppenderManager& manager = Logger::GetInstance()->GetAppenderManager();
        EXPECT_TRUE(manager.HasAppender(LOG_APPENDER_CONSOLE));
        EXPECT_FALSE(manager.HasAppender(LOG_APPENDER_FILE));
    }
    EXPECT_FALSE(QFile::exists(Path("out.log")));
    EXPECT_FALSE(fifo.HadToRelease());
}

TEST_F(LoggerTest, InitFromMissingFileKeepsOnlyTheConsole)
{
    // An empty settings path ends the same way as an unreadable one.
    Logger::GetInstance()->InitFromFile("");
    LogAppenderManager& manager = Logger::GetInstance()->GetAppenderManager();
    EXPECT_TRUE(manager.HasAppender(LOG_APPENDER_CONSOLE));
    EXPECT_FALSE(manager.HasAppender(LOG_APPENDER_FILE));
}
