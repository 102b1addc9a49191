// A world to walk in without data files, for the benchmarks and fuzz targets of walking: zeroed
// tile data, a 640 x 480 back buffer to scroll, the map manager's area of flat land (land 0 at z 0,
// which is what it makes without a map), the walking hooks, a connection stand-in that takes every
// message, and the player standing at (x, y, 0) facing east. Header-only: the fuzz targets link
// nothing of the test kit.
#pragma once

#include "gfx/graphic_manager.h"
#include "net/packet_manager.h"
#include "window/surfaces.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"
#include "world/move/pathfind.h"
#include "world/move/walk.h"

#include <functional>

namespace testkit {

inline void standInFlatWorld(int x, int y, std::function<void(PacketBuffer&)> sent = {})
{
    allocateTileData();
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
    screenSurfaces().width = 640;
    screenSurfaces().height = 480;
    CreateBackBuffer();
    DrawManager::startup();
    MapManager::startup();
    PathManager::startup();
    Walk::InstallWorldHooks(worldHooks());
    walkHooks().connected = [] { return true; };
    walkHooks().send = [sent](PacketBuffer& m) {
        if (sent) sent(m);
        return true;
    };
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CObjectManager::player->lightByte = 2;
    CObjectManager::player->AddToWorld(x, y, 0);
    MapManager::SetPosition(x, y, 0, 0);
    Walk::Reset(-1, -1, -1, -1);
}

}  // namespace testkit
