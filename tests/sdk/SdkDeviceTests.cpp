// Lifecycle, discovery, two-call reads, device states and the device table.
#include "SdkFixture.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace sdktest;

namespace {

// Packs four address octets into one 32-bit value with the first octet in the lowest byte, the
// layout the tests compare against record ipv4 fields. For example, Ip(192, 0, 2, 63) gives 0xC0 |
// 0x00 << 8 | 0x02 << 16 | 0x3F << 24 = 0x3F0200C0.
uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a | (b << 8) | (c << 16) | (d << 24);
}

// Runs the two-call discovery pattern. The first FindDevice call passes a null buffer and only
// learns the count. The second fills a vector of that size. The result is then trimmed to the
// count the second call reports.
std::vector<SdkDeviceRecord> Discover()
{
    int count = 0;
    EXPECT_EQ(FindDevice(&count, nullptr), 0);
    std::vector<SdkDeviceRecord> records(static_cast<size_t>(count));
    // With no devices the fill call is skipped, so FindDevice is never handed the null data() of
    // an empty vector.
    if (count > 0) {
        EXPECT_EQ(FindDevice(&count, records.data()), 0);
    }
    // The fill call may report fewer records than the sizing call did. Resizing keeps only the
    // records actually written.
    records.resize(size_t(count));
    return records;
}

// Reduces records to their ids in discovery order, so a whole table can be checked with one vector
// comparison.
std::vector<uint32_t> Ids(const std::vector<SdkDeviceRecord>& records)
{
    std::vector<uint32_t> ids;
    for (const SdkDeviceRecord& r : records)
        ids.push_back(r.id);
    return ids;
}

}  // namespace

TEST(SdkLifecycle, EveryCallButInitAndVersionFailsBeforeInitAndInitIsCounted)
{
    // Starts from a reset simulator without InitSDK. This plain TEST uses no fixture, so every
    // call below runs against an uninitialised library.
    HVSim_Reset();
    int count = 0;
    bool on = false;
    SdkDeviceRecord record{};
    record.id = kTr7Dual;
    // Each SDK call except the version query is expected to return status 2 while uninitialised,
    // including UnInitSDK itself.
    EXPECT_EQ(FindDevice(&count, nullptr), 2);
    EXPECT_EQ(OpenDevice(&record), 2);
    EXPECT_EQ(GetMirror(kTr7Dual, &on), 2);
    EXPECT_EQ(SetSyncMode(1, 0), 2);
    EXPECT_EQ(StartNTPServer(), 2);
    EXPECT_EQ(UnInitSDK(), 2);
    EXPECT_EQ(GetCurrentStreamType(kTr7Dual), 0);  // a stream type, never a status
    int len = 0;
    // The version text is readable before InitSDK. It uses the same two-call form: the length
    // comes first, then the buffer is filled.
    ASSERT_EQ(GetSDKVersion(&len, nullptr), 0);
    std::string version(size_t(len), '\0');
    ASSERT_EQ(GetSDKVersion(&len, version.data()), 0);
    EXPECT_STREQ(version.c_str(), "1.0.0-sim");

    // InitSDK is reference counted. After two inits, the first UnInitSDK leaves the library usable
    // and only the second makes calls fail with 2 again.
    ASSERT_EQ(InitSDK(), 0);
    ASSERT_EQ(InitSDK(), 0);
    EXPECT_EQ(UnInitSDK(), 0);
    EXPECT_EQ(FindDevice(&count, nullptr), 0) << "still initialised once";
    EXPECT_EQ(UnInitSDK(), 0);
    EXPECT_EQ(FindDevice(&count, nullptr), 2);
}

using SdkDevices = SdkTest;

TEST_F(SdkDevices, DefaultDevicesAreStableWithTestNetAddressesAndCleanSerials)
{
    // The fixture has already initialised the library, so discovery sees the simulator's default
    // table of four devices in a fixed order.
    const std::vector<SdkDeviceRecord> first = Discover();
    ASSERT_EQ(Ids(first), (std::vector<uint32_t>{kTr9Max, kTr7Dual, kTr5X, kAi}));
    // These arrays are indexed in the same order as the expected ids. The second and fourth
    // devices are expected to report an ipv4 of 0.
    const int types[] = {7, 1, 5, 12};
    const uint32_t ips[] = {Ip(192, 0, 2, 63), 0, Ip(192, 0, 2, 61), 0};
    const char* models[] = {"TR9MAX", "TR7 Dual", "TR5-X", "TR9 AI"};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].type, types[i]);
        EXPECT_EQ(first[i].ipv4, ips[i]);
        // The reserved bytes of a discovered record are read as a zero-terminated model name.
        EXPECT_STREQ(reinterpret_cast<const char*>(first[i].reserved), models[i]);
        // Serial and hardware version can only be read on an open device, so each device is opened
        // before its texts are checked.
        Open(first[i].id);
        const std::string sn = Text(GetDeviceSN, first[i].id);
        EXPECT_FALSE(sn.empty());
        // The serial may contain only upper-case letters and digits. find_first_not_of returns
        // npos only when no other character occurs.
        EXPECT_EQ(sn.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos)
            << sn;
        EXPECT_NE(Text(GetDeviceHWVersion, first[i].id), "<failed>");
    }
    const std::vector<SdkDeviceRecord> again = Discover();
    ASSERT_EQ(again.size(), first.size());
    // Compares the two discoveries byte for byte, including reserved bytes. Opening devices and
    // reading their texts in between must not change any record.
    EXPECT_EQ(std::memcmp(again.data(), first.data(), first.size() * sizeof(SdkDeviceRecord)), 0);

    int count = 0;
    // The simulator's own list of default descriptors must match discovery entry for entry, in the
    // same order.
    ASSERT_EQ(HVSim_GetDefaultDevices(&count, nullptr), 0);
    std::vector<HvSimDeviceDesc> descs(static_cast<size_t>(count));
    ASSERT_EQ(HVSim_GetDefaultDevices(&count, descs.data()), 0);
    ASSERT_EQ(count, 4);
    for (size_t i = 0; i < descs.size(); ++i)
        EXPECT_EQ(descs[i].id, first[i].id);
}

