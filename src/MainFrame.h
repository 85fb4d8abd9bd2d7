// MainFrame: the application's only top-level window.
//
// Its central widget holds, left to right, the device list panel (ControlBar), a 10-pixel collapse
// bar whose button hides and shows that panel, and the main view (MainView, which hosts the grid
// of stream views). main constructs it on its stack without a parent, runs the event loop and
// destroys it when the loop returns.
//
// Threads: GUI thread only.
//
// Closing: while any frame file of any device is still to be written (queued, waiting in the
// writer pool's overflow list, being written, or a save request not yet finished), the user is
// asked "Are you sure to exit"; Yes stops the writer pool (files not yet started are dropped, a
// file being written is finished) and closes, No keeps the window.
//
// slot_close_without_question closes the same way with the answer Yes given in advance: no
// question, the writer pool stopped while saving. main connects it to SIGTERM, SIGINT and SIGHUP
// (TerminationSignalNotifier), so a logout or Ctrl+C ends the program through this same close
// and destruction. It may come while the question is already open (the signal reached its
// nested event loop): that close then takes the Yes path whatever the box returns. Calls after
// the first do nothing.
//
// Destruction order (nothing may reach a destroyed view or a closed device):
//   1. every listed device that streams is stopped (a failure is logged and skipped);
//   2. every acquisition task is told to stop and waited for (DeviceControl::StopAllStreams);
//   3. every stream view is detached from the frame distribution;
//   4. the child widgets are destroyed; the device list's destructor then closes the devices.
#pragma once

#include <QMainWindow>

class ControlBar;
class MainView;
class QFrame;
class QPushButton;

namespace Ui {
class MainFrameClass;
}

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

public slots:
    void slot_close_without_question();

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void slot_left_expand();

private:
    void InitWidget();

    Ui::MainFrameClass* ui;
    MainView* m_pMainView = nullptr;
    ControlBar* m_pControlBar = nullptr;
    QFrame* m_pCollapseBar = nullptr;
    QPushButton* m_pCollapseButton = nullptr;
    int m_nTimerId = 0;
    bool m_bCloseWithoutQuestion = false;  // set for good by slot_close_without_question
};
