/*
 * Shows a device's RGB picture under one of three observer types: plain RGB, the RGB image of an
 * RGB-D stream with a depth readout and a click marker shared with the RGB-D view, or the same
 * image with AI detection boxes drawn on it. On the acquisition thread, OnFrameData picks the
 * plane by m_nMode and PublishPicture builds the pixmap, which is swapped in under m_imageMutex.
 * At most one queued sig_update_graph is pending at a time, and its slot repaints view_widget.
 * That paint, run from eventFilter, computes m_fit, which double-clicks and the readout use to map
 * positions to pixels. Only the plain RGB view keeps its close button, which narrows another
 * device's stream, detaches the view, notifies the container and closes the view.
 */
#include "GraphRGBWidget.h"

#include "CGlobalBroadcast.h"
#include "DetectionOverlay.h"
#include "DeviceControl.h"
#include "GlobalDefine.h"
#include "GraphFrameItems.h"
#include "LogEvent.h"
#include "ui_GraphRGBWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

GraphRGBWidget::GraphRGBWidget(QWidget* parent)
    : GraphWidgetBase(parent), ui(new Ui::GraphRGBWidgetClass)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->widget_time->hide();
    ui->widget_location->hide();
    ui->view_widget->installEventFilter(this);
    Controls controls = ControlsOf(ui);
    controls.panels = {InfoPanelOf(ui, ui->view_widget)};
    controls.photoContext = "GraphRGBWidget";
    BindControls(std::move(controls));
    connect(this, &GraphRGBWidget::sig_update_graph, this, &GraphRGBWidget::slot_update_graph,
            Qt::QueuedConnection);
}

GraphRGBWidget::~GraphRGBWidget()
{
    DetachFromFrameCenter();
    StopInfoTimer();
    delete ui;
}

void GraphRGBWidget::AttachToFrameCenter(int type)
{
    // An unknown type is ignored, and the view stays unattached with its mode unchanged.
    if (type != OBSERVER_RGB && type != OBSERVER_RGBD_RGB && type != OBSERVER_RGB_AI)
        return;
    m_nMode = type;
    if (type != OBSERVER_RGB)
        ui->btn_close->hide();
    DeviceControl::GetInstance()->RegisterObserver(static_cast<uint32_t>(m_nDeviceId),
                                                   static_cast<ObserverType>(type), this);
    m_bAttached = true;
}

void GraphRGBWidget::SetName(QString name, bool rgbd)
{
    m_strName = std::move(name);
    // The prefix is kept so that event() can restore the title after retranslation.
    m_strTitlePrefix = rgbd ? QStringLiteral("RGBD_") : QStringLiteral("RGB_");
    ui->label->setText(m_strTitlePrefix + m_strName);
}

void GraphRGBWidget::DetachFromFrameCenter()
{
    if (!m_bAttached)
        return;
    // Unregisters under the type the view was attached with.
    DeviceControl::GetInstance()->UnregisterObserver(
        static_cast<uint32_t>(m_nDeviceId), static_cast<ObserverType>(m_nMode.load()), this);
    m_bAttached = false;
}

uint8_t GraphRGBWidget::PhotoMask() const
{
    // The AI variant's stream delivers the RGB image of the RGB-D path (64), as variant 7's does;
    // asking it for the plain RGB image (8) would never be answered and leave the device saving.
    return m_nMode.load() == OBSERVER_RGB ? SAVE_MASK_RGB : SAVE_MASK_RGBD_RGB;
}

// ---- acquisition thread ---------------------------------------------------------------------

