// Desktop save and restore (see desktop.h).
#include "gump/desktop/desktop.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"
#include "config/config_tables.h"
#include "gfx/graphic_manager.h"
#include "gfx/skill_names.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/desktop/macros.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/window.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// What lasts between loading, playing and saving. `kept` holds loaded records of kinds that no
// class owns, to be written back; `placements` holds places for windows that open later; `queue`
// holds the serials still to be reopened. restoreDone starts true, so ReopenNextContainer does
// nothing until queueSerial has added something.
struct DesktopState {
    std::array<DesktopKindHandler, kDesktopKinds> handlers;
    std::vector<DesktopRecord> kept;
    std::vector<DesktopPlacement> placements;
    bool placementsLoaded = false;
    bool windowPlacementPending = false;
    std::vector<uint32_t> queue;
    int64_t lastRequestSecond = 0;
    bool backpackPlaced = false;
    bool restoreDone = true;
    RememberedPlacement chat, gmChat, webPage, messenger;
    int32_t popupX = 0, popupY = 0;
    bool toldUser = false;
};

// Built at the first call, so kinds can be registered without regard to initialization order.
DesktopState& st()
{
    static DesktopState s;
    return s;
}

// The kinds the per-gump walk writes, in the order a gump is tested against them.
constexpr uint8_t kGumpKinds[] = {DSK_PAPERDOLL, DSK_STATUS, DSK_TEXT,    DSK_SPELLICON, DSK_SKILLS,    DSK_CLIENTCFG,
                                  DSK_FIGHTINGSTYLE, DSK_GMCHAT, DSK_WEBPAGE, DSK_MESSENGER, DSK_RADAR};

// The journal and the options window are written and restored here, through their gump numbers,
// once their classes have registered those numbers.
bool builtInGumpKind(uint8_t kind)
{
    if (kind == DSK_TEXT) return IsGumpNumberRegistered(gumpnumber::Journal);
    if (kind == DSK_CLIENTCFG) return IsGumpNumberRegistered(gumpnumber::Options);
    return false;
}

// Fills the record if the gump is the window its kind stands for; false lets buildDesktop try the
// next kind. Only the journal's size is recorded, as the options window is restored without one.
bool saveBuiltIn(CGump* g, DesktopRecord& r)
{
    if (r.kind == DSK_TEXT && g->IsTextGump()) {
        r.width = g->width;
        r.height = g->height;
    } else if (!(r.kind == DSK_CLIENTCFG && (g->IsOptionsGump() || g == CGumpManager::optionsGump()) && g->visible)) {
        // An options window closing (hidden by its Okay) is not written as open.
        return false;
    }
    r.x = g->x;
    r.y = g->y;
    r.minimized = g->minimized ? 1 : 0;
    return true;
}

// A link that is not set counts as no player: serial 0.
uint32_t playerSerial() { return desktopLinks().playerSerial ? desktopLinks().playerSerial() : 0; }
bool playerIsGhost() { return appHooks().playerIsGhost && appHooks().playerIsGhost(); }

void send(PacketBuffer& message)
{
    // Without a connection the message is dropped silently.
    if (CClientSock* sock = currentConnection()) sock->SendPacket(message);
}
void sendUse(uint32_t serial)
{
    PacketStorage<kUseObjectLength> m;
    BuildUseObject(m, serial);
    send(m);
}
void sendStatusRequest(uint8_t type)
{
    PacketStorage<kStatusRequestLength> m;
    BuildStatusRequest(m, type, playerSerial());
    send(m);
}

void addPlacement(const DesktopRecord& r)
{
    DesktopState& s = st();
    // Only the place is lost when the table is full: restoreRecord still sends its request or
    // queues the serial, and the window then opens without its saved position.
    if (s.placements.size() >= static_cast<size_t>(kMaxDesktopPlacements)) {
        ZQReport::playerFileWarning("CGumpManager::LoadDesktop: the placement table is full; the %s record is "
                                    "dropped.\n",
                                    desktopKindName(r.kind));
        return;
    }
    DesktopPlacement p;
    p.kind = r.kind;
    p.serial = r.serial;
    p.minimized = r.minimized;
    p.page = r.page;
    p.width = static_cast<uint16_t>(r.width);
    p.height = static_cast<uint16_t>(r.height);
    p.x = r.x;
    p.y = r.y;
    s.placements.push_back(p);
}

