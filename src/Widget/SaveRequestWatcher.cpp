#include "SaveRequestWatcher.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "DialogSeam.h"

namespace {

// A request writes into at most three folders (depth, RGB, RGB-D); more are not listed.
constexpr int kFoldersShown = 3;
// Characters kept of each end of a very long folder before it is measured: far more than any
// screen shows, and the layout of a name of any length costs no more than this.
constexpr int kMeasuredEnd = 1000;

// The text of `folder` in the box, no wider than `width` pixels: the middle gives way, so the
// start (the chosen directory) and the end (the request's own folder) stay readable.
QString FolderLine(QString folder, const QFontMetrics& metrics, int width)
{
    // A line break or other control character in a hand-edited name would add lines.
    for (QChar& c : folder) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    }
    if (folder.size() > 2 * kMeasuredEnd)
        folder = folder.left(kMeasuredEnd) + QChar(0x2026) + folder.right(kMeasuredEnd);
    return metrics.elidedText(folder, Qt::ElideMiddle, width);
}

}  // namespace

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

QString SaveRequestWatcher::FailureText(int nNotWritten, const QStringList& folders,
                                        const QWidget* window)
{
    // The box must fit the screen whatever the folder's length: each folder is cut to at most
    // the screen's available width of text in the message boxes' font, which the box wraps into
    // a few lines of its own width. A folder of any usual length stays whole.
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const int width = std::max(screen ? screen->availableGeometry().width() : 800, 100);
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    QStringList lines;
    for (int i = 0; i < folders.size() && i < kFoldersShown; ++i)
        lines << FolderLine(folders[i], metrics, width);
    if (folders.size() > kFoldersShown)
        lines << QString(QChar(0x2026));
    return tr("%1 file(s) of this save could not be written to: %2")
        .arg(nNotWritten)
        .arg(lines.join(QLatin1Char('\n')));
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
                                FailureText(nNotWritten, failedFolders, m_pWindow), m_pWindow);
}
