/*
 * Shows one device's RGB-D stream on two pages: a 2D picture with a click readout and a marker
 * synced with the RGB view, and a 3D point cloud. The acquisition thread enters OnFrameData and
 * branches on m_nMode. In image mode it publishes a pixmap and reads the depth sample at the
 * clicked pixel. In cloud mode it copies the points into a reused buffer. Each branch arms a
 * pending update and emits a queued signal, and its GUI-thread slot repaints the page or uploads
 * the cloud. The 2D paint stores m_fit, which double-clicks and the readout use to map positions
 * to pixels. The page buttons re-register the view under the other observer type.
 */
#include "GraphRGBDWidget.h"

#include "DeviceControl.h"
#include "GraphFrameItems.h"
#include "HVOpenGLWidget.h"
#include "ui_GraphRGBDWidget.h"

#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <cstring>
#include <limits>

namespace {

// The cloud plane's element size passed to FindPlane and the stride used to size and copy the
// point buffer.
constexpr int kFloatsPerPoint = 6;
// Must follow the order of controls.panels in the constructor: the 2D page's info line first, then
// the cloud's.
constexpr int kPanel2d = 0;  // info-line panels, as bound
constexpr int kPanel3d = 1;

// The 2D page's bar puts green at 0.33 (the 3D page's shared bar has it at 0.36).
void PaintColorBarGreenAt(QWidget* bar, double greenStop)
{
    QPainter painter(bar);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The gradient runs from the top-left corner to the bottom-right, so with greenStop 0.33 the
    // stops lie at 0, 0.33, 0.46 and 1 along that diagonal.
    QLinearGradient gradient(0, 0, bar->width(), bar->height());
    gradient.setColorAt(0.0, Qt::blue);
    gradient.setColorAt(greenStop, Qt::green);
    gradient.setColorAt(0.46, Qt::yellow);
    gradient.setColorAt(1.0, Qt::red);
    painter.setBrush(gradient);
    painter.setPen(Qt::transparent);
    painter.drawRect(QRect(0, 1, bar->width(), bar->height()));
}

}  // namespace

GraphRGBDWidget::GraphRGBDWidget(QWidget* parent)
    : GraphWidgetBase(parent), ui(new Ui::GraphRGBDWidgetClass)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->widget_time->hide();
    ui->widget_location->hide();
    ui->label->hide();
    ui->btn_2d->setIcon(QIcon(":/MainFrame/Image/2d_on.png"));
    ui->label_pcl->hide();
    ui->widget_time_pcl->hide();
    ui->widget_view->setCurrentWidget(ui->page_2d);
    // The pages and both colour bars are painted by eventFilter, and page_3d's events also drive
    // Fit3DPage.
    ui->page_2d->installEventFilter(this);
    ui->page_3d->installEventFilter(this);
    ui->label->installEventFilter(this);
    ui->label_pcl->installEventFilter(this);
    ui->widget_view->setMouseTracking(true);
    ui->widget_view->installEventFilter(this);
    Controls controls = ControlsOf(ui);
    // Index 0 and 1 here are kPanel2d and kPanel3d, which CurrentInfoPanel returns by page.
    controls.panels = {InfoPanelOf(ui, ui->page_2d), CloudInfoPanelOf(ui)};
    controls.photoMask = kPhotoMask;
    controls.photoContext = "GraphRGBDWidget";
    controls.restartCountAlways = true;
    BindControls(std::move(controls));
    // Queued, because these signals are emitted on the acquisition thread and the slots must touch
    // widgets on the GUI thread.
    connect(this, &GraphRGBDWidget::sig_update_graph, this, &GraphRGBDWidget::slot_update_graph,
            Qt::QueuedConnection);
    connect(this, &GraphRGBDWidget::sig_update_point_cloud, this,
            &GraphRGBDWidget::slot_update_point_cloud, Qt::QueuedConnection);
    connect(this, &GraphRGBDWidget::sig_reset_color_bar, this,
            &GraphRGBDWidget::slot_reset_color_bar, Qt::QueuedConnection);
}

