// The handlers of a mobile's attributes and status: all three pairs (0x2D), one pair each (0xA1
// hits, 0xA2 mana, 0xA3 stamina), and the status record (0x11) with the player's stat report.
#pragma once

void InstallStatusHandlers();
