// The stream switch of a section: which camera calls move the current device from its running
// stream type to the one the switch asks for, what is announced on the bus, and what the user
// sees when the camera refuses.
#include "MicroFoldWidget.h"
#include "ui_MicroFoldWidget.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "LogEvent.h"
#include "Logger.h"
#include "MessageDispatcher.h"

#include <QPointer>

namespace {

bool s_procedureRunning = false;

// Marks a procedure as running for its whole extent, pauses included.
class ProcedureGuard {
public:
    ProcedureGuard() { s_procedureRunning = true; }
    ~ProcedureGuard() { s_procedureRunning = false; }
    ProcedureGuard(const ProcedureGuard&) = delete;
    ProcedureGuard& operator=(const ProcedureGuard&) = delete;
};

bool carriesIr(int streamType)
{
    return streamType == STREAM_DEPTHIR || streamType == STREAM_DEPTHIRRGB;
}

// Observer types of the views a start announces.
enum ViewKind {
    VIEW_DEPTH = 1,
    VIEW_IR = 3,
    VIEW_RGB = 4,
    VIEW_RGBD = 5,
    VIEW_RGBD_RGB = 7,
    VIEW_RGBDAI_RGB = 8
};

}  // namespace

bool MicroFoldWidget::isStreamProcedureRunning()
{
    return s_procedureRunning;
}

void MicroFoldWidget::on_pBtn_switch_clicked()
{
    if (s_procedureRunning)
        return;
    ProcedureGuard guard;
    m_nProcDeviceId = g_nCurrentDeviceId;
    m_nProcDeviceType = g_nCurrentDeviceType;
    m_strProcDeviceSN = g_strCurrentDeviceSN;

    QPointer<MicroFoldWidget> self(this);
    const bool stopping = m_bSwitchOn;
    setSwitchIcon(!stopping);
    pauseForRepaint();
    if (!self)
        return;
    if (stopping)
        stopFoldStream();
    else
        startFoldStream();
}

bool MicroFoldWidget::checked(int result, const char* failText) const
{
    if (result == EC_SUCCESS)
        return true;
    LOG_ERROR << "Device_" << m_nProcDeviceId << failText;
    return false;
}

void MicroFoldWidget::notifyIrState(bool irOn)
{
    bool state = irOn;
    MessageDispatcher::GetInstance().Notify(MSG_IR_STATE, &state);
}

void MicroFoldWidget::startFoldStream()
{
    QList<int> kinds;
    bool ok = false;
    switch (m_graphType) {
    case DEPTH: ok = startDepth(kinds); break;
    case RGB: ok = startRgb(kinds); break;
    case RGBD: ok = startFusion(kinds, false); break;
    case RGBDAI: ok = startFusion(kinds, true); break;
    case IR: ok = startIr(kinds); break;
    }

    if (!ok) {
        setSwitchIcon(false);
        pauseForRepaint();
        DialogSeam::ShowMessage(QMessageBox::Critical, QStringLiteral("Error"),
                                tr("Start stream failed!"));
        return;
    }

    emit sig_sync_enable_depth_widget_exportSDK_config(true);
    emit sig_sync_disable_depth_widget_importSDK_config(false);
    ui->pushButton_saveSDKConfig->setEnabled(true);
    ui->pushButton_importSDKConfig->setEnabled(false);
    m_bSwitchOn = true;

    QVariantList list;
    list << m_nProcDeviceId << m_strProcDeviceSN << static_cast<qulonglong>(kinds.size());
    for (int kind : kinds)
        list << kind;
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, list);
}