GraphRGBDWidget::~GraphRGBDWidget()
{
    // Detaching comes before `delete ui` so that no OnFrameData call is still running when the
    // form's widgets are destroyed.
    DetachFromFrameCenter();
    StopInfoTimer();
    delete ui;
}

void GraphRGBDWidget::AttachToFrameCenter()
{
    // Always the image type, which matches m_nMode's initial value and the 2D page the constructor
    // shows.
    DeviceControl::GetInstance()->RegisterObserver(static_cast<uint32_t>(m_nDeviceId),
                                                   OBSERVER_RGBD_IMAGE, this);
    m_bAttached = true;
}

QString GraphRGBDWidget::TitleText() const
{
    return (m_b3DPage ? QStringLiteral("RGBD_") : QStringLiteral("Depth_")) + m_strName;
}

void GraphRGBDWidget::SetName(QString name)
{
    m_strName = std::move(name);
    ui->label_title->setText(TitleText());
}

void GraphRGBDWidget::DetachFromFrameCenter()
{
    const int mode = m_nMode.load();
    // Unregisters under the current mode, because SwitchObserverType moves the registration
    // between the two types.
    if (!m_bAttached || (mode != OBSERVER_RGBD_IMAGE && mode != OBSERVER_RGBD_POINTCLOUD))
        return;
    DeviceControl::GetInstance()->UnregisterObserver(static_cast<uint32_t>(m_nDeviceId),
                                                     static_cast<ObserverType>(mode), this);
    m_bAttached = false;
}

int GraphRGBDWidget::PointCapacity()
{
    // Locked because the acquisition thread rewrites the capacity when a cloud of another size
    // arrives.
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return m_nPointCapacity;
}

// ---- acquisition thread ---------------------------------------------------------------------

void GraphRGBDWidget::OnFrameData(const FrameSet& frameSet)
{
    // Read once, so a single frame is handled under one mode even if the page switches meanwhile.
    const int mode = m_nMode.load();
    if (mode == OBSERVER_RGBD_IMAGE) {
        if (!m_bDisplaying.load())
            return;
        if (const FrameData* color =
                GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_DEPTH_COLOR, 3)) {
            m_nImageWidth = color->width;
            m_nImageHeight = color->height;
            // Converted outside the lock so a paint isn't held up, then swapped in. The previous
            // pixmap is released when `pixmap` leaves the block, after the unlock.
            QPixmap pixmap = GraphView::PixmapFromRgb888(color->data, color->width, color->height);
            {
                std::lock_guard<std::mutex> lock(m_imageMutex);
                m_pixmap.swap(pixmap);
            }
            // Arm succeeds only while no update is pending, and slot_update_graph calls Take. If
            // three frames arrive before the GUI thread runs, one signal is emitted and the paint
            // shows the third pixmap.
            if (m_graphUpdate.Arm())
                emit sig_update_graph();
        }
        if (const FrameData* depth =
                GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_DEPTH, sizeof(uint16_t))) {
            // The depth plane's size replaces the colour plane's, so clicks are mapped through the
            // depth plane's size.
            m_nImageWidth = depth->width;
            m_nImageHeight = depth->height;
            // m_nPixelX and m_nPixelY come from UpdateClickStatistics on the GUI thread, so they
            // are read under the same lock that guards the depth value written here.
            std::lock_guard<std::mutex> lock(m_sampleMutex);
            GraphView::ReadSample(depth->data, depth->width, depth->height,
                                  QPoint(m_nPixelX, m_nPixelY), &m_nDepthValue);
        }
    } else if (mode == OBSERVER_RGBD_POINTCLOUD) {
        // Clouds are taken also while paused; the renderer is then left alone.
        const FrameData* cloud = GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_POINTCLOUD,
                                                      kFloatsPerPoint * sizeof(float));
        if (!cloud)
            return;
        // Multiplied in size_t so the product can't overflow int. For example, 640 x 480 gives
        // 307200 points.
        const size_t points = size_t(cloud->width) * size_t(cloud->height);
        if (points > size_t(std::numeric_limits<int>::max()))
            return;  // more points than the renderer counts
        const int n = int(points);
        {
            std::lock_guard<std::mutex> lock(m_pointsMutex);
            m_nPointCount = n;
            m_nImageWidth = cloud->width;
            m_nImageHeight = cloud->height;
            // Reallocated only when the count changes, so clouds of equal size reuse the buffer.
            // The reallocation is done under the lock, so slot_update_point_cloud never reads a
            // freed buffer.
            if (!m_pPoints || m_nPointCapacity != n) {
                m_pPoints.reset(new float[size_t(n) * kFloatsPerPoint]);
                m_nPointCapacity = n;
            }
            // For 307200 points this copies 307200 * 6 * 4 = 7372800 bytes.
            std::memcpy(m_pPoints.get(), cloud->data, size_t(n) * kFloatsPerPoint * sizeof(float));
            if (m_pointsUpdate.Arm())
                emit sig_update_point_cloud();
        }
        // The cloud path counts frames here because slot_update_point_cloud doesn't. The count
        // restarts at zero whenever the 3D info line is hidden.
        if (IsInfoPanelShown(kPanel3d))
            ++m_nFrameCount;
        else
            m_nFrameCount = 0;
    }
}

