// Exports: filters, image settings, trigger and time synchronisation. Every device call needs an
// open device (HV_STATUS_NOT_OPEN) that is present (HV_STATUS_UNKNOWN_DEVICE).
//
// Call log lines, per function: the name, the device id, then
//   GetFilter, GetFilterList, ClearFilter, SetDefaultFilter, HaveHardWareFilterMode,
//   GetHardWareFilterMode, GetMirror, GetFlip, GetIntegralTime, GetDistanceMeasureRange,
//   GetDistanceUserRange, IsFrameRateEnabled, GetFrameRate, GetTriggerMode,
//   SendTriggerSignal                        nothing more
//   SetFilter, SetHardWareFilterMode, SetMirror, SetFlip   the switch (0/1)
//   AddFilter                                filter type
//   DeleteFilter                             chain index
//   SetFilterParam                           type, count, then the values when count is 1..10
//   GetFilterParam                           type
//   SetIntegralTime                          microseconds
//   GetIntegralTimeRange                     depth resolution code
//   SetDistanceUserRange                     min, max
//   SetFrameRate                             frames per second
//   SetTriggerMode                           mode
// and without a device id:
//   SetSyncMode                              mode, reserved
//   GetSyncMode, StartNTPServer, StopNTPServer   nothing more
#include "SimLibrary.h"

#include <algorithm>
#include <cmath>

using namespace hvsim;

namespace {

// A getter of one bool of the device's state.
template <class F>
int GetBool(const char* function, uint32_t id, bool* out, F&& read)
{
    // Begin runs before the null check, so a call with a null `out` is still logged and still
    // fails first with NOT_INITIALISED or an injected fault, and only then with BAD_ARGUMENT.
    ExportCall call(function);
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!out)
        return HV_STATUS_BAD_ARGUMENT;
    // WithDevice takes the state lock and checks the device first (lost gives UNKNOWN_DEVICE,
    // closed gives NOT_OPEN); `read` runs only after that, and its status is returned unchanged,
    // so a getter may also return UNSUPPORTED.
    return WithDevice(id, true, [&](Device& device, DeviceState& st) { return read(device, st); });
}

// A setter that changes what the producer renders.
template <class F>
int SetRendered(ExportCall& call, uint32_t id, F&& write)
{
    // The caller has already added the id and the arguments to `call`, so they are part of the
    // call as Begin sees it; a failed Begin returns before any device is looked up.
    if (int rc = call.Begin())
        return rc;
    return WithDevice(id, true, [&](Device& device, DeviceState& st) {
        const int rc = write(device, st);
        // renderVersion is bumped only when `write` succeeds and under the same state lock, so a
        // rejected value leaves the version unchanged and a holder of the lock never sees a new
        // setting with the old version.
        if (rc == HV_STATUS_OK)
            ++st.renderVersion;
        return rc;
    });
}

}  // namespace

extern "C" {

// Filters ---------------------------------------------------------------------------------------------

HVSDK_API int GetFilter(uint32_t id, bool* on)
{
    return GetBool("GetFilter", id, on, [&](Device&, DeviceState& st) {
        *on = st.filterOn;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetFilter(uint32_t id, bool on)
{
    ExportCall call("SetFilter");
    call.Id(id).Arg(on);
    // Any bool is accepted, so this succeeds on every open device and always bumps renderVersion,
    // even when the switch already had that value.
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        st.filterOn = on;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetFilterList(uint32_t id, int* count, int* types)
{
    ExportCall call("GetFilterList");
    // `types` may be null: TwoCallArray then only stores the chain length in *count, which is the
    // first call of the two-call read.
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!count)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device&, DeviceState& st) {
        // With a buffer it copies min(*count, chain size) entries and writes that number back; for
        // example, a chain of 3 read with *count 5 copies 3 and sets *count to 3, and a negative
        // *count gives BAD_ARGUMENT.
        return TwoCallArray(count, types, st.chain.data(), static_cast<int>(st.chain.size()));
    });
}

HVSDK_API int AddFilter(uint32_t id, int type)
{
    ExportCall call("AddFilter");
    call.Id(id).Arg(type);
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        // The chain holds at most 10 entries. Repeats of a type are not checked, so the same
        // filter may appear twice in the chain.
        if (!FilterKnown(type) || st.chain.size() >= 10)
            return HV_STATUS_BAD_ARGUMENT;
        st.chain.push_back(type);
        return HV_STATUS_OK;
    });
}

