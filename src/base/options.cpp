/*
 * Turns the command line into a ClientOptions and keeps one such set for the whole process. The
 * parser walks the arguments once, writing into the caller's struct and stopping at the first bad
 * one with a message, then checks which options may go together. It does not touch the stored set:
 * the caller hands its result to setClientOptions, and readers get it back through clientOptions.
 * Until that call, readers see the defaults from the struct.
 */
#include "base/options.h"

#include <cstdio>
#include <cstdlib>

namespace {
ClientOptions g_options;

// The empty text is refused first because strtol would give 0 for it and leave end on the
// terminator, which looks like a good number. Any character left after the digits fails, so "50ms"
// is refused. Negatives fail too, which keeps the -1 default of exitAfterMs distinct from any
// value given.
bool parseLong(const std::string& text, long& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < 0) return false;
    out = v;
    return true;
}

bool parseDesktop(const std::string& text, platform::DesktopMode& out)
{
    int w = 0, h = 0, bpp = 0;
    char extra = 0;
    // The trailing %c catches leftovers: "800x600x16" converts 3 items, "800x600x16b" converts 4
    // and "800x600" only 2, so exactly 3 means the whole text fitted.
    if (std::sscanf(text.c_str(), "%dx%dx%d%c", &w, &h, &bpp, &extra) != 3) return false;
    if (w <= 0 || h <= 0 || bpp <= 0 || bpp > 32) return false;
    out = platform::DesktopMode{w, h, bpp};
    return true;
}
}  // namespace

