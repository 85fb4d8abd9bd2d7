/*
 * Runs the depth view: a 2D page with the colour-mapped depth picture and a double-click depth
 * readout, and a 3D page that hands the point cloud to the renderer. On the acquisition thread,
 * OnFrameData follows m_nMode. In image mode it converts the colour plane and samples the raw
 * depth at the last mapped click pixel. In point-cloud mode it copies the points into a reused
 * buffer. Queued signals bring each result to the GUI thread. There the page_2d paint, run from
 * eventFilter, records the fit rectangle that clicks and colour bars are mapped through. The 2D
 * and 3D buttons set m_nMode before they re-register the observer type.
 */
#include "GraphCloudWidget.h"

#include "ui_GraphCloudWidget.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "GlobalDefine.h"
#include "GraphFrameItems.h"
#include "GraphType.h"
#include "GraphViewCommon.h"
#include "LogEvent.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimerEvent>

#include <cstring>
#include <limits>

namespace {

// Stack index that CurrentInfoPanel compares currentIndex() against; that index gives panel 1, and
// any other index gives panel 0.
constexpr int kPage3d = 0;
// These follow the order of controls.panels in the constructor: the 2D page's info line first,
// then the cloud page's.
constexpr int kPanel2d = 0;  // info-line panels, as bound
constexpr int kPanel3d = 1;
// Bytes per point. FindPlane checks width * height * kPointBytes against the buffer, and
// OnFrameData copies the same product.
constexpr size_t kPointBytes = HVOpenGLWidget::kFloatsPerPoint * sizeof(float);

}  // namespace

GraphCloudWidget::GraphCloudWidget(QWidget* parent)
    : GraphWidgetBase(parent), ui(new Ui::GraphCloudWidgetClass)
{
    ui->setupUi(this);
    // Picture size used until the first frame arrives, so the first fit and click mapping work
    // from 640x480.
    m_nImageWidth = 640;
    m_nImageHeight = 480;
    setAttribute(Qt::WA_DeleteOnClose);
    HidePopups();
    InitCloudPage();
    // Starts on the 2D page, matching m_nMode's initial image mode and the type
    // AttachToFrameCenter registers.
    ui->widget_view->setCurrentWidget(ui->page_2d);
    // The 3D info line is as wide as the 2D one and its stamp label unbounded, as on the 2D page:
    // at the form's 550 and 45 pixels the time stamp is cut after the year.
    ui->widget_time_pcl->resize(ui->widget_time->width(), ui->widget_time_pcl->height());
    ui->label_time_stamp->setMaximumWidth(QWIDGETSIZE_MAX);

    Controls controls = ControlsOf(ui);
    // The panel order must match kPanel2d and kPanel3d, which CurrentInfoPanel and OnFrameData
    // use.
    controls.panels = {InfoPanelOf(ui, ui->page_2d), CloudInfoPanelOf(ui)};
    controls.photoMask = kSaveMask;
    controls.photoContext = "GraphCloudWidget";
    controls.expandFillsContainer = true;
    controls.expandHidesOthers = true;
    controls.restartCountAlways = true;
    BindControls(std::move(controls));

    // Paints of the colour-bar labels and page_2d are drawn in eventFilter, and events on page_3d
    // refit the cloud page.
    ui->label->installEventFilter(this);
    ui->label_pcl->installEventFilter(this);
    ui->page_2d->installEventFilter(this);
    ui->widget_view->setMouseTracking(true);
    ui->widget_view->installEventFilter(this);
    ui->openGLWidget->setMouseTracking(true);
    ui->openGLWidget->installEventFilter(this);
    ui->page_3d->installEventFilter(this);

    // Every connection is queued because these signals are emitted from OnFrameData on the
    // acquisition thread, while the slots touch widgets.
    connect(this, &GraphCloudWidget::sig_update_graph, this, &GraphCloudWidget::slot_update_graph,
            Qt::QueuedConnection);
    connect(this, &GraphCloudWidget::sig_update_point_cloud, this,
            &GraphCloudWidget::slot_update_point_cloud, Qt::QueuedConnection);
    connect(this, &GraphCloudWidget::sig_rgbd_click_point_sync, this,
            &GraphCloudWidget::slot_click_point_sync, Qt::QueuedConnection);
    // Emitted from resizeEvent; queued, so the bars are placed after the resize has been handled.
    connect(this, &GraphCloudWidget::sig_reset_color_bar, this,
            &GraphCloudWidget::slot_reset_color_bar, Qt::QueuedConnection);
    connect(this, &GraphCloudWidget::sig_update_time_stamp, this,
            &GraphCloudWidget::slot_update_time_stamp, Qt::QueuedConnection);
}

