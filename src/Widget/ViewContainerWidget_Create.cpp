// ViewContainerWidget: the show-graph event, creating and wiring the views of one started stream.
#include "ViewContainerWidget.h"

#include "FrameDataCenter.h"
#include "GlobalDefine.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "LogEvent.h"
#include "ui_ViewContainerWidget.h"

namespace {
// Entries before the view types: device id, serial text, count.
constexpr int kShowGraphHeader = 3;
}  // namespace

void ViewContainerWidget::slot_show_graph(const QVariantList& list)
{
    // The senders always supply the count and its entries; a list that does not is logged and
    // read only as far as it goes.
    if (list.size() < kShowGraphHeader) {
        LOG_ERROR << "show-graph list of " << list.size() << " entries ignored";
        return;
    }
    // The layout is dropped; RelayoutViews at the end installs a new grid, because none is left by
    // then.
    DeleteLayout(ui->widget_view->layout());

    const int nDeviceId = list.at(0).toInt();
    // Entry 2 announces the view count, which is compared with the entries actually present after
    // the header.
    const qulonglong announced = list.at(2).toULongLong();
    const auto available = static_cast<qulonglong>(list.size() - kShowGraphHeader);
    if (announced > available)
        LOG_ERROR << "show-graph list announces " << announced << " views but carries "
                  << available;
    // The smaller of the two counts is used, so nothing past the end is read. A list of 5 entries
    // that announces 4 views leaves 2 available, and 2 views are created.
    const int count = static_cast<int>(qMin(announced, available));

    GraphRGBDWidget* rgbdView = nullptr;
    GraphRGBWidget* rgbCompanion = nullptr;
    for (int i = 0; i < count; ++i) {
        const int viewType = list.at(kShowGraphHeader + i).toInt();
        GraphWidgetBase* view = CreateView(viewType, nDeviceId);
        if (!view)
            continue;
        // Keeps the RGB-D image view and its RGB companion. If one event carries several of
        // either, the last one is kept.
        if (viewType == OBSERVER_RGBD_IMAGE)
            rgbdView = static_cast<GraphRGBDWidget*>(view);
        else if (viewType == OBSERVER_RGBD_RGB || viewType == OBSERVER_RGB_AI)
            rgbCompanion = static_cast<GraphRGBWidget*>(view);
    }
    // Only the two views of one event belong to the same stream.
    if (rgbdView && rgbCompanion) {
        connect(rgbdView, &GraphRGBDWidget::sig_rgbd_click_point_sync, rgbCompanion,
                &GraphRGBWidget::slot_rgbd_click_point_sync);
        connect(rgbCompanion, &GraphRGBWidget::sig_rgb_click_point_sync, rgbdView,
                &GraphRGBDWidget::slot_rgb_click_point_sync);
    }

    // Every listed view, old and new, leaves its expanded state before the grid is rebuilt.
    for (GraphWidgetBase* view : qAsConst(m_listViews))
        view->ResetExpand();
    RelayoutViews();
}

GraphWidgetBase* ViewContainerWidget::CreateView(int viewType, int nDeviceId)
{
    QWidget* area = ui->widget_view;
    GraphWidgetBase* view = nullptr;
    switch (viewType) {
    case OBSERVER_DEPTH_IMAGE: {
        auto* depth = new GraphCloudWidget(area);
        depth->setProperty("DeviceID", nDeviceId);
        depth->setProperty("GraphType", static_cast<int>(GRAPH_TYPE_DEPTH));
        depth->SetDeviceId(nDeviceId);
        depth->AttachToFrameCenter();
        depth->SetName(g_strCurrentDeviceSN);
        // Only the depth view reports its own close, with a list that slot_close_graph reads.
        connect(depth, &GraphCloudWidget::sig_close_widget, this,
                &ViewContainerWidget::slot_close_graph);
        view = depth;
        break;
    }
    case OBSERVER_IR: {
        auto* ir = new GraphIRWidget(area);
        ir->setProperty("DeviceID", nDeviceId);
        ir->setProperty("GraphType", static_cast<int>(GRAPH_TYPE_IR));
        ir->SetDeviceId(nDeviceId);
        ir->AttachToFrameCenter();
        ir->SetName(g_strCurrentDeviceSN);
        view = ir;
        break;
    }
    case OBSERVER_RGB:
    case OBSERVER_RGBD_RGB:
    case OBSERVER_RGB_AI: {
        // Only OBSERVER_RGB is tagged GRAPH_TYPE_RGB. The RGB-D companion and the AI view are
        // tagged GRAPH_TYPE_RGBD, so closing an RGB-D graph closes them too.
        const GraphType graphType = viewType == OBSERVER_RGB ? GRAPH_TYPE_RGB : GRAPH_TYPE_RGBD;
        auto* rgb = new GraphRGBWidget(area);
        rgb->setProperty("DeviceID", nDeviceId);
        rgb->setProperty("GraphType", static_cast<int>(graphType));
        rgb->SetDeviceId(nDeviceId);
        // The RGB view is the only one attached with its view type, which tells apart the three
        // kinds created here.
        rgb->AttachToFrameCenter(viewType);
        rgb->SetName(g_strCurrentDeviceSN, false);
        view = rgb;
        break;
    }
    case OBSERVER_RGBD_IMAGE: {
        auto* rgbd = new GraphRGBDWidget(area);
        rgbd->setProperty("DeviceID", nDeviceId);
        rgbd->setProperty("GraphType", static_cast<int>(GRAPH_TYPE_RGBD));
        rgbd->SetDeviceId(nDeviceId);
        rgbd->AttachToFrameCenter();
        rgbd->SetName(g_strCurrentDeviceSN);
        view = rgbd;
        break;
    }
    default: return nullptr;  // 2, 6 and unknown types have no view of their own
    }

    view->show();
    // Listing and counting happen together here, and Unlist undoes both together.
    m_listViews.append(view);
    ++g_nOpenViewCount;

    connect(view, &GraphWidgetBase::sig_break_layout, this,
            &ViewContainerWidget::slot_break_layout);
    connect(view, &GraphWidgetBase::sig_hide_other_widget, this,
            &ViewContainerWidget::slot_hide_other_widget);
    connect(view, &GraphWidgetBase::sig_reset_viewer_layout, this,
            &ViewContainerWidget::slot_reset_layout);
    // Only depth and plain RGB views can ask through this signal to be unlisted.
    if (viewType == OBSERVER_DEPTH_IMAGE || viewType == OBSERVER_RGB)
        connect(view, &GraphWidgetBase::sig_update_viewer_container_widgetlist, this,
                &ViewContainerWidget::slot_update_widget_list);
    // A view destroyed by any other path never stays listed.
    connect(view, &QObject::destroyed, this, [this, view] { Unlist(view); });
    return view;
}
