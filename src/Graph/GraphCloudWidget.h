// GraphCloudWidget: the depth view. Its 2D page shows the colour-mapped depth image with a click
// readout (depth in mm and its standard deviation over the last samples); its 3D page shows the
// depth point cloud in HVOpenGLWidget.
//
// Source files: GraphCloudWidget.cpp (everything), GraphCloudWidget.ui (the form
// GraphCloudWidgetClass). Shared mechanics: GraphViewCommon.h; tile behaviour, frame hand-off and
// the info line, pause, photo and expand buttons: GraphWidgetBase.h.
//
// Threads
// - GUI thread: construction, destruction, every slot and event handler.
// - Acquisition thread: OnFrameData, with FrameDataCenter's mutex held. It reads the frame items
//   through the checked helpers of GraphFrameItems.h (an item smaller than its size fields claim
//   is refused), builds the 2D pixmap or copies the points, stores them under one view mutex at a
//   time, and emits queued signals by the base's hand-off rule (at most one waiting per kind:
//   picture, cloud, time stamp), so a slow GUI thread shows the newest frame when it gets there.
// - Timer thread: the info tick (GraphWidgetBase::OnTimerTick), forwarded queued.
//
// Mutexes (never two at a time, never while calling into the GUI)
// - m_imageMutex: m_pixmap and the image size taken with it.
// - m_sampleMutex: m_nPixelX, m_nPixelY, m_nDepthValue.
// - m_pointsMutex: m_pPoints, m_nPointCapacity, m_nPointCount (then HVOpenGLWidget's own mutex).
//
// Lifetime: created by the view container, attached with AttachToFrameCenter, ended by
// DetachFromFrameCenter + close() (Qt::WA_DeleteOnClose). The destructor detaches again and stops
// the info timer, waiting for a tick under way, so no frame or tick reaches a destroyed view.
#pragma once

#include "GraphWidgetBase.h"

#include <QPixmap>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Ui {
class GraphCloudWidgetClass;
}

class GraphCloudWidget : public GraphWidgetBase {
    Q_OBJECT
public:
    explicit GraphCloudWidget(QWidget* parent = nullptr);
    ~GraphCloudWidget() override;

    // Registers under observer type 1 (the 2D page the view starts on).
    void AttachToFrameCenter();
    void SetName(QString name);

    void DetachFromFrameCenter() override;
    void ResetExpand() override;

    void OnFrameData(const FrameSet& frameSet) override;

    static constexpr uint8_t kSaveMask = 7;  // depth image, depth point cloud, IR

signals:
    void sig_update_graph();
    void sig_update_point_cloud();
    void sig_rgbd_click_point_sync(QPoint ptRGBDSync);
    void sig_close_widget(QVariantList);
    void sig_sync_save_photo();
    void sig_reset_color_bar();
    void sig_update_time_stamp(qlonglong time_stamp);

private slots:
    void on_btn_close_clicked();
    void on_btn_2d_clicked();
    void on_btn_3d_clicked();
    void on_btn_see_clicked();
    void slot_update_graph();
    void slot_update_point_cloud();
    void slot_click_point_sync(QPoint ptRGBDSync);
    void slot_reset_color_bar();
    void slot_update_time_stamp(qlonglong time_stamp);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Panel 0 is the 2D page's info line, panel 1 the 3D page's.
    int CurrentInfoPanel() const override;

private:
    void HidePopups();
    void InitCloudPage();
    void UpdateClickStatistics();
    void PaintImageArea();
    void FitCloudPage();
    void SwitchObserver(int from, int to);
    // The stream call a close of a non-current device needs; false when it failed (logged).
    bool AdjustStreamForClose(int streamType);

    Ui::GraphCloudWidgetClass* ui = nullptr;
    std::atomic<int> m_nMode{1};  // observer type: 1 on the 2D page, 2 on the 3D page
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    int m_nFitWidth = 0;
    int m_nFitHeight = 0;
    QPixmap m_pixmap;
    std::mutex m_imageMutex;
    QPoint m_ptClick;
    int m_nPixelX = 0;
    int m_nPixelY = 0;
    int m_nDepthValue = 0;
    std::mutex m_sampleMutex;
    QPoint m_ptLastPixel;
    std::vector<int> m_vecDepthWindow;

    std::mutex m_pointsMutex;
    std::unique_ptr<float[]> m_pPoints;
    int m_nPointCapacity = 0;
    int m_nPointCount = 0;
    int m_nShowTimerId = 0;

    bool m_bRegistered = false;    // some observer type is registered (GUI thread)
    PendingUpdate m_pointsUpdate;  // sig_update_point_cloud
    PendingUpdate m_stampUpdate;   // sig_update_time_stamp
    std::atomic<long long> m_llLatestStamp{0};
};