GraphCloudWidget::~GraphCloudWidget()
{
    // Every close path detaches already; doing it again costs nothing and covers a path that
    // forgot. Then no tick may arrive either.
    DetachFromFrameCenter();
    StopInfoTimer();
    // ui is nulled so that event and eventFilter, which both test ui, do nothing during the rest
    // of destruction.
    delete ui;
    ui = nullptr;
}

// Starting state: both info lines, the click readout and the 2D colour bar are hidden, and the 2D
// button is lit.
void GraphCloudWidget::HidePopups()
{
    ui->widget_time->hide();
    ui->widget_time_pcl->hide();
    ui->widget_location->hide();
    ui->label->hide();
    ui->btn_2d->setIcon(QIcon(":/MainFrame/Image/2d_on.png"));
}

void GraphCloudWidget::InitCloudPage()
{
    // The 3D colour bar also starts hidden; on_btn_see_clicked shows it.
    ui->label_pcl->hide();
    ui->openGLWidget->update();
}

void GraphCloudWidget::AttachToFrameCenter()
{
    // Registers the depth-image type whatever m_nMode holds.
    DeviceControl::GetInstance()->RegisterObserver(static_cast<uint32_t>(m_nDeviceId),
                                                   OBSERVER_DEPTH_IMAGE, this);
    m_bRegistered = true;
}

void GraphCloudWidget::SetName(QString name)
{
    m_strName = name;
    ui->label_title->setText(QStringLiteral("Depth_") + name);
}

void GraphCloudWidget::DetachFromFrameCenter()
{
    if (!m_bRegistered)
        return;  // never attached, or detached already: nothing to take back
    // Unregisters the type m_nMode names, which the 2D/3D buttons keep equal to the type
    // registered last. Any other mode value only clears the flag.
    const int mode = m_nMode;
    if (mode == OBSERVER_DEPTH_IMAGE || mode == OBSERVER_DEPTH_POINTCLOUD) {
        DeviceControl::GetInstance()->UnregisterObserver(static_cast<uint32_t>(m_nDeviceId),
                                                         static_cast<ObserverType>(mode), this);
    }
    m_bRegistered = false;
}

void GraphCloudWidget::SwitchObserver(int from, int to)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const uint32_t id = static_cast<uint32_t>(m_nDeviceId);
    // The old type is dropped before the new one is added. m_bRegistered becomes true even if the
    // view was not attached before.
    control->UnregisterObserver(id, static_cast<ObserverType>(from), this);
    control->RegisterObserver(id, static_cast<ObserverType>(to), this);
    m_bRegistered = true;
}

// ---- acquisition thread -------------------------------------------------------------------

