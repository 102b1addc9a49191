#include "app/localworld.h"

#include "appstate/app.h"
#include "base/options.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/tcp_socket.h"
#include "window/mainwindow.h"
#include "world/model/drawmanager.h"
#include "world/model/player.h"
#include "world/scene/gameview.h"
#include "world/scene/world_script.h"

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
    // The edge strips were made for the menu's play area: they are made again around this one.
    GameAreaEdgeGump::RecreateAll();
    theApp().inGame = true;
    if (!PlacePlayerAt(options.worldX, options.worldY, options.worldZ, kHumanBody)) {
        ZQReport::error("EnterLocalWorld: there is no player object.\n");
        return false;
    }
    if (!options.worldObjects.empty()) RunWorldScript(options.worldObjects);
    if (options.worldServerPort > 0) connectWorldServer(options.worldServerPort);
    DrawManager::UpdateRoof();
    DrawManager::InvalidateAll();
    if (options.gameServerGiven)
        return ConnectToGameServerDirectly(options.gameServerAddress, options.gameServerPort, options.gameKey);
    return true;
}

bool ConnectToGameServerDirectly(uint32_t address, uint16_t port, uint32_t key)
{
    ZQReport::message("ConnectToGameServerDirectly: %u.%u.%u.%u:%u.\n", address >> 24, (address >> 16) & 255,
                      (address >> 8) & 255, address & 255, port);
    CClientSock* sock = currentConnection();
    if (!sock) {
        sock = new CClientSock();
        replaceCurrentConnection(sock);
    }
    setConnectionSeed(key);
    if (!sock->Connect(address, port, [](bool connected) {
            if (!connected) ZQReport::error("ConnectToGameServerDirectly: the game server did not answer.\n");
        })) {
        ZQReport::error("ConnectToGameServerDirectly: cannot connect.\n");
        return false;
    }
    // As after the game server's address message: the game-server flag before the log-in is
    // queued, the game stream right after it, so the log-in is the first message it enciphers.
    sock->setGameServerFlag(true);
    PacketStorage<kGameLoginLength> login;
    BuildGameLogin(login, key, config().AcctID.c_str(), "");
    sock->SendPacket(login);
    sock->setGameStreamFlag(true);
    return true;
}
