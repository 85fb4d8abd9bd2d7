// GraphWidgetBase: the frameless tile every stream view is built on, with what all four views
// share: the frame hand-off to the GUI thread and the info line, pause, photo and expand controls.
//
// How a view uses it
// - Derive publicly (QWidget first, IFrameDataObserver second), pass the parent, implement
//   ResetExpand, override OnFrameData, DetachFromFrameCenter and mouseDoubleClickEvent (the
//   base's left press calls it, which is how a single click places the readout popup).
// - Shared controls: after setupUi, call BindControls with the form's btn_start, btn_photo,
//   btn_expend and btn_info and the info line's panel (one per page). The form's by-name wiring
//   connects the buttons to the base's on_btn_start_clicked, on_btn_photo_clicked,
//   on_btn_expend_clicked and on_btn_info_clicked; the views declare no slots of those names.
//   The base then pauses and resumes (m_bDisplaying), asks for a photo with PhotoMask(), expands
//   and restores (ToggleExpand), opens and closes the info line, fills it once a second from
//   m_nFrameCount and the image size (OnSlotHVTimer) and keeps it at the bottom of its page.
//   A view with pages says which panel belongs to the page shown (CurrentInfoPanel).
// - Frame hand-off (see PendingUpdate): OnFrameData stores the newest frame under the view's own
//   mutex, then emits the queued update signal only when Arm() says none is waiting; the slot
//   calls Take() before it reads what the frame callback stored. So at most one update per kind
//   is ever queued for a view, and a GUI thread that falls behind shows the newest frame when it
//   gets there instead of working through every frame it missed.
// - Frame items are read only through the checked helpers of GraphFrameItems.h.
// - Destructor of the view: call DetachFromFrameCenter() and StopInfoTimer() first (both are
//   idempotent), so no frame and no tick reaches a half-destroyed view. The base destructor stops
//   the timer again, which is harmless.
//
// Threads: everything here runs on the GUI thread, except OnFrameData (acquisition thread, with
// FrameDataCenter's mutex held), OnTimerTick (the timer scheduler thread, emits only) and the
// atomics the frame callback reads or writes (m_bDisplaying, m_nFrameCount, the image size, the
// pending flags, IsInfoPanelShown).
//
// Ownership: a tile belongs to its Qt parent (the container's view area); views set
// Qt::WA_DeleteOnClose, so close() deletes them through the event loop (never delete this).
#pragma once

#include "FrameDataCenter.h"
#include "HVTimer.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QLabel;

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

    // The device whose frames the view shows (-1 until set). GUI thread.
    void SetDeviceId(int id) { m_nDeviceId = id; }

    // Unregister from FrameDataCenter for the view's device and current type. Base: nothing.
    virtual void DetachFromFrameCenter() {}
    // Expand over the parent or restore, with the bound expand button (BindControls); nothing
    // while no controls are bound.
    virtual void ToggleExpand();
    // Expand button back to "expand", m_bExpanded and m_bFillsContainer cleared; no geometry
    // change, no signal.
    virtual void ResetExpand() = 0;

    // Acquisition thread. Base: nothing.
    void OnFrameData(const FrameSet& frameSet) override;

    // Edge code under the pointer (bits: 1 top, 2 bottom, 4 left, 8 right); for tests and views.
    int EdgeCode() const { return m_nEdge; }

public slots:
    // Once a second while the info line is open (queued from the timer thread): while displaying,
    // the frames counted since the last tick, the image size and the time go into the labels of
    // the current page's panel, and the count restarts. Paused, the labels keep their texts; the
    // count restarts only in views bound with restartCountAlways.
    virtual void OnSlotHVTimer();

signals:
    void sig_break_layout();
    void sig_hide_other_widget();
    void sig_reset_viewer_layout();
    void sig_update_viewer_container_widgetlist(GraphWidgetBase*);
    void sig_hvtimer();

