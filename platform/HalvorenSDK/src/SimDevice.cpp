/*
 * Simulates one camera: a state block guarded by stateMutex holds its settings, a producer thread
 * per stream renders frames from them, and finished frames reach the caller through rotating
 * slots. Start, Stop, Close and Lose are serialised by controlMutex, and each stops the old
 * producer before changing the stream, so at most one producer runs per device. The producer
 * copies the render settings only when renderVersion changes and fills the producer slot under
 * m_produceMutex. It then publishes by swapping slot indices under m_slotMutex, and TakeFrame
 * swaps the ready slot over to the consumer. The filter tables here also supply the configuration
 * parser's type and range checks.
 */
#include "SimDevice.h"

#include "SimLibrary.h"

#include <openssl/evp.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace hvsim {

// Frees a digest context with EVP_MD_CTX_free when its owning pointer lets go of it.
void DigestDeleter::operator()(evp_md_ctx_st* ctx) const
{
    EVP_MD_CTX_free(ctx);
}

namespace {

// Holds one filter's parameter count and the inclusive range of each parameter; a one-parameter
// filter leaves its second min and max at 0, and FilterParamRange never reads them.
struct FilterInfo {
    int type;
    int count;
    float min[2];
    float max[2];
};

// The parameter ranges the viewer's filter panel offers.
constexpr FilterInfo kFilters[] = {
    {HV_FILTER_MEDIAN, 2, {3.f, 0.f}, {5.f, 5.f}},
    {HV_FILTER_AMPLITUDE, 1, {0.f, 0.f}, {100.f, 0.f}},
    {HV_FILTER_EDGE, 1, {20.f, 0.f}, {200.f, 0.f}},
    {HV_FILTER_SPECKLE, 2, {24.f, 40.f}, {200.f, 200.f}},
    {HV_FILTER_TIME, 1, {2.f, 0.f}, {10.f, 0.f}},
    {HV_FILTER_IR, 1, {40.f, 0.f}, {200.f, 0.f}},
};

// The parameters every camera leaves the factory with, one set for all models.
struct FactoryParams {
    int type;
    std::vector<float> values;
};
// Values are listed for both amplitude and IR, but ApplyDefaultFilters keeps only the types in the
// chain, which holds just one of the two.
const FactoryParams kFactoryParams[] = {
    {HV_FILTER_MEDIAN, {3.f, 1.f}},     {HV_FILTER_AMPLITUDE, {10.f}}, {HV_FILTER_EDGE, {100.f}},
    {HV_FILTER_SPECKLE, {50.f, 100.f}}, {HV_FILTER_TIME, {3.f}},       {HV_FILTER_IR, {64.f}},
};

const FilterInfo* FindFilter(int type)
{
    for (const FilterInfo& f : kFilters)
        if (f.type == type)
            return &f;
    return nullptr;
}

bool Contains(const int* values, int count, int value)
{
    return std::find(values, values + count, value) != values + count;
}

// These are the stream type codes for which Produce adds a depth entry and Start latches a depth
// size; the IR and colour tests below work the same way for their entries.
bool StreamHasDepth(int t)
{
    return t == 2 || t == 4 || t == 5 || t == 6 || t == 7 || t == 9;
}
bool StreamHasIr(int t)
{
    return t == 1 || t == 4 || t == 6;
}
bool StreamHasColor(int t)
{
    return t == 3 || t == 5 || t == 6 || t == 7 || t == 9;
}

// Each camera's clock runs ahead of the host by a fixed amount until time sync is switched on.
int64_t ClockOffsetMs(uint32_t id)
{
    // The offset is 1000 ms plus the id modulo 1000: id 42 gives 1042 ms, and id 1234 gives 1234
    // ms.
    return 1000 + static_cast<int64_t>(id % 1000);
}

}  // namespace

