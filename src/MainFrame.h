// The main window. It starts with its title and icon; the device list, the settings column and
// the view area grow into this one class.
//
// For now it builds its form (title "Tavirolumena Viewer", icon ":/MainFrame/Image/logo.ico")
// and shows itself maximized at the end of its constructor. main constructs it on its stack
// without a parent and destroys it after the event loop has returned.
#pragma once

#include <QWidget>

namespace Ui {
class MainFrameClass;
}

class MainFrame : public QWidget {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

private:
    Ui::MainFrameClass* ui;
};
