// ControlBar: refresh, discovery, the open-all task, the cards and device removal.
#include "ControlBar.h"

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "LogEvent.h"
#include "MicroDeviceCardWidget.h"
#include "ui_ControlBar.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QMovie>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QtConcurrent>

namespace {
// After a failed discovery the loading animation stays up for this long before timerEvent clears
// the refresh state.
constexpr int kFailedDiscoveryMs = 3000;
}  // namespace

void ControlBar::on_pBtn_refresh_device_clicked()
{
    if (m_bRefreshing) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Refreshing device list, please wait"));
        return;
    }
    DeviceControl* control = DeviceControl::GetInstance();
    if (control->GetCurrentStreamType(0) != STREAM_NONE) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please close the data stream before refreshing the device"));
        return;
    }
    // Closing the devices would cut a firmware upload off in the middle.
    if (IsFirmwareUploadRunning()) {
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please wait until the firmware update has finished"));
        return;
    }

    // Locks the language until the new cards exist, because event() pairs cards and devices by
    // index.
    emit sig_forbid_retrainslate(true);
    // The old devices are closed while their list still exists; the list is cleared only after
    // this call.
    CloseDeviceList(m_vecDeviceInfo);
    m_pLoadingLabel->show();
    m_pLoadingMovie->start();
    m_listDeviceCards.clear();
    m_vecDeviceInfo.clear();
    // Walks the layout rather than m_listDeviceCards, which was already emptied, so the old cards
    // and the old spacer are all removed.
    ClearDeviceCards();
    // With no current device, the parameter tab refuses to open until a new card is selected.
    m_nCurrentDeviceId = -1;
    m_bRefreshing = true;

    // The GUI thread waits for the discovery and touches nothing meanwhile.
    std::vector<DeviceInfo>* list = &m_vecDeviceInfo;
    QFuture<ErrorCode> discovery =
        QtConcurrent::run([control, list] { return control->FindDevice(*list); });
    const ErrorCode result = discovery.result();
    if (result != EC_SUCCESS) {
        // m_bRefreshing stays true, so further refresh presses are refused until this timer fires.
        m_nRefreshTimerId = startTimer(kFailedDiscoveryMs, Qt::CoarseTimer);
        return;
    }
    slot_open_all_device();
}

void ControlBar::timerEvent(QTimerEvent* event)
{
    // Qt never hands out timer id 0, so 0 marks that no refresh timer is pending; all other timers
    // go to the base class.
    if (event->timerId() != m_nRefreshTimerId || m_nRefreshTimerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    // Killed at its first firing, so it acts as a one-shot timer.
    killTimer(m_nRefreshTimerId);
    m_nRefreshTimerId = 0;
    m_pLoadingMovie->stop();
    m_pLoadingLabel->hide();
    m_bRefreshing = false;
    emit sig_forbid_retrainslate(false);
}

void ControlBar::slot_open_all_device()
{
    // The list is passed by value, so the task reads none of this panel's members. The future is
    // kept so the destructor can wait for it.
    m_openFuture = QtConcurrent::run(&ControlBar::OpenDeviceList, m_vecDeviceInfo);
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, &ControlBar::slot_show_device_cards);
    connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    // The future is set after both connects, so even a task that has already ended still delivers
    // finished. The watcher deletes itself once finished has been handled.
    watcher->setFuture(m_openFuture);
}

void ControlBar::OpenDeviceList(std::vector<DeviceInfo> list)
{
    // Devices are opened one after another on the pool thread; a failure is only logged and does
    // not stop the remaining devices.
    DeviceControl* control = DeviceControl::GetInstance();
    for (const DeviceInfo& device : list)
        PrintOpenDeviceResult(control->OpenDevice(device.nId), device.nId);
}

void ControlBar::CloseDeviceList(const std::vector<DeviceInfo>& list)
{
    DeviceControl* control = DeviceControl::GetInstance();
    for (const DeviceInfo& device : list) {
        // A failed close is only logged; the caller goes on to clear its list either way.
        if (control->CloseDevice(device.nId, false) != EC_SUCCESS)
            LOG_DEBUG << "Device_:" << device.nId << " close failed";
    }
}

void ControlBar::PrintOpenDeviceResult(int result, uint32_t nDeviceId)
{
    const char* text = nullptr;
    switch (result) {
    case EC_SUCCESS: LOG_DEBUG << "Device_" << nDeviceId << " open success!"; return;
    case EC_FAILED: text = " open failed"; break;
    case EC_READ_SN: text = " get SN failed"; break;
    case EC_READ_HW_VERSION: text = " get hwversion failed"; break;
    case EC_READ_FILTER: text = " get filter failed"; break;
    case EC_READ_MIRROR: text = " get mirror failed"; break;
    case EC_READ_FLIP: text = " get flip failed"; break;
    case EC_READ_MEASURE_RANGE: text = " get distance range failed"; break;
    case EC_READ_USER_RANGE: text = " get distance failed"; break;
    case EC_READ_SUPPORT: text = " get support resolution failed"; break;
    case EC_READ_CAPABILITY: text = " get filter list failed"; break;
    // Codes not listed here are not logged at all.
    default: return;
    }
    LOG_ERROR << "Device_" << nDeviceId << text;
}

