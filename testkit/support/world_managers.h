// The client's world managers started on an install folder, in the order of the client's start-up
// table, for tests and benchmarks that draw the world without the whole client: the file manager
// and the data cache with the patch file, then the object manager, hues, art, map, multis and lights.
// Header-only, so that benchmarks (which do not link the test support) can use it too.
#pragma once

#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"

#include <string>

namespace testkit {

inline void startWorldManagers(const std::string& installDir)
{
    FileManager::useInstallFolder(installDir);
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    CObjectManager::startup();
    HueManager::startup();
    SkipDrawHandler::startup();
    MapManager::startup();
    MdoreDanager::startup();
    thelightthingie::startup();
}

}  // namespace testkit
