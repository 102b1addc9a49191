// The handler of the messenger numbers (0xBB): the player's own number starts the messenger link;
// another character's is where the player's greeting card goes.
#pragma once

void InstallMessengerHandlers();