// The minimum is always 100 µs; the maximum is 4000 for depth code 1, 2000 for code 2 and 3000 for
// any other code.
void IntegrationRange(int depthCode, int* min, int* max)
{
    *min = 100;
    *max = depthCode == 1 ? 4000 : depthCode == 2 ? 2000 : 3000;
}

bool FilterKnown(int type)
{
    return FindFilter(type) != nullptr;
}

int FilterParamCount(int type)
{
    const FilterInfo* f = FindFilter(type);
    return f ? f->count : 0;
}

// For an unknown type or an index outside the filter's own count, returns false and leaves min and
// max untouched; median index 1 gives 0..5, while amplitude index 1 gives false.
bool FilterParamRange(int type, int index, float* min, float* max)
{
    const FilterInfo* f = FindFilter(type);
    if (!f || index < 0 || index >= f->count)
        return false;
    *min = f->min[index];
    *max = f->max[index];
    return true;
}

Device::Device(const HvSimDeviceDesc& s) : desc(s), camera(std::make_shared<SimCamera>())
{
    // A camera starts on the first resolution of each of its lists: it lists its factory
    // setting first.
    state.depthCode = desc.depthCodeCount > 0 ? desc.depthCodes[0] : 0;
    state.rgbCode = desc.rgbCodeCount > 0 ? desc.rgbCodes[0] : 0;
    state.userMin = desc.measureMin;
    state.userMax = desc.measureMax;
    state.ipv4 = desc.ipv4;
    // strnlen bounds the copy to the array, so a version that fills the field with no terminating
    // NUL is still read whole, and nothing beyond it.
    state.hwVersion.assign(desc.hwVersion, strnlen(desc.hwVersion, sizeof desc.hwVersion));
    ApplyDefaultFilters(state);
}

Device::~Device()
{
    // The producer thread runs ProducerLoop on this object, so it is joined here before any member
    // it uses is destroyed.
    std::lock_guard<std::mutex> control(controlMutex);
    StopProducer();
}

bool Device::Accepts(int type) const
{
    return type != 0 && Contains(desc.streamTypes, desc.streamTypeCount, type);
}

bool Device::InDepthList(int code) const
{
    return Contains(desc.depthCodes, desc.depthCodeCount, code);
}

bool Device::InRgbList(int code) const
{
    return Contains(desc.rgbCodes, desc.rgbCodeCount, code);
}

void Device::ApplyDefaultFilters(DeviceState& st) const
{
    // The factory chain: the TR9 family (types 6 and 7) rejects weak pixels by their IR
    // amplitude, every other camera by its modulation amplitude; then median, edge, speckle and
    // time filters. The factory parameters of these filters are the same on every model.
    const int ui = UiType(desc.type);
    // UiType 6 gives the chain IR, median, edge, speckle, time, with IR's factory value 64; any
    // other type puts amplitude, with 10, first.
    const int first = ui == 6 || ui == 7 ? HV_FILTER_IR : HV_FILTER_AMPLITUDE;
    st.chain = {first, HV_FILTER_MEDIAN, HV_FILTER_EDGE, HV_FILTER_SPECKLE, HV_FILTER_TIME};
    st.params.clear();
    for (const FactoryParams& factory : kFactoryParams) {
        if (std::find(st.chain.begin(), st.chain.end(), factory.type) != st.chain.end())
            st.params[factory.type] = factory.values;
    }
    st.filterOn = true;
    // Bumping renderVersion makes a running producer copy the new chain, parameters and filter
    // flag before its next frame.
    ++st.renderVersion;
}

// Streaming control ---------------------------------------------------------------------------------

void Device::StopProducer()
{
    {
        // The flag is set under stateMutex so the producer sees it at its next check; the join
        // waits until that lock is released, because the producer needs the lock to leave its
        // wait.
        std::lock_guard<std::mutex> lock(stateMutex);
        state.stopProducer = true;
    }
    stateCv.notify_all();
    if (m_producer.joinable())
        m_producer.join();
}

