// The save options panels against a temporary configuration.ini: every key written at once by
// the user's changes, the frame count only when acceptable, the folder check, the reload from the
// file, the IR box driven by the messages, and the panel's lifetime on the bus and dispatcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

#include "Configuration.h"
#include "SaveSettingWidget.h"
#include "SettingPanelTestSupport.h"

using namespace panel_test;

// Each test gets its own temporary folder, and the panels' configuration file is redirected into
// it, so keys written by one test never reach another test or a real file.
class SavePanelTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // This must run after the base SetUp and after the folder is known to be valid. Every
        // SaveSettingWidget made later reads and writes its configuration under m_dir.
        SaveSettingWidget::SetConfigurationDirForTests(m_dir.path());
    }
    void TearDown() override
    {
        // An empty path undoes the redirection before the base teardown resets the bus and
        // dispatcher, so no later test inherits this folder.
        SaveSettingWidget::SetConfigurationDirForTests(QString());
        PanelTest::TearDown();
    }

    // A panel set up as the column sets it up.
    std::unique_ptr<SaveSettingWidget> MakePanel(int page, const char* graphType)
    {
        // With no parent, the unique_ptr alone owns the panel and decides exactly when it is
        // destroyed, which DestroyedPanelHearsNothingMore relies on.
        auto panel = std::make_unique<SaveSettingWidget>(nullptr);
        panel->setPageType(page);
        panel->show();
        // setProperty returns true only for a property the class declares, so this also checks
        // that graphType is declared and not set as a dynamic property.
        EXPECT_TRUE(panel->setProperty("graphType", graphType));
        return panel;
    }

    QString Key(const QString& key) const
    {
        QSettings settings(configurationFilePath(m_dir.path()), QSettings::IniFormat);
        return settings.value(QStringLiteral("saveConfiguration/") + key, QStringLiteral("<none>"))
            .toString();
    }

    template <typename T>
    static T* Child(QWidget* panel, const char* name)
    {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
};

TEST_F(SavePanelTest, BuildingAPanelWritesIrOff)
{
    // A stale "1" is planted first, so the check below proves that building a panel overwrites it
    // rather than only defaulting to "0".
    writeIniValue(m_dir.path(), "saveConfiguration", "ir", "1");
    auto panel = MakePanel(0, "DEPTH");
    EXPECT_EQ("0", Key("ir"));
    EXPECT_EQ(SaveSettingWidget::GRAPH_TYPE::DEPTH, panel->graphType());
    QCheckBox* ir = Child<QCheckBox>(panel.get(), "check_png");
    EXPECT_FALSE(ir->isChecked());
    // The IR box stays hidden until an MSG_IR_STATE message reports IR as on.
    EXPECT_TRUE(ir->isHidden());
}

TEST_F(SavePanelTest, EveryOptionIsWrittenUnderItsKeyAtOnce)
{
    struct Case {
        int page;
        const char* graphType;
        const char* typed;  // into line_frame
        const char* frameKey;
    } cases[] = {
        {0, "DEPTH", "5", "frame"}, {1, "RGB", "7", "RGBFrame"}, {2, "RGBD", "10", "RGBDFrame"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphType);
        auto panel = MakePanel(c.page, c.graphType);
        QLineEdit* frame = Child<QLineEdit>(panel.get(), "line_frame");
        // Selecting all first makes the typed digits replace the shown count instead of being
        // added to it.
        frame->selectAll();
        QTest::keyClicks(frame, QString::fromLatin1(c.typed));
        // No Return or focus change follows, so the key must already hold the text after the
        // keystrokes alone.
        EXPECT_EQ(c.typed, Key(c.frameKey).toStdString());
    }
    auto depth = MakePanel(0, "DEPTH");
    auto rgbd = MakePanel(2, "RGBD");
    struct Box {
        SaveSettingWidget* panel;
        const char* name;
        const char* key;
    } boxes[] = {{depth.get(), "check_depth", "depth"},
                 {depth.get(), "btn_check_pcd", "pcl"},
                 {rgbd.get(), "check_rgbd_depth", "RGBD"},
                 {rgbd.get(), "btn_check_rgbd_pcd", "RGBDPcl"}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        QCheckBox* box = Child<QCheckBox>(b.panel, b.name);
        // All four boxes start checked, so the first click writes "0" and the second writes "1"
        // again, each without any save event.
        ASSERT_TRUE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ("0", Key(b.key));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ("1", Key(b.key));
    }
}

