#include "world_tables.h"

#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "window/surfaces.h"
#include "world/animdata.h"
#include "world/drawitem.h"
#include "world/drawmanager.h"
#include "world/light.h"
#include "world/mapmanager.h"
#include "world/multi.h"
#include "world/objectmanager.h"
#include "world/player.h"
#include "world/regions.h"

bool takeWorldFolders(InspectArgs& args, const char* verb, DataFolders& folders)
{
    folders.data = takeOption(args, "--data");
    folders.cd = takeOption(args, "--cd");
    if (!folders.data.empty()) return true;
    badArguments(verb, "--data DIR is required");
    return false;
}

void openWorldTables(const DataFolders& folders)
{
    openDataFiles(folders);  // the patch file's groups wait in the patch store...
    CObjectManager::startup();  // ...until the tables are read
    LoadAnimData();
    RegionManager::startup();
    CreatePlayerObject();  // the client always has one: objects are shown only with it
}

void closeWorldTables()
{
    DeletePlayerObject();
    RegionManager::shutdown();
    CObjectManager::shutdown();
    closeDataFiles();
}

void openWorldView(const DataFolders& folders, int width, int height)
{
    GraphicManager::setGameplayWindowPixelWidthAndHeight(width, height);
    ScreenSurfaces& s = screenSurfaces();
    s.width = width;
    s.height = height;
    CreateBackBuffer();
    DrawMapThingie::Clear();
    DrawManager::startup();
    openWorldTables(folders);
    HueManager::startup();
    SkipDrawHandler::startup();
    MapManager::startup();
    MdoreDanager::startup();
    thelightthingie::startup();
}

void closeWorldView()
{
    CObjectManager::DeleteAllButPlayer();
    DrawMapThingie::PurgeAll();
    closeWorldTables();
    DeleteBackBufferBitmap();
}
