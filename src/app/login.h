// The log-in flow: choosing and connecting to a login server, verifying the account, creating a
// character and entering the world (the log-in panel's sequence is the front end's,
// frontend/main_menu.h); and the application's side of the network layer's hooks.
#pragma once

#include <string>

// Puts the application's answers (flags, login servers, text settings, target state) in place of
// the network layer's defaults.
void installAppNetHooks();
