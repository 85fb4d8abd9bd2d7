// Streams as a user meets them: for each camera, each stream its type offers is switched on from
// the settings column; its views open and show moving pictures, the 3D page draws points, a click
// reads the depth and its deviation, pause holds the picture, a photo writes its files. RGB-D
// streams show the depth aligned to the colour picture, and the AI variant draws its detection
// boxes with their depths.
#include "StreamScenarioSupport.h"

#include "DetectionOverlay.h"

#include <set>

using namespace e2e;

namespace {

using K = ViewKind;

// One click on a section switch and the views of the device open after it.
struct SwitchStep {
    const char* section;
    std::vector<ViewKind> open;
};

struct CameraCase {
    const char* name;
    // The simulated device table; empty for the library's default table.
    std::vector<HvSimDeviceDesc> (*devices)();
    int card;  // top to bottom
    uint32_t id;
    std::vector<SwitchStep> steps;
    // The RGB-D view's 3D page is looked at on one camera only: under the sanitizers its point
    // cloud keeps the window busy for seconds per picture.
    bool rgbd3d = false;
};

std::vector<HvSimDeviceDesc> DefaultTable()
{
    return {};
}

// A network time-of-flight camera of the TR9 family (depth and IR only) beside depth-only ones.
std::vector<HvSimDeviceDesc> FourDepthCameras()
{
    return window_test::FourCameras();
}

// A USB camera of type 2 with colour and RGB-D outputs of its own sizes, beside a depth camera.
std::vector<HvSimDeviceDesc> ColourCameraTable()
{
    HvSimDeviceDesc colour = MakeDevice(401, 2);
    const int support[] = {HV_SUPPORT_DEPTH, HV_SUPPORT_RGB, HV_SUPPORT_RGBD};
    std::copy(std::begin(support), std::end(support), colour.supportTypes);
    colour.supportTypeCount = 3;
    colour.rgbCodes[0] = 2;  // 640x480
    colour.rgbCodes[1] = 3;  // 960x540
    colour.rgbCodeCount = 2;
    colour.rgbdCodes[0] = 2;
    colour.rgbdCodes[1] = 3;
    colour.rgbdCodeCount = 2;
    const int streams[] = {HV_STREAM_DEPTH,    HV_STREAM_RGB,        HV_STREAM_DEPTHIR,
                           HV_STREAM_DEPTHRGB, HV_STREAM_DEPTHIRRGB, HV_STREAM_RGBD};
    std::copy(std::begin(streams), std::end(streams), colour.streamTypes);
    colour.streamTypeCount = 6;
    return {MakeDevice(402, 4), colour};
}

const std::vector<SwitchStep> kColourSteps = {
    {"Depth Camera", {K::Depth}},
    {"IR", {K::Depth, K::IR}},
    {"RGB Camera", {K::Depth, K::IR, K::RGB}},
    {"RGBD Fusion", {K::RGBDImage, K::RGBOfRGBD}},
};
const std::vector<SwitchStep> kDepthSteps = {
    {"Depth Camera", {K::Depth}},
    {"IR", {K::Depth, K::IR}},
};

const CameraCase kCameras[] = {
    {"TR9MAX_type7", DefaultTable, 0, 263, kColourSteps},
    {"TR7Dual_type1", DefaultTable, 1, 257, kColourSteps, true},
    {"TR5X_type5", DefaultTable, 2, 261, kDepthSteps},
    // An unknown type streams depth with IR, and offers the AI variant of RGB-D.
    {"AI_unknownType",
     DefaultTable,
     3,
     268,
     {{"Depth Camera", {K::Depth, K::IR}},
      {"RGB Camera", {K::Depth, K::IR, K::RGB}},
      {"RGBD Fusion", {K::RGBDImage, K::RGBOfRGBD}},
      {"RGBD Fusion", {}},
      {"RGBDAI Fusion", {K::RGBDImage, K::RGBWithBoxes}}}},
    {"TR9_type6_network", FourDepthCameras, 2, 103, kDepthSteps},
    {"OwnColourTable_type2",
     ColourCameraTable,
     1,
     401,
     {{"Depth Camera", {K::Depth}},
      {"RGB Camera", {K::Depth, K::RGB}},
      {"RGBD Fusion", {K::RGBDImage, K::RGBOfRGBD}}}},
};

class StreamScenario : public StreamScenarioTest, public ::testing::WithParamInterface<CameraCase> {
protected:
    // Everything a user checks on one view that just opened.
    void ExerciseView(GraphWidgetBase* view, uint32_t id, bool rgbd3d)
    {
        const ViewKind kind = KindOf(view);
        SCOPED_TRACE(KindName(kind));
        EXPECT_TRUE(view->isVisible());
        ExpectLivePicture(view);
        if (kind == K::Depth || (kind == K::RGBDImage && rgbd3d))
            ExpectPointsOn3dPage(view);
        // The plain RGB view and the one with boxes have no click readout.
        if (kind != K::RGB && kind != K::RGBWithBoxes)
            ExpectReadout(view, kind);
        ExpectPauseAndResume(view, id);
        ExpectPhotoFiles(view, id, kind);
    }

