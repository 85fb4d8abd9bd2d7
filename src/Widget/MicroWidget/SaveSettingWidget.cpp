/*
 * Keeps one save section's options in step with the save group of the configuration file in
 * configurationDir(). Each edit or box toggle is written at once. The key comes from the widget's
 * object name and, for the two line edits, from m_graphType. The bus's read event reloads the
 * fields with signals blocked, and its save event writes the whole group for the current type.
 * m_graphType starts as GRAPH_NULL, which maps to no key and no save, so the column must set it
 * before edits reach the file. The IR box stays hidden until the dispatcher reports an IR-capable
 * stream.
 */
#include "SaveSettingWidget.h"

#include "ui_SaveSettingWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalBlocker>

#include <memory>

#include "CGlobalBroadcast.h"
#include "Configuration.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "MessageDispatcher.h"

namespace {

// Group under which every key of every save section is written and read.
const char* const kGroup = "saveConfiguration";
// Empty unless a test sets it; configurationDir() then falls back to the application directory.
QString g_configurationDirForTests;

// Compares raw code points, so only ASCII letters and digits, '_', '-', '.' and a blank pass; any
// non-ASCII letter is rejected.
bool IsNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.' || u == ' ';
}

}  // namespace

SaveSettingWidget::SaveSettingWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::SaveSettingWidgetClass)
{
    // No key exists for GRAPH_NULL, so writeLineEdit and slot_save_user_config do nothing until
    // the column sets graphType through the property.
    m_graphType = GRAPH_TYPE::GRAPH_NULL;
    ui->setupUi(this);

    CGlobalBroadcast::InitInstance(this);
    CGlobalBroadcast::ConnectVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_USER_CONFIG, this,
                                       [this] { slot_save_user_config(); });
    CGlobalBroadcast::ConnectVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG, this,
                                       [this] { slot_read_user_config(); });

    // One validator owned by the panel; writeLineEdit's hasAcceptableInput check on the frame
    // field depends on its range of 0 to kMaxSaveFrames.
    m_pValidator = new QIntValidator(0, kMaxSaveFrames, this);
    const QList<QLineEdit*> edits = findChildren<QLineEdit*>();
    // editingFinished covers Enter and focus loss, so the last value reaches the file even if no
    // text change follows.
    for (QLineEdit* edit : edits) {
        connect(edit, &QLineEdit::editingFinished, this,
                &SaveSettingWidget::slot_handle_lineEdit_data);
        edit->setValidator(m_pValidator);
    }
    // textChanged writes on every keystroke and on every setText that is not blocked, so the file
    // follows the field while the user types.
    for (QLineEdit* edit : edits) {
        connect(edit, &QLineEdit::textChanged, this,
                &SaveSettingWidget::slot_handle_lineEdit_textchanged);
        edit->setValidator(m_pValidator);
    }
    // stateChanged fires for user clicks and for unblocked setChecked calls alike; both write the
    // box's key.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::stateChanged, this, &SaveSettingWidget::slot_handle_checkbox_data);

    // Lets OnMessage receive MSG_IR_STATE and MSG_PARAM_TAB_SHOWN; the destructor unregisters.
    MessageDispatcher::GetInstance().Register(this);

    // No IR stream yet: the box is hidden and its key says so.
    ui->check_png->setChecked(false);
    // The stateChanged connection already exists here, so if the form had the box checked, the
    // setChecked(false) above writes ir as 0.
    ui->check_png->hide();
}

SaveSettingWidget::~SaveSettingWidget()
{
    // Unregistering first keeps the dispatcher from calling OnMessage on an object that is being
    // torn down.
    MessageDispatcher::GetInstance().Unregister(this);
    // A focused line edit reports editingFinished while QWidget's destructor hides the panel; by
    // then this object is no longer a SaveSettingWidget, so nothing may reach its slots.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        disconnect(edit, nullptr, this, nullptr);
}

// A test directory set through SetConfigurationDirForTests wins; otherwise the file lives next to
// the executable.
QString SaveSettingWidget::configurationDir()
{
    return g_configurationDirForTests.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : g_configurationDirForTests;
}

void SaveSettingWidget::SetConfigurationDirForTests(const QString& dir)
{
    g_configurationDirForTests = dir;
}

// Page 1 hides the whole stack because the RGB section has no option row; page 2 maps to stack
// index 1.
void SaveSettingWidget::setPageType(int page)
{
    switch (page) {
    case 0:
        ui->stackedWidget->show();
        ui->stackedWidget->setCurrentIndex(0);
        break;
    case 1: ui->stackedWidget->hide(); break;
    case 2:
        ui->stackedWidget->show();
        ui->stackedWidget->setCurrentIndex(1);
        break;
    default: break;
    }
}

