// The signal bus, with its safety rules (unbound ids ignored, instance reset on destruction).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CGlobalBroadcast.h"
#include "Eventually.h"

namespace {

// Each test gets a bus of its own whose parent is a fresh owner object, so no test sees
// subscribers or a parent left behind by another.
class BroadcastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears any instance an earlier test left, so the InitInstance below makes a new bus
        // instead of keeping the old one under the first-parent-only rule.
        CGlobalBroadcast::ResetForTests();
        owner = std::make_unique<QObject>();
        CGlobalBroadcast::InitInstance(owner.get());
    }
    void TearDown() override
    {
        // The owner goes first so the bus dies with it, the same path
        // InstanceIsResetWhenTheParentIsDestroyed takes; the reset after it clears whatever the
        // test itself set up.
        owner.reset();  // destroys the bus with its parent
        CGlobalBroadcast::ResetForTests();
    }
    // Held by pointer so a test can destroy the owner early with reset(); TearDown's own reset is
    // then a no-op.
    std::unique_ptr<QObject> owner;
};

}  // namespace

TEST_F(BroadcastTest, CreatedWithTheFirstParentOnly)
{
    // A QPointer becomes null if the bus is deleted, so the checks below can tell a kept bus from
    // a new one that happens to sit at the same address.
    QPointer<CGlobalBroadcast> bus = CGlobalBroadcast::Instance();
    ASSERT_NE(bus.data(), nullptr);
    EXPECT_EQ(bus->parent(), owner.get());
    QObject other;
    // A second InitInstance with another parent must change nothing: the same bus, still parented
    // to the first owner.
    CGlobalBroadcast::InitInstance(&other);
    // Still alive, so a replacement cannot have reused its address.
    ASSERT_FALSE(bus.isNull());
    EXPECT_EQ(CGlobalBroadcast::Instance(), bus.data());
    EXPECT_EQ(bus->parent(), owner.get());
}

TEST_F(BroadcastTest, InstanceIsResetWhenTheParentIsDestroyed)
{
    // Destroying the parent takes the bus with it, and Instance() must then report nullptr, not a
    // dangling pointer.
    owner.reset();
    EXPECT_EQ(CGlobalBroadcast::Instance(), nullptr);
    // Posts on a missing bus are no-ops.
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_REFRESH_PARAM);
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, {1});
    // A later InitInstance makes a fresh bus.
    QObject next;
    CGlobalBroadcast::InitInstance(&next);
    ASSERT_NE(CGlobalBroadcast::Instance(), nullptr);
    EXPECT_EQ(CGlobalBroadcast::Instance()->parent(), &next);
}

TEST_F(BroadcastTest, VoidEventWithoutSubscriberDoesNothing)
{
    CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_REFRESH_PARAM);
    SUCCEED();
}

TEST_F(BroadcastTest, UnboundIdsAreIgnored)
{
    int calls = 0;
    QObject receiver;
    CGlobalBroadcast::ConnectVoidEvent(BroadcastEvent::CUSTOM_EVENT_VOID, &receiver,
                                       [&calls] { ++calls; });
    // These ids lie outside the bound ranges (void 0 to 4, variant 0 to 2, list 0 to 4, as
    // EveryBoundIdEmitsItsOwnSignal uses them), so no post may reach the CUSTOM_EVENT_VOID
    // subscriber.
    CGlobalBroadcast::PostVoidEvent(static_cast<BroadcastEvent::VoidEvent>(99));
    CGlobalBroadcast::PostVariantEvent(static_cast<BroadcastEvent::VariantEvent>(-1), 5);
    CGlobalBroadcast::PostListEvent(static_cast<BroadcastEvent::ListEvent>(5), {});
    EXPECT_EQ(calls, 0);
    // Subscribing to an unbound id connects nothing.
    const auto c = CGlobalBroadcast::ConnectListEvent(static_cast<BroadcastEvent::ListEvent>(42),
                                                      &receiver, [](QVariantList) {});
    // The returned connection converts to false when nothing was connected.
    EXPECT_FALSE(static_cast<bool>(c));
}

TEST_F(BroadcastTest, ListEventReachesSubscribersInOrderWithEqualCopies)
{
    QObject deviceList;
    QObject viewContainer;
    std::vector<std::pair<int, QVariantList>> received;
    CGlobalBroadcast::ConnectListEvent(
        BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, &deviceList,
        [&received](QVariantList data) { received.emplace_back(1, data); });
    CGlobalBroadcast::ConnectListEvent(
        BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, &viewContainer,
        [&received](QVariantList data) { received.emplace_back(2, data); });
    // An int, a string and a quint64 are mixed, so the equality checks cover each variant type a
    // receiver must get back unchanged.
    const QVariantList list{3, QStringLiteral("SN123"), quint64(2), 1, 3};
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, list);
    // Both receivers live on this thread, so delivery is direct: the vector fills in subscription
    // order before PostListEvent returns.
    ASSERT_EQ(received.size(), 2u) << "both ran before the post returned";
    EXPECT_EQ(received[0].first, 1);
    EXPECT_EQ(received[1].first, 2);
    EXPECT_EQ(received[0].second, list);
    EXPECT_EQ(received[1].second, list);
}

