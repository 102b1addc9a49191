/*
 * Reads the two numbers of message 0xBB and hands them to the greeting-card code along with the
 * player's serial.
 */
#include "messages/messenger_messages.h"

#include "base/report.h"
#include "messages/message_reader.h"
#include "messenger/gms_sock.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

namespace {

void HandleMessengerAddress(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint32_t number = r.u32();
    if (!r.ok()) {
        ZQReport::error("HandleMessengerAddress: the message is too short; it is skipped.\n");
        return;
    }
    // Without a player the third argument is 0; the call is made all the same.
    HandleGreetingCard(serial, number, CObjectManager::player ? CObjectManager::player->serial : 0);
}

}  // namespace

void InstallMessengerHandlers() { installPacketHandler(0xBB, HandleMessengerAddress); }
