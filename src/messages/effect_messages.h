// The effect messages: graphical and hued effects (0x70, 0xC0), the dragged-item effect (0x23),
// mobile animations (0x6E) and the effect sequences that group them (0x7B).
#pragma once

void InstallEffectHandlers();