int Device::Start(int type)
{
    std::lock_guard<std::mutex> control(controlMutex);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state.lost)
            return HV_STATUS_UNKNOWN_DEVICE;
        if (!state.open)
            return HV_STATUS_NOT_OPEN;
        if (!Accepts(type))
            return HV_STATUS_UNSUPPORTED;
    }
    // A running stream is replaced: its thread ends before the new one latches the settings.
    StopProducer();
    StreamSession session;
    session.streamType = type;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Sizes are latched once per stream, so a later resolution change takes effect only at the
        // next Start.
        if (StreamHasDepth(type) || StreamHasIr(type))
            ResolutionSize(state.depthCode, &session.depthWidth, &session.depthHeight);
        if (StreamHasColor(type))
            ResolutionSize(state.rgbCode, &session.colorWidth, &session.colorHeight);
        state.streamType = type;
        state.pendingTriggers = 0;
        state.stopProducer = false;
        streamType = type;
    }
    // The last frame of the old stream is dropped, so TakeFrame cannot hand it out as the new
    // stream's first frame.
    DropReadyFrame();
    camera->ResetFilterHistory();
    try {
        m_producer = std::thread(&Device::ProducerLoop, this, session);
    } catch (const std::exception&) {
        // If the thread cannot be created, the device is left with stream type 0 and the call
        // reports HV_STATUS_GENERAL.
        std::lock_guard<std::mutex> lock(stateMutex);
        state.streamType = 0;
        streamType = 0;
        return HV_STATUS_GENERAL;
    }
    return HV_STATUS_OK;
}

int Device::Stop()
{
    std::lock_guard<std::mutex> control(controlMutex);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Only a lost device is refused here, so Stop on an open device with no stream still
        // succeeds.
        if (state.lost)
            return HV_STATUS_UNKNOWN_DEVICE;
    }
    EndStream(false);
    return HV_STATUS_OK;
}

int Device::Close()
{
    std::lock_guard<std::mutex> control(controlMutex);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state.lost)
            return HV_STATUS_UNKNOWN_DEVICE;
        if (!state.open)
            return HV_STATUS_NOT_OPEN;
    }
    Shutdown();
    return HV_STATUS_OK;
}

bool Device::Lose()
{
    std::lock_guard<std::mutex> control(controlMutex);
    {
        // Marked first: from here every call fails, and nothing can open the device again
        // while its stream winds down.
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state.lost)
            return false;
        state.lost = true;
    }
    Shutdown();
    return true;
}

bool Device::Restore()
{
    std::lock_guard<std::mutex> control(controlMutex);
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!state.lost)
        return false;
    // Only the mark is cleared: Shutdown closed the device when it was lost, so Start returns
    // HV_STATUS_NOT_OPEN until it is opened again.
    state.lost = false;
    return true;
}

// Called with controlMutex held, or from the table owner once nobody else can reach the device.
void Device::EndStream(bool close)
{
    // The producer is stopped before the state is cleared, so it cannot publish a frame of the
    // ended stream after DropReadyFrame.
    StopProducer();
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (close)
            state.open = false;
        state.streamType = 0;
        state.pendingTriggers = 0;
        streamType = 0;
    }
    DropReadyFrame();
}

void Device::Shutdown()
{
    EndStream(true);
    // After the stream ends, the firmware and model uploads are replaced with empty ones under
    // uploadMutex.
    std::lock_guard<std::mutex> lock(uploadMutex);
    firmware = FirmwareUpload();
    model = ModelUpload();
}

// Frames --------------------------------------------------------------------------------------------

