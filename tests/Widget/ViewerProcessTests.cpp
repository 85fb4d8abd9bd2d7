// End to end: the built viewer, started from another working directory,
// writes log/TavirolumenaLog.txt there and configuration.ini beside the executable with the 11
// keys, leaves an existing (even empty) configuration.ini to the save panels, which add only
// their unticked IR box (ir = 0) once the window has built them, and a SIGSEGV writes the dump
// at crash/Y-M-D/Tavirolumena-h.m.s.dmp beside the executable and ends it with a non-zero status,
// while SIGTERM, SIGINT and SIGHUP (also two in a row) close it in order: status 0, the log kept
// to its closing banner, no dump. A configuration.ini or a log file that is no regular file (a
// FIFO, a link to a device that never ends) holds neither the start nor the end, and stays as it
// was.
//
// The executable is copied into a temporary directory for each run: configuration.ini and the
// crash folder are made beside it, so build/bin is never changed. The copy finds its libraries
// through the absolute build-tree RUNPATH that CMake links in.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CrashHandler.h"
#include "Eventually.h"
#include "NonRegularFiles.h"

#ifndef TAVIROLUMENA_VIEWER_PATH
#error "tests/CMakeLists.txt passes the viewer's path as TAVIROLUMENA_VIEWER_PATH"
#endif

namespace {

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

class ViewerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        binDir = root.path() + "/bin";
        workDir = root.path() + "/work";
        ASSERT_TRUE(QDir().mkpath(binDir));
        ASSERT_TRUE(QDir().mkpath(workDir));
        exe = binDir + "/Tavirolumena";
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIROLUMENA_VIEWER_PATH), exe));
    }

    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(exe, QStringList());
        ASSERT_TRUE(process.waitForStarted(kPatienceMs));
        // Step 11 (file logging) comes after step 9 (crash handler): once the log file exists
        // the handler is installed.
        ASSERT_TRUE(WaitUntil([this] { return QFileInfo::exists(LogFile()); }, kPatienceMs))
            << "no log file under the working directory";
    }

    // The settings column is built half a second after the window, and its three save panels
    // each write their hidden, unticked IR box as `ir` = 0 when they are made. That is the last
    // write to the file a start makes without a user, so a test of the file waits for it instead
    // of racing it.
    void AwaitSavePanelsBuilt()
    {
        ASSERT_TRUE(WaitUntil([this] { return IniValues().value("ir") == "0"; }, kPatienceMs))
            << "the save panels never wrote ir = 0; the file holds:\n"
            << ReadIni().toStdString();
    }

    // The keys of group saveConfiguration and their values, as the program reads them.
    QMap<QString, QString> IniValues() const
    {
        QSettings s(Ini(), QSettings::IniFormat);
        s.beginGroup("saveConfiguration");
        QMap<QString, QString> values;
        for (const QString& key : s.childKeys())
            values.insert(key, s.value(key).toString());
        return values;
    }

    QByteArray ReadIni() const
    {
        QFile f(Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot be read>");
    }

    // The log file as written so far (a regular file).
    QByteArray ReadLog() const
    {
        QFile f(LogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot be read>");
    }

    // SIGTERM ends the program as closing its window does: status 0, no dump.
    void TerminateAndExpectStatusZero()
    {
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(kPatienceMs)) << "still running";
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus()) << "not ended by the signal";
        EXPECT_EQ(0, process.exitCode());
        EXPECT_FALSE(QFileInfo::exists(binDir + "/crash")) << "not a crash";
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kPatienceMs);
        }
    }

    QString LogFile() const { return workDir + "/log/TavirolumenaLog.txt"; }
    QString Ini() const { return binDir + "/configuration.ini"; }

    QTemporaryDir root;
    QString binDir;
    QString workDir;
    QString exe;
    QProcess process;
};

}  // namespace

