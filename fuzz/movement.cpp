// Fuzz target for the movement messages (messages/movement.h) against the walking state they drive:
// the input is a list of records {op, length, bytes}; ops 0-5 hand the bytes as a message 0x20,
// 0x21, 0x22, 0x38, 0x97 or 0xBF (any length, any values) to its handler, op 6 asks for a step
// (a byte's direction and run flag), op 7 runs the walk and path updates a byte's number of times.
// The world is the map manager's flat land around wherever the server puts the player.
#include "../testkit/support/flat_world.h"
#include "gfx/unicode_font.h"
#include "messages/login_messages.h"
#include "messages/movement.h"
#include "net/packet_manager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/pathfind.h"
#include "world/move/walk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

volatile unsigned g_sink;

void setUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    testkit::standInFlatWorld(1000, 1000, [](PacketBuffer& m) { g_sink = g_sink + m.length(); });
    CObjectManager::player->serial = 0;
    // UTF-16 fonts whose offset tables name no glyph: the box a 0x20 for another object opens is
    // laid out and drawn empty, with no font file to read.
    static const uint8_t kEmptyFont[4 * 256] = {};
    for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{kEmptyFont, sizeof kEmptyFont});
}

constexpr uint8_t kIds[] = {0x20, 0x21, 0x22, 0x38, 0x97, 0xBF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    Walk::ClearState();
    Walk::ResetPathRequestCounter();
    size_t at = 0;
    std::vector<uint8_t> message;
    for (int records = 0; records < 64 && at + 2 <= size; ++records) {
        uint8_t op = data[at] % 8, length = data[at + 1];
        at += 2;
        size_t n = length < size - at ? length : size - at;
        const uint8_t* body = data + at;
        at += n;
        if (op < 6) {
            message.assign(1, kIds[op]);
            message.insert(message.end(), body, body + n);
            PacketView view{message.data(), static_cast<uint32_t>(message.size())};
            switch (kIds[op]) {
            case 0x20: HandlePlayerUpdate(view); break;
            case 0x21: HandleStepRejected(view); break;
            case 0x22: HandleStepAccepted(view); break;
            case 0x38: HandlePathfind(view); break;
            case 0x97: HandleMovePlayer(view); break;
            default: HandleGeneral(view); break;
            }
        } else if (op == 6 && n > 0) {
            Walk::SendStep(body[0] & 7, (body[0] >> 3) & 1, (body[0] & 0x10) == 0);
        } else if (op == 7 && n > 0) {
            for (int i = 0; i < (body[0] & 15); ++i) {
                StepAlongPath();
                Walk::Update();
            }
        }
    }
    const CPlayerMobile* p = CObjectManager::player;
    g_sink = g_sink + static_cast<unsigned>(p->locX + p->locY + Walk::state().queued);
    return 0;
}
