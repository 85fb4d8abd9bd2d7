// The frameless tile: edge codes and cursors, moving by the top and bottom bands, resizing by the
// edges with the size limits, and the info tick that never outlives the tile.
#include "GraphWidgetBase.h"

#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Exposes the base tile's protected state and helpers to the tests and counts what the base calls
// back: `clicks` for mouseDoubleClickEvent and `ticks` for OnSlotHVTimer.
class TestTile : public GraphWidgetBase {
public:
    explicit TestTile(QWidget* parent) : GraphWidgetBase(parent) {}
    // Both expand hooks hand the base helpers the tile's own button, so expanding and restoring
    // run without a toolbar around the tile.
    void ResetExpand() override { ResetExpandTile(&button); }
    void ToggleExpand() override { ToggleExpandTile(&button, true, true); }
    void OnSlotHVTimer() override { ++ticks; }
    void StartTicks() { StartInfoTimer(); }
    void StopTicks() { StopInfoTimer(); }
    void SetNormalSizeForTest(int w, int h)
    {
        m_nNormalWidth = w;
        m_nNormalHeight = h;
    }
    bool Moving() const { return m_bMoving; }

    // The press test expects one of these per left press and none for the right or middle button,
    // so the base reaches mouseDoubleClickEvent from its press handling.
    int clicks = 0;
    int ticks = 0;
    QPushButton button;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { ++clicks; }
};

class TileTest : public ::testing::Test {
protected:
    // A 300 x 400 tile at (100, 100) in a 1000 x 800 parent; Drain runs the show and resize events
    // first, so every test starts from settled geometry.
    void SetUp() override
    {
        area = std::make_unique<QWidget>();
        area->resize(1000, 800);
        tile = new TestTile(area.get());
        tile->setGeometry(100, 100, 300, 400);
        area->show();
        tile->show();
        graph_test::Drain();
    }

