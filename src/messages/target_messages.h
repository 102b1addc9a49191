// The target messages: the server asks for a target (0x6C), or for a place for a multi (0x99) or a
// list of objects (0xB4) that the placement preview shows under the cursor; the answer is 0x6C.
#pragma once

void InstallTargetHandlers();
