/*
 * Puts prices and names on a vendor's goods and keeps the shop windows in step with the server. A
 * price list fills items of a container that is already known, a sell list becomes a new window in
 * place of the vendor's earlier ones, and the reply to a deal closes, refreshes or just unlocks
 * them. Windows are found by vendor serial in the gump list each time, so no handler remembers
 * them between messages. In both lists the rows before a cut are kept.
 */
#include "messages/shop_messages.h"

#include "base/report.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "ingame/shop_gump.h"
#include "messages/handler_support.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameMax = 255;

// The bytes up to their first zero, at most n of them.
std::string boundedText(const uint8_t* p, size_t n)
{
    // A null p leaves the length at 0, so nothing is read through it.
    size_t len = 0;
    while (p && len < n && p[len]) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// Every top-level shop window of the vendor.
std::vector<CShopGump*> shopsOf(uint32_t vendor)
{
    // The pointers hold only until one of the windows is deleted, so use the result at once.
    std::vector<CShopGump*> out;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsShopGump() && static_cast<CShopGump*>(g)->vendorSerial() == vendor) out.push_back(static_cast<CShopGump*>(g));
    return out;
}

void deleteShopsOf(uint32_t vendor)
{
    // The cursor hands out each gump before the body may delete it. A plain walk over next, as in
    // shopsOf, would read a gump already deleted.
    GumpCursor walk(CGumpManager::head());
    while (CGump* g = walk.take())
        if (g->IsShopGump() && static_cast<CShopGump*>(g)->vendorSerial() == vendor) delete g;
}

// ---- 0x74 the goods' prices and names

void HandleShopContents(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint8_t count = r.u8();
    if (!r.ok()) {
        ZQReport::error("HandleShopContents: the message is cut short; skipped.\n");
        return;
    }
    CDynamicObj* o = serial ? CObjectManager::FindObject(serial) : nullptr;
    // The cast to CContainerObj below relies on this test.
    if (!o || !o->IsContainer() || o->IsMobile()) {
        ZQReport::warning("HandleShopContents: 0x%08X is no known container; skipped.\n", serial);
        return;
    }
    auto* c = static_cast<CContainerObj*>(o);
    // All goods are cleared first, so an item that gets no row keeps no old price or name.
    for (CDynamicObj* d = c->contents; d; d = static_cast<CDynamicObj*>(d->worldLinks.next)) {
        d->name.clear();
        d->price = 0;
    }
    CDynamicObj* item = c->contents;
    // Rows carry no serial: the first row belongs to the first item in contents, the second to the
    // next, so the list's order must match the server's. The loop ends when either runs out.
    for (int i = 0; i < count && item; ++i, item = static_cast<CDynamicObj*>(item->worldLinks.next)) {
        const uint32_t price = r.u32();
        const uint8_t length = r.u8();
        // A length of 0 leaves the name empty, as cleared above.
        const uint8_t* name = length ? r.bytes(length) : nullptr;
        if (!r.ok()) {
            ZQReport::error("HandleShopContents: row %d is cut short; the rows from it are left out.\n", i);
            break;
        }
        // The price field is signed, so larger values are capped: 0xFFFFFFFF becomes 0x7FFFFFFF
        // instead of -1.
        item->price = static_cast<int32_t>(std::min<uint32_t>(price, 0x7FFFFFFF));
        // The last byte is the name's terminator, whatever it holds.
        if (length) item->name = boundedText(name, length - 1u);
    }
    // Windows are keyed by the vendor's serial, taken here from what holds the container, not from
    // the container itself.
    for (CShopGump* s : shopsOf(c->container ? c->container->serial : 0)) s->RedrawList();
}

// ---- 0x9E the sell list

void HandleSellList(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t vendor = r.u32();
    const uint16_t count = r.u16();
    if (!r.ok()) {
        ZQReport::error("HandleSellList: the message is cut short; skipped.\n");
        return;
    }
    if (vendor == 0 || count == 0) return;
    std::vector<CShopGump::SellRow> rows;
    for (int i = 0; i < count; ++i) {
        CShopGump::SellRow row;
        row.serial = r.u32();
        row.graphic = r.u16();
        row.hue = r.u16();
        row.amount = r.u16();
        row.price = r.u16();
        const uint16_t length = r.u16();
        const uint8_t* name = r.bytes(length);
        if (!r.ok()) {
            ZQReport::error("HandleSellList: row %d is cut short; the rows from it are left out.\n", i);
            break;
        }
        // A name over 255 bytes is cut only here, after all its bytes were read, so the next row
        // still starts in the right place.
        row.name = boundedText(name, std::min<size_t>(length, kNameMax));
        rows.push_back(std::move(row));
    }
    CMobile* v = FindMobile(vendor);
    if (!v) {
        ZQReport::warning("HandleSellList: the vendor 0x%08X is no known mobile; skipped.\n", vendor);
        return;
    }
    // A list cut inside its first row opens nothing and leaves the vendor's present windows alone.
    if (rows.empty()) return;
    // Must run before the new window is added, or it would be deleted along with the old ones.
    deleteShopsOf(vendor);
    auto* shop = new CShopGump(100, 0, *v, std::move(rows));
    CGumpManager::AddGump(shop);
    if (shop->bill()) shop->bill()->BringToFront(false);
}

// ---- 0x3B the answer to a purchase or sale

void HandleBuyReply(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t vendor = r.u32();
    const uint8_t result = r.u8();
    if (!r.ok()) {
        ZQReport::error("HandleBuyReply: the message is cut short; skipped.\n");
        return;
    }
    if (!CObjectManager::FindObject(vendor)) return;
    if (result == 0) {
        deleteShopsOf(vendor);
    } else if (result == 1) {
        // The windows stay open. The bill is unlocked before its total and list are brought up to
        // date.
        for (CShopGump* s : shopsOf(vendor)) {
            s->RedrawList();
            if (CBillGump* b = s->bill()) {
                b->Unlock();
                b->UpdateTotal();
                b->RedrawList();
            }
        }
    } else {
        // Any other answer changes nothing on screen, but it is the answer the sent bill waited
        // for: the bill takes edits again instead of staying locked for good.
        for (CShopGump* s : shopsOf(vendor))
            if (CBillGump* b = s->bill()) b->Unlock();
    }
}

}  // namespace

void InstallShopMessageHandlers()
{
    installPacketHandler(0x74, HandleShopContents);
    installPacketHandler(0x9E, HandleSellList);
    installPacketHandler(0x3B, HandleBuyReply);
}
