// Exports of HalvorenSim.h: the controls that shape the simulation. They work whether or not the
// library is initialised and are not written to the call log.
#include "SimLibrary.h"

#include <set>

using namespace hvsim;

namespace {

// Accepts image sides from 1 to 16384 pixels; zero, negative and larger values make GetIntrinsics
// return HV_STATUS_BAD_ARGUMENT.
bool SideOk(int v)
{
    return v > 0 && v <= 16384;
}

}  // namespace

extern "C" {

// Resets the library while holding the gate from EnterShared, as the device controls below do.
HVSDK_API void HVSim_Reset(void)
{
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    lib.Reset();
}

HVSDK_API int HVSim_GetDefaultDevices(int* count, HvSimDeviceDesc* descs)
{
    // The list is built anew on each call, so the array handed to TwoCallArray lives only for this
    // call.
    const std::vector<HvSimDeviceDesc> defaults = DefaultDevices();
    return TwoCallArray(count, descs, defaults.data(), static_cast<int>(defaults.size()));
}

HVSDK_API int HVSim_SetDevices(int count, const HvSimDeviceDesc* descs)
{
    // The list holds 0 to 64 descriptions; a null pointer is accepted only with count 0, which
    // hands SetDevices an empty list.
    if (count < 0 || count > 64 || (count > 0 && !descs))
        return HV_STATUS_BAD_ARGUMENT;
    // Every description is validated and every id checked for repeats before the library is
    // touched, so a refused list leaves the current devices as they were; two entries with id 7
    // fail on the second insert.
    std::set<uint32_t> ids;
    for (int i = 0; i < count; ++i)
        if (ValidateDesc(descs[i], nullptr) != HV_STATUS_OK || !ids.insert(descs[i].id).second)
            return HV_STATUS_BAD_ARGUMENT;
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    return lib.SetDevices(std::vector<HvSimDeviceDesc>(descs, descs + count));
}

// The fault controls forward straight to the library's fault table, with no gate and no device
// lookup, so they can be set for an id that has no device yet.
HVSDK_API void HVSim_FailNext(const char* function, uint32_t id, int times, int code)
{
    Library::Instance().faults.FailNext(function, id, times, code);
}

HVSDK_API void HVSim_FailAlways(const char* function, uint32_t id, int code)
{
    Library::Instance().faults.FailAlways(function, id, code);
}

HVSDK_API void HVSim_FailChunk(const char* function, uint32_t id, uint32_t offset, int times,
                               int code)
{
    Library::Instance().faults.FailChunk(function, id, offset, times, code);
}

HVSDK_API void HVSim_HoldCalls(const char* function, bool hold)
{
    Library::Instance().faults.Hold(function, hold);
}

HVSDK_API void HVSim_LimitFileWrites(int64_t bytes)
{
    Library::Instance().faults.LimitFileWrites(bytes);
}

HVSDK_API void HVSim_FailTemporaryFileRemoval(bool fail)
{
    Library::Instance().faults.FailTemporaryRemoval(fail);
}

HVSDK_API void HVSim_ClearFaults(void)
{
    Library::Instance().faults.Clear();
}

HVSDK_API int HVSim_LoseDevice(uint32_t id)
{
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    std::shared_ptr<Device> device = lib.Find(id);
    // Lose returns false for a device that is already lost, so a second call reports
    // HV_STATUS_UNKNOWN_DEVICE and posts no second event.
    if (!device || !device->Lose())
        return HV_STATUS_UNKNOWN_DEVICE;
    // Posted with no lock held; the event thread calls the observers.
    lib.events.Post(id);
    return HV_STATUS_OK;
}

HVSDK_API int HVSim_RestoreDevice(uint32_t id)
{
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    std::shared_ptr<Device> device = lib.Find(id);
    if (!device)
        return HV_STATUS_UNKNOWN_DEVICE;
    // Restore's result is ignored, so restoring a device that is not lost still returns
    // HV_STATUS_OK.
    device->Restore();
    return HV_STATUS_OK;
}

HVSDK_API void HVSim_WaitEvents(void)
{
    Library::Instance().events.Flush();
}

HVSDK_API int HVSim_SetManualFrames(uint32_t id, bool manual)
{
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    std::shared_ptr<Device> device = lib.Find(id);
    if (!device)
        return HV_STATUS_UNKNOWN_DEVICE;
    {
        // The flag is written under stateMutex, which ProducerLoop holds while it reads it; Wake
        // runs only after the lock is released.
        std::lock_guard<std::mutex> lock(device->stateMutex);
        device->state.manualFrames = manual;
    }
    device->Wake();
    return HV_STATUS_OK;
}

HVSDK_API int HVSim_PushFrame(uint32_t id, int count, const HvSimFrameEntry* entries)
{
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    std::shared_ptr<Device> device = lib.Find(id);
    return device ? device->Push(count, entries) : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API int HVSim_HardwareTrigger(uint32_t id)
{
    Library& lib = Library::Instance();
    auto gate = lib.EnterShared();
    std::shared_ptr<Device> device = lib.Find(id);
    // Trigger(1) counts the trigger only while the device's trigger mode is 1; in any other mode,
    // or with no stream running, it returns HV_STATUS_BUSY.
    return device ? device->Trigger(1) : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API uint64_t HVSim_FramesProduced(uint32_t id)
{
    // Looked up without the gate; an unknown id yields 0, the same as a device that has produced
    // nothing.
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->FramesProduced() : 0;
}

HVSDK_API void HVSim_SetSeed(uint64_t seed)
{
    Library::Instance().seed = seed;
}

HVSDK_API bool HVSim_IsNTPServerRunning(void)
{
    return Library::Instance().ntpRunning.load();
}

HVSDK_API int HVSim_GetSyncMode(void)
{
    return Library::Instance().syncMode.load();
}

HVSDK_API int HVSim_GetIntrinsics(uint32_t id, int camera, int width, int height, double* fx,
                                  double* fy, double* cx, double* cy, double* k1, double* k2)
{
    // camera 0 selects the depth intrinsics and 1 the colour ones; width and height are passed on
    // to Depth or Color.
    if ((camera != 0 && camera != 1) || !SideOk(width) || !SideOk(height) || !fx || !fy || !cx ||
        !cy || !k1 || !k2)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    if (!device)
        return HV_STATUS_UNKNOWN_DEVICE;
    const CameraOptics& optics = device->camera->Optics();
    const Intrinsics in = camera == 0 ? optics.Depth(width, height) : optics.Color(width, height);
    *fx = in.fx;
    *fy = in.fy;
    *cx = in.cx;
    *cy = in.cy;
    *k1 = in.k1;
    *k2 = in.k2;
    return HV_STATUS_OK;
}

HVSDK_API int HVSim_GetExtrinsics(uint32_t id, double* rotation9, double* translation3)
{
    if (!rotation9 || !translation3)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    if (!device)
        return HV_STATUS_UNKNOWN_DEVICE;
    const CameraOptics& optics = device->camera->Optics();
    // rotation9 receives nine values and translation3 three, in the order the optics store them.
    for (int i = 0; i < 9; ++i)
        rotation9[i] = optics.rotation[i];
    for (int i = 0; i < 3; ++i)
        translation3[i] = optics.translation[i];
    return HV_STATUS_OK;
}

HVSDK_API void HVSim_ClearCallLog(void)
{
    Library::Instance().log.Clear();
}

HVSDK_API int HVSim_GetCallLog(int* len, char* buf)
{
    return TwoCallText(len, buf, Library::Instance().log.Text());
}

HVSDK_API void HVSim_SetLogFrameCalls(bool on)
{
    Library::Instance().logFrameCalls = on;
}

}  // extern "C"
