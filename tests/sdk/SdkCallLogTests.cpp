// The call log, injected faults and the optics ground truth.
#include "SdkFixture.h"

#include <cmath>

using namespace sdktest;

using SdkControls = SdkTest;

TEST_F(SdkControls, CallLogListsCallsWithTheirArguments)
{
    // Clearing first means the exact comparison below sees only this test's calls, starting at
    // OpenDevice.
    HVSim_ClearCallLog();
    // Only the id is logged for OpenDevice, and kTr7Dual shows up in the log as 257.
    SdkDeviceRecord record{};
    record.id = kTr7Dual;
    OpenDevice(&record);
    // Filter parameters are logged after the type and the count, in shortest form: {3, 1} becomes
    // "3 1" and 70.5f becomes "70.5".
    const float median[2] = {3, 1};
    SetFilterParam(kTr7Dual, 1, 2, median);
    const float ir[1] = {70.5f};
    SetFilterParam(kTr7Dual, 11, 1, ir);
    SetDistanceUserRange(kTr7Dual, 100, 2000);
    // Calls are logged whether or not they succeed: kTr9Max (263) was never opened here, yet its
    // entry is expected.
    StartStreaming(kTr9Max, 6);  // fails (not open), still logged
    SetSyncMode(1, 0);
    StartNTPServer();
    // The address argument is logged as an unsigned decimal: 0x3F0200C0 prints as 1057095872.
    ChangeDeviceIP(kTr5X, 0x3F0200C0u);
    // The path is logged verbatim, space included. The null block pointer adds nothing to the log
    // line, even though that argument makes the call fail.
    ParseConfiguration(12, "/no where.yaml", nullptr);
    SdkFrameData* frame = nullptr;
    GetLastFrameData(kTr7Dual, &frame);  // frame calls are not logged by default
    GetCurrentStreamType(kTr7Dual);
    uint16_t depth[4] = {};
    uint8_t rgb[12];
    GetDepthColor(kTr7Dual, 4, depth, rgb);
    // The vector comparison is exact, so order and count both matter. None of the three frame
    // calls above may appear in it.
    EXPECT_EQ(HVSim_CallLog(), (std::vector<std::string>{
                                   "OpenDevice 257",
                                   "SetFilterParam 257 1 2 3 1",
                                   "SetFilterParam 257 11 1 70.5",
                                   "SetDistanceUserRange 257 100 2000",
                                   "StartStreaming 263 6",
                                   "SetSyncMode 1 0",
                                   "StartNTPServer",
                                   "ChangeDeviceIP 261 1057095872",
                                   "ParseConfiguration 12 /no where.yaml",
                               }));
    // Clearing after enabling frame logging makes the list start at GetLastFrameData. Buffers and
    // pointers are never logged, and bools appear as 1 or 0.
    HVSim_SetLogFrameCalls(true);
    HVSim_ClearCallLog();
    GetLastFrameData(kTr7Dual, &frame);
    GetCurrentStreamType(kTr7Dual);
    GetDepthColor(kTr7Dual, 4, depth, rgb);
    XyzPoint points[4];
    GetDepthPointCloud(kTr7Dual, 2, 2, depth, points, true);
    // The arguments are logged in order: depth size 2 2, colour size 2 2, output size 2 1, then
    // the flag as 0.
    GetRGBD(kTr7Dual, 2, 2, depth, 2, 2, rgb, 2, 1, depth, rgb, false);
    Undistort(kTr7Dual, depth, 2, 2, true, depth);
    EXPECT_EQ(HVSim_CallLog(), (std::vector<std::string>{
                                   "GetLastFrameData 257",
                                   "GetCurrentStreamType 257",
                                   "GetDepthColor 257 4",
                                   "GetDepthPointCloud 257 2 2 1",
                                   "GetRGBD 257 2 2 2 2 2 1 0",
                                   "Undistort 257 2 2 1",
                               }));
}

TEST_F(SdkControls, FaultsFailTheNamedCallWithoutEffect)
{
    Open(kTr7Dual);
    Open(kTr9Max);
    // The next two SetMirror calls on kTr7Dual fail with 7. The expectations below count them:
    // another device succeeds, two calls return 7, and the third succeeds.
    HVSim_FailNext("SetMirror", kTr7Dual, 2, 7);
    EXPECT_EQ(SetMirror(kTr9Max, true), 0) << "another device";
    EXPECT_EQ(SetMirror(kTr7Dual, true), 7);
    EXPECT_EQ(SetMirror(kTr7Dual, true), 7);
    // on starts true, so reading false proves that neither failed SetMirror(true) changed the
    // state.
    bool on = true;
    ASSERT_EQ(GetMirror(kTr7Dual, &on), 0);
    EXPECT_FALSE(on) << "a failed call has no effect";
    EXPECT_EQ(SetMirror(kTr7Dual, true), 0);

    // Any device, always, until cleared; global calls too.
    HVSim_FailAlways("GetDeviceSN", 0, 1);
    // Device 0 makes these faults match every device, as the two GetDeviceSN checks show. It also
    // matches the global SetSyncMode.
    HVSim_FailAlways("SetSyncMode", 0, 10);
    int len = 0;
    EXPECT_EQ(GetDeviceSN(kTr7Dual, &len, nullptr), 1);
    EXPECT_EQ(GetDeviceSN(kTr9Max, &len, nullptr), 1);
    EXPECT_EQ(SetSyncMode(1, 0), 10);
    // mode starts at -1, so a 0 here shows that GetSyncMode wrote the unchanged mode after the
    // failed SetSyncMode(1, 0).
    int mode = -1;
    ASSERT_EQ(GetSyncMode(&mode), 0);
    EXPECT_EQ(mode, 0);
    // A single-shot fault on top of a standing one: the counted status 4 is used once, then the
    // standing status 1 returns.
    HVSim_FailNext("GetDeviceSN", kTr9Max, 1, 4);
    EXPECT_EQ(GetDeviceSN(kTr9Max, &len, nullptr), 4) << "a counted fault goes first";
    EXPECT_EQ(GetDeviceSN(kTr9Max, &len, nullptr), 1);
    HVSim_ClearFaults();
    EXPECT_EQ(GetDeviceSN(kTr9Max, &len, nullptr), 0);

    // GetCurrentStreamType returns a stream type, so a fault there reports that value.
    HVSim_FailNext("GetCurrentStreamType", kTr7Dual, 1, 8);
    // The injected status comes back as the stream type. The next call, with the fault spent,
    // returns 0.
    EXPECT_EQ(GetCurrentStreamType(kTr7Dual), 8);
    EXPECT_EQ(GetCurrentStreamType(kTr7Dual), 0);

    // Faults on the lifecycle: a failed InitSDK leaves the count alone.
    HVSim_FailNext("InitSDK", 0, 1, 1);
    EXPECT_EQ(InitSDK(), 1);
    ASSERT_EQ(UnInitSDK(), 0);
    // A single UnInitSDK uninitialises the SDK, so calls on the opened device return 2. Had the
    // failed InitSDK counted, the SDK would still be initialised here.
    EXPECT_EQ(GetMirror(kTr7Dual, &on), 2);
    ASSERT_EQ(InitSDK(), 0);
}

