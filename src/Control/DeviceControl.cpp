// Lifecycle, discovery, opening, closing, the lost-device event and the readers.
#include "DeviceControl.h"

#include "DeviceControlState.h"
#include "DeviceFilterDefaults.h"
#include "FrameSaveTask.h"
#include "LogEvent.h"
#include "ThreadPool.h"

#include <QThreadPool>

#include <algorithm>
#include <cstddef>
#include <cstring>

// The controller reads these library records byte for byte; a layout change must not compile.
static_assert(sizeof(SdkDeviceRecord) == 52, "SdkDeviceRecord is 52 bytes");
// Offsets are checked as well as sizes: a reordered field would keep the size but move the bytes
// the library reads and writes.
static_assert(offsetof(SdkDeviceRecord, id) == 0 && offsetof(SdkDeviceRecord, type) == 4 &&
                  offsetof(SdkDeviceRecord, ipv4) == 48,
              "SdkDeviceRecord offsets");
// fParams occupies the 40 bytes from offset 4 up to nParamCount at 44.
static_assert(sizeof(SdkFilterEntry) == 48, "SdkFilterEntry is 48 bytes");
static_assert(offsetof(SdkFilterEntry, fParams) == 4 && offsetof(SdkFilterEntry, nParamCount) == 44,
              "SdkFilterEntry offsets");
// An odd total of 507 bytes with members at offsets 21, 22 and 23 leaves no padding. filters spans
// 480 bytes (503 − 23), ten times the 48-byte SdkFilterEntry.
static_assert(sizeof(SdkConfiguration) == 507, "SdkConfiguration is 507 bytes");
static_assert(offsetof(SdkConfiguration, nDepthResolutionCode) == 4 &&
                  offsetof(SdkConfiguration, nRgbResolutionCode) == 8 &&
                  offsetof(SdkConfiguration, nFrameRate) == 12 &&
                  offsetof(SdkConfiguration, nIntegralTime) == 16 &&
                  offsetof(SdkConfiguration, bMirror) == 20 &&
                  offsetof(SdkConfiguration, bFlip) == 21 &&
                  offsetof(SdkConfiguration, bFilterOn) == 22 &&
                  offsetof(SdkConfiguration, filters) == 23 &&
                  offsetof(SdkConfiguration, nFilterCount) == 503,
              "SdkConfiguration offsets");
// SdkEventInfo puts its data pointer at offset 4 of 12 bytes, which fits only with 8-byte pointers
// and no padding.
static_assert(sizeof(void*) == 8, "the library records assume 8-byte pointers");
static_assert(sizeof(SdkEventInfo) == 12 && offsetof(SdkEventInfo, data) == 4, "SdkEventInfo");
static_assert(sizeof(SdkFrameInfo) == 12 && offsetof(SdkFrameInfo, frameType) == 0 &&
                  offsetof(SdkFrameInfo, height) == 4 && offsetof(SdkFrameInfo, width) == 8,
              "SdkFrameInfo");
static_assert(sizeof(SdkFrameData) == 28 && offsetof(SdkFrameData, infos) == 4 &&
                  offsetof(SdkFrameData, payload) == 12 &&
                  offsetof(SdkFrameData, payloadBytes) == 20,
              "SdkFrameData");
static_assert(sizeof(AIDetectionBox) == 40 && offsetof(AIDetectionBox, label) == 4 &&
                  offsetof(AIDetectionBox, x1) == 20 && offsetof(AIDetectionBox, x2) == 24 &&
                  offsetof(AIDetectionBox, y1) == 28 && offsetof(AIDetectionBox, y2) == 32,
              "AIDetectionBox");
// boxes spans 2560 bytes from offset 8 to 2568, room for 64 of the 40-byte AIDetectionBox records.
static_assert(sizeof(AIDetectionList) == 2568 && offsetof(AIDetectionList, count) == 4 &&
                  offsetof(AIDetectionList, boxes) == 8,
              "AIDetectionList");
// 12 bytes per point, so a buffer of n points is 12 × n bytes.
static_assert(sizeof(XyzPoint) == 12, "XyzPoint");