// Puts a container or spellbook in line for ReopenNextContainer; nothing is asked for here. A
// ghost queues nothing.
void queueSerial(uint32_t serial)
{
    if (playerIsGhost()) return;
    DesktopState& s = st();
    s.queue.push_back(serial);
    s.restoreDone = false;
    // Until the backpack has been placed again, an object that cannot be found may merely not have
    // arrived yet, so ReopenNextContainer must not drop it.
    s.backpackPlaced = false;
}

void remember(RememberedPlacement& p, const DesktopRecord& r)
{
    p.x = r.x;
    p.y = r.y;
    p.width = r.width;
    p.height = r.height;
    p.layout[0] = r.layout[0];
    p.layout[1] = r.layout[1];
    p.minimized = r.minimized;
    p.open = r.open;
}

}  // namespace

// A minimized window is recorded at its normal place, not at the one it has now. Size and the open
// mark are written only when `sized` is set; otherwise those fields of r stay as they were.
void RecordPlacement(const CGump& g, DesktopRecord& r, bool sized)
{
    r.x = g.minimized ? g.normalX : g.x;
    r.y = g.minimized ? g.normalY : g.y;
    r.minimized = g.minimized;
    if (!sized) return;
    r.width = g.width;
    r.height = g.height;
    r.open = 1;
}

