// Bounded polling for what another thread does. The bound only catches a component that never
// gets there; nothing is timed.
#pragma once

#include <chrono>
#include <thread>

template <typename Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
