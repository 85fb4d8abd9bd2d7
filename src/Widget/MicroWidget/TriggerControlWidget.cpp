/*
 * Sends the combo box's trigger mode to the current device and fires single software triggers. A
 * mode change goes to the device first; only when the device accepts it does the trigger button
 * follow the new index. The button is enabled just for software mode.
 */
#include "TriggerControlWidget.h"
#include "ui_TriggerControlWidget.h"

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"

namespace {
// Combo box index that enables the trigger button.
constexpr int kSoftwareTriggerMode = 2;
}

TriggerControlWidget::TriggerControlWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::TriggerControlWidgetClass)
{
    ui->setupUi(this);
    // Connected after the form is built: filling the items emits index 0, which must not reach
    // the camera.
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TriggerControlWidget::slot_change_trigger_mode);
}

TriggerControlWidget::~TriggerControlWidget() = default;

void TriggerControlWidget::setTriggerModeIndex(int index)
{
    ui->comboBox->setCurrentIndex(index);
}

void TriggerControlWidget::slot_change_trigger_mode(int index)
{
    const ErrorCode result = DeviceControl::GetInstance()->SetTriggerMode(
        static_cast<uint32_t>(g_nCurrentDeviceId), index);
    if (result != EC_SUCCESS) {
        // On failure the button keeps its previous enabled state, and the combo box keeps showing
        // the rejected index.
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Set trigger mode failed!"));
        return;
    }
    ui->pBtn_trigger->setEnabled(index == kSoftwareTriggerMode);
}

void TriggerControlWidget::on_pBtn_trigger_clicked()
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(g_nCurrentDeviceId);
    // Without a running stream the click is ignored silently.
    if (control->GetCurrentStreamType(id) == STREAM_NONE)
        return;
    // Any non-zero result counts as a failed trigger.
    if (control->SendTriggerSignal(id) != 0)
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Trigger failed!"));
}
