#include "world_tables.h"

#include "world/animdata.h"
#include "world/objectmanager.h"
#include "world/regions.h"

void openWorldTables(const DataFolders& folders)
{
    openDataFiles(folders);  // the patch file's groups wait in the patch store...
    CObjectManager::startup();  // ...until the tables are read
    LoadAnimData();
    RegionManager::startup();
}

void closeWorldTables()
{
    RegionManager::shutdown();
    CObjectManager::shutdown();
    closeDataFiles();
}
