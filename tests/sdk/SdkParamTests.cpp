// Parameter and filter rules: ranges, offers and the default chains.
#include "SdkFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

using namespace sdktest;

using SdkParams = SdkTest;

namespace {

// One row of a rule table: a label printed on failure, a call run only when the table is walked,
// and the status code that call must return.
struct Rule {
    const char* name;
    std::function<int()> call;
    int expected;
};

// Runs every rule in table order with EXPECT, not ASSERT, so a wrong code is reported and the
// remaining rules still run. A rule that succeeds changes the device, and later rules and reads
// see that change.
void RunRules(const std::vector<Rule>& rules)
{
    for (const Rule& r : rules)
        EXPECT_EQ(r.call(), r.expected) << r.name;
}

}  // namespace

TEST_F(SdkParams, SettersTakeTheirRangesAndRefuseWhatTheDeviceDoesNotOffer)
{
    Open(kTr7Dual);  // type 1: depth 320x240 current, measuring range 0..3000, fixed frame rate
    Open(kTr9Max);   // type 7: hardware filter mode, frame rate settable
    // The accepted setters leave the state the reads below check. On kTr7Dual: integration 4000,
    // user range 500..2500 (the equal-ends 700..700 is replaced by the later call), mirror on and
    // filter off. On kTr9Max: frame rate 12 and hardware filter mode on.
    RunRules({
        {"integration below range", [] { return SetIntegralTime(kTr7Dual, 99); }, 3},
        {"integration at code 1 maximum", [] { return SetIntegralTime(kTr7Dual, 4000); }, 0},
        {"integration above code 1 range", [] { return SetIntegralTime(kTr7Dual, 4001); }, 3},
        {"integration at code 2 maximum", [] { return SetIntegralTime(kTr9Max, 2000); }, 0},
        {"integration above code 2 range", [] { return SetIntegralTime(kTr9Max, 2001); }, 3},
        {"user range inverted", [] { return SetDistanceUserRange(kTr7Dual, 2000, 1000); }, 3},
        {"user range negative", [] { return SetDistanceUserRange(kTr7Dual, -1, 1000); }, 3},
        {"user range past measuring", [] { return SetDistanceUserRange(kTr7Dual, 0, 3001); }, 3},
        {"user range equal ends", [] { return SetDistanceUserRange(kTr7Dual, 700, 700); }, 0},
        {"user range", [] { return SetDistanceUserRange(kTr7Dual, 500, 2500); }, 0},
        {"fixed frame rate", [] { return SetFrameRate(kTr7Dual, 20); }, 7},
        {"frame rate 0", [] { return SetFrameRate(kTr9Max, 0); }, 3},
        {"frame rate 31", [] { return SetFrameRate(kTr9Max, 31); }, 3},
        {"frame rate", [] { return SetFrameRate(kTr9Max, 12); }, 0},
        {"no hardware filter mode", [] { return SetHardWareFilterMode(kTr7Dual, true); }, 7},
        {"hardware filter mode", [] { return SetHardWareFilterMode(kTr9Max, true); }, 0},
        {"mirror", [] { return SetMirror(kTr7Dual, true); }, 0},
        {"flip", [] { return SetFlip(kTr7Dual, true); }, 0},
        {"filter switch", [] { return SetFilter(kTr7Dual, false); }, 0},
        {"range of a listed code",
         [] {
             int a, b;
             return GetIntegralTimeRange(kTr7Dual, 2, &a, &b);
         },
         0},
        {"range of an unlisted code",
         [] {
             // Code 1 gets 3 on kTr9Max although both outputs are given, while kTr7Dual answers
             // for codes 1 and 2. So the refusal comes from the code, not from the outputs.
             int a, b;
             return GetIntegralTimeRange(kTr9Max, 1, &a, &b);
         },
         3},
        {"range without outputs", [] { return GetIntegralTimeRange(kTr9Max, 2, nullptr, nullptr); },
         3},
        {"getter without output", [] { return GetMirror(kTr7Dual, nullptr); }, 3},
    });

    int a = 0, b = 0;
    bool on = false;
    // Reads back the 4000 set in the table. That is the top of code 1's range, 100..4000, read
    // just below.
    ASSERT_EQ(GetIntegralTime(kTr7Dual, &a), 0);
    EXPECT_EQ(a, 4000);
    ASSERT_EQ(GetIntegralTimeRange(kTr7Dual, 1, &a, &b), 0);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(100, 4000));
    ASSERT_EQ(GetIntegralTimeRange(kTr7Dual, 2, &a, &b), 0);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(100, 2000));
    ASSERT_EQ(GetDistanceUserRange(kTr7Dual, &a, &b), 0);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(500, 2500));
    // kTr9Max measures 0..6000. kTr7Dual's 0..3000 is what made the user range 0..3001 fail above.
    ASSERT_EQ(GetDistanceMeasureRange(kTr9Max, &a, &b), 0);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 6000));
    ASSERT_EQ(GetFrameRate(kTr9Max, &a), 0);
    EXPECT_EQ(a, 12);
    // kTr7Dual keeps 30 and reports its frame rate as not enabled, matching the
    // SetFrameRate(kTr7Dual, 20) refused with 7 above.
    ASSERT_EQ(GetFrameRate(kTr7Dual, &a), 0);
    EXPECT_EQ(a, 30);
    ASSERT_EQ(IsFrameRateEnabled(kTr7Dual, &on), 0);
    EXPECT_FALSE(on);
    ASSERT_EQ(GetHardWareFilterMode(kTr9Max, &on), 0);
    EXPECT_TRUE(on);
    // Without the mode, the getter also returns 7, as the setter did.
    EXPECT_EQ(GetHardWareFilterMode(kTr7Dual, &on), 7);
    ASSERT_EQ(GetMirror(kTr7Dual, &on), 0);
    EXPECT_TRUE(on);
    ASSERT_EQ(GetFilter(kTr7Dual, &on), 0);
    EXPECT_FALSE(on);

    // A smaller depth resolution narrows the range; the integration time follows it.
    ASSERT_EQ(SetFrameResolution(kTr7Dual, 2, 2), 0);
    // Code 2's range is 100..2000, so the 4000 held before now reads as 2000, the new maximum.
    ASSERT_EQ(GetIntegralTime(kTr7Dual, &a), 0);
    EXPECT_EQ(a, 2000);
}