// Examples: "C:\data\run" passes. "C:\data\\run" fails on the doubled separator. "C:\" fails
// because n is 3. "C:\a\" passes because a trailing separator is allowed. "/" alone fails on n >=
// 2.
bool SaveSettingWidget::IsEnglishDirectory(const QString& path)
{
    const int n = path.size();
    // "X:" then a separator, then names each followed by at most one separator.
    if (n >= 4 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 && path[0].isLetter() &&
        (path[2] == QLatin1Char('/') || path[2] == QLatin1Char('\\'))) {
        // Starting true makes a separator right after "X:\" count as a doubled one, so "C:\\x" is
        // rejected.
        bool previousWasSeparator = true;  // the drive's own separator
        for (int i = 3; i < n; ++i) {
            const QChar c = path[i];
            if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
                if (previousWasSeparator)
                    return false;
                previousWasSeparator = true;
            } else if (IsNameChar(c)) {
                previousWasSeparator = false;
            } else {
                return false;
            }
        }
        return true;
    }
    // "/" then at least one name character or '/'.
    if (n >= 2 && path[0] == QLatin1Char('/')) {
        for (int i = 1; i < n; ++i) {
            if (path[i] != QLatin1Char('/') && !IsNameChar(path[i]))
                return false;
        }
        return true;
    }
    return false;
}

void SaveSettingWidget::on_btn_select_clicked()
{
    const QString path = DialogSeam::GetExistingDirectory(this, QStringLiteral("save_path"),
                                                          ui->line_file_path->text());
    // An empty result means the dialog was cancelled; the field and the file stay as they were.
    if (path.isEmpty())
        return;
    if (!IsEnglishDirectory(path)) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please select an English directory"));
        return;
    }
    // setText emits textChanged, so the path key is written immediately through writeLineEdit.
    ui->line_file_path->setText(path);
}

// The key depends on both the field and the section type. For example, line_file_path under RGBD
// writes rgbd_file_path, and any other object name leaves the key empty and writes nothing.
void SaveSettingWidget::writeLineEdit(QLineEdit* edit)
{
    if (!edit)
        return;
    const QString name = edit->objectName();
    QString key;
    if (name == QLatin1String("line_frame")) {
        // Only a count the field accepts reaches the file; a half-typed or empty field does not.
        if (!edit->hasAcceptableInput())
            return;
        // With GRAPH_NULL this yields an empty key, which the check below turns into no write.
        key = m_graphType == GRAPH_TYPE::DEPTH  ? QStringLiteral("frame")
              : m_graphType == GRAPH_TYPE::RGB  ? QStringLiteral("RGBFrame")
              : m_graphType == GRAPH_TYPE::RGBD ? QStringLiteral("RGBDFrame")
                                                : QString();
    } else if (name == QLatin1String("line_file_path")) {
        key = m_graphType == GRAPH_TYPE::DEPTH  ? QStringLiteral("depth_file_path")
              : m_graphType == GRAPH_TYPE::RGB  ? QStringLiteral("rgb_file_path")
              : m_graphType == GRAPH_TYPE::RGBD ? QStringLiteral("rgbd_file_path")
                                                : QString();
    }
    if (key.isEmpty())
        return;
    // Writes the field's text as typed, with no trimming or conversion.
    writeIniValue(configurationDir(), QLatin1String(kGroup), key, edit->text());
}

void SaveSettingWidget::slot_handle_lineEdit_data()
{
    // sender() is null when the slot is called directly; writeLineEdit then returns at its null
    // check.
    writeLineEdit(qobject_cast<QLineEdit*>(sender()));
}

void SaveSettingWidget::slot_handle_lineEdit_textchanged()
{
    writeLineEdit(qobject_cast<QLineEdit*>(sender()));
}