void GraphCloudWidget::OnFrameData(const FrameSet& frameSet)
{
    // A zero stamp counts as none: the label keeps the last stamp shown.
    if (frameSet.nTimestamp != 0) {
        // Stored before arming, so the slot shows this stamp or a newer one.
        m_llLatestStamp = static_cast<long long>(frameSet.nTimestamp);
        if (m_stampUpdate.Arm())
            emit sig_update_time_stamp(static_cast<qlonglong>(frameSet.nTimestamp));
    }

    // Read once, so a button switching the mode mid-frame cannot mix the two branches.
    const int mode = m_nMode;
    if (mode == OBSERVER_DEPTH_IMAGE) {
        // While paused, neither the picture nor the click depth sample is refreshed.
        if (!m_bDisplaying)
            return;
        // Three bytes per pixel: the colour-mapped depth picture as RGB888.
        if (const FrameData* colour = GraphView::FindPlane(frameSet, FRAME_KIND_DEPTH_COLOR, 3)) {
            // Converted outside the lock, so a paint never waits for a conversion.
            QPixmap pixmap =
                GraphView::PixmapFromRgb888(colour->data, colour->width, colour->height);
            {
                std::lock_guard<std::mutex> lock(m_imageMutex);
                m_nImageWidth = colour->width;
                m_nImageHeight = colour->height;
                m_pixmap.swap(pixmap);
            }
            if (m_graphUpdate.Arm())
                emit sig_update_graph();
        }
        // The raw 16-bit depth plane. The sample at the last mapped click pixel goes to
        // m_nDepthValue, which UpdateClickStatistics reads under the same mutex.
        if (const FrameData* depth =
                GraphView::FindPlane(frameSet, FRAME_KIND_DEPTH, sizeof(uint16_t))) {
            std::lock_guard<std::mutex> lock(m_sampleMutex);
            m_nImageWidth = depth->width;
            m_nImageHeight = depth->height;
            GraphView::ReadSample(depth->data, depth->width, depth->height,
                                  QPoint(m_nPixelX, m_nPixelY), &m_nDepthValue);
        }
        return;
    }
    if (mode == OBSERVER_DEPTH_POINTCLOUD) {
        // Null unless the item holds the 6 floats of every point its size claims.
        const FrameData* cloud =
            GraphView::FindPlane(frameSet, FRAME_KIND_DEPTH_POINTCLOUD, kPointBytes);
        if (!cloud)
            return;
        // Computed in size_t, so a claimed 65536 x 65536 cloud cannot overflow before the check
        // below.
        const size_t n = size_t(cloud->width) * size_t(cloud->height);
        if (n > size_t(std::numeric_limits<int>::max()))
            return;  // more points than the renderer counts
        {
            std::lock_guard<std::mutex> lock(m_pointsMutex);
            m_nPointCount = int(n);
            // Reallocated only when the point count changes; clouds of the same size reuse the
            // buffer.
            if (!m_pPoints || m_nPointCapacity != int(n)) {
                m_nPointCapacity = int(n);
                m_pPoints.reset(new float[n * HVOpenGLWidget::kFloatsPerPoint]);
            }
            // Copied under m_pointsMutex because slot_update_point_cloud passes m_pPoints to the
            // renderer under that mutex.
            std::memcpy(m_pPoints.get(), cloud->data, n * kPointBytes);
            if (m_pointsUpdate.Arm())
                emit sig_update_point_cloud();
            m_nImageWidth = cloud->width;
            m_nImageHeight = cloud->height;
        }
        // Frames are counted only while the 3D info line is shown, and the count resets to 0
        // otherwise.
        if (IsInfoPanelShown(kPanel3d))
            ++m_nFrameCount;
        else
            m_nFrameCount = 0;
    }
}

// ---- GUI thread: frames -----------------------------------------------------------------

void GraphCloudWidget::slot_update_graph()
{
    // Take comes first, so a frame arriving during this slot can arm a new update instead of being
    // lost.
    m_graphUpdate.Take();
    if (!m_bDisplaying)
        return;
    ++m_nFrameCount;
    // Refreshes the readout with the depth sampled from this frame.
    UpdateClickStatistics();
    // Only the image area changes with a frame (the readout popup lies inside it): repainting the
    // title and button bars too would cost the GUI thread a full tile per frame.
    ui->page_2d->update();
}

void GraphCloudWidget::slot_update_point_cloud()
{
    m_pointsUpdate.Take();
    // Held across updatePointCloud, so OnFrameData cannot reallocate or overwrite the buffer
    // during the hand-over.
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    if (!m_bDisplaying)
        return;
    float* const points = m_pPoints.get();
    // Before any cloud has arrived the buffer is null and a count of 0 is passed.
    ui->openGLWidget->updatePointCloud(points, points ? m_nPointCount : 0);
    ui->openGLWidget->update();
}

void GraphCloudWidget::slot_click_point_sync(QPoint /*ptRGBDSync*/)
{
    if (m_bDisplaying)
        UpdateClickStatistics();
}

