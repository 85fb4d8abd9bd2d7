/*
 * Holds the stream views under widget_view and keeps m_listViews, the installed layout and
 * g_nOpenViewCount in step. The constructor subscribes to the broadcast bus and to the
 * controller's device-state signal. The grid places the listed views row by row; breaking the
 * layout, or the box layouts, leaves the views free to be shown, hidden or expanded. Each close
 * path takes views out of m_listViews through Unlist before it detaches and closes them, so a
 * later relayout never places a closing view. Saving picks the files from the current stream type
 * and hands the request to SaveRequestWatcher, which warns later about files not written.
 */
#include "ViewContainerWidget.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "GraphWidgetBase.h"
#include "LogEvent.h"
#include "SaveRequestWatcher.h"
#include "ui_ViewContainerWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QPointer>

ViewContainerWidget::ViewContainerWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::ViewContainerWidgetClass)
{
    ui->setupUi(this);

    CGlobalBroadcast::InitInstance(this);
    // Each bus event is forwarded to a private slot; the lambdas adapt the bus's list, variant and
    // void event forms to those slots' parameters.
    CGlobalBroadcast::ConnectListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, this,
                                       [this](const QVariantList& list) { slot_show_graph(list); });
    CGlobalBroadcast::ConnectListEvent(
        BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST, this,
        [this](const QVariantList& list) { slot_close_graph(list); });
    CGlobalBroadcast::ConnectVariantEvent(
        BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB, this,
        [this](const QVariant& id) { slot_close_depth_rgb_widget(id); });
    CGlobalBroadcast::ConnectVoidEvent(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO, this,
                                       [this] { slot_save_current_device_all_photo(); });

    // Starts with an empty grid; m_pLayout records it so that DeleteLayout can clear the record
    // when this layout is deleted.
    InstallLayout(new QGridLayout);

    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ViewContainerWidget::slot_change_language);
    // Queued because the signal may be emitted from another thread; the slot acts only on a false
    // state.
    connect(DeviceControl::GetInstance(), &DeviceControl::sig_device_state, this,
            &ViewContainerWidget::slot_close_graph_widget, Qt::QueuedConnection);

    // Only the grid button is offered on the bar; the horizontal and vertical arrangements have no
    // visible button.
    ui->pBtn_horizontal->hide();
    ui->pBtn_vertical->hide();
}

ViewContainerWidget::~ViewContainerWidget()
{
    // Detaching comes first, so no frame reaches a view during the rest of teardown.
    DetachAllViews();
    // The views die with the base class, after this object: none may call back into it then.
    for (GraphWidgetBase* view : AllViews())
        disconnect(view, nullptr, this, nullptr);
    m_listViews.clear();
    delete ui;
}

// ---- Layouts ------------------------------------------------------------------------------------

void ViewContainerWidget::InstallLayout(QLayout* layout)
{
    // m_pLayout only records the layout; widget_view owns it once setLayout has run.
    m_pLayout = layout;
    ui->widget_view->setLayout(layout);
}

void ViewContainerWidget::DeleteLayout(QLayout* layout)
{
    if (!layout)
        return;
    // The record is cleared only for the tracked layout, so m_pLayout never points at a deleted
    // one.
    if (layout == m_pLayout)
        m_pLayout = nullptr;
    delete layout;  // the views stay where they are
}

QList<GraphWidgetBase*> ViewContainerWidget::AllViews() const
{
    // A recursive search of widget_view's children, so views that are unlisted but not yet deleted
    // are found too, and CountViews counts them.
    return ui->widget_view->findChildren<GraphWidgetBase*>(QString(), Qt::FindChildrenRecursively);
}

int ViewContainerWidget::CountViews() const
{
    return AllViews().size();
}

