// Observer registry, requested kinds, dispatch and detach; frame-set items; the box count.
#include "FrameDataCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "Eventually.h"

namespace {

class Center : public FrameDataCenter {};

class CountingObserver : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet& frameSet) override
    {
        ++calls;
        lastSet = &frameSet;
    }
    std::atomic<int> calls{0};
    const FrameSet* lastSet = nullptr;
};

std::set<int> Kinds(const FrameDataCenter& center, uint32_t id)
{
    std::set<int> kinds;
    EXPECT_TRUE(center.GetRequestedFrameKinds(id, kinds));
    return kinds;
}

}  // namespace

TEST(FrameDataCenterTest, RequestedKindsAreTheUnionOverObserversAndTypes)
{
    struct Case {
        std::vector<std::vector<int>> observers;  // types per observer
        std::set<int> kinds;
    };
    const std::vector<Case> cases = {
        {{{1}}, {1, 2}},
        {{{2}}, {3}},
        {{{3}}, {1, 4}},
        {{{4}}, {5}},
        {{{5}}, {6, 7}},
        {{{6}}, {8}},
        {{{7}}, {6, 9}},
        {{{8}}, {6, 9, 10}},
        {{{3}, {4}}, {1, 4, 5}},  // an IR and an RGB view: no colour map, no cloud
        {{{1, 2}}, {1, 2, 3}},
        {{{5, 6}, {8}}, {6, 7, 8, 9, 10}},
        {{{9}}, {}},  // an unknown type requests nothing
    };
    for (const Case& c : cases) {
        Center center;
        std::vector<CountingObserver> observers(c.observers.size());
        for (size_t i = 0; i < observers.size(); ++i) {
            for (int type : c.observers[i])
                center.RegisterObserver(7, static_cast<ObserverType>(type), &observers[i]);
        }
        EXPECT_EQ(c.kinds, Kinds(center, 7));
    }
}

TEST(FrameDataCenterTest, DispatchCallsEachObserverOfTheDeviceOnce)
{
    Center center;
    CountingObserver both, other, elsewhere;
    center.RegisterObserver(7, OBSERVER_DEPTH_IMAGE, &both);
    center.RegisterObserver(7, OBSERVER_DEPTH_POINTCLOUD, &both);
    center.RegisterObserver(7, OBSERVER_IR, &other);
    center.RegisterObserver(8, OBSERVER_RGB, &elsewhere);
    center.RegisterObserver(7, OBSERVER_RGB, nullptr);  // a null observer is skipped

    FrameSet frameSet;
    center.Dispatch(7, &frameSet);
    center.Dispatch(9, &frameSet);  // no observer: nothing happens
    EXPECT_EQ(1, both.calls);
    EXPECT_EQ(1, other.calls);
    EXPECT_EQ(0, elsewhere.calls);
    EXPECT_EQ(&frameSet, both.lastSet);
}

TEST(FrameDataCenterTest, UnregisteringRemovesTypesThenObserversThenDevices)
{
    Center center;
    CountingObserver view;
    std::set<int> kinds;

    center.RegisterObserver(7, OBSERVER_RGB, &view);
    center.RegisterObserver(7, OBSERVER_RGB, &view);  // a type is held once
    center.UnregisterObserver(7, OBSERVER_RGB, &view);
    EXPECT_FALSE(center.GetRequestedFrameKinds(7, kinds));

    center.RegisterObserver(7, OBSERVER_DEPTH_IMAGE, &view);
    center.UnregisterObserver(7, OBSERVER_IR, &view);             // never registered
    center.UnregisterObserver(8, OBSERVER_DEPTH_IMAGE, &view);    // other device
    center.UnregisterObserver(7, OBSERVER_DEPTH_IMAGE, nullptr);  // other observer
    EXPECT_EQ((std::set<int>{1, 2}), Kinds(center, 7));

    // A view switching from its 2D to its 3D page.
    center.RegisterObserver(7, OBSERVER_DEPTH_POINTCLOUD, &view);
    center.UnregisterObserver(7, OBSERVER_DEPTH_IMAGE, &view);
    EXPECT_EQ((std::set<int>{3}), Kinds(center, 7));

    center.UnregisterObserver(7, OBSERVER_DEPTH_POINTCLOUD, &view);
    EXPECT_FALSE(center.GetRequestedFrameKinds(7, kinds));
    FrameSet frameSet;
    center.Dispatch(7, &frameSet);
    EXPECT_EQ(0, view.calls);
}

