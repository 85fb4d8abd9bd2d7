// Helpers shared by the frame-processing and saving tests: a log capture, bounded polling and
// file reading.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DeviceControl.h"
#include "Eventually.h"
#include "HalvorenSim.h"
#include "LogCapture.h"

namespace pipeline_test {

using ::LogCapture;

// Returns an empty array when the file cannot be opened, so to the caller a missing file looks the
// same as an empty one.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A frame record built by hand: entries back to back in one payload of exactly the right size
// (so AddressSanitizer sees any read past it), with count and payload size open to tampering.
class HandFrame {
public:
    // Appends an entry's description and its bytes. Nothing ties the bytes to the width and
    // height, so an entry may carry no bytes at all, as the malformed cases use. The description
    // is built positionally as type, height, width.
    HandFrame& Add(int32_t type, int32_t width, int32_t height, const void* data, size_t bytes)
    {
        m_infos.push_back(SdkFrameInfo{type, height, width});
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + bytes);
        return *this;
    }
    template <typename T>
    HandFrame& Add(int32_t type, int32_t width, int32_t height, const std::vector<T>& samples)
    {
        return Add(type, width, height, samples.data(), samples.size() * sizeof(T));
    }
    // A time stamp entry is 0 x 0, with the eight bytes of the milliseconds as its payload.
    HandFrame& AddTimestamp(uint64_t ms) { return Add(HV_FRAME_TIMESTAMP, 0, 0, &ms, sizeof ms); }

    // The record; `count` and `payloadBytes` default to the true values.
    const SdkFrameData* Record(std::optional<int32_t> count = std::nullopt,
                               std::optional<uint64_t> payloadBytes = std::nullopt)
    {
        // Each call reallocates the payload at exactly its size and overwrites the single
        // m_record. A record from an earlier call therefore no longer points at live bytes. With
        // no bytes, one byte is allocated and the record carries a null payload anyway.
        m_payload.reset(new uint8_t[m_bytes.empty() ? 1 : m_bytes.size()]);
        if (!m_bytes.empty())
            std::memcpy(m_payload.get(), m_bytes.data(), m_bytes.size());
        // The overrides let a test lie. Record(-1) claims -1 entries while the infos still
        // describe them all, and a payloadBytes one short of the data makes the last entry overrun
        // the claimed payload.
        m_record.count = count ? *count : static_cast<int32_t>(m_infos.size());
        m_record.infos = m_infos.empty() ? nullptr : m_infos.data();
        m_record.payload = m_bytes.empty() ? nullptr : m_payload.get();
        m_record.payloadBytes = payloadBytes ? *payloadBytes : m_bytes.size();
        return &m_record;
    }
    // For the library's manual frame mode: the same entries as HvSimFrameEntry records.
    std::vector<HvSimFrameEntry> SimEntries() const
    {
        // Offsets come from EntryBytes, so they match m_bytes only when each entry was added with
        // exactly that many bytes.
        std::vector<HvSimFrameEntry> entries;
        size_t offset = 0;
        for (const SdkFrameInfo& info : m_infos) {
            const size_t bytes = EntryBytes(info);
            entries.push_back(HvSimFrameEntry{info.frameType, info.width, info.height,
                                              m_bytes.data() + offset, bytes});
            offset += bytes;
        }
        return entries;
    }

private:
    // AI blocks and time stamps have fixed sizes. Every other type counts two bytes per pixel,
    // which fits both 16-bit depth or IR and YUYV colour; 64 x 48, for example, gives 6144 bytes.
    static size_t EntryBytes(const SdkFrameInfo& info)
    {
        switch (info.frameType) {
        case HV_FRAME_AI: return sizeof(AIDetectionList);
        case HV_FRAME_TIMESTAMP: return sizeof(uint64_t);
        default: return static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 2;
        }
    }

    std::vector<SdkFrameInfo> m_infos;
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<uint8_t[]> m_payload;
    SdkFrameData m_record{};
};

// Depth or IR samples with a pattern that differs in every pixel and a few zero holes.
inline std::vector<uint16_t> TestSamples(int32_t width, int32_t height, int seed)
{
    // Every 97th sample, index 0 included, is 0, and the rest run from 400 to 2999. Sample 1 with
    // seed 1 is 400 + 138 = 538. A different seed shifts the whole pattern, so depth and IR built
    // with different seeds differ.
    std::vector<uint16_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 97 == 0 ? 0 : static_cast<uint16_t>(400 + (i * 37 + seed * 101) % 2600);
    return samples;
}

inline std::vector<uint8_t> TestYuyv(int32_t width, int32_t height, int seed)
{
    // Two bytes per pixel, each between 16 and 235. The first byte with seed 3 is 16 + 21 = 37.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(16 + (i * 13 + seed * 7) % 220);
    return bytes;
}

