#include "messages/window_messages.h"

#include "base/repeated_report.h"
#include "base/report.h"
#include "gump/desktop/desktop.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "appstate/app.h"
#include "ingame/health_bar.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/spellbook_gump.h"
#include "ingame/trade_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "messages/handler_support.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <string>

namespace {

constexpr uint32_t kNoObject = 0xFFFFFFFF;
constexpr uint16_t kSpellbookGump = 0xFFFF;
constexpr uint16_t kPictureGumpA = 500, kPictureGumpB = 501;

bool restorePending() { return !desktopRestoreDone(); }

// ---- 0x24 for a spellbook

// The spellbook's window: the open one redraws its pages, else a new one opens centred (or where
// the desktop left it, on the page it showed), a few books at most.
void openSpellbook(uint32_t serial, CDynamicObj* object)
{
    if (!object || !object->IsContainer()) {
        ZQReport::warning("HandleOpenContainer: 0x%08X is no spellbook that holds spells; nothing opens.\n", serial);
        return;
    }
    auto* c = static_cast<CContainerObj*>(object);
    if (CGump* shown = c->contentsGump) {
        if (shown->IsSpellbookGump()) static_cast<CSpellbookGump*>(shown)->RedrawPages();
        else ZQReport::warning("HandleOpenContainer: 0x%08X is shown as a container already; no spellbook opens.\n", serial);
        return;
    }
    MakeRoomForGump(CSpellbookGump::bound(), [c](const CGump& g) { return ShowsObjectOrHolder(g, *c); });
    auto* book = new CSpellbookGump(-1, -1, c);
    CGumpManager::AddGump(book);
    if (!restorePending()) return;
    book->currentFrame = 0;
    CGumpManager::PlaceRestoredGump(serial, nullptr, book);
    // The desktop hands the page it saved over in the window's frame number.
    if (book->currentFrame > 0) book->ShowPair(book->currentFrame);
    book->currentFrame = 0;
}

// ---- 0x24 open container

void HandleOpenContainer(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t id = r.u16();
    if (!r.ok()) {
        ZQReport::error("HandleOpenContainer: the message is cut short; skipped.\n");
        return;
    }
    CGump* opened = nullptr;
    CDynamicObj* object = nullptr;
    if (serial == kNoObject) {
        opened = CGumpManager::OpenGump(nullptr, id, nullptr, false);
    } else {
        object = IsPlayerSerial(serial) ? CObjectManager::player : CObjectManager::FindObject(serial);
        if (id == kSpellbookGump) {
            openSpellbook(serial, object);
            return;
        }
        if (id == gumpnumber::Paperdoll || id == gumpnumber::Shop || id == kPictureGumpA || id == kPictureGumpB) {
            opened = CGumpManager::OpenGump(object, id, nullptr, false);
        } else if (id == gumpnumber::Radar || id == gumpnumber::RadarLarge) {
            if (serial == 1) {
                opened = CGumpManager::OpenGump(object, id, nullptr, false);
            } else if (serial == 0) {
                delete CGumpManager::radarGump();  // none open: nothing
                return;
            }
        } else if (object && object->IsContainer()) {
            // One window per container (an open one is raised). Each number takes the bound of the
            // kind it opens where the window is made (open_gump.h), so what a server can ask for
            // without end stays a few windows of each kind.
            opened = CGumpManager::OpenGump(object, id, nullptr, true);
        } else {
            ZQReport::warning("HandleOpenContainer: 0x%08X is no container; nothing opens.\n", serial);
            return;
        }
    }
    if (opened && restorePending()) CGumpManager::PlaceRestoredGump(serial, opened, nullptr);
}

// ---- 0x6F secure trade

void HandleSecureTrade(const PacketView& m)
{
    MessageReader r(m);
    const uint8_t action = r.u8();
    const uint32_t first = r.u32();
    const uint32_t second = r.u32();
    const uint32_t third = r.u32();
    if (!r.ok()) {
        ZQReport::error("HandleSecureTrade: the message is cut short; skipped.\n");
        return;
    }
    switch (action) {
    case 0: {
        CMobile* partner = FindMobile(first);
        if (!partner) {
            ZQReport::warning("HandleSecureTrade: the partner 0x%08X is no known mobile; no trade.\n", first);
            return;
        }
        // The name is there only when its flag says so, up to its zero or the message's end.
        const uint8_t named = r.u8();
        std::string name = r.ok() && named ? r.text(r.remaining(), CTradeGump::kNameMax) : std::string();
        if (CApp::IsIgnored(first)) {
            if (CClientSock* sock = currentConnection()) {
                PacketStorage<kTradeActionLength> cancel;
                BuildTradeAction(cancel, CTradeGump::kActionCancel, second, 0, 0);
                sock->SendPacket(cancel);
            }
            return;
        }
        if (partner->tradeGump) {
            // A server can ask again and again: the first is told, the rest counted.
            static RepeatedReport reopened(ReportLog::Kind::Warning, "HandleSecureTrade",
                                           "trades asked for with a partner whose trade is open");
            reopened.note("HandleSecureTrade: a trade with 0x%08X is open already.\n", first);
            return;
        }
        // A few trades at most: the one raised longest ago is cancelled as the player's close
        // cancels it (the server is told) and its window goes.
        MakeRoomForGump([](const CGump& g) { return g.IsTradeGump(); }, CTradeGump::kMostOpen,
                        "HandleSecureTrade: trade windows", [](CGump& g) {
                            static_cast<CTradeGump&>(g).AskToClose();
                            delete &g;
                        });
        CGumpManager::AddGump(new CTradeGump(*partner, second, third, name));
        return;
    }
    case 1:
        delete CTradeGump::OfContainer(first);  // none: nothing
        return;
    case 2:
        if (CTradeGump* t = CTradeGump::OfContainer(first)) t->SetAccepted(second != 0, third != 0);
        return;
    default: ZQReport::warning("HandleSecureTrade: action %d is unknown; skipped.\n", action); return;
    }
}

// ---- 0xAA combat target

void HandleCombatTarget(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    if (!r.ok()) {
        ZQReport::error("HandleCombatTarget: the message is cut short; skipped.\n");
        return;
    }
    const uint32_t previous = CTargetGump::combatTargetSerial();
    CTargetGump::setCombatTargetSerial(serial);
    if (CDynamicObj* old = previous ? CObjectManager::FindObject(previous) : nullptr) old->Invalidate();
    if (serial == 0) return;  // the combat-target bar stays
    CDynamicObj* now = CObjectManager::FindObject(serial);
    if (!now) return;
    now->Invalidate();
    if (now->IsMobile()) OpenCombatTargetBar(*static_cast<CMobile*>(now));
}

// ---- 0x88 open paperdoll

void HandleOpenPaperdoll(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint8_t* name = r.bytes(CPaperdollGump::kNameBytes);
    const uint8_t mode = r.u8();
    if (!r.ok() || !name) {
        ZQReport::error("HandleOpenPaperdoll: the message is cut short; skipped.\n");
        return;
    }
    CMobile* mobile = IsPlayerSerial(serial) ? CObjectManager::player : FindMobile(serial);
    if (!mobile) {
        ZQReport::warning("HandleOpenPaperdoll: 0x%08X is no known mobile; no paperdoll.\n", serial);
        return;
    }
    // The name up to its first zero, at most 59 characters.
    char text[CPaperdollGump::kNameBytes] = {};
    for (int i = 0; i < CPaperdollGump::kNameBytes - 1 && name[i]; ++i) text[i] = static_cast<char>(name[i]);
    OpenPaperdoll(*mobile, text, mode != 0);
}

// ---- 0xBA quest pointer

void HandleQuestPointer(const PacketView& m)
{
    MessageReader r(m);
    const uint8_t active = r.u8();
    const uint16_t x = r.u16();
    const uint16_t y = r.u16();
    if (!r.ok()) {
        ZQReport::error("HandleQuestPointer: the message is cut short; skipped.\n");
        return;
    }
    CGumpManager::SetQuestPointer(x, y, active != 0);  // every kind shows art 4500
}

}  // namespace

void InstallWindowMessageHandlers()
{
    installPacketHandler(0x24, HandleOpenContainer);
    installPacketHandler(0x6F, HandleSecureTrade);
    installPacketHandler(0x88, HandleOpenPaperdoll);
    installPacketHandler(0xAA, HandleCombatTarget);
    installPacketHandler(0xBA, HandleQuestPointer);
}
