// Playing keyboard macros: CApp::StepMacro (one action per frame step, with delays, waits for a
// target cursor and retries), CApp::DoMacroAction and its actions, the window tables of Open,
// Close, Minimize and Maximize, AllNames and ArmDisarm. The list, the files and the tables are
// gump/desktop/macros.cpp.
#include "app/speech.h"
#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gfx/skill_names.h"
#include "gump/controls/yes_no_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/desktop/macros.h"
#include "messages/message_links.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "window/mainwindow.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"

#include <cstdlib>
#include <string>

namespace {

// A failing action is retried on later frame steps, and its 11th failure in a row stops the macro.
constexpr int kFailureLimit = 10;
// The wait for a target cursor ends after at most 100 frame steps, and the macro then goes on with
// or without the cursor.
constexpr int kWaitLimit = 100;
constexpr int kArmWaitFrames = 22;
constexpr int kBackpackLayer = 21;

// The hook may be unset, in which case the message is dropped.
void systemText(const char* text)
{
    if (appHooks().addSystemText) appHooks().addSystemText(text);
}

// Gives 0 when there is no player, so callers that put it in a packet send 0 rather than
// dereference null.
uint32_t playerSerial() { return CObjectManager::player ? CObjectManager::player->serial : 0; }

// Null both without a player and when the player's backpack layer is empty; callers have to check.
CDynamicObj* backpack()
{
    CPlayerMobile* p = CObjectManager::player;
    return p ? p->layers[kBackpackLayer] : nullptr;
}

void sendUse(uint32_t serial)
{
    PacketStorage<kUseObjectLength> m;
    BuildUseObject(m, serial);
    sendToCurrentConnection(m);
}

void sendStatusRequest(uint8_t type)
{
    PacketStorage<kStatusRequestLength> m;
    BuildStatusRequest(m, type, playerSerial());
    sendToCurrentConnection(m);
}

void sendTextCommand(uint8_t type, const std::string& text)
{
    PacketStorage<512> m;
    BuildTextCommand(m, type, text.c_str(), static_cast<uint32_t>(text.size()));
    sendToCurrentConnection(m);
}

// The skill number goes out as decimal text followed by " 0", so skill 5 is sent as "5 0".
void useSkill(int skill) { sendTextCommand(0x24, std::to_string(skill) + " 0"); }
// Spells are counted from 0 here but from 1 in the command, so spell 0 is sent as "1".
void castSpell(int spell) { CApp::SendTextCommand('V', std::to_string(spell + 1).c_str()); }

void speak(const std::string& text, int mode) { SendSpeech(text.c_str(), 0, mode); }

// The test for a null owner matters: without it, a gump that has no owner would match when there
// is no player or no backpack.
bool gumpOwnedBy(const CGump* g, const CObj* owner) { return owner && g->owner == owner; }

// With the shutdownAndQuit link set, the whole quit is left to it. Otherwise the box is deleted
// here and the application is only flagged to quit.
void quitYes(CGump* box)
{
    if (macroLinks().shutdownAndQuit) {
        macroLinks().shutdownAndQuit();
        return;
    }
    delete box;
    theApp().quitRequested = true;
}

void quitNo(CGump* box) { delete box; }

// Steps through the mobile list from the serial chosen last time, wrapping at the end. With A, B,
// C in the list, a remembered A gives B and a remembered C gives A. The choice is kept in
// targetNextSerial only; the last target used by lastTarget and AttackLast is not changed.
void targetNext()
{
    ObjectList<CMobile, &CMobile::mobileLinks>& list = CObjectManager::mobileList;
    if (!list.head) {
        systemText("There are no mobiles on screen to select.");
        return;
    }
    MacroState& s = macroState();
    // This choice stands when nothing was remembered, since a targetNextSerial of 0 means no
    // earlier choice.
    CMobile* chosen = list.head;
    if (s.targetNextSerial) {
        // The serial is looked up again each time instead of keeping a pointer, because the mobile
        // may have left the list since the last call.
        CMobile* before = nullptr;
        for (CMobile* m = list.head; m; m = m->mobileLinks.next)
            if (m->serial == s.targetNextSerial) before = m;
        // If the remembered mobile is gone, the choice is the second in the list, or the head when
        // it is alone.
        if (before) chosen = before->mobileLinks.next ? before->mobileLinks.next : list.head;
        else chosen = list.head->mobileLinks.next ? list.head->mobileLinks.next : list.head;
    }
    s.targetNextSerial = chosen->serial;
    if (macroLinks().openLastTargetBar) macroLinks().openLastTargetBar(chosen->serial);
}

// Answers the open target cursor with the stored last target. It returns false only when no cursor
// is up, which makes StepMacro try the same step again on the next frame step.
bool lastTarget()
{
    CApp& app = theApp();
    if (!app.targeting()) return false;
    MacroState& s = macroState();
    PacketStorage<kTargetResponseLength> m;
    bool send = true;
    // Kind 1 answers with an object's serial, kind 2 with a location and kind 3 with a location
    // and a graphic. For other kinds nothing is sent, yet the cursor is still cancelled below and
    // the action counts as done.
    switch (s.lastTargetKind) {
    case 1: BuildTargetResponse(m, 0, static_cast<uint32_t>(s.lastTargetSerial), 0, 0, 0, 0); break;
    case 2: BuildTargetResponse(m, 1, 0, s.lastTargetX, s.lastTargetY, s.lastTargetZ, 0); break;
    case 3:
        BuildTargetResponse(m, 1, 0, s.lastTargetX, s.lastTargetY, s.lastTargetZ,
                            static_cast<uint16_t>(s.lastTargetGraphic));
        break;
    default: send = false; break;
    }
    if (send) sendToCurrentConnection(m);
    app.CancelTarget();
    app.targetKind = 0;
    return true;
}

// Unlike lastTarget, this reports nothing back: without a cursor the action does nothing and the
// macro moves on, so a macro that needs it should wait for the cursor first.
void targetSelf()
{
    CApp& app = theApp();
    CPlayerMobile* p = CObjectManager::player;
    if (!app.targeting() || !p) return;
    PacketStorage<kTargetResponseLength> m;
    BuildTargetResponse(m, 0, p->serial, p->locX, p->locY, p->locZ, static_cast<uint16_t>(p->graphic));
    sendToCurrentConnection(m);
    app.CancelTarget();
}

}  // namespace