TEST_F(ViewerProcess, LogUnderWorkingDirConfigBesideExecutableAndCrashDump)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    EXPECT_FALSE(QFileInfo::exists(binDir + "/log")) << "the log follows the working directory";
    ASSERT_TRUE(QFileInfo::exists(Ini()));
    // The first-run defaults tick IR; the save panels, once built, untick it.
    ASSERT_NO_FATAL_FAILURE(AwaitSavePanelsBuilt());
    {
        EXPECT_EQ(QSettings(Ini(), QSettings::IniFormat).childGroups(),
                  QStringList{"saveConfiguration"});
        const QMap<QString, QString> values = IniValues();
        EXPECT_EQ(values.size(), 11) << ReadIni().toStdString();
        const QString appDir = QFileInfo(exe).canonicalPath();
        const struct {
            const char* key;
            QString value;
        } expected[] = {{"frame", "1"},
                        {"depth", "1"},
                        {"pcl", "0"},
                        {"ir", "0"},
                        {"depth_file_path", appDir},
                        {"RGBFrame", "1"},
                        {"rgb_file_path", appDir},
                        {"RGBDFrame", "1"},
                        {"RGBD", "1"},
                        {"RGBDPcl", "0"},
                        {"rgbd_file_path", appDir}};
        for (const auto& e : expected)
            EXPECT_EQ(values.value(e.key), e.value) << e.key;
    }
    EXPECT_FALSE(QFileInfo::exists(workDir + "/configuration.ini"));

    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGSEGV), 0);
    ASSERT_TRUE(process.waitForFinished(kPatienceMs));
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the re-raised signal";
    EXPECT_NE(process.exitCode(), 0);

    const QString appDir = QFileInfo(exe).canonicalPath();
    QStringList dumps;
    for (const QFileInfo& day :
         QDir(appDir + "/crash").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo& file :
             QDir(day.filePath()).entryInfoList({"Tavirolumena-*.dmp"}, QDir::Files))
            dumps << file.filePath();
    }
    ASSERT_EQ(1, dumps.size()) << "expected " << CrashDumpFilePath(appDir, before).toStdString();
    const QString dump = dumps.first();
    // Named after the second of the crash, which a loaded machine may take a few seconds to reach.
    bool named = false;
    for (QDateTime t = before; t <= after && !named; t = t.addSecs(1))
        named = dump == CrashDumpFilePath(appDir, t);
    EXPECT_TRUE(named || dump == CrashDumpFilePath(appDir, after)) << dump.toStdString();
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("signal: 11 (SIGSEGV)"));
    EXPECT_TRUE(text.contains("thread id: "));
    EXPECT_TRUE(text.contains("backtrace:\n"));
    EXPECT_TRUE(text.contains("memory map (/proc/self/maps):\n"));
}

// Start-up leaves an existing file, even an empty one, without the first-run defaults; only the
// save panels write to it, their IR box.
TEST_F(ViewerProcess, ExistingEmptyConfigurationGainsOnlyThePanelsIrKey)
{
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(AwaitSavePanelsBuilt());
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(kPatienceMs));
    EXPECT_EQ(QSettings(Ini(), QSettings::IniFormat).childGroups(),
              QStringList{"saveConfiguration"});
    EXPECT_EQ(IniValues(), (QMap<QString, QString>{{"ir", "0"}})) << ReadIni().toStdString();
    EXPECT_FALSE(QFileInfo::exists(binDir + "/crash")) << "SIGTERM is not a crash";
}

namespace {

struct TerminationCase {
    const char* name;
    std::vector<int> sent;  // back to back
};

void PrintTo(const TerminationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewerTermination : public ViewerProcess,
                          public ::testing::WithParamInterface<TerminationCase> {};

const char* SignalName(int sig)
{
    return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
}

}  // namespace

TEST_P(ViewerTermination, ClosesInOrderAndExitsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const pid_t pid = static_cast<pid_t>(process.processId());
    for (int sig : GetParam().sent)
        ASSERT_EQ(0, ::kill(pid, sig)) << SignalName(sig);
    // A question box would hold the offscreen viewer open until the bound.
    ASSERT_TRUE(process.waitForFinished(kPatienceMs)) << "still running";
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus()) << "not ended by the signal";
    EXPECT_EQ(0, process.exitCode());