void ControlBar::ClearDeviceCards()
{
    // takeAt(0) until it returns null empties the layout. The spacer has no widget, so only its
    // item is deleted.
    while (QLayoutItem* item = ui->verticalLayout_scroll->takeAt(0)) {
        if (auto* card = qobject_cast<MicroDeviceCardWidget*>(item->widget()))
            card->DeleteWhenIdle();
        else if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

bool ControlBar::IsFirmwareUploadRunning() const
{
    // findChildren searches recursively, so it also finds cards already taken out of the layout
    // but not yet deleted, because removeWidget keeps them parented.
    const QList<MicroDeviceCardWidget*> cards = findChildren<MicroDeviceCardWidget*>();
    for (const MicroDeviceCardWidget* card : cards) {
        if (card->IsFirmwareUploadRunning())
            return true;
    }
    return false;
}

void ControlBar::slot_show_device_cards()
{
    ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DeviceControl* control = DeviceControl::GetInstance();
    for (const DeviceInfo& device : m_vecDeviceInfo) {
        DeviceParam param;
        control->GetDeviceParam(device.nId, param);  // a device that did not open: defaults
        auto* card = new MicroDeviceCardWidget(
            deviceTypeName(static_cast<uint32_t>(device.nType)),
            QStringLiteral("SN:%1").arg(QString::fromStdString(param.strSN)), device.nType,
            device.nIp, ui->scrollAreaWidgetContents);
        // With devices 3 and 7 this adds card 3, then card 7, then the expanding spacer below
        // them, which keeps the cards packed at the top.
        ui->verticalLayout_scroll->addWidget(card, 0);
        card->show();
        // The id is stored both as a property and in m_nDeviceId; selection and removal compare
        // against m_nDeviceId.
        card->setProperty("ID", static_cast<uint>(device.nId));
        card->m_nDeviceId = static_cast<int>(device.nId);
        card->setCardSelected(false);
        m_listDeviceCards.append(card);
        connect(card, &MicroDeviceCardWidget::sig_current_card_selected, this,
                &ControlBar::slot_set_device_card_state);
    }
    ui->verticalLayout_scroll->addItem(
        new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));

    m_nCurrentDeviceId = -1;
    m_pLoadingMovie->stop();
    m_pLoadingLabel->hide();
    // Cleared only here, after the cards exist, so a refresh press can never build a second set of
    // cards for a list that is still being opened.
    m_bRefreshing = false;
    emit sig_forbid_retrainslate(false);
    if (!m_vecDeviceInfo.empty())
        slot_set_device_card_state(static_cast<int>(m_vecDeviceInfo.front().nId));
}

void ControlBar::slot_set_device_card_state(int nDeviceId)
{
    m_nCurrentDeviceId = nDeviceId;
    // Also sets the global id that the info and AI panels address when their buttons are clicked.
    g_nCurrentDeviceId = nDeviceId;
    for (MicroDeviceCardWidget* card : qAsConst(m_listDeviceCards))
        card->setCardSelected(card->m_nDeviceId == nDeviceId);
}

void ControlBar::slot_update_device_list(int nDeviceId, bool bDeviceState)
{
    // Modal: what follows runs after the user has closed the box.
    DialogSeam::ShowMessage(QMessageBox::Warning, tr("Warning"), tr("Device removed"));

    // The card is removed only when bDeviceState is false, while the device entry below is removed
    // in either case.
    if (!bDeviceState) {
        for (int i = 0; i < m_listDeviceCards.size(); ++i) {
            MicroDeviceCardWidget* card = m_listDeviceCards[i];
            if (card->m_nDeviceId != nDeviceId)
                continue;
            m_listDeviceCards.removeAt(i);
            // removeWidget leaves the card's parent in place, so IsFirmwareUploadRunning can still
            // find it until it is deleted.
            ui->verticalLayout_scroll->removeWidget(card);
            card->DeleteWhenIdle();
            break;
        }
    }
    for (auto it = m_vecDeviceInfo.begin(); it != m_vecDeviceInfo.end(); ++it) {
        if (static_cast<int>(it->nId) == nDeviceId) {
            m_vecDeviceInfo.erase(it);
            break;
        }
    }
    if (ui->tabWidget->currentWidget() == ui->tab_param_setting)
        ui->tabWidget->setCurrentWidget(ui->tab_device_list);
    if (!m_vecDeviceInfo.empty())
        slot_set_device_card_state(static_cast<int>(m_vecDeviceInfo.front().nId));
}
