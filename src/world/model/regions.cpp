/*
 * Keeps region records in a fixed table of slots indexed by region id and fills it from a binary
 * file. Start-up empties the table, reads a bounded image of the file and hands it to the parser,
 * which picks a record layout from the first word and stores each whole record under the id it
 * carries. The table owns its records, so a pointer obtained by lookup lasts only until that slot
 * is replaced or the table is cleared.
 */
#include "world/model/regions.h"

#include "base/bytes.h"
#include "base/report.h"
#include "data/filemanager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

int RegionManager::gotoCommandRow = -1;
std::function<int(const char*)> RegionManager::findDotCommand;

namespace {

constexpr const char* kRegionsFile = "regions.mul";
constexpr size_t kNameBytes = 40;

std::array<std::unique_ptr<RegionRecord>, RegionManager::kMaxRegions> g_regions;

// A bounded reader of the file image: every read either takes its whole field or fails.
struct Reader {
    const uint8_t* p;
    size_t size;
    size_t at = 0;
    bool take(size_t n, const uint8_t*& out)
    {
        // The cursor never passes size, so size - at cannot wrap, whereas testing at + n > size
        // could overflow for a huge n.
        if (size - at < n) return false;
        out = p + at;
        at += n;
        return true;
    }
    bool name(char* out)
    {
        const uint8_t* q;
        if (!take(kNameBytes, q)) return false;
        std::memcpy(out, q, kNameBytes);
        out[kNameBytes] = '\0';
        return true;
    }
    bool u16(uint16_t& v)
    {
        const uint8_t* q;
        if (!take(2, q)) return false;
        v = readLe16(q);
        return true;
    }
    bool u8(uint8_t& v)
    {
        const uint8_t* q;
        if (!take(1, q)) return false;
        v = *q;
        return true;
    }
};

// Record lengths are 58, 103 and 107 bytes: 40 + 2 + 12 + 4 for the first, 40 + 2 + 2 + 1 more for
// the second, and two further words for the third.
enum class Layout { Oldest, Middle, Newest };

// One record of the layout; false at the first field that is not there whole.
bool readRecord(Reader& in, Layout layout, uint16_t& id, RegionRecord& r)
{
    if (!in.name(r.name) || !in.u16(id)) return false;
    for (int16_t& n : r.numbers) {
        uint16_t v;
        if (!in.u16(v)) return false;
        n = static_cast<int16_t>(v);
    }
    const uint8_t* unused;
    if (!in.take(4, unused)) return false;
    if (layout == Layout::Oldest) return true;
    if (!in.name(r.secondName) || !in.u16(r.a) || !in.u16(r.b)) return false;
    if (layout == Layout::Newest && !in.u16(r.c)) return false;
    if (!in.u8(r.d)) return false;
    if (layout == Layout::Newest && !in.u16(r.e)) return false;
    return true;
}

}  // namespace

void RegionManager::clear()
{
    for (auto& slot : g_regions) slot.reset();
}

const RegionRecord* RegionManager::get(int id)
{
    if (id < 0 || id >= kMaxRegions) return nullptr;
    return g_regions[static_cast<size_t>(id)].get();
}

// Takes ownership even when the id is refused, in which case the record is destroyed. A record
// already in the slot is freed, and a null one empties the slot.
bool RegionManager::put(int id, std::unique_ptr<RegionRecord> record)
{
    if (id < 0 || id >= kMaxRegions) return false;
    g_regions[static_cast<size_t>(id)] = std::move(record);
    return true;
}

int RegionManager::count()
{
    int n = 0;
    for (const auto& slot : g_regions) n += slot ? 1 : 0;
    return n;
}

int RegionManager::readRegions(const uint8_t* bytes, size_t size)
{
    Reader in{bytes, size};
    uint16_t first;
    if (!in.u16(first)) return 0;
    Layout layout = first < kLayoutWord ? Layout::Oldest : first == kLayoutWord ? Layout::Middle : Layout::Newest;
    // The oldest layout has no layout word: the two bytes just read open the first record's name,
    // so they must be read again.
    if (layout == Layout::Oldest) in.at = 0;
    int stored = 0;
    for (int n = 0; n < kMaxRegions; ++n) {
        uint16_t id = 0;
        auto record = std::make_unique<RegionRecord>();
        // A record cut short ends the reading and is dropped whole; those stored before it stay.
        if (!readRecord(in, layout, id, *record)) break;
        // An id of 8192 or more is skipped without ending the loop. Records sharing an id are each
        // counted, though only the last one remains.
        if (put(id, std::move(record))) ++stored;
    }
    return stored;
}

void RegionManager::readRegionsIntoMemory()
{
    std::FILE* f = FileManager::open(kRegionsFile, "rb");
    if (!f) {
        ZQReport::warning("RegionManager::readRegionsIntoMemory: cannot open file '%s'.\n", kRegionsFile);
        return;
    }
    // At most 8192 records of the longest layout follow the first word; a file holds what it holds
    // of them, and only that much is read.
    const size_t cap = 2 + static_cast<size_t>(kMaxRegions) * 107;
    long length = FileManager::seek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    // A length that cannot be measured counts as an empty file, so nothing is stored.
    if (length < 0 || FileManager::seek(f, 0, SEEK_SET) != 0) length = 0;
    std::vector<uint8_t> bytes(std::min(cap, static_cast<size_t>(length)));
    size_t got = bytes.empty() ? 0 : FileManager::read(bytes.data(), 1, bytes.size(), f);
    FileManager::close(f);
    readRegions(bytes.data(), got);
}

void RegionManager::startup()
{
    // The reader replaces only the slots whose ids occur in the file, so without this the others
    // would keep their earlier records.
    clear();
    readRegionsIntoMemory();
    gotoCommandRow = findDotCommand ? findDotCommand("goto") : -1;
}

void RegionManager::shutdown() { clear(); }