TEST_F(SdkDevices, TwoCallReadsGiveTheCountThenFillAtMostTheCapacity)
{
    Open(kTr9Max);
    struct Read {
        const char* name;
        // Wraps one integer-list read behind a common (count, buffer) signature, so the same
        // checks run over three different queries.
        std::function<int(int*, int*)> ints;  // (count, buffer)
        int expected;
    };
    // Each entry pairs a read with the element count it is expected to report on the sizing call.
    const std::vector<Read> reads = {
        {"support types", [](int* c, int* b) { return QueryDeviceSupportFrameType(kTr9Max, c, b); },
         3},
        {"RGB resolutions",
         [](int* c, int* b) { return QueryDeviceSupportResolution(kTr9Max, 2, c, b); }, 4},
        {"filter list", [](int* c, int* b) { return GetFilterList(kTr9Max, c, b); }, 5},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        // Starting from -5 shows that the sizing call overwrites the count rather than leaving it
        // untouched.
        int count = -5;
        ASSERT_EQ(read.ints(&count, nullptr), 0);
        EXPECT_EQ(count, read.expected);
        // The buffer is four elements larger than needed and filled with -7 sentinels, so any
        // write beyond the stated capacity would show.
        std::vector<int> buffer(size_t(count) + 4, -7);
        count = 2;  // smaller than the data: exactly that many are written
        ASSERT_EQ(read.ints(&count, buffer.data()), 0);
        EXPECT_EQ(count, 2);
        // A null count pointer with a real buffer is refused with 3. A negative capacity is
        // refused the same way.
        EXPECT_EQ(read.ints(nullptr, buffer.data()), 3);
        count = -1;
        EXPECT_EQ(read.ints(&count, buffer.data()), 3);
    }
    // Repeats the capacity check on a fixed array. With a capacity of 2, index 2 must keep its
    // sentinel.
    int buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), -7);
    int count = 2;
    ASSERT_EQ(GetFilterList(kTr9Max, &count, buffer), 0);
    EXPECT_EQ(buffer[2], -7) << "nothing written past the capacity";

    // Texts: the count includes the terminating zero; a short buffer gets a terminated prefix.
    int len = 0;
    ASSERT_EQ(GetDeviceSN(kTr9Max, &len, nullptr), 0);
    // A reported length of 12 includes the terminator, so this serial has 11 characters.
    EXPECT_EQ(len, 12);
    char text[16];
    std::memset(text, 'x', sizeof text);
    // With a capacity of 4, three characters and a terminator are written. Byte 4 keeps its 'x'
    // filler.
    len = 4;
    ASSERT_EQ(GetDeviceSN(kTr9Max, &len, text), 0);
    EXPECT_EQ(len, 4);
    EXPECT_STREQ(text, "SIM");
    EXPECT_EQ(text[4], 'x');
    len = 0;
    // A zero capacity with a real buffer gives status 8, which differs from the 3 for a null
    // length pointer.
    EXPECT_EQ(GetDeviceSN(kTr9Max, &len, text), 8);
    EXPECT_EQ(GetDeviceSN(kTr9Max, nullptr, text), 3);

    // An empty filter list is a count of 0, not a failure.
    ASSERT_EQ(ClearFilter(kTr9Max), 0);
    // Presetting 9 shows that an empty list is reported by writing 0, not by leaving the count
    // alone.
    count = 9;
    ASSERT_EQ(GetFilterList(kTr9Max, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

// Every device call on an unknown, a closed and a lost device.
TEST_F(SdkDevices, CallsOnUnknownClosedAndLostDevicesFail)
{
    // One row per device call. closed is the status expected when the id is known but the device
    // is not open.
    struct Call {
        const char* name;
        std::function<int(uint32_t)> call;
        int closed;  // the status on a known, closed device
    };
    // The lambdas capture these locals by reference and share them. Text reads reset i to 64 so
    // that their capacity is valid and only the device state decides the result.
    int i = 0, j = 0;
    bool b = false;
    // Two nonzero values, passed as the parameter array for SetFilterParam.
    float f[10] = {3, 1};
    char text[64];
    uint16_t depth[4] = {};
    uint8_t rgb[12] = {};
    XyzPoint points[4];
    SdkFrameData* frame = nullptr;
    const uint8_t md5[16] = {};
    const std::vector<Call> calls = {
        {"CloseDevice", [&](uint32_t id) { return CloseDevice(id); }, 5},
        {"GetDeviceSN",
         [&](uint32_t id) {
             i = 64;
             return GetDeviceSN(id, &i, text);
         },
         5},
        {"GetDeviceHWVersion",
         [&](uint32_t id) {
             i = 64;
             return GetDeviceHWVersion(id, &i, text);
         },
         5},
        {"ChangeDeviceIP", [&](uint32_t id) { return ChangeDeviceIP(id, Ip(192, 0, 2, 9)); }, 5},
        {"QueryDeviceSupportFrameType",
         [&](uint32_t id) { return QueryDeviceSupportFrameType(id, &i, nullptr); }, 5},
        {"QueryDeviceSupportResolution",
         [&](uint32_t id) { return QueryDeviceSupportResolution(id, 1, &i, nullptr); }, 5},
        {"SetFrameResolution", [&](uint32_t id) { return SetFrameResolution(id, 2, 2); }, 5},
        {"StartStreaming", [&](uint32_t id) { return StartStreaming(id, 2); }, 5},
        {"ChangeStreaming", [&](uint32_t id) { return ChangeStreaming(id, 2); }, 5},
        {"StopStreaming", [&](uint32_t id) { return StopStreaming(id); }, 0},
        {"GetLastFrameData", [&](uint32_t id) { return GetLastFrameData(id, &frame); }, 5},
        {"GetDepthColor", [&](uint32_t id) { return GetDepthColor(id, 4, depth, rgb); }, 5},
        {"GetDepthPointCloud",
         [&](uint32_t id) { return GetDepthPointCloud(id, 2, 2, depth, points, false); }, 5},
        {"GetRGBD",
         [&](uint32_t id) { return GetRGBD(id, 2, 2, depth, 2, 1, rgb, 2, 2, depth, rgb, true); },
         5},
        {"Undistort", [&](uint32_t id) { return Undistort(id, depth, 2, 2, true, depth); }, 5},
        {"GetFilter", [&](uint32_t id) { return GetFilter(id, &b); }, 5},
        {"SetFilter", [&](uint32_t id) { return SetFilter(id, true); }, 5},
        {"GetFilterList", [&](uint32_t id) { return GetFilterList(id, &i, nullptr); }, 5},
        {"AddFilter", [&](uint32_t id) { return AddFilter(id, 1); }, 5},
        {"DeleteFilter", [&](uint32_t id) { return DeleteFilter(id, 0); }, 5},
        {"ClearFilter", [&](uint32_t id) { return ClearFilter(id); }, 5},
        {"SetDefaultFilter", [&](uint32_t id) { return SetDefaultFilter(id); }, 5},
        {"SetFilterParam", [&](uint32_t id) { return SetFilterParam(id, 1, 2, f); }, 5},
        {"GetFilterParam", [&](uint32_t id) { return GetFilterParam(id, 1, &i, nullptr); }, 5},
        {"HaveHardWareFilterMode", [&](uint32_t id) { return HaveHardWareFilterMode(id, &b); }, 5},
        {"SetHardWareFilterMode", [&](uint32_t id) { return SetHardWareFilterMode(id, true); }, 5},
        {"GetHardWareFilterMode", [&](uint32_t id) { return GetHardWareFilterMode(id, &b); }, 5},
        {"GetMirror", [&](uint32_t id) { return GetMirror(id, &b); }, 5},
        {"SetMirror", [&](uint32_t id) { return SetMirror(id, true); }, 5},
        {"GetFlip", [&](uint32_t id) { return GetFlip(id, &b); }, 5},
        {"SetFlip", [&](uint32_t id) { return SetFlip(id, true); }, 5},
        {"GetIntegralTime", [&](uint32_t id) { return GetIntegralTime(id, &i); }, 5},
        {"SetIntegralTime", [&](uint32_t id) { return SetIntegralTime(id, 1000); }, 5},
        {"GetIntegralTimeRange", [&](uint32_t id) { return GetIntegralTimeRange(id, 2, &i, &j); },
         5},
        {"GetDistanceMeasureRange",
         [&](uint32_t id) { return GetDistanceMeasureRange(id, &i, &j); }, 5},
        {"GetDistanceUserRange", [&](uint32_t id) { return GetDistanceUserRange(id, &i, &j); }, 5},
        {"SetDistanceUserRange", [&](uint32_t id) { return SetDistanceUserRange(id, 0, 1000); }, 5},
        {"IsFrameRateEnabled", [&](uint32_t id) { return IsFrameRateEnabled(id, &b); }, 5},
        {"GetFrameRate", [&](uint32_t id) { return GetFrameRate(id, &i); }, 5},
        {"SetFrameRate", [&](uint32_t id) { return SetFrameRate(id, 20); }, 5},
        {"GetTriggerMode", [&](uint32_t id) { return GetTriggerMode(id, &i); }, 5},
        {"SetTriggerMode", [&](uint32_t id) { return SetTriggerMode(id, 0); }, 5},
        {"SendTriggerSignal", [&](uint32_t id) { return SendTriggerSignal(id); }, 5},
        {"ExportConfiguration",
         [&](uint32_t id) { return ExportConfiguration(id, 8, "/tmp/x.yaml"); }, 5},
        {"UpdateFirmwareFileCount", [&](uint32_t id) { return UpdateFirmwareFileCount(id, 1); }, 5},
        {"UpdateFirmwareFileInfo",
         [&](uint32_t id) { return UpdateFirmwareFileInfo(id, 0, 4, md5, "update.img"); }, 5},
        {"UpdateFirmwareFile", [&](uint32_t id) { return UpdateFirmwareFile(id, 0, md5, 4); }, 5},
        {"UpdateFirmwareFileSingleCompleted",
         [&](uint32_t id) { return UpdateFirmwareFileSingleCompleted(id); }, 5},
        {"UpdateFirmwareFileExecute", [&](uint32_t id) { return UpdateFirmwareFileExecute(id); },
         5},
        {"UpdateAIModelFileInfo",
         [&](uint32_t id) { return UpdateAIModelFileInfo(id, 0, 0, nullptr, 0.5f, 0.5f); }, 5},
        {"UpdateAIModelFile", [&](uint32_t id) { return UpdateAIModelFile(id, 0, md5, 4); }, 5},
        {"UpdateAIModelFileCompleted", [&](uint32_t id) { return UpdateAIModelFileCompleted(id); },
         5},
        {"UpdateAILabelInfo", [&](uint32_t id) { return UpdateAILabelInfo(id, md5, 4); }, 5},
    };
    // An id missing from the table is refused with 4, both by OpenDevice and by every listed call.
    SdkDeviceRecord unknown{};
    unknown.id = kUnknown;
    EXPECT_EQ(OpenDevice(&unknown), 4);
    // GetCurrentStreamType reports 0 for unknown ids, id 0 included. It returns a stream type
    // rather than a status.
    EXPECT_EQ(GetCurrentStreamType(kUnknown), 0);
    EXPECT_EQ(GetCurrentStreamType(0), 0);
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(kUnknown), 4) << "unknown";
        // kAi has not been opened at this point, so each call gets its closed status. The only row
        // that differs is StopStreaming, which returns 0 on a closed device.
        EXPECT_EQ(c.call(kAi), c.closed) << "closed";
    }

    // Manual frames stop the simulator from producing frames on its own, so the device can be lost
    // while streaming type 9 without a frame arriving.
    Open(kAi);
    ASSERT_EQ(HVSim_SetManualFrames(kAi, true), 0);
    ASSERT_EQ(StartStreaming(kAi, 9), 0);
    // Once lost, the device drops out of discovery and out of streaming. Every call, StopStreaming
    // included, then returns 4, the same as for an unknown id.
    ASSERT_EQ(HVSim_LoseDevice(kAi), 0);
    EXPECT_EQ(GetCurrentStreamType(kAi), 0);
    EXPECT_EQ(Ids(Discover()), (std::vector<uint32_t>{kTr9Max, kTr7Dual, kTr5X}));
    SdkDeviceRecord lost{};
    lost.id = kAi;
    EXPECT_EQ(OpenDevice(&lost), 4);
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(kAi), 4) << "lost";
    }

    // Restored, it is found again and closed.
    ASSERT_EQ(HVSim_RestoreDevice(kAi), 0);
    EXPECT_EQ(Discover().size(), 4u);
    EXPECT_EQ(StartStreaming(kAi, 2), 5);
    Open(kAi);
    EXPECT_EQ(StartStreaming(kAi, 2), 0);
}