void GraphCloudWidget::UpdateClickStatistics()
{
    if (ui->widget_location->isHidden())
        return;
    // Fit rectangle from the last page_2d paint.
    const GraphView::FitRect fit{m_nOffsetX, m_nOffsetY, m_nFitWidth, m_nFitHeight};
    QPoint pixel;
    int value = 0;
    {
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        // No image painted yet: nothing to map the click through.
        if (!GraphView::MapClickToPixel(m_ptClick, ui->widget_title->height(), fit, m_nImageWidth,
                                        m_nImageHeight, &pixel))
            return;
        // Stored so that OnFrameData samples this pixel on the next depth frame.
        m_nPixelX = pixel.x();
        m_nPixelY = pixel.y();
        value = m_nDepthValue;
    }
    // ShowDepthReadout fills location, distance and deviation, keeping its recent values in
    // m_vecDepthWindow and the last pixel in m_ptLastPixel.
    GraphView::ShowDepthReadout(ui->label_location_content, ui->label_distance_content,
                                ui->label_stddev_content, pixel, value, m_vecDepthWindow,
                                m_ptLastPixel);
}

void GraphCloudWidget::slot_update_time_stamp(qlonglong /*time_stamp*/)
{
    m_stampUpdate.Take();
    // The newest stamp, which may be newer than the one this signal was emitted with.
    const QString text = QString::fromStdString(GraphView::FormatTimeStamp(m_llLatestStamp));
    ui->label_time_stamp_2->setText(text);
    ui->label_time_stamp->setText(text);
}

int GraphCloudWidget::CurrentInfoPanel() const
{
    return ui->widget_view->currentIndex() == kPage3d ? kPanel3d : kPanel2d;
}

// ---- GUI thread: buttons ----------------------------------------------------------------

void GraphCloudWidget::on_btn_close_clicked()
{
    // Read before anything closes. It decides the stream change and whether the IR view is closed
    // too.
    const int type =
        DeviceControl::GetInstance()->GetCurrentStreamType(static_cast<uint32_t>(m_nDeviceId));
    // A device the settings column does not show: this view narrows its stream itself, and only
    // once that worked does it leave; otherwise it stays open, attached and listed.
    if (m_nDeviceId != g_nCurrentDeviceId && !AdjustStreamForClose(type))
        return;

    // Detached before the close signals, so no further frame reaches this view.
    DetachFromFrameCenter();
    // Device id plus graph type. For streams that include IR, a second message closes the same
    // device's IR view.
    const QVariantList depthList{QVariant::fromValue(static_cast<uint32_t>(m_nDeviceId)),
                                 QVariant::fromValue(static_cast<int>(GRAPH_TYPE_DEPTH))};
    emit sig_close_widget(depthList);
    emit sig_update_viewer_container_widgetlist(this);
    if (type == STREAM_DEPTHIR || type == STREAM_DEPTHIRRGB) {
        const QVariantList irList{QVariant::fromValue(static_cast<uint32_t>(m_nDeviceId)),
                                  QVariant::fromValue(static_cast<int>(GRAPH_TYPE_IR))};
        emit sig_close_widget(irList);
        emit sig_update_viewer_container_widgetlist(this);
    }
    // Carries the device id and the mode the view was in when closed.
    CGlobalBroadcast::PostListEvent(
        BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
        QVariantList{QVariant::fromValue(static_cast<uint32_t>(m_nDeviceId)),
                     QVariant::fromValue(static_cast<int>(m_nMode))});
    // With WA_DeleteOnClose this deletes the view, so nothing may follow it.
    close();
}

bool GraphCloudWidget::AdjustStreamForClose(int streamType)
{
    DeviceControl* control = DeviceControl::GetInstance();
    const uint32_t id = static_cast<uint32_t>(m_nDeviceId);
    // Depth-only streams stop; streams with RGB fall back to RGB alone; any other type needs no
    // call.
    switch (streamType) {
    case STREAM_DEPTH:
    case STREAM_DEPTHIR:
        if (control->StopStreaming(id) != EC_SUCCESS) {
            LOG_ERROR << "Device_" << m_nDeviceId << " close depth stream failed";
            return false;
        }
        return true;
    case STREAM_DEPTHRGB:
    case STREAM_DEPTHIRRGB:
        if (control->ChangeStreaming(id, STREAM_RGB) != EC_SUCCESS) {
            LOG_ERROR << "Device_" << m_nDeviceId << " change RGB stream failed";
            return false;
        }
        return true;
    default: return true;
    }
}

