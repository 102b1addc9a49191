/*
 * Turns the server's movement messages into calls on Walk and changes to the player object. Each
 * message handler reads all its fields through a local Reader, leaves if shortMessage reports a
 * failed read, and only then touches shared state, so a truncated message changes nothing. Walk
 * keeps the step state; the player object and MapManager take the position.
 */
#include "messages/movement.h"

#include "appstate/app_hooks.h"
#include "base/report.h"
#include "net/message_catalogue.h"
#include "net/packet_manager.h"
#include "world/model/geometry.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/pathfind.h"
#include "world/move/walk.h"

#include <cmath>

using PM = PacketManager;

// The one shared set of hooks, built at the first call, so code that fills it in need not care
// about initialization order between source files.
MovementHooks& movementHooks()
{
    static MovementHooks hooks;
    return hooks;
}

namespace {

// Reads every field of a message in turn; any read past its end leaves ok false.
struct Reader {
    // Held by reference, so the message must outlive the Reader.
    const PacketView& message;
    int at = 0;
    bool ok = true;
    uint8_t byte()
    {
        uint8_t v = 0;
        // The read stands left of && so that it runs even after an earlier failure, while ok, once
        // false, stays false.
        ok = PM::getByte(message, at, v) && ok;
        return v;
    }
    uint16_t word()
    {
        uint16_t v = 0;
        ok = PM::getShort(message, at, v) && ok;
        return v;
    }
    uint32_t dword()
    {
        uint32_t v = 0;
        ok = PM::getLong(message, at, v) && ok;
        return v;
    }
};

bool shortMessage(const Reader& r, const char* handler)
{
    if (r.ok) return false;
    ZQReport::error("%s: message 0x%02X of %u bytes is too short; ignored.\n", handler, r.message.id(),
                    r.message.length);
    return true;
}

// Direction bytes from the server index tables: only the direction bits are taken.
int directionOf(uint8_t byte) { return byte & 7; }

}  // namespace

void HandleStepAccepted(const PacketView& message)
{
    Reader r{message};
    uint8_t sequence = r.byte();
    uint8_t notoriety = r.byte();
    if (shortMessage(r, "HandleStepAccepted")) return;
    if (CPlayerMobile* p = CObjectManager::player) p->SetNotoriety(notoriety);
    Walk::OnStepAck(sequence);
}

void HandleStepRejected(const PacketView& message)
{
    Reader r{message};
    uint8_t sequence = r.byte();
    uint16_t x = r.word(), y = r.word();
    uint8_t direction = r.byte();
    // The height is a signed byte: 0xFB is -5, not 251.
    int8_t z = static_cast<int8_t>(r.byte());
    if (shortMessage(r, "HandleStepRejected")) return;
    // The walk state is reset even when there is no player object to turn.
    Walk::Reset(sequence, x, y, z);
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    // Bits above the low three are dropped: 0x83 is stored as 3.
    p->lightByte = static_cast<uint8_t>(directionOf(direction));
    if (p->inList) p->AddToDrawList();
}

void HandlePlayerUpdate(const PacketView& message)
{
    Reader r{message};
    uint32_t serial = r.dword();
    uint16_t body = r.word();
    // Still has to be read, or the hue would start one byte early.
    r.byte();  // not used
    uint16_t hue = r.word();
    uint8_t flags = r.byte();
    uint16_t x = r.word(), y = r.word(), area = r.word();
    uint8_t direction = r.byte();
    int8_t z = static_cast<int8_t>(r.byte());
    if (shortMessage(r, "HandlePlayerUpdate")) return;
    CPlayerMobile* p = CObjectManager::player;
    // A server naming another object here is a server fault; it must not stop the client.
    if (!p || p->serial != serial) {
        ZQReport::warning("HandlePlayerUpdate: Z change received for non-player object 0x%08X; ignored.\n", serial);
        return;
    }
    Walk::CloseBankBox();
    Walk::state().resyncing = false;
    MapManager::SetPosition(x, y, z, area);

    bool listed = p->inList != 0;
    // The player is off the draw list while its place, look and draw height change. It goes back
    // on whether or not it was listed before, unless it is detached.
    if (listed) p->RemoveFromDrawList();
    p->locX = static_cast<int16_t>(x);
    p->locY = static_cast<int16_t>(y);
    p->locZ = z;
    // Only the low 14 bits of the body count: 0x4190 becomes 0x0190.
    p->SetLook(body & 0x3FFF, NormalizeHue(hue));
    p->lightByte = static_cast<uint8_t>(directionOf(direction));
    p->UpdateDrawZ();
    if (!p->detached) p->AddToDrawList();

    // Kept from before the change, so that the status is redrawn only when the flags differ.
    uint8_t oldFlags = p->statusFlags;
    p->SetStatusFlags(flags);
    // This message carries no step sequence. As sequence, x and y, -1 lies outside anything a
    // rejection can pass.
    Walk::Reset(-1, -1, -1, -1);
    if (movementHooks().clearWeather) movementHooks().clearWeather();
    if (oldFlags != flags && appHooks().redrawPlayerStatus) appHooks().redrawPlayerStatus();
    Walk::state().resyncSent = false;
}

void HandleMovePlayer(const PacketView& message)
{
    Reader r{message};
    uint8_t direction = r.byte();
    if (shortMessage(r, "HandleMovePlayer")) return;
    Walk::MovePlayer(directionOf(direction));
}

void HandlePathfind(const PacketView& message)
{
    Reader r{message};
    uint16_t x = r.word(), y = r.word();
    // The height is a signed 16-bit word here, not a byte as in 0x20 and 0x21.
    int16_t z = static_cast<int16_t>(r.word());
    if (shortMessage(r, "HandlePathfind")) return;
    Walk::PathfindTo(x, y, z);
}

void InstallMovementHandlers()
{
    installPacketHandler(0x20, HandlePlayerUpdate);
    installPacketHandler(0x21, HandleStepRejected);
    installPacketHandler(0x22, HandleStepAccepted);
    installPacketHandler(0x38, HandlePathfind);
    installPacketHandler(0x97, HandleMovePlayer);
}

int DirectionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Widening to double before subtracting avoids integer overflow. atan2 gives 0 toward larger
    // x, where the result must be 64, hence the quarter turn added. Toward smaller x and y equally
    // it gives -96 in 256ths of a turn; plus 64 that is -32, and 256 more makes 224.
    int a = AngleFromRadians(std::atan2(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1)) + 64;
    return a < 0 ? a + 256 : a;
}
