// The view container: views created and wired per show-graph event, the grid for 1 to 10 views,
// expand and restore, drag out and back, the close paths, a lost device, the save-all request and
// shutting down while cameras stream into open views.
#include "MainWindowTestSupport.h"

#include "Configuration.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "ViewContainerWidget.h"

#include <QAbstractButton>
#include <QFile>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

using namespace window_test;

namespace {

// Fixture over the main window: four simulated cameras are listed, SN101 is the current serial,
// and m_area is the widget whose layout holds the views.
class ViewContainerTest : public MainWindowTest {
protected:
    // Devices are registered before Refresh so the list sees them; the tests that loop over cases
    // call TearDown and SetUp again to start each case from a fresh window.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UseDevices(FourCameras());
        Refresh();
        g_strCurrentDeviceSN = QStringLiteral("SN101");
        m_area = Find<QWidget>("widget_view");
    }

    // Builds the show-graph list as device id, serial "SN<id>", the number of types, then the
    // types; Show(101, {1, 3}) posts {101, "SN101", 2, 1, 3}.
    static void Show(int id, std::vector<int> types)
    {
        QVariantList list{id, QStringLiteral("SN%1").arg(id),
                          static_cast<qulonglong>(types.size())};
        for (int type : types)
            list.append(type);
        CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, list);
    }

    // Posts the close-graph list: the device id followed by the section type whose views should
    // close.
    static void Close(int id, int sectionType)
    {
        CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST,
                                        QVariantList{id, sectionType});
    }

    // Views not closed, in child order.
    std::vector<GraphWidgetBase*> Views() const
    {
        // Every view under the area counts unless it was explicitly hidden, so views hidden by
        // expand or close drop out, while views never explicitly shown or hidden still count.
        std::vector<GraphWidgetBase*> views;
        for (GraphWidgetBase* view : m_area->findChildren<GraphWidgetBase*>()) {
            if (!view->testAttribute(Qt::WA_WState_ExplicitShowHide) || !view->isHidden())
                views.push_back(view);
        }
        return views;
    }

    // Null both when the area has no layout and when its layout is not a grid; several tests use
    // null to mean the grid was taken down.
    QGridLayout* Grid() const { return qobject_cast<QGridLayout*>(m_area->layout()); }

    // (row, column) of the view in the installed grid; (-1, -1) when it is not placed.
    std::pair<int, int> Cell(QWidget* view) const
    {
        // indexOf yields -1 both when there is no grid and when the view is not in it, and both
        // cases give (-1, -1).
        QGridLayout* grid = Grid();
        const int index = grid ? grid->indexOf(view) : -1;
        if (index < 0)
            return {-1, -1};
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return {row, column};
    }

    // True while DeviceControl still holds requested frame kinds for the device, that is while
    // some view asks it for frames; the filled set itself is discarded.
    static bool Observed(uint32_t id)
    {
        std::set<int> kinds;
        return DeviceControl::GetInstance()->GetRequestedFrameKinds(id, kinds);
    }

    QWidget* m_area = nullptr;
};

}  // namespace