namespace {

// The reverse of remember(), except that the caller decides the open mark: a placement outlives
// its window, so p.open may be out of date.
DesktopRecord fromRemembered(uint8_t kind, const RememberedPlacement& p, int32_t open)
{
    DesktopRecord r;
    r.kind = kind;
    r.x = p.x;
    r.y = p.y;
    r.width = p.width;
    r.height = p.height;
    r.layout[0] = p.layout[0];
    r.layout[1] = p.layout[1];
    r.minimized = p.minimized;
    r.open = open;
    return r;
}

// Points into the state itself, so writing through it changes what the window opens with next
// time. Null for a kind without a remembered placement, which buildDesktop uses as its test.
RememberedPlacement* rememberedOf(uint8_t kind)
{
    switch (kind) {
    case DSK_CHAT: return &st().chat;
    case DSK_GMCHAT: return &st().gmChat;
    case DSK_WEBPAGE: return &st().webPage;
    case DSK_MESSENGER: return &st().messenger;
    default: return nullptr;
    }
}

// A window size from a file, kept inside the play area (a window never asks for a frame larger
// than the screen it is shown on).
int clampSide(int32_t v, int limit) { return std::clamp<int32_t>(v, 16, std::max(16, limit)); }

bool supportedPlaySize(int32_t w, int32_t h) { return (w == 640 && h == 480) || (w == 800 && h == 600); }

void restoreWindow(const DesktopRecord& r)
{
    // An unsupported size discards the whole record, position included, and leaves
    // windowPlacementPending set.
    if (!supportedPlaySize(r.width, r.height)) {
        ZQReport::playerFileWarning("CGumpManager::LoadDesktop: play size %d x %d is not supported; the window "
                                    "record is ignored.\n",
                                    r.width, r.height);
        return;
    }
    GraphicManager::setGameplayWindowPixelWidthAndHeight(r.width, r.height);
    MainWindowState& w = mainWindowState();
    // In full screen only the play size is taken over. The return comes before the pending mark is
    // cleared, so desktopWindowPlacementPending() stays true.
    if (w.fullScreen) {
        w.viewOffsetX = w.viewOffsetY = 0;
        return;
    }
    w.viewOffsetX = std::max(0, r.x);
    w.viewOffsetY = std::max(0, r.y);
    SetMainWindowRect(r.windowLeft, r.windowTop, r.width, r.height);
    // Only a DSK_WINDOW record can maximize; the flag of a DSK_WINDOW_OLD record is not looked at.
    if (r.kind == DSK_WINDOW && r.flag == 1)
        if (platform::Window* win = platform::window()) win->setMaximized(true);
    st().windowPlacementPending = false;
}

CGump* openedAt(CGump* g, const DesktopRecord& r)
{
    if (!g) return nullptr;
    g->x = r.x;
    g->y = r.y;
    return g;
}

// Applies one loaded record. Windows that can be made at once are opened here, while those that
// depend on the server get a placement and a request or a place in the queue. r.kind must be below
// kDesktopKinds, since it indexes the handlers.
void restoreRecord(const DesktopRecord& r)
{
    DesktopState& s = st();
    if (r.kind == DSK_SPELLICON && (r.spell < 1 || r.spell > kDesktopSpellCount)) {
        ZQReport::playerFileWarning("CGumpManager::LoadDesktop: a spell icon of spell %d is ignored.\n", r.spell);
        return;
    }
    const DesktopKindHandler& h = s.handlers[r.kind];
    const bool owned = DesktopKindOwned(r.kind);
    // Keeping records that nobody owns lets them survive a load and save: buildDesktop writes them
    // back. The spell icons rejected above are not kept.
    if (!owned && r.kind != DSK_WINDOW && r.kind != DSK_WINDOW_OLD && r.kind != DSK_TEXTPOPUP) s.kept.push_back(r);
    switch (r.kind) {
    case DSK_PAPERDOLL:
        if (playerIsGhost()) break;
        addPlacement(r);
        // The placement is stored before the request, so it is already waiting when the window
        // opens. The request carries the player's serial with its top bit set: 0x00001234 goes out
        // as 0x80001234.
        sendUse(playerSerial() | 0x80000000u);
        break;
    case DSK_STATUS: sendStatusRequest(4); break;
    case DSK_TEXT: {
        if (!builtInGumpKind(DSK_TEXT)) break;
        CGump* g = CGumpManager::OpenGump(nullptr, gumpnumber::Journal, nullptr, false);
        if (!g) {
            ZQReport::warning("CGumpManager::LoadDesktop, case 'DSK_TEXT': Prevented client crash by testing for "
                              "return value from 'CGumpManager::OpenGump(NULL,7,NULL,FALSE);'. It is NULL!\n");
            break;
        }
        // The sides are clamped to at least 16 and at most the play area: on an 800-wide area a
        // stored width of 5000 becomes 800, and 3 becomes 16.
        g->Resize(clampSide(r.width, GraphicManager::getGameplayWindowPixelWidth()),
                  clampSide(r.height, GraphicManager::getGameplayWindowPixelHeight()), 0);
        // The place is set after minimizing, so it is the one the window ends up with; saveBuiltIn
        // wrote the x and y the gump had in its minimized or normal form alike.
        if (r.minimized) g->Minimize();
        openedAt(g, r);
        break;
    }
    case DSK_CONTAINER:
    case DSK_SPELLBOOK:
        addPlacement(r);
        // The request is left to ReopenNextContainer, which waits until the object is known and
        // spaces the requests out.
        queueSerial(r.serial);
        break;
    case DSK_SKILLS: addPlacement(r); sendStatusRequest(5); break;
    case DSK_CLIENTCFG: {
        if (!builtInGumpKind(DSK_CLIENTCFG)) break;
        CGump* g = CGumpManager::OpenGump(nullptr, gumpnumber::Options, nullptr, false);
        if (!g) {
            ZQReport::warning("CGumpManager::LoadDesktop, case 'DSK_CLIENTCFG': Prevented client crash by testing "
                              "for return value from 'CGumpManager::OpenGump(NULL,5000,NULL,FALSE);'. It is "
                              "NULL!\n");
            break;
        }
        if (r.minimized == 1) g->Minimize();
        openedAt(g, r);
        break;
    }
    case DSK_TEXTPOPUP:
        s.popupX = r.x;
        s.popupY = r.y;
        break;
    case DSK_CHAT:
        remember(s.chat, r);
        // Asks for the chat only if it was saved as open and is not open now. A missing
        // chatWindowOpen link counts as not open.
        if (r.open && !(desktopLinks().chatWindowOpen && desktopLinks().chatWindowOpen()) && currentConnection() &&
            desktopLinks().sendOpenChatRequest)
            desktopLinks().sendOpenChatRequest();
        break;
    case DSK_GMCHAT: remember(s.gmChat, r); break;
    case DSK_WEBPAGE:
    case DSK_MESSENGER: {
        // Must come before the window is opened: OpenWebPageGump and OpenMessengerGump read their
        // position from this remembered placement.
        remember(*rememberedOf(r.kind), r);
        const DesktopLinks& l = desktopLinks();
        if (!r.open || !l.messengerConnected || !l.messengerConnected()) break;
        bool exists = false;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (r.kind == DSK_WEBPAGE ? g->IsHTMLGump() : g->IsMessengerView()) exists = true;
        if (exists) break;
        if (r.kind == DSK_WEBPAGE) CGumpManager::OpenWebPageGump();
        else CGumpManager::OpenMessengerGump();
        break;
    }
    case DSK_RADAR: {
        // Flag 1 picks the Radar number, any other value RadarLarge. The radar is no built-in
        // kind, so it also needs a registered save handler to count as owned.
        int number = r.flag == 1 ? gumpnumber::Radar : gumpnumber::RadarLarge;
        if (!owned || !IsGumpNumberRegistered(number)) break;
        openedAt(CGumpManager::OpenGump(nullptr, number, nullptr, false), r);
        break;
    }
    case DSK_WINDOW_OLD:
    case DSK_WINDOW: restoreWindow(r); break;
    default: break;
    }
    // The kind's own handler runs last, so it finds the placement or remembered data of this
    // record already stored.
    if (h.restore && owned) h.restore(r);
}

// The desktop's bytes for the current state, in the write order.
std::vector<uint8_t> buildDesktop()
{
    DesktopState& s = st();
    std::vector<uint8_t> out;
    DesktopFile header;
    header.playerSerial = playerSerial();
    out = WriteDesktopFile(header);

    // The per-gump records, from the head of the top-level list.
    bool chatOpen = false;
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        // The chat window is only noted here; its single record is written further down from the
        // remembered placement, whether the window is open or not.
        if (g->IsChatGump()) {
            chatOpen = true;
            continue;
        }
        for (uint8_t kind : kGumpKinds) {
            // A fresh record for each kind, so that fields left by a handler that declined do not
            // leak into the next one's.
            DesktopRecord r;
            r.kind = kind;
            bool written = false;
            // A registered save handler takes precedence over the built-in one. The first kind
            // that accepts the gump ends the search, so a gump yields at most one record and a
            // handler must return false for windows that are not its own.
            if (s.handlers[kind].save) written = s.handlers[kind].save(g, r);
            else if (builtInGumpKind(kind)) written = saveBuiltIn(g, r);
            if (!written) continue;
            // Set again because the handler had the record by reference and could have changed the
            // kind.
            r.kind = kind;
            // Keeps the remembered placement in step with the file, so a window closed and
            // reopened in this session returns to the place just saved.
            if (RememberedPlacement* p = rememberedOf(kind)) remember(*p, r);
            AppendDesktopRecord(out, r);
            break;
        }
    }
    // Ownership is tested again at saving time: a class may have registered since the load, and
    // then its live windows are written instead of the kept records.
    auto writeKept = [&](auto&& wanted) {
        for (const DesktopRecord& r : s.kept)
            if (wanted(r.kind) && !DesktopKindOwned(r.kind)) AppendDesktopRecord(out, r);
    };
    writeKept([](uint8_t k) { return std::find(std::begin(kGumpKinds), std::end(kGumpKinds), k) != std::end(kGumpKinds); });

