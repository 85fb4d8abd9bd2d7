// Injected faults and the call log that tests read to check call orders.
#include "SimLibrary.h"

#include <algorithm>
#include <cstring>

namespace hvsim {

void FaultTable::FailNext(const char* function, uint32_t id, int times, int code)
{
    // A missing or empty name or a non-positive count adds nothing, so FailNext(f, id, 0, code) is
    // a no-op rather than a permanent fault.
    if (!function || !*function || times <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count is stored as the entry's remaining uses; Take erases the entry when it reaches
    // zero.
    m_faults.push_back({function, id, times, code});
    // Raised so that Take stops skipping its locked search.
    m_any = true;
}

void FaultTable::FailAlways(const char* function, uint32_t id, int code)
{
    if (!function || !*function)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A remaining count of -1 marks the fault as permanent; Take never decrements or erases it.
    m_faults.push_back({function, id, -1, code});
    m_any = true;
}

void FaultTable::FailChunk(const char* function, uint32_t id, uint32_t offset, int times, int code)
{
    if (!function || !*function || times <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Chunk faults leave m_any alone because TakeChunk always searches under the lock.
    m_chunkFaults.push_back({function, id, offset, times, code});
}

void FaultTable::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_faults.clear();
        m_chunkFaults.clear();
        m_held.clear();
        m_any = false;
    }
    m_writeLimit = -1;
    m_failTempRemoval = false;
    // Wakes every WaitWhileHeld caller so that holds cleared above release their waiting threads.
    m_released.notify_all();
}

bool FaultTable::TakeChunk(const char* function, uint32_t id, uint32_t offset, int* code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_chunkFaults.begin(); it != m_chunkFaults.end(); ++it) {
        // An entry with id 0 matches every device, and the oldest matching entry in insertion
        // order is used first.
        if ((it->id == 0 || it->id == id) && it->offset == offset && it->function == function) {
            *code = it->code;
            if (--it->remaining == 0)
                m_chunkFaults.erase(it);
            return true;
        }
    }
    return false;
}

void FaultTable::Hold(const char* function, bool hold)
{
    if (!function || !*function)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removing before re-adding keeps at most one entry per name, so repeated holds do not
        // stack and a single release frees the name.
        m_held.erase(std::remove(m_held.begin(), m_held.end(), function), m_held.end());
        if (hold)
            m_held.emplace_back(function);
    }
    m_released.notify_all();
}

void FaultTable::WaitWhileHeld(const char* function)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is rechecked after every notification and returns only once the name is no
    // longer held.
    m_released.wait(
        lock, [&] { return std::find(m_held.begin(), m_held.end(), function) == m_held.end(); });
}

bool FaultTable::Take(const char* function, uint32_t id, int* code)
{
    // Lock-free early exit while no counted or permanent fault is stored.
    if (!m_any.load())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto matches = [&](const Fault& f) {
        return (f.id == 0 || f.id == id) && f.function == function;
    };
    // Counted faults are used before permanent ones, oldest first.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->remaining > 0 && matches(*it)) {
            *code = it->code;
            if (--it->remaining == 0)
                m_faults.erase(it);
            // Stays true while any fault remains, including permanent ones.
            m_any = !m_faults.empty();
            return true;
        }
    }
    for (const Fault& f : m_faults) {
        if (f.remaining < 0 && matches(f)) {
            *code = f.code;
            return true;
        }
    }
    return false;
}

void CallLog::Add(std::string line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The log keeps at most kMaxLines entries, dropping the oldest first.
    if (m_lines.size() >= kMaxLines)
        m_lines.pop_front();
    m_lines.push_back(std::move(line));
}

void CallLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

std::string CallLog::Text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const std::string& line : m_lines) {
        // Every line, including the last, ends with '\n'.
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace hvsim