    // The RGB-D picture is the depth aligned to the colour picture: both show one size.
    void ExpectAlignedPicture(uint32_t id, ViewKind colourKind)
    {
        GraphWidgetBase* rgbd = ViewOf(static_cast<int>(id), K::RGBDImage);
        GraphWidgetBase* colour = ViewOf(static_cast<int>(id), colourKind);
        ASSERT_TRUE(rgbd && colour);
        OpenInfoLine(rgbd);
        OpenInfoLine(colour);
        const QString aligned = ResolutionShown(rgbd);
        EXPECT_FALSE(aligned.isEmpty());
        EXPECT_EQ(aligned, ResolutionShown(colour)) << "depth aligned to the colour picture";
        OpenInfoLine(rgbd);
        OpenInfoLine(colour);
    }

    // Blue box outlines and green texts drawn over the picture; the boxes the camera delivers lie
    // inside the picture and read "Depth: N" at their centres.
    void ExpectDetectionBoxes(uint32_t id)
    {
        GraphWidgetBase* view = ViewOf(static_cast<int>(id), K::RGBWithBoxes);
        ASSERT_NE(nullptr, view);
        QWidget* area = PictureArea(view);
        const auto overlaid = [&] {
            const QImage shot = Grab(area);
            return CountColour(shot, qRgb(0, 0, 255)) > 20 &&
                   CountColour(shot, qRgb(0, 255, 0)) > 20;
        };
        EXPECT_TRUE(QTest::qWaitFor(overlaid, kPatienceMs)) << "box outlines and texts drawn";

        FrameProbe probe(id, OBSERVER_RGB_AI,
                         {FRAME_KIND_RGBD_RGB, FRAME_KIND_AI, FRAME_KIND_RGBD_DEPTH});
        bool seen = false;
        for (int frame = 0; frame < 30 && !seen; ++frame) {
            FrameProbe::Items items = probe.Next();
            ASSERT_EQ(3u, items.size()) << "a frame set with picture, boxes and depth";
            const FrameProbe::Item& picture = items[FRAME_KIND_RGBD_RGB];
            const FrameData depth = items[FRAME_KIND_RGBD_DEPTH].View(FRAME_KIND_RGBD_DEPTH);
            for (const GraphView::DetectionBox& box :
                 GraphView::ReadDetectionBoxes(items[FRAME_KIND_AI].bytes.data())) {
                if (!GraphView::BoxInsideImage(box, picture.width, picture.height))
                    continue;
                seen = true;
                const QString text = GraphView::BoxDepthText(box, &depth);
                EXPECT_TRUE(
                    QRegularExpression(QStringLiteral("^Depth: [1-9]\\d*$")).match(text).hasMatch())
                    << box.label.toStdString() << ": " << text.toStdString();
            }
        }
        EXPECT_TRUE(seen) << "a detection box inside the picture";
    }
};

}  // namespace

TEST_P(StreamScenario, EachStreamOfTheCameraShowsLiveViewsPointsReadoutPauseAndPhoto)
{
    const CameraCase& camera = GetParam();
    const std::vector<HvSimDeviceDesc> devices = camera.devices();
    if (!devices.empty())
        UseDevices(devices);
    OpenWindowAt(camera.card);
    ASSERT_EQ(static_cast<int>(camera.id), g_nCurrentDeviceId);
    const int id = static_cast<int>(camera.id);

    std::set<ViewKind> exercised;
    for (const SwitchStep& step : camera.steps) {
        SCOPED_TRACE(step.section);
        m_dialogs.requests.clear();
        ClickSwitch(QString::fromLatin1(step.section));
        ASSERT_TRUE(AwaitViews(id, step.open)) << "views open: " << KindsOf(id).size();
        EXPECT_TRUE(m_dialogs.requests.empty()) << "no failure box";
        for (ViewKind kind : step.open) {
            GraphWidgetBase* view = ViewOf(id, kind);
            ASSERT_NE(nullptr, view);
            if (exercised.insert(kind).second)
                ExerciseView(view, camera.id, camera.rgbd3d);
        }
        const bool rgbd =
            std::find(step.open.begin(), step.open.end(), K::RGBDImage) != step.open.end();
        if (rgbd) {
            const bool ai =
                std::find(step.open.begin(), step.open.end(), K::RGBWithBoxes) != step.open.end();
            ExpectAlignedPicture(camera.id, ai ? K::RGBWithBoxes : K::RGBOfRGBD);
            if (ai)
                ExpectDetectionBoxes(camera.id);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, StreamScenario, ::testing::ValuesIn(kCameras),
                         [](const ::testing::TestParamInfo<CameraCase>& info) {
                             return std::string(info.param.name);
                         });
