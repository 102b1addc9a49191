/*
 * Turns server messages about items, containers, mobiles and corpses into changes of the objects
 * that CObjectManager holds. A handler reads its fields with a MessageReader and gives up on a
 * short message before it changes any object, so there is no half-applied state to undo. The
 * player's own figure takes a separate path: its status flags go through TakePlayerStatusFlags,
 * while other mobiles are moved through moveMobile. The two container handlers share the entry
 * layout and set containerContentsBatch to tell a single item from a full list. The handlers are
 * reachable only after InstallWorldObjectHandlers has run.
 */
#include "messages/world_object_messages.h"

#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"

#include <vector>

namespace {

// The sum of the fields contentEntryAt reads: 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2. It is also the stride
// between entries in 0x3C, so it must change together with those offsets.
constexpr uint32_t kContentEntryBytes = 19;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p)
{
    // Each byte is widened before its shift; without the cast p[0] would be a signed int, and a
    // value of 0x80 or more would be shifted into the sign bit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// One item of a container's contents, laid out as the body of 0x25.
struct ContentEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t increment = 0;
    uint16_t amount = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint32_t container = 0;
    uint16_t hue = 0;
};

// Does no bounds check: the caller must hold kContentEntryBytes readable bytes at p, which both
// callers get from MessageReader::bytes.
ContentEntry contentEntryAt(const uint8_t* p)
{
    ContentEntry e;
    e.serial = be32(p);
    e.graphic = be16(p + 4);
    e.increment = p[6];
    e.amount = be16(p + 7);
    e.x = be16(p + 9);
    e.y = be16(p + 11);
    e.container = be32(p + 13);
    e.hue = be16(p + 17);
    return e;
}

// Items alone go into containers: a serial without the item bit would make a mobile there.
CDynamicObj* createInContainer(const ContentEntry& e, const char* handler)
{
    if (!(e.serial & kItemSerialBit)) {
        ZQReport::error("%s: 0x%08X is no item and cannot go into container 0x%08X; ignored.\n", handler, e.serial,
                        e.container);
        return nullptr;
    }
    // The wire values are unsigned, and the casts give them back their sign: an increment byte of
    // 0xFF becomes -1.
    return CObjectManager::CreateInContainer(e.serial, e.graphic, static_cast<int8_t>(e.increment), e.amount,
                                             static_cast<int16_t>(e.x), static_cast<int16_t>(e.y), e.container, e.hue);
}

// ---- 0x1A world item

void HandleWorldItem(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint16_t graphic = r.u16();
    int increment = 0, amount = 1, direction = 0;
    // High bits of serial, graphic, x and y announce optional fields, so they are tested here and
    // cleared only after the last read. A field that isn't announced keeps its default, such as an
    // amount of 1.
    if (graphic & 0x8000) increment = static_cast<int8_t>(r.u8());
    if (serial & 0x80000000u) amount = r.u16();
    uint16_t x = r.u16();
    uint16_t y = r.u16();
    if (x & 0x8000) direction = r.u8();
    int z = r.s8();
    uint16_t hue = 0;
    uint8_t flags = 0;
    // Both top bits of y are flags. With y = 0xC064 a hue and a flags byte are read, and the mask
    // 0x3FFF below leaves 0x0064, which is 100. x has one flag bit and so keeps 15 bits.
    if (y & 0x8000) hue = r.u16();
    if (y & 0x4000) flags = r.u8();
    if (!r.ok()) {
        ZQReport::error("HandleWorldItem: the fields its flags announce run past the message's %u bytes; skipped.\n",
                        r.length());
        return;
    }
    serial &= 0x7FFFFFFFu;
    graphic &= 0x7FFF;
    x &= 0x7FFF;
    y &= 0x3FFF;
    // The player's serial leaves quietly here, ahead of the item test that would report it as an
    // error.
    if (IsPlayerSerial(serial)) return;
    if (!(serial & kItemSerialBit)) {
        ZQReport::error("HandleWorldItem: 0x%08X is no item serial; skipped.\n", serial);
        return;
    }
    CObjectManager::HandleMove(serial, graphic, increment, amount, x, y, z, direction, hue, flags);
}

// ---- 0x1D delete object

void HandleDeleteObject(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    if (!r.ok()) return;
    CDynamicObj* o = CObjectManager::FindObject(serial);
    if (!o || o == CObjectManager::player) return;
    // A dying mobile stays until its death animation ends; its corpse takes over then.
    if (o->IsMobile() && CObjectManager::IsInDeathTable(serial, serial)) return;
    // The held item is matched by serial. Clearing itemHeld ends the drag state of an item that is
    // about to go.
    if (CObjectManager::itemHeld && CObjectManager::liftedItem.serial == serial) CObjectManager::itemHeld = false;
    // SaveTexts works on the object itself, so it has to run before Release.
    CObjectManager::SaveTexts(*o);
    o->Release();
}

// ---- 0x25 item added to a container

