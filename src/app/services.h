// The calls that the main loop and the frame step make into managers of other folders. Each entry
// is set by the module that provides it when that module joins the client (see wireServices); an
// empty entry is a manager this build does not have yet, and calling it does nothing. Tests set
// entries of their own to watch the order of the calls.
#pragma once

#include "platform/events.h"

#include <functional>

class CObj;

struct Services {
    using Call = std::function<void()>;
    using Test = std::function<bool()>;

    // Main loop, per window message.
    std::function<bool(const platform::Event&)> translateAccelerator;  // the accelerator table
    std::function<void(const platform::Event&)> dispatchEvent;         // the window procedure
    Call soundUpdate;       // SoundManager::Update (per pass as well)

    // Main loop, per pass.
    Call pollConnection;    // CClientSock::Poll of the current connection
    Call pollMessenger;     // CGMSSock::Poll of the messenger link
    Call translationPoll;   // LanguageTranslationServer::Packet::update

    // Frame step, in its order.
    Call releaseDataMappings;  // CDHDCache::ReleaseRetiredMappings: no item pointer is held here
    Call sendQueuedSpeech;  // CApp::SendQueuedSpeech
    Call stepAlongPath;     // StepAlongPath
    Call musicUpdate;       // the music manager's update
    Call mouseUpdate;       // MouseManager::Update
    Call walkUpdate;        // Walk::Update
    Call updateMovement;    // CObjectManager::UpdateMovement
    Call agePendingTexts;   // CObjectManager::AgePendingTexts
    Call weatherUpdate;     // WeatherManager::Update
    Call gumpsUpdate;       // CGumpManager::Update
    Call watchServerAnswer; // WatchServerAnswer: the log-in road's wait for the server ends in time
    Call stepMacro;         // CApp::StepMacro
    Call flushSettings;     // flushConfigDirectives: the settings the messages changed, written once
    Call drawFrame;         // GraphicManager::UpdateDeathFade
    Test connectedToGameServer;  // the current connection goes to a game server
    Call sendKeepAlive;     // BuildPing(0) + CClientSock::SendPacket
    Test containerReopenSuspended;
    Call reopenNextContainer;  // CGumpManager::ReopenNextContainer
};

Services& services();

// Fills every entry with the managers this build has.
void wireServices(Services& s);
// The drag gump, the desktop and the macros joined to the world, the window and the frame step
// (desktop_wiring.cpp; called by wireServices).
void wireDesktopAndMacros(Services& s);
// The weather and the hue pickers joined to the messages, the view scroll and the frame step
// (scene_wiring.cpp; called by wireServices).
void wireWeatherAndHuePickers(Services& s);
// The front-end screens joined to the log-in messages and the gump framework (frontend_wiring.cpp;
// called by wireServices).
void wireFrontEnd();
// The log-in handlers' shard screen and server choice joined to the front end's shard list
// (shard_wiring.cpp; called by wireServices).
void wireShardScreen();
// The options window joined to the gump numbers and the window procedure's key capture
// (options_wiring.cpp; called by wireServices).
void wireOptionsWindow();
// The container windows (ingame_wiring.cpp).
void wireContainerWindows();
// What the gump framework asks of a window's object: its kind (the player, a container, a mobile, a
// corpse) and the container that holds it, by which a window opened by number finds the object
// and a bound passes over the windows of its holders (services.cpp; wireServices calls it).
void wireGumpObjectLinks();
// The number of container links from the object up to the player (the backpack 1), 0 when the
// object does not lie inside the player. Bounded, whatever the links say (desktop_wiring.cpp).
int DepthInPlayer(const CObj* o);
// The paperdoll and status windows (paperdoll_wiring.cpp, which calls wireStatusWindow of
// status_wiring.cpp).
void wirePaperdollWindow();
void wireStatusWindow();
// The books, the spellbook and its icons, the pickers and the text query (book_wiring.cpp; called
// by wireServices).
void wireBookWindows();
// The fighting-style window and the bulletin boards (board_wiring.cpp; called by wireServices).
void wireBoardWindows();
// The skills window joined to the skill groups file, the desktop, the macros and world entry
// (skills_wiring.cpp; called by wireServices).
void wireSkillsWindow();
// The radar, the shop and bill windows and the course windows of map items (vendor_wiring.cpp).
void wireVendorAndMapWindows();
// The character creation screens joined to the character list, the log-in messages and the
// create-character request (creation_wiring.cpp; called by wireServices).
void wireCharacterCreation();
// The web page window joined to the desktop and the game (html_wiring.cpp; called by wireServices).
void wireHtmlWindows();
// The messenger link polled by the main loop and joined to the desktop, the front end, the HTML
// windows and the help mail (messenger_wiring.cpp; called by wireServices).
void wireMessenger(Services& s);
// The effects and action sequences joined to the messages, sound and walking (effect_wiring.cpp;
// called by wireServices).
void wireEffects();

inline void callService(const Services::Call& call)
{
    if (call) call();
}
inline bool testService(const Services::Test& test) { return test ? test() : false; }
