#include "SaveRequestWatcher.h"

#include <QMessageBox>
#include <QWidget>

#include "DialogSeam.h"

SaveRequestWatcher::SaveRequestWatcher(QWidget* window) : QObject(window), m_pWindow(window) {}

ErrorCode SaveRequestWatcher::Start(QWidget* window, uint32_t nDeviceId, SaveFrameMask mask)
{
    DeviceControl* control = DeviceControl::GetInstance();
    // Listening before the request starts: its files may all be written before StartSaveFrames
    // returns, and the queued report reaches the watcher after this call in any case.
    auto* watcher = new SaveRequestWatcher(window);
    connect(control, &DeviceControl::sig_save_request_finished, watcher,
            &SaveRequestWatcher::slot_save_request_finished, Qt::QueuedConnection);
    quint64 requestId = 0;
    const ErrorCode result = control->StartSaveFrames(nDeviceId, mask, &requestId);
    if (result != EC_SUCCESS || requestId == 0) {
        delete watcher;  // refused, or nothing to write: nothing will be reported
        return result;
    }
    watcher->m_nRequestId = requestId;
    return result;
}

QString SaveRequestWatcher::FailureText(int nNotWritten, const QStringList& folders)
{
    return tr("%1 file(s) of this save could not be written to: %2")
        .arg(nNotWritten)
        .arg(folders.join(QLatin1Char('\n')));
}

void SaveRequestWatcher::slot_save_request_finished(quint64 nRequestId, int nNotWritten,
                                                    QStringList failedFolders)
{
    if (nRequestId != m_nRequestId)
        return;
    // Gone before the box runs its own event loop, so no later report reaches it.
    disconnect(DeviceControl::GetInstance(), nullptr, this, nullptr);
    deleteLater();
    if (nNotWritten > 0)
        DialogSeam::ShowMessage(QMessageBox::Warning, tr("Warning"),
                                FailureText(nNotWritten, failedFolders), m_pWindow);
}
