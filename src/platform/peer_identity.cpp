#include "platform/peer_identity.h"

#include "platform/file_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// /proc tables are read whole; none the client reads comes near this.
constexpr uint64_t kMostTableBytes = 64u << 20;
constexpr const char* kListenState = "0A";

// A hex field of the table into bytes as the kernel printed them: each 32-bit word of the address
// as a native integer in eight hex digits.
bool hexWords(const std::string& text, size_t words, uint8_t* out)
{
    if (text.size() != words * 8) return false;
    for (size_t w = 0; w < words; ++w) {
        char* end = nullptr;
        const std::string digits = text.substr(w * 8, 8);
        unsigned long v = std::strtoul(digits.c_str(), &end, 16);
        if (!end || *end) return false;
        const uint32_t word = static_cast<uint32_t>(v);
        std::memcpy(out + 4 * w, &word, 4);
    }
    return true;
}

// Whether a connection to 127.0.0.1 reaches a socket bound to this address (in network order).
bool reachedFromLoopback(const uint8_t* address, bool ipv6)
{
    static const uint8_t kLoopback4[4] = {127, 0, 0, 1};
    static const uint8_t kAny4[4] = {0, 0, 0, 0};
    if (!ipv6) return std::memcmp(address, kLoopback4, 4) == 0 || std::memcmp(address, kAny4, 4) == 0;
    static const uint8_t kAny6[16] = {};
    static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(address, kAny6, 16) == 0) return true;
    return std::memcmp(address, kMapped, 12) == 0 &&
           (std::memcmp(address + 12, kLoopback4, 4) == 0 || std::memcmp(address + 12, kAny4, 4) == 0);
}

bool readTable(const std::string& path, std::string& out) { return readWholeFile(path, out, kMostTableBytes); }

// One line of the lock table ("N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END"): true when
// it is a granted flock or POSIX lock on the file of that device and inode, with `pid` the process
// the line names (0 when its field is no number). A waiting request has "->" after its number and
// holds nothing.
bool grantedLockOn(const std::string& line, unsigned major, unsigned minor, uint64_t inode, long& pid)
{
    std::istringstream fields(line);
    std::string slot, type, mode, access, taker, file;
    if (!(fields >> slot >> type)) return false;
    if (type != "FLOCK" && type != "POSIX") return false;
    if (!(fields >> mode >> access >> taker >> file)) return false;
    unsigned fileMajor = 0, fileMinor = 0;
    unsigned long long fileInode = 0;
    char tail = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &fileMajor, &fileMinor, &fileInode, &tail) != 3) return false;
    if (fileMajor != major || fileMinor != minor || fileInode != inode) return false;
    char* end = nullptr;
    const long number = std::strtol(taker.c_str(), &end, 10);
    pid = end && end != taker.c_str() && !*end ? number : 0;
    return true;
}

}  // namespace

namespace detail {

std::vector<uint64_t> listenersInTable(const std::string& table, bool ipv6, uint16_t port)
{
    std::vector<uint64_t> out;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the heading
    const size_t words = ipv6 ? 4 : 1;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (state != kListenState) continue;
        const size_t colon = local.find(':');
        if (colon == std::string::npos) continue;
        uint8_t address[16];
        if (!hexWords(local.substr(0, colon), words, address)) continue;
        char* end = nullptr;
        const unsigned long localPort = std::strtoul(local.c_str() + colon + 1, &end, 16);
        if (!end || *end || localPort != port) continue;
        if (!reachedFromLoopback(address, ipv6)) continue;
        const unsigned long long number = std::strtoull(inode.c_str(), &end, 10);
        if (!end || *end || number == 0) continue;
        out.push_back(number);
    }
    return out;
}

int lockHolderInTable(const std::string& locks, unsigned major, unsigned minor, uint64_t inode)
{
    std::istringstream lines(locks);
    std::string line;
    while (std::getline(lines, line)) {
        long holder = 0;
        if (grantedLockOn(line, major, minor, inode, holder) && holder > 0) return static_cast<int>(holder);
    }
    return -1;
}

bool fdinfoHoldsLock(const std::string& fdinfo, unsigned major, unsigned minor, uint64_t inode)
{
    // "lock:\t1: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END", one line per lock the
    // descriptor's open file holds; the pid is the taker's (0 or -1 when the kernel names none).
    static const std::string kPrefix = "lock:";
    std::istringstream lines(fdinfo);
    std::string line;
    while (std::getline(lines, line)) {
        long taker = 0;
        if (line.compare(0, kPrefix.size(), kPrefix) == 0 &&
            grantedLockOn(line.substr(kPrefix.size()), major, minor, inode, taker))
            return true;
    }
    return false;
}

}  // namespace detail

std::optional<std::vector<uint64_t>> loopbackListeners(uint16_t port)
{
    std::string v4, v6;
    if (!readTable("/proc/net/tcp", v4)) return std::nullopt;
    std::vector<uint64_t> out = detail::listenersInTable(v4, false, port);
    // A system without IPv6 has no second table.
    if (readTable("/proc/net/tcp6", v6)) {
        std::vector<uint64_t> more = detail::listenersInTable(v6, true, port);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

bool processHoldsSocket(int pid, uint64_t socketInode)
{
    if (pid <= 0) return false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    const std::string wanted = "socket:[" + std::to_string(socketInode) + "]";
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        char target[64];
        const ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (wanted == target) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::vector<int> socketHolders(uint64_t socketInode)
{
    std::vector<int> holders;
    DIR* dir = ::opendir("/proc");
    if (!dir) return holders;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (!end || *end || pid <= 0) continue;
        if (processHoldsSocket(static_cast<int>(pid), socketInode)) holders.push_back(static_cast<int>(pid));
    }
    ::closedir(dir);
    return holders;
}

int fileLockHolder(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    std::string locks;
    if (!readTable("/proc/locks", locks)) return -1;
    return detail::lockHolderInTable(locks, major(st.st_dev), minor(st.st_dev), st.st_ino);
}

bool processHoldsFileLock(int pid, const std::string& path)
{
    struct stat file;
    if (pid <= 0 || path.empty() || ::stat(path.c_str(), &file) != 0) return false;
    const std::string base = "/proc/" + std::to_string(pid);
    DIR* dir = ::opendir((base + "/fd").c_str());
    if (!dir) return false;
    bool held = false;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        // The link followed: the file the descriptor has open, even one renamed or replaced since.
        struct stat opened;
        if (::fstatat(::dirfd(dir), e->d_name, &opened, 0) != 0) continue;
        if (opened.st_dev != file.st_dev || opened.st_ino != file.st_ino) continue;
        std::string info;
        if (!readTable(base + "/fdinfo/" + e->d_name, info)) continue;
        if (detail::fdinfoHoldsLock(info, major(file.st_dev), minor(file.st_dev), file.st_ino)) {
            held = true;
            break;
        }
    }
    ::closedir(dir);
    return held;
}

std::string processName(int pid)
{
    if (pid <= 0) return std::string();
    std::string name;
    if (!readWholeFile("/proc/" + std::to_string(pid) + "/comm", name, 4096)) return std::string();
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

}  // namespace platform
