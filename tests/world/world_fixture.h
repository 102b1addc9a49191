// The world tests' fixture: an empty ring and empty lists, zeroed tile data, the dirty rectangles and
// whole-view invalidations the draw list reports, and a tear-down that gives every object back.
#pragma once

#include "base/report.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/highlight.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include "support/files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace worldtest {

// Starts the file manager and the data cache on an install folder, then the object manager (its
// tables), the hue table and the art, as the client starts them.
inline void startInstall(const std::string& dir, bool& opened)
{
    FileManager::useInstallFolder(dir);
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    opened = true;
    CObjectManager::startup();
    HueManager::startup();
    SkipDrawHandler::startup();
}

class WorldTest : public testing::Test {
public:
    std::vector<Rect> dirty;
    int invalidateAllCalls = 0;

    void SetUp() override
    {
        ZQReport::start();
        allocateTileData();
        DrawMapThingie::Clear();
        DrawManager::scrollX = DrawManager::scrollY = 0;
        HighlightedMobileList::Init();
        worldHooks() = WorldHooks{};
        worldHooks().dirtyRect = [this](const Rect& r) { dirty.push_back(r); };
        worldHooks().invalidateAll = [this] { ++invalidateAllCalls; };
    }

    void TearDown() override
    {
        // The tests' hooks and observers may name what the test body held: they go first.
        for (int id : m_observers) removeObjectGoneObserver(id);
        worldHooks() = WorldHooks{};
        releaseWorld();
        // What the next test finds is what a process of its own would: the default speeds, empty
        // pools, no high notoriety read yet.
        GraphicManager::shutdown();
        if (staticPoolCounts().inUse == 0 && dynamicPoolCounts().inUse == 0) restartObjectPools();
        g_notorietyAbove100Seen = false;
    }

    // Every object given back: the world list, then the objects that were never placed, the player,
    // and whatever else the ring still holds.
    static void releaseWorld()
    {
        CPlayerMobile* player = CObjectManager::player;
        if (player && !player->detached) player->RemoveFromWorld();
        while (CObj* o = CObjectManager::worldList.head) o->Release();
        for (CDynamicObj* o = CObjectManager::dynamicList.head; o;) {
            if (o == player || o->container) {
                o = o->dynLinks.next;
                continue;
            }
            o->Release();
            o = CObjectManager::dynamicList.head;
        }
        delete CObjectManager::player;
        CObjectManager::player = nullptr;
        DrawMapThingie::PurgeAll();
        HighlightedMobileList::Clear();
    }

    // Registers an object-gone observer for the length of the test.
    void watch(ObjectGoneObserver observer) { m_observers.push_back(addObjectGoneObserver(std::move(observer))); }

    static ItemTileData& tile(int id) { return itemTileForWrite(id); }

    // The items of cell (x & 63, y & 63), head to tail.
    static std::vector<CDrawItem*> cell(int x, int y)
    {
        std::vector<CDrawItem*> out;
        for (CDrawItem* p = DrawMapThingie::table[y & 63][x & 63]; p; p = p->nextDraw) out.push_back(p);
        return out;
    }

    // True when every cell list is doubly linked correctly and its items are marked as listed.
    static bool ringConsistent()
    {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                CDrawItem* prev = nullptr;
                for (CDrawItem* p = DrawMapThingie::table[y][x]; p; p = p->nextDraw) {
                    if (p->prevDraw != prev || !p->inList) return false;
                    prev = p;
                }
            }
        }
        return true;
    }

    static std::string log() { return testkit::readTextFile(ZQReport::log().currentPath()); }

private:
    std::vector<int> m_observers;
};

}  // namespace worldtest