void Device::ProducerLoop(StreamSession session)
{
#if defined(__linux__)
    // "hv-prod-<id>": profilers and the pipeline benchmark tell the devices' producers apart.
    char name[16];
    // Linux thread names hold at most 16 bytes including the NUL; snprintf cuts a longer name
    // short rather than overflow the buffer.
    std::snprintf(name, sizeof name, "hv-prod-%u", unsigned(desc.id));
    pthread_setname_np(pthread_self(), name);
#endif
    Library& lib = Library::Instance();
    RenderSettings settings;
    uint64_t seenVersion = 0;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        bool continuous = false;
        std::chrono::steady_clock::duration period{};
        {
            std::unique_lock<std::mutex> lock(stateMutex);
            for (;;) {
                // The checks run in this order: a stop request wins; manual frames wait only for a
                // wake; trigger mode 0 waits for the next due time; any other mode takes one
                // pending trigger per frame.
                if (state.stopProducer)
                    return;
                if (state.manualFrames) {
                    stateCv.wait(lock);
                    continue;
                }
                if (state.triggerMode == 0) {
                    if (std::chrono::steady_clock::now() >= next)
                        break;
                    stateCv.wait_until(lock, next);
                    continue;
                }
                if (state.pendingTriggers > 0) {
                    --state.pendingTriggers;
                    break;
                }
                stateCv.wait(lock);
            }
            continuous = state.triggerMode == 0;
            // A frame rate below 1 counts as 1, giving a 1 s period; 30 gives about 33.3 ms.
            period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.0 / std::max(1, state.frameRate)));
            // The settings are copied only when they changed, so a settled stream allocates
            // nothing here.
            if (state.renderVersion != seenVersion) {
                seenVersion = state.renderVersion;
                settings.measureMin = desc.measureMin;
                settings.measureMax = desc.measureMax;
                settings.userMin = state.userMin;
                settings.userMax = state.userMax;
                settings.integrationUs = state.integrationUs;
                settings.mirror = state.mirror;
                settings.flip = state.flip;
                settings.filterOn = state.filterOn;
                settings.filters.resize(state.chain.size());
                for (size_t i = 0; i < state.chain.size(); ++i) {
                    settings.filters[i].type = state.chain[i];
                    auto it = state.params.find(state.chain[i]);
                    if (it != state.params.end())
                        settings.filters[i].params = it->second;
                    else
                        settings.filters[i].params.clear();
                }
            }
        }
        // The seed is read anew for each frame, so a new seed applies from the next frame with no
        // settings change.
        settings.seed = lib.seed.load();
        try {
            Produce(session, settings, m_framesProduced.load());
        } catch (...) {
            // The model could not render this frame (out of memory, say): it is skipped rather
            // than ending the process from a library thread.
        }
        const auto now = std::chrono::steady_clock::now();
        if (continuous) {
            // At 30 fps, if after this step next still lies 100 ms before now, the whole-period
            // division gives 3, and next moves on 4 more periods to about 33 ms past now.
            next += period;
            // A producer that fell behind (a slow machine) drops the frames whose time has
            // passed, as a camera drops frames it could not read out, and keeps its pace: two
            // frames published back to back would hide the first from a caller polling at the
            // frame rate.
            if (next <= now)
                next += period * ((now - next) / period + 1);
        } else {
            // Outside trigger mode 0 the due time is just now, so a switch to mode 0 produces its
            // first frame at once.
            next = now;
        }
    }
}

Device::FrameSlot& Device::PrepareSlot(int count, uint64_t bytes)
{
    // resize keeps a vector's capacity, so a stream with a steady frame size stops allocating
    // after its first frames; the record's pointers are null for an empty list or payload.
    FrameSlot& slot = m_slots[m_producerSlot];
    slot.infos.resize(static_cast<size_t>(count));
    slot.payload.resize(static_cast<size_t>(bytes));
    slot.holder.record.count = count;
    slot.holder.record.infos = count > 0 ? slot.infos.data() : nullptr;
    slot.holder.record.payload = bytes > 0 ? slot.payload.data() : nullptr;
    slot.holder.record.payloadBytes = bytes;
    return slot;
}