namespace {

// Thread count of the frame-save pool the constructor creates.
constexpr int kWriterThreads = 4;

// The instance is held in a unique_ptr behind a mutex, not in a function-local static, so
// ResetForTests can destroy it and a later GetInstance can build a new one.
struct InstanceHolder {
    std::mutex mutex;
    std::unique_ptr<DeviceControl> instance;
};

InstanceHolder& Holder()
{
    static InstanceHolder holder;
    return holder;
}

// Two-call text read: length with a null buffer, then the text. The text ends at its first zero
// byte and never runs past the length the first call gave.
template <typename ReadFn>
int ReadText(ReadFn&& read, std::string& out)
{
    // A failed length call, or a length below 1, returns 1 and leaves out unchanged.
    int len = 0;
    if (read(&len, nullptr) != 0 || len < 1)
        return 1;
    std::vector<char> buf(static_cast<size_t>(len), '\0');
    // filled passes the buffer size in; its value after the call is not used, because strnlen
    // bounds the text instead.
    int filled = len;
    if (read(&filled, buf.data()) != 0)
        return 1;
    // strnlen stops at the first zero byte or at len. For len 8 and a buffer holding "abc" then
    // zeros, out is "abc"; with no zero byte at all, all 8 bytes are kept.
    out.assign(buf.data(), strnlen(buf.data(), buf.size()));
    return 0;
}

// Two-call read of an int list. Fails on a failed call or a count below 1.
template <typename ReadFn>
int ReadInts(ReadFn&& read, std::vector<int>& out)
{
    int count = 0;
    if (read(&count, nullptr) != 0 || count < 1)
        return 1;
    std::vector<int> values(static_cast<size_t>(count), 0);
    int filled = count;
    if (read(&filled, values.data()) != 0)
        return 1;
    // The count written back is clamped to 0..count. A report of 12 for a 10-slot buffer keeps 10
    // values, and a negative report keeps none.
    values.resize(static_cast<size_t>(std::clamp(filled, 0, count)));
    out = std::move(values);
    return 0;
}

// Width of the entry chosen as the current resolution at opening; 0 takes the first entry.
uint32_t PreferredWidth(int32_t deviceType)
{
    // Types 1 and 2 prefer the 320-wide entry; 3, 4, 6 and 7 prefer the 640-wide one; type 5 and
    // unknown types take 0.
    switch (deviceType) {
    case 1:
    case 2: return 320;
    case 3:
    case 4:
    case 6:
    case 7: return 640;
    default: return 0;
    }
}

}  // namespace

// Each entry is a filter type and its values, applied in this order by OpenDevice. Types 6 and 7
// lead with filter type 11 where the others lead with 2, and the default list equals that of types
// 1 and 2.
std::vector<DefaultFilter> DefaultFilters(int32_t deviceType)
{
    switch (deviceType) {
    case 1:
    case 2: return {{2, {20}}, {1, {3, 1}}, {3, {150}}, {4, {100, 100}}, {8, {3}}};
    case 3: return {{2, {8}}, {1, {3, 1}}, {3, {40}}, {4, {40, 150}}, {8, {3}}};
    case 4: return {{2, {12}}, {1, {3, 1}}, {3, {100}}, {4, {40, 100}}, {8, {3}}};
    case 6:
    case 7: return {{11, {64}}, {1, {3, 1}}, {3, {150}}, {4, {100, 100}}, {8, {3}}};
    default:  // type 5 and any other type
        return {{2, {20}}, {1, {3, 1}}, {3, {150}}, {4, {100, 100}}, {8, {3}}};
    }
}

// Lifecycle ---------------------------------------------------------------------------------------

DeviceControl* DeviceControl::GetInstance()
{
    // Creation happens under the holder mutex, so threads that race on the first call get one
    // instance. The pointer stays valid until ResetForTests or process exit.
    InstanceHolder& holder = Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    if (!holder.instance)
        holder.instance.reset(new DeviceControl());
    return holder.instance.get();
}

void DeviceControl::ResetForTests()
{
    // The instance is moved out under the lock and destroyed after it is released, so its
    // destructor (waiting for tasks, shutting down the library) runs without the holder mutex; a
    // GetInstance in the meantime builds a new instance.
    std::unique_ptr<DeviceControl> old;
    {
        InstanceHolder& holder = Holder();
        std::lock_guard<std::mutex> lock(holder.mutex);
        old = std::move(holder.instance);
    }
    old.reset();
}