// ---- GUI thread -----------------------------------------------------------------------------

void GraphRGBDWidget::slot_update_graph()
{
    // Taken first, so a frame that arrives while this slot runs can queue the next update.
    m_graphUpdate.Take();
    // Pausing can happen after the signal was queued, so the flag is checked again here.
    if (!m_bDisplaying.load())
        return;
    ++m_nFrameCount;
    UpdateClickStatistics();
    // Only the picture changes: repainting the whole tile (title, styled buttons) each frame
    // would cost the GUI thread several times more.
    ui->page_2d->update();
}

void GraphRGBDWidget::slot_update_point_cloud()
{
    m_pointsUpdate.Take();
    // Held across the renderer call, so the acquisition thread can neither reallocate nor
    // overwrite the buffer during the upload. m_nPointCount is read under the same lock.
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    if (!m_bDisplaying.load() || !m_pPoints)
        return;
    float* points = m_pPoints.get();
    ui->openGLWidget->updatePointCloud(points, m_nPointCount);
    ui->openGLWidget->update();
}

void GraphRGBDWidget::UpdateClickStatistics()
{
    // The readout is refreshed only while its popup is shown.
    if (ui->widget_location->isHidden())
        return;
    QPoint pixel;
    // The stored widget position is re-mapped through the latest fit on every frame. The resulting
    // pixel is what the next OnFrameData reads, while the value shown comes from the previous
    // frame.
    if (!GraphView::MapClickToPixel(m_ptClick, ui->widget_title->height(), m_fit,
                                    m_nImageWidth.load(), m_nImageHeight.load(), &pixel))
        return;
    int value = 0;
    {
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        m_nPixelX = pixel.x();
        m_nPixelY = pixel.y();
        value = m_nDepthValue;
    }
    GraphView::ShowDepthReadout(ui->label_location_content, ui->label_distance_content,
                                ui->label_stddev_content, pixel, value, m_vecDepthWindow,
                                m_ptLastPixel);
}

bool GraphRGBDWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->page_2d) {
        if (e->type() == QEvent::Paint)
            Paint2DPage();
    } else if (watched == ui->label) {
        if (e->type() == QEvent::Paint)
            PaintColorBarGreenAt(ui->label, 0.33);
    } else if (watched == ui->label_pcl) {
        if (e->type() == QEvent::Paint)
            GraphView::PaintColorBar(ui->label_pcl);
    } else if (watched == ui->page_3d && ui->widget_view->currentWidget() == ui->page_3d) {
        // Only the current page has the stack's size: a hidden page keeps a stale one, and its
        // fit would replace the one the 2D page's clicks are mapped through.
        Fit3DPage();
    }
    // The base filter still runs for every event, including the ones painted here.
    return GraphWidgetBase::eventFilter(watched, e);
}

