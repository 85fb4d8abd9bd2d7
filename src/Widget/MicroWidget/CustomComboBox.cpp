/*
 * Drops mouse presses while the device named by g_nCurrentDeviceId streams, and passes every other
 * press to QComboBox.
 */
#include "CustomComboBox.h"
#include "ui_CustomComboBox.h"

#include "DeviceControl.h"
#include "GlobalDefine.h"

#include <QMouseEvent>

CustomComboBox::CustomComboBox(QWidget* parent) : QComboBox(parent), ui(new Ui::CustomComboBoxClass)
{
    ui->setupUi(this);
}

CustomComboBox::~CustomComboBox() = default;

void CustomComboBox::mousePressEvent(QMouseEvent* event)
{
    // The press is swallowed without calling the base, so the popup does not open for it.
    if (DeviceControl::GetInstance()->GetCurrentStreamType(
            static_cast<uint32_t>(g_nCurrentDeviceId)) != STREAM_NONE)
        return;
    QComboBox::mousePressEvent(event);
}
