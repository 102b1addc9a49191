// The handlers of the course window's messages: 0x90 (a map item's window: its art, the world
// rectangle it shows and its map size) and 0x56 (the server's changes of its pins and of the
// editing state).
#pragma once

void InstallCourseMessageHandlers();