    QFile log(LogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Signals pending together are not delivered in the order sent; a later one may come after
    // the event loop ended and is then swallowed.
    int receivedAt = -1;
    for (int sig : GetParam().sent) {
        const int at = text.indexOf(QByteArray("Received ") + SignalName(sig) + " (" +
                                    QByteArray::number(sig) + ")");
        if (at >= 0 && (receivedAt < 0 || at < receivedAt))
            receivedAt = at;
    }
    EXPECT_GE(receivedAt, 0) << "the signal reached the event loop and was logged";
    EXPECT_GT(text.indexOf("Closing without the exit question"), receivedAt);
    EXPECT_TRUE(text.endsWith("/***********************************\r\nApp clean up.\r\n"
                              "************************************/\r\n"))
        << "the log is written to its closing banner:\n"
        << text.right(400).toStdString();
    EXPECT_FALSE(QFileInfo::exists(binDir + "/crash")) << "not a crash";
}

INSTANTIATE_TEST_SUITE_P(Signals, ViewerTermination,
                         ::testing::Values(TerminationCase{"SIGTERM", {SIGTERM}},
                                           TerminationCase{"SIGINT", {SIGINT}},
                                           TerminationCase{"SIGHUP", {SIGHUP}},
                                           TerminationCase{"CtrlCThenLogout", {SIGINT, SIGTERM}}),
                         [](const ::testing::TestParamInfo<TerminationCase>& info) {
                             return std::string(info.param.name);
                         });

// configuration.ini and the log file may be things other than files: a FIFO (nobody at its other
// end) or a link to /dev/zero in the executable's folder, a FIFO at the log's path. The program
// starts and ends all the same, and never replaces what it found.
namespace {

// The viewer is a child process here: the test never opens a FIFO in a way that can wait, and it
// kills the child on every way out (TearDown). The guard would only stand in for the viewer's
// missing reader or writer and so hide a viewer that waits; its patience lies beyond every bound
// of a test together, so it can only act on a test that is stuck for good.
constexpr std::chrono::milliseconds kGuardPatience = 8 * kPatience;

const QByteArray kStartBanner = "/***********************************\r\n"
                                "App start up.\r\n"
                                "************************************/\r\n";
const QByteArray kClosingBanner = "/***********************************\r\n"
                                  "App clean up.\r\n"
                                  "************************************/\r\n";

bool IsFifo(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool IsCharacterDevice(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Reads the other end of a FIFO on a thread of its own, never waiting in a read, until it goes.
class FifoReader {
public:
    explicit FifoReader(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { Run(); });
    }
    ~FifoReader()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    QByteArray Received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

private:
    void Run()
    {
        char buffer[4096];
        while (!m_stop) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bytes.append(buffer, static_cast<int>(n));
                continue;
            }
            // Nothing yet (EAGAIN), or no writer at the moment (0): look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const int m_fd;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_bytes;  // guarded by m_mutex
    std::thread m_thread;
};

struct SpecialConfigurationCase {
    const char* name;
    bool fifo;  // else a symbolic link to a device that never ends
};

void PrintTo(const SpecialConfigurationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewerSpecialConfiguration : public ViewerProcess,
                                   public ::testing::WithParamInterface<SpecialConfigurationCase> {
};

}  // namespace

// The save panels, once built, write their IR box: the program refuses it, says so in its log as
// an error, and the window runs on.
TEST_P(ViewerSpecialConfiguration, IsLeftAloneWhileTheViewerRunsAndEnds)
{
    std::optional<GuardedFifo> fifo;
    QString device;
    if (GetParam().fifo) {
        fifo.emplace(Ini(), kGuardPatience);
        ASSERT_TRUE(fifo->Made());
    } else {
        device = NeverEndingDevice(root.path());
        ASSERT_TRUE(QFile::link(device, Ini()));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString ini = QFileInfo(exe).canonicalPath() + "/configuration.ini";
    const QByteArray notWritten = ("Cannot write " + ini + ": not a regular file").toUtf8();
    ASSERT_TRUE(WaitUntil([&] { return ReadLog().contains(notWritten); }, kPatienceMs))
        << "the save panels never tried their IR box; the log holds:\n"
        << ReadLog().toStdString();
    const QByteArray log = ReadLog();
    const int at = log.indexOf(notWritten);
    const int lineStart = log.lastIndexOf('\n', at) + 1;
    const QByteArray head = log.mid(lineStart, at - lineStart);  // time, level, thread, source
    EXPECT_TRUE(head.contains(" ERROR ")) << "logged as an error: " << head.toStdString();

    ASSERT_NO_FATAL_FAILURE(TerminateAndExpectStatusZero());
    EXPECT_TRUE(ReadLog().endsWith(kClosingBanner)) << ReadLog().right(400).toStdString();
    if (GetParam().fifo) {
        EXPECT_TRUE(IsFifo(Ini())) << "the FIFO was replaced";
        EXPECT_FALSE(fifo->HadToRelease());
    } else {
        const QFileInfo link(Ini());
        EXPECT_TRUE(link.isSymLink()) << "the link was replaced";
        EXPECT_EQ(device, link.symLinkTarget());
        EXPECT_TRUE(IsCharacterDevice(device)) << "the device was replaced";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ViewerSpecialConfiguration,
                         ::testing::Values(SpecialConfigurationCase{"Fifo", true},
                                           SpecialConfigurationCase{"LinkToZeroDevice", false}),
                         [](const ::testing::TestParamInfo<SpecialConfigurationCase>& info) {
                             return std::string(info.param.name);
                         });

// A FIFO at the log's path that nobody reads is a log file that cannot be opened: the program
// starts without its log (the save panels write their IR box) and ends with status 0.
TEST_F(ViewerProcess, LogFifoWithoutReaderNeitherHoldsTheStartNorTheEnd)
{
    ASSERT_TRUE(QDir().mkpath(workDir + "/log"));
    GuardedFifo fifo(LogFile(), kGuardPatience);
    ASSERT_TRUE(fifo.Made());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(AwaitSavePanelsBuilt());
    ASSERT_NO_FATAL_FAILURE(TerminateAndExpectStatusZero());
    EXPECT_TRUE(IsFifo(LogFile())) << "the FIFO was replaced";
    EXPECT_FALSE(fifo.HadToRelease());
}

// A FIFO at the log's path with a reader is a log piped into another program: the start banner
// comes as the logger starts, the records and the closing banner as the program ends.
TEST_F(ViewerProcess, LogFifoWithReaderReceivesTheWholeLog)
{
    ASSERT_TRUE(QDir().mkpath(workDir + "/log"));
    GuardedFifo fifo(LogFile(), kGuardPatience);
    ASSERT_TRUE(fifo.Made());
    FifoReader reader(LogFile());  // there before the program, so nothing is written past it
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return reader.Received().startsWith(kStartBanner); }, kPatienceMs))
        << reader.Received().toStdString();
    ASSERT_NO_FATAL_FAILURE(AwaitSavePanelsBuilt());
    ASSERT_NO_FATAL_FAILURE(TerminateAndExpectStatusZero());
    ASSERT_TRUE(WaitUntil([&] { return reader.Received().endsWith(kClosingBanner); }, kPatienceMs))
        << reader.Received().right(400).toStdString();
    const QByteArray text = reader.Received();
    const int received = text.indexOf("Received SIGTERM (15)");
    EXPECT_GT(received, 0) << text.toStdString();
    EXPECT_GT(text.indexOf("Closing without the exit question"), received) << text.toStdString();
    EXPECT_EQ(1, text.count(kStartBanner)) << "one start, never reopened";
    EXPECT_TRUE(IsFifo(LogFile())) << "the FIFO was replaced";
    EXPECT_FALSE(fifo.HadToRelease());
}