    // The chat window's placement: as its window left it, or as the file said while no chat class
    // has joined.
    if (DesktopKindOwned(DSK_CHAT)) AppendDesktopRecord(out, fromRemembered(DSK_CHAT, s.chat, chatOpen ? 1 : 0));
    else writeKept([](uint8_t k) { return k == DSK_CHAT; });

    // The main window.
    DesktopRecord w;
    w.kind = DSK_WINDOW;
    CGumpManager::GameViewOffset(w.x, w.y);
    int left = 0, top = 0;
    GetMainWindowPos(&left, &top);
    w.windowLeft = left;
    w.windowTop = top;
    w.width = GraphicManager::getGameplayWindowPixelWidth();
    w.height = GraphicManager::getGameplayWindowPixelHeight();
    platform::Window* win = platform::window();
    w.flag = win && win->isMaximized() ? 1 : 0;
    AppendDesktopRecord(out, w);

    // Containers and spellbooks inside the player, outer ones first.
    const DesktopKindHandler& ch = s.handlers[DSK_CONTAINER];
    const DesktopKindHandler& sh = s.handlers[DSK_SPELLBOOK];
    // One walk of the list per nesting level, so a container stands in the file, and later in the
    // queue, before what lies inside it. With the backpack at depth 1 and a bag at 2, the backpack
    // is written first. The loop stops after the first level that wrote no container; a spellbook
    // on that level is still written, but deeper windows are not.
    for (int depth = 1; ch.depthInPlayer || sh.depthInPlayer; ++depth) {
        bool containerAtDepth = false;
        for (CGump* g = CGumpManager::head(); g; g = g->next) {
            DesktopRecord r;
            if (g->IsContainerGump() && ch.save && ch.depthInPlayer && ch.depthInPlayer(g) == depth) {
                r.kind = DSK_CONTAINER;
                if (ch.save(g, r)) {
                    r.kind = DSK_CONTAINER;
                    AppendDesktopRecord(out, r);
                    containerAtDepth = true;
                }
            } else if (g->IsSpellbookGump() && sh.save && sh.depthInPlayer && sh.depthInPlayer(g) == depth) {
                r.kind = DSK_SPELLBOOK;
                if (sh.save(g, r)) {
                    r.kind = DSK_SPELLBOOK;
                    AppendDesktopRecord(out, r);
                }
            }
        }
        if (!containerAtDepth) break;
    }
    writeKept([](uint8_t k) { return k == DSK_CONTAINER || k == DSK_SPELLBOOK; });

