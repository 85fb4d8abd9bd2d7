/*
 * Shared tile behaviour for the stream views. The tile is a frameless child widget that can be
 * dragged by its top or bottom band, resized by its edges, and expanded over its parent and
 * restored. It also runs the pause, photo and info buttons, wired through the Controls bundle that
 * BindControls stores. The info tick only emits sig_hvtimer, and the queued connection made in the
 * constructor moves the label update to the widget's thread, where OnSlotHVTimer writes the frame
 * count of the elapsed tick and resets it. Layout changes are reported outward through signals:
 * sig_break_layout when the tile leaves its slot, sig_reset_viewer_layout on restore, and
 * sig_hide_other_widget on an expand that hides the others.
 */
#include "GraphWidgetBase.h"

#include "GraphViewCommon.h"

#include <QAbstractButton>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

GraphWidgetBase::GraphWidgetBase(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(100, 200);
    setMouseTracking(true);
    // Frameless but still a child widget: the tile lives inside the container's view area.
    setWindowFlags(Qt::FramelessWindowHint);
    m_nEdgeWidth = 4;
    m_nEdge = 0;
    // Queued, so OnSlotHVTimer runs on the thread that owns this widget whatever thread emits the
    // signal.
    connect(this, &GraphWidgetBase::sig_hvtimer, this, &GraphWidgetBase::OnSlotHVTimer,
            Qt::QueuedConnection);
}

GraphWidgetBase::~GraphWidgetBase()
{
    // Views stop the timer in their own destructor already; stopping again is a no-op.
    StopInfoTimer();
}

// The default ignores frames; views override it.
void GraphWidgetBase::OnFrameData(const FrameSet& /*frameSet*/) {}

void GraphWidgetBase::OnTimerTick()
{
    emit sig_hvtimer();
}

void GraphWidgetBase::StartInfoTimer()
{
    // The lambda captures this, so the timer has to be stopped before the object goes away; both
    // destructors stop it.
    m_infoTimer.Start(kInfoIntervalMs, [this] { OnTimerTick(); });
}

void GraphWidgetBase::StopInfoTimer()
{
    m_infoTimer.Stop();
}

void GraphWidgetBase::BindControls(Controls controls)
{
    m_controls = std::move(controls);
}

void GraphWidgetBase::on_btn_start_clicked()
{
    if (m_controls.start)
        GraphView::TogglePause(m_bDisplaying, m_controls.start);
}

void GraphWidgetBase::on_btn_photo_clicked()
{
    // PhotoMask is virtual, so each view supplies its own mask.
    GraphView::RequestPhoto(m_nDeviceId, PhotoMask(), m_controls.photoContext, this);
}

void GraphWidgetBase::on_btn_expend_clicked()
{
    ToggleExpand();
}

void GraphWidgetBase::ToggleExpand()
{
    if (m_controls.expend)
        ToggleExpandTile(m_controls.expend, m_controls.expandFillsContainer,
                         m_controls.expandHidesOthers);
}

void GraphWidgetBase::HideInfoPanels()
{
    for (const InfoPanel& panel : m_controls.panels)
        panel.line->hide();
    m_nShownPanel = -1;
}

void GraphWidgetBase::on_btn_info_clicked()
{
    const std::vector<InfoPanel>& panels = m_controls.panels;
    // Without panels or an info button the click changes nothing, not even the timer.
    if (panels.empty() || !m_controls.info)
        return;
    if (m_controls.restartCountAlways)
        m_nFrameCount = 0;
    const int index = CurrentInfoPanel();
    const bool allHidden = std::all_of(panels.begin(), panels.end(), [](const InfoPanel& panel) {
        return panel.line->isHidden();
    });
    // A line is shown only when every panel is hidden and the current index is valid. Every other
    // case, including a visible panel, hides all panels and stops the timer.
    if (allHidden && index >= 0 && index < int(panels.size())) {
        const InfoPanel& panel = panels[size_t(index)];
        panel.line->show();
        panel.line->move(0, panel.page->height() - panel.line->height());
        if (panel.raise)
            panel.line->raise();
        m_nShownPanel = index;
        // The count restarts so that the first tick covers only frames since the line appeared.
        m_nFrameCount = 0;
        StartInfoTimer();
        m_controls.info->setIcon(QIcon(QStringLiteral(":/MainFrame/Image/info_off.png")));
    } else {
        m_controls.info->setIcon(QIcon(QStringLiteral(":/MainFrame/Image/info_on.png")));
        HideInfoPanels();
        StopInfoTimer();
    }
}