void ViewContainerWidget::PlaceInGrid(QLayout* layout, bool resetExpand)
{
    auto* grid = static_cast<QGridLayout*>(layout);
    // qMax keeps the modulo below from dividing by zero if the column count were 0.
    const int columns = qMax(1, m_nColumns);
    int row = 0;
    int column = 0;
    for (int i = 0; i < m_listViews.size(); ++i) {
        // With 5 views and 3 columns, indices 0 to 2 fill row 0 and indices 3 and 4 go to row 1,
        // in columns 0 and 1.
        if (i > 0 && i % columns == 0) {
            ++row;
            column = 0;
        }
        GraphWidgetBase* view = m_listViews[i];
        grid->addWidget(view, row, column);
        // Every used row and column gets stretch 1, so the cells share the area equally.
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(column, 1);
        ++column;
        if (resetExpand)
            view->ResetExpand();
    }
}

void ViewContainerWidget::RelayoutViews()
{
    if (!ui->widget_view->layout()) {
        auto* grid = new QGridLayout;
        InstallLayout(grid);
    }
    QLayout* layout = ui->widget_view->layout();
    // The column count depends on the number of views only for a grid: fewer than 5 views give 2
    // columns, 5 to 9 give 3, and at 10 or more the previous value is kept. For example, 4 views
    // make a 2 by 2 grid.
    if (layout->inherits("QGridLayout")) {
        const int count = m_listViews.size();
        if (count < 5)
            m_nColumns = 2;
        else if (count <= 9)
            m_nColumns = 3;
        PlaceInGrid(layout, false);
        return;
    }
    // In a box layout each view gets stretch 1 at its index, so the views share the box equally.
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        for (int i = 0; i < m_listViews.size(); ++i) {
            box->addWidget(m_listViews[i], 0);
            box->setStretch(i, 1);
        }
    }
}

void ViewContainerWidget::slot_break_layout()
{
    // Without a layout the views keep their current geometry and can be moved or resized freely;
    // any view hidden by slot_hide_other_widget is shown again.
    DeleteLayout(ui->widget_view->layout());
    for (GraphWidgetBase* view : qAsConst(m_listViews)) {
        if (view->isHidden())
            view->show();
    }
}

void ViewContainerWidget::slot_hide_other_widget()
{
    // With one view or none there is no other view to hide.
    if (m_listViews.size() <= 1)
        return;
    for (GraphWidgetBase* view : qAsConst(m_listViews)) {
        // Every view that is not marked expanded is hidden, so the expanded view is left alone in
        // the area.
        if (!view->m_bExpanded)
            view->hide();
    }
}

void ViewContainerWidget::slot_reset_layout()
{
    for (GraphWidgetBase* view : qAsConst(m_listViews))
        view->show();
    RelayoutViews();
}

void ViewContainerWidget::RefitExpandedViews()
{
    // This only acts while no layout is installed, that is while the views are placed freely.
    if (ui->widget_view->layout())
        return;
    // Events are processed below: a queued close may take views away meanwhile.
    QList<QPointer<GraphWidgetBase>> views;
    // The loop walks a snapshot in which each entry is a QPointer, so a view deleted during
    // processEvents reads as null instead of dangling.
    for (GraphWidgetBase* view : qAsConst(m_listViews))
        views.append(view);
    for (const QPointer<GraphWidgetBase>& view : qAsConst(views)) {
        if (ui->widget_view->layout())
            break;
        if (!view || !m_listViews.contains(view.data()) || !view->m_bFillsContainer)
            continue;
        // Pending events run before the toggle. Every check is then made again, because those
        // events may have installed a layout, unlisted the view or closed it.
        QCoreApplication::processEvents();
        if (ui->widget_view->layout())
            break;
        if (!view || !m_listViews.contains(view.data()) || !view->m_bFillsContainer)
            continue;
        view->ToggleExpand();
    }
}

void ViewContainerWidget::on_pBtn_grid_clicked()
{
    // An installed layout means the views are already placed, so the button does nothing.
    if (ui->widget_view->layout())
        return;
    for (GraphWidgetBase* view : qAsConst(m_listViews))
        view->show();
    auto* grid = new QGridLayout;
    InstallLayout(grid);
    // Only the grid button resets each view's expansion while it places the views.
    PlaceInGrid(grid, true);
    // Lets the new layout take effect before the repaint.
    QCoreApplication::processEvents();
    repaint();
    qDebug() << "size:" << ui->widget_view->size();
}