// An observer is never called once its UnregisterObserver has returned, however the dispatching
// thread and the unregistering thread interleave.
TEST(FrameDataCenterTest, NoCallReachesAnObserverAfterItsUnregistrationReturned)
{
    class Watcher : public IFrameDataObserver {
    public:
        void OnFrameData(const FrameSet&) override
        {
            ++calls;
            if (detached.load())
                ++callsAfterDetach;
        }
        std::atomic<bool> detached{false};
        std::atomic<int> calls{0};
        std::atomic<int> callsAfterDetach{0};
    };

    for (int round = 0; round < 50; ++round) {
        Center center;
        Watcher watcher;
        center.RegisterObserver(7, OBSERVER_DEPTH_IMAGE, &watcher);
        std::atomic<bool> stop{false};
        FrameSet frameSet;
        std::thread acquisition([&] {
            while (!stop.load())
                center.Dispatch(7, &frameSet);
        });
        EXPECT_TRUE(Eventually([&] { return watcher.calls.load() > 0; }));
        center.UnregisterObserver(7, OBSERVER_DEPTH_IMAGE, &watcher);
        watcher.detached = true;
        stop = true;
        acquisition.join();
        EXPECT_EQ(0, watcher.callsAfterDetach.load());
    }
}

TEST(FrameSetTest, ItemsKeepTheirBufferWhileTheSizeStays)
{
    FrameSet frameSet;
    uint8_t* first = frameSet.PrepareItem(FRAME_KIND_DEPTH, 640, 480, 640 * 480 * 2);
    ASSERT_NE(nullptr, first);
    first[0] = 42;
    // Read through the buffer handed out now: a replacement starts zeroed, wherever it lies.
    uint8_t* same = frameSet.PrepareItem(FRAME_KIND_DEPTH, 640, 480, 640 * 480 * 2);
    EXPECT_EQ(first, same);
    EXPECT_EQ(42, same[0]);

    // A copy shares the buffers, so it can never outlive them.
    const FrameSet copy = frameSet;
    uint8_t* resized = frameSet.PrepareItem(FRAME_KIND_DEPTH, 320, 240, 320 * 240 * 2);
    const FrameData* item = frameSet.Find(FRAME_KIND_DEPTH);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(320, item->width);
    EXPECT_EQ(240, item->height);
    EXPECT_EQ(resized, item->data);
    EXPECT_EQ(0, resized[0]);  // a new buffer starts zeroed
    EXPECT_EQ(42, static_cast<const uint8_t*>(copy.Find(FRAME_KIND_DEPTH)->data)[0]);

    // The detection block keeps its buffer whatever its (zero) size.
    uint8_t* block = frameSet.PrepareItem(FRAME_KIND_AI, 0, 0, sizeof(AIDetectionList));
    block[0] = 42;
    uint8_t* again = frameSet.PrepareItem(FRAME_KIND_AI, 0, 0, sizeof(AIDetectionList));
    EXPECT_EQ(block, again);
    EXPECT_EQ(42, again[0]);
    EXPECT_EQ(nullptr, frameSet.Find(FRAME_KIND_RGB));
}

TEST(FrameSetTest, BoxCountIsClampedToTheBlock)
{
    const std::vector<std::pair<int32_t, int>> cases = {
        {-5, 0}, {INT_MIN, 0}, {0, 0}, {3, 3}, {64, 64}, {65, 64}, {INT_MAX, 64}};
    for (const auto& c : cases) {
        AIDetectionList list{};
        std::memcpy(reinterpret_cast<uint8_t*>(&list) + 4, &c.first, sizeof(c.first));
        EXPECT_EQ(c.second, boxCount(list)) << c.first;
    }
}
