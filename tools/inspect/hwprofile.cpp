// zq-inspect hwprofile: the hardware profile the client gathers on this machine, and whether the
// stored one (which decides whether it is sent to the server again) is the same.
#include "verbs.h"

#include "window/hwprofile.h"
#include "platform/dirs.h"
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void print(const char* title, const HWProfile& p)
{
    std::printf("%s:\n", title);
    std::printf("  processorType %u\n", p.processorType);
    std::printf("  processorClock %u\n", p.processorClock);
    std::printf("  nProcessors %u\n", p.nProcessors);
    std::printf("  szVideoCardDescrip1 '%s'\n", p.szVideoCardDescrip1);
    std::printf("  szVideoCardDescrip2 '%s'\n", p.szVideoCardDescrip2);
    std::printf("  szModemManufacturer '%s'\n", p.szModemManufacturer);
    std::printf("  szModemDescrip '%s'\n", p.szModemDescrip);
    std::printf("  totalRAMInMB %u\n", p.totalRAMInMB);
    std::printf("  largestPartitionInMB %u\n", p.largestPartitionInMB);
    std::printf("  timeZoneBias %d\n", p.timeZoneBias);
}

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    std::string config = takeOption(args, "--config");
    if (!args.empty()) return badArguments("hwprofile", "unexpected '" + args[0] + "'");
    if (!config.empty()) platform::setConfigDirOverride(config);

    // The sdl backend is the one that keeps the settings and knows the video driver; without a
    // display its dummy driver stands in.
    platform::InitOptions opts;
    opts.backend = platform::BackendKind::Sdl;
    std::string error;
    if (!platform::init(opts, &error)) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!platform::init(opts, &error)) {
            std::fprintf(stderr, "zq-inspect hwprofile: %s\n", error.c_str());
            return 1;
        }
    }
    HWProfile now;
    if (!GatherHWProfile(now)) std::printf("(the time zone could not be read: nothing would be sent)\n");
    print("gathered", now);
    HWProfile stored;
    if (!LoadHWProfile(stored)) std::printf("stored: none\n");
    else if (stored == now) std::printf("stored: same\n");
    else {
        std::printf("stored: differs\n");
        print("stored values", stored);
    }
    platform::shutdown();
    return 0;
}

ZqInspectVerb verb("hwprofile", "[--config DIR]", run);

}  // namespace
