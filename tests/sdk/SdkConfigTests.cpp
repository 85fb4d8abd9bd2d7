// Camera configuration files: export, parse and every refusal.
#include "SdkFixture.h"

#include <QTemporaryDir>

#include <fstream>
#include <locale>

using namespace sdktest;

namespace {

class SdkConfig : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string Write(const char* name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    QTemporaryDir m_dir;
};

// Packed records: their fields are compared as values (+field), never bound to references.

// A block the parser must leave exactly as it was.
SdkConfiguration Sentinel()
{
    SdkConfiguration block = SdkConfigurationDefault();
    block.bMirror = true;
    block.nFilterCount = 1;
    block.filters[0].nFilterType = 8;
    block.filters[0].nParamCount = 1;
    block.filters[0].fParams[0] = 7;
    return block;
}

// A decimal comma and digit grouping, as some desktop locales have.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST_F(SdkConfig, ExportThenParseReproducesTheSettingsUnderAnyLocale)
{
    Open(kTr9Max);
    ASSERT_EQ(SetFrameResolution(kTr9Max, 4, 6), 0);
    ASSERT_EQ(SetFrameRate(kTr9Max, 15), 0);
    ASSERT_EQ(SetIntegralTime(kTr9Max, 1500), 0);
    ASSERT_EQ(SetMirror(kTr9Max, true), 0);
    ASSERT_EQ(SetFilter(kTr9Max, false), 0);
    ASSERT_EQ(ClearFilter(kTr9Max), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 11), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 1), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 1), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 2), 0);  // in the chain without parameters
    const float ir[1] = {71.25f};
    const float median[2] = {3.5f, 2};
    ASSERT_EQ(SetFilterParam(kTr9Max, 11, 1, ir), 0);
    ASSERT_EQ(SetFilterParam(kTr9Max, 1, 2, median), 0);

    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // Non-ASCII path; the length argument is advisory (here in UTF-16 units).
    const std::string path = Path("Kamera \xC3\xA4\xE2\x82\xAC_sdkconfig.yaml");
    const int exported = ExportConfiguration(kTr9Max, 27, path.c_str());
    SdkConfiguration block = SdkConfigurationDefault();
    const int parsed = ParseConfiguration(-1, path.c_str(), &block);
    std::locale::global(previous);
    ASSERT_EQ(exported, 0);
    ASSERT_EQ(parsed, 0);

    EXPECT_EQ(+block.nDepthResolutionCode, 2);
    EXPECT_EQ(+block.nRgbResolutionCode, 6);
    EXPECT_EQ(+block.nFrameRate, 15);
    EXPECT_EQ(+block.nIntegralTime, 1500);
    EXPECT_TRUE(block.bMirror);
    EXPECT_FALSE(block.bFlip);
    EXPECT_FALSE(block.bFilterOn);
    ASSERT_EQ(+block.nFilterCount, 4);
    const uint32_t types[] = {11, 1, 1, 2};
    const int counts[] = {1, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+block.filters[i].nFilterType, types[i]);
        EXPECT_EQ(+block.filters[i].nParamCount, counts[i]);
    }
    EXPECT_EQ(+block.filters[0].fParams[0], 71.25f);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(+block.filters[1].fParams[i], median[i]) << i;
    EXPECT_EQ(+block.filters[4].nFilterType, 0u);

    // A device without RGB writes no RGB resolution.
    Open(kTr5X);
    const std::string tof = Path("tof.yaml");
    ASSERT_EQ(ExportConfiguration(kTr5X, 0, tof.c_str()), 0);
    SdkConfiguration tofBlock = SdkConfigurationDefault();
    ASSERT_EQ(ParseConfiguration(0, tof.c_str(), &tofBlock), 0);
    EXPECT_EQ(+tofBlock.nRgbResolutionCode, 0);
    EXPECT_EQ(+tofBlock.nDepthResolutionCode, 2);
    EXPECT_EQ(+tofBlock.nFilterCount, 5);
}

