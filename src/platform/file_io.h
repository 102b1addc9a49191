// Opening, reading and copying files with their descriptors close-on-exec, so that no program the
// client starts inherits one; and appending to a file that other processes may append to as well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// std::fopen with the stream close-on-exec (the "e" mode flag is added to `mode`).
std::FILE* openFile(const std::string& path, const char* mode);
// The descriptor under an open stream (what a signal handler writes to with write(2)).
int descriptorOf(std::FILE* file);

// The whole file, or false when it cannot be read or holds more than maxBytes.
bool readWholeFile(const std::string& path, std::string& out, uint64_t maxBytes = UINT64_MAX);
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes = UINT64_MAX);

// Copies a regular file to a new file (mode 0600) that must not exist yet; false, with nothing
// left behind, when it cannot.
bool copyFile(const std::string& from, const std::string& to);

// A file opened for appending while an exclusive lock on it is held: one writer at a time among
// all processes that use this class on the file. Unlocked and closed when it goes.
class LockedAppendFile {
public:
    LockedAppendFile() = default;
    ~LockedAppendFile();
    LockedAppendFile(const LockedAppendFile&) = delete;
    LockedAppendFile& operator=(const LockedAppendFile&) = delete;

    // Opens an existing file and waits for its lock; false when either fails.
    bool open(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }
    // The file's size now (where the next append lands); -1 on an error.
    int64_t size() const;
    // Writes the bytes at the end and flushes them to the disk; false when not all of them got
    // there (the file is then cut back to its old size).
    bool appendAndSync(const void* data, size_t length);
    void close();

private:
    int m_fd = -1;
};

}  // namespace platform
