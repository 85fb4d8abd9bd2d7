// Exports: lifecycle, discovery, capabilities, streaming and the computations; plus the small
// utilities the other export files share.
//
// Call log lines (see HalvorenSim.h), per function: the name, then
//   InitSDK, UnInitSDK, GetSDKVersion, RegisterEventObserver, UnRegisterEventObserver,
//   FindDevice                               nothing more
//   OpenDevice                               record id (0 for a null record)
//   CloseDevice, GetDeviceSN, GetDeviceHWVersion, QueryDeviceSupportFrameType,
//   StopStreaming                            id
//   ChangeDeviceIP                           id, address as one unsigned number
//   QueryDeviceSupportResolution             id, support type
//   SetFrameResolution                       id, frame type, code
//   StartStreaming, ChangeStreaming          id, stream type
//   frame calls (only while HVSim_SetLogFrameCalls(true)):
//   GetCurrentStreamType, GetLastFrameData   id
//   GetDepthColor                            id, pixel count
//   GetDepthPointCloud                       id, width, height, undistort (0/1)
//   GetRGBD                                  id, depth w h, colour w h, output w h, depthToRgb
//   Undistort                                id, width, height, nearest (0/1)
#include "SimLibrary.h"
#include "SimYaml.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvsim {

namespace {

std::string NotReadable(int error)
{
    return "not readable (" + std::generic_category().message(error) + ")";
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string* text, std::string* reason)
{
    const std::string tooLarge = "larger than " + std::to_string(maxBytes / 1024) + " KiB";
    const auto missingOr = [](int error) {
        return error == ENOENT || error == ENOTDIR ? std::string("missing") : NotReadable(error);
    };
    // A device or FIFO named by the path is not even opened...
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        *reason = missingOr(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    // ...but the path may name another one by the time it is opened: it is opened without
    // waiting (a FIFO would block a plain open until a writer comes) and without becoming the
    // controlling terminal, and only the descriptor is checked and read from then on.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        *reason = missingOr(errno);
        return false;
    }
    if (::fstat(file.fd, &info) != 0) {
        *reason = NotReadable(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        *reason = tooLarge;
        return false;
    }
    // The size may change while it is read (or be 0 for a file of /proc): read until the end,
    // one byte past the limit at most.
    std::string data(maxBytes + 1, '\0');
    size_t n = 0;
    while (n < data.size()) {
        const ssize_t got = ::read(file.fd, &data[n], data.size() - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *reason = NotReadable(errno);
            return false;
        }
        if (got == 0)
            break;
        n += static_cast<size_t>(got);
    }
    if (n > maxBytes) {
        *reason = tooLarge;
        return false;
    }
    data.resize(n);
    *text = std::move(data);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& data, std::string* reason)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::u8path(path);
    const fs::file_status status = fs::status(target, ec);  // through a link
    if (status.type() == fs::file_type::none) {
        *reason = ec.message();
        return false;
    }
    if (fs::exists(status)) {
        // A device or folder in the file's place is neither written to nor replaced.
        if (!fs::is_regular_file(status)) {
            *reason = "not a regular file";
            return false;
        }
        // Through a link the linked file is replaced and the link stays.
        if (fs::is_symlink(fs::symlink_status(target, ec))) {
            target = fs::canonical(target, ec);
            if (ec) {
                *reason = ec.message();
                return false;
            }
        }
    }
    // A short hidden name beside the file, so that the rename stays within one file system and a
    // long file name cannot make the temporary one too long.
    static std::atomic<unsigned> serial{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / (".hvsdk-" + std::to_string(::getpid()) + "-" +
                          std::to_string(serial.fetch_add(1)) + ".tmp"))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = std::generic_category().message(errno);
        return false;
    }
    const long long limit = Library::Instance().faults.FileWriteLimit();
    int error = 0;
    size_t done = 0;
    while (done < data.size()) {
        size_t chunk = data.size() - done;
        if (limit >= 0) {
            if (static_cast<unsigned long long>(limit) <= done) {
                error = ENOSPC;  // the simulated full disk
                break;
            }
            chunk = std::min(chunk, static_cast<size_t>(limit) - done);
        }
        const ssize_t n = ::write(fd, data.data() + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // A file system that allocates late reports a full disk only here.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        *reason = std::generic_category().message(error);
        // A hidden file left behind (its folder became read-only meanwhile) is named, so that it
        // can be found.
        int removal = 0;
        if (Library::Instance().faults.TemporaryRemovalFails())
            removal = EACCES;
        else if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
            removal = errno;
        if (removal != 0)
            *reason += "; cannot remove the temporary file " + Printable(temp, kPathBytesShown) +
                       ": " + std::generic_category().message(removal);
        return false;
    }
    return true;
}

bool PathArgument(const char* path, std::string* out)
{
    constexpr size_t kMax = 4096;
    if (!path)
        return false;
    const size_t n = strnlen(path, kMax);
    if (n == 0 || n == kMax)
        return false;
    out->assign(path, n);
    return true;
}

void AppendNumber(std::string& out, long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendNumber(std::string& out, unsigned long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendFloat(std::string& out, float value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

bool ParseInt(const std::string& text, long long* value)
{
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, *value);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

bool ParseReal(const std::string& text, double* value)
{
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, *value);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

bool ParseBool(const std::string& text, bool* value)
{
    if (text == "true" || text == "True" || text == "TRUE")
        *value = true;
    else if (text == "false" || text == "False" || text == "FALSE")
        *value = false;
    else
        return false;
    return true;
}

int TwoCallText(int* len, char* buf, const std::string& text)
{
    if (!len)
        return HV_STATUS_BAD_ARGUMENT;
    const int need = static_cast<int>(text.size()) + 1;
    if (!buf) {
        *len = need;
        return HV_STATUS_OK;
    }
    if (*len < 1)
        return HV_STATUS_BUFFER_TOO_SMALL;
    const int n = std::min(*len - 1, need - 1);
    std::memcpy(buf, text.data(), static_cast<size_t>(n));
    buf[n] = '\0';
    *len = n + 1;
    return HV_STATUS_OK;
}

}  // namespace hvsim

using namespace hvsim;

namespace {

// Larger images than this are refused, so no size product can overflow.
constexpr int kMaxSide = 16384;

bool SideOk(int v)
{
    return v > 0 && v <= kMaxSide;
}

// The device's camera model when the device is present and open, for a computation that runs
// afterwards without any library lock.
int CameraOf(uint32_t id, std::shared_ptr<SimCamera>* camera, int* userMin = nullptr,
             int* userMax = nullptr)
{
    return WithDevice(id, true, [&](Device& device, DeviceState& st) {
        *camera = device.camera;
        if (userMin)
            *userMin = st.userMin;
        if (userMax)
            *userMax = st.userMax;
        return HV_STATUS_OK;
    });
}

// An exception must not cross the C interface.
template <class F>
int Guarded(F&& compute)
{
    try {
        return compute();
    } catch (...) {
        return HV_STATUS_GENERAL;
    }
}

}  // namespace

extern "C" {

// Lifecycle and discovery ---------------------------------------------------------------------------

HVSDK_API int InitSDK(void)
{
    ExportCall call("InitSDK");
    if (int rc = call.Begin(CallKind::Lifecycle))
        return rc;
    return Library::Instance().Init();
}

HVSDK_API int UnInitSDK(void)
{
    ExportCall call("UnInitSDK");
    if (int rc = call.Begin(CallKind::Lifecycle))
        return rc;
    return Library::Instance().UnInit();
}

HVSDK_API int GetSDKVersion(int* len, char* buf)
{
    ExportCall call("GetSDKVersion");
    if (int rc = call.Begin(CallKind::AnyTime))
        return rc;
    return TwoCallText(len, buf, "1.0.0-sim");
}

HVSDK_API int RegisterEventObserver(Halvoren::IHVEventObserver* observer)
{
    ExportCall call("RegisterEventObserver");
    if (int rc = call.Begin())
        return rc;
    return Library::Instance().events.Register(observer);
}

HVSDK_API int UnRegisterEventObserver(Halvoren::IHVEventObserver* observer)
{
    ExportCall call("UnRegisterEventObserver");
    if (int rc = call.Begin())
        return rc;
    call.ReleaseGate();
    return Library::Instance().events.Unregister(observer);
}

HVSDK_API int FindDevice(int* count, SdkDeviceRecord* records)
{
    ExportCall call("FindDevice");
    if (int rc = call.Begin())
        return rc;
    if (!count)
        return HV_STATUS_BAD_ARGUMENT;
    std::vector<SdkDeviceRecord> present;
    for (const std::shared_ptr<Device>& device : Library::Instance().Devices()) {
        std::lock_guard<std::mutex> lock(device->stateMutex);
        if (device->state.lost)
            continue;
        SdkDeviceRecord record{};
        record.id = device->Id();
        record.type = device->desc.type;
        std::memcpy(record.reserved, device->desc.model, sizeof record.reserved);
        record.ipv4 = device->state.ipv4;
        present.push_back(record);
    }
    return TwoCallArray(count, records, present.data(), static_cast<int>(present.size()));
}

HVSDK_API int OpenDevice(const SdkDeviceRecord* record)
{
    ExportCall call("OpenDevice");
    if (int rc = call.Id(record ? record->id : 0).Begin())
        return rc;
    if (!record)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(record->id, false, [](Device&, DeviceState& st) {
        st.open = true;
        return HV_STATUS_OK;
    });
}

HVSDK_API int CloseDevice(uint32_t id)
{
    ExportCall call("CloseDevice");
    if (int rc = call.Id(id).Begin())
        return rc;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->Close() : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API int GetDeviceSN(uint32_t id, int* len, char* buf)
{
    ExportCall call("GetDeviceSN");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!len)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device& device, DeviceState&) {
        return TwoCallText(len, buf, device.desc.serial);
    });
}

HVSDK_API int GetDeviceHWVersion(uint32_t id, int* len, char* buf)
{
    ExportCall call("GetDeviceHWVersion");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!len)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(
        id, true, [&](Device&, DeviceState& st) { return TwoCallText(len, buf, st.hwVersion); });
}

HVSDK_API int ChangeDeviceIP(uint32_t id, uint32_t ipv4)
{
    ExportCall call("ChangeDeviceIP");
    if (int rc = call.Id(id).Arg(static_cast<long long>(ipv4)).Begin())
        return rc;
    return WithDevice(id, true, [&](Device& device, DeviceState& st) {
        if (!device.desc.network)
            return int(HV_STATUS_UNSUPPORTED);
        const uint32_t first = ipv4 & 0xFFu;  // the first octet is the lowest byte
        if (ipv4 == 0 || ipv4 == 0xFFFFFFFFu || first == 127 || (first >= 224 && first <= 239))
            return int(HV_STATUS_BAD_ARGUMENT);
        st.ipv4 = ipv4;
        return int(HV_STATUS_OK);
    });
}

// Capabilities and resolutions ----------------------------------------------------------------------

HVSDK_API int QueryDeviceSupportFrameType(uint32_t id, int* count, int* supportTypes)
{
    ExportCall call("QueryDeviceSupportFrameType");
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!count)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device& device, DeviceState&) {
        return TwoCallArray(count, supportTypes, device.desc.supportTypes,
                            device.desc.supportTypeCount);
    });
}

