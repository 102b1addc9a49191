#include "app/localworld.h"

#include "appstate/app.h"
#include "base/options.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "window/mainwindow.h"
#include "world/drawmanager.h"
#include "world/player.h"
#include "world/world_script.h"

#include <string>

namespace {
constexpr int kHumanBody = 400;
}

bool EnterLocalWorld(const ClientOptions& options)
{
    ZQReport::message("EnterLocalWorld: at %d,%d,%d.\n", options.worldX, options.worldY, options.worldZ);
    if (options.worldWidth > 0 &&
        GraphicManager::setGameplayWindowPixelWidthAndHeight(options.worldWidth, options.worldHeight))
        config().GamePlayWindowSize = std::to_string(options.worldWidth) + "x" + std::to_string(options.worldHeight);
    // The window takes the play size, as on entering the world after a log-in.
    int x = 0, y = 0;
    GetMainWindowPos(&x, &y);
    SetMainWindowRect(x, y, GraphicManager::getGameplayWindowPixelWidth(), GraphicManager::getGameplayWindowPixelHeight());
    theApp().inGame = true;
    if (!PlacePlayerAt(options.worldX, options.worldY, options.worldZ, kHumanBody)) {
        ZQReport::error("EnterLocalWorld: there is no player object.\n");
        return false;
    }
    if (!options.worldObjects.empty()) RunWorldScript(options.worldObjects);
    DrawManager::UpdateRoof();
    DrawManager::InvalidateAll();
    return true;
}
