// StreamSwitchPlan: what the stream switch of a settings-column section does to its device.
//
// A device streams one StreamType at a time, so switching one section on or off moves the device
// from the stream it runs to another one: a start, a change, or a stop and a new start.
//   PlanStreamStart / PlanStreamStop  choose the ordered steps from the section, the stream type
//                                     the device ran at the click and its device type (pure);
//   RunStreamSwitch                   carries the steps out on one device: the camera calls
//                                     through DeviceControl, the dispatcher messages and the bus
//                                     events itself, the rest through the section (StreamSwitchHost).
// The section (MicroFoldWidget) reads the device and its type once at the click, and its stream
// too unless the start reads it itself (StartReadsStream: the RGB-D starts announce themselves
// first and look at the device only then), and runs the plan; what a success shows (views
// announced, buttons, switch and fold) stays with it.
//
// A camera call with a result other than 0 ends the run: it is logged with the step's text and no
// later step runs. When the device then streams something else than when the run began (a stop
// went through and the start after it did not), the run tells the panels whether the stream now
// carries IR (MSG_IR_STATE), closes the views of the outputs that ended with the usual
// close-graph events and reports what the device streams now, so that the column can set every
// switch and button from it.
//
// GUI thread only: the camera calls block it, the bus and the dispatcher deliver synchronously,
// and nothing here keeps state between runs.
#pragma once

#include "DeviceParam.h"

#include <cstdint>
#include <vector>

enum ObserverType : int;

namespace stream_switch {

// The switched section; the numbers of MicroFoldWidget::GRAPH_TYPE (also the section kind of the
// close-graph event).
enum class Section : int { Depth = 0, Rgb = 1, Rgbd = 2, Ir = 3, RgbdAi = 4 };

// An output whose parameter panel writes its resolution; the numbers of PublicGraphType.
enum class Output : int { Depth = 1, Rgb = 2, Rgbd = 3 };

struct Step {
    enum class Kind {
        Start,               // DeviceControl::StartStreaming(device, stream)
        Change,              // DeviceControl::ChangeStreaming(device, stream)
        Stop,                // DeviceControl::StopStreaming(device)
        StopIfStreaming,     // reads the device's stream type; unless none, Stop
        SetResolution,       // the panels of `output` send its resolution before the start
        RewriteResolution,   // the panel of `output`, which already streams, sends it again
        NotifyRgbdStarting,  // MSG_RGBD_STARTING
        NotifyIrState,       // MSG_IR_STATE with `carriesIr`
        CloseDepthRgbViews,  // CUSTOM_EVENT_CLOSE_DEPTH_RGB: the device's depth, RGB and IR views
        RefreshParam,        // CUSTOM_EVENT_REFRESH_PARAM
        LockFusion,          // an RGB-D stream started: the column locks the depth and RGB sections
        SwitchIrOff,         // a depth stream that carried IR ended: the "IR" switch goes off
        LogSuccess,          // `text` at the debug level
    };
    Kind kind = Kind::LogSuccess;
    StreamType stream = STREAM_NONE;  // Start, Change
    Output output = Output::Depth;    // SetResolution, RewriteResolution
    bool carriesIr = false;           // NotifyIrState
    const char* text = nullptr;       // a camera call's failure text, or LogSuccess's text
};

struct Plan {
    std::vector<Step> steps;
    // Start: the views a success announces, in order.
    std::vector<ObserverType> viewKinds;
    // Stop: the section kinds whose views a success closes, in order.
    std::vector<Section> closedSections;
};

// The start procedure of `section` while the device streams `live`; `deviceType` is the device
// type (1 to 7, anything else unknown). A start that reads the stream itself ignores `live`.
Plan PlanStreamStart(Section section, StreamType live, int deviceType);
// Whether the start of `section` reads the device's stream type itself, during the run, after it
// announced the start (a StopIfStreaming step); the caller then reads nothing before.
bool StartReadsStream(Section section);
// The stop procedure of `section` while the device streams `live`.
Plan PlanStreamStop(Section section, StreamType live);

// The sections whose outputs a stream type carries, in ascending section order: what a section's
// switch shows on, and whose views are open, while the device streams it.
std::vector<Section> SectionsOf(StreamType stream);

// What the section does for the steps that are not camera calls, dispatcher messages or bus
// events, and the log lines (so that they carry the section's source).
class StreamSwitchHost {
public:
    virtual ~StreamSwitchHost() = default;
    virtual void SetResolution(Output output) = 0;
    virtual void RewriteResolution(Output output) = 0;
    virtual void LockFusion() = 0;
    virtual void SwitchIrOff() = 0;
    // "Device_" + id + text: at the error level for a failure, at the debug level otherwise.
    virtual void Log(bool failure, uint32_t deviceId, const char* text) = 0;
};

struct Outcome {
    bool ok = true;  // every step ran
    // After a failure: what the device streams now, and whether that differs from what it
    // streamed when the run began.
    StreamType now = STREAM_NONE;
    bool streamChanged = false;
};

// Runs `plan` on `deviceId`, which streamed `live` when the plan was made; for a plan that reads
// the stream itself, what that read returns counts instead of `live`.
Outcome RunStreamSwitch(const Plan& plan, uint32_t deviceId, StreamType live,
                        StreamSwitchHost& host);

}  // namespace stream_switch
