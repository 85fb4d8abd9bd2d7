// Start-up steps that need widgets, and the start of MainFrame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextCodec>

#include <vector>

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "NonRegularFiles.h"
#include "MainFrame.h"

TEST(ApplyStyleSheetTest, ResourceIsReadAsUtf8)
{
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    const QString sheet = qApp->styleSheet();
    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains(QStringLiteral("QWidget")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("MainFrameClass")));
    qApp->setStyleSheet(QString());
}

TEST(ApplyStyleSheetTest, MissingFileSetsAnEmptySheet)
{
    qApp->setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/no-such.qss"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// A style sheet named by a path on disk: a regular file's text is applied; a path that names no
// regular file (a FIFO would hold the start for ever, /dev/zero never ends) sets an empty sheet
// at once, like a missing file.
TEST(ApplyStyleSheetTest, FileOnDiskIsReadOnlyWhenItIsARegularFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sheetPath = dir.filePath(QStringLiteral("look.qss"));
    const QString sheet = QStringLiteral("/* \u00e9 */ QWidget { color: #123456; }");
    {
        QFile file(sheetPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(sheet.toUtf8().size(), file.write(sheet.toUtf8()));
    }
    const QString fifoPath = dir.filePath(QStringLiteral("pipe.qss"));
    GuardedFifo fifo(fifoPath);
    ASSERT_TRUE(fifo.Made());
    struct Case {
        const char* name;
        QString path;
        QString applied;
    };
    const std::vector<Case> cases = {
        {"regular file", sheetPath, sheet},
        {"FIFO without a writer", fifoPath, QString()},
        {"device that never ends", QStringLiteral("/dev/zero"), QString()},
        {"directory", dir.path(), QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qApp->setStyleSheet(QStringLiteral("QWidget { color: red; }"));
        ApplyStyleSheet(c.path);
        EXPECT_EQ(c.applied, qApp->styleSheet());
    }
    qApp->setStyleSheet(QString());
    EXPECT_FALSE(fifo.HadToRelease()) << "the FIFO was waited on";
}

TEST(ResourcesTest, LogoIsAMultiSizeIcon)
{
    QImageReader reader(QStringLiteral(":/MainFrame/Image/logo.ico"));
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    EXPECT_GE(reader.imageCount(), 4);
    QIcon icon(QStringLiteral(":/MainFrame/Image/logo.ico"));
    EXPECT_FALSE(icon.isNull());
    EXPECT_GE(icon.availableSizes().size(), 4);
}

TEST(StartupStepsTest, FontIsArialTwelvePixels)
{
    const QFont font = ApplicationFont();
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(font.pixelSize(), 12);
    const QFont defaults;
    EXPECT_EQ(font.weight(), defaults.weight());
    EXPECT_EQ(font.italic(), defaults.italic());
}

TEST(StartupStepsTest, LocaleCodecIsUtf8)
{
    QTextCodec* old = QTextCodec::codecForLocale();
    SetLocaleCodecUtf8();
    EXPECT_EQ(QTextCodec::codecForLocale()->name(), QByteArray("UTF-8"));
    QTextCodec::setCodecForLocale(old);
}

TEST(StartupStepsTest, LogDirectoryIsOneLevelUnderTheWorkingDirectory)
{
    QTemporaryDir dir;
    const QString logDir = MakeLogDirectory(dir.path());
    EXPECT_EQ(logDir, dir.path() + "/log/");
    EXPECT_TRUE(QFileInfo(dir.path() + "/log").isDir());
    EXPECT_EQ(MakeLogDirectory(dir.path()), logDir) << "an existing directory is fine";
    // One level only: a missing parent is not created, and the failure is ignored.
    const QString missing = dir.path() + "/a/b";
    MakeLogDirectory(missing);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/a"));
}

TEST(MainFrameTest, TitleIconAndMaximized)
{
    MainFrame frame;
    EXPECT_EQ(frame.objectName(), QStringLiteral("MainFrameClass"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tavirolumena Viewer"));
    // The window icon is the drawn logo; until it is in the resources the icon is empty.
    if (QFile::exists(QStringLiteral(":/MainFrame/Image/logo.png"))) {
        EXPECT_FALSE(frame.windowIcon().isNull());
    }
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
    frame.show();  // main shows it again: it stays maximized
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
}