DeviceControl::DeviceControl()
    : QObject(nullptr),
      m_devices(std::make_unique<DeviceMaps>()),
      m_saves(std::make_unique<SaveState>()),
      m_threadPool(std::make_unique<ThreadPool<FrameSaveTask>>(kWriterThreads)),
      m_acquisitionPool(std::make_unique<QThreadPool>())
{
    // sig_device_state and sig_update_param_widget may be queued from the first emission on.
    RegisterDeviceParamMetaTypes();
    // Grown by one thread per streaming device (StartStreaming).
    m_acquisitionPool->setMaxThreadCount(1);
    // The destructor undoes these two steps in reverse order: UnRegisterEventObserver, then
    // UnInitSDK.
    InitSDK();
    RegisterEventObserver(this);
}

DeviceControl::~DeviceControl()
{
    // No acquisition task may outlive what it uses: the frame sets, the maps, the library. One
    // that is late is waited for all the same, since freeing under it would crash.
    if (!StopAllTasks(kTaskStopTimeoutMs)) {
        LOG_ERROR << "acquisition tasks did not stop within " << kTaskStopTimeoutMs
                  << " ms; waiting for them";
        m_acquisitionPool->waitForDone();
    }
    {
        // Lock order here is m_deviceMutex, then each frame set's own pMutex.
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        for (auto& entry : m_devices->mapFrameSet) {
            FrameSet& frameSet = entry.second;
            if (frameSet.pMutex) {
                std::lock_guard<std::mutex> setLock(*frameSet.pMutex);
                frameSet.mapFrameData.clear();
            }
            frameSet.mapFrameData.clear();
        }
        m_devices->mapFrameSet.clear();
        m_devices->mapOutputBuffers.clear();
    }
    UnRegisterEventObserver(this);
    UnInitSDK();
    // The writers report finished save requests through this object's signal: they are joined
    // while it is whole.
    m_threadPool.reset();
}

// Returns 0 with strVersion filled, or 1 on a failed call or a length below 1, with strVersion
// untouched.
int DeviceControl::GetSDKVersion(std::string& strVersion)
{
    return ReadText([](int* len, char* buf) { return ::GetSDKVersion(len, buf); }, strVersion);
}

// Conversions -------------------------------------------------------------------------------------

int32_t DeviceControl::ToDeviceType(int32_t sdkType)
{
    // Types 1 to 7 pass through unchanged; anything else becomes 0, which PreferredWidth and
    // DefaultFilters take as their default case.
    return sdkType >= 1 && sdkType <= 7 ? sdkType : 0;
}

int32_t DeviceControl::ToSdkDeviceType(int32_t type)
{
    return type >= 1 && type <= 7 ? type : 0;
}

int DeviceControl::ToSdkStreamType(int type)
{
    // Stream types 1..7 share their numbers with the library; STREAM_RGBDAI is the only value
    // translated, and anything else becomes 0.
    if (type >= 1 && type <= 7)
        return type;
    return type == STREAM_RGBDAI ? HV_STREAM_RGBDAI : 0;
}

void DeviceControl::ResolutionToSize(ResolutionInfo& resolution)
{
    // A code with no case here (0, or above 6) leaves nWidth and nHeight untouched.
    switch (resolution.nCode) {
    case 1:
        resolution.nWidth = 320;
        resolution.nHeight = 240;
        break;
    case 2:
        resolution.nWidth = 640;
        resolution.nHeight = 480;
        break;
    case 3:
        resolution.nWidth = 960;
        resolution.nHeight = 540;
        break;
    case 4:
        resolution.nWidth = 1920;
        resolution.nHeight = 1080;
        break;
    case 5:
        resolution.nWidth = 1600;
        resolution.nHeight = 1200;
        break;
    case 6:
        resolution.nWidth = 800;
        resolution.nHeight = 600;
        break;
    default: break;
    }
}

// Discovery ---------------------------------------------------------------------------------------