void Device::Produce(const StreamSession& s, const RenderSettings& settings, uint64_t frameIndex)
{
    const int type = s.streamType;
    const bool hasDepth = StreamHasDepth(type);
    const bool hasIr = StreamHasIr(type);
    const bool hasColor = StreamHasColor(type);
    const bool hasAi = type == HV_STREAM_RGBDAI;

    // Entry order: depth, IR, colour, AI, time stamp.
    SdkFrameInfo infos[5];
    int count = 0;
    // Colour also takes 2 bytes per pixel. With depth and IR at 640x480, depth sits at 0, IR at
    // 614400 and the time stamp at 1228800, for 1228808 bytes.
    const uint64_t depthBytes = uint64_t(s.depthWidth) * uint64_t(s.depthHeight) * 2;
    const uint64_t colorBytes = uint64_t(s.colorWidth) * uint64_t(s.colorHeight) * 2;
    uint64_t bytes = 0;
    uint64_t depthAt = 0, irAt = 0, colorAt = 0, aiAt = 0;
    if (hasDepth) {
        infos[count++] = {HV_FRAME_DEPTH, s.depthHeight, s.depthWidth};
        depthAt = bytes;
        bytes += depthBytes;
    }
    if (hasIr) {
        infos[count++] = {HV_FRAME_IR, s.depthHeight, s.depthWidth};
        irAt = bytes;
        bytes += depthBytes;
    }
    if (hasColor) {
        infos[count++] = {HV_FRAME_COLOR, s.colorHeight, s.colorWidth};
        colorAt = bytes;
        bytes += colorBytes;
    }
    if (hasAi) {
        infos[count++] = {HV_FRAME_AI, 0, 0};
        aiAt = bytes;
        bytes += sizeof(AIDetectionList);
    }
    infos[count++] = {HV_FRAME_TIMESTAMP, 0, 0};
    const uint64_t stampAt = bytes;
    bytes += sizeof(uint64_t);

    // Keeps Push and FreeFrames off the producer slot while it is filled; Publish takes
    // m_slotMutex inside it, the same order FreeFrames uses.
    std::lock_guard<std::mutex> produce(m_produceMutex);
    FrameSlot& slot = PrepareSlot(count, bytes);
    std::copy(infos, infos + count, slot.infos.begin());
    uint8_t* payload = slot.payload.data();
    const double t = Library::Instance().SceneTime();
    if (hasDepth || hasIr) {
        uint16_t* depth = nullptr;
        if (hasDepth) {
            depth = reinterpret_cast<uint16_t*>(payload + depthAt);
        } else {
            // An IR-only stream renders depth into a scratch buffer kept across frames, so the
            // payload holds only the IR image.
            m_scratchDepth.resize(size_t(s.depthWidth) * size_t(s.depthHeight));
            depth = m_scratchDepth.data();
        }
        uint16_t* ir = hasIr ? reinterpret_cast<uint16_t*>(payload + irAt) : nullptr;
        camera->RenderDepthIr(t, frameIndex, s.depthWidth, s.depthHeight, settings, depth, ir);
    }
    if (hasColor)
        camera->RenderColorYuyv(t, frameIndex, s.colorWidth, s.colorHeight, settings,
                                payload + colorAt);
    if (hasAi) {
        AIDetectionList detections{};
        camera->Detect(t, s.colorWidth, s.colorHeight, settings, &detections);
        std::memcpy(payload + aiAt, &detections, sizeof detections);
    }
    const uint64_t stamp = TimestampMs();
    std::memcpy(payload + stampAt, &stamp, sizeof stamp);
    Publish();
}

