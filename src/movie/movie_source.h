// Where a movie's bytes come from: a file read through a 16 KB buffer (opened close-on-exec), or
// bytes in memory (the inspector's and the fuzz targets' inputs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class MovieSource {
public:
    virtual ~MovieSource() = default;
    // Reads up to n bytes: the count read (0 at the end), or -1 on a read error.
    virtual long read(uint8_t* out, size_t n) = 0;
    // Moves on n bytes; false on an error.
    virtual bool skip(size_t n) = 0;
    // The next n bytes without moving on; false when fewer are there.
    virtual bool peek(uint8_t* out, size_t n) = 0;
};

class FileMovieSource final : public MovieSource {
public:
    // Null when the file cannot be opened or given its buffer.
    static std::unique_ptr<FileMovieSource> open(const char* path);
    ~FileMovieSource() override;
    long read(uint8_t* out, size_t n) override;
    bool skip(size_t n) override;
    bool peek(uint8_t* out, size_t n) override;

private:
    FileMovieSource() = default;
    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
};

class MemoryMovieSource final : public MovieSource {
public:
    // The bytes must outlive the source.
    MemoryMovieSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    long read(uint8_t* out, size_t n) override;
    bool skip(size_t n) override;
    bool peek(uint8_t* out, size_t n) override;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
