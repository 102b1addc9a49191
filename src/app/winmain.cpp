// The start-up order of the client, in one table. Each manager's shutdown is pushed right after
// its start-up, so that the shutdowns run in exactly the reverse order at exit.
#include "app/winmain.h"

#include "app/localworld.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "base/lifecycle.h"
#include "base/memory.h"
#include "base/monitor.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skill_names.h"
#include "frontend/char_select.h"
#include "frontend/front_end.h"
#include "gfx/skip_draw_handler.h"
#include "gump/controls/control_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/text/input_window.h"
#include "gump/text/text_manager.h"
#include "language/language.h"
#include "messages/message_handlers.h"
#include "messenger/gms_sock.h"
#include "net/net_info.h"
#include "net/packet_manager.h"
#include "platform/message_box.h"
#include "platform/named_lock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "window/mainwindow.h"
#include "window/version.h"
#include "window/window_hooks.h"
#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/highlight.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"
#include "world/move/pathfind.h"
#include "world/scene/placement_preview.h"
#include "world/model/regions.h"
#include "world/model/tiledata.h"
#include "world/scene/weather.h"

#include <cstdio>
#include <memory>

namespace {

MainLoop* g_mainLoop = nullptr;

// Held for the whole run; the kernel drops them when the process ends, however it ends.
std::unique_ptr<platform::NamedLock> g_windowClassLock;
std::unique_ptr<platform::NamedLock> g_clientMappingLock;

void startReport()
{
    ZQReport::start();
    ZQReport::debug("reached winmain!\n");
}
void stopReport() { ZQReport::stop(); }

// Another client's window exists: tell the user and end through the exit handlers, code 0.
void refuseSecondWindow()
{
    if (!platform::NamedLock::isHeld(kWindowClassName)) return;
    platform::messageBox(refusal::kAnotherCopy, "", platform::MessageBoxIcon::Information);
    lifecycle::exitRunningHandlers(0);
}

void startMemoryManager() { MemoryManager::start(); }
void stopMemoryManager() { MemoryManager::shutdown(); }
void createDebugObjectList() { DebugObjectList::create(); }
void releaseDebugObjectList() { DebugObjectList::release(); }

void startDebugMonitor()
{
    MonochromeMonitor::start();
    MonochromeMonitor::setMode(2);
}

// --data DIR stands in for the install path the settings store would give ("ExePath").
void startFileManager()
{
    if (!clientOptions().dataDir.empty()) FileManager::useInstallFolder(clientOptions().dataDir);
    FileManager::startup();
}

// The message handlers join the catalogue with the packet manager.
void startPacketManager()
{
    PacketManager::startup();
    InstallMessageHandlers();
}

void beginWinApp()
{
    ZQReport::debug("CWinApp::startup(): begin.\n");
    ClearWinAppState();
}

void startVersionManager() { CVersionManager::startup(); }
void stopVersionManager() { CVersionManager::shutdown(); }

// Another client process holds the client mapping: end at once, code 1, without exit handlers.
void refuseSecondProcess()
{
    bool failed = false;
    g_clientMappingLock = platform::NamedLock::tryAcquire(kClientMappingName, &failed);
    if (g_clientMappingLock || failed) return;  // a lock that cannot be made is ignored
    platform::messageBox(refusal::kAnotherInstance, "ERROR", platform::MessageBoxIcon::Error);
    ZQReport::message("WinMain: %s\n", refusal::kAnotherInstance);
    lifecycle::exitImmediately(1);
}

void refuseRunningPatcher()
{
    if (!platform::NamedLock::isHeld(kPatchMappingName)) return;
    platform::messageBox(refusal::kPatchRunning, "ERROR", platform::MessageBoxIcon::Error);
    ZQReport::message("WinMain: %s\n", refusal::kPatchRunning);
    lifecycle::exitImmediately(1);
}

void refuseShallowDesktop()
{
    int bpp = platform::desktopMode().bitsPerPixel;
    if (bpp <= 0) {
        ZQReport::warning("WinMain: the desktop's colour depth is unknown; going on.\n");
        return;
    }
    if (bpp >= 16) return;
    platform::messageBox(refusal::kColorText, refusal::kColorCaption, platform::MessageBoxIcon::Error);
    ZQReport::message("WinMain: %s\n", refusal::kColorCaption);
    lifecycle::exitImmediately(1);
}

// The window class: while it is registered, a second client refuses to start.
void registerWindowClass()
{
    g_windowClassLock = platform::NamedLock::tryAcquire(kWindowClassName);
    if (!g_windowClassLock) ZQReport::warning("WinMain: cannot register the window class '%s'.\n", kWindowClassName);
}

void startApp() { CApp::startup(); }
// The settings the last messages changed are written before the application goes.
void stopApp()
{
    flushConfigDirectives();
    CApp::shutdown();
}
// The start-up sections load after the first frame (kAfterFirstFrameSteps); the main menu loads
// what it draws when it asks.
void startLanguages() { LanguageManager::startup(LanguageManager::Preload::Later); }
void stopLanguages() { LanguageManager::shutdown(); }

// The intro plays on the first launch or when the configuration asks for it; the first launch is
// then over for good.
void playIntro()
{
    bool firstLaunch = config().ClientFirstLaunch;
    if (config().ShowIntroAnim || firstLaunch) PlayIntroVideo();
    if (firstLaunch) {
        saveConfigDirective("ClientFirstLaunch", "no");
        config().ClientFirstLaunch = false;
    }
}

// Without a main window the client cannot run: a fatal report (its box, then the end).
void createMainWindow()
{
    if (!CreateMainWindow()) ZQReport::fatal("WinMain: CreateMainWindow() failed: the client has no window.\n");
}

void loadAccelerators()
{
    LoadAcceleratorTable();
    RestoreSavedCursor();
}

// The songs follow the player: none before there is one, the combat songs while it is at war.
void startMusicManager()
{
    createMusicManager();
    if (MusicManager* m = musicManager()) {
        m->links().playerExists = [] { return CObjectManager::player != nullptr; };
        m->links().playerInWarMode = [] { return CObjectManager::player && CObjectManager::player->warMode != 0; };
    }
}
void stopMusicManager()
{
    if (MusicManager* m = musicManager()) m->Shutdown();
}
// Sounds placed in the world are heard from the player object.
void startSoundManager()
{
    createSoundManager();
    if (SoundManager* s = soundManager()) {
        s->links().playerPosition = [](int* x, int* y) {
            const CPlayerMobile* p = CObjectManager::player;
            if (!p) return false;
            *x = p->locX;
            *y = p->locY;
            return true;
        };
    }
}
void stopSoundManager()
{
    if (SoundManager* s = soundManager()) s->Shutdown();
}
void initSound()
{
    if (SoundManager* s = soundManager()) s->Init();
}
void playStartSong()
{
    if (MusicManager* m = musicManager()) m->PlaySong(kFrontEndSong, true, false);
}

void takeBaseTick()
{
    if (g_mainLoop) g_mainLoop->begin();
}

void stopMessenger()
{
    DeleteMessengerLink();
    StopMessengerProgram();
}

void markShutdownStarted() { shutdownSequenceStarted = true; }

// After the loop: the player and the speech line join this step when they are built.
void deleteAfterLoopObjects()
{
    // A character list built for a server's list of no characters is never added to the windows
    // (the client went on to make one): when the client ends there, it goes with the other objects.
    if (CLoginGump* list = frontScreens().characterList; list && !GumpIsLinked(list)) delete list;
    if (appHooks().deletePlayer) appHooks().deletePlayer();
    if (appHooks().deleteInputWindow) appHooks().deleteInputWindow();
    NetStartup::deleteConnectionAndNetInfo();
}

// A desktop exactly as large as the play area leaves no room to enlarge the window.
void applyWindowResizingRule()
{
    platform::DesktopMode d = platform::desktopMode();
    int w = 0, h = 0;
    bool play800 = std::sscanf(config().GamePlayWindowSize.c_str(), "%dx%d", &w, &h) == 2 && w == 800 && h == 600;
    if ((d.width == 640 && d.height == 480) || (d.width == 800 && d.height == 600 && play800))
        config().AllowWindowResize = false;
}

// The software cursor takes the system cursor's place when there is one to draw.
void enableSoftwareCursor()
{
    WindowHooks& h = windowHooks();
    if (!h.drawCursor) return;
    if (platform::systemCursorShown()) platform::showSystemCursor(false);
    mainWindowState().systemCursorShown = false;
    if (h.enableCursor) h.enableCursor(true);
}

// The order of start-up. Steps without `run` are filled in as their managers join the client.
const StartupStep kStartupSteps[] = {
    {1, "ZQReport::start", startReport, "ZQReport::stop", stopReport},
    {2, "refuse a second client window", refuseSecondWindow, nullptr, nullptr},
    {3, "MemoryManager::start", startMemoryManager, "MemoryManager::shutdown", stopMemoryManager},
    {3, "debug object list", createDebugObjectList, "debug object list release", releaseDebugObjectList},
    {4, "MonochromeMonitor::start", startDebugMonitor, nullptr, nullptr},
    {5, "FileManager::startup", startFileManager, "FileManager::shutdown", FileManager::shutdown},
    {6, "MouseManager::startup", MouseManager::startup, "MouseManager::shutdown", MouseManager::shutdown},
    {7, "GraphicManager::startup", GraphicManager::startup, "GraphicManager::shutdown", GraphicManager::shutdown},
    {8, "DrawMapThingie::Clear", DrawMapThingie::Clear, nullptr, nullptr},
    {9, "DrawManager::startup", DrawManager::startup, nullptr, nullptr},
    {10, "TextManager::startup", TextManager::startup, "TextManager::shutdown", TextManager::shutdown},
    {11, "MapManager::startup", MapManager::startup, nullptr, nullptr},
    {12, "SkipDrawHandler::startup", SkipDrawHandler::startup, nullptr, nullptr},
    {13, "CVersionManager::startup", startVersionManager, "CVersionManager::shutdown", stopVersionManager},
    {14, "HueManager::startup", HueManager::startup, nullptr, nullptr},
    {15, "FontManager::startup", FontManager::startup, "FontManager::shutdown", FontManager::shutdown},
    {16, "CObjectManager::startup", CObjectManager::startup, "CObjectManager::shutdown", CObjectManager::shutdown},
    {17, "CGumpManager::startup", CGumpManager::startup, "CGumpManager::shutdown", CGumpManager::shutdown},
    {18, "PacketManager::startup", startPacketManager, nullptr, nullptr},
    {19, "CWinApp::startup", beginWinApp, nullptr, nullptr},
    {20, "CDHDCache::startup", CDHDCache::startup, "CDHDCache::shutdown", CDHDCache::shutdown},
    {21, "CApp::startup", startApp, "CApp::shutdown", stopApp},
    {22, "MusicManager", startMusicManager, "MusicManager shutdown", stopMusicManager},
    {23, "SoundManager::SoundManager", startSoundManager, "SoundManager::Shutdown", stopSoundManager},
    {24, "PathManager::startup", PathManager::startup, "PathManager::shutdown", PathManager::shutdown},
    {25, "HighlightedMobileList::Init", HighlightedMobileList::Init, nullptr, nullptr},
    {26, "MdoreDanager::startup", MdoreDanager::startup, nullptr, nullptr},
    {27, "RegionManager::startup", RegionManager::startup, nullptr, nullptr},
    {28, "WeatherManager::startup", WeatherManager::startup, "WeatherManager::shutdown", WeatherManager::shutdown},
    {30, "thelightthingie::startup", thelightthingie::startup, "thelightthingie::shutdown", thelightthingie::shutdown},
    {31, "refuse a second client process", refuseSecondProcess, nullptr, nullptr},
    {32, "refuse a running patcher", refuseRunningPatcher, nullptr, nullptr},
    {33, "refuse a desktop below 16 bits per pixel", refuseShallowDesktop, nullptr, nullptr},
    {34, "application-starting cursor", ShowAppStartingCursor, "kill the cursor timer", KillCursorTimer},
    {35, "PlacementPreview::PlacementPreview", PlacementPreview::startup, nullptr, nullptr},
    {37, "CApp::LoadLists", CApp::LoadLists, nullptr, nullptr},
    {38, "window resizing rule", applyWindowResizingRule, nullptr, nullptr},
    {39, "CDHDCache::Init", CDHDCache::Init, nullptr, nullptr},
    {39, "LoadVersionFile", LoadVersionFile, nullptr, nullptr},
    {39, "MouseManager::LoadCursors", MouseManager::LoadCursors, nullptr, nullptr},
    {39, "CApp::LoadPlayerFile", CApp::LoadPlayerFile, nullptr, nullptr},
    {39, "LoadSkillNames", LoadSkillNames, nullptr, nullptr},
    {40, "register the window class", registerWindowClass, nullptr, nullptr},
    {40, "create the main window", createMainWindow, nullptr, nullptr},
    {41, "MouseManager::EnableCursor", enableSoftwareCursor, nullptr, nullptr},
    {42, "SoundManager::Init", initSound, nullptr, nullptr},
    {43, "CNetInfo", NetStartup::createNetInfo, nullptr, nullptr},
    {44, "LanguageManager::startup", startLanguages, nullptr, nullptr},
    {45, "PlayIntroVideo", playIntro, nullptr, nullptr},
    {46, "CGMSSock", CreateMessengerLink, nullptr, nullptr},
    {47, "accelerator table 142", loadAccelerators, nullptr, nullptr},
    {48, "GraphicManager::CreateMapGump", GraphicManager::CreateMapGump, nullptr, nullptr},
    {49, "CInputWindow", CreateInputWindow, nullptr, nullptr},
    {50, "CClientSock", NetStartup::createConnection, nullptr, nullptr},
    {51, "menu check marks", SetMenuCheckMarks, nullptr, nullptr},
    {52, "main loop base tick", takeBaseTick, nullptr, nullptr},
    {52, "MusicManager::PlaySong 8", playStartSong, nullptr, nullptr},
    {53, "shutdownSequenceStarted", nullptr, "set shutdownSequenceStarted", markShutdownStarted},
};

// Just after the first frame is presented: what the main menu does not draw, so that it is on the
// screen sooner (on one processor this work would otherwise come before it). Each of these is also
// loaded by its first use, should anything ask for it before (and is not read again).
const StartupStep kAfterFirstFrameSteps[] = {
    {15, "FontManager::LoadPendingFonts", FontManager::LoadPendingFonts, nullptr, nullptr},
    {16, "CObjectManager::LoadTileData", loadTileDataIfPending, nullptr, nullptr},
    {29, "LoadAnimData", LoadAnimDataIfPending, nullptr, nullptr},
    {44, "LanguageManager::preLoad", LanguageManager::loadStartupSections, nullptr, nullptr},
};

// After the main loop, in this order.
const StartupStep kAfterLoopSteps[] = {
    {1, "LanguageManager::shutdown", stopLanguages, nullptr, nullptr},
    {2, "kill the cursor timer", KillCursorTimer, nullptr, nullptr},
    {3, "delete the messenger link and end its program", stopMessenger, nullptr, nullptr},
    {4, "delete the player, the speech line, the connection and CNetInfo", deleteAfterLoopObjects, nullptr, nullptr},
    {5, "close the journal file", TextManager::CloseJournalFile, nullptr, nullptr},
};

void runSteps(std::span<const StartupStep> steps)
{
    for (const StartupStep& step : steps) {
        if (step.run) step.run();
        if (step.shutdown) lifecycle::pushShutdown(step.shutdownName, step.shutdown);
    }
}

}  // namespace

std::span<const StartupStep> startupSteps() { return kStartupSteps; }
std::span<const StartupStep> afterLoopSteps() { return kAfterLoopSteps; }
std::span<const StartupStep> afterFirstFrameSteps() { return kAfterFirstFrameSteps; }

int WinMain(const ClientOptions& options)
{
    setClientOptions(options);
    wireServices(services());

    MainLoop loop(theApp());
    loop.setExitAfterMs(options.exitAfterMs);
    loop.setAfterFirstFrame([] { runSteps(kAfterFirstFrameSteps); });
    g_mainLoop = &loop;

    {
        // The start's own settings (the first launch over, the main menu's password keys) reach
        // "zq.cfg" in one write, and none when they change nothing.
        ClientFileBatch oneWrite;
        runSteps(kStartupSteps);
        if (options.worldGiven) EnterLocalWorld(options);
    }

    ZQReport::debug("WinMain: just before main program loop.\n");
    int code = loop.run();
    g_mainLoop = nullptr;
    // What follows is the session's end: written even once the log is full.
    ZQReport::endOfSession();
    ZQReport::message("WinMain: the client ends (exit code %d).\n", code);

    runSteps(kAfterLoopSteps);
    return code;
}