TEST_F(SavePanelTest, OnlyAnAcceptableFrameCountReachesTheFile)
{
    auto panel = MakePanel(1, "RGB");
    QLineEdit* frame = Child<QLineEdit>(panel.get(), "line_frame");
    frame->selectAll();
    QTest::keyClicks(frame, "0");
    EXPECT_EQ("0", Key("RGBFrame"));  // 0 is a count the field accepts
    frame->selectAll();
    QTest::keyClick(frame, Qt::Key_Backspace);  // empty: not written
    EXPECT_EQ("", frame->text());
    EXPECT_EQ("0", Key("RGBFrame"));
    QTest::keyClicks(frame, "11");  // 11 is above the range: shown, never written
    EXPECT_EQ("11", frame->text());
    // Typing "11" into the empty field passes through "1", which is acceptable and written, and
    // then "11", which is not. The file keeps "1" while the field shows "11".
    EXPECT_EQ("1", Key("RGBFrame"));
    // Pressing Return on an unacceptable count does not write it either.
    QTest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ("1", Key("RGBFrame"));
    // The field refuses a letter, so its text stays "11".
    QTest::keyClicks(frame, "x");
    EXPECT_EQ("11", frame->text());
    EXPECT_EQ("<none>", Key("frame"));  // other panels' keys untouched
}

TEST_F(SavePanelTest, ChosenFolderIsCheckedThenWritten)
{
    auto panel = MakePanel(0, "DEPTH");
    QLineEdit* path = Child<QLineEdit>(panel.get(), "line_file_path");
    const QString good = m_dir.path() + "/frames";
    // The recorder answers the next dialog with this accepted folder, whose path holds only ASCII
    // characters.
    m_dialogs.answers.push_back({true, good});
    QTest::mouseClick(Child<QPushButton>(panel.get(), "btn_select"), Qt::LeftButton);
    // Exactly one request, the folder chooser, shows that an acceptable folder raises no message
    // box.
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(DialogRequest::Kind::Directory, m_dialogs.requests[0].kind);
    EXPECT_EQ("save_path", m_dialogs.requests[0].title);
    EXPECT_EQ(good, path->text());
    EXPECT_EQ(good, Key("depth_file_path"));

    // Two refused answers: a path with characters outside ASCII, and a bare drive root.
    for (const QString& refused : {QStringLiteral("/home/\u6570\u636e"), QStringLiteral("C:/")}) {
        SCOPED_TRACE(refused.toStdString());
        m_dialogs.requests.clear();
        m_dialogs.answers.push_back({true, refused});
        QTest::mouseClick(Child<QPushButton>(panel.get(), "btn_select"), Qt::LeftButton);
        // Two requests this time: the folder chooser, then the information box that refuses its
        // answer.
        ASSERT_EQ(2u, m_dialogs.requests.size());
        EXPECT_EQ(QMessageBox::Information, m_dialogs.requests[1].icon);
        EXPECT_EQ("Info", m_dialogs.requests[1].title);
        EXPECT_EQ("Please select an English directory", m_dialogs.requests[1].text);
        // A refused folder leaves both the shown path and the stored key at the last accepted
        // folder.
        EXPECT_EQ(good, path->text());
        EXPECT_EQ(good, Key("depth_file_path"));
    }
    m_dialogs.requests.clear();  // cancelled: nothing changes
    QTest::mouseClick(Child<QPushButton>(panel.get(), "btn_select"), Qt::LeftButton);
    // With no answer queued, only the chooser is recorded and no information box follows.
    EXPECT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(good, Key("depth_file_path"));
}

