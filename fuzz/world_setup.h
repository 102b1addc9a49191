// Helpers of the world fuzz targets: the world's managers started once on the tables (zeroed tile
// data, the player object), a small back buffer, and the world emptied again after each input so
// that every input starts from the same state.
#pragma once

#include "base/report.h"
#include "gfx/graphic_manager.h"
#include "gump/gump_manager.h"
#include "window/surfaces.h"
#include "world/drawitem.h"
#include "world/drawmanager.h"
#include "world/sequence.h"
#include "world/mapmanager.h"
#include "world/objectmanager.h"
#include "world/player.h"
#include "world/tiledata.h"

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

}  // namespace fuzzworld
