// The demo install and island that the world benchmarks draw: the install written to a scratch
// folder (removed when the benchmark ends), the client's managers started on it, an 800 x 600 back
// buffer, and the player standing in the village with the demo world's script run.
#pragma once

#include "data/cdhdcache.h"
#include "datagen/demo.h"
#include "datagen/demo_world.h"
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/player.h"
#include "world/scene/world_script.h"

#include "support/world_managers.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchisland {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The scratch folder of this benchmark process ("zq-bench-<name>-<pid>" in the temporary folder).
inline std::string scratchDir(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("zq-bench-" + std::string(name) + "-" + std::to_string(::getpid())))
        .string();
}

// Writes the demo install into the scratch folder once and removes it at exit; returns the folder.
inline const std::string& demoInstall(const char* name)
{
    static const std::string dir = scratchDir(name);
    static const bool written = [] {
        if (!datagen::writeDemoInstall(dir)) std::abort();
        // Registered after `dir` is made, so it runs before `dir` goes.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)written;
    return dir;
}

// The island, once per process; `withGumps` starts the gump manager as well (for window frames).
inline void start(const char* name, bool withGumps = false)
{
    static bool started = [name, withGumps] {
        const std::string& dir = demoInstall(name);
        GraphicManager::setGameplayWindowPixelWidthAndHeight(kWidth, kHeight);
        ScreenSurfaces& s = screenSurfaces();
        s.width = kWidth;
        s.height = kHeight;
        CreateBackBuffer();
        DrawMapThingie::Clear();
        DrawManager::startup();
        testkit::startWorldManagers(dir);
        if (withGumps) CGumpManager::startup();
        CreatePlayerObject();
        PlacePlayerAt(datagen::demoworld::kStandX, datagen::demoworld::kStandY, datagen::demoworld::kStandZ, 400);
        RunWorldScriptText(datagen::demoWorldScript());
        DrawManager::UpdateRoof();
        return true;
    }();
    (void)started;
}

}  // namespace benchisland
