/*
 * Lists the protocol's messages and decides which function runs for an arriving one.
 * dispatchToHandler() asks packetHandler(), which looks in three places in turn: the overrides,
 * the handlers installed by modules, and the handler field of the constant table. The table also
 * acts as a gate, since a handler can be installed only for an id whose row has the Handled role,
 * while an override skips that check. Both handler stores are arrays indexed by the message id and
 * live for the whole process, so a handler stays in force until it is replaced or its store is
 * cleared.
 */
#include "net/message_catalogue.h"

#include <array>

namespace {

constexpr uint8_t In = kMessageIn;
constexpr uint8_t Out = kMessageOut;
// The directions are bit flags, so a message that travels both ways carries both bits. Looking up
// a handler does not consult them; only the role counts there.
constexpr uint8_t Both = kMessageIn | kMessageOut;
// Short names that keep the table's rows narrow; the rarer roles Group and Consumed are written
// out.
constexpr MessageRole H = MessageRole::Handled;
constexpr MessageRole S = MessageRole::SentOnly;

// Where each handler plugs in: a row's last field is null until the module that handles the
// message sets it to its handler function. The fifth field names that module.
constexpr const char* kLogIn = "log-in and world entry";
constexpr const char* kObjects = "world objects";
constexpr const char* kMovement = "movement";
constexpr const char* kSpeech = "speech and text";
constexpr const char* kEffects = "effects, environment, targets and gumps";
constexpr const char* kData = "data updates and the feature flag";
constexpr const char* kNone = "";

// Rows must stay in ascending order of id, with no id twice, because findCatalogueRow() searches
// by halving; a row out of place could be missed, and its message would then find no handler. The
// table is constant: installing a handler writes to a separate array and leaves the null in the
// row as it is.
const MessageCatalogueRow kCatalogue[] = {
    {0x00, Out, S, "create character", kNone, nullptr},
    {0x01, Out, S, "log-out notice", kNone, nullptr},
    {0x02, Out, S, "step request", kNone, nullptr},
    {0x03, Out, S, "8-bit speech", kNone, nullptr},
    {0x05, Out, S, "attack request", kNone, nullptr},
    {0x06, Out, S, "use (double-click) object", kNone, nullptr},
    {0x07, Out, S, "pick up item", kNone, nullptr},
    {0x08, Out, S, "drop item", kNone, nullptr},
    {0x09, Out, S, "single click (name request)", kNone, nullptr},
    {0x11, In, H, "mobile status", kObjects, nullptr},
    {0x12, Out, S, "text command", kNone, nullptr},
    {0x13, Out, S, "equip item", kNone, nullptr},
    {0x15, In, H, "follow notice", kObjects, nullptr},
    {0x1A, In, H, "world item", kObjects, nullptr},
    {0x1B, In, H, "character confirmed, enter the world", kLogIn, nullptr},
    {0x1C, In, H, "8-bit speech or system text", kSpeech, nullptr},
    {0x1D, In, H, "delete object", kObjects, nullptr},
    {0x20, In, H, "player update (teleport)", kMovement, nullptr},
    {0x21, In, H, "step rejected", kMovement, nullptr},
    {0x22, Both, H, "step acknowledged; out: resynchronisation request", kMovement, nullptr},
    {0x23, In, H, "dragged-item effect", kEffects, nullptr},
    {0x24, In, H, "open container", "container gump", nullptr},
    {0x25, In, H, "item added to a container", kObjects, nullptr},
    {0x27, In, H, "pick-up refused", kObjects, nullptr},
    {0x28, In, H, "pick-up finished", kObjects, nullptr},
    {0x29, In, H, "pick-up finished (short form)", kObjects, nullptr},
    {0x2C, Both, H, "death screen; out: death choice", kObjects, nullptr},
    {0x2D, In, H, "mobile attributes", kObjects, nullptr},
    {0x2E, In, H, "item equipped on a mobile", kObjects, nullptr},
    {0x2F, In, H, "fight notice", kObjects, nullptr},
    {0x30, In, H, "attack target set", kObjects, nullptr},
    {0x31, In, H, "attack ended", kObjects, nullptr},
    {0x33, In, MessageRole::Group, "hold or release a message group", "the receive path", nullptr},
    {0x34, Out, S, "status request", kNone, nullptr},
    {0x38, In, H, "pathfind request", kMovement, nullptr},
    {0x39, In, H, "group notice", kObjects, nullptr},
    {0x3A, Both, H, "skill list; out: skill lock change", "skills gump", nullptr},
    {0x3B, Both, H, "purchase answer; out: purchase list", "shop gump", nullptr},
    {0x3C, In, H, "container contents", kObjects, nullptr},
    {0x3E, In, H, "data update", kData, nullptr},
    {0x3F, In, H, "data update", kData, nullptr},
    {0x40, In, H, "data update", kData, nullptr},
    {0x41, In, H, "data update", kData, nullptr},
    {0x42, In, H, "data update", kData, nullptr},
    {0x43, In, H, "data update", kData, nullptr},
    {0x44, In, H, "data update", kData, nullptr},
    {0x45, In, H, "data update", kData, nullptr},
    {0x4E, In, H, "personal light level", kEffects, nullptr},
    {0x4F, In, H, "overall light level", kEffects, nullptr},
    {0x53, In, H, "log-in error", kLogIn, nullptr},
    {0x54, In, H, "sound", kEffects, nullptr},
    {0x55, In, H, "log-in complete", kLogIn, nullptr},
    {0x56, Both, H, "map plotting", "course plotting gump", nullptr},
    {0x57, In, H, "region update", kData, nullptr},
    {0x5B, In, H, "game time", kEffects, nullptr},
    {0x5C, In, H, "data update", kData, nullptr},
    {0x5D, Out, S, "play character", kNone, nullptr},
    {0x65, In, H, "weather", kEffects, nullptr},
    {0x66, Both, H, "book pages", "book gump", nullptr},
    {0x69, In, MessageRole::Consumed, "consumed without effect", kNone, nullptr},
    {0x6A, In, MessageRole::Consumed, "consumed without effect", kNone, nullptr},
    {0x6C, Both, H, "target request; out: target answer", kEffects, nullptr},
    {0x6D, In, H, "music", kEffects, nullptr},
    {0x6E, In, H, "mobile animation", kEffects, nullptr},
    {0x6F, Both, H, "secure trade", "trade gump", nullptr},
    {0x70, In, H, "graphical effect", kEffects, nullptr},
    {0x71, Both, H, "bulletin boards", "bulletin boards", nullptr},
    {0x72, Both, H, "war mode", kObjects, nullptr},
    {0x73, Both, MessageRole::Consumed, "keep-alive (in: consumed without effect)", kNone, nullptr},
    {0x74, In, H, "shop list", "shop gump", nullptr},
    {0x75, Out, S, "rename a mobile", kNone, nullptr},
    {0x76, In, H, "area change", kLogIn, nullptr},
    {0x77, In, H, "mobile moved", kObjects, nullptr},
    {0x78, In, H, "mobile with its equipment", kObjects, nullptr},
    {0x7B, In, H, "effect sequence start and end", kEffects, nullptr},
    {0x7C, In, H, "item or text picker", "pickers", nullptr},
    {0x7D, Out, S, "picker answer", kNone, nullptr},
    {0x80, Out, S, "account log-in", kNone, nullptr},
    {0x81, In, H, "character list (first log-in form)", kLogIn, nullptr},
    {0x82, In, H, "log-in denied", kLogIn, nullptr},
    {0x83, Out, S, "delete character", kNone, nullptr},
    {0x85, In, H, "delete character refused", kLogIn, nullptr},
    {0x86, In, H, "character list after a deletion", kLogIn, nullptr},
    {0x88, In, H, "open paperdoll", "paperdoll gump", nullptr},
    {0x89, In, H, "corpse equipment", kObjects, nullptr},
    {0x8B, In, H, "sign", kEffects, nullptr},
    {0x8C, In, H, "game server address and key", kLogIn, nullptr},
    {0x90, In, H, "map display", "course plotting gump", nullptr},
    {0x91, Out, S, "game-server log-in", kNone, nullptr},
    {0x92, In, H, "data update", kData, nullptr},
    {0x93, Both, H, "book title and author", "book gump", nullptr},
    {0x94, In, H, "data update", kData, nullptr},
    {0x95, Both, H, "hue picker; out: chosen hue", kEffects, nullptr},
    {0x97, In, H, "move the player one step", kMovement, nullptr},
    {0x98, Both, H, "mobile name; out: name request", kObjects, nullptr},
    {0x99, In, H, "multi placement target", kEffects, nullptr},
    {0x9A, Both, H, "8-bit text prompt; out: answer", kSpeech, nullptr},
    {0x9B, Out, S, "help request", kNone, nullptr},
    {0x9E, In, H, "sell list", "shop gump", nullptr},
    {0x9F, Out, S, "sale list", kNone, nullptr},
    {0xA0, Out, S, "select game server", kNone, nullptr},
    {0xA1, In, H, "hit points", kObjects, nullptr},
    {0xA2, In, H, "mana", kObjects, nullptr},
    {0xA3, In, H, "stamina", kObjects, nullptr},
    {0xA4, Out, S, "hardware profile", kNone, nullptr},
    {0xA5, In, H, "open a web page", kEffects, nullptr},
    {0xA6, In, H, "tip or notice", "tips gump", nullptr},
    {0xA7, Out, S, "tip request", kNone, nullptr},
    {0xA8, In, H, "game server list", kLogIn, nullptr},
    {0xA9, In, H, "character list and start cities", kLogIn, nullptr},
    {0xAA, In, H, "combat target", "health bars", nullptr},
    {0xAB, In, H, "text query", "pickers", nullptr},
    {0xAC, Out, S, "text query answer", kNone, nullptr},
    {0xAD, Out, S, "UTF-16 speech", kNone, nullptr},
    {0xAE, In, H, "UTF-16 speech", kSpeech, nullptr},
    {0xAF, In, H, "death animation", kObjects, nullptr},
    {0xB0, In, H, "server-described generic gump", kEffects, nullptr},
    {0xB1, Out, S, "generic gump reply", kNone, nullptr},
    {0xB2, In, H, "chat message", "chat", nullptr},
    {0xB3, Both, H, "chat text", "chat", nullptr},
    {0xB4, In, H, "object-list placement target", kEffects, nullptr},
    {0xB5, Both, H, "open chat", "chat", nullptr},
    {0xB6, Out, S, "help text request", kNone, nullptr},
    {0xB7, In, H, "help text", "text popup gump", nullptr},
    {0xB8, Both, H, "profile", "profile gump", nullptr},
    {0xB9, In, H, "server feature flag", kData, nullptr},
    {0xBA, In, H, "quest pointer", "pointer gump", nullptr},
    {0xBB, Both, H, "messenger address", "messenger link", nullptr},
    {0xBC, In, MessageRole::Consumed, "consumed without effect", kNone, nullptr},
    {0xBD, Both, H, "client version query and answer", kLogIn, nullptr},
    {0xBE, Both, H, "version check and answer", kLogIn, nullptr},
    {0xBF, In, H, "walk keys and help mail", kLogIn, nullptr},
    {0xC0, In, H, "hued graphical effect", kEffects, nullptr},
    {0xC1, In, H, "numbered (localised) text", kSpeech, nullptr},
    {0xC2, Both, H, "UTF-16 text prompt; out: answer", kSpeech, nullptr},
};

// Taken from the array itself, so a new row needs no count to be adjusted.
constexpr int kRows = static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]);