ErrorCode DeviceControl::FindDevice(std::vector<DeviceInfo>& list)
{
    {
        // The previous lists are dropped before the search, so a failed search leaves no devices
        // listed rather than the old ones. Frame sets and output buffers of earlier devices are
        // kept.
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_devices->vecDeviceInfo.clear();
        m_devices->mapDeviceInfo.clear();
        m_devices->vecSdkDevices.clear();
    }
    m_vecDeviceId.clear();

    // First call for the count, second to fill records; a count of 0 or less gives EC_NO_DEVICE
    // rather than EC_FAILED.
    int count = 0;
    if (::FindDevice(&count, nullptr) != 0)
        return EC_FAILED;
    if (count <= 0)
        return EC_NO_DEVICE;
    std::vector<SdkDeviceRecord> records(static_cast<size_t>(count), SdkDeviceRecord{});
    int filled = count;
    if (::FindDevice(&filled, records.data()) != 0)
        return EC_FAILED;
    // Clamped as in ReadInts: if the second call reports fewer devices than the first, only those
    // are kept.
    records.resize(static_cast<size_t>(std::clamp(filled, 0, count)));

    std::vector<DeviceInfo> found;
    for (const SdkDeviceRecord& record : records) {
        DeviceInfo info;
        info.nId = record.id;
        info.nType = ToDeviceType(record.type);
        info.nIp = record.ipv4;
        found.push_back(info);
    }
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_devices->vecSdkDevices = records;
        m_devices->vecDeviceInfo = found;
        for (const DeviceInfo& info : found) {
            m_devices->mapDeviceInfo[info.nId] = info;
            // Each found device gets a frame set with its own mutex and an output-buffer entry
            // now, so AcquireFrameSet and AcquireOutputBuffers find them in place.
            FrameSet& frameSet = m_devices->mapFrameSet[info.nId];
            if (!frameSet.pMutex)
                frameSet.pMutex = std::make_shared<std::mutex>();
            m_devices->mapOutputBuffers[info.nId];
        }
    }
    // Only the devices found are the controller's list; whatever the caller passed in stays
    // the caller's.
    list.insert(list.end(), found.begin(), found.end());
    // m_vecDeviceId is rebuilt in the order the library listed the devices.
    for (const DeviceInfo& info : found)
        m_vecDeviceId.push_back(info.nId);
    return EC_SUCCESS;
}

// Unlike FindDevice, which appends, this replaces list with a copy taken under the lock.
void DeviceControl::GetDeviceList(std::vector<DeviceInfo>& list)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    list = m_devices->vecDeviceInfo;
}

// Opening and closing -----------------------------------------------------------------------------

ErrorCode DeviceControl::OpenDevice(uint32_t nDeviceId)
{
    // Id 0 is refused before any look-up; an id missing from the last FindDevice, or erased by a
    // lost-device event, gives EC_FAILED.
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    DeviceInfo info;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        auto it = m_devices->mapDeviceInfo.find(nDeviceId);
        if (it == m_devices->mapDeviceInfo.end())
            return EC_FAILED;
        info = it->second;
    }

    // Only id and type are set in the record given to the library; every other field stays zero.
    SdkDeviceRecord record{};
    record.id = nDeviceId;
    record.type = ToSdkDeviceType(info.nType);
    if (::OpenDevice(&record) != 0)
        return EC_FAILED;
    ::SetDefaultFilter(nDeviceId);

    DeviceParam param;
    param.devInfo = info;
    struct Read {
        int (DeviceControl::*read)(DeviceParam&);
        ErrorCode failure;
    };
    // The reads run in this order and the first failure returns its code without storing param.
    // The last three share EC_READ_CAPABILITY, so that code does not say which one failed.
    static const Read reads[] = {
        {&DeviceControl::ReadDeviceSN, EC_READ_SN},
        {&DeviceControl::ReadDeviceHWVersion, EC_READ_HW_VERSION},
        {&DeviceControl::ReadSupportFrameTypes, EC_READ_SUPPORT},
        {&DeviceControl::ReadFilter, EC_READ_FILTER},
        {&DeviceControl::ReadMirror, EC_READ_MIRROR},
        {&DeviceControl::ReadFlip, EC_READ_FLIP},
        {&DeviceControl::ReadDistanceMeasureRange, EC_READ_MEASURE_RANGE},
        {&DeviceControl::ReadDistanceUserRange, EC_READ_USER_RANGE},
        {&DeviceControl::ReadFilterList, EC_READ_CAPABILITY},
        {&DeviceControl::ReadHaveHardWareFilterMode, EC_READ_CAPABILITY},
        {&DeviceControl::ReadFrameRateEnabled, EC_READ_CAPABILITY},
    };
    for (const Read& step : reads) {
        if ((this->*step.read)(param) != 0)
            return step.failure;
    }
    // The frame rate is read only when the device reports it enabled, and the trigger mode only
    // for type 7. Their results are not checked: a failed read leaves those fields as they were.
    if (param.bFrameRateEnabled)
        ReadFrameRate(param);
    if (info.nType == 7)
        ReadTriggerMode(param);

    // Defaults for the device type replace any values stored for the same filter type in
    // mapFilterParams, and each is sent to the device as well.
    for (const DefaultFilter& filter : DefaultFilters(info.nType)) {
        param.mapFilterParams[filter.nType] = filter.values;
        SetFilterParam(nDeviceId, filter.nType, static_cast<int>(filter.values.size()),
                       filter.values.data(), false);
    }
    // Mapping mode is keyed by the device's own id inside its param; GetFrameParams reads it with
    // the same key.
    param.mapMappingMode[nDeviceId] = true;

    // The camera was just reset to its defaults, so an earlier record (say from before a
    // firmware update) no longer describes it: the new record replaces it.
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    m_devices->mapDeviceParam[nDeviceId] = std::move(param);
    return EC_SUCCESS;
}

