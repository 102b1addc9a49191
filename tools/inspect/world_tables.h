// The world's tables as the client reads them at start-up (tile data, animation data, regions) and
// the player object, with the patch file applied, for the verbs that show them.
#pragma once

#include "datafiles.h"

// Takes "--data DIR [--cd DIR]" out of args; false after printing why (no --data).
bool takeWorldFolders(InspectArgs& args, const char* verb, DataFolders& folders);
void openWorldTables(const DataFolders& folders);
void closeWorldTables();

// The world as the frame render sees it: the tables above, the hues, the art, the map, multis,
// lights and a back buffer of width x height (640 x 480 or 800 x 600).
void openWorldView(const DataFolders& folders, int width, int height);
void closeWorldView();