    DesktopRecord popup;
    popup.kind = DSK_TEXTPOPUP;
    popup.x = s.popupX;
    popup.y = s.popupY;
    AppendDesktopRecord(out, popup);
    return out;
}

// The flag is raised even if there is nobody to tell, and stays up until ResetDesktopState, so
// repeated failed saves do not repeat the message. The tellUser link is preferred to the system
// text hook.
void tellUserOnce(const char* text)
{
    DesktopState& s = st();
    if (s.toldUser) return;
    s.toldUser = true;
    if (desktopLinks().tellUser) desktopLinks().tellUser(text);
    else if (appHooks().addSystemText) appHooks().addSystemText(text);
}

}  // namespace

// Replaces an earlier handler of the kind; a kind out of range is ignored.
void RegisterDesktopKind(uint8_t kind, DesktopKindHandler handler)
{
    if (kind < kDesktopKinds) st().handlers[kind] = std::move(handler);
}

void ClearDesktopKinds()
{
    for (DesktopKindHandler& h : st().handlers) h = DesktopKindHandler{};
}

bool DesktopKindOwned(uint8_t kind)
{
    if (kind >= kDesktopKinds) return false;
    if (kind == DSK_WINDOW || kind == DSK_WINDOW_OLD || kind == DSK_TEXTPOPUP) return true;
    // The save function decides: a handler with only a restore function does not own its kind, so
    // its records are kept and its restore is not called.
    return static_cast<bool>(st().handlers[kind].save) || builtInGumpKind(kind);
}