void HandleContainerItem(const PacketView& m)
{
    MessageReader r(m);
    const uint8_t* body = r.bytes(kContentEntryBytes);
    if (!body) return;
    // Marks what follows as a single addition, in contrast to the list in HandleContainerContents.
    CObjectManager::containerContentsBatch = false;
    createInContainer(contentEntryAt(body), "HandleContainerItem");
}

// ---- 0x3C container contents

void HandleContainerContents(const PacketView& m)
{
    MessageReader r(m);
    uint16_t count = r.u16();
    // A count of zero must stop here, because the code below reads the first entry and the one at
    // count - 1.
    if (!r.ok() || count == 0) {
        ZQReport::error("HandleContainerContents: a contents message without entries; skipped.\n");
        return;
    }
    const uint8_t* entries = r.bytes(count * kContentEntryBytes);
    if (!entries) {
        ZQReport::error("HandleContainerContents: %u entries do not fit the message's %u bytes; skipped.\n", count,
                        r.length());
        return;
    }
    MessageLinks& links = messageLinks();
    CObjectManager::containerContentsBatch = true;
    // The first entry's container stands for the whole message: it alone is emptied, although each
    // entry names its own container when it is created.
    const ContentEntry first = contentEntryAt(entries);
    CDynamicObj* holder = CObjectManager::FindContainer(first.container);
    if (holder && holder->IsContainer()) {
        auto* container = static_cast<CContainerObj*>(holder);
        if (container->container && container->container->IsMobile() && links.closeShopOf)
            links.closeShopOf(*static_cast<CMobile*>(container->container));
        // The message replaces the contents, so the old children go before the new ones are made.
        // If the container sits on a mobile, the shop of that mobile is closed first.
        container->ReleaseChildren();
    }
    for (uint32_t i = 0; i < count; ++i)
        createInContainer(contentEntryAt(entries + i * kContentEntryBytes), "HandleContainerContents");
    CObjectManager::containerContentsBatch = false;

    // The window to redraw is looked up afresh from the last entry, after all items are in.
    // Without a contentsGump there is no window to refresh.
    const ContentEntry last = contentEntryAt(entries + (count - 1u) * kContentEntryBytes);
    CDynamicObj* shown = CObjectManager::FindContainer(last.container);
    if (shown && shown->IsContainer() && static_cast<CContainerObj*>(shown)->contentsGump && links.redrawContainerWindow)
        links.redrawContainerWindow(*static_cast<CContainerObj*>(shown));
}

// ---- 0x2E item equipped on a mobile

void HandleEquipItem(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint16_t graphic = r.u16();
    uint8_t increment = r.u8();
    uint8_t layer = r.u8();
    uint32_t mobileSerial = r.u32();
    uint16_t hue = r.u16();
    if (!r.ok()) return;
    // Layer 0 is refused as well, so the accepted layers run from 1 to kMobileLayers - 1.
    if (layer < 1 || layer >= kMobileLayers) {
        ZQReport::error("HandleEquipItem: layer %u is outside the equipment table; skipped.\n", layer);
        return;
    }
    CMobile* mobile = FindMobile(mobileSerial);
    if (!mobile) return;
    // The player's item takes the graphic it is sent with; another mobile's keeps the one it has.
    const bool takeGraphic = mobile == CObjectManager::player;
    // A scoped object: it lives to the end of the function and so spans the EquipItem call.
    OffDrawList off(*mobile);
    CObjectManager::EquipItem(serial, graphic, static_cast<int8_t>(increment), *mobile, layer, hue, takeGraphic);
}

// ---- 0x77 mobile moved

struct MobileState {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t flags = 0;
    uint8_t notoriety = 0;
};

// Consumes 16 bytes and leaves the reader at the equipment list of 0x78. It doesn't test the
// result itself, so callers must check r.ok() before they use the state.
MobileState readMobileState(MessageReader& r)
{
    MobileState s;
    s.serial = r.u32();
    s.body = r.u16();
    s.x = r.u16();
    s.y = r.u16();
    s.z = r.s8();
    s.direction = r.u8();
    s.hue = r.u16();
    s.flags = r.u8();
    s.notoriety = r.u8();
    return s;
}

void moveMobile(const MobileState& s)
{
    // Increment and amount are passed as 0 because the mobile messages carry neither.
    CObjectManager::HandleMove(s.serial, s.body, 0, 0, s.x, s.y, s.z, s.direction, s.hue, s.flags);
}

void HandleMobileMoved(const PacketView& m)
{
    MessageReader r(m);
    const MobileState s = readMobileState(r);
    if (!r.ok()) return;
    CDynamicObj* o = CObjectManager::FindObject(s.serial);
    // An unknown serial is dropped: unlike 0x78, this message doesn't introduce a new object.
    if (!o) return;
    if (o->IsMobile()) static_cast<CMobile*>(o)->SetNotoriety(s.notoriety);
    // The position sent for the player is not applied here; only the flags and the notoriety are
    // taken.
    if (o == CObjectManager::player) TakePlayerStatusFlags(s.flags);
    else moveMobile(s);
}

// ---- 0x78 mobile with its equipment

