/*
 * Runs a firmware update as a chain of GUI-thread steps joined by two future watchers. Confirm
 * copies the device id and path into a shared UploadJob and hashes the file on a QtConcurrent
 * task. OnDigestReady compares the digest with the typed code. StartFirmwareUpdate opens the file,
 * announces it to the camera and starts the chunked upload, whose per-chunk results become
 * progress through sig_cur_progress. slot_handle_remain_update then completes, executes and closes
 * the device. m_busy stays set from Confirm until one of these steps ends the job, and hideEvent
 * and FinishJob together decide when the dialog deletes itself.
 */
#include "FirmwareUpdateDialog.h"
#include "ui_FirmwareUpdateDialog.h"

#include "ChunkedUpload.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "FileOpening.h"
#include "GlobalDefine.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent>

namespace {
constexpr int kHeightWithProgress = 128;
constexpr int kHeightWithoutProgress = 115;
constexpr qint64 kHashBlockBytes = 8192;
// The name announced to the camera, whatever the local file is called.
const char* const kAnnouncedName = "update.img";
}  // namespace

FirmwareUpdateDialog::FirmwareUpdateDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FirmwareUpdateDialogClass>())
{
    ui->setupUi(this);
    // WindowModal blocks input only to the parent's window while the dialog is shown.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    // The corners outside the rounded shape stay see-through where a compositor runs.
    setAttribute(Qt::WA_TranslucentBackground);
    SetProgressVisible(false);
    // Queued although the watcher emits on the GUI thread: the bar is updated from the event loop,
    // after the resultReadyAt handler has returned.
    connect(this, &FirmwareUpdateDialog::sig_cur_progress, this,
            &FirmwareUpdateDialog::slot_update_progress, Qt::QueuedConnection);

    connect(&m_md5Watcher, &QFutureWatcher<QByteArray>::finished, this,
            &FirmwareUpdateDialog::OnDigestReady);
    // resultReadyAt fires once per reported result; each value is forwarded as the byte count sent
    // so far.
    connect(&m_uploadWatcher, &QFutureWatcher<int>::resultReadyAt, this,
            [this](int index) { emit sig_cur_progress(m_uploadWatcher.resultAt(index)); });
    // finished also fires for a failed upload; slot_handle_remain_update checks job->succeeded
    // before any completion call.
    connect(&m_uploadWatcher, &QFutureWatcher<int>::finished, this,
            &FirmwareUpdateDialog::slot_handle_remain_update);
}

// The watchers detach from their futures; a running hash or upload finishes on its own with
// the job it shares, and nothing of the dialog is touched after this.
FirmwareUpdateDialog::~FirmwareUpdateDialog() = default;

void FirmwareUpdateDialog::SetProgressVisible(bool visible)
{
    ui->progressBar_total->setVisible(visible);
    // setFixedHeight fixes both the minimum and the maximum, so the user cannot resize the
    // frameless dialog.
    setFixedHeight(visible ? kHeightWithProgress : kHeightWithoutProgress);
}

bool FirmwareUpdateDialog::IsBusy() const
{
    return m_busy;
}

void FirmwareUpdateDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(68, 68, 68, 225));
    // Fills the whole rect with a rounded grey of alpha 225 out of 255; the corners outside the
    // 8-pixel radius stay unpainted.
    painter.drawRoundedRect(rect(), 8, 8, Qt::AbsoluteSize);
    QWidget::paintEvent(event);
}

void FirmwareUpdateDialog::hideEvent(QHideEvent* event)
{
    // Spontaneous hides come from the window system, for example on minimizing, and never delete
    // the dialog.
    QDialog::hideEvent(event);
    // Closed by the user or at the end: an idle hidden dialog is of no further use. A running
    // check or upload keeps it until its job ends (FinishJob).
    if (!event->spontaneous() && !m_busy)
        deleteLater();
}

void FirmwareUpdateDialog::on_pBtn_select_clicked()
{
    // A cancelled dialog returns an empty string, which clears the path field.
    const QString path = DialogSeam::GetOpenFileName(this, QStringLiteral("Select Firmware"),
                                                     QCoreApplication::applicationDirPath(),
                                                     QStringLiteral("*.img;;*.*"));
    ui->lineEdit_filePath->setText(path);
}

void FirmwareUpdateDialog::on_pBtn_cancel_clicked()
{
    close();
}

void FirmwareUpdateDialog::on_pBtn_confirm_clicked()
{
    if (m_busy)
        return;
    // Only the MD5 field is checked. An empty or unreadable path goes on to the hash, whose empty
    // digest matches no typed code.
    if (ui->lineEdit_md5->text().isEmpty()) {
        DialogSeam::ShowMessage(QMessageBox::Warning, tr("Warning"), tr("Please input MD5 code!"));
        return;
    }
    // Device, path and code are taken once: the file hashed is the file sent, to this device.
    auto job = std::make_shared<ChunkedUpload::UploadJob>();
    job->deviceId = static_cast<uint32_t>(g_nFirmwareDeviceId);
    job->path = ui->lineEdit_filePath->text();
    m_job = job;
    // Kept apart from the field, so the comparison uses the code as typed at confirmation.
    m_typedMd5 = ui->lineEdit_md5->text();
    SetBusy(true);
    // GetFileMd5 is static and receives the path by value, so the task touches nothing of the
    // dialog.
    m_md5Watcher.setFuture(QtConcurrent::run(&FirmwareUpdateDialog::GetFileMd5, job->path));
}

