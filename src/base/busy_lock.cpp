/*
 * A mutex guards one flag, and the flag is the actual lock: waiters poll it every millisecond with
 * the mutex released. No owner is recorded, so a second acquire on the same thread waits until
 * another thread releases it.
 */
#include "base/busy_lock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
std::mutex g_criticalSection;
bool g_busy = false;
}  // namespace

void AcquireBusyLock()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_criticalSection);
            if (!g_busy) {
                g_busy = true;
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ReleaseBusyLock()
{
    std::lock_guard<std::mutex> lock(g_criticalSection);
    g_busy = false;
}

bool TryAcquireBusyLock()
{
    std::lock_guard<std::mutex> lock(g_criticalSection);
    if (g_busy) return false;
    g_busy = true;
    return true;
}

bool IsBusyLockHeld()
{
    std::lock_guard<std::mutex> lock(g_criticalSection);
    return g_busy;
}
