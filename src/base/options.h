// The zq command line.
#pragma once

#include "platform/system.h"

#include <cstdint>
#include <string>
#include <vector>

struct ClientOptions {
    std::string dataDir;      // --data DIR: the install folder with the data files
    std::string configDir;    // --config DIR: zq.cfg, login.cfg, macros, desktops (default: XDG config)
    bool headless = false;    // --headless: no window, frames kept in memory
    long exitAfterMs = -1;    // --exit-after-ms N: post the quit message after N ms of main loop
    std::string audioOut;     // --audio-out FILE (headless): everything mixed, as a 16-bit stereo WAV file
    platform::DesktopMode desktop{1024, 768, 32};  // --desktop WxHxBPP: the headless desktop
    std::string screenshotDir;   // --screenshot-dir DIR: every presented frame as DIR/frame-NNNNNN.png
    std::string screenshotLast;  // --screenshot-last FILE: the last presented frame, written at exit
    std::string inputScript;     // --input-script FILE: input replayed from a script
    bool virtualClock = false;   // --virtual-clock: time passes only while the client waits
    // --world X,Y,Z: stand the player at X,Y,Z of the install's map and show the world, without a
    // server; --world-objects FILE: the objects a server would send there (world script lines);
    // --world-size WxH: the gameplay size for it (640x480 or 800x600).
    bool worldGiven = false;
    int worldX = 0, worldY = 0, worldZ = 0;
    std::string worldObjects;
    int worldWidth = 0, worldHeight = 0;
    // --world-server PORT: with --world, a game server on 127.0.0.1:PORT fills the world; the
    // connection starts as the game stream, without a log-in.
    int worldServerPort = 0;
    // --game-server A.B.C.D:PORT (with --world): a test's way into a game server without the
    // log-in screens: the connection goes straight to the game server with --game-key N as its
    // key (seed), sends the game log-in and plays in the world the server then describes.
    bool gameServerGiven = false;
    uint32_t gameServerAddress = 0;  // host order
    uint16_t gameServerPort = 0;
    uint32_t gameKey = 0;
    bool showHelp = false;
    bool showVersion = false;
};

// Parses argv; false with a message in `error` for an unknown option or a bad value.
bool parseClientOptions(const std::vector<std::string>& args, ClientOptions& out, std::string& error);

const char* clientUsage();

// The options the client was started with (WinMain sets them). Tools that use the client's readers
// set them first.
const ClientOptions& clientOptions();
void setClientOptions(const ClientOptions& options);
