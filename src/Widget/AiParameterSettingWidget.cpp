#include "AiParameterSettingWidget.h"
#include "ui_AiParameterSettingWidget.h"

#include "ChunkedUpload.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "FileOpening.h"
#include "GlobalDefine.h"
#include "Utils.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QRegExp>

#include <cmath>
#include <limits>

AiParameterSettingWidget::AiParameterSettingWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::AiParameterSettingWidgetClass>())
{
    ui->setupUi(this);
    connect(&m_uploadWatcher, &QFutureWatcher<int>::finished, this,
            &AiParameterSettingWidget::OnModelFileSent);
}

// The watcher detaches from its future; a running upload finishes alone with the job it shares.
AiParameterSettingWidget::~AiParameterSettingWidget() = default;

bool AiParameterSettingWidget::IsUploading() const
{
    return m_uploading;
}

bool AiParameterSettingWidget::ParseThreshold(const QString& text, float* value)
{
    // The C locale, so "0.45" reads the same on every system; no group separators.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number) || number < 0.0 || number > std::numeric_limits<float>::max())
        return false;
    *value = number == 0.0 ? 0.0f : static_cast<float>(number);  // no negative zero
    return true;
}

void AiParameterSettingWidget::on_pBtn_select_model_clicked()
{
    ChooseFile(ui->lineEdit_model);
}

void AiParameterSettingWidget::on_pBtn_select_text_clicked()
{
    ChooseFile(ui->lineEdit_text);
}

void AiParameterSettingWidget::on_pBtn_replace_text_clicked()
{
    // The label text goes with the model; this button has nothing of its own to do.
}

void AiParameterSettingWidget::ChooseFile(QLineEdit* target)
{
    const QString path = DialogSeam::GetOpenFileName(
        this, QStringLiteral("Select File"), QDir::homePath(), QStringLiteral("Model (*.rknn)"));
    if (path.isEmpty())
        return;
    static const QRegExp kIdeograph(QStringLiteral("[\\x4E00-\\x9fa5]+"));
    if (path.contains(kIdeograph) || hasFullWidthPunctuation(path)) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please select an English directory"));
        return;
    }
    target->setText(path);
}

void AiParameterSettingWidget::on_pBtn_replace_model_clicked()
{
    if (IsUploading())
        return;
    // Everything is checked before the camera hears of the model: a file that cannot be sent
    // whole, or thresholds that are no numbers, must not start an upload.
    auto job = std::make_shared<ChunkedUpload::UploadJob>();
    job->path = ui->lineEdit_model->text();
    const ChunkedUpload::FileCheck check = ChunkedUpload::OpenForUpload(*job);
    if (check == ChunkedUpload::FileCheck::CannotOpen)
        qDebug() << "Error: Cannot open file" << PathForLog(job->path);
    if (check != ChunkedUpload::FileCheck::Ok) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please select a valid model file"));
        return;
    }
    // The label file is opened with the model and stays open after a replace (its content is not
    // sent); the one opened before is closed first.
    const QString labelPath = ui->lineEdit_text->text();
    if (!OpenFileForReading(m_labelFile, labelPath))
        qDebug() << "Error: Cannot open file" << PathForLog(labelPath);

    float box = 0.0f;
    float nms = 0.0f;
    if (!ParseThreshold(ui->lineEdit_box_threshold->text(), &box) ||
        !ParseThreshold(ui->lineEdit_nms_threshold->text(), &nms)) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please input valid thresholds"));
        return;
    }
    const int type = ui->comboBox->currentData(Qt::UserRole).toInt();
    const uint32_t deviceId = static_cast<uint32_t>(g_nCurrentDeviceId);
    job->deviceId = deviceId;

    if (DeviceControl::GetInstance()->UpdateAIModelFileInfo(deviceId, 0, type, nullptr, nms, box) !=
        0) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Failed to update model information"));
        return;
    }
    job->send = [deviceId](uint32_t offset, const uint8_t* data, uint32_t length) {
        return DeviceControl::GetInstance()->UpdateAIModelFile(deviceId, offset, data, length);
    };
    m_job = job;
    m_uploading = true;
    ui->pBtn_replace_model->setEnabled(false);
    m_uploadWatcher.setFuture(ChunkedUpload::Start(job));
}

void AiParameterSettingWidget::OnModelFileSent()
{
    const std::shared_ptr<ChunkedUpload::UploadJob> job = m_job;
    m_uploading = false;
    ui->pBtn_replace_model->setEnabled(true);
    if (!job)
        return;
    // The camera only knows the model is whole when told so; a given-up upload is reported.
    if (!job->succeeded ||
        DeviceControl::GetInstance()->UpdateAIModelFileCompleted(job->deviceId) != 0) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Failed to upload the model file"));
    }
}
