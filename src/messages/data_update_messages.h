// The handlers of the data-update messages (taken and left without effect: this client changes no
// data file, cache or object for them) and of the server feature message (0xB9).
#pragma once

void InstallDataUpdateHandlers();
