/*
 * Takes the server's reports of hits, mana, stamina and the full status record to the player
 * object and the windows. Each handler reads its whole message and checks it before changing
 * anything, then stores what belongs to the player and calls the functions in the shared message
 * links. A link may be unset, so each is tested before its call. The status record is also kept in
 * one shared staged record, and the links receive a reference to that.
 */
#include "messages/status_messages.h"

#include "appstate/status_record.h"
#include "base/report.h"
#include "config/config.h"
#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"

#include <cstdio>
#include <cstring>

namespace {

// The values are row indexes into the player's attributes; column 0 holds the current value and
// column 1 the maximum.
enum Pair { kHits = 0, kMana = 1, kStamina = 2 };

// The player keeps every pair the server sends for its own serial.
void storePlayerPair(CMobile& mobile, Pair pair, uint16_t current, uint16_t maximum)
{
    if (&mobile != CObjectManager::player) return;
    CObjectManager::player->attributes[pair][0] = current;
    CObjectManager::player->attributes[pair][1] = maximum;
}

// The health bars follow hits alone. The other link gets the whole update and must go by the has
// flags to know which pairs carry values.
void showAttributes(CMobile& mobile, const AttributeUpdate& u)
{
    MessageLinks& links = messageLinks();
    if (u.hasHits && links.healthBars) links.healthBars(mobile, u.hits, u.maximumHits);
    if (links.statusAttributes) links.statusAttributes(mobile, u);
}

// Each pair arrives with its maximum first, so the order of these reads must not be swapped.
void HandleAttributes(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    AttributeUpdate u;
    u.hasHits = u.hasMana = u.hasStamina = true;
    u.maximumHits = r.u16();
    u.hits = r.u16();
    u.maximumMana = r.u16();
    u.mana = r.u16();
    u.maximumStamina = r.u16();
    u.stamina = r.u16();
    if (!r.ok()) return;
    CMobile* mobile = FindMobile(serial);
    if (!mobile) return;
    storePlayerPair(*mobile, kHits, u.hits, u.maximumHits);
    storePlayerPair(*mobile, kMana, u.mana, u.maximumMana);
    storePlayerPair(*mobile, kStamina, u.stamina, u.maximumStamina);
    showAttributes(*mobile, u);
}

// 0xA1, 0xA2 and 0xA3: one pair, maximum first.
void HandleAttributePair(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint16_t maximum = r.u16();
    uint16_t current = r.u16();
    if (!r.ok()) return;
    CMobile* mobile = FindMobile(serial);
    if (!mobile) return;
    AttributeUpdate u;
    // Every id other than 0xA1 and 0xA2 counts as stamina, so a further id installed for this
    // handler would need its own case here.
    Pair pair = m.id() == 0xA1 ? kHits : m.id() == 0xA2 ? kMana : kStamina;
    switch (pair) {
    case kHits:
        u.hasHits = true;
        u.hits = current;
        u.maximumHits = maximum;
        break;
    case kMana:
        u.hasMana = true;
        u.mana = current;
        u.maximumMana = maximum;
        break;
    case kStamina:
        u.hasStamina = true;
        u.stamina = current;
        u.maximumStamina = maximum;
        break;
    }
    storePlayerPair(*mobile, pair, current, maximum);
    showAttributes(*mobile, u);
}

// The player's strength, dexterity and intelligence: a report of each known value that changed,
// then the new values are kept.
void reportPlayerStats(const StatusRecord& s)
{
    CPlayerMobile* p = CObjectManager::player;
    // stored is a reference to the player's own field, so the assignment at the end of the
    // function updates the player.
    struct Stat {
        int32_t& stored;
        int32_t now;
        const char* format;
    };
    Stat stats[] = {
        {p->lastStrength, s.strength, "Your strength has changed by %d.  It is now %d."},
        {p->lastDexterity, s.dexterity, "Your dexterity has changed by %d.  It is now %d."},
        {p->lastIntelligence, s.intelligence, "Your intelligence has changed by %d.  It is now %d."},
    };
    if (config().StatReport) {
        for (const Stat& st : stats) {
            // -1 marks a value not yet known, so the first status is not reported. With 50 stored
            // and 53 now, the line reads "Your strength has changed by 3.  It is now 53."
            if (st.stored == -1 || st.stored == st.now) continue;
            char text[96];
            std::snprintf(text, sizeof text, st.format, st.now - st.stored, st.now);
            ShowSystemText(text, 368, 3);
        }
    }
    // Done even with the option off, so switching it on later does not report old changes.
    for (Stat& st : stats) st.stored = st.now;
}

// Serial 4, name 30, hits and their maximum 4, and two flag bytes make 40.
constexpr uint32_t kStatusBasicBytes = 40;  // serial to the extended byte
// The extended part adds 23 bytes: the sex byte, seven 16-bit values, four bytes of gold, then
// armor and weight.
constexpr uint32_t kStatusFullBytes = 63;

void HandleStatus(const PacketView& m)
{
    MessageReader r(m);
    // The length is tested first because the name is later read straight through the pointer that
    // bytes() returns.
    if (r.remaining() < kStatusBasicBytes) {
        ZQReport::error("HandleStatus: the message's %u bytes hold no status; skipped.\n", r.length());
        return;
    }
    uint32_t serial = r.u32();
    const uint8_t* name = r.bytes(StatusRecord::kNameBytes);
    StatusRecord s;
    s.hits = r.u16();
    s.maximumHits = r.u16();
    const bool rename = r.u8() != 0;
    const bool extended = r.u8() != 0;
    // Only what follows the basic part is left at this point, so it is compared with the
    // difference, 63 - 40 = 23.
    if (extended && r.remaining() < kStatusFullBytes - kStatusBasicBytes) {
        ZQReport::error("HandleStatus: the extended status runs past the message's %u bytes; skipped.\n", r.length());
        return;
    }
    // The name up to its first zero, at most 29 characters, always terminated.
    size_t n = 0;
    while (n < StatusRecord::kNameBytes - 1 && name[n] != 0) ++n;
    std::memcpy(s.name, name, n);
    s.name[n] = 0;
    if (extended) {
        s.sex = r.u8();
        s.strength = r.u16();
        s.dexterity = r.u16();
        s.intelligence = r.u16();
        s.stamina = r.u16();
        s.maximumStamina = r.u16();
        s.mana = r.u16();
        s.maximumMana = r.u16();
        s.gold = r.u32();
        s.armor = r.u16();
        s.weight = r.u16();
    }
    if (!r.ok()) return;
    StatusRecord& staged = stagedStatusRecord();
    // The whole record is replaced, so no field of an earlier mobile's status stays behind.
    staged = s;

    const bool isPlayer = IsPlayerSerial(serial);
    // A basic status carries no strength, dexterity or intelligence, and comparing its unset
    // fields would report changes that never happened.
    if (isPlayer && extended) reportPlayerStats(staged);
    if (isPlayer) CObjectManager::player->gold = staged.gold;
    CMobile* mobile = FindMobile(serial);
    if (!mobile) return;
    MessageLinks& links = messageLinks();
    // Runs for basic and extended records alike, since hits are in both. The rename flag is not
    // stored in the record and reaches the status link as an argument.
    if (links.healthBars) links.healthBars(*mobile, staged.hits, staged.maximumHits);
    if (links.statusRecord) links.statusRecord(*mobile, staged, rename);
    if (isPlayer && links.shopGold) links.shopGold(staged.gold);
}

}  // namespace

// The three single-pair messages share one handler, which tells them apart by their id.
void InstallStatusHandlers()
{
    installPacketHandler(0x2D, HandleAttributes);
    installPacketHandler(0xA1, HandleAttributePair);
    installPacketHandler(0xA2, HandleAttributePair);
    installPacketHandler(0xA3, HandleAttributePair);
    installPacketHandler(0x11, HandleStatus);
}