// Per these cases, a drive-letter path may use either separator and end with one, while
// backslashes are refused on slash-rooted paths. A leading double slash is accepted, but one
// inside the path is not. Bare roots, empty text, a digit drive, a drive without a separator,
// relative paths, quotes and plus signs are refused.
TEST(SaveDirectoryCheckTest, AcceptsPlainAsciiFoldersOnly)
{
    struct Case {
        const char* path;
        bool accepted;
    } cases[] = {
        {"C:/Data/frames", true},
        {"c:\\Data\\frames\\", true},
        {"D:/my data_1/v-2.0", true},
        {"C:/", false},
        {"C:", false},
        {"C:/a//b", false},
        {"1:/a", false},
        {"C:a", false},
        {"/home/user/frames", true},
        {"//server/share", true},
        {"/", false},
        {"", false},
        {"/home/user\\frames", false},
        {"relative/path", false},
        {"/tmp/a\"b", false},
        {"/tmp/a+b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, SaveSettingWidget::IsEnglishDirectory(QString::fromLatin1(c.path)))
            << c.path;
    EXPECT_FALSE(SaveSettingWidget::IsEnglishDirectory(QStringLiteral("/home/\u6570\u636e")));
    // A long path that fails at its very end is answered in one pass.
    const QString longPath = "C:/" + QString(2000000, QLatin1Char('a')) + "/" + QChar(0x4E00);
    // Only the final character is outside ASCII, so the check has to reach the end of more than
    // two million characters to answer.
    EXPECT_FALSE(SaveSettingWidget::IsEnglishDirectory(longPath));
}

TEST_F(SavePanelTest, ReloadShowsTheFileAndWritesNothingBack)
{
    // Starts from the first-run values and changes every field, so each expectation below differs
    // from what a fresh panel shows.
    SaveConfiguration config = firstRunConfiguration(m_dir.path());
    config.depthConfig.frame = 4;
    config.depthConfig.depth = false;
    config.depthConfig.pcl = true;
    config.depthConfig.ir = false;
    config.depthConfig.path = "/data/depth";
    config.rgbConfig.frame = 2;
    config.rgbConfig.path = "/data/rgb";
    config.rgbdConfig.frame = 9;
    config.rgbdConfig.rgbd = true;
    config.rgbdConfig.rgbdPcl = false;
    config.rgbdConfig.path = "/data/rgbd";
    // The panels exist before the file is written around them, so anything they show later can
    // only come from the reload.
    auto depth = MakePanel(0, "DEPTH");
    auto rgb = MakePanel(1, "RGB");
    auto rgbd = MakePanel(2, "RGBD");
    saveDepthConfig(m_dir.path(), config.depthConfig);
    saveRgbConfig(m_dir.path(), config.rgbConfig);
    saveRgbdConfig(m_dir.path(), config.rgbdConfig);
    // The file is captured before and after the IR change, so the test can later check that the
    // reload adds nothing to it.
    QFile file(configurationFilePath(m_dir.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QCheckBox* ir = Child<QCheckBox>(depth.get(), "check_png");
    bool irOn = true;
    // The message makes the IR box visible. After the check below, the file holds ir "1" even
    // though depthConfig.ir was written as false.
    MessageDispatcher::GetInstance().Notify(MSG_IR_STATE, &irOn);
    ir->setChecked(true);  // the user's choice, written as "1"
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray withIr = file.readAll();
    file.close();

    // One read event reloads all three panels, each from its own keys.
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG);

    EXPECT_EQ("4", Child<QLineEdit>(depth.get(), "line_frame")->text());
    EXPECT_EQ("/data/depth", Child<QLineEdit>(depth.get(), "line_file_path")->text());
    EXPECT_FALSE(Child<QCheckBox>(depth.get(), "check_depth")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(depth.get(), "btn_check_pcd")->isChecked());
    EXPECT_TRUE(ir->isChecked());  // governed by the messages alone
    EXPECT_FALSE(ir->isHidden());
    EXPECT_EQ("2", Child<QLineEdit>(rgb.get(), "line_frame")->text());
    EXPECT_EQ("/data/rgb", Child<QLineEdit>(rgb.get(), "line_file_path")->text());
    EXPECT_EQ("9", Child<QLineEdit>(rgbd.get(), "line_frame")->text());
    EXPECT_TRUE(Child<QCheckBox>(rgbd.get(), "check_rgbd_depth")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(rgbd.get(), "btn_check_rgbd_pcd")->isChecked());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is byte for byte as the IR change left it: the reload neither writes the shown
    // values back nor turns ir off again.
    EXPECT_EQ(withIr, file.readAll());
    // Shows that the IR change really reached the file, so the equality above is not trivially
    // true.
    EXPECT_NE(before, withIr);
}

// A hand-edited file may ask for any count: the panel shows, and a save request reads, the
// count within the bounds the field accepts, and reloading writes nothing back.
TEST_F(SavePanelTest, HandEditedCountsBeyondTheFieldsBoundsShowAsTheBound)
{
    // The hand edits come after the panels exist, so only the reload can carry them into the
    // fields.
    auto depth = MakePanel(0, "DEPTH");
    auto rgb = MakePanel(1, "RGB");
    auto rgbd = MakePanel(2, "RGBD");
    writeIniValue(m_dir.path(), "saveConfiguration", "frame", "100000");
    writeIniValue(m_dir.path(), "saveConfiguration", "RGBFrame", "-5");
    // 10 is exactly the upper bound and is shown unchanged; 100000 and -5 lie beyond the two ends.
    writeIniValue(m_dir.path(), "saveConfiguration", "RGBDFrame", "10");

    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG);

    // 100000 shows as 10 and -5 as 0, the two ends of the range the field accepts.
    EXPECT_EQ("10", Child<QLineEdit>(depth.get(), "line_frame")->text());
    EXPECT_EQ("0", Child<QLineEdit>(rgb.get(), "line_frame")->text());
    EXPECT_EQ("10", Child<QLineEdit>(rgbd.get(), "line_frame")->text());
    for (auto* panel : {depth.get(), rgb.get(), rgbd.get()})
        EXPECT_TRUE(Child<QLineEdit>(panel, "line_frame")->hasAcceptableInput());
    EXPECT_EQ("100000", Key("frame")) << "the file is the user's; reloading writes nothing";
    // A save request reads the same clamped count through readSaveConfiguration, while the key
    // itself still holds 100000.
    EXPECT_EQ(kMaxSaveFrames, readSaveConfiguration(m_dir.path()).depthConfig.frame);
}

TEST_F(SavePanelTest, WholePartIsWrittenOnTheSaveEvent)
{
    auto depth = MakePanel(0, "DEPTH");
    // setText does not go through the field's input checking, so text with no digits can reach the
    // save.
    Child<QLineEdit>(depth.get(), "line_frame")->setText("abc");  // no number: written as 0
    // The save event writes the panel's whole state at once: the count, the depth and pcl boxes at
    // their checked defaults, and ir off as the panel was built.
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_USER_CONFIG);
    const SaveConfiguration read = readSaveConfiguration(m_dir.path());
    EXPECT_EQ(0, read.depthConfig.frame);
    EXPECT_EQ("0", Key("frame"));
    EXPECT_TRUE(read.depthConfig.depth);
    EXPECT_TRUE(read.depthConfig.pcl);
    EXPECT_FALSE(read.depthConfig.ir);
}

TEST_F(SavePanelTest, IrBoxFollowsTheStreamMessages)
{
    // The device must be open and current for the streaming cases below.
    OpenCurrent(kType1);
    auto panel = MakePanel(0, "DEPTH");
    QCheckBox* ir = Child<QCheckBox>(panel.get(), "check_png");
    bool on = true;
    MessageDispatcher::GetInstance().Notify(MSG_IR_STATE, &on);
    EXPECT_FALSE(ir->isHidden());
    EXPECT_FALSE(ir->isChecked());  // shown unchecked; the user decides
    ir->setChecked(true);
    EXPECT_EQ("1", Key("ir"));
    // Turning IR off hides the box, unchecks it and writes ir "0" straight away.
    on = false;
    MessageDispatcher::GetInstance().Notify(MSG_IR_STATE, &on);
    EXPECT_TRUE(ir->isHidden());
    EXPECT_FALSE(ir->isChecked());
    EXPECT_EQ("0", Key("ir"));

    struct Case {
        StreamType stream;
        bool shown;
    } cases[] = {{STREAM_DEPTHIR, true}, {STREAM_DEPTH, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, c.stream));
        // The tab-shown message alone, with no MSG_IR_STATE, decides the box from the current
        // stream.
        MessageDispatcher::GetInstance().Notify(MSG_PARAM_TAB_SHOWN, nullptr);
        EXPECT_EQ(c.shown, !ir->isHidden());
        // Stopping lets the next case start its own stream on the same device.
        ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kType1));
    }
}

