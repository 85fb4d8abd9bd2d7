// Parameter setters. Each one asks the camera first and writes the device's record only when the
// camera accepted, so the record never shows a value the camera does not have.
#include "DeviceControl.h"

#include "LogEvent.h"

#include <algorithm>

namespace {
// The common shape: id 0 gives 12; a refused call gives 1 and leaves the record; otherwise the
// record (when there is one) is updated and the result is 0.
template <typename Call, typename Apply>
ErrorCode SetAndRecord(uint32_t id, Call&& call, Apply&& apply)
{
    if (id == 0)
        return EC_INVALID_DEVICE;
    if (call() != 0)
        return EC_FAILED;
    apply();
    return EC_SUCCESS;
}
}  // namespace

// Both steps are wrapped as lambdas, so SetAndRecord can run the camera call first and touch the
// record only after the call returns 0.
ErrorCode DeviceControl::SetHardWareFilterMode(uint32_t nDeviceId, bool bOn)
{
    return SetAndRecord(
        nDeviceId, [&] { return ::SetHardWareFilterMode(nDeviceId, bOn); },
        [&] {
            // UpdateDeviceParam's result is ignored here, so an accepted call returns EC_SUCCESS
            // even when the device has no record.
            UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.bHardwareFilterMode = bOn; });
        });
}

ErrorCode DeviceControl::SetMirror(uint32_t nDeviceId, bool bOn)
{
    return SetAndRecord(
        nDeviceId, [&] { return ::SetMirror(nDeviceId, bOn); },
        [&] { UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.bMirror = bOn; }); });
}

ErrorCode DeviceControl::SetFlip(uint32_t nDeviceId, bool bOn)
{
    return SetAndRecord(
        nDeviceId, [&] { return ::SetFlip(nDeviceId, bOn); },
        [&] { UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.bFlip = bOn; }); });
}

ErrorCode DeviceControl::SetIntegralTime(uint32_t nDeviceId, int nTime)
{
    return SetAndRecord(
        nDeviceId, [&] { return ::SetIntegralTime(nDeviceId, nTime); },
        [&] { UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.nIntegralTime = nTime; }); });
}

ErrorCode DeviceControl::SetDistanceUserRange(uint32_t nDeviceId, int nMin, int nMax)
{
    return SetAndRecord(
        nDeviceId, [&] { return ::SetDistanceUserRange(nDeviceId, nMin, nMax); },
        [&] {
            UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
                // Both bounds are written in one update, so a reader of the record never sees one
                // new bound beside one old one.
                p.nUserRangeMin = nMin;
                p.nUserRangeMax = nMax;
            });
        });
}

ErrorCode DeviceControl::SetFrameRate(uint32_t nDeviceId, int nFps)
{
    return SetAndRecord(
        nDeviceId, [&] { return ::SetFrameRate(nDeviceId, nFps); },
        [&] { UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.nFrameRate = nFps; }); });
}

ErrorCode DeviceControl::SetFilter(uint32_t nDeviceId, bool bOn)
{
    // Unlike the other camera setters, this one also refuses a device without a record, because
    // the IR resend below needs the record's type and IR values.
    if (nDeviceId == 0 || !HasDeviceParam(nDeviceId))
        return EC_INVALID_DEVICE;
    if (::SetFilter(nDeviceId, bOn) != 0)
        return EC_FAILED;
    // If the record vanishes between the check above and the update below, deviceType stays 0 and
    // the call returns EC_SUCCESS without a resend.
    int32_t deviceType = 0;
    float irValue = 64.0f;
    // The switch state, the device type and the IR value are all taken in one update, so they come
    // from the same look at the record.
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
        p.bFilterOn = bOn;
        deviceType = p.devInfo.nType;
        auto ir = p.mapFilterParams.find(HV_FILTER_IR);
        // When the filter is switched off, or no IR values are recorded, or the recorded list is
        // empty, the default above is sent instead.
        if (bOn && ir != p.mapFilterParams.end() && !ir->second.empty())
            irValue = ir->second.front();
    });
    // Type 7 cameras reset their IR filter with the switch; send it again.
    if (deviceType != 7)
        return EC_SUCCESS;
    // Passing false keeps the recorded IR values unchanged, and a refused resend makes the whole
    // call return EC_FAILED even though the switch itself was recorded.
    return SetFilterParam(nDeviceId, HV_FILTER_IR, 1, &irValue, false);
}

