// GraphWidgetBase: the frameless tile every stream view is built on.
//
// How a view uses it
// - Derive publicly (QWidget first, IFrameDataObserver second), pass the parent, implement
//   ResetExpand, override OnFrameData, DetachFromFrameCenter, OnSlotHVTimer, ToggleExpand and
//   mouseDoubleClickEvent (the base's left press calls it, which is how a single click places the
//   readout popup).
// - Expand/restore: call ToggleExpandTile / ResetExpandTile with the view's expand button.
// - Info line: StartInfoTimer() when the panel opens, StopInfoTimer() when it closes; each tick
//   arrives queued on the GUI thread in OnSlotHVTimer.
// - Destructor of the view: call DetachFromFrameCenter() and StopInfoTimer() first (both are
//   idempotent), so no frame and no tick reaches a half-destroyed view. The base destructor stops
//   the timer again, which is harmless.
//
// Threads: everything here runs on the GUI thread, except OnFrameData (acquisition thread, with
// FrameDataCenter's mutex held) and OnTimerTick (the timer scheduler thread, emits only).
//
// Ownership: a tile belongs to its Qt parent (the container's view area); views set
// Qt::WA_DeleteOnClose, so close() deletes them through the event loop (never delete this).
#pragma once

#include "FrameDataCenter.h"
#include "HVTimer.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QAbstractButton;

class GraphWidgetBase : public QWidget, public IFrameDataObserver {
    Q_OBJECT
public:
    explicit GraphWidgetBase(QWidget* parent);
    ~GraphWidgetBase() override;

    // Serial text of the device (SetName of the views); the container finds views by it.
    QString m_strName;
    // The tile covers its parent (between an expand and the next restore or ResetExpand).
    bool m_bExpanded = false;
    // Set with m_bExpanded by the depth view only; cleared by ResetExpand, restore and every
    // mouse move with the left button held.
    bool m_bFillsContainer = false;

    // Unregister from FrameDataCenter for the view's device and current type. Base: nothing.
    virtual void DetachFromFrameCenter() {}
    // Expand over the parent or restore. Base: nothing.
    virtual void ToggleExpand() {}
    // Expand button back to "expand", m_bExpanded and m_bFillsContainer cleared; no geometry
    // change, no signal.
    virtual void ResetExpand() = 0;

    // Acquisition thread. Base: nothing.
    void OnFrameData(const FrameSet& frameSet) override;

    // Edge code under the pointer (bits: 1 top, 2 bottom, 4 left, 8 right); for tests and views.
    int EdgeCode() const { return m_nEdge; }

public slots:
    // Refresh the info line, once a second while it is open. Base: nothing.
    virtual void OnSlotHVTimer() {}

signals:
    void sig_break_layout();
    void sig_hide_other_widget();
    void sig_reset_viewer_layout();
    void sig_update_viewer_container_widgetlist(GraphWidgetBase*);
    void sig_hvtimer();

protected:
    // Timer thread: forwards the tick to the GUI thread (queued to OnSlotHVTimer).
    void OnTimerTick();
    // Starts the 1000 ms info tick. GUI thread.
    void StartInfoTimer();
    // Stops the info tick and waits for a tick under way, so none arrives afterwards (GUI thread).
    void StopInfoTimer();

    // Shared expand/restore. Expanding remembers the size, covers the parent at (0, 0), raises the
    // tile, shows the "restore" icon, sets m_bExpanded (and m_bFillsContainer when
    // `fillsContainer`) and emits sig_break_layout (then sig_hide_other_widget when `hideOthers`).
    // Restoring returns to (0, 0) with the remembered size, raises the tile, shows the "expand"
    // icon, clears both flags and emits sig_reset_viewer_layout.
    void ToggleExpandTile(QAbstractButton* btnExpend, bool fillsContainer, bool hideOthers);
    void ResetExpandTile(QAbstractButton* btnExpend);

    void UpdateEdgeCursor();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;

    HVTimer m_infoTimer;
    QPoint m_ptPressGlobal;
    int m_nPressLeft = 0;
    int m_nPressRight = 0;  // exclusive
    int m_nPressTop = 0;
    int m_nPressBottom = 0;  // exclusive
    QPoint m_ptDragOffset;
    int m_nEdgeWidth = 4;
    int m_nEdge = 0;
    bool m_bMoving = false;
    int m_nNormalWidth = 0;  // size before the last expand
    int m_nNormalHeight = 0;

    static constexpr int kMoveBand = 30;  // top and bottom bands that move the tile
    static constexpr double kInfoIntervalMs = 1000.0;
};
