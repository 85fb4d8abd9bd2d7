/*
 * Builds one collapsible settings section: its form and title bar, its folding and its height, and
 * the title-bar import, export and save-all actions for the program's current device. The
 * constructor sets up the form and only then sets m_bFormReady, which lets event() retranslate and
 * childEvent() place later children. initFold then chooses which buttons show. A user fold
 * (toggleFoldFor) stores the new state with DeviceControl under the getFoldId key and emits
 * sig_resize_widget, which slot_resize_widget can answer by summing nested sections. setFolded
 * changes only the look.
 */
#include "MicroFoldWidget.h"
#include "ui_MicroFoldWidget.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QSizePolicy>
#include <QSpacerItem>

namespace {

// The expand image is shown while the section is unfolded and the contract image while it is
// folded, as setFolded and toggleFoldFor set them.
const char* const kIconExpand = ":/MainFrame/Image/expand.png";
const char* const kIconContract = ":/MainFrame/Image/contract.png";

// The button keeps its place in the title bar while hidden.
void retainSizeWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Shows the icon and remembers its path on the button (property "iconPath"), so what the
// button shows can be read back even where the image file is missing.
void setButtonIcon(QPushButton* button, const char* path)
{
    button->setIcon(QIcon(QString::fromLatin1(path)));
    button->setProperty("iconPath", QString::fromLatin1(path));
}

// A serial number is camera-supplied text: keep it from steering the proposed file name into
// another folder or carrying control characters into it.
QString safeFileStem(const QString& serial)
{
    QString stem;
    stem.reserve(serial.size());
    // Example: the serial "AB/C\1" gives "AB" and "C1" joined as "ABC1"; a tab or newline is
    // dropped as well.
    for (const QChar c : serial) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            continue;
        stem.append(c);
    }
    // An empty serial, or one made only of slashes, gives an empty stem, so the proposed name is
    // just "_sdkconfig.yaml".
    return stem;
}

}  // namespace

MicroFoldWidget::MicroFoldWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::MicroFoldWidgetClass)
{
    ui->setupUi(this);
    // Set only after setupUi, so the form's own children, added while the flag is false, are not
    // moved by childEvent, and event() never retranslates before ui is filled.
    m_bFormReady = true;
    // Records the paths for the starting state (unfolded, switch off, matching the member
    // defaults), so "iconPath" reads the same as after any later setButtonIcon.
    ui->pBtn_fold->setProperty("iconPath", QString::fromLatin1(kIconExpand));
    ui->pBtn_switch->setProperty("iconPath", QStringLiteral(":/MainFrame/Image/switch_off.png"));
    // Registered so the signals that carry PublicGraphType can also travel through queued
    // connections.
    qRegisterMetaType<PublicGraphType>("PublicGraphType");
    // The button is the connection's context, so the lambda is disconnected when the button is
    // destroyed.
    connect(
        ui->pushButton_saveSDKConfig, &QPushButton::clicked, ui->pushButton_saveSDKConfig,
        [this] { exportSdkConfig(); }, Qt::DirectConnection);
    connect(
        ui->pushButton_importSDKConfig, &QPushButton::clicked, ui->pushButton_importSDKConfig,
        [this] { importSdkConfig(); }, Qt::DirectConnection);
}

MicroFoldWidget::~MicroFoldWidget() = default;

void MicroFoldWidget::initFold(QString title, QString color, bool showSwitch, int kind,
                               bool showFold, bool showExport, bool showImport)
{
    // Kept as source text; event() translates it again on each language change.
    m_strTitle = title;
    ui->label_title->setText(title);
    ui->widget_title->setStyleSheet(QStringLiteral("background-color:%1").arg(color));
    ui->pBtn_switch->setVisible(showSwitch);
    if (kind == 0) {
        ui->pBtn_saveParam->hide();
    } else if (kind == 1) {
        ui->pBtn_switch->hide();
        // Marking the switch on lets toggleFoldFor act, since it returns early while the switch is
        // off for any kind but RGBDAI. The height is not changed here, so it stays until a fold
        // call.
        m_bSwitchOn = true;
        m_bUnfolded = false;
    }
    retainSizeWhenHidden(ui->pBtn_fold);
    ui->pBtn_fold->setVisible(showFold);
    retainSizeWhenHidden(ui->pushButton_saveSDKConfig);
    ui->pushButton_saveSDKConfig->setVisible(showExport);
    // Export starts disabled. startSucceeded and slot_sync_control_exportSDK_config are what
    // enable it.
    ui->pushButton_saveSDKConfig->setEnabled(false);
    retainSizeWhenHidden(ui->pushButton_importSDKConfig);
    ui->pushButton_importSDKConfig->setEnabled(true);
    ui->pushButton_importSDKConfig->setVisible(showImport);
}

void MicroFoldWidget::setContentHidden(bool hidden)
{
    ui->widget_child->setHidden(hidden);
}

