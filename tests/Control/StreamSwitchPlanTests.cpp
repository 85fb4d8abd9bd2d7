// The stream switch of the settings column as a plan: for every section, running stream and
// device type, the exact order of camera calls, stream reads, resolution writes, messages, bus
// events and log lines, run on the simulated camera; and for every camera call of a row, what a
// refusal of that call leaves: the steps before it, its log line, the stream read back, and for
// a stream that ended the save panels' IR option and the views of the outputs that ended.
//
// The plan takes the device type as given, so every row runs on the AI camera (268), which
// accepts every stream type.
#include "DeviceControlTestSupport.h"

#include "CGlobalBroadcast.h"
#include "FrameDataCenter.h"
#include "GlobalDefine.h"
#include "IMessageObserver.h"
#include "MessageDispatcher.h"
#include "StreamSwitchPlan.h"

#include <QObject>
#include <QVariant>

#include <memory>

using namespace control_test;
using stream_switch::Output;
using stream_switch::Section;

namespace {

constexpr uint32_t kDevice = kTypeUnknown;

// One log of everything a run does, in order: the camera's stream calls and stream reads as the
// simulated library logged them ("StopStreaming 268", "GetCurrentStreamType 268"), the section's
// signals ("set 1", "rewrite 2", "lock",
// "irOff"), its log lines ("error Device_268 ...", "debug Device_268 ..."), the dispatcher's
// messages ("rgbd", "ir:0") and the bus events ("closeDepthRgb 268", "refresh", "close 268 1").
class RunLog : public QObject, public IMessageObserver, public stream_switch::StreamSwitchHost {
public:
    RunLog()
    {
        MessageDispatcher::GetInstance().Register(this);
        using E = BroadcastEvent;
        CGlobalBroadcast::ConnectVariantEvent(
            E::CUSTOM_EVENT_CLOSE_DEPTH_RGB, this,
            [this](QVariant id) { Add("closeDepthRgb " + std::to_string(id.toInt())); });
        CGlobalBroadcast::ConnectVoidEvent(E::CUSTOM_EVENT_REFRESH_PARAM, this,
                                           [this] { Add("refresh"); });
        CGlobalBroadcast::ConnectListEvent(
            E::CUSTOM_EVENT_CLOSE_GRAPH_LIST, this, [this](QVariantList list) {
                Add("close " + std::to_string(list.value(0).toInt()) + " " +
                    std::to_string(list.value(1).toInt()));
            });
    }
    ~RunLog() override { MessageDispatcher::GetInstance().Unregister(this); }

    std::vector<std::string> Lines()
    {
        Pull();
        return m_lines;
    }
    void Clear()
    {
        HVSim_ClearCallLog();
        m_seenCalls = 0;
        m_lines.clear();
    }

    void OnMessage(int messageType, void* data) override
    {
        if (messageType == MSG_RGBD_STARTING)
            Add("rgbd");
        else if (messageType == MSG_IR_STATE)
            Add(*static_cast<bool*>(data) ? "ir:1" : "ir:0");
    }
    void SetResolution(Output output) override
    {
        Add("set " + std::to_string(static_cast<int>(output)));
    }
    void RewriteResolution(Output output) override
    {
        Add("rewrite " + std::to_string(static_cast<int>(output)));
    }
    void LockFusion() override { Add("lock"); }
    void SwitchIrOff() override { Add("irOff"); }
    void Log(bool failure, uint32_t deviceId, const char* text) override
    {
        Add(std::string(failure ? "error " : "debug ") + "Device_" + std::to_string(deviceId) +
            text);
    }

private:
    // Stream calls the library logged since the last entry go first.
    void Pull()
    {
        const std::vector<std::string> calls =
            CallsOf({"StartStreaming", "ChangeStreaming", "StopStreaming", "GetCurrentStreamType"});
        for (size_t i = m_seenCalls; i < calls.size(); ++i)
            m_lines.push_back(calls[i]);
        m_seenCalls = calls.size();
    }
    void Add(const std::string& line)
    {
        Pull();
        m_lines.push_back(line);
    }

