/*
 * Builds and styles one device card, shows its texts, turns presses into selection signals and
 * guards the firmware button. Firmware dialogs are children of the card, so
 * IsFirmwareUploadRunning finds them with findChildren. DeleteWhenIdle polls that check until no
 * dialog is busy, then deletes the card. The QPointer m_firmwareDialog becomes null once its
 * dialog deletes itself, so the next click builds a new one.
 */
#include "MicroDeviceCardWidget.h"

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "FirmwareUpdateDialog.h"
#include "GlobalDefine.h"
#include "Utils.h"
#include "ui_MicroDeviceCardWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QTimer>

namespace {
// How often a card removed during an upload looks whether the upload has ended.
constexpr int kIdlePollMs = 200;
}  // namespace

MicroDeviceCardWidget::MicroDeviceCardWidget(const QString& strTypeName,
                                             const QString& strSerialText, int nDeviceType,
                                             uint32_t nIpAddress, QWidget* parent)
    : QWidget(parent),
      ui(new Ui::MicroDeviceCardWidgetClass),
      m_strTypeName(strTypeName),
      m_strSerialText(strSerialText),
      m_nIpAddress(nIpAddress),
      m_nDeviceType(nDeviceType)
{
    ui->setupUi(this);
    initCardWidget();
    showCardTexts();
}

MicroDeviceCardWidget::~MicroDeviceCardWidget()
{
    delete ui;
}

void MicroDeviceCardWidget::initCardWidget()
{
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#82ffcf")));
    shadow->setBlurRadius(10);
    ui->frame->setGraphicsEffect(shadow);
    ui->verticalLayout->setContentsMargins(5, 5, 5, 5);

    // For non-network types, the label and button are hidden; showCardTexts still fills the IP
    // text.
    const bool network = DeviceTypeFactsOf(m_nDeviceType).network;
    ui->label_ip->setVisible(network);
    ui->pBtn_update_firmware->setVisible(network);
}

void MicroDeviceCardWidget::showCardTexts()
{
    ui->label_deviceName->setText(m_strTypeName);
    ui->label_serialNum->setText(m_strSerialText);
    ui->label_ip->setText(QString::fromStdString(uintToIp(m_nIpAddress)));
}

void MicroDeviceCardWidget::setCardState(int state)
{
    // 0 gives grey #AAAAAA, 1 and 2 the same pale cyan, and 3 light grey #DCDCDC, each with a
    // 5-pixel radius.
    switch (state) {
    case 0:
        ui->frame->setStyleSheet(QStringLiteral("background-color:#AAAAAA;border-radius:5px;"));
        break;
    case 1:
    case 2:
        ui->frame->setStyleSheet(QStringLiteral("background-color:#b8f1ed;border-radius:5px;"));
        break;
    case 3:
        ui->frame->setStyleSheet(QStringLiteral("background-color:#DCDCDC;border-radius:5px;"));
        break;
    default: ui->frame->setStyleSheet(QString()); break;
    }
}

void MicroDeviceCardWidget::setCardSelected(bool selected)
{
    setCardState(selected ? 1 : 0);
}

void MicroDeviceCardWidget::setDeviceNameAndIp(const QString& strTypeName, uint32_t nIpAddress)
{
    m_strTypeName = strTypeName;
    ui->label_deviceName->setText(m_strTypeName);
    // Only the label changes; m_nIpAddress keeps the constructor's value.
    ui->label_ip->setText(QString::fromStdString(uintToIp(nIpAddress)));
}

void MicroDeviceCardWidget::mousePressEvent(QMouseEvent* event)
{
    // The card styles itself as selected before the signal; deselecting other cards is left to the
    // panel.
    setCardState(1);
    QWidget::mousePressEvent(event);
    // Sends the dynamic property "ID", not m_nDeviceId; an unset property reads as 0.
    emit sig_current_card_selected(property("ID").toInt());
}

void MicroDeviceCardWidget::on_pBtn_update_firmware_clicked()
{
    DeviceControl* control = DeviceControl::GetInstance();
    // Every device of the last discovery is asked, a lost one included: an upload must never
    // compete with a stream on any camera.
    const std::vector<uint32_t> ids = control->m_vecDeviceId;
    // The first streaming device found stops the check with the warning; no dialog is opened then.
    for (uint32_t id : ids) {
        if (control->GetCurrentStreamType(id) != STREAM_NONE) {
            DialogSeam::ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"),
                                    QStringLiteral("Please stop stream first!"));
            return;
        }
    }
    // Set just before opening; the dialog reads it only when Confirm is pressed.
    g_nFirmwareDeviceId = m_nDeviceId;
    OpenFirmwareDialog();
}

void MicroDeviceCardWidget::OpenFirmwareDialog()
{
    // One dialog per card, reused: a hidden dialog whose upload still runs is shown again rather
    // than joined by a second one. It deletes itself once hidden with nothing running.
    if (!m_firmwareDialog)
        m_firmwareDialog = new FirmwareUpdateDialog(this);
    m_firmwareDialog->show();
}

bool MicroDeviceCardWidget::IsFirmwareUploadRunning() const
{
    // findChildren searches recursively. A dialog waiting for deleteLater is still found, but it
    // is no longer busy.
    const QList<FirmwareUpdateDialog*> dialogs = findChildren<FirmwareUpdateDialog*>();
    for (const FirmwareUpdateDialog* dialog : dialogs) {
        if (dialog->IsBusy())
            return true;
    }
    return false;
}

void MicroDeviceCardWidget::DeleteWhenIdle()
{
    // Hidden at once, so the list looks updated while an upload keeps the card alive.
    hide();
    if (!IsFirmwareUploadRunning()) {
        deleteLater();
        return;
    }
    // Re-checks every 200 ms; the timer is bound to this card, so it is dropped if the card is
    // destroyed by other means.
    QTimer::singleShot(kIdlePollMs, this, [this] { DeleteWhenIdle(); });
}
