// The world's tables as the client reads them at start-up (tile data, animation data, regions) and
// the player object, with the patch file applied, for the verbs that show them.
#pragma once

#include "datafiles.h"

// Takes "--data DIR [--cd DIR]" out of args; false after printing why (no --data).
bool takeWorldFolders(InspectArgs& args, const char* verb, DataFolders& folders);
void openWorldTables(const DataFolders& folders);
void closeWorldTables();