void ViewContainerWidget::on_pBtn_horizontal_clicked()
{
    DeleteLayout(ui->widget_view->layout());
    auto* box = new QHBoxLayout;
    // Every child widget of widget_view goes into the box, not only the listed views.
    for (QObject* child : ui->widget_view->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            box->addWidget(widget, 1);
    }
    InstallLayout(box);
    QCoreApplication::processEvents();
    repaint();
    adjustSize();
}

void ViewContainerWidget::on_pBtn_vertical_clicked()
{
    DeleteLayout(ui->widget_view->layout());
    auto* box = new QVBoxLayout;
    // Side margins of a quarter of the width each leave the views the middle half: an area 800
    // pixels wide gets 200 on each side.
    const int side = ui->widget_view->width() / 4;
    box->setContentsMargins(side, 0, side, 0);
    for (QObject* child : ui->widget_view->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            box->addWidget(widget, 1);
    }
    InstallLayout(box);
    QCoreApplication::processEvents();
    repaint();
    adjustSize();
}

// ---- Closing --------------------------------------------------------------------------------------

bool ViewContainerWidget::Unlist(GraphWidgetBase* view)
{
    // removeAll returns how many entries matched. Subtracting that number leaves the count
    // untouched for a view that was not listed, so unlisting twice (for example again on
    // destroyed) never counts a view twice.
    const int removed = m_listViews.removeAll(view);
    g_nOpenViewCount -= removed;
    return removed > 0;
}

void ViewContainerWidget::DetachAndClose(GraphWidgetBase* view)
{
    // Detach before close: a view deletes itself once closed, and no frame may reach it after
    // that.
    view->DetachFromFrameCenter();
    view->close();
}

void ViewContainerWidget::DetachAllViews()
{
    for (GraphWidgetBase* view : AllViews())
        view->DetachFromFrameCenter();
}

namespace {
int ViewDeviceId(const QWidget* view)
{
    // A view without the property reads as device 0, because an invalid QVariant converts to 0;
    // the same holds for the graph type.
    return view->property("DeviceID").toInt();
}
int ViewGraphType(const QWidget* view)
{
    return view->property("GraphType").toInt();
}
}  // namespace

void ViewContainerWidget::slot_close_graph(const QVariantList& list)
{
    if (list.size() < 2) {
        LOG_ERROR << "close-graph list of " << list.size() << " entries ignored";
        return;
    }
    // The layout is dropped here and rebuilt by the grid button at the end.
    DeleteLayout(ui->widget_view->layout());
    const int nDeviceId = list.at(0).toInt();
    int nType = list.at(1).toInt();
    if (nType == 0)
        LOG_DEBUG << "Depth Widget is Closing";
    // Sender type 4 is mapped to GRAPH_TYPE_RGBD; every other value is compared with GraphType as
    // it is.
    if (nType == 4)
        nType = GRAPH_TYPE_RGBD;

    // Two passes. Every matching view leaves the list, and every view has its expansion reset,
    // before any view closes; the rebuilt grid therefore sees only the remaining views.
    for (GraphWidgetBase* view : AllViews()) {
        view->ResetExpand();
        LOG_DEBUG << "DeviceID:" << ViewDeviceId(view) << "GraphType:" << ViewGraphType(view);
        if (ViewDeviceId(view) == nDeviceId && ViewGraphType(view) == nType)
            Unlist(view);
    }
    for (GraphWidgetBase* view : AllViews()) {
        LOG_DEBUG << "GraphType:" << nType << "DeviceID:" << ViewDeviceId(view)
                  << "HasGraphType:" << ViewGraphType(view);
        if (ViewDeviceId(view) == nDeviceId && ViewGraphType(view) == nType) {
            DetachAndClose(view);
            LOG_DEBUG << "widget was Closed";
        }
    }
    // The layout was deleted at the top, so the grid button's guard passes and it builds a fresh
    // grid from the views still listed.
    on_pBtn_grid_clicked();
}

