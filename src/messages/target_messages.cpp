#include "messages/target_messages.h"

#include "appstate/app.h"
#include "base/report.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/builders.h"
#include "net/message_catalogue.h"

#include <vector>

namespace {

constexpr uint32_t kObjectListEntryBytes = 10;  // five 16-bit values
constexpr int kObjectListValues = 5;

// Targeting mode with the request's id and kind; the pick (or its end without one) is answered.
// A request that arrives while an earlier one waits takes its place: the answer carries the new id.
void beginTarget(uint8_t kind, uint32_t id)
{
    CApp& app = theApp();
    app.BeginTarget();
    app.targetId = id;
    app.targetKind = kind;
    app.targetCallback = [](const TargetPick* pick) {
        if (pick) SendTargetResponse(*pick);
        else SendTargetCancel();
    };
}

void HandleTargetRequest(const PacketView& m)
{
    MessageReader r(m);
    uint8_t kind = r.u8();
    uint32_t id = r.u32();
    uint8_t cursorFlag = r.u8();
    if (!r.ok()) {
        ZQReport::error("target request: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    beginTarget(kind, id);
    theApp().targetCursorFlag = cursorFlag;
}

// The placement requests keep the cursor flag as it is: that of an earlier request still waiting
// for its answer, else 0 (every answer clears it).
void HandleMultiPlacement(const PacketView& m)
{
    MessageReader r(m);
    uint8_t kind = r.u8();
    uint32_t id = r.u32();
    r.bytes(12);  // not used
    uint16_t multi = r.u16();
    int x = static_cast<int16_t>(r.u16());
    int y = static_cast<int16_t>(r.u16());
    int z = static_cast<int16_t>(r.u16());
    if (!r.ok()) {
        ZQReport::error("multi placement: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    beginTarget(kind, id);
    if (messageLinks().loadMulti) messageLinks().loadMulti(multi, x, y, z);
}

void HandleObjectListPlacement(const PacketView& m)
{
    MessageReader r(m);
    uint8_t kind = r.u8();
    uint32_t id = r.u32();
    int x = static_cast<int16_t>(r.u16());
    int y = static_cast<int16_t>(r.u16());
    int z = static_cast<int16_t>(r.u16());
    uint16_t count = r.u16();
    if (!r.ok()) {
        ZQReport::error("object-list placement: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    uint32_t fit = r.remaining() / kObjectListEntryBytes;
    if (count > fit) {
        ZQReport::error("object-list placement: %u entries do not fit in the message (%u do); the rest is dropped.\n",
                        count, fit);
        count = static_cast<uint16_t>(fit);
    }
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(count) * kObjectListValues);
    for (uint32_t i = 0; i < static_cast<uint32_t>(count) * kObjectListValues; ++i) values.push_back(r.u16());
    beginTarget(kind, id);
    if (messageLinks().loadObjectList) messageLinks().loadObjectList(count, values, x, y, z);
}

}  // namespace

void InstallTargetHandlers()
{
    installPacketHandler(0x6C, HandleTargetRequest);
    installPacketHandler(0x99, HandleMultiPlacement);
    installPacketHandler(0xB4, HandleObjectListPlacement);
}
