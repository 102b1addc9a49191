/*
 * Builds the messages of the shop windows by writing the fields in wire order into a
 * MessageWriter; each function is independent and keeps no state.
 */
#include "shard/shop_messages.h"

namespace shard {

Bytes shopContents(uint32_t container, const std::vector<ShopPrice>& rows)
{
    MessageWriter w(0x74);
    w.u32(container).u8(static_cast<uint8_t>(rows.size()));
    for (const ShopPrice& r : rows) {
        // The length byte counts the terminating zero, so a name is cut to 254 bytes: 254 + 1 =
        // 255 still fits.
        const std::string name = r.name.substr(0, 254);
        w.u32(r.price).u8(static_cast<uint8_t>(name.size() + 1)).zeroTerminated(name);
    }
    return w.finish();
}

Bytes sellList(uint32_t vendor, const std::vector<SellOffer>& rows)
{
    MessageWriter w(0x9E);
    w.u32(vendor).u16(static_cast<uint16_t>(rows.size()));
    for (const SellOffer& r : rows) {
        w.u32(r.serial).u16(r.graphic).u16(r.hue).u16(r.amount).u16(r.price).u16(static_cast<uint16_t>(r.name.size()));
        w.bytes(reinterpret_cast<const uint8_t*>(r.name.data()), r.name.size());
    }
    return w.finish();
}

Bytes buyReply(uint32_t vendor, uint8_t result)
{
    MessageWriter w(0x3B);
    w.u32(vendor).u8(result);
    return w.finish();
}

}  // namespace shard