TEST_F(ViewContainerTest, ShowGraphCreatesOneViewPerTypeWithItsProperties)
{
    // Each case gives the types of one show-graph event and the views expected from it, as class
    // name and GraphType, in child order.
    struct Case {
        std::vector<int> types;
        std::vector<std::pair<const char*, int>> views;  // class name, GraphType
    };
    const std::vector<Case> cases = {
        {{1}, {{"GraphCloudWidget", 0}}},
        {{1, 3}, {{"GraphCloudWidget", 0}, {"GraphIRWidget", 3}}},
        {{4}, {{"GraphRGBWidget", 1}}},
        {{5, 7}, {{"GraphRGBDWidget", 2}, {"GraphRGBWidget", 2}}},
        {{5, 8}, {{"GraphRGBDWidget", 2}, {"GraphRGBWidget", 2}}},
        {{2, 6}, {}},
    };
    for (const Case& c : cases) {
        // The trace names the case by its first type, or 0 for an empty list.
        SCOPED_TRACE(c.types.size() ? c.types[0] : 0);
        // Rebuilding the fixture gives each case an empty area, so the view count reflects that
        // case alone.
        TearDown();
        SetUp();
        Show(102, c.types);
        const auto views = Views();
        ASSERT_EQ(c.views.size(), views.size());
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_STREQ(c.views[i].first, views[i]->metaObject()->className());
            EXPECT_EQ(102, views[i]->property("DeviceID").toInt());
            EXPECT_EQ(c.views[i].second, views[i]->property("GraphType").toInt());
            // The views take the current device's serial SN101 as their name, not the SN102
            // carried by the event.
            EXPECT_EQ(QStringLiteral("SN101"), views[i]->m_strName) << "named after the current";
            EXPECT_TRUE(views[i]->isVisible());
        }
        // Frames are requested only when at least one view was made; the {2, 6} case makes none
        // and leaves the device unobserved.
        EXPECT_EQ(!c.views.empty(), Observed(102));
        EXPECT_NE(nullptr, Grid()) << "the grid is rebuilt in every case";
        EXPECT_EQ(static_cast<int>(c.views.size()), g_nOpenViewCount);
    }
}

TEST_F(ViewContainerTest, RgbdViewAndItsCompanionOfOneEventSyncTheirClicks)
{
    // A single event carrying 5 and 7 makes an RGB-D view and a companion RGB view, which are
    // wired to each other in both directions.
    Show(101, {5, 7});
    auto views = Views();
    ASSERT_EQ(2u, views.size());
    auto* rgbd = qobject_cast<GraphRGBDWidget*>(views[0]);
    auto* rgb = qobject_cast<GraphRGBWidget*>(views[1]);
    ASSERT_TRUE(rgbd && rgb);
    // disconnect tells whether the connection was there.
    EXPECT_TRUE(QObject::disconnect(rgbd, &GraphRGBDWidget::sig_rgbd_click_point_sync, rgb,
                                    &GraphRGBWidget::slot_rgbd_click_point_sync));
    EXPECT_TRUE(QObject::disconnect(rgb, &GraphRGBWidget::sig_rgb_click_point_sync, rgbd,
                                    &GraphRGBDWidget::slot_rgb_click_point_sync));

    // Views of two different events are never paired.
    Show(102, {5});
    Show(102, {7});
    views = Views();
    ASSERT_EQ(4u, views.size());
    auto* rgbd2 = qobject_cast<GraphRGBDWidget*>(views[2]);
    auto* rgb2 = qobject_cast<GraphRGBWidget*>(views[3]);
    ASSERT_TRUE(rgbd2 && rgb2);
    EXPECT_FALSE(QObject::disconnect(rgbd2, &GraphRGBDWidget::sig_rgbd_click_point_sync, rgb2,
                                     &GraphRGBWidget::slot_rgbd_click_point_sync));
    EXPECT_FALSE(QObject::disconnect(rgb2, &GraphRGBWidget::sig_rgb_click_point_sync, rgbd2,
                                     &GraphRGBDWidget::slot_rgb_click_point_sync));
}

TEST_F(ViewContainerTest, GridColumnsFollowTheNumberOfViews)
{
    // views -> columns: below 5 two, 5 to 9 three, 10 keeps three.
    const std::vector<int> columns = {0, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        // 101 + (n % 4) cycles through the four cameras, starting at 102; each call adds one IR
        // view, so after n rounds there are n views.
        Show(101 + (n % 4), {3});
        const auto views = Views();
        ASSERT_EQ(static_cast<size_t>(n), views.size());
        for (int i = 0; i < n; ++i) {
            // Views fill the grid row by row in child order: row i / columns, column i % columns.
            EXPECT_EQ(std::make_pair(i / columns[n], i % columns[n]),
                      Cell(views[static_cast<size_t>(i)]))
                << "view " << i;
        }
    }
}

