#include "app/services.h"

#include "app/chat_wiring.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "config/config_file.h"
#include "config/config_hooks.h"
#include "config/config_tables.h"
#include "data/cdhdcache.h"
#include "frontend/front_end.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gump/controls/control_links.h"
#include "gump/text/text_gump.h"
#include "app/speech.h"
#include "gump/text/bark_gump.h"
#include "gump/core/gump.h"
#include "gump/text/input_control.h"
#include "gump/text/input_window.h"
#include "gump/desktop/macros.h"
#include "gump/text/unicode_input_control.h"
#include "gump/text/text_manager.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/core/open_gump.h"
#include "gump/core/tooltip_gump.h"
#include "html/visited_history.h"
#include "language/translation_server.h"
#include "messages/message_links.h"
#include "messages/movement.h"
#include "movie/intro_movie.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/scene/gameview.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/pathfind.h"
#include "world/scene/placement_preview.h"
#include "world/model/player.h"
#include "world/model/transcircle.h"
#include "world/move/walk.h"
#include "world/model/world_hooks.h"

Services& services()
{
    static Services s;
    return s;
}

namespace {
void setSoundEnabled(bool on)
{
    if (SoundManager* m = soundManager()) m->SetEnabled(on);
}
void setMusicEnabled(bool on)
{
    if (MusicManager* m = musicManager()) m->SetEnabled(on);
}

// What the gumps ask of the world objects and the draw list, and the other way round: the kinds of
// an owner object, an item's container, the object's references to a dying gump, a gone object's
// gumps, deleting a gump the world lets go, a map item's open window, the effect gumps closed when
// the player is placed, and the redraw after an art replacement.
void wireGumpsAndWorld()
{
    wireGumpObjectLinks();
    GumpLinks& l = gumpLinks();
    l.ownerGumpDestroyed = [](CObj* o, CGump* dying) {
        auto forget = [dying](CGump*& ref) {
            if (ref == dying) ref = nullptr;
        };
        if (!o->IsDynamic()) return;
        auto* d = static_cast<CDynamicObj*>(o);
        forget(d->watchers[0]);
        forget(d->watchers[1]);
        forget(d->stackGump);
        if (o->IsContainer()) forget(static_cast<CContainerObj*>(o)->contentsGump);
        if (o->IsMapObj()) forget(static_cast<CMapObj*>(o)->mapGump);
        if (o->IsMobile()) forget(static_cast<CMobile*>(o)->tradeGump);
    };
    l.drawDirtyRects = DrawManager::DrawDirtyRects;
    l.showUncoveredWorld = DrawManager::ShowUncoveredWorld;
    l.showHiddenWorld = DrawManager::ShowHiddenWorld;
    l.updateAnimations = DrawManager::UpdateAnimations;
    l.resetView = DrawManager::ResetView;
    l.invalidateLandGraphic = DrawManager::InvalidateLandGraphic;
    l.refreshGraphic = DrawManager::RefreshGraphic;
    WorldHooks& wh = worldHooks();
    wh.deleteGump = DestroyGump;
    wh.closeEffects = CGumpManager::CloseEffects;
    // A map item whose gump is open comes to the front instead of being used again.
    wh.bringMapGumpToFront = [](CMapObj& map) {
        CGump* g = CGumpManager::FindGumpForObject(&map, false, false, CGumpManager::head());
        if (!g) return false;
        g->BringToFront(false);
        return true;
    };
    // What lies under the mouse: the server's item or mobile drawn on top, and the land tile.
    l.helpObjectAt = [](int x, int y) -> CObj* {
        CObj* o = CObjectManager::GetObjAtScreenLoc(x, y);
        return o && o->IsDynamic() ? o : nullptr;
    };
    l.tileAt = [](int x, int y, int& mapX, int& mapY) {
        CDrawItem* land = DrawMapThingie::GetLandAtScreenLoc(x, y);
        if (!land) return false;
        mapX = land->locX;
        mapY = land->locY;
        return true;
    };
    l.objectSerial = [](const CObj* o) -> uint32_t {
        return o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0;
    };
    static int observer = -1;
    // A gone object's overhead texts go first, then every gump and the mouse forget it.
    if (observer < 0)
        observer = addObjectGoneObserver([](CObj& o) {
            CBarkGump::OwnerGone(&o);
            CGumpManager::ForgetOwner(&o);
            MouseManager::ForgetObject(&o);
        });
}

// Walking: the step hooks of the player object and the keys that walk (the movement handlers are
// installed with the other message handlers).
void wireWalking()
{
    Walk::InstallWorldHooks(worldHooks());
    AppHooks& a = appHooks();
    a.walkKeyStep = [](int screenDirection) { Walk::KeyStep(screenDirection, 0); };
    a.resetWalkState = Walk::ResetWalkState;
    gumpLinks().resetWalkState = Walk::ResetWalkState;
    a.clearPlayerPendingMoves = [] {
        if (CPlayerMobile* p = CObjectManager::player) p->moveQueueCount = 0;
    };
    // The Walk macro: a client-side follow ends first (the macro says so over the player), then
    // one step the way the macro names, through the walking code as the keys take it.
    MacroLinks& m = macroLinks();
    m.stopFollowing = [] {
        CPlayerMobile* p = CObjectManager::player;
        if (!p || !p->following) return false;
        p->following = 0;
        return true;
    };
    m.walkStep = [](int screenDirection) { Walk::SendStep(screenDirection, -1, true); };
    // Until the speech line joins (its key handling walks with the same keys), the walking keys go
    // straight to walking while the player is in the world.
    WindowHooks& w = windowHooks();
    if (!w.inputWindowKeyDown) {
        w.inputWindowKeyDown = [](uint32_t key, int64_t keyData) {
            return theApp().inGame && Walk::OnWalkKey(key, keyData);
        };
    }
}

// Overhead texts: the gump manager's bark seams, the objects' texts, and what barks ask of the
// world objects and the draw list.
void wireOverheadTexts()
{
    InstallBarkGumpLinks(gumpLinks());
    gumpLinks().viewScroll = [](int& x, int& y) {
        x = DrawManager::scrollX;
        y = DrawManager::scrollY;
    };

    WorldHooks& w = worldHooks();
    w.createBark = [](CObj& owner, const char* text, uint16_t hue, int font, CGump* parent, int type) -> void* {
        return CBarkGump::Create(&owner, text, hue, font, parent, type);
    };
    w.deleteBark = [](void* b) { delete static_cast<CBarkGump*>(b); };
    // An object that leaves keeps its texts for a while (text, hue, font, start and lifetime) and
    // gets them back, without a second journal line, when it comes back.
    w.readBark = [](void* b, std::string& text, uint16_t& hue, int& font, uint32_t timing[2]) {
        const CBarkGump* bark = static_cast<const CBarkGump*>(b);
        text = bark->KeptText();
        hue = static_cast<uint16_t>(bark->hue);
        font = bark->font;
        timing[0] = bark->startTime;
        timing[1] = bark->lifetime;
        return true;
    };
    w.setBarkTiming = [](void* b, const uint32_t timing[2]) {
        CBarkGump* bark = static_cast<CBarkGump*>(b);
        bark->startTime = timing[0];
        bark->lifetime = timing[1];
    };
    w.suppressBarkJournal = [](bool on) { TextManager::suppressJournal = on; };
    w.barkPrefixYouSee = [] { TextManager::SetYouSeePrefix(); };
    // A mobile that moved a step's part: its texts follow it and their stack is trimmed.
    w.barksFollowOwner = [](CObj& owner) {
        if (!owner.texts || !owner.texts->bark) return;
        CBarkGump* newest = static_cast<CBarkGump*>(owner.texts->bark);
        newest->forEachInChain([](CBarkGump* b) { b->FollowOwner(); });
        newest->TrimStack();
    };
    walkHooks().layoutBarks = CGumpManager::LayoutBarks;
    // The death screen's clearing: every overhead text goes, the system texts with the objects' own.
    messageLinks().deleteAllBarks = [] {
        GumpCursor walk(CGumpManager::head());
        while (CGump* g = walk.take())
            if (g->IsBarkGump()) delete g;
    };

    BarkLinks& b = barkLinks();
    // An equipped item speaks from the mobile that wears it.
    b.ownerBounds = [](const CObj* o, Rect& r) {
        while (o->IsDynamic() && static_cast<const CDynamicObj*>(o)->container &&
               static_cast<const CDynamicObj*>(o)->container->IsMobile())
            o = static_cast<const CDynamicObj*>(o)->container;
        r = o->bounds();
        // A mobile's bounds make room on the right for its shadow; its texts stand over the body.
        if (o->IsMobile()) r.right -= static_cast<const CMobile*>(o)->shadowRoom;
        return true;
    };
    b.mobileOffsetY = [](const CObj* o) { return o->IsMobile() ? static_cast<const CMobile*>(o)->pixelOffsetY : 0; };
    b.containerGump = [](const CObj* c) -> CGump* {
        return c->IsContainer() ? static_cast<const CContainerObj*>(c)->contentsGump : nullptr;
    };
    b.forgetText = [](CObj* o, void* text) { o->ForgetText(text); };
    b.ownerReleasingTexts = [] { return CObj::deletingTexts; };
    b.serialOf = [](const CObj* o) { return o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0u; };
    b.findObject = [](uint32_t serial) -> CObj* { return CObjectManager::FindObject(serial); };
}

// The game view and the placement preview: the view's seams (its creation, the highlights, the
// double click and target pick of overhead texts) and the target messages' preview lists.
void wireGameView()
{
    InstallGameView();
    MessageLinks& m = messageLinks();
    m.loadMulti = [](int multiId, int x, int y, int z) { PlacementPreview::instance().LoadMulti(multiId, x, y, z); };
    m.loadObjectList = [](int count, const std::vector<int32_t>& values, int x, int y, int z) {
        PlacementPreview::instance().LoadObjectList(count, values, x, y, z);
    };
}

// The journal, system texts, speech and the speech line.
void wireTextAndSpeech()
{
    AppHooks& a = appHooks();
    WindowHooks& w = windowHooks();
    // Gump number 7 is the journal window (the Open Journal macro, a restored desktop), placed
    // where the opening rules put it.
    RegisterGumpNumber(gumpnumber::Journal, [](const GumpOpenRequest& r) -> CGump* { return new CTextGump(r.x, r.y); });
    a.sendSpeech = [](const char* text, int length, int mode) { TextManager::SendSpeech(text, length, mode); };
    auto systemText = [](const char* text) { TextManager::AddSystemText(0, 3, text); };
    a.addSystemText = systemText;
    w.addSystemText = systemText;
    a.promptOpen = [] { return promptState().active; };
    a.answerPromptEmpty = [] {
        if (CInputWindow* in = inputWindow()) in->SendPromptReply(0, "");
    };
    a.inputWindowChar = [](int code) {
        if (CInputWindow* in = inputWindow()) in->OnChar(code);
    };
    a.redrawInput = [] {
        if (CInputWindow* in = inputWindow()) in->RedrawRaw();
    };
    a.deleteInputWindow = DeleteInputWindow;
    w.inputWindowKeyDown = [](uint32_t key, int64_t keyData) {
        CInputWindow* in = inputWindow();
        return in && in->OnKeyDown(key, keyData);
    };
    w.sendHelpRequest = SendHelpRequest;
    gumpLinks().redrawInputWindow = [] {
        if (CInputWindow* in = inputWindow()) in->Redraw();
    };
    inputLinks().sendUnicodeSpeech = [](const char16_t* text, int mode) {
        SendUnicodeSpeech(text, mode, mode == 2 ? theApp().emoteHue : theApp().speechHue);
    };
}

// The links between managers that are built: what the window and the configuration tell the others.
void wireManagers()
{
    WindowHooks& w = windowHooks();
    w.setSoundEnabled = setSoundEnabled;
    w.setMusicEnabled = setMusicEnabled;
    w.musicNotify = [](uint32_t wParam, int64_t lParam) {
        platform::Event e;
        e.kind = platform::EventKind::MciNotify;
        e.wParam = wParam;
        e.lParam = lParam;
        onMusicNotifyEvent(e);
    };
    w.saveConfigOptions = SaveConfigOptions;
    w.playMovie = PlayIntroMovie;
    appHooks().clearVisitedLinks = HTMLHistoryClear;

    ConfigHooks& c = configHooks();
    c.soundSetEnabled = setSoundEnabled;
    c.musicSetEnabled = setMusicEnabled;
    c.soundSetVolume = [](int v) {
        if (SoundManager* m = soundManager()) m->SetVolume(v);
    };
    c.musicSetVolume = [](int v) {
        if (MusicManager* m = musicManager()) m->SetVolume(v);
    };
    c.setFullScreenMode = SetFullScreenMode;

    // The application object's answers to the window.
    w.isInGame = [] { return theApp().inGame; };
    w.isTargeting = [] { return theApp().targeting(); };
    w.warState = [] { return theApp().warState; };
    w.playerWarFlag = [] { return appHooks().playerWarFlag && appHooks().playerWarFlag(); };
    w.toggleWarMode = [](int mode) { theApp().ToggleWarMode(mode); };
    w.onChar = [](int code) { theApp().OnChar(code); };
    w.sendTextCommand67 = CApp::SendTextCommand67;
    w.installPath = [] { return CApp::get_HDpath(""); };
    w.cdPath = [] { return CApp::get_CDpath(""); };
    // The graphic manager's gameplay size and the hue table.
    auto gameplaySize = [](int& width, int& height) {
        width = GraphicManager::getGameplayWindowPixelWidth();
        height = GraphicManager::getGameplayWindowPixelHeight();
    };
    w.gameplaySize = gameplaySize;
    appHooks().gameplaySize = gameplaySize;
    c.setGameplayWindowSize = [](int width, int height) {
        GraphicManager::setGameplayWindowPixelWidthAndHeight(width, height);
    };
    w.hueColors = HueManager::HueColors;

    installWorldAppHooks(appHooks());
    // The frame render: the window remakes the back buffer and presents the ring from its start; the
    // world reset clears the scroll and the ring; the circle of transparency follows its settings.
    w.invalidateAll = DrawManager::InvalidateAll;
    w.clearDirtyList = DrawManager::ClearAllInvalid;
    w.ringScrollOffset = [] { return DrawManager::ringOffset; };
    AppHooks& a = appHooks();
    a.ringOffset = [] { return DrawManager::ringOffset; };
    a.resetDrawOffsets = [] {
        DrawManager::scrollX = DrawManager::scrollY = 0;
        DrawManager::ringOffset = 0;
    };
    a.deleteAllButPlayer = CObjectManager::DeleteAllButPlayer;
    a.resetMapWindow = MapManager::Reset;
    c.transCircleSetRadius = [](int r) { TransCircle::instance().SetRadius(r); };
    c.transCircleSetCenter = [](int x, int y) { TransCircle::instance().SetCenter(x, y); };

    // The gump manager: the back buffer, the waiting box, and the keys of the focused gump.
    w.createGumpDC = CGumpManager::CreateGumpDC;
    // The window closed by the window manager saves what the quit button saves.
    w.saveDesktop = CGumpManager::SaveDesktop;
    macroLinks().shutdownAndQuit = ShutdownAndQuitButton;
    gumpLinks().redrawInputControl = [](CGump* g) {
        if (g->IsInputControlGump()) static_cast<CInputControlGump*>(g)->Redraw();
        else if (g->IsUnicodeInputControlGump()) static_cast<CUnicodeInputControlGump*>(g)->Redraw();
    };
    messageLinks().nameAnswer = CInputControlGump::TakeName;
    w.openWaitingGump = [](const char* text) { CGumpManager::OpenWaitingGump(text); };
    auto hasFocus = [] { return CGumpManager::focusGump() != nullptr; };
    w.hasFocusedGump = hasFocus;
    w.focusedGumpIsInputControl = [] {
        CGump* g = CGumpManager::focusGump();
        return g && (g->IsInputControlGump() || g->IsUnicodeInputControlGump());
    };
    w.focusedGumpKeyPress = [](uint32_t key) {
        if (CGump* g = CGumpManager::focusGump()) g->OnKeyPress(key);
    };
    appHooks().hasFocusedGump = hasFocus;
    appHooks().focusedGumpChar = [](int code) {
        if (CGump* g = CGumpManager::focusGump()) g->OnKeyPress(static_cast<uint32_t>(code));
    };
    // The mouse manager, the controls and the simple gumps: the gump framework's links, the
    // window's mouse and cursor hooks, and the world reset's hover state.
    installControlLinks(gumpLinks());
    installControlWindowHooks(w);
    installJournalControls(journalControls());
    appHooks().resetHoverState = MouseManager::ResetHoverState;
    wireGumpsAndWorld();
    wireWalking();
    wireOverheadTexts();
    wireTextAndSpeech();
    wireGameView();
    wireEffects();
}
}  // namespace