void GraphRGBDWidget::Paint2DPage()
{
    const int w = m_nImageWidth.load();
    const int h = m_nImageHeight.load();
    // The fit is computed before the null check, so clicks are mapped through the current page
    // size even while no picture has arrived yet.
    m_fit = GraphView::ComputeFit(ui->page_2d->size(), w, h);
    std::lock_guard<std::mutex> lock(m_imageMutex);
    if (m_pixmap.isNull())
        return;
    GraphView::PaintFitted(ui->page_2d, m_pixmap, m_fit);

    // Unset draws a black dot at the page origin. Cleared moves it one title height above the
    // page, out of sight. Pixel maps the synced image pixel through this page's fit.
    QPoint marker(0, 0);
    if (m_syncMarker == SyncMarker::Cleared)
        marker = QPoint(0, -ui->widget_title->height());
    else if (m_syncMarker == SyncMarker::Pixel)
        GraphView::MapPixelToView(m_ptSyncPixel, 0, m_fit, w, h, &marker);
    QPainter painter(ui->page_2d);
    painter.setPen(QPen(m_syncMarker == SyncMarker::Unset ? Qt::black : Qt::yellow, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(marker, 2, 2);
}

void GraphRGBDWidget::Fit3DPage()
{
    m_fit = GraphView::ComputeFit(ui->page_3d->size(), m_nImageWidth.load(), m_nImageHeight.load());
    // The GL view gets the full width and the height left after the title bar and the bottom bar.
    const QRect target(0, 0, width(), height() - ui->widget_title->height() - ui->widget->height());
    // Only a real change calls setGeometry, so a repeated event doesn't resize the view again.
    if (ui->openGLWidget->geometry() != target)
        ui->openGLWidget->setGeometry(target);
}

void GraphRGBDWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Clicks on the 3D page are ignored, and its popup and marker are left as they are.
    if (ui->widget_view->currentWidget() != ui->page_2d)
        return;
    const QPoint pos = e->pos();
    const int titleH = ui->widget_title->height();
    const int w = m_nImageWidth.load();
    const int h = m_nImageHeight.load();
    QPoint pixel;
    // Before the first frame there is no picture to click on.
    if (w <= 0 || h <= 0 || !GraphView::IsInsideImage(pos, titleH, ui->widget->y(), m_fit) ||
        !GraphView::MapClickToPixel(pos, titleH, m_fit, w, h, &pixel)) {
        // A miss hides the popup and sends kNoPixel, so the RGB view moves its marker out of
        // sight.
        ui->widget_location->hide();
        emit sig_rgbd_click_point_sync(GraphView::kNoPixel);
        return;
    }
    // The widget position is kept rather than the pixel, because UpdateClickStatistics re-maps it
    // each frame.
    m_ptClick = pos;
    ui->widget_location->move(GraphView::PlacePopup(pos, titleH, ui->widget_location->size(),
                                                    ui->page_2d->size(), ui->widget->height()));
    ui->widget_location->show();
    emit sig_rgbd_click_point_sync(pixel);
}

void GraphRGBDWidget::slot_rgb_click_point_sync(QPoint ptRGBDSync)
{
    if (GraphView::IsNoPixel(ptRGBDSync)) {
        m_syncMarker = SyncMarker::Cleared;
    } else {
        m_syncMarker = SyncMarker::Pixel;
        m_ptSyncPixel = ptRGBDSync;
    }
    ui->page_2d->update();
}

void GraphRGBDWidget::SwitchObserverType(int from, int to)
{
    // An unattached view only records the mode. Otherwise the registration moves from `from` to
    // `to`.
    m_nMode = to;
    if (!m_bAttached)
        return;
    DeviceControl* control = DeviceControl::GetInstance();
    const uint32_t id = static_cast<uint32_t>(m_nDeviceId);
    control->UnregisterObserver(id, static_cast<ObserverType>(from), this);
    control->RegisterObserver(id, static_cast<ObserverType>(to), this);
}

void GraphRGBDWidget::on_btn_2d_clicked()
{
    // The 3D info line and the colour bars are closed through their own toggles before the switch.
    if (!ui->widget_time_pcl->isHidden())
        on_btn_info_clicked();
    if (!ui->label_pcl->isHidden())
        on_btn_see_clicked();
    ui->btn_2d->setIcon(QIcon(":/MainFrame/Image/2d_on.png"));
    ui->btn_3d->setIcon(QIcon(":/MainFrame/Image/3d_off.png"));
    SwitchObserverType(OBSERVER_RGBD_POINTCLOUD, OBSERVER_RGBD_IMAGE);
    ui->widget_view->setCurrentWidget(ui->page_2d);
    m_b3DPage = false;
    ui->label_title->setText(TitleText());
}

void GraphRGBDWidget::on_btn_3d_clicked()
{
    {
        std::lock_guard<std::mutex> lock(m_imageMutex);
        // Clearing the pixmap leaves the 2D page blank, and its paint returns early, until a new
        // picture arrives after switching back.
        m_pixmap = QPixmap();
    }
    // Painted after the lock is released: the paint takes the same mutex.
    ui->page_2d->repaint();
    if (!ui->widget_time->isHidden())
        on_btn_info_clicked();
    if (!ui->label_pcl->isHidden())
        on_btn_see_clicked();
    ui->btn_2d->setIcon(QIcon(":/MainFrame/Image/2d_off.png"));
    ui->btn_3d->setIcon(QIcon(":/MainFrame/Image/3d_on.png"));
    SwitchObserverType(OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD);
    ui->widget_view->setCurrentWidget(ui->page_3d);
    m_b3DPage = true;
    ui->label_title->setText(TitleText());
}

void GraphRGBDWidget::PlaceColorBars()
{
    GraphView::PlaceColorBar(ui->label, ui->page_2d->size(), m_fit.height);
    GraphView::PlaceColorBar(ui->label_pcl, ui->openGLWidget->size(), m_fit.height);
}

void GraphRGBDWidget::on_btn_see_clicked()
{
    // Each bar toggles on its own. The icon ends up reflecting label_pcl, which is handled last.
    for (QWidget* bar : {static_cast<QWidget*>(ui->label), static_cast<QWidget*>(ui->label_pcl)}) {
        if (bar->isHidden()) {
            bar->show();
            if (bar == ui->label)
                GraphView::PlaceColorBar(bar, ui->page_2d->size(), m_fit.height);
            else
                GraphView::PlaceColorBar(bar, ui->openGLWidget->size(), m_fit.height);
            // Raised so the cloud's bar stays above the GL view.
            if (bar == ui->label_pcl)
                bar->raise();
            ui->btn_see->setIcon(QIcon(":/MainFrame/Image/see_on.png"));
        } else {
            ui->btn_see->setIcon(QIcon(":/MainFrame/Image/see_off.png"));
            bar->hide();
        }
    }
}

void GraphRGBDWidget::slot_reset_color_bar()
{
    // Reached through a queued connection, so the bars are placed after resizeEvent has returned.
    PlaceColorBars();
}

int GraphRGBDWidget::CurrentInfoPanel() const
{
    return ui->widget_view->currentWidget() == ui->page_3d ? kPanel3d : kPanel2d;
}

void GraphRGBDWidget::ResetExpand()
{
    ResetExpandTile(ui->btn_expend);
}

bool GraphRGBDWidget::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        // retranslateUi resets the title label from the form, so the page-dependent title is set
        // again.
        ui->retranslateUi(this);
        ui->label_title->setText(TitleText());
    }
    return GraphWidgetBase::event(e);
}

void GraphRGBDWidget::resizeEvent(QResizeEvent* e)
{
    // Placement is deferred through the queued signal rather than done inside the resize.
    if (!ui->label->isHidden())
        emit sig_reset_color_bar();
    if (!ui->label_pcl->isHidden())
        emit sig_reset_color_bar();
    GraphWidgetBase::resizeEvent(e);
}