void GraphWidgetBase::OnSlotHVTimer()
{
    const int index = CurrentInfoPanel();
    // While paused the labels keep their last text. The count is dropped only when
    // restartCountAlways is set; otherwise it carries over into the first tick after resuming.
    if (!m_bDisplaying.load()) {
        if (m_controls.restartCountAlways)
            m_nFrameCount = 0;
        return;
    }
    if (index >= 0 && index < int(m_controls.panels.size())) {
        const InfoPanel& panel = m_controls.panels[size_t(index)];
        GraphView::FillInfoLine(panel.fps, panel.resolution, panel.time, m_nFrameCount.load(),
                                m_nImageWidth.load(), m_nImageHeight.load());
    }
    // Reset on every displayed tick, so the label shows the frames counted since the previous
    // tick.
    m_nFrameCount = 0;
}

void GraphWidgetBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-pins each visible line to its page's bottom after a resize.
    for (const InfoPanel& panel : m_controls.panels)
        if (!panel.line->isHidden())
            panel.line->move(0, panel.page->height() - panel.line->height());
}

void GraphWidgetBase::ToggleExpandTile(QAbstractButton* btnExpend, bool fillsContainer,
                                       bool hideOthers)
{
    if (m_bExpanded) {
        // Restore puts the tile at (0, 0) with its saved size. Any further placement is left to
        // whoever handles sig_reset_viewer_layout.
        setGeometry(0, 0, m_nNormalWidth, m_nNormalHeight);
        raise();
        btnExpend->setIcon(QIcon(":/MainFrame/Image/expend.png"));
        m_bExpanded = false;
        m_bFillsContainer = false;
        emit sig_reset_viewer_layout();
        return;
    }
    // The size is saved before the geometry takes the parent's size, so restore can return to it.
    // Without a parent the size stays, but the tile is still marked expanded.
    m_nNormalWidth = width();
    m_nNormalHeight = height();
    const QWidget* parent = parentWidget();
    if (parent)
        setGeometry(0, 0, parent->width(), parent->height());
    raise();
    btnExpend->setIcon(QIcon(":/MainFrame/Image/restore.png"));
    m_bExpanded = true;
    m_bFillsContainer = fillsContainer;
    emit sig_break_layout();
    if (hideOthers)
        emit sig_hide_other_widget();
}

void GraphWidgetBase::ResetExpandTile(QAbstractButton* btnExpend)
{
    // Only the icon and the flags change: the geometry stays as it is and no signal is emitted.
    btnExpend->setIcon(QIcon(":/MainFrame/Image/expend.png"));
    m_bExpanded = false;
    m_bFillsContainer = false;
}

// The edge code is a bit set that mouseMoveEvent reads: 1 top, 2 bottom, 4 left, 8 right, so 5 is
// top-left and 10 is bottom-right. A point counts as on an edge within m_nEdgeWidth (4) pixels;
// for example x = width - 3 gives w - x = 3 < 4.
void GraphWidgetBase::UpdateEdgeCursor()
{
    const QPoint local = mapFromGlobal(QCursor::pos());
    const int x = local.x();
    const int y = local.y();
    const int w = width();
    const int h = height();
    const int e = m_nEdgeWidth;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (y < e) {
        if (x < e) {
            m_nEdge = 5;
            shape = Qt::SizeFDiagCursor;
        } else if (w - x < e) {
            m_nEdge = 9;
            shape = Qt::SizeBDiagCursor;
        } else {
            m_nEdge = 1;
            shape = Qt::SizeVerCursor;
        }
    } else if (h - y < e) {
        if (x < e) {
            m_nEdge = 6;
            shape = Qt::SizeBDiagCursor;
        } else if (w - x < e) {
            m_nEdge = 10;
            shape = Qt::SizeFDiagCursor;
        } else {
            m_nEdge = 2;
            shape = Qt::SizeVerCursor;
        }
    } else if (x < e) {
        m_nEdge = 4;
        shape = Qt::SizeHorCursor;
    } else if (w - x < e) {
        m_nEdge = 8;
        shape = Qt::SizeHorCursor;
    } else {
        m_nEdge = 0;
    }
    setCursor(shape);
}