DesktopLinks& desktopLinks()
{
    static DesktopLinks l;
    return l;
}

const std::vector<DesktopPlacement>& desktopPlacements() { return st().placements; }
bool desktopPlacementsLoaded() { return st().placementsLoaded; }
bool desktopWindowPlacementPending() { return st().windowPlacementPending; }
const std::vector<uint32_t>& desktopRestoreQueue() { return st().queue; }
bool desktopRestoreDone() { return st().restoreDone; }
const std::vector<DesktopRecord>& keptDesktopRecords() { return st().kept; }

// Hands out a placement once and removes it. Containers and spellbooks must match by serial; for
// other kinds the first entry of the kind is taken and the serial ignored. On false, `out` is
// unchanged.
bool TakeDesktopPlacement(uint8_t kind, uint32_t serial, DesktopPlacement& out)
{
    std::vector<DesktopPlacement>& t = st().placements;
    bool bySerial = kind == DSK_CONTAINER || kind == DSK_SPELLBOOK;
    for (auto it = t.begin(); it != t.end(); ++it) {
        if (it->kind != kind || (bySerial && it->serial != serial)) continue;
        out = *it;
        t.erase(it);
        return true;
    }
    return false;
}

RememberedPlacement& rememberedChatPlacement() { return st().chat; }
RememberedPlacement& rememberedGMChatPlacement() { return st().gmChat; }
RememberedPlacement& rememberedWebPagePlacement() { return st().webPage; }
RememberedPlacement& rememberedMessengerPlacement() { return st().messenger; }
void textPopupPosition(int32_t& x, int32_t& y)
{
    x = st().popupX;
    y = st().popupY;
}
void setTextPopupPosition(int32_t x, int32_t y)
{
    st().popupX = x;
    st().popupY = y;
}

void ResetDesktopState()
{
    DesktopState& s = st();
    // The handlers are moved out first and put back afterwards, because they belong to the window
    // classes and not to the session being reset.
    auto handlers = std::move(s.handlers);
    s = DesktopState{};
    s.handlers = std::move(handlers);
}

// With shard and character name known, the per-character path is used, else a numbered slot:
// DefaultChar 0 gives desktop.zq1 and 4 gives desktop.zq5. An empty string means there is no file
// to write.
std::string desktopFileName()
{
    const ClientConfig& c = config();
    if (!c.ShardName.empty() && !c.PlayerName.empty()) return perCharacterPath("desktop.zqs");
    if (c.DefaultChar < 0 || c.DefaultChar > 4) return std::string();
    return "desktop.zq" + std::to_string(c.DefaultChar + 1);
}

void CGumpManager::SaveDesktop()
{
    if (!theApp().worldEntered()) return;
    SaveDesktopAndSettings();
    if (desktopLinks().resetMessengerStores) desktopLinks().resetMessengerStores();
}

void CGumpManager::SaveDesktopAndSettings()
{
    if (!theApp().worldEntered()) return;
    std::string name = desktopFileName();
    // The desktop goes first: writing it makes the character's folder, where the macros go next.
    if (name.empty()) {
        ZQReport::error("CGumpManager::SaveDesktop: no desktop file for this character; nothing saved.\n");
        tellUserOnce("Your window layout could not be saved.");
    } else {
        std::vector<uint8_t> bytes = buildDesktop();
        // A failed write is reported, but does not stop the macros, skill groups and options below
        // from being saved.
        if (!writeClientFile(name, std::string(bytes.begin(), bytes.end()), true)) {
            ZQReport::playerFileError("CGumpManager::SaveDesktop: could not write '%s'; the desktop is not saved.\n",
                                      clientFilePath(name).c_str());
            tellUserOnce("Your window layout could not be saved.");
        }
    }
    CApp::SaveMacros();
    if (desktopLinks().saveSkillGroups) desktopLinks().saveSkillGroups();
    SaveConfigOptions();
}

