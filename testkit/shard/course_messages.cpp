/*
 * Writes the map window's details and its pin changes field by field; a signed pin position keeps
 * its bits, so -1 goes out as 0xFFFF.
 */
#include "shard/course_messages.h"

namespace shard {

Bytes mapDetails(const MapDetails& m)
{
    MessageWriter w(0x90);
    w.u32(m.serial).u16(m.art).u16(m.x1).u16(m.y1).u16(m.x2).u16(m.y2).u16(m.width).u16(m.height);
    return w.finish();
}

Bytes mapPlot(uint32_t serial, uint8_t command, uint8_t pin, int16_t x, int16_t y)
{
    MessageWriter w(0x56);
    w.u32(serial).u8(command).u8(pin).u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y));
    return w.finish();
}

}  // namespace shard