int Device::Push(int count, const HvSimFrameEntry* entries)
{
    constexpr int kMaxEntries = 64;
    constexpr uint64_t kMaxBytes = uint64_t(512) << 20;
    // Accepts at most 64 entries, each, and all together, at most 512 MiB; 64 entries of at most
    // 512 MiB each cannot overflow the running sum.
    if (count < 0 || count > kMaxEntries || (count > 0 && !entries))
        return HV_STATUS_BAD_ARGUMENT;
    uint64_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i].bytes > kMaxBytes || (entries[i].bytes > 0 && !entries[i].data))
            return HV_STATUS_BAD_ARGUMENT;
        bytes += entries[i].bytes;
    }
    if (bytes > kMaxBytes)
        return HV_STATUS_BAD_ARGUMENT;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state.lost)
            return HV_STATUS_UNKNOWN_DEVICE;
        if (!state.open)
            return HV_STATUS_NOT_OPEN;
        // Pushed frames are refused with HV_STATUS_BUSY unless a stream is running and manual
        // frames are on.
        if (state.streamType == 0 || !state.manualFrames)
            return HV_STATUS_BUSY;
    }
    std::lock_guard<std::mutex> produce(m_produceMutex);
    FrameSlot& slot = PrepareSlot(count, bytes);
    uint64_t at = 0;
    // Payloads are packed back to back in entry order: entries of 100 and 50 bytes land at offsets
    // 0 and 100.
    for (int i = 0; i < count; ++i) {
        slot.infos[size_t(i)] = {entries[i].frameType, entries[i].height, entries[i].width};
        if (entries[i].bytes > 0)
            std::memcpy(slot.payload.data() + at, entries[i].data, size_t(entries[i].bytes));
        at += entries[i].bytes;
    }
    Publish();
    return HV_STATUS_OK;
}

int Device::Trigger(int requiredMode)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state.lost)
            return HV_STATUS_UNKNOWN_DEVICE;
        if (!state.open)
            return HV_STATUS_NOT_OPEN;
        if (state.streamType == 0 || state.triggerMode != requiredMode)
            return HV_STATUS_BUSY;
        // ProducerLoop takes one pending trigger per frame, so two triggers counted before it
        // wakes yield two frames.
        ++state.pendingTriggers;
    }
    stateCv.notify_all();
    return HV_STATUS_OK;
}

void Device::Publish()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    // A ready frame that was never taken becomes the next producer slot and is overwritten, so a
    // slow reader only ever gets the newest frame.
    std::swap(m_producerSlot, m_readySlot);
    m_fresh = true;
    ++m_framesProduced;
}

void Device::DropReadyFrame()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_fresh = false;
}

int Device::TakeFrame(SdkFrameData** frame)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state.lost)
            return HV_STATUS_UNKNOWN_DEVICE;
        if (!state.open)
            return HV_STATUS_NOT_OPEN;
        if (state.streamType == 0)
            return HV_STATUS_BUSY;
    }
    std::lock_guard<std::mutex> lock(m_slotMutex);
    if (!m_fresh)
        return HV_STATUS_NO_NEW_FRAME;
    // The returned frame sits in the consumer slot, which neither Produce nor Push writes, until
    // the caller's next successful TakeFrame swaps it back to ready.
    std::swap(m_consumerSlot, m_readySlot);
    m_fresh = false;
    *frame = &m_slots[m_consumerSlot].holder.record;
    return HV_STATUS_OK;
}

void Device::FreeFrames()
{
    std::lock_guard<std::mutex> produce(m_produceMutex);
    std::lock_guard<std::mutex> lock(m_slotMutex);
    for (FrameSlot& slot : m_slots) {
        // Swapping with empty vectors releases the memory, which resize or clear would keep.
        std::vector<SdkFrameInfo>().swap(slot.infos);
        std::vector<uint8_t>().swap(slot.payload);
        slot.holder.record = SdkFrameData{};
    }
    std::vector<uint16_t>().swap(m_scratchDepth);
    m_fresh = false;
}

uint64_t Device::TimestampMs() const
{
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t offset = Library::Instance().syncMode.load() == 1 ? 0 : ClockOffsetMs(Id());
    return static_cast<uint64_t>(now + offset);
}

}  // namespace hvsim
