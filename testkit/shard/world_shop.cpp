// The demo world's vendor: a merchant in the hall who sells lamps, swords and a chest and buys the
// player's lamps and swords. Every purchase and sale is checked against what the world holds: the
// goods still in the shop containers, the things still in the backpack and the coins the player
// carries; a message that does not add up changes nothing.
#include "datagen/demo_mobiles.h"
#include "datagen/demo_paperdoll_art.h"
#include "shard/shop_messages.h"
#include "shard/speech_messages.h"
#include "shard/world_fill.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"
#include "shard/world_status.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace shard {

namespace {

namespace v = demovendor;
namespace w = datagen::demoworld;

constexpr uint8_t kBackpackLayer = 21;
constexpr uint16_t kVendorHue = 0x0035, kFont = 3;
constexpr uint32_t kMaxPile = 60000;  // the most coins one pile holds

std::string serialText(uint32_t serial)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", serial);
    return t;
}

void say(WorldSession& s, const WorldThing& vendor, const std::string& text)
{
    s.note("shop: " + vendor.name + " says '" + text + "'");
    s.send(speech(vendor.serial, vendor.graphic, 0, kVendorHue, kFont, vendor.name, text));
}

// The name of one thing with its article: "an oil lamp", "a longsword".
std::string oneOf(const std::string& name)
{
    return (name.empty() || std::string("aeiou").find(name[0]) == std::string::npos ? "a " : "an ") + name;
}

std::string withName(std::string text, const std::string& name)
{
    for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
    return text;
}

// The backpack the player wears, or null.
WorldThing* backpackOf(WorldState& world)
{
    for (auto& [serial, t] : world.things)
        if (t.container == world.player.serial && t.layer == kBackpackLayer) return &t;
    return nullptr;
}

ContainedItem contained(const WorldThing& t)
{
    return ContainedItem{t.serial, t.graphic, 0, t.amount, t.containerX, t.containerY, t.container, t.hue};
}

// The coins the player carries, in the order the gold is counted (world_status.cpp).
std::vector<uint32_t> coinPiles(const WorldState& world)
{
    std::vector<uint32_t> piles;
    std::vector<uint32_t> open = {world.player.serial};
    for (size_t i = 0; i < open.size() && i < 256; ++i)
        for (const WorldThing* t : world.contentsOf(open[i])) {
            if (t->graphic == w::kCoins) piles.push_back(t->serial);
            if (t->use == UseAnswer::OpenContainer) open.push_back(t->serial);
        }
    return piles;
}

// Takes `gold` from the piles (the caller made sure they hold it): each pile emptied goes (0x1D),
// each one lessened is sent with its new amount (0x25).
void takeGold(WorldSession& s, uint32_t gold)
{
    WorldState& world = s.world();
    for (uint32_t serial : coinPiles(world)) {
        if (!gold) break;
        WorldThing& pile = world.things[serial];
        const uint32_t taken = std::min<uint32_t>(gold, pile.amount);
        gold -= taken;
        pile.amount = static_cast<uint16_t>(pile.amount - taken);
        if (pile.amount == 0) {
            world.things.erase(serial);
            s.send(deleteObject(serial));
        } else {
            pile.name = std::to_string(pile.amount) + " gold coins";
            s.send(containerItem(contained(pile)));
        }
    }
}

// Puts `gold` into the backpack: onto its first pile of coins up to a pile's measure, the rest as
// new piles.
void giveGold(WorldSession& s, uint32_t gold, WorldThing& pack)
{
    WorldState& world = s.world();
    WorldThing* pile = nullptr;
    for (const WorldThing* t : world.contentsOf(pack.serial))
        if (t->graphic == w::kCoins && t->amount < kMaxPile) {
            pile = world.find(t->serial);
            break;
        }
    while (gold) {
        if (!pile) {
            WorldThing fresh;
            fresh.serial = world.nextSerial++;
            fresh.graphic = w::kCoins;
            fresh.amount = 0;
            placeInside(world, fresh, pack);
            pile = &(world.things[fresh.serial] = fresh);
        }
        const uint32_t added = std::min<uint32_t>(gold, kMaxPile - pile->amount);
        gold -= added;
        pile->amount = static_cast<uint16_t>(pile->amount + added);
        pile->name = std::to_string(pile->amount) + " gold coins";
        s.send(containerItem(contained(*pile)));
        pile = nullptr;
    }
}

