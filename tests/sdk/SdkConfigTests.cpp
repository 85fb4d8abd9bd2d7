// Camera configuration files: export, parse and every refusal.
#include "SdkFixture.h"
#include "SdkSentinelBlock.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

using namespace sdktest;

namespace {

// Gives each test its own temporary folder. Path builds names inside it, Write puts exact bytes
// there, Read returns a file's bytes, and Names lists the folder, so tests can show which files a
// call left behind.
class SdkConfig : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs without its folder.
        ASSERT_TRUE(m_dir.isValid());
    }
    // Path("") names the folder itself with a trailing slash. Tests use it where a directory
    // stands in place of a file.
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string Write(const char* name, const std::string& text) const
    {
        const std::string path = Path(name);
        // Binary mode writes the text byte for byte. The temporary stream is closed at the end of
        // the statement, so the file is complete before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    // The names in the test's folder, hidden ones included.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        // A set makes comparisons order-free. The iterator lists dot-files such as ".hvsdk-"
        // leftovers, but not "." or "..".
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path().toStdString()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Packed records: their fields are compared as values (+field), never bound to references.

// A decimal comma and digit grouping, as some desktop locales have.
struct CommaPunct : std::numpunct<char> {
    // Under this facet a locale-aware stream writes 71.25 as "71,25" and 1500 as "1.500". The
    // round trip below only passes if export and parse both ignore the global locale.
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
    // Emptying the chain first means it holds exactly the four entries added next, in that order.
    ASSERT_EQ(ClearFilter(kTr9Max), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 11), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 1), 0);
    // The duplicate type 1 stays as a second entry. Parameters are set per type, so both type-1
    // entries end up with the median pair, which gives the counts {1, 2, 2, 0}.
    ASSERT_EQ(AddFilter(kTr9Max, 1), 0);
    ASSERT_EQ(AddFilter(kTr9Max, 2), 0);  // in the chain without parameters
    const float ir[1] = {71.25f};
    const float median[2] = {3.5f, 2};
    ASSERT_EQ(SetFilterParam(kTr9Max, 11, 1, ir), 0);
    ASSERT_EQ(SetFilterParam(kTr9Max, 1, 2, median), 0);

    // The locale takes ownership of the new facet. The previous global locale is restored before
    // any ASSERT, so a failure cannot leave the comma locale set for later tests.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // Non-ASCII path; the length argument is advisory (here in UTF-16 units).
    const std::string path = Path("Kamera \xC3\xA4\xE2\x82\xAC_sdkconfig.yaml");
    const int exported = ExportConfiguration(kTr9Max, 27, path.c_str());
    SdkConfiguration block = SdkConfigurationDefault();
    // A length of -1 is accepted just like 27 above.
    const int parsed = ParseConfiguration(-1, path.c_str(), &block);
    std::locale::global(previous);
    ASSERT_EQ(exported, 0);
    ASSERT_EQ(parsed, 0);

    // SetFrameResolution was given 4 for depth, yet the parsed depth code is 2.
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
    // 71.25 is exact in binary, so equality holds once the value survives the comma locale.
    EXPECT_EQ(+block.filters[0].fParams[0], 71.25f);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(+block.filters[1].fParams[i], median[i]) << i;
    // Entries past nFilterCount come back zeroed.
    EXPECT_EQ(+block.filters[4].nFilterType, 0u);

    // A device without RGB writes no RGB resolution.
    Open(kTr5X);
    const std::string tof = Path("tof.yaml");
    ASSERT_EQ(ExportConfiguration(kTr5X, 0, tof.c_str()), 0);
    SdkConfiguration tofBlock = SdkConfigurationDefault();
    ASSERT_EQ(ParseConfiguration(0, tof.c_str(), &tofBlock), 0);
    EXPECT_EQ(+tofBlock.nRgbResolutionCode, 0);
    EXPECT_EQ(+tofBlock.nDepthResolutionCode, 2);
    // Five entries are expected: the chain of the freshly opened kTr5X, which this test never
    // changes.
    EXPECT_EQ(+tofBlock.nFilterCount, 5);
}