// Some windows are opened directly, while the paperdoll, skills, spellbook and backpack cases only
// send a request. For those, FindMacroWindow may find nothing straight after this call.
void CApp::OpenMacroWindow(int index)
{
    switch (index) {
    case macro::Configuration: CGumpManager::OpenGump(nullptr, gumpnumber::Options, nullptr, false); break;
    // The top bit set on the player's own serial makes this a request for the paperdoll instead of
    // a plain use of the player.
    case macro::Paperdoll: sendUse(playerSerial() | 0x80000000u); break;
    case macro::Status:
        CGumpManager::OpenGump(CObjectManager::player, gumpnumber::Status, nullptr, false);
        sendStatusRequest(4);
        break;
    case macro::Journal: CGumpManager::OpenGump(nullptr, gumpnumber::Journal, nullptr, false); break;
    case macro::Skills:
        sendStatusRequest(5);
        if (macroLinks().setSkillGumpPending) macroLinks().setSkillGumpPending();
        break;
    case macro::Spellbook: sendTextCommand(0x43, ""); break;
    case macro::Chat:
        // A chat window that can be raised ends the case here; the open request goes out only when
        // there is none and the connection is up.
        if (macroLinks().raiseChatWindow && macroLinks().raiseChatWindow()) break;
        if (currentConnection() && currentConnection()->isConnected() && macroLinks().sendOpenChatRequest)
            macroLinks().sendOpenChatRequest();
        break;
    case macro::Backpack:
        if (CDynamicObj* b = backpack()) sendUse(b->serial);
        break;
    case macro::Overview: CGumpManager::OpenGump(nullptr, gumpnumber::Radar, nullptr, false); break;
    case macro::Mail: CGumpManager::OpenMessengerGump(); break;
    default: break;
    }
}

// Returns the first match from the head of the gump list, or null. Paperdoll, status and backpack
// windows must also belong to the player or the player's pack, so that Close, Minimize and
// Maximize leave those of other mobiles and containers alone.
CGump* CApp::FindMacroWindow(int index)
{
    const CObj* player = CObjectManager::player;
    const CObj* pack = backpack();
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        bool match = false;
        switch (index) {
        case macro::Configuration: match = g->IsOptionsGump() || g == CGumpManager::optionsGump(); break;
        case macro::Paperdoll: match = g->IsPaperdollGump() && gumpOwnedBy(g, player); break;
        case macro::Status: match = g->IsStatusGump() && gumpOwnedBy(g, player); break;
        case macro::Journal: match = g->IsTextGump(); break;
        case macro::Skills: match = g->IsSkillGump(); break;
        case macro::Spellbook: match = g->IsSpellbookGump(); break;
        case macro::Chat: match = g->IsChatGump(); break;
        case macro::Backpack: match = g->IsContainerGump() && gumpOwnedBy(g, pack); break;
        case macro::Overview: match = g->IsRadarGump(); break;
        case macro::Mail: match = g->IsMessengerView(); break;
        default: break;
        }
        if (match) return g;
    }
    return nullptr;
}

