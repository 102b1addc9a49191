// The frame-level operations of the graphic manager: the game view and the main menu at start-up,
// the whole-screen redraw of every drawn frame with the death fade, and the replacement of an art
// item. They draw gumps and ask the world view, so they live with the gump framework.
#include "gfx/graphic_manager.h"

#include "appstate/app.h"
#include "base/bytes.h"
#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "gfx/skip_draw_handler.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kDeadMessageStep = 16;  // the step the 15th darkening reaches
constexpr int kFadeEndStep = 32;      // the step the 31st darkening reaches
constexpr int kDeadBarkHue = 0;
constexpr int kDeadBarkFont = 3;
constexpr uint8_t kPlayAsGhostChoice = 2;
constexpr int kArtIndexFile = 3;
constexpr int kArtDataFile = 4;
constexpr int32_t kLandArtBytes = 2048;

// One step darker over the gameplay window's area of the screen, row by row along the ring.
void darkenGameplayArea()
{
    ScreenSurfaces& s = screenSurfaces();
    if (!s.backBuffer) return;
    const int width = s.backBufferWidth;
    const int64_t pixels = static_cast<int64_t>(width) * s.backBufferHeight;
    const int columns = std::min(GraphicManager::getGameplayWindowPixelWidth(), width);
    const int rows = std::min(GraphicManager::getGameplayWindowPixelHeight(), s.backBufferHeight);
    if (pixels <= 0 || columns <= 0) return;
    PutWorldBack();  // the world darkens, not the windows over it
    if (gumpLinks().showHiddenWorld) gumpLinks().showHiddenWorld();  // all of it, the hidden too
    const int64_t start = CGumpManager::ScreenRingStart();
    for (int r = 0; r < rows; ++r) {
        int64_t at = (start + static_cast<int64_t>(r) * width) % pixels;
        int first = static_cast<int>(std::min<int64_t>(columns, pixels - at));
        GraphicManager::DarkenPixels(s.backBuffer + at, first);
        if (first < columns) GraphicManager::DarkenPixels(s.backBuffer, columns - first);  // the row wraps
    }
}

// The fade's "You are dead." text: it shows until the fade ends. (A bark lives at least one line's
// time, four seconds, which would leave it standing over the death menu long after the fade.)
CGump* g_deadMessage = nullptr;

void showDeadMessage()
{
    const GumpLinks& links = gumpLinks();
    CGump* bark = links.createSystemBark ? links.createSystemBark("You are dead.", kDeadBarkHue, kDeadBarkFont) : nullptr;
    g_deadMessage = bark;
    if (!bark) return;
    bark->x = GraphicManager::getGameplayWindowPixelWidth() / 2 - bark->width / 2;
    bark->y = GraphicManager::getGameplayWindowPixelHeight() / 2 - bark->height / 2;
}

// Deletes the fade's text when it is still up: a right click or a chain trim may have taken it, so
// only a system bark still in the top-level list is deleted.
void removeDeadMessage()
{
    CGump* bark = std::exchange(g_deadMessage, nullptr);
    for (CGump* g = CGumpManager::head(); bark && g; g = g->next)
        if (g == bark && g->IsBarkGump() && !g->owner) {
            delete bark;
            return;
        }
}

void endDeathFade()
{
    GraphicManager::setDeathFadeStep(0);
    removeDeadMessage();
    if (windowHooks().invalidateAll) windowHooks().invalidateAll();
    if (config().AssumePlayAsGhost) {
        if (CClientSock* sock = currentConnection()) {
            PacketStorage<kDeathChoiceLength> message;
            BuildDeathChoice(message, kPlayAsGhostChoice);
            sock->SendPacket(message);
        }
        return;
    }
    const GumpLinks& links = gumpLinks();
    CGump* menu = links.createDeathMenu ? links.createDeathMenu() : nullptr;
    CGumpManager::setModalGump(menu);
    if (menu) CGumpManager::AddGump(menu);
}

}  // namespace

void GraphicManager::CreateMapGump()
{
    const GumpLinks& links = gumpLinks();
    if (links.createGameView) CGumpManager::setGameView(links.createGameView());
    CGumpManager::CreateGumpDC();
    if (links.createMainMenu)
        if (CGump* menu = links.createMainMenu()) CGumpManager::AddGump(menu);
}

void GraphicManager::UpdateDeathFade()
{
    if (!currentConnection()) return;  // nothing is drawn before the connection object exists
    int step = deathFadeStep();
    if (step == 0) {
        if (gumpLinks().drawDirtyRects) gumpLinks().drawDirtyRects();
    } else {
        darkenGameplayArea();
        ++step;
        if (step == kDeadMessageStep) showDeadMessage();
        if (step >= kFadeEndStep) endDeathFade();
        else setDeathFadeStep(step);
    }
    ScreenSurfaces& s = screenSurfaces();
    CGumpManager::DrawAllGumps(Rect{0, 0, s.width, s.height}, true);
    CApp::RedrawInput();
}

bool GraphicManager::UpdateArt(const uint8_t* data, int32_t length, int32_t id, int32_t flag, int32_t version)
{
    if (id < 0 || id > 65535) {
        ShowMessageBox("Tried to update art less than 0 or greater then 65535.", "damn art bug", nullptr);
        return false;
    }
    VersionedItem item{kArtIndexFile, kArtDataFile, id, 0, nullptr, 0};
    if (flag != -1) {
        int32_t need = 0;
        if (id < kFirstStaticArt) {
            need = kLandArtBytes;
        } else if (data && length >= 8) {
            // The rows' byte count, the row table of one 16-bit offset per row, and the 8-byte head.
            int64_t rows = readLe32(data);
            int64_t height = readLe16(data + 6);
            int64_t total = rows + 2 * height + 8;
            need = (rows < 0 || total > length) ? -1 : static_cast<int32_t>(total);
        } else {
            need = -1;
        }
        if (!data || need < 0 || need > length) {
            ZQReport::error("GraphicManager::UpdateArt: art 0x%04X (version %d) needs more than its %d bytes; not stored.\n",
                            static_cast<unsigned>(id), version, length);
            return false;
        }
        item.bytes = data;
        item.length = need;
    }
    if (!CDHDCache::AddVersionedItem(item)) return false;
    SkipDrawHandler::ForgetArt(id);
    const GumpLinks& links = gumpLinks();
    if (id < kFirstStaticArt) {
        if (links.invalidateLandGraphic) links.invalidateLandGraphic(id);
    } else if (links.refreshGraphic) {
        links.refreshGraphic(id - kFirstStaticArt);
    }
    return true;
}
