/*
 * Start clamps the interval, builds the shared Impl that TimerScheduler keeps, and sets its first
 * due time before handing it over. Stop reaches the scheduler by raw pointer to that Impl, so a
 * later Start builds a fresh Impl rather than reusing the stopped one.
 */
#include "HVTimer.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "TimerScheduler.h"

double HVTimer::ClampInterval(double intervalMs)
{
    // Example: 2147483647 / 1000 is about 2147483.647 ms, the largest interval whose microseconds
    // fit int32_t, so the cast in UpdateDueTime cannot overflow.
    const double maximum = static_cast<double>(std::numeric_limits<int32_t>::max()) / 1000.0;
    if (!(intervalMs >= kMinimumIntervalMs))  // also NaN
        return kMinimumIntervalMs;
    if (intervalMs > maximum)
        return maximum;
    return intervalMs;
}

HVTimer::Impl::Impl(double intervalMs, std::function<void()> cb)
    : interval(ClampInterval(intervalMs)), callback(std::move(cb))
{}

void HVTimer::Impl::UpdateDueTime()
{
    const auto micros = static_cast<int32_t>(interval * 1000.0);  // truncation toward zero
    due = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
}

void HVTimer::Start(double intervalMs, std::function<void()> callback)
{
    m_impl = std::make_shared<Impl>(intervalMs, std::move(callback));
    m_impl->UpdateDueTime();
    TimerScheduler::GetInstance().Add(m_impl);
}

void HVTimer::Stop()
{
    if (!m_impl)
        return;
    TimerScheduler::GetInstance().Stop(m_impl.get());
}