protected:
    // ---- frame hand-off ----------------------------------------------------------------------

    // One kind of update (a picture, a cloud, a time stamp) that the frame callback hands to the
    // GUI thread through a queued signal, with at most one such signal waiting at a time.
    //   acquisition thread:  store the frame under the view's mutex; if (u.Arm()) emit sig();
    //   GUI thread (slot):   u.Take(); then read what was stored, under the same mutex.
    // A frame stored after Take() arms it again, so the last frame is never left unshown; frames
    // stored while the signal waits only replace what the slot will read (the newest one wins).
    class PendingUpdate {
    public:
        // True when no update of this kind was waiting: the caller emits its signal.
        bool Arm() noexcept { return !m_bPending.exchange(true); }
        // The GUI thread takes the update; call before reading the stored frame.
        void Take() noexcept { m_bPending.store(false); }
        bool IsPending() const noexcept { return m_bPending.load(); }

    private:
        std::atomic<bool> m_bPending{false};
    };

    // ---- shared controls ---------------------------------------------------------------------

    // One panel of the info line: shown at the bottom of `page`, its three content labels.
    struct InfoPanel {
        QWidget* line = nullptr;
        QWidget* page = nullptr;
        QLabel* fps = nullptr;
        QLabel* resolution = nullptr;
        QLabel* time = nullptr;
        bool raise = false;  // raised when shown (a panel the form puts below the renderer)
    };
    struct Controls {
        QAbstractButton* start = nullptr;   // btn_start
        QAbstractButton* photo = nullptr;   // btn_photo
        QAbstractButton* expend = nullptr;  // btn_expend
        QAbstractButton* info = nullptr;    // btn_info
        std::vector<InfoPanel> panels;      // in the order CurrentInfoPanel counts them
        uint8_t photoMask = 0;              // PhotoMask() unless the view overrides it
        const char* photoContext = "";      // translation context of the photo boxes
        bool expandFillsContainer = false;  // expanding also sets m_bFillsContainer
        bool expandHidesOthers = false;     // expanding also emits sig_hide_other_widget
        // Every click of btn_info and every tick restarts the count, paused or not; otherwise
        // only opening the line and a displayed tick do.
        bool restartCountAlways = false;
    };
    // The buttons and panels every view form names alike: the four buttons, the info line of
    // `page`, and the 3D page's own info line of the views that have one.
    template <typename Form>
    static Controls ControlsOf(const Form* ui)
    {
        Controls controls;
        controls.start = ui->btn_start;
        controls.photo = ui->btn_photo;
        controls.expend = ui->btn_expend;
        controls.info = ui->btn_info;
        return controls;
    }
    template <typename Form>
    static InfoPanel InfoPanelOf(const Form* ui, QWidget* page)
    {
        InfoPanel panel;
        panel.line = ui->widget_time;
        panel.page = page;
        panel.fps = ui->label_fps_content;
        panel.resolution = ui->label_frame_content;
        panel.time = ui->label_time_content;
        return panel;
    }
    template <typename Form>
    static InfoPanel CloudInfoPanelOf(const Form* ui)
    {
        InfoPanel panel;
        panel.line = ui->widget_time_pcl;
        panel.page = ui->page_3d;
        panel.fps = ui->label_fps_content_pcl;
        panel.resolution = ui->label_frame_content_pcl;
        panel.time = ui->label_time_content_pcl;
        panel.raise = true;
        return panel;
    }
    // Once, from the view's constructor after setupUi.
    void BindControls(Controls controls);
    // The save mask of the photo button.
    virtual uint8_t PhotoMask() const { return m_controls.photoMask; }
    // Index into Controls::panels of the panel that belongs to the page shown.
    virtual int CurrentInfoPanel() const { return 0; }
    // Whether panel `index` shows; any thread.
    bool IsInfoPanelShown(int index) const { return m_nShownPanel.load() == index; }

protected slots:
    // Wired by name by the views' forms.
    void on_btn_start_clicked();
    void on_btn_photo_clicked();
    void on_btn_expend_clicked();
    void on_btn_info_clicked();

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
    // Keeps a shown info panel at the bottom of its page.
    void resizeEvent(QResizeEvent* event) override;

    int m_nDeviceId = -1;
    std::atomic<bool> m_bDisplaying{true};  // false while paused (GUI thread writes)
    std::atomic<int> m_nFrameCount{0};      // frames counted since the last info tick
    std::atomic<int> m_nImageWidth{0};      // size of the latest picture (frame callback writes)
    std::atomic<int> m_nImageHeight{0};
    PendingUpdate m_graphUpdate;  // sig_update_graph of every view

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

private:
    void HideInfoPanels();

    Controls m_controls;
    std::atomic<int> m_nShownPanel{-1};  // index of the info panel shown, -1 none
};
