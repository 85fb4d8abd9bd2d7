// Maintenance and configuration: firmware and AI model uploads, IP change, configuration files,
// trigger and time synchronisation. The wrappers pass their arguments through and report any
// library failure as 1; the chunk uploads run on tasks of Qt's global pool and touch no state.
// A null pointer where the library would read or write is refused with 1 before any library
// call (the AI model's info block is the exception: its data pointer is null by design).
#include "DeviceControl.h"

#include "LogEvent.h"

namespace {
int ToResult(int status)
{
    return status == 0 ? 0 : 1;
}

// True (and logged) when `pointer` is null.
bool Missing(const void* pointer, const char* operation, uint32_t nDeviceId)
{
    if (pointer)
        return false;
    LOG_ERROR << "Device_" << nDeviceId << " " << operation << " with a null argument";
    return true;
}
}  // namespace

int DeviceControl::UpdateFirmwareFileCount(uint32_t nDeviceId, int nCount)
{
    return ToResult(::UpdateFirmwareFileCount(nDeviceId, nCount));
}

int DeviceControl::UpdateFirmwareFileInfo(uint32_t nDeviceId, int nIndex, uint32_t nSize,
                                          const uint8_t* pMd5, const std::string& strName)
{
    if (Missing(pMd5, "UpdateFirmwareFileInfo", nDeviceId))
        return 1;
    return ToResult(::UpdateFirmwareFileInfo(nDeviceId, nIndex, nSize, pMd5, strName.c_str()));
}

int DeviceControl::UpdateFirmwareFile(uint32_t nDeviceId, uint32_t nOffset, const uint8_t* pData,
                                      uint32_t nLength)
{
    if (Missing(pData, "UpdateFirmwareFile", nDeviceId))
        return 1;
    return ToResult(::UpdateFirmwareFile(nDeviceId, nOffset, pData, nLength));
}

int DeviceControl::UpdateFirmwareFileSingleCompleted(uint32_t nDeviceId)
{
    return ToResult(::UpdateFirmwareFileSingleCompleted(nDeviceId));
}

int DeviceControl::UpdateFirmwareFileExecute(uint32_t nDeviceId)
{
    return ToResult(::UpdateFirmwareFileExecute(nDeviceId));
}

int DeviceControl::ChangeDeviceIP(uint32_t nDeviceId, uint32_t nAddress)
{
    return ToResult(::ChangeDeviceIP(nDeviceId, nAddress));
}

int DeviceControl::UpdateAIModelFileInfo(uint32_t nDeviceId, int nIndex, int nType,
                                         const void* pData, float fNms, float fBox)
{
    return ToResult(::UpdateAIModelFileInfo(nDeviceId, nIndex, nType, pData, fNms, fBox));
}

int DeviceControl::UpdateAILabelInfo(uint32_t nDeviceId, const uint8_t* pData, uint32_t nLength)
{
    if (Missing(pData, "UpdateAILabelInfo", nDeviceId))
        return 1;
    return ToResult(::UpdateAILabelInfo(nDeviceId, pData, nLength));
}

int DeviceControl::UpdateAIModelFile(uint32_t nDeviceId, uint32_t nOffset, const uint8_t* pData,
                                     uint32_t nLength)
{
    if (Missing(pData, "UpdateAIModelFile", nDeviceId))
        return 1;
    return ToResult(::UpdateAIModelFile(nDeviceId, nOffset, pData, nLength));
}

int DeviceControl::UpdateAIModelFileCompleted(uint32_t nDeviceId)
{
    return ToResult(::UpdateAIModelFileCompleted(nDeviceId));
}

ErrorCode DeviceControl::ImportConfiguration(uint32_t nDeviceId, int nPathLength, const char* pPath)
{
    // Only an opened device takes a configuration; nothing is parsed or applied for another.
    if (!HasDeviceParam(nDeviceId))
        return EC_INVALID_DEVICE;
    if (Missing(pPath, "ImportConfiguration", nDeviceId))
        return EC_FAILED;
    // The library fills only the settings the file gives: starting from the camera's own
    // switches keeps them for every key the file leaves out, where the bare default block would
    // switch mirror, flip and filter off.
    SdkConfiguration config = SdkConfigurationDefault();
    if (!UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
            config.bMirror = p.bMirror;
            config.bFlip = p.bFlip;
            config.bFilterOn = p.bFilterOn;
        }))
        return EC_INVALID_DEVICE;
    const int status = ::ParseConfiguration(nPathLength, pPath, &config);
    if (status != 0) {
        LOG_ERROR << "Device_" << nDeviceId << " configuration file " << pPath
                  << " refused by the camera library (status " << status
                  << ", reason on standard error); the camera keeps its settings";
        return EC_FAILED;
    }
    if (!UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
            p.sdkConfig = config;
            p.bConfigPending = true;
        }))
        return EC_INVALID_DEVICE;  // lost while the file was parsed

    SetMirror(nDeviceId, config.bMirror);
    SetFlip(nDeviceId, config.bFlip);
    SetFilter(nDeviceId, config.bFilterOn);

    // A code the camera does not know would become a current resolution of size 0 x 0.
    auto applyResolution = [&](int32_t code, ResolutionKind kind) {
        if (code < 1 || code > 6)
            return;
        ResolutionInfo resolution;
        resolution.nCode = static_cast<uint32_t>(code);
        ResolutionToSize(resolution);
        UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
            p.mapCurrentResolution.emplace(kind, resolution);  // keeps one already there
        });
        SetFrameResolution(nDeviceId, kind, &resolution);
    };
    applyResolution(config.nDepthResolutionCode, RESOLUTION_KIND_DEPTH);
    applyResolution(config.nRgbResolutionCode, RESOLUTION_KIND_RGB);

    DeviceParam param;
    if (GetDeviceParam(nDeviceId, param) == EC_SUCCESS)
        emit sig_update_param_widget(param);
    return EC_SUCCESS;
}

int DeviceControl::ExportConfiguration(uint32_t nDeviceId, int nPathLength, const char* pPath)
{
    if (Missing(pPath, "ExportConfiguration", nDeviceId))
        return 1;
    const int status = ::ExportConfiguration(nDeviceId, nPathLength, pPath);
    if (status != 0)
        LOG_ERROR << "Device_" << nDeviceId << " export of the configuration to " << pPath
                  << " failed (status " << status
                  << ", reason on standard error); no file was written";
    return ToResult(status);
}

ErrorCode DeviceControl::SetTriggerMode(uint32_t nDeviceId, int nMode)
{
    if (!HasDeviceParam(nDeviceId))
        return EC_INVALID_DEVICE;
    if (::SetTriggerMode(nDeviceId, nMode) != 0)
        return EC_FAILED;
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.nTriggerMode = nMode; });
    return EC_SUCCESS;
}

int DeviceControl::SendTriggerSignal(uint32_t nDeviceId)
{
    return ToResult(::SendTriggerSignal(nDeviceId));
}

int DeviceControl::SetSyncMode(int nMode)
{
    return ToResult(::SetSyncMode(nMode, 0));
}

int DeviceControl::GetSyncMode(int* pMode)
{
    if (Missing(pMode, "GetSyncMode", 0))
        return 1;
    return ToResult(::GetSyncMode(pMode));
}

int DeviceControl::StartNTPServer()
{
    return ToResult(::StartNTPServer());
}

int DeviceControl::StopNTPServer()
{
    return ToResult(::StopNTPServer());
}