void ViewContainerWidget::slot_sync_close_graph(int devId, GraphType graphType)
{
    // Only closing an IR view triggers this, and it then closes that device's depth views as well.
    if (graphType != GRAPH_TYPE_IR)
        return;
    for (GraphWidgetBase* view : AllViews()) {
        if (ViewDeviceId(view) == devId && ViewGraphType(view) == GRAPH_TYPE_DEPTH) {
            Unlist(view);
            DetachAndClose(view);
        }
    }
}

void ViewContainerWidget::slot_close_depth_rgb_widget(const QVariant& id)
{
    const int nDeviceId = id.toInt();
    // Closes the device's depth, RGB and IR views; views of other types stay open.
    for (GraphWidgetBase* view : AllViews()) {
        const int type = ViewGraphType(view);
        if (ViewDeviceId(view) != nDeviceId ||
            (type != GRAPH_TYPE_DEPTH && type != GRAPH_TYPE_RGB && type != GRAPH_TYPE_IR))
            continue;
        Unlist(view);
        DetachAndClose(view);
    }
}

void ViewContainerWidget::slot_close_graph_widget(int nDeviceId, bool bDeviceState)
{
    // A true state changes nothing; only a false state closes the device's views.
    if (bDeviceState)
        return;
    DeleteLayout(ui->widget_view->layout());
    for (GraphWidgetBase* view : AllViews()) {
        if (ViewDeviceId(view) != nDeviceId)
            continue;
        Unlist(view);
        DetachAndClose(view);
    }
}

void ViewContainerWidget::slot_update_widget_list(GraphWidgetBase* view)
{
    // Only removes the view from the list and the count; it neither detaches nor closes it.
    Unlist(view);
}

// ---- Saving -------------------------------------------------------------------------------------

void ViewContainerWidget::slot_save_current_device_all_photo()
{
    // Saving goes ahead only if some view's m_strName equals the current device's serial;
    // otherwise the method returns without a message.
    bool found = false;
    for (const GraphWidgetBase* view : AllViews()) {
        if (view->m_strName == g_strCurrentDeviceSN) {
            found = true;
            break;
        }
    }
    if (!found)
        return;

    DeviceControl* control = DeviceControl::GetInstance();
    const auto nDeviceId = static_cast<uint32_t>(g_nCurrentDeviceId);
    SaveFrameMask mask = 0;
    // The mask follows the stream type. For example, STREAM_DEPTHIR saves the depth image, the
    // depth point cloud and IR, while an RGB-D stream saves its own three parts.
    switch (control->GetCurrentStreamType(nDeviceId)) {
    case STREAM_DEPTH: mask = SAVE_MASK_DEPTH_IMAGE | SAVE_MASK_DEPTH_POINTCLOUD; break;
    case STREAM_RGB: mask = SAVE_MASK_RGB; break;
    case STREAM_DEPTHIR:
        mask = SAVE_MASK_DEPTH_IMAGE | SAVE_MASK_DEPTH_POINTCLOUD | SAVE_MASK_IR;
        break;
    case STREAM_DEPTHRGB:
        mask = SAVE_MASK_DEPTH_IMAGE | SAVE_MASK_DEPTH_POINTCLOUD | SAVE_MASK_RGB;
        break;
    case STREAM_DEPTHIRRGB:
        mask = SAVE_MASK_DEPTH_IMAGE | SAVE_MASK_DEPTH_POINTCLOUD | SAVE_MASK_IR | SAVE_MASK_RGB;
        break;
    case STREAM_RGBD:
        mask = SAVE_MASK_RGBD_IMAGE | SAVE_MASK_RGBD_POINTCLOUD | SAVE_MASK_RGBD_RGB;
        break;
    default: return;  // nothing to save for this stream type
    }
    // Files that cannot be written show once the request ends, from this window.
    if (SaveRequestWatcher::Start(this, nDeviceId, mask) != EC_SUCCESS)
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Save data failed!"));
}