TEST_F(SavePanelTest, DestroyedPanelHearsNothingMore)
{
    // Counting before the panel exists makes the test measure only this panel's registration.
    const std::size_t before = MessageDispatcher::GetInstance().ObserverCount();
    {
        auto panel = MakePanel(0, "DEPTH");
        EXPECT_EQ(before + 1, MessageDispatcher::GetInstance().ObserverCount());
        // Destroyed with the focus in the frame field, which then reports editingFinished.
        QApplication::setActiveWindow(panel.get());
        Child<QLineEdit>(panel.get(), "line_frame")->setFocus();
    }
    // Destroying the panel removes its registration.
    EXPECT_EQ(before, MessageDispatcher::GetInstance().ObserverCount());
    // From here on, none of the read, save or IR events below may reach the destroyed panel, so
    // this hand-written count must stay untouched.
    writeIniValue(m_dir.path(), "saveConfiguration", "frame", "3");
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG);
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_USER_CONFIG);
    bool on = true;
    MessageDispatcher::GetInstance().Notify(MSG_IR_STATE, &on);
    EXPECT_EQ("3", Key("frame"));
}

TEST_F(SavePanelTest, PagesAndLanguage)
{
    auto rgb = MakePanel(1, "RGB");
    auto rgbd = MakePanel(2, "RGBD");
    // The RGB page hides the stacked widget entirely, while the RGBD page shows its second page,
    // index 1.
    EXPECT_TRUE(Child<QStackedWidget>(rgb.get(), "stackedWidget")->isHidden());
    EXPECT_EQ(1, Child<QStackedWidget>(rgbd.get(), "stackedWidget")->currentIndex());
    rgbd->setPageType(7);  // nothing
    // An unknown page number keeps the current page.
    EXPECT_EQ(1, Child<QStackedWidget>(rgbd.get(), "stackedWidget")->currentIndex());
    SendLanguageChange(rgbd.get());
    // The language change re-applies the form's texts. No translator is installed, so the English
    // source wording comes back.
    EXPECT_EQ("File Path:", Child<QLabel>(rgbd.get(), "label_file_path")->text());
}
