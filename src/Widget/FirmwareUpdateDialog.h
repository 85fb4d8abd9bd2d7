// FirmwareUpdateDialog: writes a new firmware image into one camera (device types 5, 6, 7).
//
// The user picks an image, types its MD5 code and confirms; the dialog hashes the file off the
// GUI thread, compares the digest with the typed code, announces the file to the camera
// ("update.img", raw 16-byte digest), sends it in chunks with a progress bar (ChunkedUpload.h),
// completes and executes the update and closes the camera through the controller, which makes
// the device list remove it.
//
// How the device card uses it (its firmware button, when no device streams):
//     g_nFirmwareDeviceId = <the card's device id>;
//     if (!m_firmwareDialog)                        // QPointer<FirmwareUpdateDialog>
//         m_firmwareDialog = new FirmwareUpdateDialog(this);
//     m_firmwareDialog->show();
// The device id and the path are taken once, when the user confirms: every camera call of that
// check and upload addresses that device, whatever g_nFirmwareDeviceId says later.
//
// Lifetime: closing (Cancel Update or the successful end) only hides the dialog while a check or
// an upload runs; once hidden with nothing running (or when its job ends while hidden) it
// deletes itself, so hidden dialogs never pile up on a card. Keep it in a QPointer, never in a
// raw pointer. The check and the upload hold their state in a job shared with the worker, so
// destroying the dialog (or its card) meanwhile is safe: the worker finishes alone and the
// completion steps are dropped.
//
// Threads: GUI thread for everything but the hash (QtConcurrent task) and the chunk sends (Qt's
// global pool); their results come back through future watchers owned by the dialog.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QFutureWatcher>
#include <QString>

#include <memory>

namespace Ui {
class FirmwareUpdateDialogClass;
}
namespace ChunkedUpload {
struct UploadJob;
}

class FirmwareUpdateDialog : public QDialog {
    Q_OBJECT

public:
    explicit FirmwareUpdateDialog(QWidget* parent = nullptr);
    ~FirmwareUpdateDialog() override;

    // Shows or hides the progress bar; the dialog's height is fixed at 128 or 115.
    void SetProgressVisible(bool visible);
    // True while a check or an upload of this dialog runs (Select, Confirm and the path field are
    // then disabled).
    bool IsBusy() const;

    // The raw MD5 digest of a file, read in 8192-byte blocks; empty when it cannot be opened.
    // Any thread.
    static QByteArray GetFileMd5(const QString& path);
    // Lower-case hexadecimal MD5 of a text's UTF-8 bytes.
    static QString GetStringMd5(const QString& text);

signals:
    // Bytes sent so far; emitted on the GUI thread after every accepted chunk.
    void sig_cur_progress(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_pBtn_select_clicked();
    void on_pBtn_cancel_clicked();
    void on_pBtn_confirm_clicked();
    void slot_update_progress(int value);
    void slot_handle_remain_update();

private:
    void OnDigestReady();
    void StartFirmwareUpdate();
    void SetBusy(bool busy);
    // The job ended (or was refused): inputs enabled again; a dialog hidden meanwhile goes.
    void FinishJob();
    // FinishJob, then "Update firmware failed!".
    void FailAndFinish();

    std::unique_ptr<Ui::FirmwareUpdateDialogClass> ui;
    QByteArray m_fileMd5;
    QString m_typedMd5;  // the code typed when the check was confirmed
    // The running (or last) check and upload; shared with the upload worker.
    std::shared_ptr<ChunkedUpload::UploadJob> m_job;
    QFutureWatcher<QByteArray> m_md5Watcher;
    QFutureWatcher<int> m_uploadWatcher;
    bool m_busy = false;
};