TEST_F(BroadcastTest, EveryBoundIdEmitsItsOwnSignal)
{
    QObject receiver;
    std::vector<int> hits;
    // One handler per bound id in each of the three families, each pushing its own code. A post
    // that reached the wrong signal would then show up as a wrong or repeated code.
    for (int id = 0; id <= 4; ++id)
        CGlobalBroadcast::ConnectVoidEvent(static_cast<BroadcastEvent::VoidEvent>(id), &receiver,
                                           [&hits, id] { hits.push_back(100 + id); });
    for (int id = 0; id <= 2; ++id)
        CGlobalBroadcast::ConnectVariantEvent(
            static_cast<BroadcastEvent::VariantEvent>(id), &receiver,
            [&hits, id](QVariant v) { hits.push_back(200 + id + v.toInt()); });
    for (int id = 0; id <= 4; ++id)
        CGlobalBroadcast::ConnectListEvent(
            static_cast<BroadcastEvent::ListEvent>(id), &receiver,
            [&hits, id](QVariantList l) { hits.push_back(300 + id + l.size()); });
    for (int id = 0; id <= 4; ++id)
        CGlobalBroadcast::PostVoidEvent(static_cast<BroadcastEvent::VoidEvent>(id));
    for (int id = 0; id <= 2; ++id)
        CGlobalBroadcast::PostVariantEvent(static_cast<BroadcastEvent::VariantEvent>(id), 10);
    for (int id = 0; id <= 4; ++id)
        CGlobalBroadcast::PostListEvent(static_cast<BroadcastEvent::ListEvent>(id), {1, 2});
    // Worked codes: void id 3 gives 103; variant id 1 with payload 10 gives 200+1+10 = 211; list
    // id 0 with two elements gives 300+0+2 = 302. The order follows the posts.
    const std::vector<int> expected{100, 101, 102, 103, 104, 210, 211,
                                    212, 302, 303, 304, 305, 306};
    EXPECT_EQ(hits, expected);
}

TEST_F(BroadcastTest, DestroyedReceiverIsNoLongerCalled)
{
    int first = 0;
    int second = 0;
    auto dying = std::make_unique<QObject>();
    QObject staying;
    CGlobalBroadcast::ConnectVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB, dying.get(),
                                          [&first](QVariant) { ++first; });
    CGlobalBroadcast::ConnectVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB, &staying,
                                          [&second](QVariant) { ++second; });
    CGlobalBroadcast::PostVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB, 1);
    // Destroying a receiver drops its subscription. The second post then reaches only staying, so
    // first ends at 1 and second at 2.
    dying.reset();
    CGlobalBroadcast::PostVariantEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(BroadcastTest, ReceiverlessVoidSubscriptionRunsDirectlyOnThePostingThread)
{
    std::atomic<int> calls{0};
    Qt::HANDLE runOn = nullptr;
    // With no receiver object the handler runs directly on whichever thread posts, here a plain
    // std::thread.
    CGlobalBroadcast::ConnectVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG,
                                       [&calls, &runOn] {
                                           runOn = QThread::currentThreadId();
                                           ++calls;
                                       });
    Qt::HANDLE poster = nullptr;
    std::thread t([&poster] {
        poster = QThread::currentThreadId();
        CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG);
    });
    // Joined before checking, so calls and runOn are already written. A plain std::thread runs no
    // Qt event loop, so a queued delivery would never run and calls would stay 0.
    t.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(runOn, poster);
}

TEST_F(BroadcastTest, ReceiverOnAnotherThreadGetsAQueuedCopy)
{
    QThread thread;
    QObject receiver;
    // The receiver lives on a thread with its own event loop, so a post from the test thread is
    // queued and the handler runs there.
    receiver.moveToThread(&thread);
    thread.start();
    std::atomic<int> value{0};
    std::atomic<Qt::HANDLE> runOn{nullptr};
    CGlobalBroadcast::ConnectVariantEvent(BroadcastEvent::CUSTOM_EVENT_VARIANT, &receiver,
                                          [&](QVariant v) {
                                              runOn = QThread::currentThreadId();
                                              value = v.toInt();
                                          });
    CGlobalBroadcast::PostVariantEvent(BroadcastEvent::CUSTOM_EVENT_VARIANT, 7);
    // Polls because the queued call runs asynchronously. The payload 7 is nonzero, so the wait
    // cannot end on the initial 0.
    EXPECT_TRUE(Eventually([&] { return value.load() != 0; }));
    EXPECT_EQ(value.load(), 7);
    EXPECT_NE(runOn.load(), QThread::currentThreadId());
    // The thread is stopped before the receiver and the thread go out of scope.
    thread.quit();
    thread.wait();
}