void GraphCloudWidget::on_btn_2d_clicked()
{
    if (!ui->widget_time_pcl->isHidden())
        on_btn_info_clicked();
    if (!ui->label_pcl->isHidden())
        on_btn_see_clicked();
    ui->btn_2d->setIcon(QIcon(":/MainFrame/Image/2d_on.png"));
    ui->btn_3d->setIcon(QIcon(":/MainFrame/Image/3d_off.png"));
    // The mode is set before re-registering, so image frames of the new type take the image branch
    // in OnFrameData.
    m_nMode = OBSERVER_DEPTH_IMAGE;
    SwitchObserver(OBSERVER_DEPTH_POINTCLOUD, OBSERVER_DEPTH_IMAGE);
    ui->widget_view->setCurrentWidget(ui->page_2d);
}

void GraphCloudWidget::on_btn_3d_clicked()
{
    {
        // The 2D picture is cleared and repainted at once, so the 2D page does not show a stale
        // frame when it returns.
        std::lock_guard<std::mutex> lock(m_imageMutex);
        m_pixmap = QPixmap();
    }
    // After unlocking: the paint takes the same mutex.
    ui->page_2d->repaint();
    if (!ui->widget_time->isHidden())
        on_btn_info_clicked();
    if (!ui->label_pcl->isHidden())
        on_btn_see_clicked();
    ui->btn_2d->setIcon(QIcon(":/MainFrame/Image/2d_off.png"));
    ui->btn_3d->setIcon(QIcon(":/MainFrame/Image/3d_on.png"));
    // Set before SwitchObserver, so point-cloud frames find the matching branch.
    m_nMode = OBSERVER_DEPTH_POINTCLOUD;
    SwitchObserver(OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD);
    ui->widget_view->setCurrentWidget(ui->page_3d);
}

void GraphCloudWidget::on_btn_see_clicked()
{
    // Each colour bar toggles on its own visibility. The icon ends up following the 3D bar, whose
    // branch runs last.
    if (ui->label->isHidden()) {
        ui->label->show();
        // Placed against m_nFitHeight, the fitted picture height from the last paint or refit.
        GraphView::PlaceColorBar(ui->label, ui->page_2d->size(), m_nFitHeight);
        ui->btn_see->setIcon(QIcon(":/MainFrame/Image/see_on.png"));
    } else {
        ui->btn_see->setIcon(QIcon(":/MainFrame/Image/see_off.png"));
        ui->label->hide();
    }
    if (ui->label_pcl->isHidden()) {
        ui->label_pcl->show();
        GraphView::PlaceColorBar(ui->label_pcl, ui->openGLWidget->size(), m_nFitHeight);
        ui->label_pcl->raise();
        ui->btn_see->setIcon(QIcon(":/MainFrame/Image/see_on.png"));
    } else {
        ui->btn_see->setIcon(QIcon(":/MainFrame/Image/see_off.png"));
        ui->label_pcl->hide();
    }
}

void GraphCloudWidget::ResetExpand()
{
    ResetExpandTile(ui->btn_expend);
}

void GraphCloudWidget::slot_reset_color_bar()
{
    // Both bars are placed, shown or hidden, so a later toggle finds them sized for the current
    // tile.
    GraphView::PlaceColorBar(ui->label, ui->page_2d->size(), m_nFitHeight);
    GraphView::PlaceColorBar(ui->label_pcl, ui->openGLWidget->size(), m_nFitHeight);
    update();
}

// ---- GUI thread: events -----------------------------------------------------------------

bool GraphCloudWidget::event(QEvent* e)
{
    // ui is null once the destructor has deleted the form.
    if (e->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        // retranslateUi restores the form's title text, so the device name is added again.
        ui->label_title->setText(QStringLiteral("Depth_") + m_strName);
    }
    return GraphWidgetBase::event(e);
}

