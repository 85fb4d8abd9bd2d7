// AiParameterSettingWidget: uploads an AI detection model into the current camera.
//
// The user picks a model file and a label text file, types the NMS and box thresholds and presses
// the model row's replace button: the panel announces the model (type, thresholds) to the camera,
// sends the file in chunks from Qt's global pool (ChunkedUpload.h) and, when every chunk was
// accepted, tells the camera the model is complete. A refused announcement or a given-up upload
// is reported with a message box.
//
// How the settings column uses it (its "RGBDAI Fusion" section, after `RgbdAIParameter`):
//     auto* ai = new AiParameterSettingWidget();          // no parent; the layout adopts it
//     ai->setObjectName("AIParameter");
//     ai->setFixedSize(sectionWidth - 25, 115);
//     rgbdAiFoldLayout->addWidget(ai);
// The panel keeps no device id: an upload addresses g_nCurrentDeviceId as it is at the click.
//
// Threads: GUI thread, except the chunk sends. The upload state lives in a job shared with the
// worker, so the panel may be destroyed while an upload runs; the replace button is disabled
// while one runs.
#pragma once

#include <QFile>
#include <QFutureWatcher>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class AiParameterSettingWidgetClass;
}
namespace ChunkedUpload {
struct UploadJob;
}
class QLineEdit;

class AiParameterSettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit AiParameterSettingWidget(QWidget* parent = nullptr);
    ~AiParameterSettingWidget() override;

    // True while a model upload of this panel runs.
    bool IsUploading() const;

    // A threshold as typed: a decimal number with a point as separator, whatever the locale,
    // finite and not negative ("45" gives 45, "0.45" gives 0.45). False for anything else,
    // the empty text included.
    static bool ParseThreshold(const QString& text, float* value);

private slots:
    void on_pBtn_select_model_clicked();
    void on_pBtn_replace_model_clicked();
    void on_pBtn_select_text_clicked();
    void on_pBtn_replace_text_clicked();

private:
    void ChooseFile(QLineEdit* target);
    void OnModelFileSent();

    std::unique_ptr<Ui::AiParameterSettingWidgetClass> ui;
    QFile m_labelFile;  // opened with the model (its content is not sent)
    std::shared_ptr<ChunkedUpload::UploadJob> m_job;  // the running (or last) model upload
    QFutureWatcher<int> m_uploadWatcher;
    bool m_uploading = false;  // from the start of a worker until its end is handled
};
