// MicroIRBrightnessChange: the small brightness window of the IR view, one horizontal slider
// (0..100). Nothing reads the slider yet; the IR view keeps the button that opens it hidden.
//
// GUI thread only. Whoever opens it gives it a parent or sets Qt::WA_DeleteOnClose, so a closed
// window never lingers.
#pragma once

#include <QWidget>

namespace Ui {
class MicroIRBrightnessChangeClass;
}

class MicroIRBrightnessChange : public QWidget {
    Q_OBJECT

public:
    explicit MicroIRBrightnessChange(QWidget* parent = nullptr);
    ~MicroIRBrightnessChange() override;

private:
    Ui::MicroIRBrightnessChangeClass* ui;
};