HVSDK_API int QueryDeviceSupportResolution(uint32_t id, int supportType, int* count, int* codes)
{
    ExportCall call("QueryDeviceSupportResolution");
    if (int rc = call.Id(id).Arg(supportType).Begin())
        return rc;
    if (!count)
        return HV_STATUS_BAD_ARGUMENT;
    return WithDevice(id, true, [&](Device& device, DeviceState&) {
        const HvSimDeviceDesc& s = device.desc;
        if (std::find(s.supportTypes, s.supportTypes + s.supportTypeCount, supportType) ==
            s.supportTypes + s.supportTypeCount)
            return int(HV_STATUS_UNSUPPORTED);
        if (supportType == HV_SUPPORT_DEPTH)
            return TwoCallArray(count, codes, s.depthCodes, s.depthCodeCount);
        if (supportType == HV_SUPPORT_RGB)
            return TwoCallArray(count, codes, s.rgbCodes, s.rgbCodeCount);
        return TwoCallArray(count, codes, s.rgbdCodes, s.rgbdCodeCount);
    });
}

HVSDK_API int SetFrameResolution(uint32_t id, int frameType, int code)
{
    ExportCall call("SetFrameResolution");
    if (int rc = call.Id(id).Arg(frameType).Arg(code).Begin())
        return rc;
    return WithDevice(id, true, [&](Device& device, DeviceState& st) {
        if (frameType == HV_FRAME_DEPTH || frameType == HV_FRAME_IR) {
            // IR always has the depth resolution.
            if (!device.InDepthList(code))
                return int(HV_STATUS_BAD_ARGUMENT);
            st.depthCode = code;
            // The integration-time range depends on the depth resolution.
            int min = 0, max = 0;
            IntegrationRange(code, &min, &max);
            st.integrationUs = std::clamp(st.integrationUs, min, max);
            ++st.renderVersion;
            return int(HV_STATUS_OK);
        }
        if (frameType == HV_FRAME_COLOR) {
            if (!device.HasColor())
                return int(HV_STATUS_UNSUPPORTED);
            if (!device.InRgbList(code))
                return int(HV_STATUS_BAD_ARGUMENT);
            st.rgbCode = code;
            return int(HV_STATUS_OK);
        }
        return int(HV_STATUS_BAD_ARGUMENT);
    });
}