ErrorCode DeviceControl::CloseDevice(uint32_t nDeviceId, bool bSignal)
{
    // Only ids in mapDeviceInfo are closed. A device erased by OnEvent gives
    // EC_CLOSE_UNKNOWN_DEVICE, and mapDeviceParam is kept on a successful close.
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        if (m_devices->mapDeviceInfo.find(nDeviceId) == m_devices->mapDeviceInfo.end())
            return EC_CLOSE_UNKNOWN_DEVICE;
    }
    if (::CloseDevice(nDeviceId) != 0)
        return EC_FAILED;
    // When bSignal is set, sig_device_state(id, false) is emitted from the calling thread, only
    // after the library call succeeds.
    if (bSignal)
        emit sig_device_state(static_cast<int>(nDeviceId), false);
    return EC_SUCCESS;
}

ErrorCode DeviceControl::GetDeviceParam(uint32_t nDeviceId, DeviceParam& param)
{
    // Returns a copy made under m_deviceMutex; EC_FAILED when the device was never opened or has
    // since been lost.
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    auto it = m_devices->mapDeviceParam.find(nDeviceId);
    if (it == m_devices->mapDeviceParam.end())
        return EC_FAILED;
    param = it->second;
    return EC_SUCCESS;
}

StreamType DeviceControl::GetCurrentStreamType(uint32_t nDeviceId)
{
    // The reverse of ToSdkStreamType: 1..7 unchanged, the library's RGBDAI value to STREAM_RGBDAI,
    // anything else STREAM_NONE.
    auto convert = [](int sdkType) -> StreamType {
        if (sdkType >= 1 && sdkType <= 7)
            return static_cast<StreamType>(sdkType);
        return sdkType == HV_STREAM_RGBDAI ? STREAM_RGBDAI : STREAM_NONE;
    };
    if (nDeviceId != 0)
        return convert(::GetCurrentStreamType(nDeviceId));

    // With id 0, the devices of the last FindDevice are asked in list order and the first one
    // streaming answers. The list is copied first, so no lock is held during the library calls.
    std::vector<DeviceInfo> devices;
    GetDeviceList(devices);
    for (const DeviceInfo& device : devices) {
        StreamType type = convert(::GetCurrentStreamType(device.nId));
        if (type != STREAM_NONE)
            return type;
    }
    return STREAM_NONE;
}

void DeviceControl::OnEvent(unsigned int eventType, SdkEventInfo* info)
{
    // Only the device-lost event is handled. Its data begins with the 32-bit device id, copied
    // with memcpy so the pointer needs no particular alignment.
    if (eventType != HV_EVENT_DEVICE_LOST || !info)
        return;
    void* data = info->data;
    if (!data)
        return;
    uint32_t nDeviceId = 0;
    std::memcpy(&nDeviceId, data, sizeof(nDeviceId));
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        // An existing flag is set through its shared pointer, so every holder of that pointer sees
        // true; with no flag yet, one is created already set.
        std::shared_ptr<std::atomic<bool>>& flag = m_devices->mapStopFlag[nDeviceId];
        if (flag)
            flag->store(true);
        else
            flag = std::make_shared<std::atomic<bool>>(true);
        // After these erasures GetDeviceParam fails and OpenDevice and CloseDevice treat the id as
        // unknown until the next FindDevice; frame set, output buffers and recorded stream type
        // stay.
        m_devices->mapDeviceParam.erase(nDeviceId);
        m_devices->mapDeviceInfo.erase(nDeviceId);
    }
    // An id of 0, or one that is negative as int32 (0x80000000 and above), is not signalled, since
    // sig_device_state takes an int.
    if (static_cast<int32_t>(nDeviceId) > 0)
        emit sig_device_state(static_cast<int>(nDeviceId), false);
}