// Maps the five known box names to their keys and writes "1" or "0"; a box with any other name
// writes nothing.
void SaveSettingWidget::slot_handle_checkbox_data()
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box)
        return;
    const QString name = box->objectName();
    QString key;
    if (name == QLatin1String("check_depth"))
        key = QStringLiteral("depth");
    else if (name == QLatin1String("check_png"))
        key = QStringLiteral("ir");
    else if (name == QLatin1String("btn_check_pcd"))
        key = QStringLiteral("pcl");
    else if (name == QLatin1String("check_rgbd_depth"))
        key = QStringLiteral("RGBD");
    else if (name == QLatin1String("btn_check_rgbd_pcd"))
        key = QStringLiteral("RGBDPcl");
    else
        return;
    writeIniValue(configurationDir(), QLatin1String(kGroup), key,
                  box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Blocking every line edit and box keeps setText and setChecked below from firing the write slots.
// Without it, a reload would write each loaded value back, and the frame would be written again as
// the reloaded text changes.
void SaveSettingWidget::slot_read_user_config()
{
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        blockers.push_back(std::make_unique<QSignalBlocker>(edit));
    for (QCheckBox* box : findChildren<QCheckBox*>())
        blockers.push_back(std::make_unique<QSignalBlocker>(box));

    const SaveConfiguration config = readSaveConfiguration(configurationDir());
    // The RGB case touches no boxes, and GRAPH_NULL leaves every field as it is.
    switch (m_graphType) {
    case GRAPH_TYPE::DEPTH:
        ui->line_frame->setText(QString::number(config.depthConfig.frame));
        ui->line_file_path->setText(config.depthConfig.path);
        ui->check_depth->setChecked(config.depthConfig.depth);
        ui->btn_check_pcd->setChecked(config.depthConfig.pcl);
        break;
    case GRAPH_TYPE::RGB:
        ui->line_file_path->setText(config.rgbConfig.path);
        ui->line_frame->setText(QString::number(config.rgbConfig.frame));
        break;
    case GRAPH_TYPE::RGBD:
        ui->line_file_path->setText(config.rgbdConfig.path);
        ui->line_frame->setText(QString::number(config.rgbdConfig.frame));
        ui->check_rgbd_depth->setChecked(config.rgbdConfig.rgbd);
        ui->btn_check_rgbd_pcd->setChecked(config.rgbdConfig.rgbdPcl);
        break;
    case GRAPH_TYPE::GRAPH_NULL: break;
    }
    for (auto& blocker : blockers)  // the line edits first, then the boxes
        blocker->unblock();
}

void SaveSettingWidget::slot_save_user_config()
{
    const int frame = ui->line_frame->text().toInt();  // 0 when it is no number
    const QString dir = configurationDir();
    // Writes the whole group for this type at once, including a frame text the validator would not
    // accept, which toInt turns into 0.
    switch (m_graphType) {
    case GRAPH_TYPE::DEPTH: {
        DepthSaveConfig config;
        config.frame = frame;
        config.depth = ui->check_depth->isChecked();
        config.pcl = ui->btn_check_pcd->isChecked();
        config.ir = ui->check_png->isChecked();
        config.path = ui->line_file_path->text();
        saveDepthConfig(dir, config);
        break;
    }
    case GRAPH_TYPE::RGB: {
        RgbSaveConfig config;
        config.frame = frame;
        config.path = ui->line_file_path->text();
        saveRgbConfig(dir, config);
        break;
    }
    case GRAPH_TYPE::RGBD: {
        RgbdSaveConfig config;
        config.frame = frame;
        config.rgbd = ui->check_rgbd_depth->isChecked();
        config.rgbdPcl = ui->btn_check_rgbd_pcd->isChecked();
        config.path = ui->line_file_path->text();
        saveRgbdConfig(dir, config);
        break;
    }
    case GRAPH_TYPE::GRAPH_NULL: break;
    }
}

// Boxes are matched by their displayed text, which follows the current translation. Every box with
// a matching text is set. Signals are not blocked, so each change is also written through the
// slots.
void SaveSettingWidget::setSaveOptions(int frame, QString path,
                                       std::vector<std::pair<QString, bool>> options)
{
    ui->line_frame->setText(QString::number(frame));
    ui->line_file_path->setText(path);
    for (const auto& option : options) {
        for (QCheckBox* box : findChildren<QCheckBox*>()) {
            if (box->text() == option.first)
                box->setChecked(option.second);
        }
    }
}

// Example: MSG_IR_STATE with a null pointer or false hides and unchecks the box.
// MSG_PARAM_TAB_SHOWN shows it only while the current device streams depth with IR. Any other
// message type leaves the box untouched.
void SaveSettingWidget::OnMessage(int messageType, void* data)
{
    bool show = false;
    if (messageType == MSG_IR_STATE) {
        show = data && *static_cast<bool*>(data);
    } else if (messageType == MSG_PARAM_TAB_SHOWN) {
        const StreamType type = DeviceControl::GetInstance()->GetCurrentStreamType(
            static_cast<uint32_t>(g_nCurrentDeviceId));
        show = type == STREAM_DEPTHIR || type == STREAM_DEPTHIRRGB;
    } else {
        return;
    }
    if (show) {
        ui->check_png->show();
    } else {
        ui->check_png->hide();
        // Unchecking a checked box emits stateChanged, so ir is written as 0 and a hidden IR
        // option is never saved as on.
        ui->check_png->setChecked(false);
    }
}

bool SaveSettingWidget::event(QEvent* e)
{
    // Retranslates the form, then lets QWidget handle the event as usual.
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    return QWidget::event(e);
}