void wireGumpObjectLinks()
{
    GumpLinks& l = gumpLinks();
    l.isPlayer = [](const CObj* o) { return o->IsPlayer(); };
    l.isContainer = [](const CObj* o) { return o->IsContainer(); };
    l.isMobile = [](const CObj* o) { return o->IsMobile(); };
    l.isCorpse = [](const CObj* o) { return o->IsCorpse(); };
    l.containerOf = [](const CObj* o) -> CObj* {
        return o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->container : nullptr;
    };
}

void wireServices(Services& s)
{
    // Managers join here as they are built; until then their entries stay empty.
    s.pollConnection = pollCurrentConnection;
    s.sendKeepAlive = SendKeepAlive;
    s.connectedToGameServer = [] {
        CClientSock* sock = currentConnection();
        return sock && sock->gameStreamFlag();
    };
    s.translateAccelerator = TranslateAccelerator;
    s.dispatchEvent = [](const platform::Event& e) { MainWindowProc(e); };
    s.translationPoll = LanguageTranslationServer::Packet::update;
    // The link keeps its own copy of the translation settings.
    configHooks().translationChanged = LanguageTranslationServer::readConfiguration;
    configHooks().translationEnable = LanguageTranslationServer::readConfiguration;
    // Every drawn frame: the world pass (or the death fade), then the gumps, presented.
    if (!s.drawFrame) s.drawFrame = GraphicManager::UpdateDeathFade;
    s.gumpsUpdate = CGumpManager::Update;
    s.watchServerAnswer = WatchServerAnswer;
    s.updateMovement = CObjectManager::UpdateMovement;
    s.agePendingTexts = CObjectManager::AgePendingTexts;
    s.mouseUpdate = MouseManager::Update;
    s.soundUpdate = [] {
        if (SoundManager* m = soundManager()) m->Update();
    };
    s.releaseDataMappings = CDHDCache::ReleaseRetiredMappings;
    s.flushSettings = [] { flushConfigDirectives(); };
    s.sendQueuedSpeech = CApp::SendQueuedSpeech;
    s.stepAlongPath = StepAlongPath;
    s.walkUpdate = Walk::Update;
    s.musicUpdate = [] {
        if (MusicManager* m = musicManager()) m->Update();
    };
    wireManagers();
    wireDesktopAndMacros(s);
    wireWeatherAndHuePickers(s);
    wireFrontEnd();
    wireShardScreen();
    wireOptionsWindow();
    wireChatWindow();
    wireContainerWindows();
    wirePaperdollWindow();
    wireSkillsWindow();
    wireVendorAndMapWindows();
    wireCharacterCreation();
    wireHtmlWindows();
    wireBookWindows();
    wireBoardWindows();
    wireMessenger(s);
}
