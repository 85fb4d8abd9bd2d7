// End to end: a simulated camera streams through the controller into a depth view, and the 2D
// page's picture follows the frames.
#include "GraphCloudWidget.h"

#include "DeviceControl.h"
#include "GlobalDefine.h"
#include "GraphTestSupport.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

constexpr uint32_t kDevice = 263;

// The pixels of the fitted picture differ from the page background somewhere.
bool HasPicture(const QImage& shot)
{
    const QRgb background = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            if (shot.pixel(x, y) != background)
                return true;
    return false;
}

TEST(DepthViewStream, PictureChangesFromFrameToFrame)
{
    HVSim_Reset();
    DeviceControl::ResetForTests();
    ResetGlobalsForTests();
    DeviceControl* control = DeviceControl::GetInstance();
    std::vector<DeviceInfo> devices;
    ASSERT_EQ(control->FindDevice(devices), EC_SUCCESS);
    ASSERT_EQ(control->OpenDevice(kDevice), EC_SUCCESS);

    auto area = std::make_unique<QWidget>();
    area->resize(800, 600);
    auto* view = new GraphCloudWidget(area.get());
    view->SetDeviceId(kDevice);
    view->AttachToFrameCenter();
    view->SetName("SN");
    area->show();
    view->show();
    ASSERT_EQ(control->StartStreaming(kDevice, STREAM_DEPTH), EC_SUCCESS);

    QWidget* page = view->findChild<QWidget*>("page_2d");
    QImage first;
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] {
        first = page->grab().toImage();
        return HasPicture(first);
    }));
    const uint64_t produced = HVSim_FramesProduced(kDevice);
    QImage later;
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] {
        later = page->grab().toImage();
        return HVSim_FramesProduced(kDevice) > produced + 2 && later != first;
    }));
    EXPECT_TRUE(HasPicture(later));

    // The info line counts the displayed frames of the stream.
    view->findChild<QPushButton*>("btn_info")->click();
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] {
        const QString fps = view->findChild<QLabel*>("label_fps_content")->text();
        return !fps.isEmpty() && fps != "0.00";
    }));
    EXPECT_FALSE(view->findChild<QLabel*>("label_time_stamp_2")->text().isEmpty());

    view->DetachFromFrameCenter();
    EXPECT_EQ(control->StopStreaming(kDevice), EC_SUCCESS);
    area.reset();
    DeviceControl::ResetForTests();
    HVSim_Reset();
}

}  // namespace
