#include "messages/combat_messages.h"

#include "appstate/app.h"
#include "audio/music.h"
#include "base/report.h"
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/core/tooltip_gump.h"
#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/world_hooks.h"

namespace {

constexpr int kDeathSong = 42;

void deleteModalGump()
{
    if (CGump* modal = CGumpManager::modalGump()) DestroyGump(modal);  // its destructor clears the record
}

void deleteDragGump()
{
    CGump* g = CObjectManager::dragGump;
    CObjectManager::dragGump = nullptr;
    if (g && worldHooks().deleteGump) worldHooks().deleteGump(g);
}

// The overhead texts of every object, in the world and inside containers, and every bark.
void deleteAllTexts()
{
    for (CObj* o = CObjectManager::worldList.head; o; o = o->worldLinks.next) o->DeleteAllTexts();
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) o->DeleteAllTexts();
    if (CPlayerMobile* p = CObjectManager::player) p->DeleteAllTexts();
    if (messageLinks().deleteAllBarks) messageLinks().deleteAllBarks();
}

void HandleDeathScreen(const PacketView& m)
{
    MessageReader r(m);
    uint8_t action = r.u8();
    if (!r.ok()) return;
    CGumpManager::CloseClosableGumps();
    if (action == 1) {
        deleteModalGump();
        return;
    }
    deleteDragGump();
    deleteModalGump();
    GraphicManager::setDeathFadeStep(1);
    deleteAllTexts();
    if (MusicManager* music = musicManager()) music->PlaySong(kDeathSong, true, true);
    if (CObjectManager::player && CObjectManager::player->warMode) theApp().ToggleWarMode(0);
}

void HandleFightNotice(const PacketView& m)
{
    MessageReader r(m);
    r.u8();
    r.u32();
    uint32_t opponent = r.u32();
    if (!r.ok()) return;
    CObjectManager::combatantSerial = opponent;
}

void HandleAttackTarget(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    if (!r.ok() || !CObjectManager::player) return;
    CObjectManager::player->attackTarget = CObjectManager::FindObject(serial) ? serial : 0;
}

void HandleAttackEnded(const PacketView&)
{
    if (CObjectManager::player) CObjectManager::player->attackTarget = 0;
}

void HandleWarMode(const PacketView& m)
{
    MessageReader r(m);
    uint8_t war = r.u8();
    uint8_t style[3] = {r.u8(), r.u8(), r.u8()};
    if (!r.ok()) return;
    CApp& app = theApp();
    app.SetWarMode(war ? 1 : 0);
    // The style byte as sent; the two values are kept within 0-100, the range of the window's
    // sliders (a larger one would put a thumb past its track and go back out above 100).
    app.warExtra[0] = style[0];
    for (int i = 1; i < 3; ++i) app.warExtra[i] = style[i] > 100 ? 100 : style[i];
    if (messageLinks().fightingStyleChanged) messageLinks().fightingStyleChanged();
}

void HandleDeathAnimation(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint32_t corpse = r.u32();
    uint32_t value = r.u32();
    if (!r.ok()) return;
    CMobile* mobile = FindMobile(serial);
    if (!mobile) return;
    // The player's serial must keep naming the player: its own death is the death screen's.
    if (mobile == CObjectManager::player) {
        ZQReport::warning("HandleDeathAnimation: a death animation for the player; ignored.\n");
        return;
    }
    mobile->Die(corpse, value == 0 ? 1 : 0);
}

}  // namespace

void InstallCombatHandlers()
{
    installPacketHandler(0x2C, HandleDeathScreen);
    installPacketHandler(0x2F, HandleFightNotice);
    installPacketHandler(0x30, HandleAttackTarget);
    installPacketHandler(0x31, HandleAttackEnded);
    installPacketHandler(0x72, HandleWarMode);
    installPacketHandler(0xAF, HandleDeathAnimation);
}