// The camera's factory setting: the TR9 family (types 6 and 7) starts its chain with the IR
// filter, every other camera with the amplitude filter, and the parameters are the same on every
// model. (What the viewer sends at opening is its own choice, tested with the controller.)
TEST_F(SdkParams, FactoryChainsAndParametersPerDeviceType)
{
    // Factory parameters per filter type, the same on every model. For example, filter 1 has the
    // two values {3, 1} and filter 4 has {50, 100}.
    const std::map<int, std::vector<float>> factory = {{1, {3, 1}},    {2, {10}}, {3, {100}},
                                                       {4, {50, 100}}, {8, {3}},  {11, {64}}};
    struct Expected {
        int type;
        std::vector<int> chain;
    };
    // Expected chain per device type. Types 6 and 7 start with filter 11 and every other type
    // listed starts with 2. All of them then have 1, 3, 4, 8 in that order.
    const std::vector<Expected> table = {
        {1, {2, 1, 3, 4, 8}}, {2, {2, 1, 3, 4, 8}},  {3, {2, 1, 3, 4, 8}},  {4, {2, 1, 3, 4, 8}},
        {5, {2, 1, 3, 4, 8}}, {6, {11, 1, 3, 4, 8}}, {7, {11, 1, 3, 4, 8}}, {12, {2, 1, 3, 4, 8}},
    };
    // One camera of each type, on the default devices' pattern.
    int count = 4;
    std::vector<HvSimDeviceDesc> defaults(4);
    ASSERT_EQ(HVSim_GetDefaultDevices(&count, defaults.data()), 0);
    std::vector<HvSimDeviceDesc> descs;
    for (const Expected& e : table) {
        // The template is chosen by position in the default list: index 0 for type 7, 3 for type
        // 12, 1 for types 1 and 2, and 2 for the rest. Only id and type are then overwritten.
        HvSimDeviceDesc s = e.type == 7 ? defaults[0] : e.type == 12 ? defaults[3] : defaults[2];
        if (e.type == 1 || e.type == 2)
            s = defaults[1];
        // Ids 1001..1012 make each id follow from its type, so the second loop rebuilds them
        // without a lookup.
        s.id = uint32_t(1000 + e.type);
        s.type = e.type;
        descs.push_back(s);
    }
    ASSERT_EQ(HVSim_SetDevices(int(descs.size()), descs.data()), 0);
    for (const Expected& e : table) {
        SCOPED_TRACE(e.type);
        const uint32_t id = uint32_t(1000 + e.type);
        Open(id);
        // Checks the whole factory state: chain order, each chained filter's values, no values for
        // whichever of 2 and 11 the chain does not start with, and filtering switched on.
        auto expectFactory = [&] {
            EXPECT_EQ(FilterList(id), e.chain);
            for (int type : e.chain)
                EXPECT_EQ(Params(id, type), factory.at(type)) << "filter " << type;
            const int unused = e.chain.front() == 11 ? 2 : 11;
            EXPECT_TRUE(Params(id, unused).empty())
                << "filter " << unused << " is not in the chain";
            bool on = false;
            ASSERT_EQ(GetFilter(id, &on), 0);
            EXPECT_TRUE(on);
        };
        expectFactory();  // a new camera
        // Changes first, so that SetDefaultFilter has something to restore.
        ASSERT_EQ(ClearFilter(id), 0);
        ASSERT_EQ(SetFilter(id, false), 0);
        const float odd[1] = {5};
        ASSERT_EQ(SetFilterParam(id, 8, 1, odd), 0);
        ASSERT_EQ(SetDefaultFilter(id), 0);
        expectFactory();
    }
}

