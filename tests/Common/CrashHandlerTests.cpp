// Crash dump, Linux layer: the pure path builder, the async-signal-safe folder
// creation and, in a death test, the handler writing its report and ending non-zero.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "CrashHandler.h"

namespace {
struct PathCase {
    CrashTime time;
    const char* folder;
    const char* path;
};
}  // namespace

TEST(CrashDumpPath, FolderAndNameWithoutLeadingZeros)
{
    const PathCase cases[] = {
        {{2024, 3, 5, 7, 8, 9},
         "/opt/viewer/crash/2024-3-5",
         "/opt/viewer/crash/2024-3-5/Tavirolumena-7.8.9.dmp"},
        {{2025, 12, 31, 23, 0, 5},
         "/opt/viewer/crash/2025-12-31",
         "/opt/viewer/crash/2025-12-31/Tavirolumena-23.0.5.dmp"},
        {{2026, 1, 1, 0, 0, 0},
         "/opt/viewer/crash/2026-1-1",
         "/opt/viewer/crash/2026-1-1/Tavirolumena-0.0.0.dmp"},
    };
    for (const auto& c : cases) {
        char folder[256];
        char path[256];
        ASSERT_TRUE(
            BuildCrashDumpPath("/opt/viewer", c.time, folder, sizeof folder, path, sizeof path));
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(path, c.path);
    }
}

TEST(CrashDumpPath, LongDirectoriesAreNotCutAndSmallBuffersFail)
{
    const std::string longDir = "/" + std::string(400, 'd');  // beyond Windows' 260 characters
    std::vector<char> folder(longDir.size() + 64);
    std::vector<char> path(longDir.size() + 128);
    const CrashTime t{2024, 3, 5, 7, 8, 9};
    ASSERT_TRUE(BuildCrashDumpPath(longDir.c_str(), t, folder.data(), folder.size(), path.data(),
                                   path.size()));
    EXPECT_EQ(std::string(path.data()), longDir + "/crash/2024-3-5/Tavirolumena-7.8.9.dmp");
    char small[16];
    char small2[16];
    EXPECT_FALSE(
        BuildCrashDumpPath(longDir.c_str(), t, small, sizeof small, small2, sizeof small2));
}

TEST(CrashDumpPath, QtConvenience)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(CrashDumpFilePath("/opt/v", t),
              QStringLiteral("/opt/v/crash/2024-3-5/Tavirolumena-7.8.9.dmp"));
}

TEST(CrashTimeTest, CivilTimeFromSecondsAndOffset)
{
    // 2025-12-31 23:00:05 UTC
    CrashTime t = CrashTimeFromSeconds(1767222005, 0);
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 5);
    // One hour east of UTC: already the new year.
    t = CrashTimeFromSeconds(1767222005, 3600);
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    // Leap day, and a negative offset across midnight.
    t = CrashTimeFromSeconds(1709164800, -1);  // 2024-02-29 00:00:00 UTC minus one second
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 28);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 59);
    t = CrashTimeFromSeconds(1709164800, 0);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
}

TEST(CrashTimeTest, AgreesWithLocaltime)
{
    const time_t now = time(nullptr);
    struct tm local;
    ASSERT_TRUE(localtime_r(&now, &local));
    const CrashTime t = CrashTimeFromSeconds(now, local.tm_gmtoff);
    EXPECT_EQ(t.year, local.tm_year + 1900);
    EXPECT_EQ(t.month, local.tm_mon + 1);
    EXPECT_EQ(t.day, local.tm_mday);
    EXPECT_EQ(t.hour, local.tm_hour);
    EXPECT_EQ(t.minute, local.tm_min);
    EXPECT_EQ(t.second, local.tm_sec);
}

