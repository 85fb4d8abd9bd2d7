// GraphIRWidget: the IR (amplitude) view of one device, a grey picture of FrameKind 4.
//
// Samples are reduced to 8 bits (s / 2, saturating at 255), so raw values 0..510 span the grey
// ramp. A left click on the picture opens a readout with the pixel and its raw value in LSB,
// refreshed with every displayed frame. No pages, colour bar, time stamp or close button: the
// view container detaches and closes it.
//
// Source file: GraphIRWidget.cpp; form GraphIRWidget.ui (GraphIRWidgetClass). The info line,
// pause, photo and expand buttons are the base's (GraphWidgetBase.h).
//
// Threads
// - OnFrameData: the device's acquisition thread, with FrameDataCenter's mutex held. It builds
//   the grey picture there (straight into the pixmap's pixels), takes m_sampleMutex to read the
//   clicked sample and m_imageMutex to publish the pixmap (never both at once), then emits the
//   queued sig_update_graph by the base's hand-off rule (at most one waiting). While paused it
//   touches nothing.
// - Everything else: the GUI thread. The paint of view_widget reads m_pixmap under m_imageMutex.
// - The info timer's tick runs on the timer thread and only emits sig_hvtimer (base class).
// Lifetime: closing deletes the view (WA_DeleteOnClose). The destructor detaches from
// FrameDataCenter and stops the info timer first, so no frame and no tick reaches a dying view.
#pragma once

#include "GraphType.h"
#include "GraphViewCommon.h"
#include "GraphWidgetBase.h"

#include <QPixmap>
#include <QPoint>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Ui {
class GraphIRWidgetClass;
}

class GraphIRWidget : public GraphWidgetBase {
    Q_OBJECT

public:
    explicit GraphIRWidget(QWidget* parent);
    ~GraphIRWidget() override;

    // Registers the view with the controller's FrameDataCenter under observer type 3.
    void AttachToFrameCenter();
    // Title "IR_" followed by `name`.
    void SetName(QString name);

    void DetachFromFrameCenter() override;
    void ResetExpand() override;
    void OnFrameData(const FrameSet& frameSet) override;

    // Raw IR sample to grey: s / 2, 255 from 510 up. `out` holds `count` bytes.
    static void IrToGray(const uint16_t* samples, size_t count, uint8_t* out);
    // The picture of width x height packed samples, grey by the same rule. Any thread where the
    // platform allows threaded pixmaps.
    static QPixmap GreyPixmap(const uint16_t* samples, int width, int height);

signals:
    void sig_update_graph();
    void sig_sync_save_photo();

public slots:
    void slot_close_widget(int, GraphType);

private slots:
    void slot_update_graph();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void UpdateClickReadout();
    void PaintImageArea();

    Ui::GraphIRWidgetClass* ui;
    bool m_bAttached = false;
    GraphView::FitRect m_fit;  // fit of the last paint of view_widget
    QPixmap m_pixmap;
    std::mutex m_imageMutex;  // guards m_pixmap
    QPoint m_ptClick;
    int m_nPixelX = 0;  // m_nPixelX, m_nPixelY, m_nClickValue: under m_sampleMutex
    int m_nPixelY = 0;
    int m_nClickValue = 0;
    std::mutex m_sampleMutex;
};
