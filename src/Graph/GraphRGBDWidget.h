// GraphRGBDWidget: the view of an RGB-D stream (RGBD, RGBDAI) with two pages.
//   2D (observer type 5): the colour-mapped depth aligned to the RGB image (FrameKind 7), with a
//      click readout of the aligned depth (FrameKind 6) and its 15-sample deviation; clicks are
//      exchanged with the stream's RGB view as image pixels, each side mapping them through its
//      own fit rectangle.
//   3D (observer type 6): the RGB-coloured point cloud (FrameKind 8) in an HVOpenGLWidget.
// The title reads "Depth_" or "RGBD_" with the serial, by page. No close button: the view
// container detaches and closes it.
//
// Source file: GraphRGBDWidget.cpp; form GraphRGBDWidget.ui (GraphRGBDWidgetClass).
//
// Threads
// - OnFrameData: the device's acquisition thread, with FrameDataCenter's mutex held. Three locks,
//   never nested: m_imageMutex (the 2D pixmap), m_sampleMutex (clicked pixel and its depth),
//   m_pointsMutex (the point buffer). It emits only queued signals. A cloud's update signal is
//   emitted only when the previous one has been handled: each handling uploads the whole cloud to
//   the renderer, so clouds queued behind a slow GUI thread would each cost an upload of which
//   only the last is ever drawn; the GUI thread takes the newest cloud when it gets there.
// - Everything else: the GUI thread. slot_update_point_cloud hands the buffer to the renderer
//   under m_pointsMutex (lock order: m_pointsMutex, then the renderer's own mutex).
// - The info tick runs on the timer thread and only emits sig_hvtimer (base class).
// Lifetime: closing deletes the view (WA_DeleteOnClose). The destructor detaches from
// FrameDataCenter and stops the info timer first; the view owns its point buffer.
#pragma once

#include "GraphViewCommon.h"
#include "GraphWidgetBase.h"

#include <QPixmap>
#include <QPoint>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Ui {
class GraphRGBDWidgetClass;
}

class GraphRGBDWidget : public GraphWidgetBase {
    Q_OBJECT

public:
    explicit GraphRGBDWidget(QWidget* parent);
    ~GraphRGBDWidget() override;

    void SetDeviceId(int id);
    // Registers the view under observer type 5 (the 2D page it starts on).
    void AttachToFrameCenter();
    // Title "Depth_" (2D page) or "RGBD_" (3D page) followed by `name`.
    void SetName(QString name);

    void DetachFromFrameCenter() override;
    void ToggleExpand() override;
    void ResetExpand() override;
    void OnFrameData(const FrameSet& frameSet) override;

    int Mode() const { return m_nMode.load(); }
    // Points the buffer holds room for (tests watch its reuse).
    int PointCapacity();

    static constexpr uint8_t kPhotoMask = 16 | 32 | 64;  // RGB-D image, cloud, RGB image

signals:
    void sig_update_graph();
    void sig_update_point_cloud();
    // The clicked image pixel of the 2D page, or GraphView::kNoPixel for a click beside the
    // picture or before the first one.
    void sig_rgbd_click_point_sync(QPoint ptRGBDSync);
    void sig_sync_save_photo();
    void sig_reset_color_bar();
    void sig_is_receivce(bool bReceive);

public slots:
    void OnSlotHVTimer() override;
    // An image pixel clicked in the RGB view, where the marker is drawn; a point outside the
    // image (GraphView::kNoPixel) puts it out of sight.
    void slot_rgb_click_point_sync(QPoint ptRGBDSync);

private slots:
    void on_btn_2d_clicked();
    void on_btn_3d_clicked();
    void on_btn_see_clicked();
    void on_btn_start_clicked();
    void on_btn_photo_clicked();
    void on_btn_info_clicked();
    void on_btn_expend_clicked();
    void slot_update_graph();
    void slot_update_point_cloud();
    void slot_reset_color_bar();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class SyncMarker { Unset, Cleared, Pixel };

    QString TitleText() const;
    void UpdateClickStatistics();
    void Paint2DPage();
    void Fit3DPage();
    void PlaceColorBars();
    void SwitchObserverType(int from, int to);

    Ui::GraphRGBDWidgetClass* ui;
    int m_nDeviceId = -1;
    bool m_bAttached = false;
    std::atomic<bool> m_bDisplaying{true};
    QPixmap m_pixmap;  // under m_imageMutex
    std::atomic<int> m_nMode{5};
    std::atomic<int> m_nFrameCount{0};
    std::atomic<int> m_nImageWidth{0};
    std::atomic<int> m_nImageHeight{0};
    std::mutex m_imageMutex;
    std::mutex m_sampleMutex;  // guards m_nDepthValue, m_nPixelX, m_nPixelY
    bool m_b3DPage = false;
    QPoint m_ptClick;
    int m_nDepthValue = 0;
    int m_nPixelX = 0;
    int m_nPixelY = 0;
    QPoint m_ptLastPixel;
    std::vector<int> m_vecDepthWindow;
    std::mutex m_pointsMutex;  // guards the three point members below
    GraphView::FitRect m_fit;
    SyncMarker m_syncMarker = SyncMarker::Unset;
    QPoint m_ptSyncPixel;
    std::unique_ptr<float[]> m_pPoints;
    int m_nPointCapacity = 0;
    int m_nPointCount = 0;
    std::atomic<bool> m_bPclInfoShown{false};   // widget_time_pcl shown; read by OnFrameData
    std::atomic<bool> m_bPointsPending{false};  // a sig_update_point_cloud waits in the queue
};