const WorldState::Shop::Buys* buysOf(const WorldState& world, uint16_t graphic)
{
    for (const WorldState::Shop::Buys& b : world.shop.buys)
        if (b.graphic == graphic) return &b;
    return nullptr;
}

// 0x3B: the vendor, a flag, then rows {layer, serial, amount} to the message's end.
void purchase(WorldSession& s, const Bytes& m)
{
    WorldState& world = s.world();
    FieldReader r(m, 3);
    const uint32_t vendorSerial = r.u32();
    r.u8();  // the flag
    if (!r.ok()) return s.unanswered("shop: a purchase too short to read; no answer");
    if (vendorSerial != world.shop.vendor) return s.note("shop: a purchase from " + serialText(vendorSerial) + ", who sells nothing");
    const WorldThing& vendor = world.things[world.shop.vendor];
    // The rows, the amounts of one serial added up.
    std::map<uint32_t, std::pair<uint8_t, uint32_t>> wanted;  // serial: layer, amount
    std::vector<uint32_t> order;
    while (r.remaining() > 0) {
        const uint8_t layer = r.u8();
        const uint32_t serial = r.u32();
        const uint16_t amount = r.u16();
        if (!r.ok()) return s.unanswered("shop: a purchase whose last row is cut short; no answer");
        auto [it, fresh] = wanted.try_emplace(serial, layer, 0);
        if (fresh) order.push_back(serial);
        if (it->second.first != layer)
            return s.unanswered("shop: a purchase naming " + serialText(serial) + " on two layers; no answer",
                                "shop: a purchase naming a thing on two layers");
        it->second.second += amount;
    }
    // Every row must name goods that are there, on their own layer, within what is left.
    uint64_t total = 0;
    bool ok = !order.empty();
    for (uint32_t serial : order) {
        const auto [layer, amount] = wanted[serial];
        const WorldThing* t = world.find(serial);
        const uint32_t container = layer == v::kStockLayer ? world.shop.stock : layer == v::kPiecesLayer ? world.shop.pieces : 0;
        const uint32_t left = !t || !container || t->container != container ? 0 : layer == v::kPiecesLayer ? 1 : t->amount;
        if (amount == 0 || amount > left) {
            s.note("shop: the purchase asks " + std::to_string(amount) + " of " + serialText(serial) + ", of which " +
                   std::to_string(left) + " are for sale");
            ok = false;
            continue;
        }
        total += static_cast<uint64_t>(t->price) * amount;
    }
    if (!ok) {
        if (!order.empty()) say(s, vendor, "I cannot sell you that.");
        s.send(buyReply(vendor.serial, 0));
        return;
    }
    const uint32_t gold = playerGold(world);
    WorldThing* pack = backpackOf(world);
    if (total > gold || !pack) {
        s.note("shop: the purchase costs " + std::to_string(total) + " and the player has " + std::to_string(gold));
        say(s, vendor, withName("You cannot afford that, %s: it costs " + std::to_string(total) + " gold.", world.player.name));
        s.send(buyReply(vendor.serial, 1));
        return;
    }
    // The windows close first (the client forgets the shop containers' contents with them), then
    // the goods go into the backpack and the gold comes out of the coins.
    s.send(buyReply(vendor.serial, 0));
    for (uint32_t serial : order) {
        const auto [layer, amount] = wanted[serial];
        WorldThing& goods = world.things[serial];
        if (layer == v::kPiecesLayer) {
            goods.forSale = false;
            goods.name = oneOf(goods.name);
            placeInside(world, goods, *pack);
            s.send(containerItem(contained(goods)));
            continue;
        }
        // Goods in stock come one thing a piece.
        for (uint32_t i = 0; i < amount; ++i) {
            WorldThing bought = goods;
            bought.serial = world.nextSerial++;
            bought.amount = 1;
            bought.forSale = false;
            bought.price = 0;
            bought.name = oneOf(goods.name);
            placeInside(world, bought, *pack);
            s.send(containerItem(contained(world.things[bought.serial] = bought)));
        }
        goods.amount = static_cast<uint16_t>(goods.amount - amount);
        if (goods.amount == 0) world.things.erase(serial);
    }
    takeGold(s, static_cast<uint32_t>(total));
    ++world.shop.purchases;
    s.note("shop: the player buys for " + std::to_string(total) + " gold");
    say(s, vendor, withName("That is " + std::to_string(total) + " gold. Thank you, %s!", world.player.name));
}

