// The handlers of combat and death: the death screen (0x2C), the fight notice (0x2F), the attack
// target and its end (0x30, 0x31), war mode with the fighting-style values (0x72), and a mobile's
// death animation (0xAF).
#pragma once

void InstallCombatHandlers();
