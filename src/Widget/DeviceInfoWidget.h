// DeviceInfoWidget: the head of the settings column. Shows which camera is current (model name,
// serial number, firmware version), the versions of the viewer and of the camera library, and
// for the network cameras (types 5, 6, 7) the IPv4 address with a button that writes a new one.
//
// How the settings column uses it:
//     m_deviceInfo = new DeviceInfoWidget(this);   // shown, added to the column
//     ...on every fill from a DeviceParam p:
//     m_deviceInfo->SetDeviceInfo(p.devInfo.nType, QString::fromStdString(p.strSN),
//                                 QString::fromStdString(p.strHWVersion), p.devInfo.nIp);
// The panel keeps no device id: the address change acts on g_nCurrentDeviceId.
//
// GUI thread only; the address change calls the camera library synchronously.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class DeviceInfoWidgetClass;
}

class DeviceInfoWidget : public QWidget {
    Q_OBJECT

public:
    explicit DeviceInfoWidget(QWidget* parent = nullptr);
    ~DeviceInfoWidget() override;

    // Stores and shows one device; the IP row is visible for types 5, 6 and 7 only.
    void SetDeviceInfo(uint32_t deviceType, QString serialNumber, QString firmwareVersion,
                       uint32_t ipAddress);

protected:
    // Re-translates the form on a language change and shows the stored device again.
    bool event(QEvent* e) override;

private slots:
    void on_pushButton_clicked();

private:
    void ShowViewerVersion();

    std::unique_ptr<Ui::DeviceInfoWidgetClass> ui;
    QString m_productName;
    QString m_serialNumber;
    QString m_firmwareVersion;
    QString m_sdkVersion;
    uint32_t m_ipAddress = 0;
    uint32_t m_deviceType = 0;
};