void GraphRGBWidget::OnFrameData(const FrameSet& frameSet)
{
    // While paused nothing is read, not even the depth sample.
    if (!m_bDisplaying.load())
        return;
    switch (m_nMode.load()) {
    case OBSERVER_RGB:
        if (const FrameData* rgb = GraphView::FindPlane(frameSet, FRAME_KIND_RGB, 3))
            PublishPicture(*rgb, frameSet, false);
        break;
    case OBSERVER_RGBD_RGB:
        if (const FrameData* rgb = GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_RGB, 3))
            PublishPicture(*rgb, frameSet, false);
        // Indexed through the depth plane's own size, which need not be the picture's.
        if (const FrameData* depth =
                GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_DEPTH, sizeof(uint16_t))) {
            // m_nPixelX and m_nPixelY are written by UpdateClickStatistics on the GUI thread,
            // hence the lock.
            std::lock_guard<std::mutex> lock(m_sampleMutex);
            GraphView::ReadSample(depth->data, depth->width, depth->height,
                                  QPoint(m_nPixelX, m_nPixelY), &m_nDepthValue);
        }
        break;
    case OBSERVER_RGB_AI:
        if (const FrameData* rgb = GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_RGB, 3))
            PublishPicture(*rgb, frameSet, true);
        break;
    default: break;
    }
    // Requested on every frame that isn't paused, even one without the expected plane. Arm keeps
    // at most one signal pending until slot_update_graph takes it.
    if (m_graphUpdate.Arm())
        emit sig_update_graph();
}

void GraphRGBWidget::PublishPicture(const FrameData& rgb, const FrameSet& frameSet, bool overlay)
{
    // Stored before the pixmap is published, so a paint may briefly pair the new size with the
    // previous picture.
    m_nImageWidth = rgb.width;
    m_nImageHeight = rgb.height;
    QPixmap pixmap;
    const FrameData* block =
        overlay ? GraphView::FindBlock(frameSet, FRAME_KIND_AI, sizeof(AIDetectionList)) : nullptr;
    if (block) {
        // The boxes go on the view's own copy: the frame's samples are shared with every other
        // observer and may be dispatched again unchanged. Painted on an image, which (unlike a
        // pixmap) may be painted on off the GUI thread.
        QImage picture = GraphView::WrapRgb888(rgb.data, rgb.width, rgb.height)
                             .convertToFormat(QImage::Format_RGB32);
        const FrameData* depth =
            GraphView::FindPlane(frameSet, FRAME_KIND_RGBD_DEPTH, sizeof(uint16_t));
        GraphView::DrawDetectionOverlay(picture, GraphView::ReadDetectionBoxes(block->data), depth);
        pixmap = QPixmap::fromImage(std::move(picture));
    } else {
        pixmap = GraphView::PixmapFromRgb888(rgb.data, rgb.width, rgb.height);
    }
    // The lock is declared after `pixmap`, so it is released first. The previous picture is then
    // destroyed outside the lock.
    std::lock_guard<std::mutex> lock(m_imageMutex);
    m_pixmap.swap(pixmap);
}

// ---- GUI thread -----------------------------------------------------------------------------

void GraphRGBWidget::slot_update_graph()
{
    // Taken first, so a frame arriving during this slot can queue the next update.
    m_graphUpdate.Take();
    if (!m_bDisplaying.load())
        return;
    ++m_nFrameCount;
    UpdateClickStatistics();
    // Only the picture changes: repainting the whole tile (title, styled buttons) each frame
    // would cost the GUI thread several times more.
    ui->view_widget->update();
}

void GraphRGBWidget::UpdateClickStatistics()
{
    // The readout is refreshed only while its popup is shown.
    if (ui->widget_location->isHidden())
        return;
    QPoint pixel;
    // The stored click is re-mapped through the latest fit. The pixel is what the next OnFrameData
    // reads, and the value shown comes from the previous frame.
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

bool GraphRGBWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->view_widget && e->type() == QEvent::Paint)
        PaintImageArea();
    return GraphWidgetBase::eventFilter(watched, e);
}

