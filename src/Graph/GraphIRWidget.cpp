/*
 * Shows the IR stream as a grey picture with a double-click readout of the raw sample. On the
 * acquisition thread, OnFrameData checks the IR plane, samples the value at the last mapped click
 * pixel under m_sampleMutex, converts the plane to a grey pixmap and swaps it in under
 * m_imageMutex. It then queues sig_update_graph. The GUI slot counts the frame, refreshes the
 * readout and repaints the picture area, whose paint recomputes the fit that clicks are mapped
 * through. Attach and detach add or remove the OBSERVER_IR registration, guarded by m_bAttached.
 */
#include "GraphIRWidget.h"

#include "DeviceControl.h"
#include "GraphFrameItems.h"
#include "MicroIRBrightnessChange.h"
#include "ui_GraphIRWidget.h"

#include <QMouseEvent>

#include <algorithm>

namespace {
// The photo button saves the depth image, the depth point cloud and the IR picture together.
constexpr uint8_t kSaveMask = SAVE_MASK_DEPTH_IMAGE | SAVE_MASK_DEPTH_POINTCLOUD | SAVE_MASK_IR;
}  // namespace

GraphIRWidget::GraphIRWidget(QWidget* parent)
    : GraphWidgetBase(parent), ui(new Ui::GraphIRWidgetClass)
{
    ui->setupUi(this);
    m_nImageWidth = 640;
    m_nImageHeight = 480;
    setAttribute(Qt::WA_DeleteOnClose);
    ui->widget_time->hide();
    ui->widget_location->hide();
    // There is no close button of its own; slot_close_widget closes the view for its device.
    ui->btn_close->hide();
    Controls controls = ControlsOf(ui);
    controls.panels = {InfoPanelOf(ui, ui->view_widget)};
    controls.photoMask = kSaveMask;
    controls.photoContext = "GraphIRWidget";
    BindControls(std::move(controls));
    ui->view_widget->installEventFilter(this);
    connect(this, &GraphIRWidget::sig_update_graph, this, &GraphIRWidget::slot_update_graph,
            Qt::QueuedConnection);
    // The brightness window has no effect on the picture yet, so its button stays hidden. Were
    // it shown, each window would be owned by the view and deleted when closed.
    connect(ui->pushButton_changeLight, &QPushButton::clicked, this, [this] {
        auto* popup = new MicroIRBrightnessChange(this);
        popup->setWindowFlags(Qt::Window);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->show();
    });
    ui->pushButton_changeLight->hide();
}

GraphIRWidget::~GraphIRWidget()
{
    // Detach does nothing when not attached. Stopping the info timer afterwards keeps ticks from
    // reaching a view being destroyed.
    DetachFromFrameCenter();
    StopInfoTimer();
    delete ui;
}

void GraphIRWidget::AttachToFrameCenter()
{
    DeviceControl::GetInstance()->RegisterObserver(static_cast<uint32_t>(m_nDeviceId), OBSERVER_IR,
                                                   this);
    m_bAttached = true;
}

void GraphIRWidget::SetName(QString name)
{
    m_strName = std::move(name);
    ui->label->setText(QStringLiteral("IR_") + m_strName);
}

void GraphIRWidget::DetachFromFrameCenter()
{
    if (!m_bAttached)
        return;
    DeviceControl::GetInstance()->UnregisterObserver(static_cast<uint32_t>(m_nDeviceId),
                                                     OBSERVER_IR, this);
    m_bAttached = false;
}

namespace {

// Kept in 16 bits, so the loops below vectorise with plain SSE2.
inline uint16_t GreyOf(uint16_t sample)
{
    // Half the sample, capped at 255: 300 gives 150, while 600 gives 300 and so 255.
    const uint16_t half = static_cast<uint16_t>(sample >> 1);
    return half < 255 ? half : uint16_t(255);
}

}  // namespace

void GraphIRWidget::IrToGray(const uint16_t* samples, size_t count, uint8_t* out)
{
    // out must hold count bytes.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(GreyOf(samples[i]));
}

QPixmap GraphIRWidget::GreyPixmap(const uint16_t* samples, int width, int height)
{
    // Straight into the pixmap's own 32-bit format: one pass over the samples, and the pixmap
    // adopts the image without converting it again.
    QImage image(width, height, QImage::Format_RGB32);
    // Null when the image cannot be allocated; an empty pixmap is returned instead.
    if (image.isNull())
        return QPixmap();
    for (int y = 0; y < height; ++y) {
        const uint16_t* in = samples + size_t(y) * size_t(width);
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t g = GreyOf(in[x]);
            // Opaque alpha with grey in all three channels: g = 150 gives 0xff969696.
            out[x] = 0xff000000u | g | (g << 8) | (g << 16);
        }
    }
    return QPixmap::fromImage(std::move(image));
}