void MicroFoldWidget::addChildWidget(QWidget* widget, QSpacerItem* spacer)
{
    ui->verticalLayout_2->addWidget(widget);
    if (spacer)
        ui->verticalLayout_2->addItem(spacer);
}

void MicroFoldWidget::appendSpacer()
{
    ui->verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    ui->verticalLayout_2->addItem(
        new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void MicroFoldWidget::setFoldSize(int width, int height)
{
    // The height also becomes the unfold height that setFolded and toggleFoldFor restore.
    setFixedSize(width, height);
    m_nUnfoldHeight = height;
}

void MicroFoldWidget::setSwitchState(bool on)
{
    setSwitchIcon(on);
    m_bSwitchOn = on;
}

// Unlike setSwitchState, this leaves the icon as it is and changes only the state that
// toggleFoldFor and the switch procedure read.
void MicroFoldWidget::setSwitchFlag(bool on)
{
    m_bSwitchOn = on;
}

void MicroFoldWidget::setExtraHeight(int height)
{
    m_nExtraHeight = height;
}

void MicroFoldWidget::setButtonEnabled(int which, bool enabled)
{
    // A value other than the three selectors changes nothing.
    if (which == BUTTON_FOLD || which == BUTTON_FOLD_AND_SWITCH)
        ui->pBtn_fold->setEnabled(enabled);
    if (which == BUTTON_SWITCH || which == BUTTON_FOLD_AND_SWITCH)
        ui->pBtn_switch->setEnabled(enabled);
}

void MicroFoldWidget::setButtonVisible(int which, bool visible)
{
    if (which == BUTTON_FOLD || which == BUTTON_FOLD_AND_SWITCH)
        ui->pBtn_fold->setVisible(visible);
    if (which == BUTTON_SWITCH || which == BUTTON_FOLD_AND_SWITCH)
        ui->pBtn_switch->setVisible(visible);
}

int MicroFoldWidget::titleHeight() const
{
    // The title bar's height is fixed by the form; reading the limit rather than the geometry
    // gives the right value before the section was ever laid out.
    return ui->widget_title->minimumHeight();
}

void MicroFoldWidget::setFolded(bool folded)
{
    if (folded) {
        setFixedHeight(titleHeight());
        ui->widget_child->hide();
        m_bUnfolded = false;
        setButtonIcon(ui->pBtn_fold, kIconContract);
    } else {
        // Unlike toggleFoldFor, this never adds the extra height.
        setFixedHeight(m_nUnfoldHeight);
        ui->widget_child->show();
        m_bUnfolded = true;
        setButtonIcon(ui->pBtn_fold, kIconExpand);
    }
}

// IR and RGBDAI both map to key 0.
int MicroFoldWidget::getFoldId(GRAPH_TYPE type)
{
    switch (type) {
    case DEPTH: return 1;
    case RGB: return 2;
    case RGBD: return 3;
    default: return 0;
    }
}

void MicroFoldWidget::on_pBtn_fold_clicked()
{
    // The state is stored for whichever device is current at the moment of the click.
    toggleFoldFor(g_nCurrentDeviceId);
}

void MicroFoldWidget::toggleFoldFor(int deviceId)
{
    const int key = getFoldId(m_graphType);
    // A switched-off section ignores the fold button, except the RGBDAI kind.
    if (!m_bSwitchOn && m_graphType != RGBDAI)
        return;
    DeviceControl* control = DeviceControl::GetInstance();
    if (m_bUnfolded) {
        setFixedHeight(titleHeight());
        ui->widget_child->hide();
        m_bUnfolded = false;
        setButtonIcon(ui->pBtn_fold, kIconContract);
        // Example: for an RGB section this stores "folded" for the device under key 2.
        control->SetSwitchState(static_cast<uint32_t>(deviceId), key, false);
    } else {
        // Example: an unfold height of 300 with an extra height of 40 gives 340; with
        // m_bAddExtraHeight cleared it gives 300.
        setFixedHeight(m_nUnfoldHeight + (m_bAddExtraHeight ? m_nExtraHeight : 0));
        ui->widget_child->show();
        m_bUnfolded = true;
        setButtonIcon(ui->pBtn_fold, kIconExpand);
        control->SetSwitchState(static_cast<uint32_t>(deviceId), key, true);
    }
    emit sig_resize_widget(0);
}

void MicroFoldWidget::slot_resize_widget(int nExtraHeight)
{
    // Only direct child sections count; deeper ones are already included in their parent's height.
    // Example: visible children of 120 and 80, nExtraHeight 10 and a title of 30 give a fixed
    // height of 240. m_nUnfoldHeight then becomes 230, so a later unfold leaves out the extra.
    int sum = 0;
    const auto sections =
        ui->widget_child->findChildren<MicroFoldWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (MicroFoldWidget* section : sections) {
        // Visible once the column is shown: a section inside a hidden child area is not.
        if (section->isVisibleTo(this))
            sum += section->height();
    }
    m_nUnfoldHeight = sum;
    setFixedHeight(titleHeight() + m_nUnfoldHeight + nExtraHeight);
    m_nUnfoldHeight += titleHeight();
}

void MicroFoldWidget::slot_sync_control_importSDK_config(bool bEnable)
{
    ui->pushButton_importSDKConfig->setEnabled(bEnable);
}

void MicroFoldWidget::slot_sync_control_exportSDK_config(bool bEnable)
{
    ui->pushButton_saveSDKConfig->setEnabled(bEnable);
}

void MicroFoldWidget::on_pBtn_saveParam_clicked()
{
    // While the current device is saving, no second save-all is posted.
    if (DeviceControl::GetInstance()->IsSaving(static_cast<uint32_t>(g_nCurrentDeviceId))) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"), tr("Currently saving"));
        return;
    }
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO);
}

