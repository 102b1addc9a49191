// The busy lock ("lock A"): a critical section and a busy flag. The music and sound managers hold
// it around their device calls; the 25 ms cursor timer only tries it and skips its tick while busy,
// so the timer never runs beside them and never waits for them.
#pragma once

// Waits until the flag is clear, then sets it (enter; if clear, set and leave; else leave, sleep 1 ms).
void AcquireBusyLock();
// Clears the flag.
void ReleaseBusyLock();
// The timer's try: sets the flag and returns true when it was clear; false (nothing held) when busy.
bool TryAcquireBusyLock();
// Whether the flag is set now (for the timer's own bookkeeping and tests).
bool IsBusyLockHeld();

// Holds the busy lock for a scope.
class BusyLockGuard {
public:
    BusyLockGuard() { AcquireBusyLock(); }
    ~BusyLockGuard() { ReleaseBusyLock(); }
    BusyLockGuard(const BusyLockGuard&) = delete;
    BusyLockGuard& operator=(const BusyLockGuard&) = delete;
};
