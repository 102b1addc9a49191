/*
 * Handles three small server messages, each dropped silently when too short. Following changes the
 * player's follow fields and Walk's wait-for-ack switch together, grouping only shows a text, and
 * a name answer goes to the nameAnswer hook if one is set.
 */
#include "messages/notice_messages.h"

#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/move/walk.h"

#include <string>

namespace {

constexpr uint16_t kNoticeHue = 0;
constexpr int kNoticeFont = 3;

void notice(CObj& who, const char* text, const char* speaker)
{
    ShowObjectText(who, text, kNoticeHue, kNoticeFont, speaker);
}

void HandleFollow(const PacketView& m)
{
    MessageReader r(m);
    uint32_t follower = r.u32();
    uint32_t followed = r.u32();
    if (!r.ok()) return;
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    // A zero on either side ends the following. Otherwise the follower's serial is not looked at
    // again.
    if (follower == 0 || followed == 0) {
        notice(*p, "No longer following.", "YOU");
        p->following = 0;
        Walk::SetWaitForAck(false);
        return;
    }
    // When the followed object is unknown, nothing changes and an earlier following stays in
    // force.
    if (CDynamicObj* target = CObjectManager::FindObject(followed)) {
        notice(*target, "Now following.", "???");
        p->following = 1;
        p->followSerial = followed;
        // While the server leads the player, a step is shown only once it is acknowledged.
        Walk::SetWaitForAck(true);
    }
}

void HandleGroup(const PacketView& m)
{
    MessageReader r(m);
    uint32_t first = r.u32();
    uint32_t second = r.u32();
    if (!r.ok()) return;
    CPlayerMobile* p = CObjectManager::player;
    // Only first 0 with second 0 or 1 passes this test by: there 1 means removed and 0 means
    // illegal.
    if (first != 0 || (second != 0 && second != 1)) {
        if (!IsPlayerSerial(first)) return;
        if (CDynamicObj* other = CObjectManager::FindObject(second)) notice(*other, "Now grouped.", nullptr);
        return;
    }
    if (p) notice(*p, second == 1 ? "Removed from group." : "Illegal group.", nullptr);
}

// The longest name handed to a name request; its field takes what it holds of it.
constexpr uint32_t kMaxName = 255;

void HandleMobileName(const PacketView& m)
{
    MessageReader r(m);
    r.u32();  // the serial is not used
    if (!r.ok()) return;
    // The name has no length field. Asking for a fixed 255 bytes would fail on a shorter body and
    // give an empty name, so the count is cut to what remains.
    std::string name = r.text(r.remaining() < kMaxName ? r.remaining() : kMaxName);
    if (messageLinks().nameAnswer) messageLinks().nameAnswer(name.c_str());
}

}  // namespace

void InstallNoticeHandlers()
{
    installPacketHandler(0x15, HandleFollow);
    installPacketHandler(0x39, HandleGroup);
    installPacketHandler(0x98, HandleMobileName);
}
