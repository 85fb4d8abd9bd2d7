// Helpers of the stream-view tests: hand-made frame sets delivered from a worker thread, as the
// controller's acquisition task delivers them, and waiting on the GUI thread for what the view
// does with them.
//
//   FrameSet set;
//   graph_test::FillRgb(set, FRAME_KIND_DEPTH_COLOR, 7, 3, [](int x, int y) { ... });
//   graph_test::DeliverFromWorker(view, set);       // OnFrameData on another thread
//   graph_test::ProcessEventsUntil([&] { return ...; });  // the queued slots run
#pragma once

#include "Eventually.h"
#include "FrameDataCenter.h"
#include "HVTimer.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace graph_test {

// Item `kind` as packed RGB888 rows, pixel colours from `colour(x, y)`.
inline void FillRgb(FrameSet& set, int kind, int w, int h,
                    const std::function<QColor(int, int)>& colour)
{
    uint8_t* p = set.PrepareItem(kind, w, h, size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QColor c = colour(x, y);
            uint8_t* px = p + (size_t(y) * w + x) * 3;
            px[0] = uint8_t(c.red());
            px[1] = uint8_t(c.green());
            px[2] = uint8_t(c.blue());
        }
    }
}

// Item `kind` as 16-bit samples, value(x, y).
inline void FillU16(FrameSet& set, int kind, int w, int h,
                    const std::function<uint16_t(int, int)>& value)
{
    auto* p = reinterpret_cast<uint16_t*>(set.PrepareItem(kind, w, h, size_t(w) * h * 2));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = value(x, y);
}

// Item `kind` as `n` points of 6 floats, point i = f(i) written by the caller.
inline float* PreparePoints(FrameSet& set, int kind, int w, int h)
{
    return reinterpret_cast<float*>(set.PrepareItem(kind, w, h, size_t(w) * h * 6 * sizeof(float)));
}

// OnFrameData on a worker thread, joined before returning (the queued signals it emits are
// waiting in the GUI thread's queue afterwards).
inline void DeliverFromWorker(IFrameDataObserver* observer, const FrameSet& set)
{
    std::thread worker([observer, &set] { observer->OnFrameData(set); });
    worker.join();
}

// Processes events on the GUI thread until `done` holds (bounded; only catches a view that never
// gets there).
inline bool ProcessEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds bound = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Counts the queued calls delivered to one object while it lives: one per queued signal that was
// waiting for it. Install after the signals were emitted, then send the posted events.
class QueuedCallCounter : public QObject {
public:
    explicit QueuedCallCounter(QObject* target) : m_target(target)
    {
        target->installEventFilter(this);
    }
    ~QueuedCallCounter() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
    int count = 0;

private:
    QPointer<QObject> m_target;
};

// Holds back every HVTimer tick while it lives. All timers call back on one scheduler thread, and
// this one's callback waits there until the holder goes. A test that drives a view's info line
// by hand (OnSlotHVTimer) holds the ticks first, so that the view's own one-second tick cannot
// land between its frames and its hand-made tick, however slowly the machine runs the test; the
// ticks that fell due meanwhile come once it is released.
class TimerTicksHeld {
public:
    TimerTicksHeld()
    {
        m_timer.Start(HVTimer::kMinimumIntervalMs, [this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        EXPECT_TRUE(m_changed.wait_for(lock, kPatience, [this] { return m_holding; }))
            << "the timer scheduler never called";
    }
    ~TimerTicksHeld()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_timer.Stop();
    }
    TimerTicksHeld(const TimerTicksHeld&) = delete;
    TimerTicksHeld& operator=(const TimerTicksHeld&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    HVTimer m_timer;  // last: stopped in the destructor's body, before the members above go
};

// Runs everything queued so far (posted events and queued slots), a few passes deep.
inline void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace graph_test