HVSDK_API int DeleteFilter(uint32_t id, int index)
{
    ExportCall call("DeleteFilter");
    call.Id(id).Arg(index);
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        // `index` is a position in the chain as GetFilterList reports it; erasing shifts later
        // entries down, so deleting index 0 of {a, b, c} leaves {b, c}.
        if (index < 0 || index >= static_cast<int>(st.chain.size()))
            return HV_STATUS_BAD_ARGUMENT;
        st.chain.erase(st.chain.begin() + index);
        return HV_STATUS_OK;
    });
}

HVSDK_API int ClearFilter(uint32_t id)
{
    ExportCall call("ClearFilter");
    call.Id(id);
    // Only the chain is emptied; parameters stored by SetFilterParam stay in st.params and apply
    // again when the type is added back.
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        st.chain.clear();
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetDefaultFilter(uint32_t id)
{
    ExportCall call("SetDefaultFilter");
    call.Id(id);
    return SetRendered(call, id, [&](Device& device, DeviceState& st) {
        // Always reports success, so renderVersion is bumped on every call.
        device.ApplyDefaultFilters(st);
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetFilterParam(uint32_t id, int type, int count, const float* values)
{
    ExportCall call("SetFilterParam");
    call.Id(id).Arg(type).Arg(count);
    // Values are logged only when the pointer is non-null and count is 1..10, so logging never
    // reads a count taken straight from the caller.
    const bool readable = values && count >= 1 && count <= 10;
    for (int i = 0; readable && i < count; ++i)
        call.Real(values[i]);
    // A filter takes exactly its own number of parameters.
    const bool valid = readable && FilterKnown(type) && count == FilterParamCount(type);
    // `valid` is computed before Begin but only acted on inside SetRendered, so NOT_INITIALISED,
    // faults, UNKNOWN_DEVICE and NOT_OPEN all take precedence over BAD_ARGUMENT.
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        if (!valid)
            return HV_STATUS_BAD_ARGUMENT;
        // The values are copied and checked in full before anything is stored: one non-finite
        // value rejects the whole call. Where FilterParamRange gives a range for an index, the
        // value is clamped into it, for example 1.5 becomes 1.0 under a range of 0..1.
        std::vector<float> params(values, values + count);
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(params[size_t(i)]))
                return HV_STATUS_BAD_ARGUMENT;
            float min = 0, max = 0;
            if (FilterParamRange(type, i, &min, &max))
                params[size_t(i)] = std::clamp(params[size_t(i)], min, max);
        }
        // Replaces any earlier set for this type. It is stored even when the type is not in the
        // chain.
        st.params[type] = std::move(params);
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetFilterParam(uint32_t id, int type, int* count, float* values)
{
    ExportCall call("GetFilterParam");
    if (int rc = call.Id(id).Arg(type).Begin())
        return rc;
    // The type must be known even when nothing was stored for it; an unknown type gives
    // BAD_ARGUMENT rather than an empty list.
    if (!count || !FilterKnown(type))
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device&, DeviceState& st) {
        auto it = st.params.find(type);
        // No stored parameters reads as an empty list: with a null buffer *count becomes 0, with a
        // buffer min(*count, 0) = 0 values are copied, and a negative *count with a buffer still
        // gives BAD_ARGUMENT.
        if (it == st.params.end())
            return TwoCallArray<float>(count, values, nullptr, 0);
        return TwoCallArray(count, values, it->second.data(), static_cast<int>(it->second.size()));
    });
}

HVSDK_API int HaveHardWareFilterMode(uint32_t id, bool* has)
{
    // The capability comes from the device description, not from the mutable state, so it is the
    // same for the device's whole lifetime in the table.
    return GetBool("HaveHardWareFilterMode", id, has, [&](Device& device, DeviceState&) {
        *has = device.desc.hardwareFilterMode;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetHardWareFilterMode(uint32_t id, bool on)
{
    ExportCall call("SetHardWareFilterMode");
    call.Id(id).Arg(on);
    return SetRendered(call, id, [&](Device& device, DeviceState& st) {
        // Devices without the mode report UNSUPPORTED for both set and get, and the stored switch
        // is left as it was.
        if (!device.desc.hardwareFilterMode)
            return HV_STATUS_UNSUPPORTED;
        st.hwFilterMode = on;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetHardWareFilterMode(uint32_t id, bool* on)
{
    return GetBool("GetHardWareFilterMode", id, on, [&](Device& device, DeviceState& st) {
        if (!device.desc.hardwareFilterMode)
            return HV_STATUS_UNSUPPORTED;
        *on = st.hwFilterMode;
        return HV_STATUS_OK;
    });
}

// Image settings --------------------------------------------------------------------------------------

HVSDK_API int GetMirror(uint32_t id, bool* on)
{
    return GetBool("GetMirror", id, on, [&](Device&, DeviceState& st) {
        *on = st.mirror;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetMirror(uint32_t id, bool on)
{
    ExportCall call("SetMirror");
    call.Id(id).Arg(on);
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        st.mirror = on;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetFlip(uint32_t id, bool* on)
{
    return GetBool("GetFlip", id, on, [&](Device&, DeviceState& st) {
        *on = st.flip;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetFlip(uint32_t id, bool on)
{
    ExportCall call("SetFlip");
    call.Id(id).Arg(on);
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        st.flip = on;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetIntegralTime(uint32_t id, int* us)
{
    ExportCall call("GetIntegralTime");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!us)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device&, DeviceState& st) {
        *us = st.integrationUs;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetIntegralTime(uint32_t id, int us)
{
    ExportCall call("SetIntegralTime");
    call.Id(id).Arg(us);
    return SetRendered(call, id, [&](Device&, DeviceState& st) {
        int min = 0, max = 0;
        // The accepted bounds, inclusive, depend on the depth resolution code in the state at the
        // time of the call.
        IntegrationRange(st.depthCode, &min, &max);
        if (us < min || us > max)
            return HV_STATUS_BAD_ARGUMENT;
        st.integrationUs = us;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetIntegralTimeRange(uint32_t id, int depthResolutionCode, int* min, int* max)
{
    ExportCall call("GetIntegralTimeRange");
    if (int rc = call.Id(id).Arg(depthResolutionCode).Begin())
        return rc;
    if (!min || !max)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device& device, DeviceState&) {
        // Any code in the device's depth list may be queried, not only the one in use; a code
        // outside the list gives BAD_ARGUMENT.
        if (!device.InDepthList(depthResolutionCode))
            return HV_STATUS_BAD_ARGUMENT;
        IntegrationRange(depthResolutionCode, min, max);
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetDistanceMeasureRange(uint32_t id, int* min, int* max)
{
    ExportCall call("GetDistanceMeasureRange");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!min || !max)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device& device, DeviceState&) {
        *min = device.desc.measureMin;
        *max = device.desc.measureMax;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetDistanceUserRange(uint32_t id, int* min, int* max)
{
    ExportCall call("GetDistanceUserRange");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!min || !max)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device&, DeviceState& st) {
        *min = st.userMin;
        *max = st.userMax;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetDistanceUserRange(uint32_t id, int min, int max)
{
    ExportCall call("SetDistanceUserRange");
    call.Id(id).Arg(min).Arg(max);
    return SetRendered(call, id, [&](Device& device, DeviceState& st) {
        // The user range must lie inside the description's measure range with min <= max, so an
        // empty range is allowed: with a measure range of 100..3000, (500, 400) is rejected and
        // (500, 500) is accepted.
        if (min < device.desc.measureMin || min > max || max > device.desc.measureMax)
            return HV_STATUS_BAD_ARGUMENT;
        st.userMin = min;
        st.userMax = max;
        return HV_STATUS_OK;
    });
}

HVSDK_API int IsFrameRateEnabled(uint32_t id, bool* enabled)
{
    return GetBool("IsFrameRateEnabled", id, enabled, [&](Device& device, DeviceState&) {
        *enabled = device.desc.frameRateEnabled;
        return HV_STATUS_OK;
    });
}

HVSDK_API int GetFrameRate(uint32_t id, int* fps)
{
    ExportCall call("GetFrameRate");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!fps)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device&, DeviceState& st) {
        *fps = st.frameRate;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetFrameRate(uint32_t id, int fps)
{
    ExportCall call("SetFrameRate");
    if (int rc = call.Id(id).Arg(fps).Begin())
        return rc;
    // Unlike the setters above, this does not go through SetRendered: renderVersion is not bumped,
    // and Wake is called after the rate is stored, still under the state lock. UNSUPPORTED is
    // checked before the range, so a device without the feature reports it even for fps 0.
    return WithDevice(id, true, [&](Device& device, DeviceState& st) {
        if (!device.desc.frameRateEnabled)
            return HV_STATUS_UNSUPPORTED;
        if (fps < 1 || fps > 30)
            return HV_STATUS_BAD_ARGUMENT;
        st.frameRate = fps;
        device.Wake();
        return HV_STATUS_OK;
    });
}

// Trigger and time synchronisation --------------------------------------------------------------------

HVSDK_API int GetTriggerMode(uint32_t id, int* mode)
{
    ExportCall call("GetTriggerMode");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!mode)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device&, DeviceState& st) {
        *mode = st.triggerMode;
        return HV_STATUS_OK;
    });
}

HVSDK_API int SetTriggerMode(uint32_t id, int mode)
{
    ExportCall call("SetTriggerMode");
    if (int rc = call.Id(id).Arg(mode).Begin())
        return rc;
    return WithDevice(id, true, [&](Device& device, DeviceState& st) {
        // The range is checked before the capability: mode 3 gives BAD_ARGUMENT on any device,
        // mode 1 or 2 gives UNSUPPORTED without trigger support, and mode 0 is accepted
        // everywhere. Pending triggers are cleared on every successful set, even when the mode is
        // unchanged.
        if (mode < 0 || mode > 2)
            return HV_STATUS_BAD_ARGUMENT;
        if (mode != 0 && !device.desc.trigger)
            return HV_STATUS_UNSUPPORTED;
        st.triggerMode = mode;
        st.pendingTriggers = 0;
        device.Wake();
        return HV_STATUS_OK;
    });
}

HVSDK_API int SendTriggerSignal(uint32_t id)
{
    ExportCall call("SendTriggerSignal");
    if (int rc = call.Id(id).Begin())
        return rc;
    // Only absence from the table is checked here, with no state lock taken; every other status
    // comes from device->Trigger.
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->Trigger(2) : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API int SetSyncMode(int mode, int reserved)
{
    ExportCall call("SetSyncMode");
    if (int rc = call.Arg(mode).Arg(reserved).Begin())
        return rc;
    // `reserved` is logged but never checked. The mode is library-wide, stored atomically without
    // any device or table lock.
    if (mode != 0 && mode != 1)
        return HV_STATUS_BAD_ARGUMENT;
    Library::Instance().syncMode = mode;
    return HV_STATUS_OK;
}

HVSDK_API int GetSyncMode(int* mode)
{
    ExportCall call("GetSyncMode");
    if (int rc = call.Begin())
        return rc;
    if (!mode)
        return HV_STATUS_BAD_ARGUMENT;
    *mode = Library::Instance().syncMode.load();
    return HV_STATUS_OK;
}

// The time server is a flag: the simulation opens no socket.
HVSDK_API int StartNTPServer(void)
{
    ExportCall call("StartNTPServer");
    if (int rc = call.Begin())
        return rc;
    // Only the flag changes, so repeated starts or stops always succeed.
    Library::Instance().ntpRunning = true;
    return HV_STATUS_OK;
}

HVSDK_API int StopNTPServer(void)
{
    ExportCall call("StopNTPServer");
    if (int rc = call.Begin())
        return rc;
    Library::Instance().ntpRunning = false;
    return HV_STATUS_OK;
}

}  // extern "C"
