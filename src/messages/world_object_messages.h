// The handlers of the world object messages: items in the world (0x1A) and in containers (0x25,
// 0x3C), deletion (0x1D), worn items (0x2E), mobiles moving (0x77) and coming into view with their
// equipment (0x78), and the equipment table of a corpse (0x89).
#pragma once

// Installs the eight handlers in the message catalogue.
void InstallWorldObjectHandlers();
