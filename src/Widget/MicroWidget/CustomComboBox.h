// CustomComboBox: a combo box whose list does not open on a mouse press while the current device
// streams, so the trigger mode is not changed under a running stream by a click. Keyboard and
// wheel input are not filtered. GUI thread only.
#pragma once

#include <QComboBox>

#include <memory>

class QMouseEvent;

namespace Ui {
class CustomComboBoxClass;
}

class CustomComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CustomComboBox(QWidget* parent = nullptr);
    ~CustomComboBox() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::CustomComboBoxClass> ui;
};
