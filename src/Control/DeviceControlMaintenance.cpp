// Maintenance and configuration: firmware and AI model uploads, IP change, configuration files,
// trigger and time synchronisation. The wrappers pass their arguments through and report any
// library failure as 1; the chunk uploads run on tasks of Qt's global pool and touch no state.
// A null pointer where the library would read or write is refused with 1 before any library
// call (the AI model's info block is the exception: its data pointer is null by design).
#include "DeviceControl.h"

#include "DeviceFilterDefaults.h"
#include "LogEvent.h"
#include "Utils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {
// nFilterCount as the import hands the block to the parser, which writes 0..10 only when the
// file has a `filters` list: still this value afterwards, the file has none.
constexpr int32_t kNoFilterListInFile = -1;

int ToResult(int status)
{
    return status == 0 ? 0 : 1;
}

// "[2, 6, 5, 4]", or "none" for a camera without that list.
std::string CodesText(const std::vector<ResolutionInfo>& list)
{
    if (list.empty())
        return "none";
    std::ostringstream text;
    text << '[';
    for (size_t i = 0; i < list.size(); ++i)
        text << (i ? ", " : "") << list[i].nCode;
    text << ']';
    return text.str();
}

// A resolution code the file gives (0: not given) must be one the camera listed for `kind` when
// it was opened. False (and the refusal noted) when it is not.
bool CheckResolution(const DeviceParam& param, ResolutionKind kind, const char* key, int32_t code,
                     std::vector<std::string>& refusals)
{
    if (code == 0)
        return true;
    std::vector<ResolutionInfo> list;
    auto supported = param.mapSupportedResolutions.find(kind);
    if (supported != param.mapSupportedResolutions.end())
        list = supported->second;
    if (std::any_of(list.begin(), list.end(), [&](const ResolutionInfo& r) {
            return r.nCode == static_cast<uint32_t>(code);
        }))
        return true;
    refusals.push_back(std::string(key) + " " + std::to_string(code) +
                       " is not one the camera lists: " + CodesText(list));
    return false;
}

// The integration time against the camera's range at the depth resolution it will stream with:
// the file's, when it gives one the camera takes, otherwise the current one. When the file's own
// depth code is refused, the line says the range is the current resolution's, not the file's.
void CheckIntegralTime(uint32_t id, const DeviceParam& param, int32_t depthCode, bool depthRefused,
                       int32_t time, std::vector<std::string>& refusals)
{
    if (time <= 0)  // not given
        return;
    const std::string value = "integral_time " + std::to_string(time);
    if (depthCode == 0 || depthRefused) {
        auto current = param.mapCurrentResolution.find(RESOLUTION_KIND_DEPTH);
        if (current == param.mapCurrentResolution.end()) {
            refusals.push_back(value + ": the camera's range is unknown (no depth resolution)");
            return;
        }
        depthCode = static_cast<int32_t>(current->second.nCode);
    }
    const std::string resolution =
        (depthRefused ? "its current depth resolution " : "depth resolution ") +
        std::to_string(depthCode);
    int min = 0;
    int max = 0;
    const int status = ::GetIntegralTimeRange(id, depthCode, &min, &max);
    if (status != 0) {
        refusals.push_back(value + ": the camera did not report its range at " + resolution +
                           " (status " + std::to_string(status) + ")");
        return;
    }
    if (time < min || time > max)
        refusals.push_back(value + " outside [" + std::to_string(min) + ", " + std::to_string(max) +
                           "], the camera's range at " + resolution);
}

// A camera whose frame rate cannot be set takes only the rate it runs at (every export names it).
// One whose rate can be set reports no range of its own: it takes the library's 1 to 30 like every
// camera, which the parser already holds the file to (the panel's slider offering 10 to 30 is the
// panel's choice, not a limit of the camera).
void CheckFrameRate(uint32_t id, const DeviceParam& param, int32_t fps,
                    std::vector<std::string>& refusals)
{
    if (fps <= 0 || param.bFrameRateEnabled)
        return;
    const std::string value = "frame_rate " + std::to_string(fps);
    int running = 0;
    const int status = ::GetFrameRate(id, &running);
    if (status != 0)
        refusals.push_back(value +
                           ": the camera's frame rate cannot be set and it did not report "
                           "its rate (status " +
                           std::to_string(status) + ")");
    else if (running != fps)
        refusals.push_back(value + ": the camera's frame rate cannot be set; it runs at " +
                           std::to_string(running));
}

// Each filter must be one the camera is driven with, given with none or all of its parameters.
// The library would add any filter it knows to any camera, but each model is driven with its own
// set (the IR filter in place of the amplitude filter on the TR9 family): a chain holding another
// would be one the filter panel can neither show nor change.
void CheckFilters(const DeviceParam& param, const SdkConfiguration& config,
                  std::vector<std::string>& refusals)
{
    const std::vector<DefaultFilter> filters = DefaultFilters(param.devInfo.nType);
    std::string typesText = "[";
    for (size_t i = 0; i < filters.size(); ++i)
        typesText += (i ? ", " : "") + std::to_string(filters[i].nType);
    typesText += ']';
    // The block is packed: each entry is copied out before its fields are read.
    const auto* block = reinterpret_cast<const uint8_t*>(&config);
    const int32_t filterCount = config.nFilterCount;
    const int32_t entries = std::clamp<int32_t>(filterCount, 0, 10);
    for (int32_t i = 0; i < entries; ++i) {
        uint32_t type = 0;
        int32_t count = 0;
        const uint8_t* entry =
            block + offsetof(SdkConfiguration, filters) + sizeof(SdkFilterEntry) * i;
        std::memcpy(&type, entry + offsetof(SdkFilterEntry, nFilterType), sizeof(type));
        std::memcpy(&count, entry + offsetof(SdkFilterEntry, nParamCount), sizeof(count));
        const std::string value =
            "filters entry " + std::to_string(i + 1) + " type " + std::to_string(type);
        auto own = std::find_if(filters.begin(), filters.end(), [&](const DefaultFilter& f) {
            return static_cast<uint32_t>(f.nType) == type;
        });
        if (own == filters.end())
            refusals.push_back(value + " is not one of the camera's filters " + typesText);
        else if (count != 0 && count != static_cast<int32_t>(own->values.size()))
            refusals.push_back(value + " with " + std::to_string(count) +
                               " parameters: the filter takes " +
                               std::to_string(own->values.size()));
    }
}