void GraphRGBWidget::PaintImageArea()
{
    std::lock_guard<std::mutex> lock(m_imageMutex);
    if (m_pixmap.isNull())
        return;
    const int w = m_nImageWidth.load();
    const int h = m_nImageHeight.load();
    // Unlike the RGB-D page, the fit is updated only once a picture exists, and under the image
    // lock.
    m_fit = GraphView::ComputeFit(ui->view_widget->size(), w, h);
    GraphView::PaintFitted(ui->view_widget, m_pixmap, m_fit);

    QPoint marker(0, 0);
    // Unset draws a black dot at the origin. Cleared moves it one title height above the view, out
    // of sight. Pixel maps the RGB-D view's pixel through this view's fit.
    if (m_syncMarker == SyncMarker::Cleared)
        marker = QPoint(0, -ui->widget_title->height());
    else if (m_syncMarker == SyncMarker::Pixel)
        GraphView::MapPixelToView(m_ptSyncPixel, 0, m_fit, w, h, &marker);
    QPainter painter(ui->view_widget);
    painter.setPen(QPen(m_syncMarker == SyncMarker::Unset ? Qt::black : Qt::yellow, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(marker, 2, 2);
}

void GraphRGBWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Only the RGB-D variant has a depth readout and a peer to sync with.
    if (m_nMode.load() != OBSERVER_RGBD_RGB)
        return;
    const QPoint pos = e->pos();
    const int titleH = ui->widget_title->height();
    QPoint pixel;
    if (!GraphView::IsInsideImage(pos, titleH, ui->widget->y(), m_fit) ||
        !GraphView::MapClickToPixel(pos, titleH, m_fit, m_nImageWidth.load(), m_nImageHeight.load(),
                                    &pixel)) {
        // A miss hides the popup and sends kNoPixel, so the RGB-D view hides its marker.
        ui->widget_location->hide();
        emit sig_rgb_click_point_sync(GraphView::kNoPixel);
        return;
    }
    // The widget position is kept and re-mapped on each frame by UpdateClickStatistics.
    m_ptClick = pos;
    ui->widget_location->move(GraphView::PlacePopup(pos, titleH, ui->widget_location->size(),
                                                    ui->view_widget->size(), ui->widget->height()));
    ui->widget_location->show();
    emit sig_rgb_click_point_sync(pixel);
}

void GraphRGBWidget::slot_rgbd_click_point_sync(QPoint ptRGBDSync)
{
    if (GraphView::IsNoPixel(ptRGBDSync)) {
        m_syncMarker = SyncMarker::Cleared;
    } else {
        m_syncMarker = SyncMarker::Pixel;
        m_ptSyncPixel = ptRGBDSync;
    }
    ui->view_widget->update();
}

void GraphRGBWidget::ResetExpand()
{
    ResetExpandTile(ui->btn_expend);
}

void GraphRGBWidget::on_btn_close_clicked()
{
    const uint32_t id = static_cast<uint32_t>(m_nDeviceId);
    // Another device's stream is narrowed here, since the settings column shows the current
    // device only. The stream call comes first: when it fails the view stays open and attached,
    // so no tile disappears while its stream keeps running.
    if (m_nDeviceId != g_nCurrentDeviceId) {
        DeviceControl* control = DeviceControl::GetInstance();
        ErrorCode result = EC_SUCCESS;
        const char* failure = nullptr;
        // Only these three stream types are changed. Any other leaves the result at EC_SUCCESS, so
        // the view still closes.
        switch (control->GetCurrentStreamType(id)) {
        case STREAM_RGB:
            result = control->StopStreaming(id);
            failure = " close RGB stream failed";
            break;
        case STREAM_DEPTHIRRGB:
            result = control->ChangeStreaming(id, STREAM_DEPTHIR);
            failure = " change DEPTHIR stream failed";
            break;
        case STREAM_DEPTHRGB:
            result = control->ChangeStreaming(id, STREAM_DEPTH);
            failure = " change DEPTH stream failed";
            break;
        default: break;
        }
        if (result != EC_SUCCESS) {
            LOG_ERROR << "Device_" << id << failure;
            return;
        }
    }
    // The view is detached before the container is told, so no frame reaches it after it leaves
    // the layout.
    DetachFromFrameCenter();
    emit sig_break_layout();
    emit sig_update_viewer_container_widgetlist(this);
    // The posted list carries the device id and the observer type this view showed.
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
                                    QVariantList{QVariant(id), QVariant(m_nMode.load())});
    // Closing deletes the view, because the constructor set WA_DeleteOnClose.
    close();
}

bool GraphRGBWidget::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        // retranslateUi resets the title label from the form, so the stored prefix and name are
        // applied again.
        ui->retranslateUi(this);
        ui->label->setText(m_strTitlePrefix + m_strName);
    }
    return GraphWidgetBase::event(e);
}
