// Memory-mapped files: a whole existing file mapped read-only, or a file of a fixed size created (or
// reused) with its disk space reserved up front and mapped for reading and writing.
//
// A file that shrinks while it is mapped would normally kill the process with SIGBUS as soon as a
// page past its new end is touched. The layer catches that fault for its own mappings: the lost page
// is replaced by a page of zeros, the mapping is marked damaged() and the read goes on. Writable
// mappings reserve their blocks when they are opened, so a full disk cannot fault a later write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class MappedFile {
public:
    enum class Stage {
        None,  // no failure
        Open,     // the file could not be opened or created
        Reserve,  // the disk space of a writable mapping could not be reserved (a full disk)
        Map,      // the mapping could not be made (an empty file ends here too)
    };

    struct Failure {
        Stage stage = Stage::None;
        int error = 0;             // the system's error number
        bool outOfMemory = false;  // the system had no memory (or address space) for it
    };

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file for reading. Null with the reason in `failure` when it cannot.
    static std::unique_ptr<MappedFile> openReadOnly(const std::string& path, Failure* failure = nullptr);

    // Opens or creates the file (mode 0600), reserves `size` bytes of disk for it (the file grows to
    // `size` when shorter; new bytes read as zeros) and maps those bytes for reading and writing.
    static std::unique_ptr<MappedFile> openReadWrite(const std::string& path, uint64_t size,
                                                     Failure* failure = nullptr);

    const uint8_t* data() const { return m_data; }
    uint8_t* writableData() { return m_writable ? m_data : nullptr; }
    uint64_t size() const { return m_size; }
    bool writable() const { return m_writable; }
    const std::string& path() const { return m_path; }

    // Writes the changes made through a writable mapping back to the file; true on success.
    bool flush();

    // True when a page of the mapping had to be replaced by zeros because the file had shrunk.
    bool damaged() const;

private:
    MappedFile() = default;
    // Takes over a made mapping and its descriptor.
    static std::unique_ptr<MappedFile> adopt(const std::string& path, void* data, uint64_t size, int fd,
                                             bool writable);
    std::string m_path;
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    bool m_writable = false;
    int m_fd = -1;
    int m_region = -1;  // slot in the table the fault handler consults
};

namespace detail {
// The fault handlers' repair (this file's SIGBUS handler, and the fatal signals' of fatal_signal.h,
// whichever runs first): true when the address lies in one of the layer's mappings and its page is
// now zeros, so that the access goes on. Async-signal-safe.
bool repairMappedPage(void* faultAddress);
}  // namespace detail

}  // namespace platform