bool GraphCloudWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (ui) {
        if (watched == ui->page_2d && event->type() == QEvent::Paint) {
            // Draws the picture, then still passes the event on to the base filter.
            PaintImageArea();
        } else if ((watched == ui->label || watched == ui->label_pcl) &&
                   event->type() == QEvent::Paint) {
            GraphView::PaintColorBar(static_cast<QWidget*>(watched));
        } else if (watched == ui->page_3d && ui->widget_view->currentWidget() == ui->page_3d) {
            // Only the current page follows the stack's size; a hidden page keeps a stale one,
            // whose fit would replace the one the 2D clicks are mapped through.
            FitCloudPage();
        }
    }
    return GraphWidgetBase::eventFilter(watched, event);
}

void GraphCloudWidget::PaintImageArea()
{
    // The fit is also stored for clicks and colour-bar placement. The pixmap is then painted under
    // m_imageMutex, which OnFrameData swaps it under.
    const GraphView::FitRect fit =
        GraphView::ComputeFit(ui->page_2d->size(), m_nImageWidth, m_nImageHeight);
    m_nOffsetX = fit.offsetX;
    m_nOffsetY = fit.offsetY;
    m_nFitWidth = fit.width;
    m_nFitHeight = fit.height;
    std::lock_guard<std::mutex> lock(m_imageMutex);
    GraphView::PaintFitted(ui->page_2d, m_pixmap, fit);
}

void GraphCloudWidget::FitCloudPage()
{
    const int w = m_nImageWidth;
    const int h = m_nImageHeight;
    // Without a known picture size, the last fit is kept.
    if (w > 0 && h > 0) {
        const GraphView::FitRect fit = GraphView::ComputeFit(ui->page_3d->size(), w, h);
        m_nOffsetX = fit.offsetX;
        m_nOffsetY = fit.offsetY;
        m_nFitWidth = fit.width;
        m_nFitHeight = fit.height;
    }
    // The renderer gets the tile's width and the height left after the title bar and the bottom
    // bar. setGeometry runs only when the geometry differs, because every event on the shown 3D
    // page calls this.
    const QRect target(0, 0, width(), height() - ui->widget_title->height() - ui->widget->height());
    if (ui->openGLWidget->geometry() != target)
        ui->openGLWidget->setGeometry(target);
}

void GraphCloudWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The readout exists only on the 2D page.
    if (ui->widget_view->currentWidget() != ui->page_2d)
        return;
    const QPoint pos = event->pos();
    const int titleH = ui->widget_title->height();
    const GraphView::FitRect fit{m_nOffsetX, m_nOffsetY, m_nFitWidth, m_nFitHeight};
    // A click outside the fitted picture, or in the title or bottom bars, hides the readout.
    if (!GraphView::IsInsideImage(pos, titleH, ui->widget->y(), fit)) {
        ui->widget_location->hide();
        return;
    }
    // Kept in widget coordinates and mapped to a pixel at each frame by UpdateClickStatistics.
    m_ptClick = pos;
    ui->widget_location->move(GraphView::PlacePopup(pos, titleH, ui->widget_location->size(),
                                                    ui->page_2d->size(), ui->widget->height()));
    ui->widget_location->show();
}

void GraphCloudWidget::resizeEvent(QResizeEvent* event)
{
    GraphWidgetBase::resizeEvent(event);
    // Emitted separately for each visible bar; the queued slot places both bars each time.
    if (!ui->label->isHidden())
        emit sig_reset_color_bar();
    if (!ui->label_pcl->isHidden())
        emit sig_reset_color_bar();
}

void GraphCloudWidget::showEvent(QShowEvent* event)
{
    GraphWidgetBase::showEvent(event);
    // The renderer is shown one timer tick after the view, once the view has its final size.
    ui->openGLWidget->hide();
    // An earlier pending show timer is killed, so only one is ever running.
    if (m_nShowTimerId)
        killTimer(m_nShowTimerId);
    m_nShowTimerId = startTimer(1, Qt::CoarseTimer);
}

void GraphCloudWidget::timerEvent(QTimerEvent* event)
{
    // One-shot: killed at its first tick, then the renderer appears.
    if (event->timerId() == m_nShowTimerId) {
        killTimer(m_nShowTimerId);
        m_nShowTimerId = 0;
        ui->openGLWidget->show();
        return;
    }
    GraphWidgetBase::timerEvent(event);
}
