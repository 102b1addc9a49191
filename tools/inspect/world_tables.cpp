/*
 * Brings the client's world tables up and down for the verbs, in two nested stages.
 * openWorldTables loads the data files, the tables and the player; openWorldView sets up the
 * screen size and drawing first, calls openWorldTables, then starts what the view needs beyond it.
 * Each open call is paired with the close call of the same name, and all of it works on state
 * shared by the whole process.
 */
#include "world_tables.h"

#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "window/surfaces.h"
#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"
#include "world/model/player.h"
#include "world/model/regions.h"

// Both options are removed before the check, so args keeps just the verb's own words; cd stays
// empty when not given.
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

// Undoes openWorldTables from the last step back, with the data files closed last.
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
    // The other objects go first, while the player and the tables still exist; closeWorldTables
    // then deletes the player itself.
    CObjectManager::DeleteAllButPlayer();
    DrawMapThingie::PurgeAll();
    closeWorldTables();
    DeleteBackBufferBitmap();
}
