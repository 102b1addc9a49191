#include "app/localworld.h"

#include "appstate/app.h"
#include "base/options.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "net/client_sock.h"
#include "platform/tcp_socket.h"
#include "window/mainwindow.h"
#include "world/drawmanager.h"
#include "world/player.h"
#include "world/world_script.h"

#include <string>

namespace {
constexpr int kHumanBody = 400;

// The current connection goes to a game server on loopback that fills the world: the seed, then
// the game stream both ways from the first byte, as after a log-in's hand-over.
void connectWorldServer(int port)
{
    if (!currentConnection()) replaceCurrentConnection(new CClientSock());
    CClientSock* sock = currentConnection();
    int started = sock->Connect(platform::kLoopbackAddress, static_cast<uint16_t>(port), [port](bool connected) {
        if (connected) ZQReport::message("EnterLocalWorld: connected to the world server on port %d.\n", port);
        else ZQReport::error("EnterLocalWorld: cannot connect to the world server on port %d.\n", port);
    });
    if (!started) {
        ZQReport::error("EnterLocalWorld: cannot connect to the world server on port %d.\n", port);
        return;
    }
    sock->setGameServerFlag(true);
    sock->setGameStreamFlag(true);
}
}  // namespace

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
    if (options.worldServerPort > 0) connectWorldServer(options.worldServerPort);
    DrawManager::UpdateRoof();
    DrawManager::InvalidateAll();
    return true;
}
