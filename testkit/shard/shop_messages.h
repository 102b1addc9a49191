// The server's messages of the shop and bill windows: the goods' prices and names of a vendor
// container (0x74), a sell list (0x9E) and the answer to a purchase or sale (0x3B).
#pragma once

#include "shard/world_messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shard {

struct ShopPrice {
    uint32_t price = 0;
    std::string name;  // sent with a terminating zero
};
Bytes shopContents(uint32_t container, const std::vector<ShopPrice>& rows);

struct SellOffer {
    uint32_t serial = 0;
    uint16_t graphic = 0, hue = 0, amount = 0, price = 0;
    std::string name;  // sent without a terminator
};
Bytes sellList(uint32_t vendor, const std::vector<SellOffer>& rows);

Bytes buyReply(uint32_t vendor, uint8_t result);

}  // namespace shard