// Sends one single-click packet for each mobile and corpse in view, leaving out the player.
void CApp::AllNames()
{
    const int viewW = GraphicManager::getGameplayWindowPixelWidth();
    const int viewH = GraphicManager::getGameplayWindowPixelHeight();
    const int sx = DrawManager::scrollX, sy = DrawManager::scrollY;
    // Object bounds and scroll share one coordinate system, and touching the edge is enough. With
    // sx 100 and viewW 640, an object counts when its right is at least 100 and its left at most
    // 740.
    auto onScreen = [&](const CObj& o) {
        return o.right >= sx && o.left <= sx + viewW && o.bottom >= sy && o.top <= sy + viewH;
    };
    auto click = [](uint32_t serial) {
        PacketStorage<kSingleClickLength> m;
        BuildSingleClick(m, serial);
        sendToCurrentConnection(m);
    };
    for (CMobile* m = CObjectManager::mobileList.head; m; m = m->mobileLinks.next)
        if (!(m->statusFlags & 0x80) && m->graphic != 0 && !m->IsPlayer() && onScreen(*m)) click(m->serial);
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next)
        if (o->IsCorpse() && !o->detached && onScreen(*o)) click(o->serial);
}

// Toggles one hand: a held item is moved to the backpack and its serial remembered, and an empty
// hand gets the remembered item back.
void CApp::ArmDisarm(int hand)
{
    CApp& app = theApp();
    if (app.armCoolDown() != 0) {
        systemText("You must wait to perform another action.");
        return;
    }
    // Set before the checks below, so a call with a bad hand number or nothing to arm also starts
    // the wait.
    app.setArmCoolDown(kArmWaitFrames);
    if (hand != 1 && hand != 2) {
        systemText("You must select the right or left arm in the macro options.");
        return;
    }
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    // Hand and layer numbers run opposite ways: hand 1 uses layer 2 and hand 2 uses layer 1.
    // handItems is indexed by hand, not by layer.
    const int layer = hand == 2 ? 1 : 2;
    MacroState& s = macroState();
    if (CDynamicObj* held = p->layers[layer]) {
        CDynamicObj* pack = backpack();
        if (!pack) return;
        // The pick-up has to go out before the drop, which names the same item as its subject.
        PacketStorage<kPickUpItemLength> pick;
        BuildPickUpItem(pick, held->serial, 0);
        sendToCurrentConnection(pick);
        PacketStorage<kDropItemLength> drop;
        BuildDropItem(drop, held->serial, 0xFFFF, 0xFFFF, 0, pack->serial);
        sendToCurrentConnection(drop);
        // The lifted item's look and amount are recorded here because this path sends the packets
        // itself, without a drag by the mouse.
        LiftedItem& l = CObjectManager::liftedItem;
        l.graphic = held->graphic;
        l.hue = held->hue;
        l.amount = held->amount;
        s.handItems[hand] = held->serial;
        return;
    }
    // A negative entry means that nothing has been disarmed from this hand yet.
    if (s.handItems[hand] >= 0) {
        uint32_t serial = static_cast<uint32_t>(s.handItems[hand]);
        PacketStorage<kPickUpItemLength> pick;
        BuildPickUpItem(pick, serial, 0);
        sendToCurrentConnection(pick);
        PacketStorage<kEquipItemLength> equip;
        BuildEquipItem(equip, serial, static_cast<uint8_t>(layer), p->serial);
        sendToCurrentConnection(equip);
        return;
    }
    systemText("You must first disarm a weapon in order to arm one.");
}

