// Parameter setters: the record follows the camera, and only when the camera accepted.
#include "DeviceControlTestSupport.h"

#include <algorithm>
#include <functional>
#include <utility>

using namespace control_test;

namespace {

// One row of the setter table: how to call a setter with a fixed value, a predicate that
// recognises that value in a DeviceParam, and what the setter must do for a device the controller
// holds no record of.
struct SetterCase {
    const char* name;
    const char* function;  // library call; null for a record-only setter
    // Calls the setter on the given device id with a value fixed inside the lambda, so the same
    // case runs against kType7 or against id 0.
    std::function<int(DeviceControl&, uint32_t)> set;
    // True when the record shows the value the setter sends; RecordFollowsAnAcceptedChange asserts
    // it is false right after Open, so each fixed value must differ from what Open records.
    std::function<bool(const DeviceParam&)> applied;
    // Expected return of set in DeviceWithoutRecordGetsNoRecord, where the library has the device
    // open but the controller has no record.
    int resultWithoutRecord;
    // Whether that same case may reach the library; compared with whether the call log is
    // non-empty.
    bool callsLibraryWithoutRecord;
};

// gtest uses PrintTo to show a parameter in failure messages; printing only the name keeps the
// std::function members out of the output.
void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Kept at file scope so the pointer handed to SetFrameResolution stays valid; the predicate below
// looks for its code 6 and width 800.
const ResolutionInfo kRgb800{800, 600, 6};

// Each call builds a fresh table, and both instantiations and LibrarySetters use it, so a new
// setter case is added here once.
std::vector<SetterCase> Setters()
{
    return {
        {"SetHardWareFilterMode", "SetHardWareFilterMode",
         [](DeviceControl& c, uint32_t id) { return c.SetHardWareFilterMode(id, true); },
         [](const DeviceParam& p) { return p.bHardwareFilterMode; }, EC_SUCCESS, true},
        {"SetMirror", "SetMirror",
         [](DeviceControl& c, uint32_t id) { return c.SetMirror(id, true); },
         [](const DeviceParam& p) { return p.bMirror; }, EC_SUCCESS, true},
        {"SetFlip", "SetFlip", [](DeviceControl& c, uint32_t id) { return c.SetFlip(id, true); },
         [](const DeviceParam& p) { return p.bFlip; }, EC_SUCCESS, true},
        {"SetIntegralTime", "SetIntegralTime",
         [](DeviceControl& c, uint32_t id) { return c.SetIntegralTime(id, 700); },
         [](const DeviceParam& p) { return p.nIntegralTime == 700; }, EC_SUCCESS, true},
        {"SetDistanceUserRange", "SetDistanceUserRange",
         [](DeviceControl& c, uint32_t id) { return c.SetDistanceUserRange(id, 100, 2000); },
         [](const DeviceParam& p) { return p.nUserRangeMin == 100 && p.nUserRangeMax == 2000; },
         EC_SUCCESS, true},
        {"SetFrameRate", "SetFrameRate",
         [](DeviceControl& c, uint32_t id) { return c.SetFrameRate(id, 15); },
         [](const DeviceParam& p) { return p.nFrameRate == 15; }, EC_SUCCESS, true},
        {"SetFilter", "SetFilter",
         [](DeviceControl& c, uint32_t id) { return c.SetFilter(id, false); },
         [](const DeviceParam& p) { return !p.bFilterOn; }, EC_INVALID_DEVICE, false},
        {"SetFrameResolution", "SetFrameResolution",
         [](DeviceControl& c, uint32_t id) {
             return c.SetFrameResolution(id, RESOLUTION_KIND_RGB, &kRgb800);
         },
         [](const DeviceParam& p) {
             // Looks only at the RGB entry, since the record may already hold entries for other
             // kinds.
             auto it = p.mapCurrentResolution.find(RESOLUTION_KIND_RGB);
             return it != p.mapCurrentResolution.end() && it->second.nCode == 6 &&
                    it->second.nWidth == 800;
         },
         EC_INVALID_DEVICE, true},
        {"SetTriggerMode", "SetTriggerMode",
         [](DeviceControl& c, uint32_t id) { return c.SetTriggerMode(id, 2); },
         [](const DeviceParam& p) { return p.nTriggerMode == 2; }, EC_INVALID_DEVICE, false},
        {"SetFilterParam", "SetFilterParam",
         [](DeviceControl& c, uint32_t id) {
             // Count 2 with two values; the filter cache test shows a count that is not the
             // filter's own is refused, so this case expects 2 to suit HV_FILTER_MEDIAN.
             const float values[] = {5, 2};
             return c.SetFilterParam(id, HV_FILTER_MEDIAN, 2, values, true);
         },
         [](const DeviceParam& p) {
             // at throws when there is no median entry, so the record returned by Open must
             // already hold one for the first assertion to run.
             return p.mapFilterParams.at(HV_FILTER_MEDIAN) == std::vector<float>{5, 2};
         },
         EC_SUCCESS, true},
        {"SetUndistort", nullptr,
         [](DeviceControl& c, uint32_t id) { return c.SetUndistort(id, true); },
         [](const DeviceParam& p) { return p.bUndistort; }, EC_FAILED, false},
        {"SetPointCloudUndistort", nullptr,
         [](DeviceControl& c, uint32_t id) { return c.SetPointCloudUndistort(id, true); },
         [](const DeviceParam& p) { return p.bPointCloudUndistort; }, EC_FAILED, false},
        {"SetMappingMode", nullptr,
         [](DeviceControl& c, uint32_t id) { return c.SetMappingMode(id, false); },
         [](const DeviceParam& p) { return !p.mapMappingMode.begin()->second; }, EC_FAILED, false},
        {"SetSwitchState", nullptr,
         [](DeviceControl& c, uint32_t id) { return c.SetSwitchState(id, 2, true); },
         [](const DeviceParam& p) { return p.mapSwitchState.count(2) && p.mapSwitchState.at(2); },
         EC_SUCCESS, false},
    };
}

// Drops cases whose function is null, because the refusal test makes a named library call fail and
// record-only setters have none.
std::vector<SetterCase> LibrarySetters()
{
    std::vector<SetterCase> cases = Setters();
    cases.erase(
        std::remove_if(cases.begin(), cases.end(), [](const SetterCase& c) { return !c.function; }),
        cases.end());
    return cases;
}

// Parameterised over SetterCase on top of ControllerTest, which supplies m_control, Open, Record
// and the simulator hooks used below.
class SetterTest : public ControllerTest, public ::testing::WithParamInterface<SetterCase> {};
// A separate fixture so the refusal test is instantiated only with LibrarySetters.
class LibrarySetterTest : public SetterTest {};

}  // namespace