TEST_F(ViewContainerTest, ShortOrOverlongShowGraphListsAreReadOnlyAsFarAsTheyGo)
{
    // A list holding only id and serial has no count, so no view is made and the existing grid is
    // left untouched.
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
                                    QVariantList{101, QStringLiteral("SN101")});
    EXPECT_TRUE(Views().empty());
    EXPECT_NE(nullptr, Grid()) << "a malformed list changes nothing";

    // A count of 6 with one type present reads only that one type.
    CGlobalBroadcast::PostListEvent(
        BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
        QVariantList{101, QStringLiteral("SN101"), static_cast<qulonglong>(6), 3});
    EXPECT_EQ(1u, Views().size()) << "one view type carried, one view";
    // A count of 0 stops the read before the two extra types, so the view count stays at one.
    CGlobalBroadcast::PostListEvent(
        BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
        QVariantList{101, QStringLiteral("SN101"), static_cast<qulonglong>(0), 3, 3});
    EXPECT_EQ(1u, Views().size()) << "the count bounds the read";
}

TEST_F(ViewContainerTest, ClosePathsCloseTheMatchingViewsAndDetachThem)
{
    // Six views: 101 has cloud, IR and RGB; 102 has RGB-D with its companion; 103 has IR.
    Show(101, {1, 3});
    Show(101, {4});
    Show(102, {5, 8});
    Show(103, {3});
    ASSERT_EQ(6u, Views().size());

    Close(102, 4);  // the RGBDAI section: the RGB-D view and its companion
    // Closed views go through deferred deletion; flushing it removes them before the views are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto views = Views();
    ASSERT_EQ(4u, views.size());
    EXPECT_FALSE(Observed(102));
    // Five views had chosen three columns; the grid comes back with them.
    EXPECT_EQ(std::make_pair(0, 2), Cell(views[2]));
    EXPECT_EQ(std::make_pair(1, 0), Cell(views[3]));

    // Before an RGB-D stream starts: the device's depth, RGB and IR views go, the grid stays.
    CGlobalBroadcast::PostVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB, 101);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    views = Views();
    ASSERT_EQ(1u, views.size());
    EXPECT_EQ(103, views[0]->property("DeviceID").toInt());
    EXPECT_FALSE(Observed(101));
    EXPECT_EQ(1, g_nOpenViewCount);
}

TEST_F(ViewContainerTest, ExpandHidesTheOthersAndRestoreBringsTheGridBack)
{
    Show(101, {1, 3});
    Show(102, {3});
    auto views = Views();
    ASSERT_EQ(3u, views.size());
    // Expanding takes the layout off the area, hides the other views and gives the expanded view
    // the whole area.
    views[0]->ToggleExpand();  // the depth view
    EXPECT_EQ(nullptr, m_area->layout());
    EXPECT_TRUE(views[0]->m_bExpanded);
    EXPECT_TRUE(views[1]->isHidden());
    EXPECT_TRUE(views[2]->isHidden());
    EXPECT_EQ(m_area->size(), views[0]->size());

    // A second toggle rebuilds the grid with all three views shown; with two columns, view 2 goes
    // to (1, 0).
    views[0]->ToggleExpand();
    EXPECT_NE(nullptr, Grid());
    for (GraphWidgetBase* view : views)
        EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(std::make_pair(1, 0), Cell(views[2]));
}

TEST_F(ViewContainerTest, CollapsingTheListRefitsAnExpandedDepthView)
{
    Show(101, {1});
    Show(102, {3});
    auto views = Views();
    views[0]->ToggleExpand();
    ASSERT_TRUE(views[0]->m_bFillsContainer);
    // The collapse button ends the expansion of the view that fills the container and brings the
    // grid back with the other view shown.
    QTest::mouseClick(Find<QPushButton>("pBtn_collapse"), Qt::LeftButton);
    EXPECT_FALSE(views[0]->m_bExpanded);
    EXPECT_NE(nullptr, Grid());
    EXPECT_TRUE(views[1]->isVisible());
    QTest::mouseClick(Find<QPushButton>("pBtn_collapse"), Qt::LeftButton);
}