TEST_F(SdkConfig, ParseFillsOnlyTheKeysPresent)
{
    // Only flip and one filter are given. Every other field must keep its SdkConfigurationDefault
    // value: codes 0, rate and integration time -1, mirror false.
    const std::string path = Write("partial.yaml", "# only two keys\nflip: true\n"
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

// A caller tells "empty the chain" from "keep it" by the filter count it started with: any
// `filters` key writes the count (and every entry), no `filters` key writes neither.
TEST_F(SdkConfig, FilterCountIsWrittenExactlyWhenTheFileHasAFiltersKey)
{
    struct Case {
        const char* text;
        int32_t count;  // afterwards; -1 as the caller set it
    };
    const Case cases[] = {
        {"flip: true\n", -1},
        {"filters: []\n", 0},
        {"flip: true\nfilters: []\n", 0},
        {"filters:\n  - type: 4\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Write("filters.yaml", c.text);
        // Sentinel() puts a type-8 entry in slot 0. A count of -1 tells "left alone" apart from a
        // written 0.
        SdkConfiguration block = Sentinel();
        block.nFilterCount = -1;
        ASSERT_EQ(ParseConfiguration(0, path.c_str(), &block), 0);
        EXPECT_EQ(+block.nFilterCount, c.count);
        // The sentinel's entry stays only when the file has no list.
        EXPECT_EQ(+block.filters[0].nFilterType, c.count == -1 ? 8u : c.count == 1 ? 4u : 0u);
    }
}

TEST_F(SdkConfig, EveryBadFileIsRefusedWithItsReasonAndTheBlockStaysUntouched)
{
    std::string elevenFilters = "filters:\n";
    for (int i = 0; i < 11; ++i)
        elevenFilters += "  - type: 8\n";
    // A file of another kind is refused at its first key rather than partly read.
    const std::string deviceFile = "devices:\n  - {id: 300, type: 7, ip: 192.0.2.80}\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // in what standard error says after the file's path
    };
    const std::vector<Case> files = {
        {"empty map", "{}\n", "no camera setting in the file"},
        {"empty", "", "no camera setting in the file"},
        {"comments only", "# nothing\n", "no camera setting in the file"},
        {"format alone", "format: tavirolumena-sim-config/1\n", "no camera setting in the file"},
        {"misspelt key", "mirorr: true\n", "line 1: unknown key 'mirorr'"},
        {"misspelt beside good keys", "flip: true\nfilter_of: false\n",
         "line 2: unknown key 'filter_of'"},
        {"duplicate key", "mirror: true\nflip: false\nmirror: false\n",
         "line 3: key 'mirror' appears twice"},
        {"duplicate key in a flow map", "{flip: true, flip: true}\n", "key 'flip' appears twice"},
        {"key that is no name", "? [mirror]\n: true\n", "a key is not a plain name"},
        {"unknown key in a filter", "filters:\n  - {type: 1, parms: [3, 1]}\n",
         "unknown key 'parms' in filters entry 1"},
        {"duplicate key in a filter", "filters:\n  - {type: 1, type: 2}\n",
         "key 'type' in filters entry 1 appears twice"},
        {"duplicate filter type",
         "filters:\n  - {type: 1, params: [3, 1]}\n"
         "  - {type: 8, params: [4]}\n  - {type: 1, params: [5, 2]}\n",
         "line 4: filter type 1 is given two different parameter sets (entries 1 and 3)"},
        {"second document", "mirror: true\n---\nflip: true\n", "expected one YAML document"},
        {"the device file", deviceFile, "line 1: unknown key 'devices'"},
        {"not YAML text", "Hello,\n\tthis is a letter: with a colon\n", "not valid YAML"},
        {"bad YAML", "mirror: [true\n", "not valid YAML"},
        {"tab indentation error", "filters:\n\t- type: 1\n", "not valid YAML"},
        {"binary", std::string("mirror: [[[[\n\x01\x02\xff", 15), "not valid YAML"},
        {"not a map", "- 1\n- 2\n", "expected a map of configuration keys"},
        {"another format", "format: other/2\nmirror: true\n",
         "format: expected tavirolumena-sim-config/1"},
        {"depth code 0", "depth_resolution: 0\n", "depth_resolution: expected an integer in 1..6"},
        {"depth code 7", "depth_resolution: 7\n", "depth_resolution: expected an integer in 1..6"},
        {"rgb code as text", "rgb_resolution: big\n", "rgb_resolution: expected an integer"},
        {"fractional code", "depth_resolution: 2.5\n", "depth_resolution: expected an integer"},
        {"frame rate 31", "frame_rate: 31\n", "frame_rate: expected an integer in 1..30"},
        {"integration 99", "integral_time: 99\n",
         "integral_time: expected an integer in 100..4000"},
        {"mirror not a bool", "mirror: maybe\n", "mirror: expected true or false"},
        {"mirror a list", "mirror: [true]\n", "mirror: expected true or false"},
        {"flip empty", "flip:\n", "flip: expected true or false"},
        {"eleven filters", elevenFilters, "line 2: filters: expected a list of at most 10 filters"},
        {"eleven params", "filters:\n  - type: 1\n    params: [3,1,1,1,1,1,1,1,1,1,1]\n",
         "filters entry 1 params: expected [] or the 2 parameters of filter type 1"},
        {"median with one value", "filters:\n  - type: 1\n    params: [3]\n",
         "filters entry 1 params: expected [] or the 2 parameters"},
        {"edge with two values", "filters:\n  - type: 3\n    params: [60, 70]\n",
         "filters entry 1 params: expected [] or the 1 parameters"},
        {"unknown filter type", "filters:\n  - type: 5\n",
         "filters entry 1: unknown filter type 5"},
        {"filter without type", "filters:\n  - params: [3]\n", "filters entry 1: needs a type"},
        {"filter not a map", "filters:\n  - 1\n", "filters entry 1: expected a map"},
        {"param out of range", "filters:\n  - type: 1\n    params: [9, 1]\n",
         "line 3: filters entry 1 parameter 1: outside 3..5"},
        {"param not a number", "filters:\n  - type: 3\n    params: [wide]\n",
         "filters entry 1 params: expected numbers"},
        {"param infinite", "filters:\n  - type: 2\n    params: [.inf]\n",
         "filters entry 1 params: expected numbers"},
        {"filters not a list", "filters: 3\n", "filters: expected a list"},
        {"deep nesting", std::string(20000, '[') + std::string(20000, ']'), "not valid YAML"},
        {"over 64 KiB", "mirror: true\n" + std::string(70000, '#') + "\n", "larger than 64 KiB"},
    };
    // Every case overwrites the same file, so the expected prefix always holds this one path.
    const std::string path = Path("bad.yaml");
    for (const Case& c : files) {
        SCOPED_TRACE(c.name);
        Write("bad.yaml", c.text);
        // A fresh sentinel per case is later compared byte for byte with another Sentinel(), so a
        // refused parse may write no field.
        SdkConfiguration block = Sentinel();
        // Capture must start before the call. GetCapturedStderr ends it and returns everything
        // written in between.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseConfiguration(0, path.c_str(), &block), 10);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind(prefix, 0) == 0 tests that the message starts with the prefix. The reason only has
        // to appear somewhere after it, so a "line N: " may precede it.
        EXPECT_EQ(said.rfind("HalvorenSDK: ParseConfiguration " + path + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        const SdkConfiguration expected = Sentinel();
        EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0);
    }
    // A kernel file that reads as a YAML map of unknown keys.
    if (std::filesystem::exists("/proc/self/status")) {
        SdkConfiguration block = Sentinel();
        testing::internal::CaptureStderr();
        // The reason names the file's first key, so this file is read and parsed as YAML before
        // its keys are refused.
        EXPECT_EQ(ParseConfiguration(0, "/proc/self/status", &block), 10);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("ParseConfiguration /proc/self/status: line 1: unknown key 'Name'"),
                  std::string::npos)
            << said;
        const SdkConfiguration expected = Sentinel();
        EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0);
    }
    SdkConfiguration block = Sentinel();
    // A missing file and a directory are both refused reads with status 10. A null or empty path
    // and a null block give 3 instead.
    EXPECT_EQ(ParseConfiguration(0, Path("missing.yaml").c_str(), &block), 10);
    EXPECT_EQ(ParseConfiguration(0, Path("").c_str(), &block), 10) << "a directory";
    EXPECT_EQ(ParseConfiguration(0, nullptr, &block), 3);
    EXPECT_EQ(ParseConfiguration(0, "", &block), 3);
    const std::string ok = Write("ok.yaml", "mirror: false\n");
    EXPECT_EQ(ParseConfiguration(0, ok.c_str(), nullptr), 3);
    // All five refused calls shared this one block, and it must still equal the sentinel.
    const SdkConfiguration expected = Sentinel();
    EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0);

    Open(kTr7Dual);
    // Export uses the same split: 10 for a directory or a missing parent folder, 3 for a null
    // path.
    EXPECT_EQ(ExportConfiguration(kTr7Dual, 0, Path("").c_str()), 10) << "a directory";
    EXPECT_EQ(ExportConfiguration(kTr7Dual, 0, Path("no/such/dir.yaml").c_str()), 10);
    EXPECT_EQ(ExportConfiguration(kTr7Dual, 0, nullptr), 3);
}