    // Hover (no button) at tile-local `local`: the cursor moves there and the tile re-evaluates.
    void Hover(QPoint local)
    {
        // The real cursor is moved as well as the event carrying the point, so the tile sees the
        // same position whichever one it reads.
        QCursor::setPos(tile->mapToGlobal(local));
        QMouseEvent move(QEvent::MouseMove, local, tile->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
    }
    void Press(QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, local, tile->mapToGlobal(local), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
    }
    // A move with the left button held, by `delta` global pixels from `fromGlobal`.
    void DragTo(QPoint global)
    {
        // The local position comes from the current geometry, so it changes after each step that
        // moves the tile; the global point stays fixed. As a move event it carries no triggering
        // button, only the held left button.
        QMouseEvent move(QEvent::MouseMove, tile->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
    }
    void Release(QPoint local)
    {
        // The cursor is placed at the release point because the tile picks its cursor shape again
        // on release (see the left-edge resize below).
        QCursor::setPos(tile->mapToGlobal(local));
        QMouseEvent release(QEvent::MouseButtonRelease, local, tile->mapToGlobal(local),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &release);
    }

    std::unique_ptr<QWidget> area;
    TestTile* tile = nullptr;  // owned by area
};

TEST_F(TileTest, ConstructionGivesAFramelessChildWithMinimumSize)
{
    EXPECT_EQ(tile->minimumSize(), QSize(100, 200));
    EXPECT_TRUE(tile->hasMouseTracking());
    EXPECT_TRUE(tile->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(tile->isWindow());
}

TEST_F(TileTest, EdgeCodesAndCursorsFollowThePointer)
{
    struct Case {
        QPoint local;
        int edge;
        Qt::CursorShape cursor;
    };
    // Edge codes add up per band, top 1, bottom 2, left 4, right 8, so the top-left corner is 1 +
    // 4 = 5. On the 300-wide tile the left band covers x 0 to 3 and the right band x 297 to 299;
    // the bottom band starts at y 397.
    const Case cases[] = {
        {{2, 2}, 5, Qt::SizeFDiagCursor},      {{297, 2}, 9, Qt::SizeBDiagCursor},
        {{296, 2}, 1, Qt::SizeVerCursor},      {{2, 398}, 6, Qt::SizeBDiagCursor},
        {{298, 398}, 10, Qt::SizeFDiagCursor}, {{150, 397}, 2, Qt::SizeVerCursor},
        {{150, 396}, 0, Qt::ArrowCursor},      {{3, 200}, 4, Qt::SizeHorCursor},
        {{4, 200}, 0, Qt::ArrowCursor},        {{297, 200}, 8, Qt::SizeHorCursor},
        {{150, 200}, 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        Hover(c.local);
        EXPECT_EQ(tile->EdgeCode(), c.edge) << c.local.x() << "," << c.local.y();
        EXPECT_EQ(tile->cursor().shape(), c.cursor) << c.local.x() << "," << c.local.y();
    }
}

TEST_F(TileTest, PressInTheBandsStartsAMoveAndEveryLeftPressPlacesThePopup)
{
    struct Case {
        int y;
        bool moves;
    };
    // The move bands are 30 pixels at each end of the 400-high tile: y 30 and y 370 = 400 - 30
    // start a move, y 31 and y 369 do not.
    for (const Case c : {Case{30, true}, Case{31, false}, Case{370, true}, Case{369, false}}) {
        Hover({150, c.y});
        Press({150, c.y});
        EXPECT_EQ(tile->Moving(), c.moves) << c.y;
        Release({150, c.y});
        EXPECT_FALSE(tile->Moving());
    }
    EXPECT_EQ(tile->clicks, 4);
    Press({150, 10}, Qt::RightButton);
    Press({150, 10}, Qt::MiddleButton);
    EXPECT_FALSE(tile->Moving());
    EXPECT_EQ(tile->clicks, 4);  // only the left button places the popup
}

TEST_F(TileTest, MoveFollowsThePointerAndBreaksTheLayoutOnEveryStep)
{
    QSignalSpy breaks(tile, &GraphWidgetBase::sig_break_layout);
    Hover({150, 10});
    Press({150, 10});
    const QPoint start = tile->mapToGlobal(QPoint(150, 10));
    // Each step is measured from the press point, not from the last step: +40,+25 gives (140,
    // 125), then -20,+5 gives (80, 105), and each step emits sig_break_layout once.
    DragTo(start + QPoint(40, 25));
    EXPECT_EQ(tile->geometry(), QRect(140, 125, 300, 400));
    DragTo(start + QPoint(-20, 5));
    EXPECT_EQ(tile->geometry(), QRect(80, 105, 300, 400));
    EXPECT_EQ(breaks.count(), 2);
    Release({150, 10});
    EXPECT_EQ(tile->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TileTest, HeldMoveWithoutBandOrEdgeOnlyClearsFillsContainer)
{
    QSignalSpy breaks(tile, &GraphWidgetBase::sig_break_layout);
    tile->m_bFillsContainer = true;
    Hover({150, 200});
    Press({150, 200});
    // A drag that starts outside both bands and every edge neither moves the tile nor signals; it
    // only clears m_bFillsContainer.
    DragTo(tile->mapToGlobal(QPoint(190, 260)));
    EXPECT_EQ(tile->geometry(), QRect(100, 100, 300, 400));
    EXPECT_EQ(breaks.count(), 0);
    EXPECT_FALSE(tile->m_bFillsContainer);
}

TEST_F(TileTest, ResizeMovesOnlyTheDraggedEdgesAndStopsAtTheLimits)
{
    QSignalSpy breaks(tile, &GraphWidgetBase::sig_break_layout);
    // Left edge: right, top and bottom stay.
    Hover({1, 200});
    Press({1, 200});
    const QPoint leftStart = tile->mapToGlobal(QPoint(1, 200));
    // Only the left edge follows: x goes 100 to 50, the width 300 to 350, and the 30-pixel
    // vertical part of the drag is ignored.
    DragTo(leftStart + QPoint(-50, 30));
    EXPECT_EQ(tile->geometry(), QRect(50, 100, 350, 400));
    Release({1, 200});
    EXPECT_EQ(tile->cursor().shape(), Qt::SizeHorCursor);  // re-evaluated at the release point

    // Bottom-right corner grows both.
    Hover({348, 398});
    Press({348, 398});
    // The tile is now 350 wide, so (348, 398) is its bottom-right corner (code 10); +20,+10 gives
    // 370 x 410.
    DragTo(tile->mapToGlobal(QPoint(348, 398)) + QPoint(20, 10));
    EXPECT_EQ(tile->geometry(), QRect(50, 100, 370, 410));
    Release({368, 408});
    EXPECT_EQ(breaks.count(), 2);

    // At the minimum height, dragging the top edge down keeps the bottom and the height.
    tile->setGeometry(100, 100, 300, 200);
    Hover({150, 1});
    Press({150, 1});
    // Moving the top edge down by 60 would leave 140, under the 200 minimum height, so the whole
    // step is refused and the bottom stays at 300.
    DragTo(tile->mapToGlobal(QPoint(150, 1)) + QPoint(0, 60));
    EXPECT_EQ(tile->geometry(), QRect(100, 100, 300, 200));
}

TEST_F(TileTest, PressAndReleaseWithoutMovingKeepsTheGeometry)
{
    Hover({1, 200});
    Press({1, 200});
    Release({1, 200});
    Hover({150, 10});
    Press({150, 10});
    Release({150, 10});
    EXPECT_EQ(tile->geometry(), QRect(100, 100, 300, 400));
}

TEST_F(TileTest, ExpandCoversTheParentAndRestoreReturnsTheSize)
{
    QSignalSpy breaks(tile, &GraphWidgetBase::sig_break_layout);
    QSignalSpy hides(tile, &GraphWidgetBase::sig_hide_other_widget);
    QSignalSpy resets(tile, &GraphWidgetBase::sig_reset_viewer_layout);
    std::vector<int> order;
    QObject::connect(tile, &GraphWidgetBase::sig_break_layout, [&] { order.push_back(1); });
    QObject::connect(tile, &GraphWidgetBase::sig_hide_other_widget, [&] { order.push_back(2); });
    // Expanding emits sig_break_layout before sig_hide_other_widget; the `order` vector checks
    // that sequence.
    tile->ToggleExpand();
    EXPECT_EQ(tile->geometry(), QRect(0, 0, 1000, 800));
    EXPECT_TRUE(tile->m_bExpanded);
    EXPECT_TRUE(tile->m_bFillsContainer);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    tile->ToggleExpand();
    // Restoring gives back the 300 x 400 size but at the parent's origin, and emits only
    // sig_reset_viewer_layout.
    EXPECT_EQ(tile->geometry(), QRect(0, 0, 300, 400));
    EXPECT_FALSE(tile->m_bExpanded);
    EXPECT_FALSE(tile->m_bFillsContainer);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(breaks.count(), 1);
    EXPECT_EQ(hides.count(), 1);

    tile->ToggleExpand();
    tile->ResetExpand();  // flags only: no geometry change, no signal
    EXPECT_FALSE(tile->m_bExpanded);
    EXPECT_FALSE(tile->m_bFillsContainer);
    EXPECT_EQ(tile->geometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(TileTest, InfoTickArrivesOnTheGuiThreadAndNeverAfterDestruction)
{
    tile->StartTicks();
    // The tick is delivered through the event loop, so the wait has to process events to see it on
    // the GUI thread.
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] { return tile->ticks >= 1; }));
    tile->StopTicks();
    // Destroying right after a running timer must not let a tick reach the dead tile: the
    // destructor's stop waits for a tick under way, and pending queued ticks die with the object.
    auto* second = new TestTile(area.get());
    second->StartTicks();
    delete second;
    // Any tick queued for the deleted tile would run here; the test passes by reaching the end
    // without calling into it.
    graph_test::Drain();
}

}  // namespace
