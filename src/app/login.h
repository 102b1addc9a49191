// The log-in flow: choosing and connecting to a login server, verifying the account, creating a
// character and entering the world; and the application's side of the network layer's hooks.
#pragma once

#include <string>

// The log-in panel's sequence: connect when there is no connection yet (with the waiting boxes of
// the flow), verify the account, and remember the account name and, when savePassword, the password
// (through the credential store). False when no login server answered.
bool runLoginSequence(const std::string& account, const std::string& password, bool savePassword);

// Puts the application's answers (flags, login servers, text settings, target state) in place of
// the network layer's defaults.
void installAppNetHooks();
