// The environment messages: sound effects and the ambient stream (0x54), music (0x6D), personal and
// overall light (0x4E, 0x4F), weather (0x65) and the time of day (0x5B).
#pragma once

void InstallEnvironmentHandlers();
