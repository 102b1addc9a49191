// The log-in flow: choosing and connecting to a login server, verifying the account, creating a
// character and entering the world; and the application's side of the network layer's hooks.
#pragma once

#include <string>

// The log-in panel's sequence: connect when there is no connection yet (with the waiting boxes of
// the flow; the connect never waits, the network passes carry it on), then verify the account and
// remember the account name and, when savePassword, the password (through the credential store).
// When no login server answers, the "Couldn't connect" box opens instead.
void runLoginSequence(const std::string& account, const std::string& password, bool savePassword);

// Puts the application's answers (flags, login servers, text settings, target state) in place of
// the network layer's defaults.
void installAppNetHooks();
