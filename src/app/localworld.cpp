#include "app/localworld.h"

#include "appstate/app.h"
#include "base/options.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/mainwindow.h"
#include "world/drawmanager.h"
#include "world/player.h"
#include "world/world_script.h"

#include <string>

namespace {
constexpr int kHumanBody = 400;
constexpr uint32_t kGameLoginLength = 65;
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
    PacketManager::beginPacket(login, 0x91);
    PacketManager::putLong(login, key);
    PacketManager::putFixedText(login, config().AcctID.c_str(), 30);
    PacketManager::putFixedText(login, "", 30);
    sock->SendPacket(login);
    sock->setGameStreamFlag(true);
    return true;
}