// The set flag is kept apart from the pointer because a null override has a meaning of its own: it
// silences a message that would otherwise reach its installed handler.
struct Overrides {
    std::array<PacketHandler, 256> handler{};
    std::array<bool, 256> set{};
};
Overrides& overrides()
{
    // Built on the first call, so code that runs during static initialisation in another source
    // file can already use it.
    static Overrides o;
    return o;
}
// The handlers the modules installed, by id.
std::array<PacketHandler, 256>& installed()
{
    static std::array<PacketHandler, 256> handlers{};
    return handlers;
}

}  // namespace

const MessageCatalogueRow* messageCatalogue() { return kCatalogue; }
int messageCatalogueSize() { return kRows; }

const MessageCatalogueRow* findCatalogueRow(uint8_t id)
{
    // Binary search over the closed range lo to hi. For 0x04, which has no row, the first probe is
    // row 67 (0x72), and the range shrinks until lo is 4 and hi is 3, between 0x03 and 0x05; the
    // loop ends and the result is null.
    int lo = 0, hi = kRows - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (kCatalogue[mid].id == id) return &kCatalogue[mid];
        if (kCatalogue[mid].id < id) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

PacketHandler packetHandler(uint8_t id)
{
    const Overrides& o = overrides();
    // Tested before the catalogue, so an override works even for an id with no row or with another
    // role, such as 0x33. If its pointer is null, the search stops here and does not fall through
    // to the installed handler.
    if (o.set[id]) return o.handler[id];
    const MessageCatalogueRow* row = findCatalogueRow(id);
    // Unknown ids and messages that are only sent, grouped or consumed have no handler to offer.
    if (!row || row->role != MessageRole::Handled) return nullptr;
    // A null entry means that nothing is installed, and the row's own handler is the last resort.
    if (PacketHandler h = installed()[id]) return h;
    return row->handler;
}

// Returns false and stores nothing unless the id's row is Handled: 0x22 is accepted, while 0x05
// (sent only), 0x73 (consumed) and 0x04 (no row) are refused. A second call for the same id
// replaces the first handler, and a null handler removes it. While an override is set for the id,
// the new handler is stored but not reached.
bool installPacketHandler(uint8_t id, PacketHandler handler)
{
    const MessageCatalogueRow* row = findCatalogueRow(id);
    if (!row || row->role != MessageRole::Handled) return false;
    installed()[id] = handler;
    return true;
}

// Empties only the modules' handlers; overrides stay in force.
void clearInstalledPacketHandlers() { installed() = {}; }

// Takes effect for any id without asking the catalogue and leaves the installed handler untouched
// underneath. Passing null does not undo an override but blocks the message;
// clearPacketHandlerOverrides() is what lifts it.
void setPacketHandler(uint8_t id, PacketHandler handler)
{
    overrides().handler[id] = handler;
    overrides().set[id] = true;
}

// Resets the flags together with the pointers, so the installed handlers are found again. It lifts
// the overrides of all ids at once.
void clearPacketHandlerOverrides() { overrides() = Overrides{}; }

void dispatchToHandler(const PacketView& message)
{
    // An empty message is dropped before its id is asked for.
    if (message.length == 0) return;
    // The handler runs inside this call. A message without one is passed over silently, and the
    // caller is not told.
    if (PacketHandler handler = packetHandler(message.id())) handler(message);
}