// Readers -----------------------------------------------------------------------------------------

int DeviceControl::ReadDeviceSN(DeviceParam& param)
{
    // Each reader takes the id from param.devInfo, returns 0 on success, and writes its fields of
    // param only when the library call succeeds.
    const uint32_t id = param.devInfo.nId;
    if (id == 0)
        return EC_INVALID_DEVICE;
    return ReadText([id](int* len, char* buf) { return ::GetDeviceSN(id, len, buf); }, param.strSN);
}

int DeviceControl::ReadDeviceHWVersion(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    if (id == 0)
        return EC_INVALID_DEVICE;
    return ReadText([id](int* len, char* buf) { return ::GetDeviceHWVersion(id, len, buf); },
                    param.strHWVersion);
}

int DeviceControl::ReadSupportFrameTypes(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    std::vector<int> supportTypes;
    // A failed or empty support list fails the read; support types other than depth, RGB and RGB-D
    // are ignored.
    if (ReadInts([id](int* count,
                      int* types) { return ::QueryDeviceSupportFrameType(id, count, types); },
                 supportTypes) != 0)
        return EC_FAILED;

    // A std::set drops duplicate kinds and orders them, so each kind is queried once.
    std::set<ResolutionKind> kinds;
    for (int supportType : supportTypes) {
        if (supportType == HV_SUPPORT_DEPTH)
            kinds.insert(RESOLUTION_KIND_DEPTH);
        else if (supportType == HV_SUPPORT_RGB)
            kinds.insert(RESOLUTION_KIND_RGB);
        else if (supportType == HV_SUPPORT_RGBD)
            kinds.insert(RESOLUTION_KIND_RGBD);
    }
    // Only the supported lists are cleared; mapCurrentResolution keeps any entry for a kind that
    // is skipped below.
    param.mapSupportedResolutions.clear();
    const uint32_t preferredWidth = PreferredWidth(param.devInfo.nType);
    for (ResolutionKind kind : kinds) {
        std::vector<ResolutionInfo> list;
        // A kind whose resolution query fails is skipped, and the read still returns success.
        if (ReadSupportResolution(id, kind, list) != 0)
            continue;
        param.mapSupportedResolutions[kind] = list;
        for (const ResolutionInfo& resolution : list) {
            // The first entry of the preferred width becomes current. For type 1 with list {code 2
            // → 640, code 1 → 320}, code 1 is chosen. If no entry matches, the kind gets no
            // current resolution.
            if (preferredWidth == 0 || resolution.nWidth == preferredWidth) {
                param.mapCurrentResolution[kind] = resolution;
                break;
            }
        }
    }
    return EC_SUCCESS;
}

int DeviceControl::ReadSupportResolution(uint32_t nDeviceId, int nKind,
                                         std::vector<ResolutionInfo>& list)
{
    int supportType = 0;
    switch (nKind) {
    case RESOLUTION_KIND_DEPTH: supportType = HV_SUPPORT_DEPTH; break;
    case RESOLUTION_KIND_RGB: supportType = HV_SUPPORT_RGB; break;
    case RESOLUTION_KIND_RGBD: supportType = HV_SUPPORT_RGBD; break;
    default: return EC_INVALID_RESOLUTION_KIND;
    }
    std::vector<int> codes;
    if (ReadInts(
            [nDeviceId, supportType](int* count, int* values) {
                return ::QueryDeviceSupportResolution(nDeviceId, supportType, count, values);
            },
            codes) != 0)
        return EC_FAILED;
    // list is cleared only after a successful query. Every code is kept, even one ResolutionToSize
    // has no size for.
    list.clear();
    for (int code : codes) {
        ResolutionInfo resolution;
        resolution.nCode = static_cast<uint32_t>(code);
        ResolutionToSize(resolution);
        list.push_back(resolution);
    }
    return EC_SUCCESS;
}

namespace {
// Single-value reads share one shape: id 0 gives 12, a failed call 1.
template <typename Fn>
int ReadValue(uint32_t id, Fn&& fn)
{
    if (id == 0)
        return EC_INVALID_DEVICE;
    return fn() == 0 ? EC_SUCCESS : EC_FAILED;
}
}  // namespace

int DeviceControl::ReadFilter(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    // The same pattern runs through the single-value readers below: the result lands in a local
    // and is copied into param only when the call returns 0.
    return ReadValue(id, [&] {
        bool on = false;
        int result = ::GetFilter(id, &on);
        if (result == 0)
            param.bFilterOn = on;
        return result;
    });
}

