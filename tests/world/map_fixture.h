// The fixture of the tests that read a map: an install folder of the test's own, written by the
// generator from the blocks, statics, tile data, multis, textures and lights a test gives, with the
// file manager, the data cache and the world's managers started on it as the client starts them,
// and the player object (not yet in the world).
#pragma once

#include "world_fixture.h"

#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "datagen/demo_art.h"
#include "datagen/demo_world.h"
#include "datagen/map_files.h"
#include "datagen/world_files.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"

#include "support/temp_dir.h"

#include <map>
#include <vector>

namespace worldtest {

class MapWorldTest : public WorldTest {
public:
    testkit::TempDir install{"zqmap"};
    std::map<int32_t, datagen::MapBlock> blocks;
    std::map<int32_t, std::vector<datagen::StaticEntry>> statics;
    std::map<int, datagen::LandTileEntry> land;
    std::map<int, datagen::ItemTileEntry> items;
    std::vector<datagen::Item> multis;
    std::vector<datagen::Item> textures;
    std::map<int, datagen::LightImage> lights;
    bool opened = false;

    void TearDown() override
    {
        WorldTest::TearDown();
        if (!opened) return;
        CObjectManager::shutdown();
        CDHDCache::shutdown();
        FileManager::shutdown();
        verdataPatchStore().clear();
        setVerdataTargets({});
        thelightthingie::UseImages(nullptr, 0, nullptr, 0);
        thelightthingie::globalLightLevel = 0;
    }

    // The cell (x, y) of the map (its block is made on first use, all land 0 at z 0).
    void setCell(int x, int y, uint16_t tile, int8_t z)
    {
        blocks[datagen::mapBlockNumber(x, y)].cells[static_cast<size_t>((y & 7) * 8 + (x & 7))] = datagen::MapCell{tile, z};
    }
    // Every cell of the rectangle.
    void fill(int x0, int y0, int x1, int y1, uint16_t tile, int8_t z)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) setCell(x, y, tile, z);
    }
    void addStatic(uint16_t id, int x, int y, int z, uint16_t hue = 0)
    {
        statics[datagen::mapBlockNumber(x, y)].push_back(
            datagen::StaticEntry{id, static_cast<uint8_t>(x & 7), static_cast<uint8_t>(y & 7), static_cast<int8_t>(z), hue});
    }
    datagen::ItemTileEntry& item(int id, uint32_t flags, uint8_t height)
    {
        datagen::ItemTileEntry& e = items[id];
        e.flags = flags;
        e.height = height;
        e.weight = 10;
        e.amount = 1;
        return e;
    }

    // Writes the install and starts the client's managers on it.
    void open()
    {
        namespace dg = datagen;
        auto path = [&](int id) { return install.file(dg::kDataFileNames[id]); };
        ASSERT_TRUE(dg::writeMapFile(path(0), blocks));
        ASSERT_TRUE(dg::writeStaticsFiles(path(1), path(2), statics));
        std::vector<dg::Item> art = dg::demoArt().art;
        for (dg::Item& a : dg::demoWorldArt()) art.push_back(a);
        ASSERT_TRUE(dg::writeIndexedPair(path(3), path(4), dg::layOutItems(art)));
        auto pair = [&](int index, const std::vector<dg::Item>& list) {
            dg::IndexedFile f = dg::layOutItems(list, 1);
            if (f.data.empty()) f.data.assign(4, 0);  // an empty file cannot be mapped
            ASSERT_TRUE(dg::writeIndexedPair(path(index), path(index + 1), f));
        };
        pair(5, {});
        pair(7, {});
        pair(9, textures);
        pair(11, {});
        pair(13, multis);
        pair(15, {});
        ASSERT_TRUE(dg::writeFile(install.file("tiledata.mul"), dg::buildTileData(land, items)));
        ASSERT_TRUE(dg::writeFile(install.file("hues.mul"), dg::encodeHues(dg::standardHues())));
        if (!lights.empty()) {
            dg::LightFiles l = dg::buildLights(lights);
            ASSERT_TRUE(dg::writeFile(install.file("lightidx.mul"), l.index));
            ASSERT_TRUE(dg::writeFile(install.file("light.mul"), l.data));
        }
        startInstall(install.path(), opened);
        MapManager::startup();
        DrawManager::startup();
        MdoreDanager::startup();
        thelightthingie::startup();
        // The recording stand-ins of the fixture stay (the draw list's tests read them); startup
        // filled the light hooks, which report through them.
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
    }

    // The player stands at (x, y, z) as an absolute placement puts it.
    static void standAt(int x, int y, int z)
    {
        CPlayerMobile* p = CObjectManager::player;
        if (p->detached) p->AddToWorld(x, y, z);
        MapManager::SetPosition(x, y, z, 0);
    }

    // The static objects at exactly (x, y).
    static std::vector<CObj*> staticsAt(int x, int y)
    {
        std::vector<CObj*> out;
        for (CObj* o = CObjectManager::worldList.head; o; o = o->worldLinks.next)
            if (!o->IsDynamic() && o->locX == x && o->locY == y) out.push_back(o);
        return out;
    }
    // The land item of (x, y), or null.
    static CDrawItem* landAt(int x, int y)
    {
        for (CDrawItem* p = DrawMapThingie::table[y & 63][x & 63]; p; p = p->nextDraw)
            if (p->IsLand() && p->locX == x && p->locY == y) return p;
        return nullptr;
    }
};

}  // namespace worldtest