void FirmwareUpdateDialog::OnDigestReady()
{
    m_fileMd5 = m_md5Watcher.result();
    // Case-insensitive: typed upper-case hex matches the lower-case hex of the digest. Surrounding
    // spaces are not trimmed and make the check fail.
    if (QString::fromLatin1(m_fileMd5.toHex()).toLower() != m_typedMd5.toLower()) {
        // FinishJob runs before the box, so the inputs are enabled again; a dialog hidden
        // meanwhile is deleted later, after the modal box returns.
        FinishJob();
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("MD5 verification failed!"));
        return;
    }
    SetProgressVisible(true);
    StartFirmwareUpdate();
}

void FirmwareUpdateDialog::StartFirmwareUpdate()
{
    ChunkedUpload::UploadJob& job = *m_job;
    // Only CannotOpen is logged; any other non-Ok result ends with the error box alone.
    const ChunkedUpload::FileCheck check = ChunkedUpload::OpenForUpload(job);
    if (check == ChunkedUpload::FileCheck::CannotOpen)
        qDebug() << "Error: Cannot open file" << PathForLog(job.path);
    if (check != ChunkedUpload::FileCheck::Ok) {
        FailAndFinish();
        return;
    }
    qDebug() << "File size:" << job.size << "bytes";
    // The range is the file size in bytes, cast to int, so progress values are byte counts.
    ui->progressBar_total->setRange(0, static_cast<int>(job.size));
    ui->progressBar_total->setValue(0);

    DeviceControl* control = DeviceControl::GetInstance();
    // Announces one file, at index 0, with its size and the raw 16-byte digest; either call
    // returning non-zero stops before any chunk is sent.
    if (control->UpdateFirmwareFileCount(job.deviceId, 1) != 0 ||
        control->UpdateFirmwareFileInfo(job.deviceId, 0, static_cast<uint32_t>(job.size),
                                        reinterpret_cast<const uint8_t*>(m_fileMd5.constData()),
                                        kAnnouncedName) != 0) {
        // Releases the file opened by OpenForUpload, since no upload will read it.
        job.file.reset();
        FailAndFinish();
        return;
    }
    const uint32_t deviceId = job.deviceId;
    // Captures the id by value and not this, so the sender can run on a pool thread and after the
    // dialog is gone.
    job.send = [deviceId](uint32_t offset, const uint8_t* data, uint32_t length) {
        return DeviceControl::GetInstance()->UpdateFirmwareFile(deviceId, offset, data, length);
    };
    m_uploadWatcher.setFuture(ChunkedUpload::Start(m_job));
}

void FirmwareUpdateDialog::slot_update_progress(int value)
{
    ui->progressBar_total->setValue(value);
    ui->progressBar_total->repaint();
}

void FirmwareUpdateDialog::slot_handle_remain_update()
{
    // The local copy keeps the job alive for the whole slot.
    const std::shared_ptr<ChunkedUpload::UploadJob> job = m_job;
    if (!job)
        return;
    // A given-up upload left a partial image on the camera: never complete or execute it.
    if (!job->succeeded) {
        FailAndFinish();
        return;
    }
    DeviceControl* control = DeviceControl::GetInstance();
    if (control->UpdateFirmwareFileSingleCompleted(job->deviceId) != 0 ||
        control->UpdateFirmwareFileExecute(job->deviceId) != 0) {
        FailAndFinish();
        return;
    }
    // Read before SetBusy(false) and CloseDevice. A visible dialog is closed and then deleted by
    // hideEvent; a hidden one gets no further hide, so it is deleted here.
    const bool visible = isVisible();
    SetBusy(false);
    control->CloseDevice(job->deviceId, true);  // the device list removes the device
    if (visible)
        close();  // hideEvent deletes the idle dialog
    else
        deleteLater();
}

void FirmwareUpdateDialog::SetBusy(bool busy)
{
    m_busy = busy;
    ui->pBtn_select->setEnabled(!busy);
    ui->pBtn_confirm->setEnabled(!busy);
    ui->lineEdit_filePath->setEnabled(!busy);
    ui->lineEdit_md5->setEnabled(!busy);
}

void FirmwareUpdateDialog::FinishJob()
{
    SetBusy(false);
    if (!isVisible())  // cancelled while it ran: nobody can see or reuse it any more
        deleteLater();
}

void FirmwareUpdateDialog::FailAndFinish()
{
    FinishJob();
    DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Update firmware failed!"));
}

QByteArray FirmwareUpdateDialog::GetFileMd5(const QString& path)
{
    QFile file;
    if (!OpenFileForReading(file, path)) {
        qDebug() << "Error: Cannot open file" << PathForLog(path);
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Stops at end of file or at a read that returns nothing; if a read fails midway, the digest
    // covers only the bytes read so far.
    while (!file.atEnd()) {
        const QByteArray block = file.read(kHashBlockBytes);
        if (block.isEmpty())
            break;
        hash.addData(block);
    }
    file.close();
    // Raw 16 bytes, not hex: OnDigestReady hexes it, and StartFirmwareUpdate sends it raw.
    return hash.result();
}

QString FirmwareUpdateDialog::GetStringMd5(const QString& text)
{
    // Hashes the UTF-8 bytes, so non-ASCII text gives the same digest on every platform.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