int DeviceControl::ReadHaveHardWareFilterMode(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        bool has = false;
        int result = ::HaveHardWareFilterMode(id, &has);
        if (result == 0)
            param.bHasHardwareFilterMode = has;
        return result;
    });
}

int DeviceControl::ReadHardWareFilterMode(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        bool on = false;
        int result = ::GetHardWareFilterMode(id, &on);
        if (result == 0)
            param.bHardwareFilterMode = on;
        return result;
    });
}

int DeviceControl::ReadFilterList(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    if (id == 0)
        return EC_INVALID_DEVICE;
    int count = 0;
    if (::GetFilterList(id, &count, nullptr) != 0)
        return EC_FAILED;
    // Unlike ReadInts, a count below 1 is an empty list and a success, so a device with no filters
    // still opens.
    if (count < 1)
        return EC_SUCCESS;  // an empty list
    std::vector<int> types(static_cast<size_t>(count), 0);
    int filled = count;
    if (::GetFilterList(id, &filled, types.data()) != 0)
        return EC_FAILED;
    types.resize(static_cast<size_t>(std::clamp(filled, 0, count)));
    // Types are appended to whatever vecFilterList already holds.
    param.vecFilterList.insert(param.vecFilterList.end(), types.begin(), types.end());
    return EC_SUCCESS;
}

int DeviceControl::ReadFilterParams(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    if (id == 0)
        return EC_INVALID_DEVICE;
    // Filter types 1 to 4 are queried one at a time; a type whose query fails or reports no values
    // is skipped, and the read returns success regardless.
    for (int type = 1; type <= 4; ++type) {
        int count = 0;
        if (::GetFilterParam(id, type, &count, nullptr) != 0 || count < 1)
            continue;
        std::vector<float> values(static_cast<size_t>(count), 0.f);
        int filled = count;
        if (::GetFilterParam(id, type, &filled, values.data()) != 0 || filled < 1)
            continue;
        values.resize(static_cast<size_t>(std::min(filled, count)));
        param.mapFilterParams.emplace(type, std::move(values));  // keeps values already held
    }
    return EC_SUCCESS;
}

int DeviceControl::ReadMirror(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        bool on = false;
        int result = ::GetMirror(id, &on);
        if (result == 0)
            param.bMirror = on;
        return result;
    });
}

int DeviceControl::ReadFlip(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        bool on = false;
        int result = ::GetFlip(id, &on);
        if (result == 0)
            param.bFlip = on;
        return result;
    });
}

int DeviceControl::ReadDistanceMeasureRange(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        int min = 0;
        int max = 0;
        int result = ::GetDistanceMeasureRange(id, &min, &max);
        if (result == 0) {
            param.nMeasureRangeMin = min;
            param.nMeasureRangeMax = max;
        }
        return result;
    });
}

int DeviceControl::ReadDistanceUserRange(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        int min = 0;
        int max = 0;
        int result = ::GetDistanceUserRange(id, &min, &max);
        if (result == 0) {
            param.nUserRangeMin = min;
            param.nUserRangeMax = max;
        }
        return result;
    });
}

int DeviceControl::ReadFrameRateEnabled(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        bool enabled = false;
        int result = ::IsFrameRateEnabled(id, &enabled);
        if (result == 0)
            param.bFrameRateEnabled = enabled;
        return result;
    });
}

int DeviceControl::ReadFrameRate(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        int fps = 0;
        int result = ::GetFrameRate(id, &fps);
        if (result == 0)
            param.nFrameRate = fps;
        return result;
    });
}

int DeviceControl::ReadTriggerMode(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        int mode = 0;
        int result = ::GetTriggerMode(id, &mode);
        if (result == 0)
            param.nTriggerMode = mode;
        return result;
    });
}

int DeviceControl::ReadIntegralTimeRange(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    if (id == 0)
        return EC_INVALID_DEVICE;
    // The range is asked for the code of the current depth resolution, so ReadSupportFrameTypes
    // must have chosen one first; without it the read fails.
    auto depth = param.mapCurrentResolution.find(RESOLUTION_KIND_DEPTH);
    if (depth == param.mapCurrentResolution.end())
        return EC_FAILED;
    int min = 0;
    int max = 0;
    if (::GetIntegralTimeRange(id, static_cast<int>(depth->second.nCode), &min, &max) != 0)
        return EC_FAILED;
    param.nIntegralTimeMin = min;
    param.nIntegralTimeMax = max;
    return EC_SUCCESS;
}