    size_t m_seenCalls = 0;
    std::vector<std::string> m_lines;
};

struct PlanCase {
    const char* name;
    bool stop;  // the section's switch was on: the stop procedure
    Section section;
    StreamType live;  // what the device streams at the click
    int deviceType;
    // What a successful run does, in order; a camera call is written "<call>|<failure text>".
    std::vector<std::string> steps;
    StreamType after;  // what the device streams after a successful run
    // Start: the views a success announces. Stop: the sections whose views a success closes.
    std::vector<int> announced;
    // The close events of the views whose stream ended, when a call after a stop is refused.
    std::vector<std::string> endedViews;
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

bool IsCall(const std::string& entry)
{
    return entry.find('|') != std::string::npos;
}

std::string CallOf(const std::string& entry)
{
    return entry.substr(0, entry.find('|'));
}

class StreamSwitchPlanTest : public ControllerTest, public ::testing::WithParamInterface<PlanCase> {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        CGlobalBroadcast::ResetForTests();
        MessageDispatcher::GetInstance().ResetForTests();
        m_busOwner.reset(new QObject);
        CGlobalBroadcast::InitInstance(m_busOwner.get());
        Open(kDevice);
        m_log.reset(new RunLog);
        // The stream reads are logged only with the frame calls.
        HVSim_SetLogFrameCalls(true);
    }
    void TearDown() override
    {
        HVSim_SetLogFrameCalls(false);
        m_log.reset();
        CGlobalBroadcast::ResetForTests();
        m_busOwner.reset();
        MessageDispatcher::GetInstance().ResetForTests();
        ControllerTest::TearDown();
    }

    // The device streams `live` and nothing is recorded yet.
    void Streaming(StreamType live)
    {
        HVSim_ClearFaults();
        if (m_control->GetCurrentStreamType(kDevice) != STREAM_NONE) {
            ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kDevice));
        }
        if (live != STREAM_NONE) {
            ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kDevice, live));
        }
        m_log->Clear();
    }

    // Planned and run as the section does: from the stream read at the click, or, for a start
    // that reads the stream itself, from nothing read at all.
    stream_switch::Outcome Run(const PlanCase& c, stream_switch::Plan* plan = nullptr)
    {
        const StreamType read =
            !c.stop && stream_switch::StartReadsStream(c.section) ? STREAM_NONE : c.live;
        const stream_switch::Plan made =
            c.stop ? stream_switch::PlanStreamStop(c.section, read)
                   : stream_switch::PlanStreamStart(c.section, read, c.deviceType);
        if (plan)
            *plan = made;
        return stream_switch::RunStreamSwitch(made, kDevice, read, *m_log);
    }

    std::unique_ptr<QObject> m_busOwner;
    std::unique_ptr<RunLog> m_log;
};

}  // namespace

TEST_P(StreamSwitchPlanTest, RunsItsStepsAndStopsAtEveryRefusedCall)
{
    const PlanCase& c = GetParam();

    // Every step succeeds.
    {
        SCOPED_TRACE("success");
        Streaming(c.live);
        stream_switch::Plan plan;
        const stream_switch::Outcome outcome = Run(c, &plan);
        std::vector<std::string> expected;
        for (const std::string& entry : c.steps)
            expected.push_back(CallOf(entry));
        EXPECT_EQ(expected, m_log->Lines());
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(c.after, m_control->GetCurrentStreamType(kDevice));
        std::vector<int> announced;
        for (ObserverType kind : plan.viewKinds)
            announced.push_back(kind);
        for (Section section : plan.closedSections)
            announced.push_back(static_cast<int>(section));
        EXPECT_EQ(c.announced, announced);
    }

    // Each camera call in turn is refused.
    bool afterCall = false;
    for (size_t failing = 0; failing < c.steps.size(); ++failing) {
        const std::string& entry = c.steps[failing];
        if (!IsCall(entry))
            continue;
        SCOPED_TRACE("refused: " + entry);
        Streaming(c.live);
        const std::string call = CallOf(entry);
        HVSim_FailNext(call.substr(0, call.find(' ')).c_str(), kDevice, 1, HV_STATUS_BUSY);

        const stream_switch::Outcome outcome = Run(c);

        std::vector<std::string> expected;
        for (size_t i = 0; i < failing; ++i)
            expected.push_back(CallOf(c.steps[i]));
        expected.push_back(call);
        expected.push_back("error Device_268" + entry.substr(entry.find('|') + 1));
        // The stream is read back. A refusal after a stop leaves the device streaming nothing:
        // the save panels' IR option goes, and the views of what it streamed at the click close.
        expected.push_back("GetCurrentStreamType 268");
        const StreamType now = afterCall ? STREAM_NONE : c.live;
        if (afterCall) {
            expected.push_back("ir:0");
            expected.insert(expected.end(), c.endedViews.begin(), c.endedViews.end());
        }
        EXPECT_EQ(expected, m_log->Lines());
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(now, outcome.now);
        EXPECT_EQ(now != c.live, outcome.streamChanged);
        EXPECT_EQ(now, m_control->GetCurrentStreamType(kDevice));
        afterCall = true;
    }
    Streaming(STREAM_NONE);
}

