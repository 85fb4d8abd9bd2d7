// Bounded polling for what another thread does. The bound only catches a component that never
// gets there; nothing is timed.
#pragma once

#include <chrono>
#include <thread>

// How long a test waits for something that must happen. Only a component that never gets there
// uses it up, so it is generous: the sanitizers, Mesa's software OpenGL and a machine whose cores
// are all busy with other work slow a test down many times over. Qt's waits take it in
// milliseconds (kPatienceMs).
constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);
constexpr int kPatienceMs = static_cast<int>(kPatience.count());

template <typename Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds bound = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