// 0x9F: the vendor, a row count, then the rows {serial, amount}.
void sale(WorldSession& s, const Bytes& m)
{
    WorldState& world = s.world();
    FieldReader r(m, 3);
    const uint32_t vendorSerial = r.u32();
    const uint16_t count = r.u16();
    if (!r.ok()) return s.unanswered("shop: a sale too short to read; no answer");
    if (vendorSerial != world.shop.vendor) return s.note("shop: a sale to " + serialText(vendorSerial) + ", who buys nothing");
    const WorldThing& vendor = world.things[world.shop.vendor];
    WorldThing* pack = backpackOf(world);
    std::map<uint32_t, uint32_t> offered;
    std::vector<uint32_t> order;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t serial = r.u32();
        const uint16_t amount = r.u16();
        if (!r.ok()) return s.unanswered("shop: a sale with fewer rows than its count; no answer");
        if (offered.try_emplace(serial, 0).second) order.push_back(serial);
        offered[serial] += amount;
    }
    // Only the backpack's own things the vendor buys, within what they hold.
    uint64_t total = 0;
    bool ok = pack && !order.empty();
    for (uint32_t serial : order) {
        const WorldThing* t = world.find(serial);
        const WorldState::Shop::Buys* b = t ? buysOf(world, t->graphic) : nullptr;
        const uint32_t held = pack && t && b && t->container == pack->serial ? t->amount : 0;
        if (offered[serial] == 0 || offered[serial] > held) {
            s.note("shop: the sale offers " + std::to_string(offered[serial]) + " of " + serialText(serial) +
                   ", of which the backpack holds " + std::to_string(held) + " the vendor buys");
            ok = false;
            continue;
        }
        total += static_cast<uint64_t>(b->price) * offered[serial];
    }
    s.send(buyReply(vendor.serial, 0));
    if (!ok) {
        if (!order.empty()) say(s, vendor, "I will not buy that.");
        return;
    }
    for (uint32_t serial : order) {
        WorldThing& t = world.things[serial];
        const uint16_t graphic = t.graphic;
        t.amount = static_cast<uint16_t>(t.amount - offered[serial]);
        if (t.amount == 0) {
            world.things.erase(serial);
            s.send(deleteObject(serial));
        } else {
            s.send(containerItem(contained(t)));
        }
        // What it bought goes into its stock when it has goods of the kind.
        for (const WorldThing* g : world.contentsOf(world.shop.stock))
            if (g->graphic == graphic) {
                WorldThing& goods = world.things[g->serial];
                goods.amount = static_cast<uint16_t>(std::min<uint32_t>(goods.amount + offered[serial], 999));
                break;
            }
    }
    giveGold(s, static_cast<uint32_t>(total), *pack);
    ++world.shop.sales;
    s.note("shop: the player sells for " + std::to_string(total) + " gold");
    say(s, vendor, withName("Here are " + std::to_string(total) + " gold for you, %s.", world.player.name));
}