// Options are laid over what out already holds, and a repeated option overwrites its earlier
// value. On failure out keeps whatever was set before the bad argument. The list must not include
// the program's name, which would be taken for an unknown option.
bool parseClientOptions(const std::vector<std::string>& args, ClientOptions& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--data --headless" names a folder
        // "--headless". Moving i makes the loop skip the value; a still refers to the option
        // itself, so messages name the right one.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the list still makes the
            // whole call fail.
            out.showHelp = true;
        } else if (a == "--version") {
            out.showVersion = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--data") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--config") {
            if (!value(out.configDir)) return false;
        } else if (a == "--audio-out") {
            if (!value(out.audioOut)) return false;
        } else if (a == "--exit-after-ms") {
            if (!value(v)) return false;
            if (!parseLong(v, out.exitAfterMs)) {
                error = "--exit-after-ms wants a number of milliseconds, not '" + v + "'";
                return false;
            }
        } else if (a == "--screenshot-dir") {
            if (!value(out.screenshotDir)) return false;
        } else if (a == "--screenshot-last") {
            if (!value(out.screenshotLast)) return false;
        } else if (a == "--input-script") {
            if (!value(out.inputScript)) return false;
        } else if (a == "--virtual-clock") {
            out.virtualClock = true;
        } else if (a == "--world") {
            if (!value(v)) return false;
            int x = 0, y = 0, z = 0;
            char extra = 0;
            // The upper edges are exclusive for x and y: 6143,4095 passes and 6144,0 does not.
            if (std::sscanf(v.c_str(), "%d,%d,%d%c", &x, &y, &z, &extra) != 3 || x < 0 || x >= 6144 || y < 0 ||
                y >= 4096 || z < -128 || z > 127) {
                error = "--world wants X,Y,Z inside the map (0-6143, 0-4095, -128-127), not '" + v + "'";
                return false;
            }
            // 0,0,0 is a valid place, so the coordinates alone cannot tell whether the option was
            // given.
            out.worldGiven = true;
            out.worldX = x;
            out.worldY = y;
            out.worldZ = z;
        } else if (a == "--world-objects") {
            if (!value(out.worldObjects)) return false;
        } else if (a == "--world-server") {
            if (!value(v)) return false;
            long port = 0;
            // Refusing port 0 lets 0 in worldServerPort keep meaning "not given", which the check
            // after the loop relies on.
            if (!parseLong(v, port) || port < 1 || port > 65535) {
                error = "--world-server wants a port number (1-65535), not '" + v + "'";
                return false;
            }
            out.worldServerPort = static_cast<int>(port);
        } else if (a == "--world-size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || !((w == 640 && h == 480) || (w == 800 && h == 600))) {
                error = "--world-size wants 640x480 or 800x600, not '" + v + "'";
                return false;
            }
            out.worldWidth = w;
            out.worldHeight = h;
        } else if (a == "--game-server") {
            if (!value(v)) return false;
            unsigned b[4] = {}, port = 0;
            char extra = 0;
            if (std::sscanf(v.c_str(), "%u.%u.%u.%u:%u%c", &b[0], &b[1], &b[2], &b[3], &port, &extra) != 5 ||
                b[0] > 255 || b[1] > 255 || b[2] > 255 || b[3] > 255 || port == 0 || port > 65535) {
                error = "--game-server wants an IPv4 address and a port, A.B.C.D:PORT, not '" + v + "'";
                return false;
            }
            out.gameServerGiven = true;
            out.gameServerAddress = (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
            out.gameServerPort = static_cast<uint16_t>(port);
        } else if (a == "--game-key") {
            if (!value(v)) return false;
            char* end = nullptr;
            // Base 0 lets the prefix choose the notation: "0x10" is 16, "010" is 8 and "10" is
            // ten. The 64-bit result leaves room to notice a number too large for 32 bits.
            unsigned long long key = std::strtoull(v.c_str(), &end, 0);
            if (v.empty() || *end != '\0' || key > 0xFFFFFFFFull) {
                error = "--game-key wants a 32-bit number, not '" + v + "'";
                return false;
            }
            out.gameKey = static_cast<uint32_t>(key);
        } else if (a == "--desktop") {
            if (!value(v)) return false;
            if (!parseDesktop(v, out.desktop)) {
                error = "--desktop wants WIDTHxHEIGHTxBITS, for example 800x600x16, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // These checks wait until the loop is over so that the options may come in any order.
    // worldWidth stands for the size as a whole, since width and height are set together and never
    // to 0.
    if ((!out.worldObjects.empty() || out.worldWidth || out.worldServerPort) && !out.worldGiven) {
        error = "--world-objects, --world-size and --world-server go with --world";
        return false;
    }
    if (out.gameServerGiven && !out.worldGiven) {
        error = "--game-server goes with --world";
        return false;
    }
    if (!out.audioOut.empty() && !out.headless) {
        error = "--audio-out works with --headless only";
        return false;
    }
    return true;
}

// The text is written by hand: a new option needs a branch in the parser and a line here, and the
// defaults quoted must follow ClientOptions.
const char* clientUsage()
{
    return "usage: zq [options]\n"
           "\n"
           "  --data DIR          the install folder that holds the game's data files\n"
           "  --config DIR        where zq.cfg, login.cfg, macros and desktops live\n"
           "                      (default: $XDG_CONFIG_HOME/zq)\n"
           "  --headless          run without a window (for tests and scripts)\n"
           "  --desktop WxHxBPP   the desktop the headless client reports (default 1024x768x32)\n"
           "  --exit-after-ms N   quit after N milliseconds of main loop\n"
           "  --input-script FILE replay the input in FILE (see docs/running.md)\n"
           "  --screenshot-dir DIR  write every presented frame as DIR/frame-NNNNNN.png\n"
           "  --screenshot-last FILE  write the last presented frame as PNG at exit\n"
           "  --virtual-clock     time passes only while the client waits: a script replays\n"
           "                      at full speed and the same way every run\n"
           "  --audio-out FILE    (headless) write everything mixed as a 16-bit stereo WAV file\n"
           "  --world X,Y,Z       stand at X,Y,Z of the install's map and show the world, without\n"
           "                      a server\n"
           "  --world-objects FILE  with --world: the objects a server would send (world script)\n"
           "  --world-size WxH    with --world: the gameplay size, 640x480 or 800x600\n"
           "  --world-server PORT with --world: a game server on 127.0.0.1:PORT fills the world\n"
           "                      (the game stream from the start, without a log-in)\n"
           "  --game-server A.B.C.D:PORT  with --world: connect straight to a game server (a test\n"
           "                      shard), without the log-in screens\n"
           "  --game-key N        with --game-server: the key the connection starts with (0)\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

// The reference is to the stored set itself, so a later setClientOptions changes what its holders
// see.
const ClientOptions& clientOptions() { return g_options; }
void setClientOptions(const ClientOptions& options) { g_options = options; }
