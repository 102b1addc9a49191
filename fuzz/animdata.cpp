// Fuzz target for "animdata.mul": the input is read as the loader reads the file, and a row of
// animated objects (one per record the input reaches) is stepped through many animation updates,
// each showing its graphic plus the record's offset at the current frame.
#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"

#include <cstdint>
#include <vector>

namespace {
volatile unsigned g_sink;

// Tile data in which every item graphic is animated; made once.
void animateEveryGraphic()
{
    static bool done = false;
    if (done) return;
    done = true;
    allocateTileData();
    for (int id = 0; id < kItemTileCount; ++id) itemTileForWrite(id).flags = TileFlag::Animated;
    DrawMapThingie::Clear();
}

// The records the last input read (and stepped): set back to the defaults before the next one, so
// that every input starts from a cleared table without clearing all of it.
int g_recordsUsed = kAnimDataRecords;

void clearUsedRecords()
{
    for (int n = 0; n < g_recordsUsed; ++n) animDataRecordForWrite(n) = AnimDataRecord{};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    animateEveryGraphic();
    clearUsedRecords();
    int records = readAnimData(data, size);
    g_recordsUsed = records;
    std::vector<CObj*> objects;
    for (int g = 0; g < records && g < 64; ++g) {
        CObj* obj = NewStaticObj(g);
        obj->AddToWorld(g % 16, g / 16, 0);
        objects.push_back(obj);
    }
    unsigned sum = 0;
    for (int step = 0; step < 300; ++step) {
        animCrap::Update();
        for (CObj* obj : objects) sum += static_cast<unsigned>(obj->DisplayedGraphic());
    }
    for (CObj* obj : objects) obj->Release();
    g_sink = g_sink + sum;
    return 0;
}