void GraphIRWidget::OnFrameData(const FrameSet& frameSet)
{
    // Nothing is read while paused.
    if (!m_bDisplaying.load())
        return;
    // Null unless the plane holds two bytes for every pixel its size claims.
    if (const FrameData* ir = GraphView::FindPlane(frameSet, FRAME_KIND_IR, sizeof(uint16_t))) {
        const int w = ir->width;
        const int h = ir->height;
        // Written outside the image lock; the GUI thread reads these with load().
        m_nImageWidth = w;
        m_nImageHeight = h;
        {
            std::lock_guard<std::mutex> lock(m_sampleMutex);
            // Samples the pixel the last click mapped to, for UpdateClickReadout.
            GraphView::ReadSample(ir->data, w, h, QPoint(m_nPixelX, m_nPixelY), &m_nClickValue);
        }
        QPixmap pixmap = GreyPixmap(static_cast<const uint16_t*>(ir->data), w, h);
        {
            std::lock_guard<std::mutex> lock(m_imageMutex);
            m_pixmap.swap(pixmap);
        }
        // The previous pixmap is released here, outside the lock.
    }
    // Armed for every displayed frame set, with or without an IR plane. Arm succeeds only when no
    // update is already queued, so at most one waits.
    if (m_graphUpdate.Arm())
        emit sig_update_graph();
}

void GraphIRWidget::slot_update_graph()
{
    // Take comes first, so a frame arriving during this slot can queue another update.
    m_graphUpdate.Take();
    if (!m_bDisplaying.load())
        return;
    ++m_nFrameCount;
    UpdateClickReadout();
    // Only the picture changes: repainting the whole tile (title, styled buttons) each frame
    // would cost the GUI thread several times more.
    ui->view_widget->update();
}

void GraphIRWidget::UpdateClickReadout()
{
    if (ui->widget_location->isHidden())
        return;
    QPoint pixel;
    // Uses the fit from the last paint; the readout is left unchanged when no pixel can be mapped.
    if (!GraphView::MapClickToPixel(m_ptClick, ui->widget_title->height(), m_fit,
                                    m_nImageWidth.load(), m_nImageHeight.load(), &pixel))
        return;
    int value = 0;
    {
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        m_nPixelX = pixel.x();
        m_nPixelY = pixel.y();
        value = m_nClickValue;
    }
    ui->label_location_content->setText(QStringLiteral("%1x%2").arg(pixel.x()).arg(pixel.y()));
    // The distance text is set only for pixels with both coordinates at least 1.
    if (pixel.x() >= 1 && pixel.y() >= 1)
        ui->label_distance_content->setText(QStringLiteral("%1 LSB").arg(value));
}

bool GraphIRWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->view_widget && e->type() == QEvent::Paint)
        PaintImageArea();
    return GraphWidgetBase::eventFilter(watched, e);
}

void GraphIRWidget::PaintImageArea()
{
    const int w = m_nImageWidth.load();
    const int h = m_nImageHeight.load();
    // Without a known picture size, the previous fit is kept.
    if (w > 0 && h > 0)
        m_fit = GraphView::ComputeFit(ui->view_widget->size(), w, h);
    std::lock_guard<std::mutex> lock(m_imageMutex);
    GraphView::PaintFitted(ui->view_widget, m_pixmap, m_fit);
}

void GraphIRWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->pos();
    const int titleH = ui->widget_title->height();
    // A click outside the fitted picture, or in the title or bottom bars, hides the readout.
    if (!GraphView::IsInsideImage(pos, titleH, ui->widget->y(), m_fit)) {
        ui->widget_location->hide();
        return;
    }
    m_ptClick = pos;
    ui->widget_location->move(GraphView::PlacePopup(pos, titleH, ui->widget_location->size(),
                                                    ui->view_widget->size(), ui->widget->height()));
    ui->widget_location->show();
}

void GraphIRWidget::ResetExpand()
{
    ResetExpandTile(ui->btn_expend);
}

void GraphIRWidget::slot_close_widget(int id, GraphType)
{
    // Only close requests for this view's device act; the graph type is not checked.
    if (id != m_nDeviceId)
        return;
    DetachFromFrameCenter();
    close();
}

bool GraphIRWidget::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // retranslateUi restores the form's title text, so the name is added again.
        ui->label->setText(QStringLiteral("IR_") + m_strName);
    }
    return GraphWidgetBase::event(e);
}