// A full disk: an export that cannot be written whole leaves no file behind, and a file it would
// have replaced keeps its content.
TEST_F(SdkConfig, FailedExportLeavesNoFileAndKeepsTheOneItWouldReplace)
{
    Open(kTr9Max);
    const std::string whole = Path("whole.yaml");
    ASSERT_EQ(ExportConfiguration(kTr9Max, 0, whole.c_str()), 0);
    // The size of a complete export, used to set write limits just short of it.
    const auto size = static_cast<long long>(std::filesystem::file_size(whole));
    ASSERT_GT(size, 10);
    const std::string kept = Write("kept.yaml", "mirror: true\n");
    const std::string fresh = Path("fresh.yaml");
    // Each limit is at least one byte short, from no bytes at all to only the last byte missing.
    for (const long long limit : {0LL, 1LL, size / 2, size - 1}) {
        SCOPED_TRACE(limit);
        // Writes past the limit fail as a full disk would, which shows up on standard error as "No
        // space left on device".
        HVSim_LimitFileWrites(limit);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ExportConfiguration(kTr9Max, 0, fresh.c_str()), 10);
        EXPECT_EQ(ExportConfiguration(kTr9Max, 0, kept.c_str()), 10);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("ExportConfiguration " + fresh + ": No space left on device"),
                  std::string::npos)
            << said;
        // Names() includes dot-files, so this also shows that no temporary file is left and that
        // fresh.yaml was never created.
        EXPECT_EQ(Names(), (std::set<std::string>{"kept.yaml", "whole.yaml"}));
        EXPECT_EQ(Read(kept), "mirror: true\n");
    }
    // With the limit equal to the file's size, both the replacing export and its content
    // comparison succeed.
    HVSim_LimitFileWrites(size);  // exactly enough
    EXPECT_EQ(ExportConfiguration(kTr9Max, 0, kept.c_str()), 0);
    EXPECT_EQ(Read(kept), Read(whole));
    EXPECT_EQ(Names(), (std::set<std::string>{"kept.yaml", "whole.yaml"}));
    HVSim_ClearFaults();

    // A device in place of a file is neither written to nor replaced.
    if (std::filesystem::is_character_file("/dev/full")) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ExportConfiguration(kTr9Max, 0, "/dev/full"), 10);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file"),
                  std::string::npos);
        // The device is still a character file afterwards, so it was not replaced by a regular
        // file.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}