bool MicroFoldWidget::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_bFormReady) {
        ui->retranslateUi(this);
        // When no translation exists, translate returns the source text, so the title stays as it
        // was given.
        ui->label_title->setText(QCoreApplication::translate("ModuleParamSettingWidget",
                                                             m_strTitle.toUtf8().constData()));
    }
    return QWidget::event(event);
}

void MicroFoldWidget::childEvent(QChildEvent* event)
{
    // Widgets parented to the section itself stack below the child area. The form's own widgets,
    // dialogs opened over the section and anything before the form exists stay out.
    if (event->added() && m_bFormReady && event->child()->isWidgetType()) {
        // isWidgetType was checked just above, so a static cast is enough here.
        auto* widget = static_cast<QWidget*>(event->child());
        if (!widget->isWindow() && widget != ui->widget_title && widget != ui->widget_child)
            ui->verticalLayout->addWidget(widget);
    }
    QWidget::childEvent(event);
}

void MicroFoldWidget::importSdkConfig()
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto deviceId = static_cast<uint32_t>(g_nCurrentDeviceId);
    // Import works only while the device streams nothing; otherwise it returns without a message.
    if (control->GetCurrentStreamType(deviceId) != STREAM_NONE)
        return;
    const QString path = DialogSeam::GetOpenFileName(nullptr, QStringLiteral("Select SDK Config"),
                                                     QString(), QStringLiteral("YAML (*.yaml)"));
    if (path.isEmpty()) {
        DialogSeam::ShowMessage(QMessageBox::Warning, tr("Warning"), tr("No file selected!"));
        return;
    }
    // The length passed is the UTF-8 byte count; for example, a path holding one "é" is one byte
    // longer than its character count.
    const QByteArray utf8 = path.toUtf8();
    // The controller has logged why; the camera keeps its settings.
    if (control->ImportConfiguration(deviceId, utf8.size(), utf8.constData()) != EC_SUCCESS)
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"),
                                tr("Import SDK Config failed!"));
}

void MicroFoldWidget::exportSdkConfig()
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto deviceId = static_cast<uint32_t>(g_nCurrentDeviceId);
    // Only these five stream types allow export; any other, including STREAM_NONE, returns
    // silently.
    switch (control->GetCurrentStreamType(deviceId)) {
    case STREAM_DEPTH:
    case STREAM_DEPTHIR:
    case STREAM_DEPTHRGB:
    case STREAM_DEPTHIRRGB:
    case STREAM_RGBD: break;
    default: return;
    }
    // Example: with the application folder "/opt/app" and the serial "AB12", the proposed path is
    // "/opt/app/AB12_sdkconfig.yaml".
    const QString proposed = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                             safeFileStem(g_strCurrentDeviceSN) + QStringLiteral("_sdkconfig.yaml");
    const QString path =
        DialogSeam::GetSaveFileName(this, tr("Save SDK Config"), proposed, tr("YAML (*.yaml)"));
    // A cancelled dialog returns an empty path, so nothing is exported and no message is shown.
    if (path.isEmpty())
        return;
    const QByteArray utf8 = path.toUtf8();
    // The controller has logged why; no file was left at the path.
    if (control->ExportConfiguration(deviceId, utf8.size(), utf8.constData()) != 0)
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"),
                                tr("Export SDK Config failed!"));
}

// Goes through setButtonIcon, so "iconPath" shows the switch state even when the image is missing.
void MicroFoldWidget::setSwitchIcon(bool on)
{
    setButtonIcon(ui->pBtn_switch,
                  on ? ":/MainFrame/Image/switch_on.png" : ":/MainFrame/Image/switch_off.png");
}

// The stream switch calls this after changing the icon and again before its error box.
void MicroFoldWidget::pauseForRepaint()
{
    // Lets the icon repaint before the camera call blocks. User input stays queued, so a second
    // click cannot start another procedure inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
}
