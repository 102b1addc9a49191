#include "world_tables.h"

#include "world/animdata.h"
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