TEST_F(SdkConfig, ParseFillsOnlyTheKeysPresent)
{
    const std::string path = Write("partial.yaml", "# only two keys\nflip: true\nunknown: [1, 2]\n"
                                                   "filters:\n  - type: 4\n    params: [30, 50]\n");
    SdkConfiguration block = SdkConfigurationDefault();
    ASSERT_EQ(ParseConfiguration(0, path.c_str(), &block), 0);
    EXPECT_EQ(+block.nDepthResolutionCode, 0);
    EXPECT_EQ(+block.nRgbResolutionCode, 0);
    EXPECT_EQ(+block.nFrameRate, -1);
    EXPECT_EQ(+block.nIntegralTime, -1);
    EXPECT_FALSE(block.bMirror);
    EXPECT_TRUE(block.bFlip);
    ASSERT_EQ(+block.nFilterCount, 1);
    EXPECT_EQ(+block.filters[0].nParamCount, 2);
    EXPECT_EQ(+block.filters[0].fParams[1], 50.f);
}

TEST_F(SdkConfig, EveryBadFileIsRefusedAndTheBlockStaysUntouched)
{
    std::string tenFilters = "filters:\n";
    for (int i = 0; i < 11; ++i)
        tenFilters += "  - type: 8\n";
    const std::vector<std::pair<const char*, std::string>> files = {
        {"bad YAML", "mirror: [true\n"},
        {"tab indentation error", "filters:\n\t- type: 1\n"},
        {"not a map", "- 1\n- 2\n"},
        {"empty", ""},
        {"another format", "format: other/2\nmirror: true\n"},
        {"depth code 0", "depth_resolution: 0\n"},
        {"depth code 7", "depth_resolution: 7\n"},
        {"rgb code as text", "rgb_resolution: big\n"},
        {"fractional code", "depth_resolution: 2.5\n"},
        {"frame rate 31", "frame_rate: 31\n"},
        {"integration 99", "integral_time: 99\n"},
        {"mirror not a bool", "mirror: maybe\n"},
        {"eleven filters", tenFilters},
        {"eleven params", "filters:\n  - type: 1\n    params: [3,1,1,1,1,1,1,1,1,1,1]\n"},
        {"median with one value", "filters:\n  - type: 1\n    params: [3]\n"},
        {"edge with two values", "filters:\n  - type: 3\n    params: [60, 70]\n"},
        {"unknown filter type", "filters:\n  - type: 5\n"},
        {"filter without type", "filters:\n  - params: [3]\n"},
        {"param out of range", "filters:\n  - type: 1\n    params: [9, 1]\n"},
        {"param not a number", "filters:\n  - type: 3\n    params: [wide]\n"},
        {"param infinite", "filters:\n  - type: 2\n    params: [.inf]\n"},
        {"filters not a list", "filters: 3\n"},
        {"deep nesting", std::string(20000, '[') + std::string(20000, ']')},
        {"over 64 KiB", "mirror: true\n" + std::string(70000, '#') + "\n"},
    };
    for (const auto& [name, text] : files) {
        const std::string path = Write("bad.yaml", text);
        SdkConfiguration block = Sentinel();
        EXPECT_EQ(ParseConfiguration(0, path.c_str(), &block), 10) << name;
        const SdkConfiguration expected = Sentinel();
        EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0) << name;
    }
    SdkConfiguration block = Sentinel();
    EXPECT_EQ(ParseConfiguration(0, Path("missing.yaml").c_str(), &block), 10);
    EXPECT_EQ(ParseConfiguration(0, Path("").c_str(), &block), 10) << "a directory";
    EXPECT_EQ(ParseConfiguration(0, nullptr, &block), 3);
    EXPECT_EQ(ParseConfiguration(0, "", &block), 3);
    const std::string ok = Write("ok.yaml", "mirror: false\n");
    EXPECT_EQ(ParseConfiguration(0, ok.c_str(), nullptr), 3);
    const SdkConfiguration expected = Sentinel();
    EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0);

    Open(kTr7Dual);
    EXPECT_EQ(ExportConfiguration(kTr7Dual, 0, Path("").c_str()), 10) << "a directory";
    EXPECT_EQ(ExportConfiguration(kTr7Dual, 0, Path("no/such/dir.yaml").c_str()), 10);
    EXPECT_EQ(ExportConfiguration(kTr7Dual, 0, nullptr), 3);
}
