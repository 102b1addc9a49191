// The player object's life (made once at start-up with serial 0, deleted after the main loop) and
// what the application object asks of it and of the flagged mobiles through appHooks().
#pragma once

struct AppHooks;

// Makes the player object with serial 0; true when it is there.
bool CreatePlayerObject();
void DeletePlayerObject();
// Fills the entries of the application's hooks that the world objects provide.
void installWorldAppHooks(AppHooks& hooks);
