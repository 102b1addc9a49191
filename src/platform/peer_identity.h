// Which local process a peer on this machine is, as Linux tells through /proc: the listening TCP
// sockets that a connection to 127.0.0.1 reaches (/proc/net/tcp and /proc/net/tcp6, by their
// inodes), the socket descriptors a process holds (/proc/PID/fd, links "socket:[INODE]") and the
// holder of a lock on a file (/proc/locks, by the file's device and inode), and the locks a
// process holds through its open descriptors of a file (/proc/PID/fdinfo). A link to a local
// program uses these to trust a port only while the process it trusts is the one listening on it.
// Only processes of this user can be seen into; another user's process holds nothing as far as
// these answers go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The inodes of the sockets that listen for connections to 127.0.0.1:port: bound to 127.0.0.1 or
// to every address, over IPv4 or IPv6 (a dual-stack socket on "::" takes IPv4 connections too).
// Empty when nothing listens; nullopt when the system does not tell (no /proc).
std::optional<std::vector<uint64_t>> loopbackListeners(uint16_t port);
// True when the process holds the socket among its descriptors; false when it does not, has ended
// or cannot be seen into.
bool processHoldsSocket(int pid, uint64_t socketInode);
// The processes of those that can be seen into that hold the socket (empty when none is found).
std::vector<int> socketHolders(uint64_t socketInode);
// The process that took a lock (flock or POSIX) on the file, as the lock table names it; -1 when
// none does, the file is not there or the system does not tell. A lock outlives its taker when the
// taker's descriptor was handed down (a child it forked keeps it): the table then names a process
// that has ended, or none.
int fileLockHolder(const std::string& path);
// True when the process holds a granted lock (flock or POSIX) on the file through one of its own
// descriptors: one that opens that very file (its device and inode, followed from /proc/PID/fd)
// and whose /proc/PID/fdinfo lists the lock on it. Whoever took the lock: a descriptor the process
// inherited from the process that locked it counts. False when it holds none, has ended, cannot be
// seen into, or the file is not there.
bool processHoldsFileLock(int pid, const std::string& path);
// The process's command name ("/proc/PID/comm"), empty when it cannot be read.
std::string processName(int pid);

namespace detail {
// The parsers of the two tables, for tests: the listening sockets of a /proc/net/tcp (or tcp6)
// text that a connection to 127.0.0.1:port reaches, and the holder of a lock on the file of that
// device (major, minor) and inode in a /proc/locks text (-1 when none; waiting requests hold none).
std::vector<uint64_t> listenersInTable(const std::string& table, bool ipv6, uint16_t port);
int lockHolderInTable(const std::string& locks, unsigned major, unsigned minor, uint64_t inode);
// True when a descriptor's /proc/PID/fdinfo text lists a granted lock on the file of that device
// and inode (its "lock:" lines, in the form of the lock table's lines).
bool fdinfoHoldsLock(const std::string& fdinfo, unsigned major, unsigned minor, uint64_t inode);
}  // namespace detail

}  // namespace platform
