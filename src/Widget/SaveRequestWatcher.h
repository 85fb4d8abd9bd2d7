// SaveRequestWatcher: a save request started for a window, and the one warning that window shows
// when files of the request could not be written.
//
// The files of a request are written on the controller's writer threads, long after the click
// that started it: a folder that cannot be made, a full disk or a folder that turned read-only
// only shows then. The watcher is a child of the window that started the request and hears the
// controller's sig_save_request_finished through a queued connection, on the GUI thread; when
// its request reports files not written it shows one warning from that window (the folders and
// the count; each file is in the log, with its reason), and either way it then goes. A window
// that closes first takes its watcher with it, and nothing is shown.
//
// Threads: GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "DeviceControl.h"

class QWidget;

class SaveRequestWatcher : public QObject {
    Q_OBJECT

public:
    // Starts a save request (DeviceControl::StartSaveFrames) for `window`, and watches it when it
    // has files to write. Returns the request's result; a refusal is the caller's to show.
    static ErrorCode Start(QWidget* window, uint32_t nDeviceId, SaveFrameMask mask);

    // The warning's text for `nNotWritten` files meant for `folders` (translated). Each folder
    // has a line of its own, elided in its middle to the available width of the screen of
    // `window` (the primary screen without one), and at most three are listed: a folder name of
    // any length leaves the box on the screen, its OK button included.
    static QString FailureText(int nNotWritten, const QStringList& folders,
                               const QWidget* window = nullptr);

private slots:
    void slot_save_request_finished(quint64 nRequestId, int nNotWritten, QStringList failedFolders);

private:
    explicit SaveRequestWatcher(QWidget* window);

    QWidget* m_pWindow;
    quint64 m_nRequestId = 0;
};
