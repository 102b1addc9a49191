// The handlers of the answers to a pick-up: refused (0x27, the item goes back where it was) and
// finished (0x28, 0x29).
#pragma once

void InstallPickUpHandlers();
