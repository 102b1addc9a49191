// Helpers of the world fuzz targets: the world's managers started once on the tables (zeroed tile
// data, the player object), a small back buffer, and the world emptied again after each input so
// that every input starts from the same state (or from the same state but the land tiles, which a
// target that fuzzes a part of the map keeps where they do not depend on it).
#pragma once

#include "base/report.h"
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/effects/sequence.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/player.h"
#include "world/model/tiledata.h"

namespace fuzzworld {

// Once: the object manager's lists and tables, the map, the frame render on a 640 x 480 buffer, the
// player object.
inline void startWorld()
{
    static bool started = [] {
        ZQReport::start();
        allocateTileData();
        DrawMapThingie::Clear();
        MapManager::startup();
        DrawManager::startup();
        GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
        ScreenSurfaces& s = screenSurfaces();
        s.width = 640;
        s.height = 480;
        CreateBackBuffer();
        CreatePlayerObject();
        return true;
    }();
    (void)started;
}

// After an input: everything but the player released, the player out of the world, the map window
// forgotten.
inline void emptyWorld()
{
    while (CGump* g = CGumpManager::head()) delete g;  // effects a script made
    CSequence::DeleteAll();
    CObjectManager::DeleteAllButPlayer();
    MapManager::Reset();
    DrawMapThingie::Clear();
    DrawManager::startup();
}

// After an input whose land stays for the next: as emptyWorld, but the land tiles stay in the draw
// list and only the statics window is forgotten, so that the next refresh reads every static again.
inline void emptyWorldButLand()
{
    while (CGump* g = CGumpManager::head()) delete g;
    CSequence::DeleteAll();
    CObjectManager::DeleteAllButPlayer();
    MapManager::windowBlockX = MapManager::windowBlockY = MapManager::kNoWindow;
    for (int32_t& b : MapManager::loadedBlocks) b = -1;
    MapManager::area = -1;
    DrawManager::startup();
}

}  // namespace fuzzworld
