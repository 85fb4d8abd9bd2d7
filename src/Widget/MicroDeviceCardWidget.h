// MicroDeviceCardWidget: one entry of the device list, a fixed-height card with the device's model
// name, its serial text and, for the network device types 5, 6 and 7, its IPv4 address and a
// firmware button.
//
// The device list panel builds the cards after a refresh, writes m_nDeviceId and the dynamic
// property "ID" right after construction, marks the selected card, renames the cards when the
// language changes and removes a card when its device is closed or lost. A press on the card
// selects it at once and emits sig_current_card_selected with the property "ID".
//
// Firmware: the button opens a firmware update dialog (a child of the card) for the card's device,
// only while no device of the last discovery streams. A card must not be destroyed while an upload
// started from it runs: the panel destroys cards through DeleteWhenIdle.
//
// GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

class FirmwareUpdateDialog;

namespace Ui {
class MicroDeviceCardWidgetClass;
}

class MicroDeviceCardWidget : public QWidget {
    Q_OBJECT
public:
    MicroDeviceCardWidget(const QString& strTypeName, const QString& strSerialText, int nDeviceType,
                          uint32_t nIpAddress, QWidget* parent = nullptr);
    ~MicroDeviceCardWidget() override;

    // 0 not selected, 1 selected, 2 as 1, 3 light grey; any other value clears the frame's style.
    void setCardState(int state);
    void setCardSelected(bool selected);
    // Language change: the model name is asked again; the address text is shown again.
    void setDeviceNameAndIp(const QString& strTypeName, uint32_t nIpAddress);

    // Whether a firmware upload started from this card still runs.
    bool IsFirmwareUploadRunning() const;
    // Destroys the card once no upload started from it runs (at once when none does).
    void DeleteWhenIdle();

    int m_nDeviceId = 0;

signals:
    void sig_current_card_selected(int nDeviceId);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void on_pBtn_update_firmware_clicked();

private:
    void initCardWidget();
    void showCardTexts();
    void OpenFirmwareDialog();

    Ui::MicroDeviceCardWidgetClass* ui;
    QString m_strTypeName;
    QString m_strSerialText;
    uint32_t m_nIpAddress = 0;
    int m_nDeviceType = 0;
    QPointer<FirmwareUpdateDialog> m_firmwareDialog;  // the card's dialog while it exists
};
