#include "messages/pickup_messages.h"

#include "base/report.h"
#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/world_hooks.h"

#include <iterator>

namespace {

constexpr const char* kRefusals[] = {
    "You can not pick that up.",
    "That is too far away.",
    "That is out of sight.",
    "That item does not belong to you.  You'll have to steal it.",
    "You are already holding an item.",
};

void deleteDragGump()
{
    CGump* g = CObjectManager::dragGump;
    CObjectManager::dragGump = nullptr;
    if (g && worldHooks().deleteGump) worldHooks().deleteGump(g);
}

// The lifted item made again from its record and put back on its mobile's layer, into its
// container, or into the world where it lay.
void putBack(const LiftedItem& l)
{
    if (!(l.serial & kItemSerialBit)) {
        ZQReport::error("HandlePickUpRefused: the lifted object 0x%08X is no item; not put back.\n", l.serial);
        return;
    }
    // An object the server sent meanwhile under the same serial gives way, so that one serial never
    // names two objects.
    if (CDynamicObj* existing = CObjectManager::FindObject(l.serial)) {
        if (existing->IsMobile()) {
            ZQReport::error("HandlePickUpRefused: 0x%08X names a mobile now; not put back.\n", l.serial);
            return;
        }
        existing->Release();
    }
    // Read after the release above: it may have taken the holder with it.
    const LiftedItem& now = CObjectManager::liftedItem;
    if (now.holderGone) {
        ZQReport::warning("HandlePickUpRefused: what held 0x%08X is gone; not put back.\n", l.serial);
        return;
    }
    CDynamicObj* o = CObjectManager::MakeObject(l.serial, l.graphic, l.increment);
    if (!o) return;
    o->hue = NormalizeHue(l.hue);
    o->amount = l.amount;
    o->SetStatusFlags(l.statusFlags);
    if (now.mobile) {
        OffDrawList off(*now.mobile);
        o->SetEquipLayer(now.mobile, now.layer);
    } else if (now.container) {
        o->AddToContainer(now.container, now.x, now.y, now.z);
    } else {
        o->AddToWorld(now.x, now.y, now.z);
    }
    if (o->detached) o->Release();  // the place refused it
}

void HandlePickUpRefused(const PacketView& m)
{
    MessageReader r(m);
    uint8_t reason = r.u8();
    if (!r.ok()) return;
    // Only a pick-up that waits for its answer is put back: a repeated or unasked refusal would
    // make a stale copy of the item.
    if (!CObjectManager::itemHeld) {
        ZQReport::warning("HandlePickUpRefused: no pick-up is pending; ignored.\n");
        return;
    }
    const LiftedItem lifted = CObjectManager::liftedItem;
    putBack(lifted);
    deleteDragGump();
    CObjectManager::itemHeld = false;
    if (reason < std::size(kRefusals)) ShowSystemText(kRefusals[reason], 0, 3);
}

void HandlePickUpDone(const PacketView&) { CObjectManager::itemHeld = false; }

}  // namespace

void InstallPickUpHandlers()
{
    installPacketHandler(0x27, HandlePickUpRefused);
    installPacketHandler(0x28, HandlePickUpDone);
    installPacketHandler(0x29, HandlePickUpDone);
}
