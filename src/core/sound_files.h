// The pair "soundidx.mul" (12-byte records: offset, length, extra, little-endian 32-bit) and
// "sound.mul" read straight from a folder. It serves items in the shape of the sound manager's item
// link; the client itself fetches them through the data cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SoundFiles {
public:
    struct Record {
        int32_t offset = -1;
        int32_t length = 0;
        int32_t extra = 0;
    };
    static constexpr size_t kRecordBytes = 12;

    // Reads both files of the folder; false (with a reason) when either cannot be read.
    bool open(const std::string& dir, std::string* error);
    int count() const { return static_cast<int>(m_records.size()); }
    // Record n of the index; false for a number outside it.
    bool record(int n, Record& out) const;
    // Item n: its bytes (valid while this object lives), length and extra word. Null for a number
    // outside the index, an offset of -1, or a record that points outside "sound.mul" (reported).
    const uint8_t* item(int n, int32_t* length, int32_t* extra) const;

private:
    std::vector<Record> m_records;
    std::vector<uint8_t> m_data;
};