TEST(CreateDirLevelsTest, LevelByLevelWithExistingAsSuccess)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path() + "/crash/2024-3-5");
    EXPECT_TRUE(CreateDirLevels(path.constData()));
    EXPECT_TRUE(QFileInfo(dir.path() + "/crash/2024-3-5").isDir());
    EXPECT_TRUE(CreateDirLevels(path.constData())) << "already exists";
    {
        QFile f(dir.path() + "/file");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(CreateDirLevels(QFile::encodeName(dir.path() + "/file").constData()));
    EXPECT_FALSE(CreateDirLevels(QFile::encodeName(dir.path() + "/file/x").constData()));
    EXPECT_FALSE(CreateDirLevels(""));
}

namespace {

void CrashWithSegv(const QByteArray& dir)
{
    InstallCrashHandler(dir);
    raise(SIGSEGV);
}

void CrashWithAbort(const QByteArray& dir)
{
    InstallCrashHandler(dir);
    abort();
}

QString FindDump(const QString& dir)
{
    QStringList found;
    const QFileInfoList days =
        QDir(dir + "/crash").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& day : days) {
        for (const QFileInfo& f :
             QDir(day.filePath()).entryInfoList({"Tavirolumena-*.dmp"}, QDir::Files))
            found << f.filePath();
    }
    return found.size() == 1 ? found.first() : QString();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(CrashHandlerDeathTest, SegvWritesTheReportAndEndsKilledBySignal)
{
    // "fast" (fork): the child must write into the directory the parent then inspects.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QByteArray encoded = QFile::encodeName(dir.path());
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_EXIT(CrashWithSegv(encoded), ::testing::KilledBySignal(SIGSEGV), "");
    const QDateTime after = QDateTime::currentDateTime();
    const QString dump = FindDump(dir.path());
    ASSERT_FALSE(dump.isEmpty());
    // Named after the second of the crash, which a loaded machine may take a few seconds to reach.
    bool named = false;
    for (QDateTime t = before; t <= after && !named; t = t.addSecs(1))
        named = dump == CrashDumpFilePath(dir.path(), t);
    EXPECT_TRUE(named || dump == CrashDumpFilePath(dir.path(), after)) << dump.toStdString();
    const QByteArray text = ReadFile(dump);
    EXPECT_TRUE(text.contains("signal: 11 (SIGSEGV)")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("thread id: "));
    EXPECT_TRUE(text.contains("fault address: "));
    EXPECT_TRUE(text.contains("backtrace:\n"));
    EXPECT_TRUE(text.contains("WriteCrashDump")) << "symbolised frames from backtrace_symbols_fd";
    EXPECT_TRUE(text.contains("memory map (/proc/self/maps):\n"));
    EXPECT_TRUE(text.contains("[stack]"));
}

TEST(CrashHandlerDeathTest, AbortIsCaughtToo)
{
    // "fast" (fork): the child must write into the directory the parent then inspects.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QByteArray encoded = QFile::encodeName(dir.path());
    EXPECT_EXIT(CrashWithAbort(encoded), ::testing::KilledBySignal(SIGABRT), "");
    const QString dump = FindDump(dir.path());
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(ReadFile(dump).contains("signal: 6 (SIGABRT)"));
}

// A FIFO under the dump's name (one for every second the crash can fall on) is no earlier dump to
// replace: the handler writes nothing into it and the process still ends by its signal, never
// waiting for a reader. Should a build wait, the child's alarm ends it by another signal.
TEST(CrashHandlerDeathTest, AFifoUnderTheDumpsNameNeverHoldsTheDyingProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    QStringList fifos;
    for (int s = -5; s <= 600; ++s) {
        const QString path = CrashDumpFilePath(dir.path(), now.addSecs(s));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        fifos << path;
    }
    const QByteArray encoded = QFile::encodeName(dir.path());
    EXPECT_EXIT(
        {
            alarm(60);
            CrashWithSegv(encoded);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    for (const QString& fifo : fifos) {
        struct stat info;
        ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &info), 0) << fifo.toStdString();
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << fifo.toStdString();
    }
}