bool MicroFoldWidget::startDepth(QList<int>& kinds)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    const bool knownType = DeviceTypeFactsOf(m_nProcDeviceType).known;
    if (control->GetCurrentStreamType(id) == STREAM_RGB) {
        if (!checked(control->StopStreaming(id), " close RGB stream failed;"))
            return false;
        emit sig_dislocation_set_resolution(PUBLIC_GRAPH_RGB);
        emit sig_set_resolution(PUBLIC_GRAPH_DEPTH);
        // The TR5-X and unknown types stream IR along with depth.
        if (m_nProcDeviceType == DEVICE_TYPE_TR5X || !knownType) {
            if (!checked(control->StartStreaming(id, STREAM_DEPTHIRRGB),
                         " start DEPTHIRRGB stream failed;"))
                return false;
            kinds << VIEW_DEPTH << VIEW_IR;
        } else {
            if (!checked(control->StartStreaming(id, STREAM_DEPTHRGB),
                         " start DEPTHRGB stream failed;"))
                return false;
            kinds << VIEW_DEPTH;
        }
    } else {
        emit sig_set_resolution(PUBLIC_GRAPH_DEPTH);
        if (knownType) {
            if (!checked(control->StartStreaming(id, STREAM_DEPTH), " start DEPTH stream failed;"))
                return false;
            kinds << VIEW_DEPTH;
        } else {
            if (!checked(control->StartStreaming(id, STREAM_DEPTHIR),
                         " start DEPTHIR stream failed;"))
                return false;
            kinds << VIEW_DEPTH << VIEW_IR;
        }
    }
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_REFRESH_PARAM);
    return true;
}

bool MicroFoldWidget::startRgb(QList<int>& kinds)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    const StreamType current = control->GetCurrentStreamType(id);
    if (current == STREAM_DEPTHIR || current == STREAM_DEPTH) {
        if (!checked(control->StopStreaming(id), " stop DEPTHIR stream failed;"))
            return false;
        emit sig_dislocation_set_resolution(PUBLIC_GRAPH_DEPTH);
        emit sig_set_resolution(PUBLIC_GRAPH_RGB);
        if (current == STREAM_DEPTHIR) {
            if (!checked(control->StartStreaming(id, STREAM_DEPTHIRRGB),
                         " start DEPTHIRRGB stream failed;"))
                return false;
        } else {
            if (!checked(control->StartStreaming(id, STREAM_DEPTHRGB),
                         " start DEPTHRGB stream failed;"))
                return false;
        }
    } else {
        emit sig_set_resolution(PUBLIC_GRAPH_RGB);
        if (!checked(control->StartStreaming(id, STREAM_RGB), " start RGB stream failed;"))
            return false;
    }
    kinds << VIEW_RGB;
    return true;
}

bool MicroFoldWidget::startFusion(QList<int>& kinds, bool ai)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    MessageDispatcher::GetInstance().Notify(MSG_RGBD_STARTING, nullptr);
    if (control->GetCurrentStreamType(id) != STREAM_NONE) {
        if (!checked(control->StopStreaming(id), " close depth or rgb stream failed;"))
            return false;
    }
    notifyIrState(false);
    CGlobalBroadcast::PostVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB,
                                       QVariant(m_nProcDeviceId));
    emit sig_set_resolution(PUBLIC_GRAPH_RGBD);
    if (!checked(control->StartStreaming(id, ai ? STREAM_RGBDAI : STREAM_RGBD),
                 " start RGBD stream failed;"))
        return false;
    emit sig_sync_depth_rgb_widget(true);
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_REFRESH_PARAM);
    kinds << VIEW_RGBD << (ai ? VIEW_RGBDAI_RGB : VIEW_RGBD_RGB);
    return true;
}

bool MicroFoldWidget::startIr(QList<int>& kinds)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    switch (control->GetCurrentStreamType(id)) {
    case STREAM_DEPTH:
        if (!checked(control->ChangeStreaming(id, STREAM_DEPTHIR), " start DEPTHIR stream failed;"))
            return false;
        notifyIrState(true);
        break;
    case STREAM_DEPTHIR:
        if (!checked(control->ChangeStreaming(id, STREAM_DEPTH), " start DEPTH stream failed;"))
            return false;
        break;
    case STREAM_DEPTHRGB:
        if (!checked(control->ChangeStreaming(id, STREAM_DEPTHIRRGB),
                     " start DEPTHIRRGB stream failed;"))
            return false;
        notifyIrState(true);
        break;
    default: break;
    }
    kinds << VIEW_IR;
    return true;
}

