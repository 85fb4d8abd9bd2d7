// Exports: firmware and AI model uploads. Nothing is written to disk: the firmware's bytes are
// hashed as they arrive and dropped, the model's are counted.
//
// Chunks come by offset. A chunk at the end of what arrived appends; a chunk at the offset of the
// previous one replaces it (the viewer re-sends a failed chunk at once, up to five times), for
// which the digest state before that chunk is kept. Any other offset is refused: the bytes it
// would rewrite are no longer known.
//
// Call log lines, per function: the name, the device id, then
//   UpdateFirmwareFileCount                  count
//   UpdateFirmwareFileInfo                   index, size, name
//   UpdateFirmwareFile, UpdateAIModelFile    offset, length
//   UpdateFirmwareFileSingleCompleted, UpdateFirmwareFileExecute,
//   UpdateAIModelFileCompleted               nothing more
//   UpdateAIModelFileInfo                    index, type, nms, box
//   UpdateAILabelInfo                        length
#include "SimLibrary.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace hvsim;

namespace {

// Sizes are kept below 2 GiB: offsets and lengths then never overflow the 32-bit arguments.
constexpr uint64_t kMaxUploadBytes = 0x7FFFFFFFu;
constexpr int kMaxFirmwareFiles = 16;
constexpr uint32_t kMaxLabelBytes = 1u << 20;

DigestPtr NewMd5()
{
    DigestPtr ctx(EVP_MD_CTX_new());
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        ctx.reset();
    return ctx;
}

// Present, open and, for the firmware, not streaming.
int CheckDevice(Device& device, bool refuseWhileStreaming)
{
    std::lock_guard<std::mutex> lock(device.stateMutex);
    if (device.state.lost)
        return HV_STATUS_UNKNOWN_DEVICE;
    if (!device.state.open)
        return HV_STATUS_NOT_OPEN;
    if (refuseWhileStreaming && device.state.streamType != 0)
        return HV_STATUS_BUSY;
    return HV_STATUS_OK;
}

// Runs fn(device) under the device's upload lock once CheckDevice passed.
template <class F>
int WithUpload(uint32_t id, bool refuseWhileStreaming, F&& fn)
{
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    if (!device)
        return HV_STATUS_UNKNOWN_DEVICE;
    if (int rc = CheckDevice(*device, refuseWhileStreaming))
        return rc;
    std::lock_guard<std::mutex> lock(device->uploadMutex);
    return fn(*device);
}

// HVSim_HoldCalls and HVSim_FailChunk for one chunk call, after it was logged.
int ChunkTestHooks(const char* function, uint32_t id, uint32_t offset)
{
    FaultTable& faults = Library::Instance().faults;
    faults.WaitWhileHeld(function);
    int code = HV_STATUS_OK;
    return faults.TakeChunk(function, id, offset, &code) ? code : HV_STATUS_OK;
}

bool AiCapable(const Device& device)
{
    return device.Accepts(HV_STREAM_RGBDAI);
}

}  // namespace