namespace {

constexpr bool kStart = false;
constexpr bool kStop = true;

const PlanCase kStartCases[] = {
    // Depth beside a running RGB stream: a combined stream, with IR on the TR5-X and unknown types.
    {"DepthBesideRgbType1",
     kStart,
     Section::Depth,
     STREAM_RGB,
     DEVICE_TYPE_TR7_DUAL,
     {"StopStreaming 268| close RGB stream failed;", "rewrite 2", "set 1",
      "StartStreaming 268 5| start DEPTHRGB stream failed;", "refresh"},
     STREAM_DEPTHRGB,
     {OBSERVER_DEPTH_IMAGE},
     {"close 268 1"}},
    {"DepthBesideRgbType4",
     kStart,
     Section::Depth,
     STREAM_RGB,
     DEVICE_TYPE_TR5_SINGLE,
     {"StopStreaming 268| close RGB stream failed;", "rewrite 2", "set 1",
      "StartStreaming 268 5| start DEPTHRGB stream failed;", "refresh"},
     STREAM_DEPTHRGB,
     {OBSERVER_DEPTH_IMAGE},
     {"close 268 1"}},
    {"DepthBesideRgbType6",
     kStart,
     Section::Depth,
     STREAM_RGB,
     DEVICE_TYPE_TR9,
     {"StopStreaming 268| close RGB stream failed;", "rewrite 2", "set 1",
      "StartStreaming 268 5| start DEPTHRGB stream failed;", "refresh"},
     STREAM_DEPTHRGB,
     {OBSERVER_DEPTH_IMAGE},
     {"close 268 1"}},
    {"DepthBesideRgbType5",
     kStart,
     Section::Depth,
     STREAM_RGB,
     DEVICE_TYPE_TR5X,
     {"StopStreaming 268| close RGB stream failed;", "rewrite 2", "set 1",
      "StartStreaming 268 6| start DEPTHIRRGB stream failed;", "refresh"},
     STREAM_DEPTHIRRGB,
     {OBSERVER_DEPTH_IMAGE, OBSERVER_IR},
     {"close 268 1"}},
    {"DepthBesideRgbUnknownType",
     kStart,
     Section::Depth,
     STREAM_RGB,
     DEVICE_TYPE_UNKNOWN,
     {"StopStreaming 268| close RGB stream failed;", "rewrite 2", "set 1",
      "StartStreaming 268 6| start DEPTHIRRGB stream failed;", "refresh"},
     STREAM_DEPTHIRRGB,
     {OBSERVER_DEPTH_IMAGE, OBSERVER_IR},
     {"close 268 1"}},
    {"DepthAloneType7",
     kStart,
     Section::Depth,
     STREAM_NONE,
     DEVICE_TYPE_TR9MAX,
     {"set 1", "StartStreaming 268 2| start DEPTH stream failed;", "refresh"},
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     {}},
    {"DepthAloneType3",
     kStart,
     Section::Depth,
     STREAM_NONE,
     DEVICE_TYPE_TR5_DUAL,
     {"set 1", "StartStreaming 268 2| start DEPTH stream failed;", "refresh"},
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     {}},
    {"DepthAloneUnknownTypeCarriesIr",
     kStart,
     Section::Depth,
     STREAM_NONE,
     9,
     {"set 1", "StartStreaming 268 4| start DEPTHIR stream failed;", "refresh"},
     STREAM_DEPTHIR,
     {OBSERVER_DEPTH_IMAGE, OBSERVER_IR},
     {}},
    // RGB beside a running depth stream: the DEPTHIR test comes first.
    {"RgbBesideDepthIr",
     kStart,
     Section::Rgb,
     STREAM_DEPTHIR,
     DEVICE_TYPE_TR7_DUAL,
     {"StopStreaming 268| stop DEPTHIR stream failed;", "rewrite 1", "set 2",
      "StartStreaming 268 6| start DEPTHIRRGB stream failed;"},
     STREAM_DEPTHIRRGB,
     {OBSERVER_RGB},
     {"close 268 0", "close 268 3"}},
    {"RgbBesideDepth",
     kStart,
     Section::Rgb,
     STREAM_DEPTH,
     DEVICE_TYPE_TR9MAX,
     {"StopStreaming 268| stop DEPTHIR stream failed;", "rewrite 1", "set 2",
      "StartStreaming 268 5| start DEPTHRGB stream failed;"},
     STREAM_DEPTHRGB,
     {OBSERVER_RGB},
     {"close 268 0"}},
    {"RgbAlone",
     kStart,
     Section::Rgb,
     STREAM_NONE,
     DEVICE_TYPE_TR7_SINGLE,
     {"set 2", "StartStreaming 268 3| start RGB stream failed;"},
     STREAM_RGB,
     {OBSERVER_RGB},
     {}},
    // RGB-D: announced first, then the stream is read; a running one is stopped and its views
    // closed before the start.
    {"RgbdAlone",
     kStart,
     Section::Rgbd,
     STREAM_NONE,
     DEVICE_TYPE_TR9MAX,
     {"rgbd", "GetCurrentStreamType 268", "ir:0", "closeDepthRgb 268", "set 3",
      "StartStreaming 268 7| start RGBD stream failed;", "lock", "refresh"},
     STREAM_RGBD,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_RGB},
     {}},
    {"RgbdReplacesDepthIrRgb",
     kStart,
     Section::Rgbd,
     STREAM_DEPTHIRRGB,
     DEVICE_TYPE_TR9MAX,
     {"rgbd", "GetCurrentStreamType 268", "StopStreaming 268| close depth or rgb stream failed;",
      "ir:0", "closeDepthRgb 268", "set 3", "StartStreaming 268 7| start RGBD stream failed;",
      "lock", "refresh"},
     STREAM_RGBD,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_RGB},
     {}},  // the depth, RGB and IR views are closed already
    {"RgbdReplacesRgbdAi",
     kStart,
     Section::Rgbd,
     STREAM_RGBDAI,
     DEVICE_TYPE_UNKNOWN,
     {"rgbd", "GetCurrentStreamType 268", "StopStreaming 268| close depth or rgb stream failed;",
      "ir:0", "closeDepthRgb 268", "set 3", "StartStreaming 268 7| start RGBD stream failed;",
      "lock", "refresh"},
     STREAM_RGBD,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_RGB},
     {"close 268 4"}},
    {"RgbdAiAlone",
     kStart,
     Section::RgbdAi,
     STREAM_NONE,
     DEVICE_TYPE_UNKNOWN,
     {"rgbd", "GetCurrentStreamType 268", "ir:0", "closeDepthRgb 268", "set 3",
      "StartStreaming 268 9| start RGBD stream failed;", "lock", "refresh"},
     STREAM_RGBDAI,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGB_AI},
     {}},
    {"RgbdAiReplacesDepth",
     kStart,
     Section::RgbdAi,
     STREAM_DEPTH,
     DEVICE_TYPE_UNKNOWN,
     {"rgbd", "GetCurrentStreamType 268", "StopStreaming 268| close depth or rgb stream failed;",
      "ir:0", "closeDepthRgb 268", "set 3", "StartStreaming 268 9| start RGBD stream failed;",
      "lock", "refresh"},
     STREAM_RGBDAI,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGB_AI},
     {}},
    {"RgbdAiReplacesRgbd",
     kStart,
     Section::RgbdAi,
     STREAM_RGBD,
     DEVICE_TYPE_UNKNOWN,
     {"rgbd", "GetCurrentStreamType 268", "StopStreaming 268| close depth or rgb stream failed;",
      "ir:0", "closeDepthRgb 268", "set 3", "StartStreaming 268 9| start RGBD stream failed;",
      "lock", "refresh"},
     STREAM_RGBDAI,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGB_AI},
     {"close 268 2"}},
    // IR widens or narrows the running depth stream.
    {"IrWidensDepth",
     kStart,
     Section::Ir,
     STREAM_DEPTH,
     DEVICE_TYPE_TR7_DUAL,
     {"ChangeStreaming 268 4| start DEPTHIR stream failed;", "ir:1"},
     STREAM_DEPTHIR,
     {OBSERVER_IR},
     {}},
    {"IrOnDepthIrNarrows",
     kStart,
     Section::Ir,
     STREAM_DEPTHIR,
     DEVICE_TYPE_TR7_DUAL,
     {"ChangeStreaming 268 2| start DEPTH stream failed;"},
     STREAM_DEPTH,
     {OBSERVER_IR},
     {}},
    {"IrWidensDepthRgb",
     kStart,
     Section::Ir,
     STREAM_DEPTHRGB,
     DEVICE_TYPE_TR7_DUAL,
     {"ChangeStreaming 268 6| start DEPTHIRRGB stream failed;", "ir:1"},
     STREAM_DEPTHIRRGB,
     {OBSERVER_IR},
     {}},
    {"IrWithoutStreamMakesNoCall",
     kStart,
     Section::Ir,
     STREAM_NONE,
     DEVICE_TYPE_TR7_DUAL,
     {},
     STREAM_NONE,
     {OBSERVER_IR},
     {}},
};