void MicroFoldWidget::stopFoldStream()
{
    DeviceControl* control = DeviceControl::GetInstance();
    const int streamType = control->GetCurrentStreamType(static_cast<uint32_t>(m_nProcDeviceId));
    bool ok = true;
    switch (m_graphType) {
    case DEPTH:
        ok = stopDepth(streamType);
        if (ok && carriesIr(streamType))
            emit sig_sync_ir_widget(false);
        break;
    case RGB: ok = stopRgb(streamType); break;
    case RGBD: ok = stopWhole(" close RGBD stream failed", " close RGBD stream success"); break;
    case IR: ok = stopIr(streamType); break;
    case RGBDAI: ok = stopWhole(" close AI stream failed", " close RGBDAI stream success"); break;
    }

    if (!ok) {
        // The camera still streams what it streamed: the switch says so.
        setSwitchIcon(true);
        pauseForRepaint();
        DialogSeam::ShowMessage(QMessageBox::Critical, QStringLiteral("Error"),
                                tr("Stop stream failed!"));
        return;
    }

    emit sig_sync_enable_depth_widget_exportSDK_config(false);
    emit sig_sync_disable_depth_widget_importSDK_config(true);
    ui->pushButton_saveSDKConfig->setEnabled(false);
    ui->pushButton_importSDKConfig->setEnabled(true);
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST,
                                    QVariantList{m_nProcDeviceId, property("graphType")});
    if (m_graphType == DEPTH && carriesIr(streamType))
        CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST,
                                        QVariantList{m_nProcDeviceId, 3});
    if (m_graphType == RGBD || m_graphType == RGBDAI)
        emit sig_sync_depth_rgb_widget(false);
    // Switching off always leaves the section folded and records that for the device.
    m_bUnfolded = true;
    toggleFoldFor(m_nProcDeviceId);
    m_bSwitchOn = false;
}

bool MicroFoldWidget::stopWhole(const char* failText, const char* successText)
{
    DeviceControl* control = DeviceControl::GetInstance();
    if (!checked(control->StopStreaming(static_cast<uint32_t>(m_nProcDeviceId)), failText))
        return false;
    LOG_DEBUG << "Device_" << m_nProcDeviceId << successText;
    return true;
}

bool MicroFoldWidget::stopDepth(int streamType)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    if (streamType == STREAM_NONE)
        return true;
    if (streamType == STREAM_DEPTHRGB || streamType == STREAM_DEPTHIRRGB) {
        if (!checked(control->ChangeStreaming(id, STREAM_RGB), " change RGB stream failed;"))
            return false;
        notifyIrState(false);
        LOG_DEBUG << "Device_" << m_nProcDeviceId << " change RGB stream success;";
        return true;
    }
    if (!checked(control->StopStreaming(id), " close DEPTHIR stream failed"))
        return false;
    notifyIrState(false);
    LOG_DEBUG << "Device_" << m_nProcDeviceId << " close DEPTHIR stream success";
    return true;
}

bool MicroFoldWidget::stopRgb(int streamType)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    switch (streamType) {
    case STREAM_RGB:
        if (!checked(control->StopStreaming(id), " close RGB stream failed"))
            return false;
        LOG_DEBUG << "Device_" << m_nProcDeviceId << "close RGB stream success";
        return true;
    case STREAM_DEPTHRGB:
    case STREAM_DEPTHIRRGB:
        if (!checked(control->ChangeStreaming(id, streamType == STREAM_DEPTHRGB ? STREAM_DEPTH
                                                                                : STREAM_DEPTHIR),
                     " change DEPTHIR stream failed;"))
            return false;
        LOG_DEBUG << "Device_" << m_nProcDeviceId << "change DEPTHIR stream success";
        return true;
    default: return true;
    }
}

bool MicroFoldWidget::stopIr(int streamType)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    if (streamType == STREAM_DEPTHIR) {
        if (!checked(control->ChangeStreaming(id, STREAM_DEPTH), " change depth stream failed;"))
            return false;
        notifyIrState(false);
        LOG_DEBUG << "Device_" << m_nProcDeviceId << " change depth stream success;";
    } else if (streamType == STREAM_DEPTHIRRGB) {
        if (!checked(control->ChangeStreaming(id, STREAM_DEPTHRGB),
                     " change depth_RGB stream failed;"))
            return false;
        notifyIrState(false);
        LOG_DEBUG << "Device_" << m_nProcDeviceId << " change depth_RGB stream success;";
    }
    return true;
}
