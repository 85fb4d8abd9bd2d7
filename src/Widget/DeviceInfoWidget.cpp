/*
 * Shows a camera's product name, serial number and firmware version next to the SDK and viewer
 * versions, and lets the user change a network camera's IP address. SetDeviceInfo stores what it
 * is given, so that a language change can retranslate the form and write the values back. The SDK
 * version is read only once, at construction. The IP change addresses g_nCurrentDeviceId as it is
 * at the moment of the click, not the device last passed to SetDeviceInfo.
 */
#include "DeviceInfoWidget.h"
#include "ui_DeviceInfoWidget.h"

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegExp>
#include <QRegExpValidator>

#include <string>

namespace {
// Four numbers 0..255 (at most three digits, leading zeros allowed) joined by single dots. While
// typing, any beginning of such an address is allowed (Intermediate).
const char* const kIpPattern =
    "((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)";
}  // namespace

DeviceInfoWidget::DeviceInfoWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::DeviceInfoWidgetClass>())
{
    ui->setupUi(this);
    ShowViewerVersion();
    std::string version;
    const int rc = DeviceControl::GetInstance()->GetSDKVersion(version);
    m_sdkVersion = QString::fromStdString(version);
    // On a non-zero result the label keeps the text from the form, but the version string is still
    // kept for later.
    if (rc == 0)
        ui->label_sdk_version_content->setText(m_sdkVersion);
    // The validator is owned by the line edit and only lets through text matching kIpPattern or a
    // beginning of it.
    ui->lineEdit->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(kIpPattern)), ui->lineEdit));
}

DeviceInfoWidget::~DeviceInfoWidget() = default;

void DeviceInfoWidget::SetDeviceInfo(uint32_t deviceType, QString serialNumber,
                                     QString firmwareVersion, uint32_t ipAddress)
{
    m_deviceType = deviceType;
    m_productName = deviceTypeName(deviceType);
    m_serialNumber = serialNumber;
    m_firmwareVersion = firmwareVersion;
    m_ipAddress = ipAddress;

    ui->label_pro_name_content->setText(m_productName);
    ui->label_pro_num_content->setText(serialNumber);
    ui->label_firmware_version_content->setText(firmwareVersion);
    // The IP row is shown only for device types whose facts mark them as networked.
    if (DeviceTypeFactsOf(static_cast<int>(deviceType)).network) {
        ui->widget_ip->setVisible(true);
        ui->lineEdit->setText(QString::fromStdString(uintToIp(ipAddress)));
    } else {
        ui->widget_ip->setVisible(false);
    }
}

bool DeviceInfoWidget::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        // Re-runs SetDeviceInfo so that the product name comes from deviceTypeName again after
        // retranslateUi has reset the form's texts.
        SetDeviceInfo(m_deviceType, m_serialNumber, m_firmwareVersion, m_ipAddress);
        ui->label_sdk_version_content->setText(m_sdkVersion);
        ShowViewerVersion();
    }
    return QWidget::event(e);
}

void DeviceInfoWidget::on_pushButton_clicked()
{
    const QString text = ui->lineEdit->text();
    // Only a complete address reaches the camera: a beginning such as "192.168.1" would
    // otherwise be sent as 192.168.1.0 and could make the camera unreachable.
    if (text.isEmpty() || !ui->lineEdit->hasAcceptableInput()) {
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"),
                                tr("Please input the ip address"));
        return;
    }
    // Only reached with a full dotted address, which hasAcceptableInput has just confirmed.
    const uint32_t address = ipToUint(text.toUtf8().toStdString());
    const int rc = DeviceControl::GetInstance()->ChangeDeviceIP(
        static_cast<uint32_t>(g_nCurrentDeviceId), address);
    if (rc != 0)
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Change IP Failed"));
    else
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Success"), tr("Change IP Success"));
}

void DeviceInfoWidget::ShowViewerVersion()
{
    // The label shows the application version prefixed by "v".
    ui->label_viewer_version_content->setText(QStringLiteral("v") +
                                              QCoreApplication::applicationVersion());
}
