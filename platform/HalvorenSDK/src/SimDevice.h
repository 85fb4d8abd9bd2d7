// One simulated camera: its settings, its producer thread and its triple frame buffer.
//
// Threads: any caller thread runs the exports; the producer thread (one per streaming device)
// renders frames; GetLastFrameData hands them out. Frame records: the consumer slot handed out
// by GetLastFrameData is written by nobody until the next GetLastFrameData for this device or
// until FreeFrames (UnInitSDK), so stopping, closing, losing or replacing the device keeps it.
#pragma once

#include "HalvorenSim.h"
#include "SimModel.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct evp_md_ctx_st;

namespace hvsim {

struct DigestDeleter {
    void operator()(evp_md_ctx_st* ctx) const;
};
using DigestPtr = std::unique_ptr<evp_md_ctx_st, DigestDeleter>;

// Firmware upload in progress (SimUpload.cpp).
struct FirmwareUpload {
    bool active = false;  // UpdateFirmwareFileCount started a session
    int fileCount = 0;
    std::vector<bool> completed;  // per file index
    bool fileOpen = false;        // UpdateFirmwareFileInfo announced a file
    int index = 0;
    uint32_t size = 0;
    uint8_t md5[16] = {};
    std::string name;
    uint64_t received = 0;
    bool haveLast = false;  // the last chunk can be re-sent
    uint64_t lastOffset = 0;
    DigestPtr digest;      // MD5 over bytes [0, received)
    DigestPtr beforeLast;  // MD5 over bytes [0, lastOffset)
    uint8_t lastCompletedMd5[16] = {};
};

// AI model upload in progress.
struct ModelUpload {
    bool active = false;
    int index = 0;
    int type = 0;
    float nms = 0.f;
    float box = 0.f;
    uint64_t received = 0;
    bool haveLast = false;
    uint64_t lastOffset = 0;
    std::string labels;
};

// What Start or Change latched for the producer.
struct StreamSession {
    int streamType = 0;
    int depthWidth = 0, depthHeight = 0;
    int colorWidth = 0, colorHeight = 0;
};

// A device's settings; guarded by Device::stateMutex.
struct DeviceState {
    bool open = false;
    bool lost = false;
    int streamType = 0;  // library stream type; 0 idle
    int depthCode = 0;   // selected resolutions (take effect at start or change)
    int rgbCode = 0;
    int userMin = 0, userMax = 0;
    int integrationUs = 1000;
    bool mirror = false;
    bool flip = false;
    bool filterOn = true;
    bool hwFilterMode = false;
    std::vector<int> chain;                    // camera filter chain, in order
    std::map<int, std::vector<float>> params;  // filter type -> parameters
    int frameRate = 30;
    int triggerMode = 0;
    int pendingTriggers = 0;
    bool manualFrames = false;
    bool stopProducer = false;
    uint32_t ipv4 = 0;
    std::string hwVersion;
    uint64_t renderVersion = 1;  // bumped by every change the renderer sees
};

class Device {
public:
    explicit Device(const HvSimDeviceDesc& desc);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    uint32_t Id() const { return desc.id; }
    bool Accepts(int streamType) const;
    bool HasColor() const { return desc.rgbCodeCount > 0; }
    bool InDepthList(int code) const;
    bool InRgbList(int code) const;

    // Streaming control; each takes controlMutex, so they run one at a time per device.
    int Start(int streamType);
    int Stop();
    int Close();
    // Marks the device lost (stream stopped, closed); false when it already was.
    bool Lose();
    bool Restore();
    // Stops and closes without any status (table replaced, reset, UnInitSDK).
    void Shutdown();

    // Frames.
    int TakeFrame(SdkFrameData** frame);
    int Push(int count, const HvSimFrameEntry* entries);
    int Trigger(int requiredMode);
    uint64_t FramesProduced() const { return m_framesProduced.load(); }
    void ResetFrameCount() { m_framesProduced = 0; }
    // Releases every frame buffer, the handed-out one included (UnInitSDK, producer stopped).
    void FreeFrames();
    // Wakes the producer after a change of trigger mode, manual mode or frame rate.
    void Wake() { stateCv.notify_all(); }

    // The camera's factory filter chain and parameters (SetDefaultFilter, and a new device).
    void ApplyDefaultFilters(DeviceState& st) const;

    const HvSimDeviceDesc desc;  // as created; live IP and version in `state`
    const std::shared_ptr<SimCamera> camera;
    std::atomic<int> streamType{0};  // copy of state.streamType for lock-free reads

    std::mutex controlMutex;          // serialises start, change, stop, close, loss
    std::mutex stateMutex;            // guards `state`
    std::condition_variable stateCv;  // the producer waits on it
    DeviceState state;

    std::mutex uploadMutex;  // guards the uploads (hashing runs under it)
    FirmwareUpload firmware;
    ModelUpload model;

private:
    // The packed record starts 4 bytes past an 8-byte boundary, which puts its count, pointers
    // and byte count on their natural alignment for callers that bind references to them.
    struct alignas(8) RecordHolder {
        uint32_t pad = 0;
        SdkFrameData record{};
    };
    static_assert(offsetof(RecordHolder, record) == 4, "record placement");
    struct FrameSlot {
        std::vector<SdkFrameInfo> infos;
        std::vector<uint8_t> payload;
        RecordHolder holder;
    };

    void StopProducer();
    // Joins the producer, forgets the stream type and drops an unread frame; `close` also closes.
    void EndStream(bool close);
    void ProducerLoop(StreamSession session);
    void Produce(const StreamSession& session, const RenderSettings& settings, uint64_t frameIndex);
    // Sizes the producer slot for `count` entries and `bytes` of payload.
    FrameSlot& PrepareSlot(int count, uint64_t bytes);
    void Publish();
    void DropReadyFrame();
    uint64_t TimestampMs() const;

    std::thread m_producer;  // guarded by controlMutex

    // Filling the producer slot: the producer thread, or HVSim_PushFrame in manual mode.
    std::mutex m_produceMutex;
    std::vector<uint16_t> m_scratchDepth;  // depth for an IR-only stream; produceMutex

    std::mutex m_slotMutex;  // guards the slot indices and m_fresh
    FrameSlot m_slots[3];
    int m_producerSlot = 0;  // written under produceMutex + slotMutex
    int m_readySlot = 1;
    int m_consumerSlot = 2;
    bool m_fresh = false;  // the ready slot holds a frame not handed out
    std::atomic<uint64_t> m_framesProduced{0};
};

// Integration-time range for a depth resolution code.
void IntegrationRange(int depthCode, int* min, int* max);
// UI ranges of filter parameters: false for an unknown type; `count` of known parameters.
bool FilterKnown(int type);
int FilterParamCount(int type);
bool FilterParamRange(int type, int index, float* min, float* max);

}  // namespace hvsim