void GraphWidgetBase::mousePressEvent(QMouseEvent* event)
{
    // Ignoring the event lets the press also propagate to the parent widget.
    event->ignore();
    if (event->button() == Qt::LeftButton) {
        const QRect frame = frameGeometry();
        // The press frame is kept so that each move computes the geometry from the start of the
        // drag rather than from the last step.
        m_ptDragOffset = event->globalPos() - frame.topLeft();
        m_ptPressGlobal = event->globalPos();
        m_nPressLeft = frame.left();
        m_nPressTop = frame.top();
        m_nPressRight = frame.left() + frame.width();
        m_nPressBottom = frame.top() + frame.height();
        // A single left click places the readout popup like a double click does.
        mouseDoubleClickEvent(event);
        const double y = event->localPos().y();
        // Moving starts from an interior press within kMoveBand of the top, or from any press
        // within that band of the bottom, even one on an edge.
        if ((m_nEdge == 0 && y <= kMoveBand) || y >= height() - kMoveBand)
            m_bMoving = true;
    }
    raise();
}

void GraphWidgetBase::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
    m_bMoving = false;
    if (m_nEdge != 0)
        UpdateEdgeCursor();
}

void GraphWidgetBase::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
    // Without the left button a move only updates the hover cursor and the edge code.
    if (!(event->buttons() & Qt::LeftButton)) {
        UpdateEdgeCursor();
        return;
    }
    // Any drag with the left button clears m_bFillsContainer, even one that neither resizes nor
    // moves the tile.
    m_bFillsContainer = false;
    if (m_nEdge != 0) {
        const QPoint d = event->globalPos() - m_ptPressGlobal;
        int left = m_nPressLeft;
        int top = m_nPressTop;
        int right = m_nPressRight;
        int bottom = m_nPressBottom;
        // The limits are checked against the size before this step, so a dragged edge stops
        // once the tile has reached its minimum or maximum.
        if (m_nEdge & 1) {
            top = m_nPressTop + d.y();
            // With minimumHeight 200 and a tile already 200 tall, a drag of 50 downward gives top
            // = pressTop + 50, and qMin with pressBottom - 200 holds it at pressTop.
            if (height() <= minimumHeight())
                top = qMin(top, m_nPressBottom - minimumHeight());
            else if (height() >= maximumHeight())
                top = qMax(top, m_nPressBottom - maximumHeight());
        } else if (m_nEdge & 2) {
            // The bottom and right limits use strict comparisons and replace the edge outright,
            // while the top and left limits only bound it.
            bottom = m_nPressBottom + d.y();
            if (height() < minimumHeight())
                bottom = m_nPressTop + minimumHeight();
            else if (height() > maximumHeight())
                bottom = m_nPressTop + maximumHeight();
        }
        // This is a separate if rather than an else-if, so a corner code such as 5 moves one
        // vertical and one horizontal side in the same step.
        if (m_nEdge & 4) {
            left = m_nPressLeft + d.x();
            if (width() <= minimumWidth())
                left = qMin(left, m_nPressRight - minimumWidth());
            else if (width() >= maximumWidth())
                left = qMax(left, m_nPressRight - maximumWidth());
        } else if (m_nEdge & 8) {
            right = m_nPressRight + d.x();
            if (width() < minimumWidth())
                right = m_nPressLeft + minimumWidth();
            else if (width() > maximumWidth())
                right = m_nPressLeft + maximumWidth();
        }
        // The container is told on every resize step that the tile has left its layout.
        setGeometry(left, top, right - left, bottom - top);
        emit sig_break_layout();
    } else if (m_bMoving) {
        // Keeps the cursor at the same offset from the tile's corner that it had at the press.
        move(event->globalPos() - m_ptDragOffset);
        emit sig_break_layout();
    }
}

void GraphWidgetBase::enterEvent(QEvent* event)
{
    // Setting the cursor on entry makes an edge shape show before any move event arrives.
    UpdateEdgeCursor();
    QWidget::enterEvent(event);
}
