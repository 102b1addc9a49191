// Regions: the named regions of "regions.mul" in a table by region id, read once at start-up in
// any of the file's three record layouts; the region message builds records of the same form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct RegionRecord {
    char name[41] = {};  // 40 characters, always terminated
    int16_t numbers[6] = {};
    char secondName[41] = {};
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
    uint8_t d = 0;
    uint16_t e = 0;
};

class RegionManager {
public:
    static constexpr int kMaxRegions = 8192;
    static constexpr uint16_t kLayoutWord = 0xFACE;

    // Empties the table, reads the file and finds the "goto" dot command's row.
    static void startup();
    static void shutdown();
    static void readRegionsIntoMemory();
    // Reads a whole "regions.mul" image; returns the number of records stored.
    static int readRegions(const uint8_t* bytes, size_t size);
    static void clear();

    // The record of a region id, or null.
    static const RegionRecord* get(int id);
    // Stores a record under an id (the region message); an id outside 0..8191 is refused.
    static bool put(int id, std::unique_ptr<RegionRecord> record);
    static int count();

    // The row of "goto" in the speech line's dot-command table, -1 when it has none.
    static int gotoCommandRow;
    // The speech line's dot-command lookup (row of a command, compared ignoring case, or -1). Empty:
    // -1, which is the answer for "goto" either way (the speech line's table has no such command).
    static std::function<int(const char* command)> findDotCommand;
};
