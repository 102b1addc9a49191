#include "world/model/animdata.h"

#include "base/report.h"
#include "data/filemanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <vector>

uint32_t animCrap::tick = 0;

namespace {

AnimDataRecord g_records[kAnimDataRecords];

void store(AnimDataRecord& r, const AnimDataPatch& e)
{
    for (int f = 0; f < 64; ++f) r.frames[f] = e.frames[f];
    r.frameCount = e.frameCount > 64 ? 64 : e.frameCount;
    r.currentFrame = e.startFrame < r.frameCount ? e.startFrame : 0;
    r.interval = e.interval;
    r.startInterval = e.startInterval;
}

class AnimDataTable : public AnimDataPatchTarget {
public:
    int animDataCount() const override { return kAnimDataRecords; }
    void patchAnimData(int index, const AnimDataPatch& entry) override
    {
        if (index >= 0 && index < kAnimDataRecords) store(g_records[index], entry);
    }
};
AnimDataTable g_table;

// Set by CObjectManager::startup and cleared by LoadAnimData: the file is read the first time the
// table is asked for (or just after the first frame), not before the main menu.
bool g_loadPending = false;

inline void loadIfPending()
{
    if (g_loadPending) [[unlikely]]
        LoadAnimData();
}

}  // namespace

void deferAnimDataLoad() { g_loadPending = true; }
void dropPendingAnimDataLoad() { g_loadPending = false; }
bool animDataLoadPending() { return g_loadPending; }
void LoadAnimDataIfPending() { loadIfPending(); }

AnimDataPatchTarget& animDataPatchTarget() { return g_table; }

void resetAnimData()
{
    for (AnimDataRecord& r : g_records) r = AnimDataRecord{};
}

const AnimDataRecord& animDataRecord(int graphic)
{
    loadIfPending();
    return g_records[graphic & (kAnimDataRecords - 1)];
}
AnimDataRecord& animDataRecordForWrite(int graphic)
{
    loadIfPending();
    return g_records[graphic & (kAnimDataRecords - 1)];
}

int readAnimData(const uint8_t* bytes, size_t size)
{
    loadIfPending();  // a load that came later would overwrite what these bytes give
    int read = 0;
    for (int n = 0; n < kAnimDataRecords; ++n) {
        size_t at = static_cast<size_t>(n / kAnimDataGroupEntries) * kAnimDataGroupBytes + 4 +
                    static_cast<size_t>(n % kAnimDataGroupEntries) * kAnimDataRecordSize;
        if (at + kAnimDataRecordSize > size) break;
        store(g_records[n], decodeAnimDataRecord(bytes + at));
        ++read;
    }
    return read;
}

// Patches the patch file gave before the table was read are applied after it, as they would have
// been had they come later; later ones land in the table directly.
void LoadAnimData()
{
    g_loadPending = false;
    resetAnimData();
    if (std::FILE* f = FileManager::open("animdata.mul", "rb")) {
        std::vector<uint8_t> bytes(static_cast<size_t>(kAnimDataFileBytes));
        size_t got = FileManager::read(bytes.data(), 1, bytes.size(), f);
        FileManager::close(f);
        readAnimData(bytes.data(), got);
    } else {
        ZQReport::message("LoadAnimData: no 'animdata.mul'; nothing animates.\n");
    }
    VerdataPatchStore& store = verdataPatchStore();
    for (const auto& [index, entry] : store.animData) g_table.patchAnimData(index, entry);
    store.animData.clear();
    VerdataTargets targets = verdataTargets();
    targets.animData = &g_table;
    setVerdataTargets(targets);
}

// Every object of the animated list is unlinked before it is released, so the walk meets only live
// objects; it keeps the next object before re-filing one, as re-filing never changes the list.
void animCrap::Update()
{
    if (CObjectManager::animatedList.head) loadIfPending();  // the main menu's frames animate nothing
    ++tick;
    for (CObj* obj = CObjectManager::animatedList.head; obj;) {
        CObj* next = obj->animLinks.next;
        AnimDataRecord& r = g_records[obj->graphic & (kAnimDataRecords - 1)];
        if (!obj->IsHidden() && r.interval != 0 && (tick + r.startInterval) % r.interval == 0) {
            obj->RemoveFromDrawList();
            if (r.lastStepTick != tick) {
                ++r.currentFrame;
                if (r.currentFrame >= r.frameCount) r.currentFrame = 0;
                r.lastStepTick = tick;
            }
            obj->graphicIncrement = r.frames[r.currentFrame & 63];
            obj->AddToDrawList();
        }
        obj = next;
    }
}

int SeasonLandGraphic(int landId) { return landId; }
int SeasonItemGraphic(int itemId) { return itemId; }
