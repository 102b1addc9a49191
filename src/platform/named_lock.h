// Named single-instance locks shared by every process of the user: an flock on a file in the
// runtime folder. The kernel drops the lock when its holder ends, so a crash never locks anyone out.
#pragma once

#include <memory>
#include <string>

namespace platform {

class NamedLock {
public:
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    const std::string& name() const { return m_name; }

    // Takes the lock named `name`. Null when another holder has it or the lock file cannot be made;
    // `failed` (when given) tells the second case apart.
    static std::unique_ptr<NamedLock> tryAcquire(const std::string& name, bool* failed = nullptr);

    // True while some holder (this process included) has the lock.
    static bool isHeld(const std::string& name);
    // The process that took the lock (this one included); -1 when none did or the system does not
    // tell (peer_identity.h). A holder that got the lock's descriptor from the process that took it
    // (a server that locks and then forks into the background) is not this one: see heldBy.
    static int holder(const std::string& name);
    // True when the process holds the lock through a descriptor of its own of the lock file,
    // whoever took it (peer_identity.h: processHoldsFileLock).
    static bool heldBy(const std::string& name, int pid);
    // The lock file of a name: in the user's runtime folder; empty without one.
    static std::string path(const std::string& name);

private:
    NamedLock(std::string name, int fd) : m_name(std::move(name)), m_fd(fd) {}
    std::string m_name;
    int m_fd;
};

}  // namespace platform