TEST_F(SdkDevices, ResolutionListsAndSupportTypesPerDevice)
{
    // Expected lists per device. Codes(id, n) reads the resolution codes for query type n: 1 is
    // depth, 2 is RGB and 3 is RGBD.
    struct Expected {
        uint32_t id;
        std::vector<int> support, depth, rgb, rgbd;
    };
    // kTr5X has only support type 1 and empty RGB and RGBD lists. It is the one device that takes
    // the rgb.empty() branch below.
    const std::vector<Expected> table = {
        {kTr9Max, {1, 2, 3}, {2}, {2, 6, 5, 4}, {2, 6, 5}},
        {kTr7Dual, {1, 2, 3}, {1, 2}, {1, 4, 3, 2}, {1, 2, 3}},
        {kTr5X, {1}, {2, 1}, {}, {}},
        {kAi, {1, 2, 3}, {2, 1}, {4, 3, 2}, {2, 3, 4}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        Open(e.id);
        int count = 0;
        // Reads the support types in two calls, with the vector sized from the first call.
        ASSERT_EQ(QueryDeviceSupportFrameType(e.id, &count, nullptr), 0);
        std::vector<int> support(static_cast<size_t>(count));
        ASSERT_EQ(QueryDeviceSupportFrameType(e.id, &count, support.data()), 0);
        EXPECT_EQ(support, e.support);
        EXPECT_EQ(Codes(e.id, 1), e.depth);
        EXPECT_EQ(Codes(e.id, 2), e.rgb);
        EXPECT_EQ(Codes(e.id, 3), e.rgbd);
        if (e.rgb.empty()) {
            // On a device with no RGB list, querying RGB resolutions and setting a resolution for
            // frame type 4 are both refused with 7.
            EXPECT_EQ(QueryDeviceSupportResolution(e.id, 2, &count, nullptr), 7);
            EXPECT_EQ(SetFrameResolution(e.id, 4, 2), 7);
        }
        // Query type 4 is refused with 7 on every device.
        EXPECT_EQ(QueryDeviceSupportResolution(e.id, 4, &count, nullptr), 7);
        // Only listed codes are taken, IR takes the depth list, frame types are 2, 3 and 4.
        EXPECT_EQ(SetFrameResolution(e.id, 2, e.depth.front()), 0);
        EXPECT_EQ(SetFrameResolution(e.id, 3, e.depth.back()), 0);
        // Code 5 is in none of the depth lists, frame type 1 is refused, and code 0 is never
        // valid. Each of these is an argument error, 3.
        EXPECT_EQ(SetFrameResolution(e.id, 2, 5), 3);
        EXPECT_EQ(SetFrameResolution(e.id, 1, e.depth.front()), 3);
        EXPECT_EQ(SetFrameResolution(e.id, 2, 0), 3);
    }
}

TEST_F(SdkDevices, StreamTypesAcceptedPerDevice)
{
    const std::vector<std::pair<uint32_t, std::vector<int>>> table = {
        {kTr9Max, {1, 2, 3, 4, 5, 6, 7}},
        {kTr7Dual, {1, 2, 3, 4, 5, 6, 7}},
        {kTr5X, {1, 2, 4}},
        {kAi, {1, 2, 3, 4, 5, 6, 7, 9}},
    };
    // Each device is checked against its own set of accepted stream types.
    for (const auto& [id, accepted] : table) {
        Open(id);
        // With manual frames nothing is rendered, so only acceptance is tested.
        ASSERT_EQ(HVSim_SetManualFrames(id, true), 0);  // nothing rendered: only acceptance
        // Sweeping from -1 to 10 reaches values just outside each accepted set, on both sides.
        // Types 0, 8 and 10 are in no set.
        for (int type = -1; type <= 10; ++type) {
            SCOPED_TRACE(testing::Message() << id << " type " << type);
            const bool ok = std::find(accepted.begin(), accepted.end(), type) != accepted.end();
            // Starting and changing the stream must agree on every type, and an accepted start is
            // allowed while a stream is already running.
            EXPECT_EQ(StartStreaming(id, type), ok ? 0 : 7);
            EXPECT_EQ(ChangeStreaming(id, type), ok ? 0 : 7);
            if (ok) {
                EXPECT_EQ(GetCurrentStreamType(id), type);
            }
        }
        // A refused type leaves the running stream as it was.
        ASSERT_EQ(StartStreaming(id, 2), 0);
        EXPECT_EQ(StartStreaming(id, 8), 7);
        EXPECT_EQ(GetCurrentStreamType(id), 2);
        EXPECT_EQ(StopStreaming(id), 0);
        // Stopping an already stopped stream still returns 0, and the stream type reads 0
        // afterwards.
        EXPECT_EQ(StopStreaming(id), 0);
        EXPECT_EQ(GetCurrentStreamType(id), 0);
    }
}

TEST_F(SdkDevices, ChangeDeviceIpOnlyForNetworkCamerasAndOnlyUsableAddresses)
{
    Open(kTr5X);
    Open(kTr7Dual);
    // kTr7Dual refuses any address change with 7, so only kTr5X can take a new address.
    EXPECT_EQ(ChangeDeviceIP(kTr7Dual, Ip(192, 0, 2, 7)), 7);
    // Zero, the all-ones broadcast address, loopback and two multicast addresses are each refused
    // with 3.
    const std::vector<uint32_t> refused = {0, 0xFFFFFFFFu, Ip(127, 0, 0, 1), Ip(224, 0, 0, 1),
                                           Ip(239, 255, 255, 250)};
    for (uint32_t address : refused)
        EXPECT_EQ(ChangeDeviceIP(kTr5X, address), 3) << address;
    // Index 2 is kTr5X in the default discovery order, whose default address is 192.0.2.61.
    EXPECT_EQ(Discover()[2].ipv4, Ip(192, 0, 2, 61)) << "a refused address changes nothing";
    ASSERT_EQ(ChangeDeviceIP(kTr5X, Ip(192, 0, 2, 99)), 0);
    EXPECT_EQ(Discover()[2].ipv4, Ip(192, 0, 2, 99));
}

TEST_F(SdkDevices, OpenIsIdempotentAndCloseStopsTheStream)
{
    Open(kTr5X);
    ASSERT_EQ(SetMirror(kTr5X, true), 0);
    // Reopening an open device succeeds and keeps its settings, here the mirror flag set before.
    Open(kTr5X);
    bool mirror = false;
    ASSERT_EQ(GetMirror(kTr5X, &mirror), 0);
    EXPECT_TRUE(mirror) << "opening again keeps the settings";
    EXPECT_EQ(OpenDevice(nullptr), 3);
    ASSERT_EQ(HVSim_SetManualFrames(kTr5X, true), 0);
    // Type 4 is in kTr5X's accepted set. Closing the device must also end this stream.
    ASSERT_EQ(StartStreaming(kTr5X, 4), 0);
    EXPECT_EQ(CloseDevice(kTr5X), 0);
    EXPECT_EQ(GetCurrentStreamType(kTr5X), 0);
    // A second close finds the device already closed and returns 5.
    EXPECT_EQ(CloseDevice(kTr5X), 5);
}

TEST_F(SdkDevices, ReplacedDeviceTableIsCheckedAndKeepsUnchangedDevices)
{
    // The capacity of 4 matches the vector size, so the defaults are copied in a single call.
    int count = 4;
    std::vector<HvSimDeviceDesc> descs(4);
    ASSERT_EQ(HVSim_GetDefaultDevices(&count, descs.data()), 0);
    // These two devices are opened first, to show which ones keep their open state after the table
    // is replaced.
    Open(kTr9Max);
    Open(kTr7Dual);

    // Each mutator breaks one field of the first descriptor. One bad entry is enough to refuse the
    // whole four-entry table with 3.
    std::vector<std::pair<const char*, std::function<void(HvSimDeviceDesc&)>>> broken = {
        {"id 0", [](HvSimDeviceDesc& s) { s.id = 0; }},
        {"lower-case serial", [](HvSimDeviceDesc& s) { std::strcpy(s.serial, "sim1"); }},
        {"empty serial", [](HvSimDeviceDesc& s) { s.serial[0] = 0; }},
        {"unterminated model",
         [](HvSimDeviceDesc& s) { std::memset(s.model, 'M', sizeof s.model); }},
        {"code 7", [](HvSimDeviceDesc& s) { s.depthCodes[0] = 7; }},
        {"colour stream without RGB list", [](HvSimDeviceDesc& s) { s.rgbCodeCount = 0; }},
        {"stream type 8", [](HvSimDeviceDesc& s) { s.streamTypes[0] = 8; }},
        {"support type 4", [](HvSimDeviceDesc& s) { s.supportTypes[0] = 4; }},
        {"empty measuring range", [](HvSimDeviceDesc& s) { s.measureMax = s.measureMin; }},
        {"list count 7", [](HvSimDeviceDesc& s) { s.depthCodeCount = 7; }},
    };
    for (auto& [name, breakIt] : broken) {
        // Each case works on a fresh copy of the good table, so exactly one fault is present at a
        // time.
        std::vector<HvSimDeviceDesc> bad = descs;
        breakIt(bad[0]);
        EXPECT_EQ(HVSim_SetDevices(4, bad.data()), 3) << name;
    }
    // Two copies of the same descriptor are refused for the duplicate id. A null table with a
    // nonzero count and a negative count are refused as well.
    std::vector<HvSimDeviceDesc> twice = {descs[0], descs[0]};
    EXPECT_EQ(HVSim_SetDevices(2, twice.data()), 3) << "duplicate id";
    EXPECT_EQ(HVSim_SetDevices(1, nullptr), 3);
    EXPECT_EQ(HVSim_SetDevices(-1, descs.data()), 3);
    EXPECT_EQ(Discover().size(), 4u) << "a refused table changes nothing";

    // TR9MAX stays as it was (still open); TR7 Dual changes its serial and becomes a new, closed
    // device; the others leave.
    std::vector<HvSimDeviceDesc> next = {descs[0], descs[1]};
    // The first descriptor is passed unchanged. The second keeps its id but gets a different
    // serial.
    std::strcpy(next[1].serial, "NEW1");
    ASSERT_EQ(HVSim_SetDevices(2, next.data()), 0);
    EXPECT_EQ(Ids(Discover()), (std::vector<uint32_t>{kTr9Max, kTr7Dual}));
    bool on = false;
    // The unchanged kTr9Max is still open (0). The changed kTr7Dual is known but closed (5). kTr5X
    // has left the table and is unknown (4).
    EXPECT_EQ(GetMirror(kTr9Max, &on), 0);
    EXPECT_EQ(GetMirror(kTr7Dual, &on), 5);
    Open(kTr7Dual);
    EXPECT_EQ(Text(GetDeviceSN, kTr7Dual), "NEW1");
    EXPECT_EQ(GetMirror(kTr5X, &on), 4);
    // An empty table is accepted. Discovery then writes a count of 0 over the preset 9.
    ASSERT_EQ(HVSim_SetDevices(0, nullptr), 0);
    int none = 9;
    ASSERT_EQ(FindDevice(&none, nullptr), 0);
    EXPECT_EQ(none, 0);
}

// HALVOREN_SIM_CONFIG names a device table that the next InitSDK after a reset loads.
TEST_F(SdkDevices, DeviceTableFileFromTheEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("devices.yaml").toStdString();
    // Writes the YAML, then shuts the library down and resets the simulator, so that InitSDK reads
    // the file. The temporary ofstream is flushed and closed at the end of its statement, before
    // InitSDK runs. The variable is unset right after InitSDK, so later inits use the defaults
    // again.
    auto load = [&](const std::string& yaml) {
        std::ofstream(path) << yaml;
        UnInitSDK();
        HVSim_Reset();
        setenv("HALVOREN_SIM_CONFIG", path.c_str(), 1);
        const int rc = InitSDK();
        unsetenv("HALVOREN_SIM_CONFIG");
        return rc;
    };

    // Flow-style and block-style device mappings are both accepted in one list.
    ASSERT_EQ(load("devices:\n"
                   "  - {id: 300, type: 7, serial: LAB7, ip: 192.0.2.80}\n"
                   "  - id: 301\n"
                   "    type: 3\n"
                   "    model: Bench camera\n"
                   "    depth_resolutions: [1]\n"
                   "    measure_range: [100, 2500]\n"),
              0);
    const std::vector<SdkDeviceRecord> records = Discover();
    ASSERT_EQ(Ids(records), (std::vector<uint32_t>{300, 301}));
    EXPECT_EQ(records[0].ipv4, Ip(192, 0, 2, 80));
    EXPECT_STREQ(reinterpret_cast<const char*>(records[1].reserved), "Bench camera");
    Open(300);
    Open(301);
    EXPECT_EQ(Text(GetDeviceSN, 300), "LAB7");
    // Device 300 gives only its type. Its RGB list is the default for type 7, the same list
    // kTr9Max has, since kTr9Max also reports type 7.
    EXPECT_EQ(Codes(300, 2), (std::vector<int>{2, 6, 5, 4})) << "type 7 defaults";
    EXPECT_EQ(Codes(301, 1), (std::vector<int>{1}));
    int min = 0, max = 0;
    ASSERT_EQ(GetDistanceMeasureRange(301, &min, &max), 0);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 2500);
    // Device 301 has no serial in the file and reads back as SIM followed by its id.
    EXPECT_EQ(Text(GetDeviceSN, 301), "SIM301");

    // Each malformed file makes InitSDK return 10. The library is then left uninitialised, so
    // FindDevice returns 2.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"not YAML", "devices: [\n"},
        {"no devices list", "cameras: []\n"},
        {"missing type", "devices:\n  - {id: 5}\n"},
        {"unknown key", "devices:\n  - {id: 5, type: 1, colour: red}\n"},
        {"bad serial", "devices:\n  - {id: 5, type: 1, serial: abc}\n"},
        {"duplicate id", "devices:\n  - {id: 5, type: 1}\n  - {id: 5, type: 5}\n"},
        {"bad address", "devices:\n  - {id: 5, type: 5, ip: 192.0.2}\n"},
        {"code out of range", "devices:\n  - {id: 5, type: 5, depth_resolutions: [9]}\n"},
        {"unknown top-level key", "devices:\n  - {id: 5, type: 1}\ndefaults: {type: 5}\n"},
    };
    for (const auto& [name, yaml] : bad) {
        EXPECT_EQ(load(yaml), 10) << name;
        int count = 0;
        EXPECT_EQ(FindDevice(&count, nullptr), 2) << name << ": the library stays uninitialised";
    }
    // The refusal names its reason, beside the devices list as inside a device.
    for (const auto& [yaml, reason] : std::vector<std::pair<const char*, const char*>>{
             {"devices:\n  - {id: 5, type: 1}\ndefaults: {type: 5}\n", "unknown key 'defaults'"},
             {"devices:\n  - {id: 5, type: 1, colour: red}\n", "unknown key 'colour'"},
             {"devices:\n  - id: 5\n    id: 6\n    type: 1\n",
              "key 'id' in a device appears twice"},
             {"devices:\n  - {id: 5, type: 1, type: 5}\n", "key 'type' in a device appears twice"},
             {"devices:\n  - {id: 5, type: 5, ip: 192.0.2.1, ip: 192.0.2.2}\n",
              "key 'ip' in a device appears twice"},
             {"devices:\n  - {id: 5, type: 1}\ndevices:\n  - {id: 6, type: 1}\n",
              "key 'devices' appears twice"},
             {"devices:\n  - {id: 5, type: 1}\n---\ndevices: []\n", "expected one YAML document"},
             {"devices:\n  - {id: 5, type: 1}\n[x]: 1\n", "a key is not a plain name"},
         }) {
        // Stderr is captured so that the refusal message can be searched for its reason.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(yaml), 10) << reason;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(reason), std::string::npos) << said;
    }
    // Addresses: four decimal numbers 0..255 and nothing else; a value that a wider reading wraps
    // into range is refused, not wrapped.
    for (const char* ip :
         {"4294967297.1.1.1", "256.1.1.1", "1.2.3.256", "+1.+2.3.4", "-1.2.3.4", "1.2.3",
          "1.2.3.4.5", "1..3.4", "1.2.3.4.", ".1.2.3", "0001.2.3.4", "1.2.3.4x", "0x7f.0.0.1",
          "'1.2 .3.4'", "'1.2.3.4 '", "[1, 2, 3, 4]", "''"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(std::string("devices:\n  - {id: 5, type: 5, ip: ") + ip + "}\n"), 10) << ip;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("is not a dotted IPv4 address"), std::string::npos) << said;
    }
    // Zero, all-ones, leading zeros within a part and a quoted address are all accepted and
    // decoded as decimal octets.
    for (const auto& [ip, value] : std::vector<std::pair<const char*, uint32_t>>{
             {"0.0.0.0", 0u},
             {"255.255.255.255", 0xFFFFFFFFu},
             {"010.1.2.003", Ip(10, 1, 2, 3)},  // leading zeros are decimal, not octal
             {"'192.0.2.9'", Ip(192, 0, 2, 9)}}) {
        ASSERT_EQ(load(std::string("devices:\n  - {id: 5, type: 5, ip: ") + ip + "}\n"), 0) << ip;
        const std::vector<SdkDeviceRecord> found = Discover();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].ipv4, value) << ip;
    }
    // Restores the default four-device table without the environment variable, so the library ends
    // this test initialised with the defaults.
    UnInitSDK();
    HVSim_Reset();
    ASSERT_EQ(InitSDK(), 0);
    EXPECT_EQ(Discover().size(), 4u);
}