ErrorCode DeviceControl::SetFrameResolution(uint32_t nDeviceId, int nKind,
                                            const ResolutionInfo* pResolution)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    int frameType = 0;
    switch (nKind) {
    case RESOLUTION_KIND_DEPTH: frameType = HV_FRAME_DEPTH; break;
    case RESOLUTION_KIND_IR: frameType = HV_FRAME_IR; break;
    case RESOLUTION_KIND_RGB: frameType = HV_FRAME_COLOR; break;
    // frameType stays 0 for this kind, so the camera call below is skipped and the size is only
    // recorded.
    case RESOLUTION_KIND_RGBD: break;  // the RGB-D output size is ours, not the camera's
    default: return EC_INVALID_RESOLUTION_KIND;
    }
    // The kind is checked before the pointer, so an unknown kind with a null pointer returns
    // EC_INVALID_RESOLUTION_KIND.
    if (!pResolution) {
        LOG_ERROR << "Device_" << nDeviceId << " SetFrameResolution without a resolution";
        return EC_FAILED;
    }
    if (frameType != 0 &&
        ::SetFrameResolution(nDeviceId, frameType, static_cast<int>(pResolution->nCode)) != 0)
        return EC_FAILED;
    const ResolutionInfo resolution = *pResolution;
    const bool recorded = UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
        p.mapCurrentResolution[static_cast<ResolutionKind>(nKind)] = resolution;
    });
    // The camera may already have taken the new size when the record is missing; the caller then
    // gets EC_INVALID_DEVICE.
    return recorded ? EC_SUCCESS : EC_INVALID_DEVICE;
}

ErrorCode DeviceControl::SetUndistort(uint32_t nDeviceId, bool bOn)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    // The camera is never called; a missing record gives EC_FAILED.
    return UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.bUndistort = bOn; }) ? EC_SUCCESS
                                                                                     : EC_FAILED;
}

ErrorCode DeviceControl::SetPointCloudUndistort(uint32_t nDeviceId, bool bOn)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    return UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.bPointCloudUndistort = bOn; })
               ? EC_SUCCESS
               : EC_FAILED;
}

ErrorCode DeviceControl::SetMappingMode(uint32_t nDeviceId, bool bOn)
{
    // The lock is taken before the id check, so even a rejected call waits for any other holder of
    // m_mappingMutex.
    std::lock_guard<std::mutex> mappingLock(m_mappingMutex);
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    bool hasEntry = false;
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
        auto it = p.mapMappingMode.find(nDeviceId);
        if (it == p.mapMappingMode.end())
            return;  // only opening creates the entry
        it->second = bOn;
        hasEntry = true;
    });
    // Returns EC_FAILED both when the record is missing and when the record has no entry for this
    // id.
    return hasEntry ? EC_SUCCESS : EC_FAILED;
}

ErrorCode DeviceControl::SetSwitchState(uint32_t nDeviceId, int nKey, bool bOn)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    // operator[] creates the key on first use; the call reports success even without a record.
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.mapSwitchState[nKey] = bOn; });
    return EC_SUCCESS;
}

int DeviceControl::AddOrDeleteFilter(uint32_t nDeviceId, int nIndex, int nType, bool bAdd)
{
    // There is no id-0 check here, so the camera library gets id 0 as it is.
    const int result = bAdd ? ::AddFilter(nDeviceId, nType) : ::DeleteFilter(nDeviceId, nIndex);
    if (result != 0)
        return EC_FAILED;  // the list keeps what the camera has
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
        if (bAdd) {
            p.vecFilterList.push_back(nType);
        } else if (nIndex >= 0 && static_cast<size_t>(nIndex) < p.vecFilterList.size()) {
            // For example, the list [3, 5, 7] with nIndex 1 becomes [3, 7]; an index outside the
            // list leaves it unchanged, even though the camera accepted the delete.
            p.vecFilterList.erase(p.vecFilterList.begin() + nIndex);
        }
    });
    return EC_SUCCESS;
}

ErrorCode DeviceControl::SetFilterParam(uint32_t nDeviceId, int nType, int nCount,
                                        const float* pValues, bool bUpdateCache)
{
    // A null pointer is refused before the camera is asked, so nothing is sent.
    if (!pValues) {
        LOG_ERROR << "Device_" << nDeviceId << " SetFilterParam of filter " << nType
                  << " without values";
        return EC_FAILED;
    }
    if (::SetFilterParam(nDeviceId, nType, nCount, pValues) != 0)
        return EC_FAILED;
    if (!bUpdateCache)
        return EC_SUCCESS;
    std::vector<float> values;
    // A count of 0 or less records an empty vector; SetFilter then treats that vector as having no
    // IR value.
    if (nCount > 0)
        values.assign(pValues, pValues + nCount);
    // Records are made by OpenDevice alone: a device lost meanwhile must not come back here.
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.mapFilterParams[nType] = values; });
    return EC_SUCCESS;
}
