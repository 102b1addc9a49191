// The player object's life (made once at start-up with serial 0, deleted after the main loop), its
// placement in a world shown without a server, and what the application object asks of it and of
// the flagged mobiles through appHooks().
#pragma once

struct AppHooks;

// Makes the player object with serial 0; true when it is there.
bool CreatePlayerObject();
void DeletePlayerObject();
// Stands the player (with `body`) at (x, y, z) as an absolute placement from the server would: into
// the world, the map area around it loaded, the view centred on it and the roof found. False when
// there is no player object.
bool PlacePlayerAt(int x, int y, int z, int body);
// Fills the entries of the application's hooks that the world objects provide.
void installWorldAppHooks(AppHooks& hooks);
