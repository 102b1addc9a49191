// The server's messages of the course window: a map item's window (0x90: its art, the world
// rectangle it shows and the map's size) and the changes of its pins and of the editing state
// (0x56: a command, a pin index or flag, and a position on the map picture).
#pragma once

#include "shard/world_messages.h"

#include <cstdint>

namespace shard {

struct MapDetails {
    uint32_t serial = 0;
    uint16_t art = 5021;
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t width = 0, height = 0;
};
Bytes mapDetails(const MapDetails& map);
Bytes mapPlot(uint32_t serial, uint8_t command, uint8_t pin, int16_t x, int16_t y);

}  // namespace shard