struct EquipmentEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint16_t hue = 0;
};

void HandleMobileIncoming(const PacketView& m)
{
    MessageReader r(m);
    const MobileState s = readMobileState(r);
    if (!r.ok()) {
        ZQReport::error("HandleMobileIncoming: the message's %u bytes hold no whole mobile; skipped.\n", r.length());
        return;
    }
    // The whole list is read and checked before anything changes.
    std::vector<EquipmentEntry> entries;
    // The list ends at a zero serial or at the end of the message. A read past the end also leaves
    // the loop and is caught by the r.ok() test after it.
    while (r.remaining() > 0) {
        EquipmentEntry e;
        e.serial = r.u32();
        if (!r.ok()) break;
        if (e.serial == 0) break;
        e.graphic = r.u16();
        e.layer = r.u8();
        // The top bit of the graphic announces a hue: 0x9F03 reads one and becomes 0x1F03, while a
        // plain 0x1F03 reads nothing more and keeps hue 0.
        if (e.graphic & 0x8000) e.hue = r.u16();
        e.graphic &= 0x7FFF;
        if (!r.ok()) break;
        if (e.layer < 1 || e.layer >= kMobileLayers) {
            ZQReport::error("HandleMobileIncoming: equipment 0x%08X names layer %u, outside the equipment table; "
                            "skipped.\n",
                            e.serial, e.layer);
            return;
        }
        entries.push_back(e);
    }
    if (!r.ok()) {
        ZQReport::error("HandleMobileIncoming: an equipment entry runs past the message's %u bytes; skipped.\n",
                        r.length());
        return;
    }

    // Must be taken before moveMobile, after which the object may exist and a newcomer could no
    // longer be told from a known mobile.
    const bool existed = CObjectManager::FindObject(s.serial) != nullptr;
    if (IsPlayerSerial(s.serial)) TakePlayerStatusFlags(s.flags);
    else moveMobile(s);

    CDynamicObj* o = CObjectManager::FindObject(s.serial);
    if (o && o->IsMobile()) {
        CMobile* mobile = static_cast<CMobile*>(o);
        OffDrawList off(*mobile);
        mobile->SetNotoriety(s.notoriety);
        for (const EquipmentEntry& e : entries)
            CObjectManager::EquipItem(e.serial, e.graphic, 0, *mobile, e.layer, e.hue, false);
    }
    // A mobile that comes into view shows its name when the option asks for it.
    if (config().ShowIncomingNames && !existed && o && o != CObjectManager::player &&
        !(s.flags & StatusFlag::Hidden) && s.body != 0) {
        PacketStorage<kSingleClickLength> click;
        BuildSingleClick(click, s.serial);
        sendToCurrentConnection(click);
    }
}

// ---- 0x89 corpse equipment

constexpr int kMaxCorpseEntries = 40;

void HandleCorpseEquipment(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    if (!r.ok()) return;
    struct Entry {
        uint8_t layer;
        uint32_t serial;
    };
    Entry entries[kMaxCorpseEntries];
    int count = 0;
    // Entries beyond kMaxCorpseEntries are left unread, which keeps the index inside the fixed
    // array. The layer byte comes first, so a single zero byte ends the list.
    while (count < kMaxCorpseEntries && r.remaining() > 0) {
        uint8_t layer = r.u8();
        if (layer == 0) break;
        uint32_t item = r.u32();
        if (!r.ok()) {
            ZQReport::error("HandleCorpseEquipment: an entry runs past the message's %u bytes; skipped.\n", r.length());
            return;
        }
        entries[count++] = Entry{layer, item};
    }
    CDynamicObj* o = CObjectManager::FindObject(serial);
    // The entries are dropped if the corpse isn't known yet or the serial belongs to something
    // else.
    if (!o || !o->IsCorpse()) return;
    auto* corpse = static_cast<CCorpse*>(o);
    for (int i = 0; i < count; ++i) corpse->SetEquipmentSerial(entries[i].layer, entries[i].serial);
}

}  // namespace

void TakePlayerStatusFlags(uint8_t flags)
{
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    // Compared before SetStatusFlags overwrites the old value. The flags are set even when equal;
    // only the redraw depends on a change.
    const bool changed = p->statusFlags != flags;
    {
        // The inner block ends the OffDrawList before the redraw hook is called.
        OffDrawList off(*p);
        p->SetStatusFlags(flags);
    }
    if (changed && appHooks().redrawPlayerStatus) appHooks().redrawPlayerStatus();
}

void InstallWorldObjectHandlers()
{
    installPacketHandler(0x1A, HandleWorldItem);
    installPacketHandler(0x1D, HandleDeleteObject);
    installPacketHandler(0x25, HandleContainerItem);
    installPacketHandler(0x3C, HandleContainerContents);
    installPacketHandler(0x2E, HandleEquipItem);
    installPacketHandler(0x77, HandleMobileMoved);
    installPacketHandler(0x78, HandleMobileIncoming);
    installPacketHandler(0x89, HandleCorpseEquipment);
}