TEST_F(SdkControls, OpticsGroundTruthComesFromTheCameraModel)
{
    double fx = 0, fy = 0, cx = 0, cy = 0, k1 = 0, k2 = 0;
    ASSERT_EQ(HVSim_GetIntrinsics(kTr9Max, 0, 640, 480, &fx, &fy, &cx, &cy, &k1, &k2), 0);
    // fx must be within 5% of half the width over tan(35°), about 457 pixels for 640 wide, which
    // is a 70° horizontal view.
    EXPECT_NEAR(fx, 320.0 / std::tan(35.0 * M_PI / 180.0), 320.0 * 0.05);
    EXPECT_GT(fx, 0);
    EXPECT_NEAR(cx, 320.0, 8.0);
    EXPECT_NEAR(cy, 240.0, 8.0);
    double cfx = 0;
    // Index 1 reads the colour camera: at the same width, a longer focal length means a narrower
    // view.
    ASSERT_EQ(HVSim_GetIntrinsics(kTr9Max, 1, 640, 480, &cfx, &fy, &cx, &cy, &k1, &k2), 0);
    EXPECT_GT(cfx, fx) << "the colour camera's field of view is narrower";
    double rotation[9], translation[3];
    ASSERT_EQ(HVSim_GetExtrinsics(kTr9Max, rotation, translation), 0);
    // The baseline is the Euclidean length of the translation.
    const double baseline =
        std::sqrt(translation[0] * translation[0] + translation[1] * translation[1] +
                  translation[2] * translation[2]);
    EXPECT_GT(baseline, 5.0);
    EXPECT_LT(baseline, 100.0);

    // Status 3 covers an index other than 0 or 1, a zero width and a null output pointer. Status 4
    // covers an unknown device.
    EXPECT_EQ(HVSim_GetIntrinsics(kTr9Max, 2, 640, 480, &fx, &fy, &cx, &cy, &k1, &k2), 3);
    EXPECT_EQ(HVSim_GetIntrinsics(kTr9Max, 0, 0, 480, &fx, &fy, &cx, &cy, &k1, &k2), 3);
    EXPECT_EQ(HVSim_GetIntrinsics(kTr9Max, 0, 640, 480, nullptr, &fy, &cx, &cy, &k1, &k2), 3);
    EXPECT_EQ(HVSim_GetIntrinsics(kUnknown, 0, 640, 480, &fx, &fy, &cx, &cy, &k1, &k2), 4);
    EXPECT_EQ(HVSim_GetExtrinsics(kTr9Max, nullptr, translation), 3);
}

TEST_F(SdkControls, TimeSyncStateFollowsTheCallsThatSucceeded)
{
    EXPECT_FALSE(HVSim_IsNTPServerRunning());
    EXPECT_EQ(0, HVSim_GetSyncMode());
    EXPECT_EQ(HV_STATUS_OK, StartNTPServer());
    EXPECT_EQ(HV_STATUS_OK, SetSyncMode(1, 0));
    EXPECT_TRUE(HVSim_IsNTPServerRunning());
    EXPECT_EQ(1, HVSim_GetSyncMode());

    // Device 0 addresses these global calls. Each fault fails exactly one call with HV_STATUS_IO.
    HVSim_FailNext("StopNTPServer", 0, 1, HV_STATUS_IO);
    HVSim_FailNext("SetSyncMode", 0, 1, HV_STATUS_IO);
    EXPECT_EQ(HV_STATUS_IO, StopNTPServer());
    EXPECT_EQ(HV_STATUS_IO, SetSyncMode(0, 0));
    EXPECT_TRUE(HVSim_IsNTPServerRunning()) << "a failed call changes nothing";
    EXPECT_EQ(1, HVSim_GetSyncMode());

    // Reset returns both pieces of time-sync state to the values checked at the start.
    HVSim_Reset();
    EXPECT_FALSE(HVSim_IsNTPServerRunning());
    EXPECT_EQ(0, HVSim_GetSyncMode());
}
