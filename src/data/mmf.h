// CMMF and CMMF_Wr: a whole data file as one block of read-only memory, and a file of a fixed size
// mapped for reading and writing (the data cache's scratch file).
#pragma once

#include "platform/mapped_file.h"

#include <cstdint>
#include <memory>
#include <string>

class CMMF {
public:
    // Keeps a copy of the name; a null name is fatal.
    explicit CMMF(const char* name);
    ~CMMF();
    CMMF(const CMMF&) = delete;
    CMMF& operator=(const CMMF&) = delete;

    // The base of a read-only view of the whole file, or null (an empty name gives null silently;
    // other failures show the "MMF Error" box). May be called again after Close.
    const uint8_t* Open();
    // Copies length bytes from base + offset; returns length, or 0 (with an error report) when the
    // range is not inside the mapped file or nothing is mapped.
    int64_t Read(int64_t offset, int64_t length, void* destination);
    // Unmaps the view; nothing when not mapped.
    void Close();

    const uint8_t* Base() const { return m_map ? m_map->data() : nullptr; }
    uint64_t Size() const { return m_map ? m_map->size() : 0; }
    const std::string& Name() const { return m_name; }
    // True when the file shrank under the mapping and part of it now reads as zeros.
    bool Damaged() const { return m_map && m_map->damaged(); }

private:
    std::string m_name;
    std::unique_ptr<platform::MappedFile> m_map;
};

class CMMF_Wr {
public:
    // Keeps a copy of the name and the size; a null name is fatal.
    CMMF_Wr(const char* name, int64_t size);
    // Writes every change back to the file, then unmaps it.
    ~CMMF_Wr();
    CMMF_Wr(const CMMF_Wr&) = delete;
    CMMF_Wr& operator=(const CMMF_Wr&) = delete;

    // Creates or opens the file with `size` bytes of reserved disk and returns the base of a
    // read-write view of them, or null.
    uint8_t* Open();
    // Unmaps without writing back: for a file that is deleted next.
    void Discard();

    uint8_t* Base() const { return m_map ? m_map->writableData() : nullptr; }
    int64_t Size() const { return m_size; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    int64_t m_size;
    std::unique_ptr<platform::MappedFile> m_map;
};