inline AIDetectionList TestDetections(int32_t boxes)
{
    // The box count is written at byte 4. Each box is a 40-byte record from byte 8, with a label
    // at its byte 4 and four corner values at its byte 20. Only the first 64 boxes are filled, the
    // limit boxCount clamps to, though the stored count keeps whatever was asked.
    AIDetectionList list{};
    std::memcpy(reinterpret_cast<uint8_t*>(&list) + 4, &boxes, sizeof boxes);
    for (int32_t i = 0; i < boxes && i < 64; ++i) {
        uint8_t* box = reinterpret_cast<uint8_t*>(&list) + 8 + 40 * i;
        std::memcpy(box + 4, "person", 7);
        const int32_t corners[4] = {i, i + 10, 2 * i, 2 * i + 10};
        std::memcpy(box + 20, corners, sizeof corners);
    }
    return list;
}

// Keeps a copy of the last frame set it was given (what a view would copy).
class FrameRecorder : public IFrameDataObserver {
public:
    struct Item {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> bytes;
    };

    // Runs on the dispatching thread, so it copies every item under the lock. The set's buffers
    // are reused for later frames, so only a copy stays valid for the test. An item with a null
    // data pointer is kept with no bytes.
    void OnFrameData(const FrameSet& frameSet) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calls;
        m_timestamp = frameSet.nTimestamp;
        m_items.clear();
        for (const auto& entry : frameSet.mapFrameData) {
            const FrameData& data = entry.second;
            Item item{data.width, data.height, {}};
            const size_t bytes = ItemBytes(data.kind, data.width, data.height);
            const uint8_t* p = static_cast<const uint8_t*>(data.data);
            if (p)
                item.bytes.assign(p, p + bytes);
            m_items[entry.first] = std::move(item);
        }
    }

    int Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::map<int, Item> Items()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items;
    }
    uint64_t Timestamp()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timestamp;
    }

    // Depth, IR and RGB-D depth hold two bytes per pixel. Clouds hold six floats per point,
    // position then colour, and the detection block has its fixed size. Every other kind, the
    // colour maps and RGB images, takes three bytes per pixel; a 320 x 240 cloud is 76800 x 24
    // bytes.
    static size_t ItemBytes(int kind, int32_t width, int32_t height)
    {
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        switch (kind) {
        case FRAME_KIND_DEPTH:
        case FRAME_KIND_IR:
        case FRAME_KIND_RGBD_DEPTH: return pixels * 2;
        case FRAME_KIND_DEPTH_POINTCLOUD:
        case FRAME_KIND_RGBD_POINTCLOUD: return pixels * 6 * sizeof(float);
        case FRAME_KIND_AI: return sizeof(AIDetectionList);
        default: return pixels * 3;
        }
    }

private:
    std::mutex m_mutex;
    int m_calls = 0;
    uint64_t m_timestamp = 0;
    std::map<int, Item> m_items;
};

// Raw bytes of the values as laid out in memory, the form FrameRecorder keeps.
template <typename T>
std::vector<uint8_t> Bytes(const std::vector<T>& values)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(values.data());
    return std::vector<uint8_t>(p, p + values.size() * sizeof(T));
}

// A fresh process-wide controller with one opened device (the simulated AI camera, which offers
// every stream type); observers registered through Watch are detached before it goes.
class ControllerFixture : public ::testing::Test {
public:
    static constexpr uint32_t kDevice = 268;

protected:
    void SetUp() override
    {
        HVSim_Reset();
        DeviceControl::ResetForTests();
        m_control = DeviceControl::GetInstance();
        std::vector<DeviceInfo> devices;
        ASSERT_EQ(m_control->FindDevice(devices), EC_SUCCESS);
        // A failed discovery or open ends SetUp, so the test body never runs against a device that
        // is not open.
        ASSERT_EQ(m_control->OpenDevice(kDevice), EC_SUCCESS);
    }
    void TearDown() override
    {
        // The recorder is detached, undoing each registration Watch made, before the controller is
        // destroyed.
        for (const auto& registration : m_registrations)
            m_control->UnregisterObserver(registration.first, registration.second, &m_recorder);
        DeviceControl::ResetForTests();
        HVSim_Reset();
    }
    void Watch(ObserverType type, uint32_t id = kDevice)
    {
        m_control->RegisterObserver(id, type, &m_recorder);
        m_registrations.emplace_back(id, type);
    }
    // Records the stream type and starts the library stream, without an acquisition task.
    void Stream(StreamType type, uint32_t id = kDevice)
    {
        ASSERT_EQ(m_control->ChangeStreaming(id, type), EC_SUCCESS);
    }
    // SetRgbdOutput(0, 0, 0) leaves no RGB-D output size chosen.
    void SetRgbdOutput(int32_t width, int32_t height, int32_t code)
    {
        ResolutionInfo resolution;
        resolution.nWidth = static_cast<uint32_t>(width);
        resolution.nHeight = static_cast<uint32_t>(height);
        resolution.nCode = static_cast<uint32_t>(code);
        ASSERT_EQ(m_control->SetFrameResolution(kDevice, RESOLUTION_KIND_RGBD, &resolution),
                  EC_SUCCESS);
    }

    DeviceControl* m_control = nullptr;
    FrameRecorder m_recorder;
    std::vector<std::pair<uint32_t, ObserverType>> m_registrations;
};

}  // namespace pipeline_test