// Returns true when the step is finished with, which includes actions that had nothing to do; only
// LastTarget can return false. The parameter named macro does not hide the namespace, because a
// name before :: is looked up among namespaces and types.
bool CApp::DoMacroAction(const KeyMacro& macro, int step)
{
    // A step out of range counts as done, so StepMacro moves past it instead of retrying.
    if (step < 0 || step >= macro.actionCount || step >= kMacroActions) return true;
    const MacroAction& a = macro.actions[step];
    // Paste and the kinds from WaitForTarg upwards also run outside the game; the others are
    // skipped as done. This depends on the order of the enumeration, so a new kind's position
    // decides its group.
    const bool always = a.kind == macro::Paste || a.kind >= macro::WaitForTarg;
    if (!always && !theApp().inGame) return true;
    MacroState& s = macroState();
    switch (a.kind) {
    case macro::Say: speak(a.text, 0); break;
    case macro::Emote: speak(a.text, 2); break;
    case macro::Whisper: speak(a.text, 8); break;
    case macro::Yell: speak(a.text, 9); break;
    case macro::Walk:
        if (macroLinks().stopFollowing && macroLinks().stopFollowing() && CObjectManager::player &&
            messageLinks().objectText)
            messageLinks().objectText(*CObjectManager::player, "Stopped following.", 0, 3, nullptr);
        if (macroLinks().walkStep) macroLinks().walkStep(a.argument);
        break;
    case macro::WarPeace: theApp().ToggleWarMode(-1); break;
    case macro::Paste: PasteClipboard(); break;
    case macro::Open: OpenMacroWindow(a.argument); break;
    // Deleting null has no effect, so a window that is not open needs no check.
    case macro::Close: delete FindMacroWindow(a.argument); break;
    case macro::Minimize:
        if (CGump* g = FindMacroWindow(a.argument)) g->Minimize();
        break;
    case macro::Maximize:
        if (CGump* g = FindMacroWindow(a.argument)) g->Restore();
        break;
    case macro::OpenDoor: CApp::SendTextCommand('X', ""); break;
    case macro::UseSkill: useSkill(a.argument); break;
    case macro::LastSkill:
        if (s.lastSkill >= 0) useSkill(s.lastSkill);
        break;
    case macro::CastSpell: castSpell(a.argument); break;
    case macro::LastSpell:
        if (s.lastSpell >= 0) castSpell(s.lastSpell);
        break;
    case macro::LastObject:
        if (CDynamicObj* o = CObjectManager::FindObject(CObjectManager::lastUsedSerial))
            CObjectManager::UseObject(o);
        break;
    case macro::Bow: sendTextCommand(0xC7, "bow"); break;
    case macro::Salute: sendTextCommand(0xC7, "salute"); break;
    case macro::QuitGame:
        // No second question is put up while a modal gump is open.
        if (!CGumpManager::modalGump()) {
            CGump* box = new CYesNoGump("Quit         Orvane Online?", quitYes, quitNo, nullptr);
            CGumpManager::AddGump(box);
        }
        break;
    case macro::AllNames: AllNames(); break;
    case macro::LastTarget: return lastTarget();
    case macro::TargetSelf: targetSelf(); break;
    case macro::ArmDisarm: ArmDisarm(a.argument); break;
    // Any value but 0 starts the wait, which StepMacro then counts and ends.
    case macro::WaitForTarg: s.waitCounter = 1; break;
    case macro::TargetNext: targetNext(); break;
    case macro::AttackLast:
        if (s.lastTargetSerial < 0) {
            systemText("You have no last target set.");
        } else {
            PacketStorage<kAttackLength> m;
            BuildAttack(m, static_cast<uint32_t>(s.lastTargetSerial));
            sendToCurrentConnection(m);
        }
        break;
    case macro::Delay:
        s.delaying = true;
        s.delayCounter = 0;
        // The length is in frame steps; text that does not start with a number gives 0.
        s.delayLength = std::atoi(a.text.c_str());
        break;
    case macro::CircleTrans:
        config().UseCircleTrans = !config().UseCircleTrans;
        DrawManager::InvalidateAll();
        break;
    case macro::CloseGumps: CGumpManager::CloseClosableGumps(); break;
    default: break;
    }
    return true;
}

// Does at most one thing per call: count a delay, count a wait, or run one action. Nothing here
// sets step back to 0 when a macro ends, so whoever starts one has to.
void CApp::StepMacro()
{
    MacroState& s = macroState();
    if (s.delaying) {
        // The call that ends the delay also returns. A length of 5 therefore takes six calls, and
        // the next action runs on the seventh.
        if (++s.delayCounter > s.delayLength) {
            s.delayCounter = 0;
            s.delaying = false;
        }
        return;
    }
    if (s.running < 0) return;
    if (s.running >= static_cast<int>(s.macros.size())) {
        s.running = -1;
        return;
    }
    if (s.waitCounter != 0) {
        if (++s.waitCounter > kWaitLimit || theApp().targeting()) s.waitCounter = 0;
        return;
    }
    // A copy, so the macro being run stays valid even if its action changes the list.
    const KeyMacro macro = s.macros[static_cast<size_t>(s.running)];
    if (macro.actionCount == 0) {
        s.running = -1;
        return;
    }
    if (DoMacroAction(macro, s.step)) {
        ++s.step;
        s.failures = 0;
    } else if (++s.failures > kFailureLimit) {
        s.running = -1;
        s.failures = 0;
        return;
    }
    // The action itself may have changed running, so it is tested again before the end is checked.
    if (s.running >= 0 && s.step >= macro.actionCount) s.running = -1;
}
