// GraphRGBWidget: the colour view of one device, in one of three variants chosen once by
// AttachToFrameCenter (the observer type it registers under):
//   4  the RGB stream's picture (FrameKind 5); close button shown; photo mask 8 (RGB).
//   7  the RGB picture of an RGB-D stream (FrameKind 9) with a click readout of the aligned depth
//      (FrameKind 6) and its 15-sample deviation; clicks are exchanged with the RGB-D view as
//      image pixels; photo mask 64.
//   8  as 7's picture, with the AI detection boxes of FrameKind 10 and their centre depths drawn
//      on the view's own copy; photo mask 64 (the RGB image of the RGB-D path that this stream
//      delivers).
//
// Source file: GraphRGBWidget.cpp; form GraphRGBWidget.ui (GraphRGBWidgetClass); the overlay in
// DetectionOverlay.h. The info line, pause, photo and expand buttons are the base's
// (GraphWidgetBase.h).
//
// Threads
// - OnFrameData: the device's acquisition thread, with FrameDataCenter's mutex held. It builds the
//   pixmap (the one copy of the frame), publishes it under m_imageMutex, reads the clicked depth
//   under m_sampleMutex (one lock at a time) and emits the queued sig_update_graph by the base's
//   hand-off rule (at most one waiting, the slot shows the newest picture).
// - Everything else: the GUI thread, including the sync slot (direct connections between views).
// - The info tick runs on the timer thread and only emits sig_hvtimer (base class).
// Lifetime: closing deletes the view (WA_DeleteOnClose). The destructor detaches from
// FrameDataCenter and stops the info timer first.
#pragma once

#include "GraphViewCommon.h"
#include "GraphWidgetBase.h"

#include <QPixmap>
#include <QPoint>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Ui {
class GraphRGBWidgetClass;
}

class GraphRGBWidget : public GraphWidgetBase {
    Q_OBJECT

public:
    explicit GraphRGBWidget(QWidget* parent);
    ~GraphRGBWidget() override;

    // 4, 7 or 8: becomes the variant and the observer type, and the view registers under it
    // (7 and 8 also hide the close button). Any other value changes nothing.
    void AttachToFrameCenter(int type);
    // Title: "RGBD_" (rgbd) or "RGB_", followed by `name`.
    void SetName(QString name, bool rgbd);

    void DetachFromFrameCenter() override;
    void ResetExpand() override;
    void OnFrameData(const FrameSet& frameSet) override;

    int Mode() const { return m_nMode.load(); }
    // The photo request's mask of the current variant.
    uint8_t PhotoMask() const override;

signals:
    void sig_update_graph();
    void sig_sync_save_photo();
    // Variant 7: the clicked image pixel, or GraphView::kNoPixel for a click beside the picture
    // or before the first one.
    void sig_rgb_click_point_sync(QPoint ptRGBDSync);

public slots:
    // An image pixel clicked in the RGB-D view, where the marker is drawn; a point outside the
    // image (GraphView::kNoPixel) puts it out of sight.
    void slot_rgbd_click_point_sync(QPoint ptRGBDSync);

private slots:
    void slot_update_graph();
    void on_btn_close_clicked();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Where the sync marker stands: never set (black, at the area's corner), cleared by a click
    // beside the RGB-D picture (out of sight), or on an image pixel.
    enum class SyncMarker { Unset, Cleared, Pixel };

    void PublishPicture(const FrameData& rgb, const FrameSet& frameSet, bool overlay);
    void UpdateClickStatistics();
    void PaintImageArea();

    Ui::GraphRGBWidgetClass* ui;
    QPixmap m_pixmap;  // under m_imageMutex
    SyncMarker m_syncMarker = SyncMarker::Unset;
    QPoint m_ptSyncPixel;  // image pixel of the marker (SyncMarker::Pixel)
    bool m_bAttached = false;
    std::mutex m_imageMutex;
    std::atomic<int> m_nMode{4};
    QString m_strTitlePrefix = QStringLiteral("RGB_");
    std::mutex m_sampleMutex;  // guards m_nDepthValue, m_nPixelX, m_nPixelY
    std::vector<int> m_vecDepthWindow;
    int m_nDepthValue = 0;
    int m_nPixelX = 0;
    int m_nPixelY = 0;
    QPoint m_ptLastPixel;
    GraphView::FitRect m_fit;  // fit of the last paint with a picture
    QPoint m_ptClick;
};
