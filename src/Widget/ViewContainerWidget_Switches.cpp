// ViewContainerWidget: the language combo box and the time-synchronisation switch.
#include "ViewContainerWidget.h"

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "ui_ViewContainerWidget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QTranslator>

namespace {
// Indexed by the combo box index; kLanguageCount must equal the number of entries.
const char* const kLanguageResources[] = {
    ":/MainFrame/lanague_en.qm",
    ":/MainFrame/lanague_cn.qm",
    ":/MainFrame/lanague_jp.qm",
};
constexpr int kLanguageCount = 3;
constexpr int kSwitchRepaintMs = 100;
}  // namespace

void ViewContainerWidget::slot_change_language(int index)
{
    if (g_translator) {
        // The translator is removed from the application before it is deleted, so the application
        // never holds a deleted translator.
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    // A translator is installed even for an index out of range, such as -1: it stays unloaded,
    // which leaves the source wording, and g_languageIndex keeps its value.
    g_translator = new QTranslator;
    if (index >= 0 && index < kLanguageCount) {
        // Not checked: a resource that cannot be loaded leaves the source wording.
        (void)g_translator->load(QString::fromLatin1(kLanguageResources[index]));
        g_languageIndex = index;
    }
    QCoreApplication::installTranslator(g_translator);
    ui->retranslateUi(this);
}

void ViewContainerWidget::slot_forbid_retrainslate(bool forbid)
{
    ui->comboBox->setEnabled(!forbid);
}

void ViewContainerWidget::on_pBtn_syncTime_clicked()
{
    DeviceControl* control = DeviceControl::GetInstance();
    // Only device 0's stream type is checked; any stream there refuses the switch.
    if (control->GetCurrentStreamType(0) != STREAM_NONE) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"), tr("Please Close Stream"));
        return;
    }
    // The switch toggles the recorded state. A failed step returns with the state and the icon
    // unchanged.
    const bool switchOn = !m_bSyncTimeOn;
    if (switchOn) {
        if (control->StartNTPServer() != 0) {
            DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                    tr("Start NTP server failed"));
            return;
        }
        if (control->SetSyncMode(1) != 0) {
            DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                    tr("Set sync mode failed"));
            return;
        }
    } else {
        if (control->StopNTPServer() != 0) {
            DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                    tr("Stop NTP server failed"));
            return;
        }
        if (control->SetSyncMode(0) != 0) {
            DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                    tr("Set sync mode failed"));
            return;
        }
    }
    ui->pBtn_syncTime->setIcon(QIcon(switchOn
                                         ? QStringLiteral(":/MainFrame/Image/switch_on.png")
                                         : QStringLiteral(":/MainFrame/Image/switch_off.png")));
    // The new state is recorded and the switch disabled before the pause lets events through, so
    // a second click queued meanwhile can neither start nor stop a second time.
    m_bSyncTimeOn = switchOn;
    ui->pBtn_syncTime->setEnabled(false);
    // Events run for up to 100 ms so the new icon can be painted while the switch is disabled.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kSwitchRepaintMs);
    ui->pBtn_syncTime->setEnabled(true);
}