const PlanCase kStopCases[] = {
    {"DepthWithoutStreamMakesNoCall",
     kStop,
     Section::Depth,
     STREAM_NONE,
     0,
     {},
     STREAM_NONE,
     {0},
     {}},
    {"Depth",
     kStop,
     Section::Depth,
     STREAM_DEPTH,
     0,
     {"StopStreaming 268| close DEPTHIR stream failed", "ir:0",
      "debug Device_268 close DEPTHIR stream success"},
     STREAM_NONE,
     {0},
     {}},
    {"DepthIrClosesBothViews",
     kStop,
     Section::Depth,
     STREAM_DEPTHIR,
     0,
     {"StopStreaming 268| close DEPTHIR stream failed", "ir:0",
      "debug Device_268 close DEPTHIR stream success", "irOff"},
     STREAM_NONE,
     {0, 3},
     {}},
    {"DepthOfDepthRgbKeepsRgb",
     kStop,
     Section::Depth,
     STREAM_DEPTHRGB,
     0,
     {"ChangeStreaming 268 3| change RGB stream failed;", "ir:0",
      "debug Device_268 change RGB stream success;"},
     STREAM_RGB,
     {0},
     {}},
    {"DepthOfDepthIrRgbKeepsRgb",
     kStop,
     Section::Depth,
     STREAM_DEPTHIRRGB,
     0,
     {"ChangeStreaming 268 3| change RGB stream failed;", "ir:0",
      "debug Device_268 change RGB stream success;", "irOff"},
     STREAM_RGB,
     {0, 3},
     {}},
    {"Rgb",
     kStop,
     Section::Rgb,
     STREAM_RGB,
     0,
     {"StopStreaming 268| close RGB stream failed", "debug Device_268close RGB stream success"},
     STREAM_NONE,
     {1},
     {}},
    {"RgbOfDepthRgb",
     kStop,
     Section::Rgb,
     STREAM_DEPTHRGB,
     0,
     {"ChangeStreaming 268 2| change DEPTHIR stream failed;",
      "debug Device_268change DEPTHIR stream success"},
     STREAM_DEPTH,
     {1},
     {}},
    {"RgbOfDepthIrRgb",
     kStop,
     Section::Rgb,
     STREAM_DEPTHIRRGB,
     0,
     {"ChangeStreaming 268 4| change DEPTHIR stream failed;",
      "debug Device_268change DEPTHIR stream success"},
     STREAM_DEPTHIR,
     {1},
     {}},
    {"RgbWhileOnlyDepthMakesNoCall",
     kStop,
     Section::Rgb,
     STREAM_DEPTH,
     0,
     {},
     STREAM_DEPTH,
     {1},
     {}},
    {"Rgbd",
     kStop,
     Section::Rgbd,
     STREAM_RGBD,
     0,
     {"StopStreaming 268| close RGBD stream failed", "debug Device_268 close RGBD stream success"},
     STREAM_NONE,
     {2},
     {}},
    {"IrOfDepthIr",
     kStop,
     Section::Ir,
     STREAM_DEPTHIR,
     0,
     {"ChangeStreaming 268 2| change depth stream failed;", "ir:0",
      "debug Device_268 change depth stream success;"},
     STREAM_DEPTH,
     {3},
     {}},
    {"IrOfDepthIrRgb",
     kStop,
     Section::Ir,
     STREAM_DEPTHIRRGB,
     0,
     {"ChangeStreaming 268 5| change depth_RGB stream failed;", "ir:0",
      "debug Device_268 change depth_RGB stream success;"},
     STREAM_DEPTHRGB,
     {3},
     {}},
    {"IrWhileOnlyDepthMakesNoCall", kStop, Section::Ir, STREAM_DEPTH, 0, {}, STREAM_DEPTH, {3}, {}},
    {"RgbdAi",
     kStop,
     Section::RgbdAi,
     STREAM_RGBDAI,
     0,
     {"StopStreaming 268| close AI stream failed", "debug Device_268 close RGBDAI stream success"},
     STREAM_NONE,
     {4},
     {}},
};

std::string CaseName(const ::testing::TestParamInfo<PlanCase>& info)
{
    return info.param.name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Start, StreamSwitchPlanTest, ::testing::ValuesIn(kStartCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Stop, StreamSwitchPlanTest, ::testing::ValuesIn(kStopCases), CaseName);