void CGumpManager::LoadDesktop()
{
    DesktopState& s = st();
    // Starts the three-second wait of ReopenNextContainer, so the first container is not asked for
    // immediately.
    s.lastRequestSecond = theApp().frameSecond();
    s.windowPlacementPending = true;

    // Macros, skills, music and sound come before the desktop file is looked for, so they are set
    // up even when one of the returns below ends the load.
    CApp::LoadMacros();
    if (gumpLinks().loadSkillGroups) gumpLinks().loadSkillGroups();
    LoadSkillNames();
    if (desktopLinks().loadCharData) desktopLinks().loadCharData();
    if (config().DontRememberPassword) {
        saveConfigDirective("RememberAcctPW", "no");
        saveConfigDirective("AcctPassword", "");
        saveConfigDirective("NumPassTries", "-1");
    }
    if (MusicManager* m = musicManager()) m->SetEnabled(config().Music);
    if (SoundManager* sm = soundManager()) {
        sm->SetEnabled(config().Sound);
        if (config().Sound) sm->SetVolume(config().SoundVol);
    }

    std::string text;
    const ClientConfig& c = config();
    std::string perChar = !c.ShardName.empty() && !c.PlayerName.empty() ? perCharacterPath("desktop.zqs") : "";
    std::string slot = c.DefaultChar >= 0 && c.DefaultChar <= 4 ? "desktop.zq" + std::to_string(c.DefaultChar + 1) : "";
    std::string name = perChar;
    // Falls back to the slot file if the per-character one cannot be read. Saving goes by
    // desktopFileName(), so a layout read from the slot is written to the per-character file next
    // time.
    if (perChar.empty() || !readClientFile(perChar, text)) {
        name = slot;
        if (slot.empty() || !readClientFile(slot, text)) return;
    }
    DesktopFile file;
    if (!ReadDesktopFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), file, name.c_str())) return;
    if (file.playerSerial != playerSerial()) return;  // another character's desktop

    // Set before the records are restored, so handlers called on the way already see it; taken
    // back below if no record left a placement. The returns above leave the earlier placements and
    // kept records untouched.
    s.placementsLoaded = true;
    s.placements.clear();
    s.kept.clear();
    for (const DesktopRecord& r : file.records) restoreRecord(r);
    if (s.placements.empty()) s.placementsLoaded = false;
}

// Made to be called repeatedly: each call sends at most one request or drops at most one serial,
// and does nothing once the queue has been worked off.
void CGumpManager::ReopenNextContainer()
{
    DesktopState& s = st();
    if (s.restoreDone) return;
    int64_t now = theApp().frameSecond();
    // After a request at second 100 the next can go out at 103. Dropping a serial does not restart
    // the wait.
    if (now - s.lastRequestSecond < 3) return;
    const DesktopLinks& l = desktopLinks();
    const uint32_t backpack = l.backpackSerial ? l.backpackSerial() : 0;
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        bool inside = false;
        bool exists = l.findObject && l.findObject(*it, inside);
        // Once the backpack is placed, a serial that is unknown or no longer inside is given up.
        // The backpack itself is never dropped. Before that, such entries are passed over and the
        // next one is tried.
        if (*it != backpack && s.backpackPlaced && (!exists || !inside)) {
            s.queue.erase(it);
            // Returning right after the erase also matters because the iterator is no longer
            // valid.
            if (s.queue.empty()) s.restoreDone = true;
            return;
        }
        if (exists && inside) {
            s.lastRequestSecond = now;
            // The serial stays queued until PlaceRestoredGump takes it out, so a request that
            // brings no window is repeated after the wait.
            sendUse(*it);
            return;
        }
    }
}

