// The handlers of the server's messages join the message catalogue here: one call that installs
// every handler module of this folder (called at the packet manager's start-up).
#pragma once

void InstallMessageHandlers();
