// Device-type names and the program-wide values.
#include <gtest/gtest.h>

#include "GlobalDefine.h"

namespace {
// Resetting in both SetUp and TearDown keeps the globals a test changes, such as g_languageIndex,
// from carrying over into the next test.
class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobalsForTests(); }
    void TearDown() override { ResetGlobalsForTests(); }
};
}  // namespace

TEST_F(GlobalsTest, InitialValues)
{
    // After a reset the current device id is -1, while every other number is 0.
    EXPECT_EQ(g_nCurrentDeviceId, -1);
    EXPECT_EQ(g_nCurrentDeviceType, 0);
    EXPECT_TRUE(g_strCurrentDeviceSN.isEmpty());
    EXPECT_EQ(g_nFirmwareDeviceId, 0);
    EXPECT_EQ(g_languageIndex, 0);
    EXPECT_EQ(g_nOpenViewCount, 0);
    EXPECT_EQ(g_translator, nullptr);
}

TEST_F(GlobalsTest, DeviceTypeNamesByLanguage)
{
    const struct {
        uint32_t code;
        const char* english;
        const char* japanese;
    } cases[] = {
        {0, "", ""},
        {1, "TR7 Dual", "Twinlens BSC Dual"},
        {2, "TR7 Single", "Twinlens BSC Single"},
        {3, "TR5 Dual", "TR5 Dual"},
        {4, "TR5 Single", "TR5 Single"},
        {5, "TR5-X", "TR5-X"},
        {6, "TR9", "TR9"},
        {7, "TR9MAX", "TR9MAX"},
        {8, "", ""},
        {9, "Unknown", "Unknown"},
        {4294967295u, "Unknown", "Unknown"},
    };
    // Each code is checked under language indices 0, 1 and 2. Only index 2 has its own names, and
    // only for the first two codes.
    for (const auto& c : cases) {
        // deviceTypeName reads g_languageIndex on each call, so setting it just before a call is
        // enough to switch the language.
        g_languageIndex = 0;
        EXPECT_EQ(deviceTypeName(c.code), QString::fromLatin1(c.english)) << c.code;
        g_languageIndex = 1;  // Chinese keeps the English model names
        EXPECT_EQ(deviceTypeName(c.code), QString::fromLatin1(c.english)) << c.code;
        g_languageIndex = 2;
        EXPECT_EQ(deviceTypeName(c.code), QString::fromLatin1(c.japanese)) << c.code;
    }
    // Code 0 yields an empty name rather than "Unknown", unlike codes 9 and above.
    EXPECT_TRUE(deviceTypeName(0).isEmpty());
}

TEST_F(GlobalsTest, CodesOutsideTheModelsShareTheUnknownRow)
{
    // Zero, negative, out-of-range and the largest int codes all return the same facts object as
    // DEVICE_TYPE_UNKNOWN. This is checked by address, not by comparing fields.
    for (int code : {0, 8, 12, -1, 2147483647}) {
        const DeviceTypeFacts& facts = DeviceTypeFactsOf(code);
        EXPECT_EQ(&DeviceTypeFactsOf(DEVICE_TYPE_UNKNOWN), &facts) << code;
        EXPECT_FALSE(facts.known) << code;
        EXPECT_EQ(nullptr, facts.name) << code;
    }
    // Every code from the first model constant to the last is known, and its facts carry the same
    // name that deviceTypeName gives.
    for (int code = DEVICE_TYPE_TR7_DUAL; code <= DEVICE_TYPE_TR9MAX; ++code) {
        EXPECT_TRUE(DeviceTypeFactsOf(code).known) << code;
        EXPECT_EQ(deviceTypeName(static_cast<uint32_t>(code)),
                  QString::fromLatin1(DeviceTypeFactsOf(code).name))
            << code;
    }
}
