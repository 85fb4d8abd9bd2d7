// TriggerControlWidget: the content of the "Trigger" section. The user picks the trigger mode of
// the current device (0 ActiveMode, 1 HardwareTriggerMode, 2 SoftwareTriggerMode, sent as the
// combo box index) and, in software trigger mode, fires single triggers. The mode lives in the
// combo box and, once accepted, in the device's record; the panel keeps none of its own.
// GUI thread only.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TriggerControlWidgetClass;
}

class TriggerControlWidget : public QWidget {
    Q_OBJECT

public:
    explicit TriggerControlWidget(QWidget* parent = nullptr);
    ~TriggerControlWidget() override;

    // Selects the item; a changed index sends the mode to the current device.
    void setTriggerModeIndex(int index);

public slots:
    void on_pBtn_trigger_clicked();
    void slot_change_trigger_mode(int index);

private:
    std::unique_ptr<Ui::TriggerControlWidgetClass> ui;
};