// Completes what ReopenNextContainer asked for. A serial that is not queued was not requested by
// the restore, so its window is left where it is. If both gumps are given, the spellbook is the
// one placed.
void CGumpManager::PlaceRestoredGump(uint32_t serial, CGump* containerGump, CGump* spellbookGump)
{
    DesktopState& s = st();
    auto it = std::find(s.queue.begin(), s.queue.end(), serial);
    if (it == s.queue.end()) return;
    s.queue.erase(it);
    // From here on ReopenNextContainer may drop serials it cannot find.
    if (desktopLinks().backpackSerial && serial == desktopLinks().backpackSerial()) s.backpackPlaced = true;
    if (s.queue.empty()) s.restoreDone = true;
    CGump* g = spellbookGump ? spellbookGump : containerGump;
    // Without a gump the serial still leaves the queue, so it is not asked for again, but its
    // placement stays in the table.
    if (!g) return;
    for (auto p = s.placements.begin(); p != s.placements.end();) {
        bool match = p->serial == serial &&
                     (spellbookGump ? p->kind == DSK_SPELLBOOK : p->kind == DSK_CONTAINER);
        if (!match) {
            ++p;
            continue;
        }
        g->x = p->x;
        g->y = p->y;
        if (p->minimized && !g->minimized) g->Minimize();
        if (spellbookGump) g->currentFrame = p->page;
        // The loop goes on from the iterator erase returns, so every matching entry is removed;
        // with duplicates the last one's position stands.
        p = s.placements.erase(p);
    }
}

namespace {

template <typename Test>
CGump* findTopLevel(Test test)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (test(g)) return g;
    return nullptr;
}

CGump* openRemembered(const RememberedPlacement& p, int dx, int dy, int dw, int dh,
                      const std::function<CGump*(int, int, int, int, bool)>& create)
{
    if (!create) {
        ZQReport::warning("CGumpManager: this window is not part of this build; nothing opens.\n");
        return nullptr;
    }
    // An x of -1 marks a placement that was never remembered, and the window opens at the default
    // place and size, not minimized. The create link must return a gump that is not yet linked,
    // since AddGump links it here.
    CGump* g = p.x == -1 ? create(dx, dy, dw, dh, false) : create(p.x, p.y, p.width, p.height, p.minimized != 0);
    if (g) CGumpManager::AddGump(g);
    return g;
}

}  // namespace

void CGumpManager::OpenGMChatGump()
{
    if (CGump* g = findTopLevel([](CGump* g) { return g->IsGMChatGump(); })) {
        g->BringToFront(false);
        return;
    }
    const DesktopLinks& l = desktopLinks();
    if (!l.messengerConnected || !l.messengerConnected()) return;
    // If no gump was made, no command is sent either.
    if (!openRemembered(st().gmChat, 0, 0, 640, 480, l.createGMChatGump)) return;
    int number = 0;
    std::string channel;
    if (l.staffChatChannel) l.staffChatChannel(number, channel);
    // The channel goes as number, space, name: 3 and "help" give "3 help". Without the
    // staffChatChannel link the number is 0 and the name empty.
    if (l.messengerCommand) l.messengerCommand(10, std::to_string(number) + " " + channel);
}

void CGumpManager::OpenWebPageGump()
{
    // A web page window that is already open only comes to the front; no command is sent, so the
    // start page is not asked for again.
    if (CGump* g = findTopLevel([](CGump* g) { return g->IsHTMLGump(); })) {
        g->BringToFront(false);
        return;
    }
    const DesktopLinks& l = desktopLinks();
    if (!openRemembered(st().webPage, 0, 0, 640, 480, l.createWebPageGump)) return;
    if (l.messengerCommand) l.messengerCommand(1, l.messengerStartPage);
}

void CGumpManager::OpenMessengerGump()
{
    const DesktopLinks& l = desktopLinks();
    // Sent before the search, so the command goes out whether the messenger window is already open
    // or is about to be created.
    if (l.messengerCommand) l.messengerCommand(9, std::string());
    if (CGump* g = findTopLevel([](CGump* g) { return g->IsMessengerView(); })) {
        if (g->minimized) g->Restore();
        g->BringToFront(false);
        return;
    }
    openRemembered(st().messenger, 120, 90, 400, 400, l.createMessengerGump);
}
