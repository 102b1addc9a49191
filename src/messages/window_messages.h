// The handlers of the messages that open and drive the in-game windows: 0x24 a container (or a
// picture, the paperdoll, the shop, the radar) opened, 0x6F the secure trade, 0xAA the combat target
// and 0xBA the quest pointer.
#pragma once

void InstallWindowMessageHandlers();
