#include "messages/data_update_messages.h"

#include "appstate/server_feature.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"

namespace {

// Map blocks, statics, tile data, art, multis, skills, regions and version updates: framed by their
// lengths and left alone.
constexpr uint8_t kDataUpdateIds[] = {0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x57, 0x5C, 0x92, 0x94};

void HandleDataUpdate(const PacketView&) {}

void HandleServerFeature(const PacketView& m)
{
    MessageReader r(m);
    uint16_t bits = r.u16();
    if (!r.ok()) return;
    SetServerFeatureFlag(bits & 1);
}

}  // namespace

void InstallDataUpdateHandlers()
{
    for (uint8_t id : kDataUpdateIds) installPacketHandler(id, HandleDataUpdate);
    installPacketHandler(0xB9, HandleServerFeature);
}
