/*
 * Holds the hue table in memory and answers lookups by entry index, hue number or nearest colour.
 * Startup fills it in a fixed order: the file, the repair of ramp colours, the kept verdata
 * patches, and then the configured highlights, which need the finished table. Patches that arrive
 * later go through the same patch target straight into the table. Lookups hand out pointers into
 * that one table, so a later patch shows through them.
 */
#include "gfx/hue.h"

#include "base/bytes.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "data/verdata.h"

#include <array>
#include <cstring>

namespace {

constexpr int kGroups = kHueCount / kHueGroupEntries;  // 375
constexpr size_t kGroupHeader = 4;
// 4 + 8 * 88 = 708 bytes.
constexpr size_t kGroupBytes = kGroupHeader + kHueGroupEntries * kHueRecordSize;
constexpr size_t kFileBytes = kGroups * kGroupBytes;  // 265,500

std::array<HueEntry, kHueCount>& table()
{
    static std::array<HueEntry, kHueCount> t{};
    return t;
}

// The verdata hue groups land in the table: their words as they stand.
class HueTablePatchTarget : public HuePatchTarget {
public:
    int hueCount() const override { return kHueCount; }
    void patchHue(int index, const HuePatch& entry) override
    {
        // A patch for an index outside the table is dropped.
        if (index < 0 || index >= kHueCount) return;
        HueEntry& e = table()[static_cast<size_t>(index)];
        std::memcpy(e.colors, entry.colors, sizeof e.colors);
        e.startColor = entry.startColor;
        e.endColor = entry.endColor;
        std::memcpy(e.name, entry.name, sizeof e.name);
        // The patch's name may fill the whole field, so its last byte is given up for the
        // terminating 0.
        e.name[sizeof e.name - 1] = 0;
    }
};

HueTablePatchTarget& patchTarget()
{
    static HueTablePatchTarget t;
    return t;
}

// Cuts the folders off __FILE__ for the error report: "src/gfx/hue.cpp" gives "hue.cpp".
const char* sourceFileName()
{
    const char* name = __FILE__;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// One 88-byte record: 32 colours in bytes 0-63, the start colour at 64, the end colour at 66 and
// the name in 68-87, numbers low byte first.
void decodeEntry(const uint8_t* p, HueEntry& e)
{
    for (int k = 0; k < kHueColors; ++k) e.colors[k] = readLe16(p + 2 * k);
    e.startColor = readLe16(p + 64);
    e.endColor = readLe16(p + 66);
    std::memcpy(e.name, p + 68, sizeof e.name);
}

// Reads as much of "hues.mul" as there is; entries the file does not hold stay 0.
void loadFile()
{
    // Cleared before the file is opened, so a failed or short load leaves no hues of an earlier
    // one.
    table().fill(HueEntry{});
    std::FILE* f = FileManager::open("hues.mul", "rb");
    if (!f) {
        ZQReport::error("File:%s, Function:HueManager::CHueManager(): cannot open file ''. in-game colours may no be "
                        "correct.\n",
                        sourceFileName());
        return;
    }
    // Group by group through one small buffer: the table is the only copy of the file's hues.
    std::array<uint8_t, kGroupBytes> group;
    size_t got = 0;
    for (int g = 0; g < kGroups; ++g) {
        size_t n = FileManager::read(group.data(), 1, group.size(), f);
        got += n;
        for (int k = 0; k < kHueGroupEntries; ++k) {
            size_t at = kGroupHeader + static_cast<size_t>(k) * kHueRecordSize;
            // A short group still gives its complete records: with 200 bytes read, records 0 and 1
            // end at 92 and 180 and are taken, while record 2 would end at 268 and is not.
            if (at + kHueRecordSize > n) break;
            decodeEntry(group.data() + at, table()[static_cast<size_t>(g * kHueGroupEntries + k)]);
        }
        if (n < group.size()) break;
    }
    FileManager::close(f);
    if (got < kFileBytes)
        ZQReport::warning("HueManager::startup: 'hues.mul' holds %zu of its %zu bytes; the hues it lacks stay "
                          "empty.\n",
                          got, kFileBytes);
}

// The hues that the patch file gave before the table was here.
void takeKeptPatches()
{
    VerdataPatchStore& store = verdataPatchStore();
    for (const auto& [index, patch] : store.hues) patchTarget().patchHue(index, patch);
    store.hues.clear();
    // The current set is read, changed in its hue member and set again, so the other targets stay
    // registered.
    VerdataTargets targets = verdataTargets();
    targets.hues = &patchTarget();
    setVerdataTargets(targets);
}

}  // namespace

void HueManager::startup()
{
    ZQReport::debug("HueManager::startup: begin.\n");
    loadFile();
    // Runs before the patches are taken, so it repairs the file's colours and leaves the patches'
    // words as given. After a failed load it turns the whole of each ramp to 1.
    for (HueEntry& e : table())
        for (uint16_t& c : e.colors)
            if (c == 0 || (c & 0x8000)) c = 1;
    takeKeptPatches();
    ConvertHighlightColors();
}

const HueEntry* HueManager::GetHueEntry(int index)
{
    if (index < 0 || index >= kHueCount) return nullptr;
    return &table()[static_cast<size_t>(index)];
}

int HueManager::HueIndex(int hue)
{
    // 0x8003 loses its partial bit and becomes 3, which gives index 2; hue 0 gives -1.
    int number = hue & kHueNumberMask;
    return number >= 1 && number <= kHueCount ? number - 1 : -1;
}

const uint16_t* HueManager::HueColors(int hue)
{
    const HueEntry* e = GetHueEntry(HueIndex(hue));
    return e ? e->colors : nullptr;
}

int HueManager::FindNearestHue(uint16_t colour)
{
    // Hue numbers start at 1, so 0 can stand for "none found yet".
    int best = 0;
    int bestDistance = 0;
    int r = (colour >> 10) & 31, g = (colour >> 5) & 31, b = colour & 31;
    for (int h = 1; h <= 1000; ++h) {
        const HueEntry& e = table()[static_cast<size_t>(h - 1)];
        if (e.startColor == 0 && e.endColor == 0) continue;
        int dr = ((e.endColor >> 10) & 31) - r;
        int dg = ((e.endColor >> 5) & 31) - g;
        int db = (e.endColor & 31) - b;
        // Against 0x7C00 (31, 0, 0), an end colour of (29, 2, 0) is 4 + 4 + 0 = 8 away.
        int d = dr * dr + dg * dg + db * db;
        if (best == 0 || d < bestDistance) {
            best = h;
            bestDistance = d;
        }
    }
    return best;
}

void HueManager::ConvertHighlightColors()
{
    ClientConfig& c = config();
    for (int i = 0; i < 7; ++i) {
        int32_t v = c.HighlightColor[i];
        if (v == 0) continue;
        if (v < 0) {
            // Widened before the sign is turned, because the lowest 32-bit value has no positive
            // counterpart.
            int64_t hue = -static_cast<int64_t>(v);
            if (hue >= 1 && hue <= kHueCount)
                c.HighlightHue[i] = static_cast<int32_t>(hue);
            else
                ZQReport::warning("HueManager::startup: highlight %d names hue %lld, which is not a hue; kept %d.\n",
                                  i, static_cast<long long>(hue), c.HighlightHue[i]);
        } else {
            c.HighlightHue[i] = FindNearestHue(static_cast<uint16_t>(v & 0x7FFF));
        }
        // Marks the entry as done, also after a warning, so a second call leaves the chosen hue
        // alone.
        c.HighlightColor[i] = 0;
    }
}