// A temporary file that cannot be removed after a failed export (its folder made read-only
// meanwhile) is named in the reason, masked like every path on standard error, so that the
// hidden leftover can be found.
TEST_F(SdkConfig, ATemporaryFileLeftByAFailedExportIsNamed)
{
    Open(kTr9Max);
    // The folder name holds an ESC control byte. On standard error it must appear as '?', as shown
    // builds it.
    const std::string folder = Path("a\x1b[31mb");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string file = folder + "/c.yaml";
    // With a limit of 0 the first write fails. The removal fault then keeps the temporary file in
    // the folder.
    HVSim_LimitFileWrites(0);
    HVSim_FailTemporaryFileRemoval(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExportConfiguration(kTr9Max, 0, file.c_str()), 10);
    const std::string said = testing::internal::GetCapturedStderr();
    HVSim_ClearFaults();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // Exactly one entry is left: the temporary file. The target c.yaml was never created.
    ASSERT_EQ(left.size(), 1u) << said;
    EXPECT_EQ(left[0].rfind(".hvsdk-", 0), 0u) << left[0];
    const std::string shown = Path("a?[31mb");
    // The whole message is compared exactly. The reason for the target comes first, then the
    // masked temporary path with the removal's error text, ending in one newline.
    EXPECT_EQ(said, "HalvorenSDK: ExportConfiguration " + shown +
                        "/c.yaml: No space left on device; cannot remove the temporary file " +
                        shown + "/" + left[0] + ": Permission denied\n");
}