// Everything in the block that this camera, as it reports itself, cannot take; empty when the
// camera can take the whole block. Reads only.
std::vector<std::string> ConfigurationRefusals(uint32_t id, const DeviceParam& param,
                                               const SdkConfiguration& config)
{
    std::vector<std::string> refusals;
    const int32_t depthCode = config.nDepthResolutionCode;
    const bool depthTaken =
        CheckResolution(param, RESOLUTION_KIND_DEPTH, "depth_resolution", depthCode, refusals);
    CheckResolution(param, RESOLUTION_KIND_RGB, "rgb_resolution", config.nRgbResolutionCode,
                    refusals);
    // A depth resolution the camera lacks has no range of its own: the integration time is still
    // checked, against the range at the camera's current depth resolution, so that each refused
    // key is named.
    CheckIntegralTime(id, param, depthCode, !depthTaken, config.nIntegralTime, refusals);
    CheckFrameRate(id, param, config.nFrameRate, refusals);
    CheckFilters(param, config, refusals);
    return refusals;
}

// An immediate step of an import that the camera refused after the block passed the check.
void LogRefusedStep(uint32_t id, const std::string& call, int result)
{
    if (result != 0)
        LOG_ERROR << "Device_" << id << " import of a configuration: " << call
                  << " refused (result " << result << "); the other settings stay applied";
}

// True (and logged) when `pointer` is null.
bool Missing(const void* pointer, const char* operation, uint32_t nDeviceId)
{
    if (pointer)
        return false;
    LOG_ERROR << "Device_" << nDeviceId << " " << operation << " with a null argument";
    return true;
}

// A configuration path as a log line shows it: the user chose it, so it may be of any length
// and hold any bytes. Masked from the bytes themselves: a decoder would turn bytes that are no
// UTF-8 into U+FFFD, indistinguishable from that character in a real name.
std::string ConfigPathForLog(int nPathLength, const char* pPath)
{
    const int length = nPathLength >= 0 ? static_cast<int>(::strnlen(pPath, nPathLength)) : 0;
    return PathBytesForLog(QByteArray(pPath, length)).toStdString();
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
    // An empty `filters` list (count 0) empties the chain; a file without one keeps it.
    config.nFilterCount = kNoFilterListInFile;
    if (!UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
            config.bMirror = p.bMirror;
            config.bFlip = p.bFlip;
            config.bFilterOn = p.bFilterOn;
        }))
        return EC_INVALID_DEVICE;
    const int status = ::ParseConfiguration(nPathLength, pPath, &config);
    if (status != 0) {
        LOG_ERROR << "Device_" << nDeviceId << " configuration file "
                  << ConfigPathForLog(nPathLength, pPath)
                  << " refused by the camera library (status " << status
                  << ", reason on standard error); the camera keeps its settings";
        return EC_FAILED;
    }
    // The stored block keeps the library's range (0..10); the flag carries what -1 said.
    const bool filterListGiven = config.nFilterCount != kNoFilterListInFile;
    if (!filterListGiven)
        config.nFilterCount = 0;
    // The library checks a file against what any camera takes; this camera may take less. A
    // file it cannot take whole is refused before anything changes, as a file the library
    // refused is.
    DeviceParam current;
    if (GetDeviceParam(nDeviceId, current) != EC_SUCCESS)
        return EC_INVALID_DEVICE;  // lost while the file was parsed
    const std::vector<std::string> refusals = ConfigurationRefusals(nDeviceId, current, config);
    if (!refusals.empty()) {
        for (const std::string& refusal : refusals)
            LOG_ERROR << "Device_" << nDeviceId << " configuration refused: " << refusal
                      << "; the camera keeps its settings";
        return EC_FAILED;
    }
    if (!UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
            p.sdkConfig = config;
            p.bConfigPending = true;
            p.bConfigFilterListGiven = filterListGiven;
        }))
        return EC_INVALID_DEVICE;  // lost meanwhile

    const bool mirror = config.bMirror;
    const bool flip = config.bFlip;
    const bool filterOn = config.bFilterOn;
    LogRefusedStep(nDeviceId, "SetMirror " + std::to_string(mirror), SetMirror(nDeviceId, mirror));
    LogRefusedStep(nDeviceId, "SetFlip " + std::to_string(flip), SetFlip(nDeviceId, flip));
    LogRefusedStep(nDeviceId, "SetFilter " + std::to_string(filterOn),
                   SetFilter(nDeviceId, filterOn));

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
        LogRefusedStep(nDeviceId,
                       "SetFrameResolution kind " + std::to_string(kind) + " code " +
                           std::to_string(code),
                       SetFrameResolution(nDeviceId, kind, &resolution));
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
        LOG_ERROR << "Device_" << nDeviceId << " export of the configuration to "
                  << ConfigPathForLog(nPathLength, pPath) << " failed (status " << status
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
