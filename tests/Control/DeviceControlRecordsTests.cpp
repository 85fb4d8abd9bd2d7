// The plain records, their conversions, and their passage through queued signals.
#include "DeviceControlTestSupport.h"

#include <QCoreApplication>
#include <QObject>

#include <tuple>

using namespace control_test;

// A default record has device id 0, integral time 0 within 0 to 3000, measure and user ranges of 0
// to 3000, 30 frames per second with the frame-rate switch off, no stream, trigger mode 0, nothing
// pending and no filters or resolutions.
TEST(DeviceRecordsTest, DefaultParameterRecord)
{
    const DeviceParam param;
    EXPECT_EQ(0u, param.devInfo.nId);
    EXPECT_EQ(0, param.nIntegralTime);
    EXPECT_EQ(0, param.nIntegralTimeMin);
    EXPECT_EQ(3000, param.nIntegralTimeMax);
    EXPECT_EQ(0, param.nMeasureRangeMin);
    EXPECT_EQ(3000, param.nMeasureRangeMax);
    EXPECT_EQ(0, param.nUserRangeMin);
    EXPECT_EQ(3000, param.nUserRangeMax);
    EXPECT_EQ(30, param.nFrameRate);
    EXPECT_FALSE(param.bFrameRateEnabled);
    EXPECT_EQ(STREAM_NONE, param.eStreamType);
    EXPECT_EQ(0, param.nTriggerMode);
    EXPECT_FALSE(param.bConfigPending);
    EXPECT_FALSE(param.bConfigFilterListGiven);
    EXPECT_TRUE(param.vecFilterList.empty());
    EXPECT_TRUE(param.mapSupportedResolutions.empty());
    // Packed fields are read by value: gtest would bind references to them.
    const int32_t frameRate = param.sdkConfig.nFrameRate;
    const int32_t integralTime = param.sdkConfig.nIntegralTime;
    const int32_t filterCount = param.sdkConfig.nFilterCount;
    // The library-side configuration starts at -1 for frame rate and integral time with no
    // filters, unlike the 30 and 0 of the record's own fields.
    EXPECT_EQ(-1, frameRate);
    EXPECT_EQ(-1, integralTime);
    EXPECT_EQ(0, filterCount);
}

TEST(DeviceRecordsTest, ResolutionCodesGiveTheirSizeAndOthersLeaveIt)
{
    // Each case starts from 11 x 22. Code 4, for instance, becomes 1920 x 1080, while codes 0 and
    // 7 lie outside the 1 to 6 table and keep 11 x 22.
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> cases = {
        {1, 320, 240},   {2, 640, 480}, {3, 960, 540}, {4, 1920, 1080},
        {5, 1600, 1200}, {6, 800, 600}, {0, 11, 22},   {7, 11, 22}};
    for (const auto& c : cases) {
        // Fields in order: width, height, code.
        ResolutionInfo resolution{11, 22, std::get<0>(c)};
        DeviceControl::ResolutionToSize(resolution);
        EXPECT_EQ(std::get<1>(c), resolution.nWidth) << "code " << std::get<0>(c);
        EXPECT_EQ(std::get<2>(c), resolution.nHeight) << "code " << std::get<0>(c);
    }
}

TEST(DeviceRecordsTest, TypeConversionsToAndFromTheLibrary)
{
    for (int type = -1; type <= 10; ++type) {
        // Stream types 1 to 7 map to themselves and 8 maps to 9; -1, 0, 9 and 10 map to 0.
        const int expectedStream = type >= 1 && type <= 7 ? type : (type == 8 ? 9 : 0);
        EXPECT_EQ(expectedStream, DeviceControl::ToSdkStreamType(type)) << type;
        // Both device conversions keep 1 to 7 and send everything else to 0, 8 included.
        const int expectedDevice = type >= 1 && type <= 7 ? type : 0;
        EXPECT_EQ(expectedDevice, DeviceControl::ToDeviceType(type)) << type;
        EXPECT_EQ(expectedDevice, DeviceControl::ToSdkDeviceType(type)) << type;
    }
}

TEST_F(ControllerTest, LibraryVersionIsReadInTwoCalls)
{
    std::string version = "unchanged";
    // Only the next GetSDKVersion call of the simulated library fails. The controller must answer
    // 1 and leave the caller's string untouched.
    HVSim_FailNext("GetSDKVersion", 0, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(1, m_control->GetSDKVersion(version));
    EXPECT_EQ("unchanged", version);
    EXPECT_EQ(0, m_control->GetSDKVersion(version));
    EXPECT_FALSE(version.empty());
    // The text comes back without a terminating null byte inside it.
    EXPECT_EQ(std::string::npos, version.find('\0'));
}

// The lost-device signal leaves the library's thread queued, carrying its arguments, and the
// parameter record travels whole through a queued signal.
TEST_F(ControllerTest, RecordsAndStatesTravelThroughQueuedSignals)
{
    // The receiver lives on this thread, so the queued slots run only inside processEvents below.
    QObject receiver;
    std::vector<std::pair<int, bool>> states;
    std::vector<DeviceParam> params;
    QObject::connect(
        m_control, &DeviceControl::sig_device_state, &receiver,
        [&](int id, bool state) { states.emplace_back(id, state); }, Qt::QueuedConnection);
    QObject::connect(
        m_control, &DeviceControl::sig_update_param_widget, &receiver,
        [&](DeviceParam param) { params.push_back(param); }, Qt::QueuedConnection);

    Open(kType1);
    // Emitted by hand, so the queued connection has to carry a whole DeviceParam, filter list
    // included.
    emit m_control->sig_update_param_widget(Record(kType1));
    ASSERT_EQ(0, HVSim_LoseDevice(kType1));
    // Lets the library's event thread deliver the loss before the polling starts.
    HVSim_WaitEvents();
    ASSERT_TRUE(Eventually([&] {
        QCoreApplication::processEvents();
        return !states.empty() && !params.empty();
    }));
    // Exactly one state change arrives: the lost device, reported as false.
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{static_cast<int>(kType1), false}}), states);
    EXPECT_EQ("SIMTR7D0001", params.front().strSN);
    EXPECT_FALSE(params.front().vecFilterList.empty());
}
