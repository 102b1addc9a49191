/*
 * Maps regular files into memory and keeps a table of the live mappings, so that a SIGBUS inside
 * one can be repaired instead of ending the process. Both open functions check or size the file,
 * call mmap and hand the pointer and descriptor to adopt(), which asks for a table slot. The
 * handler, installed once at the first registration, finds the faulting address in that table,
 * overlays its page with zeros and sets the slot's flag, which damaged() reads. The destructor
 * releases in a fixed order: slot, mapping, descriptor.
 */
#include "platform/mapped_file.h"

#include "platform/signal_chain.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The mappings the SIGBUS handler may repair. The handler only reads the table (lock-free); slots
// are claimed and released under g_tableMutex.
constexpr int kMaxRegions = 512;
// A begin of 0 marks the slot as empty to the handler. The range is half-open: end is the first
// address past the mapping.
struct Region {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<int> prot{0};
    std::atomic<bool> damaged{false};
};
Region g_regions[kMaxRegions];
std::mutex g_tableMutex;
bool g_slotUsed[kMaxRegions];

struct sigaction g_previousBus;
std::atomic<uintptr_t> g_pageSize{4096};
std::once_flag g_installOnce;

void onSigbus(int sig, siginfo_t* info, void* context)
{
    // A fault that was not repaired goes on to the action that was in place before.
    if (info && detail::repairMappedPage(info->si_addr)) return;
    detail::runPreviousAction(g_previousBus, sig, info, context);
}

void installHandler()
{
    // The page size is stored before the handler goes in, because the repair builds its address
    // mask from it.
    long ps = sysconf(_SC_PAGESIZE);
    if (ps > 0) g_pageSize.store(static_cast<uintptr_t>(ps));
    struct sigaction sa{};
    sa.sa_sigaction = onSigbus;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &g_previousBus);
}

int registerRegion(uint8_t* data, uint64_t size, int prot)
{
    std::call_once(g_installOnce, installHandler);
    std::lock_guard<std::mutex> lock(g_tableMutex);
    for (int i = 0; i < kMaxRegions; ++i) {
        if (g_slotUsed[i]) continue;
        g_slotUsed[i] = true;
        Region& r = g_regions[i];
        // A reused slot may still carry the flag of its last mapping.
        r.damaged.store(false);
        r.prot.store(prot);
        r.end.store(reinterpret_cast<uintptr_t>(data) + size, std::memory_order_release);
        // begin goes last: a non-zero value is what makes the handler consider the slot, so prot
        // and end must already be there.
        r.begin.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
        return i;
    }
    return -1;  // table full: the mapping works, only without the repair
}

void unregisterRegion(int slot)
{
    if (slot < 0) return;
    std::lock_guard<std::mutex> lock(g_tableMutex);
    g_regions[slot].begin.store(0, std::memory_order_release);
    g_regions[slot].end.store(0, std::memory_order_release);
    g_slotUsed[slot] = false;
}

void setFailure(MappedFile::Failure* failure, MappedFile::Stage stage, int error)
{
    if (!failure) return;
    failure->stage = stage;
    failure->error = error;
    failure->outOfMemory = error == ENOMEM;
}

}  // namespace

bool detail::repairMappedPage(void* faultAddress)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(faultAddress);
    const uintptr_t page = g_pageSize.load(std::memory_order_relaxed);
    if (address == 0) return false;
    for (Region& r : g_regions) {
        uintptr_t b = r.begin.load(std::memory_order_acquire);
        if (b == 0 || address < b || address >= r.end.load(std::memory_order_acquire)) continue;
        // The file no longer backs this page: put zeros in its place so the access completes.
        void* at = reinterpret_cast<void*>(address & ~(page - 1));
        // MAP_FIXED swaps the page in place: with 4096-byte pages a fault at 0x12345 replaces
        // 0x12000 to 0x12FFF. Being private and anonymous, the new page has no tie to the file, so
        // later writes to it do not reach the file.
        void* p = mmap(at, page, r.prot.load(std::memory_order_relaxed), MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                       -1, 0);
        if (p == MAP_FAILED) return false;
        r.damaged.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

std::unique_ptr<MappedFile> MappedFile::adopt(const std::string& path, void* data, uint64_t size, int fd,
                                              bool writable)
{
    madvise(data, size, MADV_RANDOM);
    std::unique_ptr<MappedFile> f(new MappedFile());
    f->m_path = path;
    f->m_data = static_cast<uint8_t*>(data);
    f->m_size = size;
    f->m_writable = writable;
    f->m_fd = fd;
    f->m_region = registerRegion(f->m_data, size, writable ? PROT_READ | PROT_WRITE : PROT_READ);
    return f;
}

MappedFile::~MappedFile()
{
    // The slot goes first: after munmap the addresses may belong to another mapping, which the
    // handler must not overwrite with zeros.
    unregisterRegion(m_region);
    if (m_data) munmap(m_data, m_size);
    if (m_fd >= 0) ::close(m_fd);
}

std::unique_ptr<MappedFile> MappedFile::openReadOnly(const std::string& path, Failure* failure)
{
    if (failure) *failure = Failure{};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setFailure(failure, Stage::Open, errno);
        return nullptr;
    }
    struct stat st;
    // Anything that is not a regular file, a device as well as a directory, is reported as EISDIR.
    int statError = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EISDIR : 0;
    if (statError != 0) {
        ::close(fd);
        setFailure(failure, Stage::Open, statError);
        return nullptr;
    }
    if (st.st_size <= 0) {  // nothing to map
        ::close(fd);
        setFailure(failure, Stage::Map, EINVAL);
        return nullptr;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        // errno is saved first because close may change it.
        int err = errno;
        ::close(fd);
        setFailure(failure, Stage::Map, err);
        return nullptr;
    }
    return adopt(path, p, size, fd, false);
}

std::unique_ptr<MappedFile> MappedFile::openReadWrite(const std::string& path, uint64_t size, Failure* failure)
{
    if (failure) *failure = Failure{};
    if (size == 0) {
        setFailure(failure, Stage::Map, EINVAL);
        return nullptr;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setFailure(failure, Stage::Open, errno);
        return nullptr;
    }
    // Real blocks, not a sparse file: a write through the mapping can then never meet a full disk.
    int err = posix_fallocate(fd, 0, static_cast<off_t>(size));
    // posix_fallocate returns its error number and does not set errno.
    if (err != 0) {
        ::close(fd);
        setFailure(failure, Stage::Reserve, err);
        return nullptr;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        err = errno;
        ::close(fd);
        setFailure(failure, Stage::Map, err);
        return nullptr;
    }
    return adopt(path, p, size, fd, true);
}

bool MappedFile::flush()
{
    if (!m_data || !m_writable) return false;
    return msync(m_data, m_size, MS_SYNC) == 0;
}

bool MappedFile::damaged() const
{
    // A mapping that got no slot (-1) has no flag to read, so the answer is false.
    return m_region >= 0 && g_regions[m_region].damaged.load(std::memory_order_acquire);
}

}  // namespace platform