TEST_P(SetterTest, RecordFollowsAnAcceptedChange)
{
    const SetterCase& c = GetParam();
    // Stops the test if the value is already recorded, since the final check would then prove
    // nothing.
    ASSERT_FALSE(c.applied(Open(kType7)));
    EXPECT_EQ(EC_SUCCESS, c.set(*m_control, kType7));
    EXPECT_TRUE(c.applied(Record(kType7)));
}

TEST_P(LibrarySetterTest, RefusedChangeLeavesTheRecord)
{
    const SetterCase& c = GetParam();
    Open(kType7);
    // The next single call of that function for kType7 returns a general error status; the setter
    // must report EC_FAILED and leave the record as it was.
    HVSim_FailNext(c.function, kType7, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(EC_FAILED, c.set(*m_control, kType7));
    EXPECT_FALSE(c.applied(Record(kType7)));
}

TEST_P(SetterTest, DeviceIdZeroIsRefusedBeforeTheLibrary)
{
    const SetterCase& c = GetParam();
    const int result = c.set(*m_control, 0);
    if (std::string(c.name) == "SetFilterParam") {
        EXPECT_EQ(EC_FAILED, result);  // the id is not checked: the library refuses it
        return;
    }
    EXPECT_EQ(EC_INVALID_DEVICE, result);
    // No Open precedes this call, so any log entry could only come from the setter.
    EXPECT_TRUE(HVSim_CallLog().empty());
}

// The library has the device open but the controller never recorded it; no setter may create a
// record, and the case fields fix the return code and whether the library is called.
TEST_P(SetterTest, DeviceWithoutRecordGetsNoRecord)
{
    const SetterCase& c = GetParam();
    Discover();
    SdkDeviceRecord record{};
    record.id = kType7;
    ASSERT_EQ(0, ::OpenDevice(&record));  // open in the library, unknown to the controller
    // Drops the calls made by Discover and OpenDevice so the log check below sees only the
    // setter's calls.
    HVSim_ClearCallLog();
    EXPECT_EQ(c.resultWithoutRecord, c.set(*m_control, kType7));
    EXPECT_EQ(c.callsLibraryWithoutRecord, !HVSim_CallLog().empty());
    EXPECT_FALSE(HasRecord(kType7));
}

// Test names come from SetterCase::name, so each name must be unique and use only characters gtest
// accepts in test names.
std::string CaseName(const ::testing::TestParamInfo<SetterCase>& info)
{
    return info.param.name;
}
// Both suites share the prefix Setters; the fixture names keep the generated test names apart.
INSTANTIATE_TEST_SUITE_P(Setters, SetterTest, ::testing::ValuesIn(Setters()), CaseName);
INSTANTIATE_TEST_SUITE_P(Setters, LibrarySetterTest, ::testing::ValuesIn(LibrarySetters()),
                         CaseName);

// A kind value of 2 is refused; RGB-D only updates the record; IR goes to the library, and a
// refused IR call leaves no IR entry.
TEST_F(ControllerTest, FrameResolutionByKind)
{
    Open(kType7);
    const ResolutionInfo rgbd{1600, 1200, 5};
    EXPECT_EQ(EC_INVALID_RESOLUTION_KIND, m_control->SetFrameResolution(kType7, 2, &rgbd));
    EXPECT_EQ(EC_SUCCESS, m_control->SetFrameResolution(kType7, RESOLUTION_KIND_RGBD, &rgbd));
    EXPECT_TRUE(HVSim_CallLog().empty());  // the RGB-D output size never reaches the camera
    EXPECT_EQ(1600u, Record(kType7).mapCurrentResolution.at(RESOLUTION_KIND_RGBD).nWidth);

    const ResolutionInfo ir{640, 480, 2};
    // Only the IR call reaches the library, so this injected failure is used up by it.
    HVSim_FailNext("SetFrameResolution", kType7, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(EC_FAILED, m_control->SetFrameResolution(kType7, RESOLUTION_KIND_IR, &ir));
    EXPECT_EQ(0u, Record(kType7).mapCurrentResolution.count(RESOLUTION_KIND_IR));
    // Exactly one SetFrameResolution call is logged, the failed IR one, which shows the RGB-D call
    // sent nothing.
    EXPECT_EQ((std::vector<std::string>{"SetFrameResolution 263 3 2"}),
              CallsOf({"SetFrameResolution"}));
}

// After each SetFilter on a type-7 camera the controller sends a SetFilterParam for the IR filter:
// the value in the off string when switching off, the cached 80 when switching on.
TEST_F(ControllerTest, FilterSwitchOfAType7CameraResendsItsIrFilter)
{
    Open(kType7);
    const float cached = 80;
    // Caches 80 for HV_FILTER_IR; the on step expects exactly this value to be resent.
    ASSERT_EQ(EC_SUCCESS, m_control->SetFilterParam(kType7, HV_FILTER_IR, 1, &cached, true));
    struct Step {
        bool on;
        const char* resent;
    };
    // Off runs first, so the on step shows the cached 80 survives the off value having been sent.
    for (const Step& step :
         {Step{false, "SetFilterParam 263 11 1 64"}, Step{true, "SetFilterParam 263 11 1 80"}}) {
        // Cleared per step so each comparison sees only that SetFilter and its resend, in that
        // order.
        HVSim_ClearCallLog();
        EXPECT_EQ(EC_SUCCESS, m_control->SetFilter(kType7, step.on));
        EXPECT_EQ((std::vector<std::string>{std::string("SetFilter 263 ") + (step.on ? "1" : "0"),
                                            step.resent}),
                  CallsOf({"SetFilter", "SetFilterParam"}));
    }
    Open(kType1);  // other device types send nothing more
    EXPECT_EQ(EC_SUCCESS, m_control->SetFilter(kType1, true));
    EXPECT_TRUE(CallsOf({"SetFilterParam"}).empty());
}

// Every early-return path is followed by another call on the same controller, so a path that kept
// the lock would stall the later calls.
TEST_F(ControllerTest, MappingModeReleasesItsMutexOnEveryPath)
{
    Open(kType7);
    EXPECT_EQ(EC_INVALID_DEVICE, m_control->SetMappingMode(0, true));
    EXPECT_EQ(EC_INVALID_DEVICE, m_control->SetMappingMode(0, true));
    EXPECT_EQ(EC_FAILED, m_control->SetMappingMode(kType1, true));  // no record
    EXPECT_EQ(EC_SUCCESS, m_control->SetMappingMode(kType7, false));
    // Looked up with kType7 as the key, so the mapping-mode map is keyed by device id.
    EXPECT_FALSE(Record(kType7).mapMappingMode.at(kType7));
}

TEST_F(ControllerTest, FilterListChangesOnlyWhenTheCameraAccepted)
{
    // A copy taken from Open's result; it must hold at least one filter so that front() exists
    // below.
    const std::vector<int> initial = Open(kType7).vecFilterList;
    ASSERT_FALSE(initial.empty());

    // A refused add must leave the list unchanged.
    HVSim_FailNext("AddFilter", kType7, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(EC_FAILED, m_control->AddOrDeleteFilter(kType7, 0, HV_FILTER_TIME, true));
    EXPECT_EQ(initial, Record(kType7).vecFilterList);

    EXPECT_EQ(EC_FAILED, m_control->AddOrDeleteFilter(kType7, 99, 0, false));  // no such position
    EXPECT_EQ(initial, Record(kType7).vecFilterList);

    // Deleting position 0 shifts the rest forward: a list {a,b,c} becomes {b,c}.
    EXPECT_EQ(EC_SUCCESS, m_control->AddOrDeleteFilter(kType7, 0, 0, false));
    std::vector<int> expected(initial.begin() + 1, initial.end());
    EXPECT_EQ(expected, Record(kType7).vecFilterList);

    // The re-added filter goes to the end, not to position 0: {b,c} becomes {b,c,a}.
    EXPECT_EQ(EC_SUCCESS, m_control->AddOrDeleteFilter(kType7, 0, initial.front(), true));
    expected.push_back(initial.front());
    EXPECT_EQ(expected, Record(kType7).vecFilterList);
}

// The cache holds what the camera took, and only that: values sent without the cache switch, a
// refused call and a count that is not the filter's own (which the camera refuses) leave it.
TEST_F(ControllerTest, CachedFilterParametersAreWhatTheCameraTook)
{
    Open(kType7);
    const float one = 40;
    const float other = 70;
    const float three[] = {30, 60, 90};
    ASSERT_EQ(EC_SUCCESS, m_control->SetFilterParam(kType7, HV_FILTER_EDGE, 1, &one, true));
    // Sent without the cache switch, so the camera gets 70 while the cache keeps 40.
    ASSERT_EQ(EC_SUCCESS, m_control->SetFilterParam(kType7, HV_FILTER_EDGE, 1, &other, false));
    EXPECT_EQ(std::vector<float>{40}, Record(kType7).mapFilterParams.at(HV_FILTER_EDGE));
    HVSim_FailNext("SetFilterParam", kType7, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(EC_FAILED, m_control->SetFilterParam(kType7, HV_FILTER_EDGE, 1, &other, true));
    EXPECT_EQ(std::vector<float>{40}, Record(kType7).mapFilterParams.at(HV_FILTER_EDGE));
    // Count 3 for the edge filter, whose own count is 1 as the calls above show; the camera
    // refuses it.
    EXPECT_EQ(EC_FAILED, m_control->SetFilterParam(kType7, HV_FILTER_EDGE, 3, three, true));
    // Count 1 for the speckle filter is refused too, and its existing entry keeps its two values.
    EXPECT_EQ(EC_FAILED, m_control->SetFilterParam(kType7, HV_FILTER_SPECKLE, 1, three, true));
    const DeviceParam param = Record(kType7);
    EXPECT_EQ(std::vector<float>{40}, param.mapFilterParams.at(HV_FILTER_EDGE));
    EXPECT_EQ(2u, param.mapFilterParams.at(HV_FILTER_SPECKLE).size());
    // An accepted cached call now replaces 40 with 70, so the earlier failures did not block later
    // updates.
    ASSERT_EQ(EC_SUCCESS, m_control->SetFilterParam(kType7, HV_FILTER_EDGE, 1, &other, true));
    EXPECT_EQ(std::vector<float>{70}, Record(kType7).mapFilterParams.at(HV_FILTER_EDGE));
}

// A null pointer argument is refused with the failure code before any library call, and changes
// nothing.
TEST_F(ControllerTest, NullArgumentsAreRefusedWithoutALibraryCall)
{
    Open(kType7);
    const DeviceParam before = Record(kType7);
    // Each entry pairs a label for failure messages with a call that passes nullptr; the AI calls
    // use kTypeUnknown, and GetSyncMode takes no device id.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"SetFrameResolution depth",
         [&] { return m_control->SetFrameResolution(kType7, RESOLUTION_KIND_DEPTH, nullptr); }},
        {"SetFrameResolution RGB-D",
         [&] { return m_control->SetFrameResolution(kType7, RESOLUTION_KIND_RGBD, nullptr); }},
        {"SetFilterParam",
         [&] { return m_control->SetFilterParam(kType7, HV_FILTER_EDGE, 1, nullptr, true); }},
        {"UpdateFirmwareFileInfo",
         [&] { return m_control->UpdateFirmwareFileInfo(kType7, 0, 16, nullptr, "update.img"); }},
        {"UpdateFirmwareFile",
         [&] { return m_control->UpdateFirmwareFile(kType7, 0, nullptr, 16); }},
        {"UpdateAILabelInfo",
         [&] { return m_control->UpdateAILabelInfo(kTypeUnknown, nullptr, 4); }},
        {"UpdateAIModelFile",
         [&] { return m_control->UpdateAIModelFile(kTypeUnknown, 0, nullptr, 16); }},
        {"ImportConfiguration",
         [&] { return int(m_control->ImportConfiguration(kType7, 4, nullptr)); }},
        {"ExportConfiguration", [&] { return m_control->ExportConfiguration(kType7, 4, nullptr); }},
        {"GetSyncMode", [&] { return m_control->GetSyncMode(nullptr); }},
    };
    // Every call runs even after one fails, and the label names the call that broke.
    for (const auto& [name, call] : calls)
        EXPECT_EQ(EC_FAILED, call()) << name;
    // Checked once after all the calls: none of them may reach the library.
    EXPECT_TRUE(HVSim_CallLog().empty());
    const DeviceParam after = Record(kType7);
    // Resolutions are compared only by size and filter parameters in full; bConfigPending must
    // still be unset after the refused ImportConfiguration.
    EXPECT_EQ(before.mapCurrentResolution.size(), after.mapCurrentResolution.size());
    EXPECT_EQ(before.mapFilterParams, after.mapFilterParams);
    EXPECT_FALSE(after.bConfigPending);
}

// Open and Record hand back DeviceParam by value; changing the copy must not change what the
// controller holds.
TEST_F(ControllerTest, ACopiedRecordSharesNothingWithTheController)
{
    DeviceParam copy = Open(kType7);
    const size_t filters = copy.vecFilterList.size();
    copy.vecFilterList.push_back(99);
    // operator[] creates key 1 if it is absent, so this changes the copy either way.
    copy.mapFilterParams[1].push_back(7);
    copy.mapCurrentResolution.clear();
    const DeviceParam record = Record(kType7);
    EXPECT_EQ(filters, record.vecFilterList.size());
    EXPECT_FALSE(record.mapCurrentResolution.empty());
}