TEST_F(SdkParams, FilterChainEditsKeepTheListWithinItsRules)
{
    Open(kTr7Dual);
    // An empty chain first, so the list read back is exactly what this test adds.
    ASSERT_EQ(ClearFilter(kTr7Dual), 0);
    EXPECT_EQ(FilterList(kTr7Dual), std::vector<int>{});
    // Each of these is refused with 3, while the types added below, 1, 2, 3, 4, 8 and 11, are all
    // accepted.
    for (int bad : {0, 5, 6, 7, 9, 10, 12, -1})
        EXPECT_EQ(AddFilter(kTr7Dual, bad), 3) << bad;
    const int types[] = {1, 2, 3, 4, 8, 11, 1, 1, 2, 3};  // duplicates allowed
    for (int t : types)
        ASSERT_EQ(AddFilter(kTr7Dual, t), 0);
    // Ten adds succeed, so the chain is full at ten entries and the eleventh gets 3.
    EXPECT_EQ(AddFilter(kTr7Dual, 4), 3) << "an eleventh filter";
    EXPECT_EQ(FilterList(kTr7Dual), std::vector<int>(std::begin(types), std::end(types)));
    // DeleteFilter takes a position, not a type. 10 is one past the last index of the ten-entry
    // list, and -1 is below zero.
    EXPECT_EQ(DeleteFilter(kTr7Dual, 10), 3);
    EXPECT_EQ(DeleteFilter(kTr7Dual, -1), 3);
    // Index 0 removes the leading 1, leaving nine entries. Index 8 is then the trailing 3, which
    // leaves {2, 3, 4, 8, 11, 1, 1, 2}.
    ASSERT_EQ(DeleteFilter(kTr7Dual, 0), 0);
    ASSERT_EQ(DeleteFilter(kTr7Dual, 8), 0);
    EXPECT_EQ(FilterList(kTr7Dual), (std::vector<int>{2, 3, 4, 8, 11, 1, 1, 2}));
}

