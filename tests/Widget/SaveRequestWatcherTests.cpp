// The warning of a save whose files could not be written: whatever its folders, the box fits
// the screen with its OK button, and each folder keeps both of its ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "SaveRequestWatcher.h"

namespace {

const QString kPrefix = QStringLiteral("%1 file(s) of this save could not be written to: ");

// The box as the dialog seam shows it, laid out and shown on the offscreen screen.
struct ShownBox {
    explicit ShownBox(const QString& text)
        : box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok)
    {
        box.show();
        QCoreApplication::processEvents();
    }
    ~ShownBox() { box.close(); }
    ShownBox(const ShownBox&) = delete;
    ShownBox& operator=(const ShownBox&) = delete;

    QMessageBox box;
};

}  // namespace

TEST(SaveRequestWatcherTest, WarningFitsTheScreenForAnyFolders)
{
    // A name the box can wrap at its hyphens (shown whole, the box grew many screens tall) and
    // one it cannot (the box grew wider than the screen).
    const QString huge = "/home/user/" + QStringLiteral("save-").repeated(26 * 1024) +
                         "/20240305120000_SIMTR9M0001_tof";
    const QString unbroken =
        "/home/user/" + QString(130 * 1024, QLatin1Char('f')) + "/20240305120000_SIMTR9M0001_tof";
    QString broken = QStringLiteral("/data/");
    for (int i = 0; i < 10000; ++i)
        broken += QStringLiteral("a\nb\r");
    broken += QStringLiteral("/end_tof");
    const struct {
        const char* name;
        QStringList folders;
        int lines;  // of the folder list
    } cases[] = {
        {"one 130 KB folder", {huge}, 1},
        {"one 130 KB folder without a break", {unbroken}, 1},
        {"three 130 KB folders", {huge, huge + "x", huge + "y"}, 3},
        {"five folders: three are listed", {huge, "/a", "/b", "/c", "/d"}, 4},
        {"line breaks in a folder name", {broken}, 1},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = SaveRequestWatcher::FailureText(40, c.folders);
        ASSERT_TRUE(text.startsWith(kPrefix.arg(40))) << text.toStdString();
        const QStringList lines = text.mid(kPrefix.arg(40).size()).split('\n');
        EXPECT_EQ(lines.size(), c.lines) << text.toStdString();
        for (int i = 0; i < lines.size() && i < 3; ++i) {
            const QString& folder = c.folders[i];
            EXPECT_TRUE(lines[i].startsWith(folder.left(6))) << lines[i].toStdString();
            EXPECT_TRUE(lines[i].endsWith(folder.right(4))) << lines[i].toStdString();
        }
        if (c.lines > 3) {
            EXPECT_EQ(lines[3], QString(QChar(0x2026)));
        }

        ShownBox shown(text);
        const QRect frame = shown.box.frameGeometry();
        EXPECT_LE(frame.height(), screen.height());
        EXPECT_LE(frame.width(), screen.width());
        QAbstractButton* ok = shown.box.button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(shown.box.rect().contains(QRect(ok->mapTo(&shown.box, QPoint()), ok->size())));
    }

    // A folder that fits is shown as it is.
    EXPECT_EQ(SaveRequestWatcher::FailureText(2, {"/data/save/20240305120000_SN101_tof"}),
              kPrefix.arg(2) + "/data/save/20240305120000_SN101_tof");
}
