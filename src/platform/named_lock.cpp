#include "platform/named_lock.h"

#include "platform/dirs.h"
#include "platform/peer_identity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {
int openLockFile(const std::string& name)
{
    std::string path = NamedLock::path(name);
    if (path.empty()) return -1;
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}
}  // namespace

// Lock names are fixed texts of the client; anything that is not a plain file-name character becomes "_".
std::string NamedLock::path(const std::string& name)
{
    std::string file;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        file += (u < 0x20 || c == '/' || u == 0x7F) ? '_' : c;
    }
    if (file.empty() || file == "." || file == "..") file = "_" + file;
    std::string dir = userDir(UserDir::Runtime);
    return dir.empty() ? std::string() : joinPath(dir, file + ".lock");
}

NamedLock::~NamedLock()
{
    if (m_fd >= 0) ::close(m_fd);  // closing the descriptor releases the flock
}

std::unique_ptr<NamedLock> NamedLock::tryAcquire(const std::string& name, bool* failed)
{
    if (failed) *failed = false;
    int fd = openLockFile(name);
    if (fd < 0) {
        if (failed) *failed = true;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (failed) *failed = (errno != EWOULDBLOCK);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<NamedLock>(new NamedLock(name, fd));
}

bool NamedLock::isHeld(const std::string& name)
{
    int fd = openLockFile(name);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // also drops the probe's own lock when it got one
    return held;
}

int NamedLock::holder(const std::string& name) { return fileLockHolder(path(name)); }

bool NamedLock::heldBy(const std::string& name, int pid) { return processHoldsFileLock(pid, path(name)); }

}  // namespace platform