TEST_F(SdkDevices, SyncModeMovesTheCameraClockOntoTheHost)
{
    Open(kTr9Max);
    // Trigger mode 2 makes each SendTriggerSignal produce one frame, which lets the stamp be
    // bracketed by wall-clock readings.
    ASSERT_EQ(SetTriggerMode(kTr9Max, 2), 0);
    ASSERT_EQ(StartStreaming(kTr9Max, 2), 0);
    // Reads host milliseconds before the trigger and after the frame arrives. The frame's last
    // eight payload bytes are taken as a uint64 stamp in host byte order. If no frame arrives it
    // returns 0, which fails the lower-bound check.
    auto stampAfterTrigger = [](int64_t* before, int64_t* after) {
        using namespace std::chrono;
        *before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        EXPECT_EQ(SendTriggerSignal(kTr9Max), 0);
        SdkFrameData* frame = SdkTest::WaitFrame(kTr9Max);
        *after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        if (!frame)
            return int64_t(0);
        uint64_t stamp = 0;
        std::memcpy(&stamp, frame->payload + frame->payloadBytes - 8, 8);
        return static_cast<int64_t>(stamp);
    };
    int64_t before = 0, after = 0;
    // Without sync, the camera clock is expected to run ahead of the host by 1000 plus the id
    // modulo 1000 milliseconds. The stamp must fall inside the shifted window.
    const int64_t offset = 1000 + kTr9Max % 1000;
    int64_t stamp = stampAfterTrigger(&before, &after);
    EXPECT_GE(stamp, before + offset);
    EXPECT_LE(stamp, after + offset);

    // Sync mode 2 is refused with 3. Starting the NTP server twice is accepted before sync mode 1
    // is set.
    EXPECT_EQ(SetSyncMode(2, 0), 3);
    ASSERT_EQ(StartNTPServer(), 0);
    ASSERT_EQ(StartNTPServer(), 0);
    ASSERT_EQ(SetSyncMode(1, 0), 0);
    int mode = 0;
    ASSERT_EQ(GetSyncMode(&mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(GetSyncMode(nullptr), 3);
    // With sync mode 1 the offset is gone, and the stamp must lie within the plain host window.
    stamp = stampAfterTrigger(&before, &after);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // Stopping the NTP server twice returns 0 both times.
    EXPECT_EQ(StopNTPServer(), 0);
    EXPECT_EQ(StopNTPServer(), 0);
}

// The computations check their arguments before they reach the camera model.
TEST_F(SdkDevices, ComputationsRefuseBadArguments)
{
    Open(kTr9Max);
    // 64 by 64 buffers give every computation room for valid sizes. The bad cases differ from the
    // good ones only in the argument under test.
    std::vector<uint16_t> depth(64 * 64, 1000), out(64 * 64);
    std::vector<uint8_t> yuyv(64 * 64 * 2, 128), rgb(64 * 64 * 3);
    std::vector<XyzPoint> points(64 * 64);
    // 1 << 20 squared is 2^40, more than an int can hold. Such sizes must be refused, not
    // computed.
    const int huge = 1 << 20;
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"colour: no pixels", [&] { return GetDepthColor(kTr9Max, 0, depth.data(), rgb.data()); }},
        {"colour: negative", [&] { return GetDepthColor(kTr9Max, -5, depth.data(), rgb.data()); }},
        {"colour: no input", [&] { return GetDepthColor(kTr9Max, 16, nullptr, rgb.data()); }},
        {"colour: no output", [&] { return GetDepthColor(kTr9Max, 16, depth.data(), nullptr); }},
        {"cloud: width 0",
         [&] { return GetDepthPointCloud(kTr9Max, 0, 64, depth.data(), points.data(), false); }},
        {"cloud: height -1",
         [&] { return GetDepthPointCloud(kTr9Max, 64, -1, depth.data(), points.data(), true); }},
        {"cloud: huge",
         [&] {
             return GetDepthPointCloud(kTr9Max, huge, huge, depth.data(), points.data(), false);
         }},
        {"cloud: no input",
         [&] { return GetDepthPointCloud(kTr9Max, 64, 64, nullptr, points.data(), false); }},
        {"cloud: no output",
         [&] { return GetDepthPointCloud(kTr9Max, 64, 64, depth.data(), nullptr, false); }},
        {"rgbd: output 0x0",
         [&] {
             return GetRGBD(kTr9Max, 64, 64, depth.data(), 64, 64, yuyv.data(), 0, 0, out.data(),
                            rgb.data(), true);
         }},
        {"rgbd: colour width 0",
         [&] {
             return GetRGBD(kTr9Max, 64, 64, depth.data(), 0, 64, yuyv.data(), 64, 64, out.data(),
                            rgb.data(), false);
         }},
        {"rgbd: huge depth",
         [&] {
             return GetRGBD(kTr9Max, huge, 64, depth.data(), 64, 64, yuyv.data(), 64, 64,
                            out.data(), rgb.data(), true);
         }},
        {"rgbd: no colour",
         [&] {
             return GetRGBD(kTr9Max, 64, 64, depth.data(), 64, 64, nullptr, 64, 64, out.data(),
                            rgb.data(), true);
         }},
        {"rgbd: no depth output",
         [&] {
             return GetRGBD(kTr9Max, 64, 64, depth.data(), 64, 64, yuyv.data(), 64, 64, nullptr,
                            rgb.data(), true);
         }},
        {"undistort: width 0",
         [&] { return Undistort(kTr9Max, depth.data(), 0, 64, true, out.data()); }},
        {"undistort: no output",
         [&] { return Undistort(kTr9Max, depth.data(), 64, 64, true, nullptr); }},
        {"undistort: no input",
         [&] { return Undistort(kTr9Max, nullptr, 64, 64, false, out.data()); }},
    };
    // The output is filled with 7 so that any partial write by a refused call would change it.
    std::fill(out.begin(), out.end(), 7);
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), 3) << name;
    EXPECT_EQ(out, std::vector<uint16_t>(64 * 64, 7)) << "nothing written";
    // And the same calls with good arguments reach the model.
    EXPECT_EQ(GetDepthColor(kTr9Max, 64 * 64, depth.data(), rgb.data()), 0);
    EXPECT_EQ(Undistort(kTr9Max, depth.data(), 64, 64, true, out.data()), 0);
}