TEST_F(ViewContainerTest, ViewClosedWhileTheRefitProcessesEventsIsLeftAlone)
{
    Show(101, {1});
    Show(102, {3});
    auto views = Views();
    ASSERT_EQ(2u, views.size());
    // QPointer clears itself when its view is deleted, so isNull tells afterwards whether the view
    // is gone.
    QPointer<GraphWidgetBase> expanded = views[0];
    QPointer<GraphWidgetBase> other = views[1];
    expanded->ToggleExpand();
    ASSERT_TRUE(expanded->m_bFillsContainer);
    // The loss of the expanded view's camera is queued to the window: it arrives while the refit
    // processes events, after the refit has chosen that view.
    ASSERT_EQ(0, HVSim_LoseDevice(101));
    HVSim_WaitEvents();

    QTest::mouseClick(Find<QPushButton>("pBtn_collapse"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(expanded.isNull()) << "closed with its camera";
    const auto remaining = m_area->findChildren<GraphWidgetBase*>();
    ASSERT_EQ(1, remaining.size());
    EXPECT_EQ(other.data(), remaining[0]);
    EXPECT_FALSE(Observed(101));
    // The closed view was not restored: nothing rebuilt the grid for it.
    EXPECT_EQ(nullptr, m_area->layout());
    EXPECT_FALSE(other->m_bExpanded);
    QTest::mouseClick(Find<QPushButton>("pBtn_collapse"), Qt::LeftButton);
}

TEST_F(ViewContainerTest, DraggedViewLeavesTheGridUntilTheGridButton)
{
    Show(101, {3});
    Show(102, {3});
    auto views = Views();
    // Settling first gives the views real geometry, which the press position below depends on.
    Settle();  // the grid lays the views out
    ASSERT_EQ(std::make_pair(0, 1), Cell(views[1]));
    auto* grid = Find<QPushButton>("pBtn_grid");
    // While a grid is installed, the grid button leaves it as it is.
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_NE(nullptr, Grid()) << "does nothing while a grid is installed";

    // A press in the top band and a move drag the view out of the grid.
    QWidget* view = views[1];
    // The press is 10 pixels below the top edge, in the middle of the view; the move is sent as a
    // QMouseEvent whose buttons include the held left button.
    const QPoint start(view->width() / 2, 10);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(-40, 30), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(-40, 30));
    EXPECT_EQ(nullptr, m_area->layout());

    // The grid button reinstalls a grid, which puts the dragged view back at (0, 1).
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_NE(nullptr, Grid());
    EXPECT_EQ(std::make_pair(0, 1), Cell(view));
}

TEST_F(ViewContainerTest, LostCameraClosesItsViewsWhileTheOthersStreamOn)
{
    DeviceControl* control = DeviceControl::GetInstance();
    // Both cameras stream before their views are made, so the loss of 101 happens mid-stream.
    for (uint32_t id : {101u, 102u})
        ASSERT_EQ(EC_SUCCESS, control->StartStreaming(id, STREAM_DEPTHIR));
    Show(101, {1, 3});
    Show(102, {1, 3});
    ASSERT_EQ(4u, Views().size());
    m_dialogs.requests.clear();

    // Losing 101 closes its two views, while 102's views keep their places with no grid.
    ASSERT_EQ(0, HVSim_LoseDevice(101));
    HVSim_WaitEvents();
    Settle();
    const auto views = Views();
    ASSERT_EQ(2u, views.size());
    EXPECT_EQ(102, views[0]->property("DeviceID").toInt());
    EXPECT_EQ(nullptr, m_area->layout()) << "the others stay where they are, without a grid";
    EXPECT_FALSE(Observed(101));
    EXPECT_TRUE(Observed(102));
    EXPECT_EQ(3u, Cards().size());
    // The frame count of 102 must rise by more than two within the patience bound, which shows its
    // stream goes on undisturbed.
    const uint64_t before = HVSim_FramesProduced(102);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return HVSim_FramesProduced(102) > before + 2; }, kPatienceMs));
    EXPECT_EQ(STREAM_DEPTHIR, control->GetCurrentStreamType(102));
}

