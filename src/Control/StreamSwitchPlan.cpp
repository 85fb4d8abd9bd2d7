/*
 * Turns a section's switch click into an ordered list of steps and carries them out on one device.
 * The Plan* helpers fill a Plan from the section, the live stream and the device type, and the
 * small builders fill only the Step fields that their kind reads. RunStreamSwitch walks the steps
 * in order, sending camera calls to DeviceControl, messages and bus events out directly and the
 * rest to the host. It stops at the first refused call, then compares the device's stream with the
 * one it began from and closes the views of the sections that ended.
 */
#include "StreamSwitchPlan.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "FrameDataCenter.h"
#include "GlobalDefine.h"
#include "MessageDispatcher.h"

#include <algorithm>

namespace stream_switch {

namespace {

using Kind = Step::Kind;

// Only camera-call kinds come through here; `text` is what RunStreamSwitch logs at the error level
// when the call is refused.
Step Call(Kind kind, StreamType stream, const char* failText)
{
    Step step;
    step.kind = kind;
    step.stream = stream;
    step.text = failText;
    return step;
}

Step Start(StreamType stream, const char* failText)
{
    return Call(Kind::Start, stream, failText);
}

Step Change(StreamType stream, const char* failText)
{
    return Call(Kind::Change, stream, failText);
}

// A stop names no stream type, so `stream` stays STREAM_NONE.
Step Stop(const char* failText)
{
    return Call(Kind::Stop, STREAM_NONE, failText);
}

// Resolution steps leave `text` null because they are host calls whose result is never checked, so
// nothing is logged for them.
Step Resolution(Kind kind, Output output)
{
    Step step;
    step.kind = kind;
    step.output = output;
    return step;
}

Step Set(Output output)
{
    return Resolution(Kind::SetResolution, output);
}

Step Rewrite(Output output)
{
    return Resolution(Kind::RewriteResolution, output);
}

Step NotifyIr(bool carriesIr)
{
    Step step;
    step.kind = Kind::NotifyIrState;
    step.carriesIr = carriesIr;
    return step;
}

Step Just(Kind kind)
{
    Step step;
    step.kind = kind;
    return step;
}

Step LogSuccess(const char* text)
{
    Step step;
    step.kind = Kind::LogSuccess;
    step.text = text;
    return step;
}

// Decides the IR state sent after a step and whether stopping depth also ends the IR section.
bool CarriesIr(StreamType stream)
{
    return stream == STREAM_DEPTHIR || stream == STREAM_DEPTHIRRGB;
}

// There are three cases. When RGB already streams, it is stopped and restarted as a stream
// combined with depth; otherwise a known type starts depth alone and an unknown type starts depth
// with IR.
void PlanDepthStart(Plan& plan, StreamType live, int deviceType)
{
    const bool known = DeviceTypeFactsOf(deviceType).known;
    if (live == STREAM_RGB) {
        // The TR5-X and unknown types stream IR along with depth.
        const bool withIr = deviceType == DEVICE_TYPE_TR5X || !known;
        // Order matters: the RGB panel sends its resolution again after the stop and before the
        // combined start, so both outputs have theirs when the new stream starts.
        plan.steps = {Stop(" close RGB stream failed;"), Rewrite(Output::Rgb), Set(Output::Depth),
                      withIr ? Start(STREAM_DEPTHIRRGB, " start DEPTHIRRGB stream failed;")
                             : Start(STREAM_DEPTHRGB, " start DEPTHRGB stream failed;"),
                      Just(Kind::RefreshParam)};
        plan.viewKinds = {OBSERVER_DEPTH_IMAGE};
        // The IR view is announced only when the started stream carries IR; for example, the TR5-X
        // started from RGB announces the depth image and then IR.
        if (withIr)
            plan.viewKinds.push_back(OBSERVER_IR);
    } else if (known) {
        plan.steps = {Set(Output::Depth), Start(STREAM_DEPTH, " start DEPTH stream failed;"),
                      Just(Kind::RefreshParam)};
        plan.viewKinds = {OBSERVER_DEPTH_IMAGE};
    } else {
        // An unknown type with no RGB running starts depth with IR, so the IR view opens next to
        // the depth image.
        plan.steps = {Set(Output::Depth), Start(STREAM_DEPTHIR, " start DEPTHIR stream failed;"),
                      Just(Kind::RefreshParam)};
        plan.viewKinds = {OBSERVER_DEPTH_IMAGE, OBSERVER_IR};
    }
}

// While depth streams (with or without IR), RGB is added by a stop and a combined restart that
// keeps the IR part; any other live stream, combined or RGB-D included, gets a plain RGB start.
void PlanRgbStart(Plan& plan, StreamType live)
{
    if (live == STREAM_DEPTHIR || live == STREAM_DEPTH) {
        plan.steps = {
            Stop(" stop DEPTHIR stream failed;"), Rewrite(Output::Depth), Set(Output::Rgb),
            live == STREAM_DEPTHIR ? Start(STREAM_DEPTHIRRGB, " start DEPTHIRRGB stream failed;")
                                   : Start(STREAM_DEPTHRGB, " start DEPTHRGB stream failed;")};
    } else {
        plan.steps = {Set(Output::Rgb), Start(STREAM_RGB, " start RGB stream failed;")};
    }
    plan.viewKinds = {OBSERVER_RGB};
}

// Shared by both RGB-D sections: `ai` picks STREAM_RGBDAI and the AI view over STREAM_RGBD and its
// RGB view.
void PlanFusionStart(Plan& plan, bool ai)
{
    // The start is announced before the device's stream is looked at.
    plan.steps = {Just(Kind::NotifyRgbdStarting),
                  Call(Kind::StopIfStreaming, STREAM_NONE, " close depth or rgb stream failed;"),
                  NotifyIr(false),
                  Just(Kind::CloseDepthRgbViews),
                  Set(Output::Rgbd),
                  Start(ai ? STREAM_RGBDAI : STREAM_RGBD, " start RGBD stream failed;"),
                  Just(Kind::LockFusion),
                  Just(Kind::RefreshParam)};
    plan.viewKinds = {OBSERVER_RGBD_IMAGE, ai ? OBSERVER_RGB_AI : OBSERVER_RGBD_RGB};
}

// IR is never started alone; it is added to the running depth stream by a change. With a stream
// not listed, no call is made, but the IR view is still announced.
void PlanIrStart(Plan& plan, StreamType live)
{
    switch (live) {
    case STREAM_DEPTH:
        plan.steps = {Change(STREAM_DEPTHIR, " start DEPTHIR stream failed;"), NotifyIr(true)};
        break;
    case STREAM_DEPTHIR:
        // The IR switch was off while IR streamed: the change drops it, the view still opens.
        plan.steps = {Change(STREAM_DEPTH, " start DEPTH stream failed;")};
        break;
    case STREAM_DEPTHRGB:
        plan.steps = {Change(STREAM_DEPTHIRRGB, " start DEPTHIRRGB stream failed;"),
                      NotifyIr(true)};
        break;
    default: break;  // no call
    }
    plan.viewKinds = {OBSERVER_IR};
}

// With no stream the plan has no steps; PlanStreamStop still lists the section as closed.
void PlanDepthStop(Plan& plan, StreamType live)
{
    if (live == STREAM_NONE)
        return;
    // Combined streams fall back to RGB alone through a change, and the others stop outright.
    // Either way IR is reported off, since what remains carries none.
    if (live == STREAM_DEPTHRGB || live == STREAM_DEPTHIRRGB) {
        plan.steps = {Change(STREAM_RGB, " change RGB stream failed;"), NotifyIr(false),
                      LogSuccess(" change RGB stream success;")};
    } else {
        plan.steps = {Stop(" close DEPTHIR stream failed"), NotifyIr(false),
                      LogSuccess(" close DEPTHIR stream success")};
    }
    // SwitchIrOff comes last, after the success log. For example, STREAM_DEPTHIRRGB gives a change
    // to RGB, the IR message, the log, then the IR switch off.
    if (CarriesIr(live))
        plan.steps.push_back(Just(Kind::SwitchIrOff));
}

// RGB is taken out of a combined stream by a change to its depth part, keeping IR when it was
// there; any other stream plans no step.
void PlanRgbStop(Plan& plan, StreamType live)
{
    switch (live) {
    case STREAM_RGB:
        plan.steps = {Stop(" close RGB stream failed"), LogSuccess("close RGB stream success")};
        break;
    case STREAM_DEPTHRGB:
        plan.steps = {Change(STREAM_DEPTH, " change DEPTHIR stream failed;"),
                      LogSuccess("change DEPTHIR stream success")};
        break;
    case STREAM_DEPTHIRRGB:
        plan.steps = {Change(STREAM_DEPTHIR, " change DEPTHIR stream failed;"),
                      LogSuccess("change DEPTHIR stream success")};
        break;
    default: break;  // no call
    }
}

// Only streams with IR have something to drop; the change keeps the rest of the stream, and any
// other stream gives an empty plan.
void PlanIrStop(Plan& plan, StreamType live)
{
    if (live == STREAM_DEPTHIR) {
        plan.steps = {Change(STREAM_DEPTH, " change depth stream failed;"), NotifyIr(false),
                      LogSuccess(" change depth stream success;")};
    } else if (live == STREAM_DEPTHIRRGB) {
        plan.steps = {Change(STREAM_DEPTHRGB, " change depth_RGB stream failed;"), NotifyIr(false),
                      LogSuccess(" change depth_RGB stream success;")};
    }
}

bool Contains(const std::vector<Section>& sections, Section section)
{
    return std::find(sections.begin(), sections.end(), section) != sections.end();
}

// Used both by NotifyIrState steps and by the failure path of RunStreamSwitch.
void NotifyIrState(bool carriesIr)
{
    // Valid during the synchronous delivery only.
    MessageDispatcher::GetInstance().Notify(MSG_IR_STATE, &carriesIr);
}

}  // namespace

// Each Section value has its own case; a Plan starts with no steps and no view kinds.
Plan PlanStreamStart(Section section, StreamType live, int deviceType)
{
    Plan plan;
    switch (section) {
    case Section::Depth: PlanDepthStart(plan, live, deviceType); break;
    case Section::Rgb: PlanRgbStart(plan, live); break;
    case Section::Rgbd: PlanFusionStart(plan, false); break;
    case Section::RgbdAi: PlanFusionStart(plan, true); break;
    case Section::Ir: PlanIrStart(plan, live); break;
    }
    return plan;
}

bool StartReadsStream(Section section)
{
    return section == Section::Rgbd || section == Section::RgbdAi;
}

// Stopping an RGB-D section always stops the whole stream, whatever `live` is.
Plan PlanStreamStop(Section section, StreamType live)
{
    Plan plan;
    switch (section) {
    case Section::Depth: PlanDepthStop(plan, live); break;
    case Section::Rgb: PlanRgbStop(plan, live); break;
    case Section::Rgbd:
        plan.steps = {Stop(" close RGBD stream failed"), LogSuccess(" close RGBD stream success")};
        break;
    case Section::RgbdAi:
        plan.steps = {Stop(" close AI stream failed"), LogSuccess(" close RGBDAI stream success")};
        break;
    case Section::Ir: PlanIrStop(plan, live); break;
    }
    // The section counts as closed on success even when its plan had no steps.
    plan.closedSections = {section};
    // A depth stop on a stream with IR ends the IR section too; for example, live STREAM_DEPTHIR
    // gives {Depth, Ir}.
    if (section == Section::Depth && CarriesIr(live))
        plan.closedSections.push_back(Section::Ir);
    return plan;
}

// Any stream type without a case here, STREAM_NONE among them, carries no section.
std::vector<Section> SectionsOf(StreamType stream)
{
    switch (stream) {
    case STREAM_DEPTH: return {Section::Depth};
    case STREAM_RGB: return {Section::Rgb};
    case STREAM_DEPTHIR: return {Section::Depth, Section::Ir};
    case STREAM_DEPTHRGB: return {Section::Depth, Section::Rgb};
    case STREAM_DEPTHIRRGB: return {Section::Depth, Section::Rgb, Section::Ir};
    case STREAM_RGBD: return {Section::Rgbd};
    case STREAM_RGBDAI: return {Section::RgbdAi};
    default: return {};
    }
}

// Steps that are not camera calls leave `result` at EC_SUCCESS, so only Start, Change, Stop and
// StopIfStreaming can end the run.
Outcome RunStreamSwitch(const Plan& plan, uint32_t deviceId, StreamType live,
                        StreamSwitchHost& host)
{
    DeviceControl* control = DeviceControl::GetInstance();
    Outcome outcome;
    StreamType before = live;  // what the device streamed when the run began
    // Set once the close-depth-RGB event has been posted, so that the failure path does not close
    // those views a second time.
    bool depthRgbViewsClosed = false;
    for (const Step& step : plan.steps) {
        int result = EC_SUCCESS;
        switch (step.kind) {
        case Kind::Start: result = control->StartStreaming(deviceId, step.stream); break;
        case Kind::Change: result = control->ChangeStreaming(deviceId, step.stream); break;
        case Kind::Stop: result = control->StopStreaming(deviceId); break;
        case Kind::StopIfStreaming:
            // Replaces `before`: for the RGB-D starts the stream is read here rather than by the
            // caller, and a later failure is measured against this value.
            before = control->GetCurrentStreamType(deviceId);
            // With nothing streaming, the stop is skipped and the step succeeds.
            if (before != STREAM_NONE)
                result = control->StopStreaming(deviceId);
            break;
        case Kind::SetResolution: host.SetResolution(step.output); break;
        case Kind::RewriteResolution: host.RewriteResolution(step.output); break;
        case Kind::NotifyRgbdStarting:
            MessageDispatcher::GetInstance().Notify(MSG_RGBD_STARTING, nullptr);
            break;
        case Kind::NotifyIrState: NotifyIrState(step.carriesIr); break;
        case Kind::CloseDepthRgbViews:
            CGlobalBroadcast::PostVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB,
                                               QVariant(static_cast<int>(deviceId)));
            depthRgbViewsClosed = true;
            break;
        case Kind::RefreshParam:
            CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_REFRESH_PARAM);
            break;
        case Kind::LockFusion: host.LockFusion(); break;
        case Kind::SwitchIrOff: host.SwitchIrOff(); break;
        case Kind::LogSuccess: host.Log(false, deviceId, step.text); break;
        }
        // This break leaves the loop, not the switch, so no later step runs, including any
        // LogSuccess.
        if (result != EC_SUCCESS) {
            host.Log(true, deviceId, step.text);
            outcome.ok = false;
            break;
        }
    }
    if (outcome.ok)
        return outcome;

    // A refused call leaves the stream as it was; a refused start after a stop leaves none.
    outcome.now = control->GetCurrentStreamType(deviceId);
    // For example, from STREAM_DEPTHRGB a stop that went through followed by a refused start
    // leaves STREAM_NONE, so streamChanged is true; a refused first call leaves the stream as it
    // was, and the run returns here.
    outcome.streamChanged = outcome.now != before;
    if (!outcome.streamChanged)
        return outcome;
    // The save panels' IR option follows the stream the device is left with, as after a step
    // that changed it.
    NotifyIrState(CarriesIr(outcome.now));
    // Sections carried by the old stream but not by the new one have ended; for example,
    // STREAM_DEPTHIRRGB falling to STREAM_DEPTH ends Rgb and Ir, each getting its own close-graph
    // event with the device id and section number.
    const std::vector<Section> stillOpen = SectionsOf(outcome.now);
    for (Section ended : SectionsOf(before)) {
        if (Contains(stillOpen, ended))
            continue;
        // In a failed RGB-D start, the depth, RGB and IR views were already closed by the earlier
        // step, so only an Rgbd or RgbdAi section could still need an event.
        const bool closedAlready =
            depthRgbViewsClosed &&
            (ended == Section::Depth || ended == Section::Rgb || ended == Section::Ir);
        if (!closedAlready) {
            CGlobalBroadcast::PostListEvent(
                BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST,
                QVariantList{static_cast<int>(deviceId), static_cast<int>(ended)});
        }
    }
    return outcome;
}

}  // namespace stream_switch
