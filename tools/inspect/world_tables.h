// The world's tables as the client reads them at start-up (tile data, animation data, regions),
// with the patch file applied, for the verbs that show them.
#pragma once

#include "datafiles.h"

void openWorldTables(const DataFolders& folders);
void closeWorldTables();
