// zq: the Orvane Online client.
#include "app/winmain.h"
#include "base/lifecycle.h"
#include "base/options.h"
#include "platform/clock.h"
#include "platform/dirs.h"
#include "platform/display.h"
#include "platform/input_script.h"
#include "platform/system.h"
#include "window/version.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ClientOptions options;
    std::string error;
    if (!parseClientOptions(args, options, error)) {
        std::fprintf(stderr, "zq: %s\n\n%s", error.c_str(), clientUsage());
        return 64;
    }
    if (options.showHelp) {
        std::fputs(clientUsage(), stdout);
        return 0;
    }
    if (options.showVersion) {
        // The client version first: the one the client announces to the servers.
        std::printf("zq %s (build %s)\n", kClientVersionText, ZQ_PROJECT_VERSION);
        return 0;
    }
    if (!options.configDir.empty()) platform::setConfigDirOverride(options.configDir);

    platform::InitOptions init;
    init.backend = options.headless ? platform::BackendKind::Headless : platform::BackendKind::Sdl;
    init.headlessDesktop = options.desktop;
    if (!platform::init(init, &error)) {
        std::fprintf(stderr, "zq: cannot open the display: %s\n(use --headless to run without a window)\n",
                     error.c_str());
        return 1;
    }
    platform::installSignalHandlers();
    // The client itself looks only at the last presented frame (a script's screenshot, the one
    // written at the end); the headless backend's longer history is for tests that run in-process.
    platform::setKeptFrames(1);
    if (!options.screenshotDir.empty()) platform::setScreenshotDir(options.screenshotDir);
    if (!options.screenshotLast.empty()) platform::setScreenshotLastFile(options.screenshotLast);
    if (!options.inputScript.empty() && !platform::loadInputScript(options.inputScript, &error)) {
        std::fprintf(stderr, "zq: input script %s: %s\n", options.inputScript.c_str(), error.c_str());
        platform::shutdown();
        return 64;
    }
    static platform::ManualClock virtualClock;
    if (options.virtualClock) platform::setClock(&virtualClock);

    int code = WinMain(options);
    lifecycle::runShutdownHandlers();
    platform::shutdown();
    return code;
}