// The sell list: the backpack's own things of the kinds the vendor buys.
void offerSale(WorldSession& s, const WorldThing& vendor)
{
    WorldState& world = s.world();
    std::vector<SellOffer> rows;
    if (WorldThing* pack = backpackOf(world))
        for (const WorldThing* t : world.contentsOf(pack->serial))
            if (const WorldState::Shop::Buys* b = buysOf(world, t->graphic))
                rows.push_back({t->serial, t->graphic, t->hue, t->amount, b->price, b->name});
    if (rows.empty()) return say(s, vendor, withName("You have nothing I would buy, %s.", world.player.name));
    s.note("shop: the sell list of " + std::to_string(rows.size()) + " things");
    s.send(sellList(vendor.serial, rows));
}

}  // namespace

void openShop(WorldSession& s, const WorldThing& vendor)
{
    const WorldState& world = s.world();
    // Each container's goods, then their prices in the same order, then the window.
    std::vector<Bytes> prices;
    for (uint32_t container : {world.shop.stock, world.shop.pieces}) {
        std::vector<ContainedItem> items;
        std::vector<ShopPrice> rows;
        for (const WorldThing* t : world.contentsOf(container)) {
            items.push_back(contained(*t));
            rows.push_back({t->price, t->name});
        }
        if (items.empty()) continue;
        s.send(containerContents(items));
        prices.push_back(shopContents(container, rows));
    }
    for (Bytes& p : prices) s.send(std::move(p));
    s.note("shop: the buy window of " + vendor.name);
    s.send(openContainer(vendor.serial, v::kBuyGump));
    // The bill shows the player's gold as the last status told it; the demo sends no status at the
    // world entry, so one comes with the window.
    s.send(playerFullStatus(world));
}

void answerShopSpeech(WorldSession& s, const WorldThing& vendor, const std::string& words)
{
    if (words.find("sell") != std::string::npos) offerSale(s, vendor);
    else if (words.find("buy") != std::string::npos) openShop(s, vendor);
}

void installShopAnswers(WorldSession& session)
{
    WorldState& world = session.world();
    WorldThing& vendor = world.add(v::kVendor, static_cast<uint16_t>(datagen::demomobiles::kVendorBody), "Hilde the merchant");
    vendor.mobile = true;
    vendor.x = v::kX;
    vendor.y = v::kY;
    vendor.use = UseAnswer::Shop;
    vendor.hearing = v::kHearing;
    vendor.replyHue = kVendorHue;
    vendor.replies = {{"sell", "Let me see what you have, %s."}, {"buy", "Have a look at my wares, %s."}};
    for (auto [serial, layer] : {std::pair{v::kStock, v::kStockLayer}, std::pair{v::kPieces, v::kPiecesLayer}}) {
        WorldThing& c = world.add(serial, v::kShopContainer, "shop container");
        c.container = v::kVendor;
        c.layer = layer;
        c.forSale = true;
    }
    auto goods = [&](uint32_t serial, uint16_t graphic, const std::string& name, uint32_t container, uint16_t amount,
                     uint32_t price, int n) {
        WorldThing& g = world.add(serial, graphic, name);
        g.container = container;
        g.containerX = static_cast<uint16_t>(1 + n);
        g.amount = amount;
        g.price = price;
        g.forSale = true;
        return &g;
    };
    goods(v::kLamps, w::kLamp, "oil lamp", v::kStock, v::kLampsAmount, v::kLampPrice, 0);
    goods(v::kSwords, datagen::demopaperdoll::kSword, "longsword", v::kStock, v::kSwordsAmount, v::kSwordPrice, 1);
    WorldThing* chest = goods(v::kChest, w::kChest, "wooden chest", v::kPieces, 1, v::kChestPrice, 0);
    chest->use = UseAnswer::OpenContainer;  // once bought
    chest->gump = 0x0049;
    world.shop.vendor = v::kVendor;
    world.shop.stock = v::kStock;
    world.shop.pieces = v::kPieces;
    world.shop.buys = {{w::kLamp, v::kLampBuys, "oil lamp"}, {datagen::demopaperdoll::kSword, v::kSwordBuys, "longsword"}};
    vendor.facing = 3;  // towards the door; it comes into view wearing its shop containers
    session.answer(0x3B, purchase);
    session.answer(0x9F, sale);
}

}  // namespace shard
