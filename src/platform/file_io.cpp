/*
 * Wraps the POSIX file calls so that descriptors are close-on-exec and interrupted reads, writes
 * and lock waits are repeated. Both readWholeFile forms share readInto, while copyFile and
 * LockedAppendFile share writeAll and undo a partial write themselves, by deleting the new file or
 * cutting the old one back. LockedAppendFile keeps its lock from open to close, so the size it
 * cuts back to holds only among writers that take the same lock.
 */
#include "platform/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* openFile(const std::string& path, const char* mode)
{
    // A null mode reads; "rb" becomes "rbe".
    std::string m = mode ? mode : "r";
    if (m.find('e') == std::string::npos) m += 'e';
    return std::fopen(path.c_str(), m.c_str());
}

int descriptorOf(std::FILE* file) { return file ? ::fileno(file) : -1; }

namespace {

// Collects into a local buffer and swaps it in at the end, so `out` keeps its old contents on
// failure.
template <typename Bytes>
bool readInto(const std::string& path, Bytes& out, uint64_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    Bytes bytes;
    // The reported size only serves to refuse early and to reserve memory. Pipes report none and a
    // file can grow meanwhile, so the loop reads to the end and checks the limit again.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > maxBytes) {
            ::close(fd);
            return false;
        }
        bytes.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // With maxBytes 100 and 90 bytes held, a read of 20 more fails the whole call.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    out.swap(bytes);
    return true;
}

bool writeAll(int fd, const void* data, size_t length)
{
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = ::write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& out, uint64_t maxBytes)
{
    return readInto(path, out, maxBytes);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes)
{
    return readInto(path, out, maxBytes);
}

bool copyFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL refuses an existing file, so the unlink after a failure removes only a file created
    // here.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // Some file systems report a failed write only at close.
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

LockedAppendFile::~LockedAppendFile() { close(); }

bool LockedAppendFile::open(const std::string& path)
{
    // Reopening the same path while still holding its lock would wait for itself forever, as flock
    // treats the two descriptors as separate owners.
    close();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    m_fd = fd;
    return true;
}

int64_t LockedAppendFile::size() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool LockedAppendFile::appendAndSync(const void* data, size_t length)
{
    // If the file held 120 bytes and 50 of 80 new ones got written, the failure cuts it back to
    // 120. A failed flush is cut back too.
    int64_t before = size();
    if (before < 0) return false;
    if (writeAll(m_fd, data, length) && ::fdatasync(m_fd) == 0) return true;
    // A short write leaves the file as it was, not with half an item at its end.
    int cut = ::ftruncate(m_fd, static_cast<off_t>(before));
    (void)cut;
    return false;
}

void LockedAppendFile::close()
{
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
