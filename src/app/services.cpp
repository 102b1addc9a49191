#include "app/services.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "config/config_hooks.h"
#include "config/config_tables.h"
#include "data/cdhdcache.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "language/translation_server.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"
#include "world/drawmanager.h"
#include "world/mapmanager.h"
#include "world/objectmanager.h"
#include "world/player.h"
#include "world/transcircle.h"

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
    appHooks().addSystemText = [](const char* text) {
        if (windowHooks().addSystemText) windowHooks().addSystemText(text);
    };
}
}  // namespace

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
    // Until the gump pass draws frames (and presents them itself), the frame step renders the world's
    // dirty rectangles and presents the back buffer.
    if (!s.drawFrame) s.drawFrame = [] {
        if (GraphicManager::deathFadeStep() == 0) DrawManager::DrawDirtyRects();
        PresentFrame();
    };
    s.updateMovement = CObjectManager::UpdateMovement;
    s.agePendingTexts = CObjectManager::AgePendingTexts;
    s.soundUpdate = [] {
        if (SoundManager* m = soundManager()) m->Update();
    };
    s.releaseDataMappings = CDHDCache::ReleaseRetiredMappings;
    s.sendQueuedSpeech = CApp::SendQueuedSpeech;
    s.musicUpdate = [] {
        if (MusicManager* m = musicManager()) m->Update();
    };
    wireManagers();
}
