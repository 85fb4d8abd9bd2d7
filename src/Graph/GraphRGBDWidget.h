// GraphRGBDWidget: the view of an RGB-D stream (RGBD, RGBDAI) with two pages.
//   2D (observer type 5): the colour-mapped depth aligned to the RGB image (FrameKind 7), with a
//      click readout of the aligned depth (FrameKind 6) and its 15-sample deviation; clicks are
//      exchanged with the stream's RGB view as image pixels, each side mapping them through its
//      own fit rectangle.
//   3D (observer type 6): the RGB-coloured point cloud (FrameKind 8) in an HVOpenGLWidget.
// The title reads "Depth_" or "RGBD_" with the serial, by page. No close button: the view
// container detaches and closes it.
//
// Source file: GraphRGBDWidget.cpp; form GraphRGBDWidget.ui (GraphRGBDWidgetClass). The info
// line, pause, photo and expand buttons are the base's (GraphWidgetBase.h).
//
// Threads
// - OnFrameData: the device's acquisition thread, with FrameDataCenter's mutex held. Three locks,
//   never nested: m_imageMutex (the 2D pixmap), m_sampleMutex (clicked pixel and its depth),
//   m_pointsMutex (the point buffer). It emits only queued signals, by the base's hand-off rule:
//   at most one picture and one cloud update wait at a time, so a slow GUI thread shows and
//   uploads only the newest of the frames it missed.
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

    // Registers the view under observer type 5 (the 2D page it starts on).
    void AttachToFrameCenter();
    // Title "Depth_" (2D page) or "RGBD_" (3D page) followed by `name`.
    void SetName(QString name);

    void DetachFromFrameCenter() override;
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
    // An image pixel clicked in the RGB view, where the marker is drawn; a point outside the
    // image (GraphView::kNoPixel) puts it out of sight.
    void slot_rgb_click_point_sync(QPoint ptRGBDSync);

private slots:
    void on_btn_2d_clicked();
    void on_btn_3d_clicked();
    void on_btn_see_clicked();
    void slot_update_graph();
    void slot_update_point_cloud();
    void slot_reset_color_bar();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Panel 0 is the 2D page's info line, panel 1 the 3D page's.
    int CurrentInfoPanel() const override;

private:
    enum class SyncMarker { Unset, Cleared, Pixel };

    QString TitleText() const;
    void UpdateClickStatistics();
    void Paint2DPage();
    void Fit3DPage();
    void PlaceColorBars();
    void SwitchObserverType(int from, int to);

    Ui::GraphRGBDWidgetClass* ui;
    bool m_bAttached = false;
    QPixmap m_pixmap;  // under m_imageMutex
    std::atomic<int> m_nMode{5};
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
    PendingUpdate m_pointsUpdate;  // sig_update_point_cloud
};