TEST_F(SdkParams, FilterParametersAreCheckedClampedAndKeptPerType)
{
    Open(kTr9Max);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Long enough for every count tried below, 11 included, so a refusal never comes from the
    // array being too short.
    const float values[11] = {9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float withNan[2] = {4, nan};
    RunRules({
        {"count 0", [&] { return SetFilterParam(kTr9Max, 1, 0, values); }, 3},
        {"count 11", [&] { return SetFilterParam(kTr9Max, 1, 11, values); }, 3},
        {"count -1", [&] { return SetFilterParam(kTr9Max, 1, -1, values); }, 3},
        {"no values", [&] { return SetFilterParam(kTr9Max, 1, 2, nullptr); }, 3},
        {"not a number", [&] { return SetFilterParam(kTr9Max, 1, 2, withNan); }, 3},
        {"unknown type", [&] { return SetFilterParam(kTr9Max, 5, 1, values); }, 3},
        {"unknown type read",
         [&] {
             int c = 0;
             return GetFilterParam(kTr9Max, 5, &c, nullptr);
         },
         3},
        {"read without count", [&] { return GetFilterParam(kTr9Max, 1, nullptr, nullptr); }, 3},
    });
    // Every rule above was refused, so filter 1 still holds its factory {3, 1}.
    EXPECT_EQ(Params(kTr9Max, 1), (std::vector<float>{3, 1})) << "refusals change nothing";

    // Values are clamped to the panel's ranges.
    const float median[2] = {9, -2};
    // 9 comes back as 5 and -2 as 0, so 5 is the first value's upper bound and 0 the second's
    // lower bound.
    ASSERT_EQ(SetFilterParam(kTr9Max, 1, 2, median), 0);
    EXPECT_EQ(Params(kTr9Max, 1), (std::vector<float>{5, 0}));
    const float edge[1] = {5};
    // Filter 3 raises 5 to its lower bound of 20.
    ASSERT_EQ(SetFilterParam(kTr9Max, 3, 1, edge), 0);
    EXPECT_EQ(Params(kTr9Max, 3), std::vector<float>{20});
    const float speckle[2] = {300, 10};
    // Filter 4 lowers 300 to 200 and raises 10 to 40.
    ASSERT_EQ(SetFilterParam(kTr9Max, 4, 2, speckle), 0);
    EXPECT_EQ(Params(kTr9Max, 4), (std::vector<float>{200, 40}));
    const float ir[1] = {70.5f};
    // 70.5 is kept exactly, so filter 11 keeps fractional values that lie inside its range.
    ASSERT_EQ(SetFilterParam(kTr9Max, 11, 1, ir), 0);
    EXPECT_EQ(Params(kTr9Max, 11), std::vector<float>{70.5f});

    // A type never set reads as an empty list.
    int count = 7;
    // Filter 2 is not in kTr9Max's chain. count starts at 7 so that reading 0 shows the call
    // actually wrote it.
    ASSERT_EQ(GetFilterParam(kTr9Max, 2, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

// Every filter takes exactly its own number of parameters: one more or one fewer is refused and
// leaves what the camera had, so a read-back or an exported configuration never carries a count
// the filter does not have.
TEST_F(SdkParams, FilterParametersOfTheWrongCountAreRefused)
{
    Open(kTr9Max);
    // Each filter type and the one count of parameters it takes.
    const std::map<int, int> counts = {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {8, 1}, {11, 1}};
    const float values[10] = {3, 1, 100, 100, 3, 3, 3, 3, 3, 3};
    for (const auto& [type, own] : counts) {
        SCOPED_TRACE(type);
        // Type 4 reads its two values from offset 2, {100, 100}. Every other type reads from the
        // start.
        ASSERT_EQ(SetFilterParam(kTr9Max, type, own, values + (type == 4 ? 2 : 0)), 0);
        const std::vector<float> before = Params(kTr9Max, type);
        ASSERT_EQ(static_cast<int>(before.size()), own);
        // Tries one fewer, one more and ten. For a one-value filter, own - 1 is 0; that count is
        // skipped, since zero is a separate rule tested in the previous test.
        for (int wrong : {own - 1, own + 1, 10}) {
            if (wrong < 1)
                continue;
            EXPECT_EQ(SetFilterParam(kTr9Max, type, wrong, values), 3) << wrong << " values";
            // A refused count leaves the stored list equal to what was read before.
            EXPECT_EQ(Params(kTr9Max, type), before);
        }
    }
}