TEST_F(ViewContainerTest, SaveAllStartsASaveForTheCurrentDevicesStream)
{
    QTemporaryDir out;
    saveDepthConfig(m_config.path(), DepthSaveConfig{2, true, true, false, out.path()});
    DeviceControl* control = DeviceControl::GetInstance();
    ASSERT_EQ(EC_SUCCESS, control->StartStreaming(101, STREAM_DEPTH));

    // With no view yet named after the current device, save-all starts no save.
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO);
    EXPECT_FALSE(control->IsSaving(0)) << "no view named after the current device";

    Show(101, {1});
    // With a view in place, save-all starts a save without a dialog; once it ends, the output
    // folder holds at least one subfolder.
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO);
    EXPECT_TRUE(m_dialogs.requests.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !control->IsSaving(0); }, kPatienceMs));
    EXPECT_FALSE(QDir(out.path()).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).isEmpty());

    // A refused request (one still pending) shows the error.
    ASSERT_EQ(0, HVSim_SetManualFrames(101, true));
    ASSERT_EQ(EC_SUCCESS, control->StartSaveFrames(101, SAVE_MASK_DEPTH_IMAGE));
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[0].icon);
    EXPECT_EQ(QStringLiteral("Save data failed!"), m_dialogs.requests[0].text);
}

// Save-all into a folder that cannot be made: accepted at the press, then one warning from the
// view container once the request has ended, naming the folder and the files not written.
TEST_F(ViewContainerTest, SaveAllWhoseFilesCannotBeWrittenWarnsOnceFromTheContainer)
{
    QTemporaryDir out;
    // A plain file named plainfile makes plainfile/below impossible to create as a folder, because
    // a file stands where a directory is needed.
    QFile blocker(out.path() + "/plainfile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    saveDepthConfig(m_config.path(),
                    DepthSaveConfig{3, true, false, false, out.path() + "/plainfile/below"});
    DeviceControl* control = DeviceControl::GetInstance();
    ASSERT_EQ(EC_SUCCESS, control->StartStreaming(101, STREAM_DEPTH));
    Show(101, {1});

    // The request is accepted at the press: no dialog appears right after posting.
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO);
    EXPECT_TRUE(m_dialogs.requests.empty());
    // Waits until the save has ended and the warning has arrived, in either order.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !control->IsSaving(0) && !m_dialogs.requests.empty(); }, kPatienceMs));
    // After stopping the stream and processing events, any second warning would already be queued,
    // so the count below proves there is only one.
    ASSERT_EQ(EC_SUCCESS, control->StopStreaming(101));
    QCoreApplication::processEvents();

    ASSERT_EQ(1u, m_dialogs.requests.size());
    const DialogRequest& box = m_dialogs.requests[0];
    EXPECT_EQ(QMessageBox::Warning, box.icon);
    EXPECT_EQ(QStringLiteral("Warning"), box.title);
    // The warning's parent is the view container, not the main window.
    EXPECT_EQ(Window()->findChild<ViewContainerWidget*>(), box.parent);
    // Three frames of depth PNG and RAW.
    EXPECT_TRUE(box.text.startsWith(
        "6 file(s) of this save could not be written to: " + out.path() + "/plainfile/below/"))
        << box.text.toStdString();
    // The message ends with the name of the folder the save would have made for SN101.
    EXPECT_TRUE(box.text.endsWith("_SN101_tof")) << box.text.toStdString();
}