extern "C" {

// Firmware ------------------------------------------------------------------------------------------

HVSDK_API int UpdateFirmwareFileCount(uint32_t id, int count)
{
    ExportCall call("UpdateFirmwareFileCount");
    if (int rc = call.Id(id).Arg(count).Begin())
        return rc;
    return WithUpload(id, true, [&](Device& device) {
        if (count < 1 || count > kMaxFirmwareFiles)
            return HV_STATUS_BAD_ARGUMENT;
        FirmwareUpload& fw = device.firmware;
        fw = FirmwareUpload();
        fw.active = true;
        fw.fileCount = count;
        fw.completed.assign(size_t(count), false);
        return HV_STATUS_OK;
    });
}

HVSDK_API int UpdateFirmwareFileInfo(uint32_t id, int index, uint32_t size, const uint8_t* md5,
                                     const char* name)
{
    ExportCall call("UpdateFirmwareFileInfo");
    const size_t nameLength = name ? strnlen(name, 256) : 0;
    const std::string nameText = name ? std::string(name, nameLength) : std::string();
    if (int rc =
            call.Id(id).Arg(index).Arg(static_cast<long long>(size)).Text(nameText.c_str()).Begin())
        return rc;
    return WithUpload(id, true, [&](Device& device) {
        FirmwareUpload& fw = device.firmware;
        if (!fw.active)
            return HV_STATUS_GENERAL;
        if (index < 0 || index >= fw.fileCount || size == 0 || size > kMaxUploadBytes || !md5 ||
            !name || nameLength == 0 || nameLength == 256)
            return HV_STATUS_BAD_ARGUMENT;
        DigestPtr digest = NewMd5();
        DigestPtr beforeLast(EVP_MD_CTX_new());
        if (!digest || !beforeLast)
            return HV_STATUS_GENERAL;
        fw.fileOpen = true;
        fw.index = index;
        fw.size = size;
        std::memcpy(fw.md5, md5, sizeof fw.md5);
        fw.name = nameText;
        fw.received = 0;
        fw.haveLast = false;
        fw.lastOffset = 0;
        fw.digest = std::move(digest);
        fw.beforeLast = std::move(beforeLast);
        fw.completed[size_t(index)] = false;
        return HV_STATUS_OK;
    });
}

HVSDK_API int UpdateFirmwareFile(uint32_t id, uint32_t offset, const uint8_t* data, uint32_t length)
{
    ExportCall call("UpdateFirmwareFile");
    if (int rc = call.Id(id)
                     .Arg(static_cast<long long>(offset))
                     .Arg(static_cast<long long>(length))
                     .Begin())
        return rc;
    if (int rc = ChunkTestHooks("UpdateFirmwareFile", id, offset))
        return rc;
    return WithUpload(id, true, [&](Device& device) {
        FirmwareUpload& fw = device.firmware;
        if (!fw.active || !fw.fileOpen)
            return HV_STATUS_GENERAL;
        if (!data || length == 0 || uint64_t(offset) + length > fw.size)
            return HV_STATUS_BAD_ARGUMENT;
        if (offset == fw.received) {
            if (EVP_MD_CTX_copy_ex(fw.beforeLast.get(), fw.digest.get()) != 1)
                return HV_STATUS_GENERAL;
        } else if (fw.haveLast && offset == fw.lastOffset) {
            if (EVP_MD_CTX_copy_ex(fw.digest.get(), fw.beforeLast.get()) != 1)
                return HV_STATUS_GENERAL;
        } else {
            return HV_STATUS_BAD_ARGUMENT;
        }
        if (EVP_DigestUpdate(fw.digest.get(), data, length) != 1)
            return HV_STATUS_GENERAL;
        fw.haveLast = true;
        fw.lastOffset = offset;
        fw.received = uint64_t(offset) + length;
        return HV_STATUS_OK;
    });
}

// Succeeds only when every byte arrived and their MD5 is the announced one; an incomplete file
// gives HV_STATUS_GENERAL, a digest mismatch HV_STATUS_IO.
HVSDK_API int UpdateFirmwareFileSingleCompleted(uint32_t id)
{
    ExportCall call("UpdateFirmwareFileSingleCompleted");
    if (int rc = call.Id(id).Begin())
        return rc;
    return WithUpload(id, true, [&](Device& device) {
        FirmwareUpload& fw = device.firmware;
        if (!fw.active || !fw.fileOpen || fw.received != fw.size)
            return HV_STATUS_GENERAL;
        // The digest is taken from a copy, so a failed check leaves the upload as it was.
        DigestPtr copy(EVP_MD_CTX_new());
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned digestLength = 0;
        if (!copy || EVP_MD_CTX_copy_ex(copy.get(), fw.digest.get()) != 1 ||
            EVP_DigestFinal_ex(copy.get(), digest, &digestLength) != 1 || digestLength != 16)
            return HV_STATUS_GENERAL;
        if (std::memcmp(digest, fw.md5, 16) != 0)
            return HV_STATUS_IO;
        fw.completed[size_t(fw.index)] = true;
        std::memcpy(fw.lastCompletedMd5, digest, 16);
        fw.fileOpen = false;
        return HV_STATUS_OK;
    });
}

HVSDK_API int UpdateFirmwareFileExecute(uint32_t id)
{
    ExportCall call("UpdateFirmwareFileExecute");
    if (int rc = call.Id(id).Begin())
        return rc;
    std::string version;
    const int rc = WithUpload(id, true, [&](Device& device) {
        FirmwareUpload& fw = device.firmware;
        if (!fw.active || fw.fileOpen ||
            std::find(fw.completed.begin(), fw.completed.end(), false) != fw.completed.end())
            return HV_STATUS_GENERAL;
        static const char kHex[] = "0123456789abcdef";
        version = "FW-sim-";
        for (int i = 0; i < 4; ++i) {
            version += kHex[fw.lastCompletedMd5[i] >> 4];
            version += kHex[fw.lastCompletedMd5[i] & 15];
        }
        fw = FirmwareUpload();
        return HV_STATUS_OK;
    });
    if (rc != HV_STATUS_OK)
        return rc;
    return WithDevice(id, false, [&](Device&, DeviceState& st) {
        st.hwVersion = version;
        return HV_STATUS_OK;
    });
}

// AI model ------------------------------------------------------------------------------------------

HVSDK_API int UpdateAIModelFileInfo(uint32_t id, int index, int type, const void* data, float nms,
                                    float box)
{
    ExportCall call("UpdateAIModelFileInfo");
    if (int rc = call.Id(id).Arg(index).Arg(type).Real(nms).Real(box).Begin())
        return rc;
    return WithUpload(id, false, [&](Device& device) {
        if (!AiCapable(device))
            return HV_STATUS_UNSUPPORTED;
        if (index < 0 || type < 0 || !std::isfinite(nms) || !std::isfinite(box))
            return HV_STATUS_BAD_ARGUMENT;
        ModelUpload& m = device.model;
        std::string labels = std::move(m.labels);
        m = ModelUpload();
        m.active = true;
        m.index = index;
        m.type = type;
        m.nms = nms;
        m.box = box;
        m.labels = std::move(labels);
        return HV_STATUS_OK;
    });
}

HVSDK_API int UpdateAIModelFile(uint32_t id, uint32_t offset, const uint8_t* data, uint32_t length)
{
    ExportCall call("UpdateAIModelFile");
    if (int rc = call.Id(id)
                     .Arg(static_cast<long long>(offset))
                     .Arg(static_cast<long long>(length))
                     .Begin())
        return rc;
    if (int rc = ChunkTestHooks("UpdateAIModelFile", id, offset))
        return rc;
    return WithUpload(id, false, [&](Device& device) {
        ModelUpload& m = device.model;
        if (!AiCapable(device))
            return HV_STATUS_UNSUPPORTED;
        if (!m.active)
            return HV_STATUS_GENERAL;
        if (!data || length == 0 || uint64_t(offset) + length > kMaxUploadBytes)
            return HV_STATUS_BAD_ARGUMENT;
        if (offset != m.received && !(m.haveLast && offset == m.lastOffset))
            return HV_STATUS_BAD_ARGUMENT;
        m.haveLast = true;
        m.lastOffset = offset;
        m.received = uint64_t(offset) + length;
        return HV_STATUS_OK;
    });
}

HVSDK_API int UpdateAIModelFileCompleted(uint32_t id)
{
    ExportCall call("UpdateAIModelFileCompleted");
    if (int rc = call.Id(id).Begin())
        return rc;
    return WithUpload(id, false, [&](Device& device) {
        if (!AiCapable(device))
            return HV_STATUS_UNSUPPORTED;
        if (!device.model.active || device.model.received == 0)
            return HV_STATUS_GENERAL;
        device.model.active = false;
        return HV_STATUS_OK;
    });
}

// Labels are newline-separated UTF-8 text; they are kept but the detector names its own boxes.
HVSDK_API int UpdateAILabelInfo(uint32_t id, const uint8_t* data, uint32_t length)
{
    ExportCall call("UpdateAILabelInfo");
    if (int rc = call.Id(id).Arg(static_cast<long long>(length)).Begin())
        return rc;
    return WithUpload(id, false, [&](Device& device) {
        if (!AiCapable(device))
            return HV_STATUS_UNSUPPORTED;
        if (!data || length == 0 || length > kMaxLabelBytes)
            return HV_STATUS_BAD_ARGUMENT;
        device.model.labels.assign(reinterpret_cast<const char*>(data), length);
        return HV_STATUS_OK;
    });
}

}  // extern "C"