int DeviceControl::ReadIntegralTime(DeviceParam& param)
{
    const uint32_t id = param.devInfo.nId;
    return ReadValue(id, [&] {
        int time = 0;
        int result = ::GetIntegralTime(id, &time);
        if (result == 0)
            param.nIntegralTime = time;
        return result;
    });
}

// Look-ups for the frame handler ------------------------------------------------------------------

bool DeviceControl::UpdateDeviceParam(uint32_t nDeviceId,
                                      const std::function<void(DeviceParam&)>& fn)
{
    // fn runs while m_deviceMutex is held, so it must not call any method that takes that mutex;
    // std::mutex is not recursive and the thread would deadlock.
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    auto it = m_devices->mapDeviceParam.find(nDeviceId);
    if (it == m_devices->mapDeviceParam.end())
        return false;
    fn(it->second);
    return true;
}

bool DeviceControl::HasDeviceParam(uint32_t nDeviceId) const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_devices->mapDeviceParam.count(nDeviceId) != 0;
}

FrameSet* DeviceControl::AcquireFrameSet(uint32_t nDeviceId)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // The pointer is used after the lock is released. std::map nodes do not move on insertion, so
    // it stays valid until its entry is erased; an unknown id gets a new entry.
    FrameSet& frameSet = m_devices->mapFrameSet[nDeviceId];
    if (!frameSet.pMutex)
        frameSet.pMutex = std::make_shared<std::mutex>();
    return &frameSet;
}

DeviceOutputBuffers* DeviceControl::AcquireOutputBuffers(uint32_t nDeviceId)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // Same as AcquireFrameSet: the entry is created when missing and its address outlives the
    // lock.
    return &m_devices->mapOutputBuffers[nDeviceId];
}

bool DeviceControl::GetRecordedStreamType(uint32_t nDeviceId, StreamType& type) const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // Returns false, with type unchanged, when no stream type is recorded for the device.
    auto it = m_devices->mapStreamType.find(nDeviceId);
    if (it == m_devices->mapStreamType.end())
        return false;
    type = it->second;
    return true;
}

FrameParamSnapshot DeviceControl::GetFrameParams(uint32_t nDeviceId)
{
    // A device without param gets the snapshot as default-constructed; bHasParam is set true only
    // below.
    FrameParamSnapshot snapshot;
    bool reportMissingRgbdSize = false;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        auto it = m_devices->mapDeviceParam.find(nDeviceId);
        if (it == m_devices->mapDeviceParam.end())
            return snapshot;
        const DeviceParam& param = it->second;
        snapshot.bHasParam = true;
        snapshot.bUndistort = param.bUndistort;
        snapshot.bPointCloudUndistort = param.bPointCloudUndistort;
        auto mapping = param.mapMappingMode.find(nDeviceId);
        // A missing entry counts as mapping on, the same value OpenDevice stores.
        snapshot.bMappingMode = mapping == param.mapMappingMode.end() ? true : mapping->second;
        auto rgbd = param.mapCurrentResolution.find(RESOLUTION_KIND_RGBD);
        if (rgbd != param.mapCurrentResolution.end())
            snapshot.rgbdResolution = rgbd->second;

        // An RGB-D stream with no RGB-D output size gives empty RGB-D images: say so once per
        // start rather than deliver them without a word.
        auto stream = m_devices->mapStreamType.find(nDeviceId);
        const bool rgbdStream = stream != m_devices->mapStreamType.end() &&
                                (stream->second == STREAM_RGBD || stream->second == STREAM_RGBDAI);
        const bool noSize =
            snapshot.rgbdResolution.nWidth == 0 || snapshot.rgbdResolution.nHeight == 0;
        // insert(...).second is true only when the id was not yet in setRgbdSizeReported, so the
        // warning is logged once until the id is removed from it.
        if (rgbdStream && noSize)
            reportMissingRgbdSize = m_devices->setRgbdSizeReported.insert(nDeviceId).second;
    }
    // Logged after the lock is released, so the log call does not run under m_deviceMutex.
    if (reportMissingRgbdSize)
        LOG_WARN << "Device_" << nDeviceId
                 << " streams RGB-D with no RGB-D resolution chosen: its RGB-D output is 0 x 0";
    return snapshot;
}