// A save folder of 130 KB that cannot be made: the warning names it by its two ends, and the box
// the seam would show fits the screen, its OK button included.
TEST_F(ViewContainerTest, SaveAllIntoAHugeFolderWarnsWithABoxThatFitsTheScreen)
{
    QTemporaryDir out;
    // Hyphens let the box wrap the name: shown whole, the box was many screens tall.
    const QString huge = out.path() + "/" + QStringLiteral("save-").repeated(26 * 1024);
    saveDepthConfig(m_config.path(), DepthSaveConfig{3, true, false, false, huge});
    DeviceControl* control = DeviceControl::GetInstance();
    ASSERT_EQ(EC_SUCCESS, control->StartStreaming(101, STREAM_DEPTH));
    Show(101, {1});

    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !control->IsSaving(0) && !m_dialogs.requests.empty(); }, kPatienceMs));
    ASSERT_EQ(EC_SUCCESS, control->StopStreaming(101));
    QCoreApplication::processEvents();

    ASSERT_EQ(1u, m_dialogs.requests.size());
    const DialogRequest& request = m_dialogs.requests[0];
    // The message begins with the path's head; the check below it covers the tail, so the name is
    // shown by its two ends.
    EXPECT_TRUE(request.text.startsWith(
        "6 file(s) of this save could not be written to: " + out.path() + "/save-save-"))
        << request.text.left(300).toStdString();
    EXPECT_TRUE(request.text.endsWith("_SN101_tof")) << request.text.right(300).toStdString();

    // A real QMessageBox is built from the captured request so its size can be measured on the
    // screen.
    QMessageBox box(request.icon, request.title, request.text, QMessageBox::Ok, request.parent);
    box.show();
    QCoreApplication::processEvents();
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_LE(box.frameGeometry().height(), screen.height());
    EXPECT_LE(box.frameGeometry().width(), screen.width());
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ASSERT_NE(nullptr, ok);
    // The OK button's rectangle, mapped into box coordinates, must lie inside the box, so the
    // button can be reached.
    EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint()), ok->size())));
    box.close();
}

TEST_F(ViewContainerTest, ClosingWhileFourCamerasStreamIntoOpenViews)
{
    DeviceControl* control = DeviceControl::GetInstance();
    for (uint32_t id : {101u, 102u, 103u, 104u}) {
        ASSERT_EQ(EC_SUCCESS, control->StartStreaming(id, STREAM_DEPTHIR));
        // Each of the four cameras streams depth and IR into its cloud and IR views, eight views
        // in all.
        Show(static_cast<int>(id), {1, 3});
    }
    ASSERT_EQ(8u, Views().size());
    ASSERT_TRUE(AwaitFramesToViews({101u, 102u, 103u, 104u}, 3)) << "frames flow into the views";
    // Destroying the window while frames still flow into its views must end observation and stop
    // every stream.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (uint32_t id : {101u, 102u, 103u, 104u}) {
        EXPECT_FALSE(Observed(id)) << id;
        EXPECT_EQ(STREAM_NONE, control->GetCurrentStreamType(id));
    }
}

TEST_F(ViewContainerTest, CloseGraphClosesTheViewsOfItsSectionType)
{
    struct Case {
        int section;
        std::vector<const char*> remaining;  // class names left, in child order
    };
    // Section 0 closes the cloud view, 1 one RGB view, 3 the IR view, and 2 and 4 both close the
    // RGB-D view together with one RGB view.
    const std::vector<Case> cases = {
        {0, {"GraphIRWidget", "GraphRGBWidget", "GraphRGBDWidget", "GraphRGBWidget"}},
        {1, {"GraphCloudWidget", "GraphIRWidget", "GraphRGBDWidget", "GraphRGBWidget"}},
        {2, {"GraphCloudWidget", "GraphIRWidget", "GraphRGBWidget"}},
        {3, {"GraphCloudWidget", "GraphRGBWidget", "GraphRGBDWidget", "GraphRGBWidget"}},
        {4, {"GraphCloudWidget", "GraphIRWidget", "GraphRGBWidget"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        TearDown();
        SetUp();
        Show(101, {1, 3});
        Show(101, {4});
        Show(101, {5, 7});
        // The view of 102 has the same type, but it survives every close for 101, which accounts
        // for the + 1 in the open count.
        Show(102, {1});  // another device's view of the same type stays
        Close(101, c.section);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> left;
        for (GraphWidgetBase* view : Views()) {
            if (view->property("DeviceID").toInt() == 101)
                left.emplace_back(view->metaObject()->className());
        }
        EXPECT_EQ(std::vector<std::string>(c.remaining.begin(), c.remaining.end()), left);
        EXPECT_EQ(static_cast<int>(c.remaining.size()) + 1, g_nOpenViewCount);
        EXPECT_NE(nullptr, Grid());
        EXPECT_TRUE(Observed(102));
    }
}
