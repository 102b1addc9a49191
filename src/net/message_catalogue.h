// The message catalogue: every message id of the protocol with its direction and purpose, and the
// handler table that the dispatch switch calls. A received id whose handler is not set is consumed
// by its length without effect.
#pragma once

#include "net/packet_manager.h"

#include <cstdint>

using PacketHandler = void (*)(const PacketView& message);

enum MessageDirection : uint8_t {
    kMessageIn = 1,   // server to client
    kMessageOut = 2,  // client to server
};

enum class MessageRole : uint8_t {
    Handled,   // received and given to a handler (when one is set)
    Group,     // 0x33: holds and releases a group, in the receive path itself
    Consumed,  // received and consumed without effect, always
    SentOnly,  // only sent by the client; consumed without effect if a server sends it
};

struct MessageCatalogueRow {
    uint8_t id;
    uint8_t direction;  // MessageDirection bits
    MessageRole role;
    const char* purpose;
    const char* handledBy;  // the part of the client whose handler the id takes
    PacketHandler handler;  // null until that handler joins
};

// The catalogue's rows in id order, and their count.
const MessageCatalogueRow* messageCatalogue();
int messageCatalogueSize();

// The row of an id, or null for an id that the catalogue does not list.
const MessageCatalogueRow* findCatalogueRow(uint8_t id);

// The handler that a received id is dispatched to, or null (consumed by its length): a test's
// override first, else the handler its module installed.
PacketHandler packetHandler(uint8_t id);

// The module that handles a received id installs its handler here when it joins the client (the
// message handlers above the transport cannot be named in the table itself). Only ids whose row
// is Handled take one; false (and nothing installed) for any other id.
bool installPacketHandler(uint8_t id, PacketHandler handler);
// Removes every installed handler (the table's own rows then stand again).
void clearInstalledPacketHandlers();

// Sets (or with null, clears) the handler of an id in place of the table's; for tests and tools.
void setPacketHandler(uint8_t id, PacketHandler handler);
void clearPacketHandlerOverrides();

// Calls the handler of the message's id, if any.
void dispatchToHandler(const PacketView& message);