// Streaming and frames --------------------------------------------------------------------------------

HVSDK_API int GetCurrentStreamType(uint32_t id)
{
    ExportCall call("GetCurrentStreamType", true);
    if (int rc = call.Id(id).Begin())
        return call.Faulted() ? rc : HV_STREAM_NONE;  // the result is a stream type, not a status
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->streamType.load() : HV_STREAM_NONE;
}

HVSDK_API int StartStreaming(uint32_t id, int streamType)
{
    ExportCall call("StartStreaming");
    if (int rc = call.Id(id).Arg(streamType).Begin())
        return rc;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->Start(streamType) : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API int ChangeStreaming(uint32_t id, int streamType)
{
    ExportCall call("ChangeStreaming");
    if (int rc = call.Id(id).Arg(streamType).Begin())
        return rc;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->Start(streamType) : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API int StopStreaming(uint32_t id)
{
    ExportCall call("StopStreaming");
    if (int rc = call.Id(id).Begin())
        return rc;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->Stop() : HV_STATUS_UNKNOWN_DEVICE;
}

HVSDK_API int GetLastFrameData(uint32_t id, SdkFrameData** frame)
{
    ExportCall call("GetLastFrameData", true);
    if (int rc = call.Id(id).Begin())
        return rc;
    if (!frame)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    return device ? device->TakeFrame(frame) : HV_STATUS_UNKNOWN_DEVICE;
}

// Computations: checked here, computed by the device's camera model with no library lock held.

HVSDK_API int GetDepthColor(uint32_t id, int pixelCount, const uint16_t* depth, uint8_t* rgbOut)
{
    ExportCall call("GetDepthColor", true);
    if (int rc = call.Id(id).Arg(pixelCount).Begin())
        return rc;
    if (pixelCount <= 0 || pixelCount > kMaxSide * kMaxSide || !depth || !rgbOut)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<SimCamera> camera;
    int userMin = 0, userMax = 0;
    if (int rc = CameraOf(id, &camera, &userMin, &userMax))
        return rc;
    return Guarded([&] { return camera->DepthColor(userMin, userMax, pixelCount, depth, rgbOut); });
}

HVSDK_API int GetDepthPointCloud(uint32_t id, int width, int height, const uint16_t* depth,
                                 XyzPoint* out, bool undistort)
{
    ExportCall call("GetDepthPointCloud", true);
    if (int rc = call.Id(id).Arg(width).Arg(height).Arg(undistort).Begin())
        return rc;
    if (!SideOk(width) || !SideOk(height) || !depth || !out)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<SimCamera> camera;
    if (int rc = CameraOf(id, &camera))
        return rc;
    return Guarded([&] { return camera->PointCloud(width, height, depth, out, undistort); });
}

HVSDK_API int GetRGBD(uint32_t id, int depthW, int depthH, const uint16_t* depth, int colorW,
                      int colorH, const uint8_t* yuyv, int outW, int outH, uint16_t* outDepth,
                      uint8_t* outRgb, bool depthToRgb)
{
    ExportCall call("GetRGBD", true);
    if (int rc = call.Id(id)
                     .Arg(depthW)
                     .Arg(depthH)
                     .Arg(colorW)
                     .Arg(colorH)
                     .Arg(outW)
                     .Arg(outH)
                     .Arg(depthToRgb)
                     .Begin())
        return rc;
    if (!SideOk(depthW) || !SideOk(depthH) || !SideOk(colorW) || !SideOk(colorH) || !SideOk(outW) ||
        !SideOk(outH) || !depth || !yuyv || !outDepth || !outRgb)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<SimCamera> camera;
    if (int rc = CameraOf(id, &camera))
        return rc;
    return Guarded([&] {
        return camera->Rgbd(depthW, depthH, depth, colorW, colorH, yuyv, outW, outH, outDepth,
                            outRgb, depthToRgb);
    });
}

HVSDK_API int Undistort(uint32_t id, const uint16_t* src, int width, int height, bool nearest,
                        uint16_t* dst)
{
    ExportCall call("Undistort", true);
    if (int rc = call.Id(id).Arg(width).Arg(height).Arg(nearest).Begin())
        return rc;
    if (!SideOk(width) || !SideOk(height) || !src || !dst)
        return HV_STATUS_BAD_ARGUMENT;
    std::shared_ptr<SimCamera> camera;
    if (int rc = CameraOf(id, &camera))
        return rc;
    return Guarded([&] { return camera->UndistortImage(src, width, height, dst); });
}

}  // extern "C"
