// A depth or plain RGB view was closed with its own button: narrow or stop the current device's
// stream so the closed view's output is no longer streamed, and switch its section off.
#include "ModuleParamSettingWidget.h"

#include "DeviceControl.h"
#include "GlobalDefine.h"
#include "LogEvent.h"
#include "Logger.h"
#include "MicroFoldWidget.h"

namespace {
// Observer types of the views that carry a close button.
constexpr int kDepthView2D = 1;
constexpr int kDepthView3D = 2;
constexpr int kRgbView = 4;
constexpr int kDepthFoldKey = 1;
constexpr int kRgbFoldKey = 2;
}  // namespace

void ModuleParamSettingWidget::slot_set_switch_state(QVariantList list)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const auto currentId = static_cast<uint32_t>(g_nCurrentDeviceId);
    const StreamType streamType = control->GetCurrentStreamType(currentId);
    const int deviceId = list.value(0).toInt();
    const int viewKind = list.value(1).toInt();
    const bool depthView = viewKind == kDepthView2D || viewKind == kDepthView3D;

    if (deviceId != g_nCurrentDeviceId) {
        // The closing view narrows or stops its own device's stream; only its fold is recorded.
        if (depthView)
            control->SetSwitchState(static_cast<uint32_t>(deviceId), kDepthFoldKey, false);
        else if (viewKind == kRgbView)
            control->SetSwitchState(static_cast<uint32_t>(deviceId), kRgbFoldKey, false);
        return;
    }

    MicroFoldWidget* section = nullptr;
    int key = 0;
    if (depthView) {
        if (streamType == STREAM_DEPTHIRRGB || streamType == STREAM_DEPTHRGB) {
            if (control->ChangeStreaming(currentId, STREAM_RGB) != EC_SUCCESS) {
                LOG_ERROR << "Device_" << g_nCurrentDeviceId << " change RGB stream failed;";
                return;
            }
        } else if (control->StopStreaming(currentId) != EC_SUCCESS) {
            LOG_ERROR << "Device_" << g_nCurrentDeviceId << "close DEPTHIR stream failed";
            return;
        }
        section = m_pDepthCameraFold;
        key = kDepthFoldKey;
    } else if (viewKind == kRgbView) {
        if (streamType == STREAM_DEPTHIRRGB || streamType == STREAM_DEPTHRGB) {
            const StreamType narrowed =
                streamType == STREAM_DEPTHIRRGB ? STREAM_DEPTHIR : STREAM_DEPTH;
            if (control->ChangeStreaming(currentId, narrowed) != EC_SUCCESS) {
                LOG_ERROR << "Device_" << g_nCurrentDeviceId << " change DEPTHIR stream failed;";
                return;
            }
        } else if (control->StopStreaming(currentId) != EC_SUCCESS) {
            LOG_ERROR << "Device_" << g_nCurrentDeviceId << "close RGB stream failed";
            return;
        }
        section = m_pRgbCameraFold;
        key = kRgbFoldKey;
    } else {
        return;
    }

    section->setSwitchState(false);
    if (section->isUnfolded()) {
        section->setFolded(true);
        control->SetSwitchState(currentId, key, false);
    }
}
