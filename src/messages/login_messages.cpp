/*
 * Takes the player from the log-in to the world by answering the servers' messages. The usual path
 * is a shard list (0xA8 or 0x81), the game server's address (0x8C), the game log-in sent on that
 * connection, the character list (0xA9 or 0x81), the entry into the world (0x1B) and the
 * character's settings (0x55). The handlers check a message's length, then change theApp(), the
 * shard table and the connection, and move the screens through the optional callbacks of
 * loginScreenLinks(). The shardChosen flag and the socket's game-server flag tell which server is
 * talking. The switch between servers can outlast one message, so g_switch keeps its state between
 * connection attempts.
 */
#include "messages/login_messages.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "messages/message_reader.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net/packet_manager.h"
#include "platform/events.h"
#include "window/mainwindow.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/transcircle.h"
#include "world/scene/gameview.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>

// One shared set of callbacks, made on the first call, so the screens' code can fill it in
// whatever the order of static initialisation. A callback that was not set is empty, and the code
// here tests for that before calling.
LoginScreenLinks& loginScreenLinks()
{
    static LoginScreenLinks links;
    return links;
}

namespace {

LoginScreenLinks& L() { return loginScreenLinks(); }

// Runs a callback only when it is set. The arguments are evaluated either way: shardRows(false) is
// built even when openShardScreen is empty.
template <class F, class... A>
void call(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}

// A missing link counts as "no panel", so code that depends on the panel takes its other branch
// instead of calling an empty function.
bool loginPanelExists() { return L().loginPanelExists && L().loginPanelExists(); }
bool characterListExists() { return L().characterListExists && L().characterListExists(); }

void openBox(const char* text, WaitingBoxOwner owner, bool button, bool logout)
{
    call(L().openWaitingBox, text, owner, button, logout);
}

// True means "stop": the caller returns without acting. One call after a run of reads is enough,
// because the reader's ok() covers the reads made so far.
bool tooShort(const MessageReader& r, const char* handler)
{
    if (r.ok()) return false;
    ZQReport::error("%s: message 0x%02X of %u bytes is too short; ignored.\n", handler, r.id(), r.length());
    return true;
}

// The text of a fixed field of n bytes: up to its first zero, never past the field, then cut to
// `keep` characters.
std::string fieldText(const uint8_t* field, size_t n, size_t keep)
{
    // A null field gives an empty text, so the result of a failed or empty read can be passed in.
    // A 30-byte field without a zero, cut with keep 29, gives its first 29 characters.
    std::string out;
    for (size_t i = 0; field && i < n && field[i] != 0; ++i) out.push_back(static_cast<char>(field[i]));
    if (out.size() > keep) out.resize(keep);
    return out;
}

// A slot is two 30-byte fields, the name and then the password; 29 characters leave room for the
// closing zero.
constexpr size_t kSlotBytes = 60, kSlotFieldBytes = 30, kSlotTextMax = 29;
// A city entry is one value byte and two 31-byte fields, the city and its area: 1 + 31 + 31 = 63.
constexpr size_t kCityBytes = 63, kCityFieldBytes = 31, kCityTextMax = 30;
constexpr size_t kServerNameMax = 15;
constexpr uint16_t kForeignShardHue = 995;

// The five character slots: the table refilled, and each named slot added to the current list.
bool readCharacterSlots(MessageReader& r)
{
    // All slots are fetched in one read, so a message too short for them returns false before a
    // name or the list has changed. The caller has to make the new list first, because
    // addCharacter adds to the current one.
    const uint8_t* slots = r.bytes(kSlotBytes * CApp::kMaxCharacters);
    if (!slots) return false;
    CApp& app = theApp();
    for (int i = 0; i < CApp::kMaxCharacters; ++i) {
        // Slot 2 starts at byte 120: its name is in bytes 120 to 149 and its password in 150 to
        // 179. An empty slot still clears the stored texts but adds no row, so a row's index is
        // its slot and not its place in the list.
        const uint8_t* slot = slots + kSlotBytes * static_cast<size_t>(i);
        app.characterNames[i] = fieldText(slot, kSlotFieldBytes, kSlotTextMax);
        app.characterPasswords[i] = fieldText(slot + kSlotFieldBytes, kSlotFieldBytes, kSlotTextMax);
        if (!app.characterNames[i].empty())
            call(L().addCharacter, app.characterNames[i].c_str(), app.characterPasswords[i].c_str(), i);
    }
    return true;
}

// The start cities in message order: "city: area" and its value; an entry without a city keeps
// its place without a text.
bool readStartCities(MessageReader& r)
{
    uint8_t count = r.u8();
    const uint8_t* cities = r.bytes(kCityBytes * count);
    // The old list is cleared only after this test, so a failed read leaves it as it was and the
    // caller decides what becomes of it. A good read replaces it: the game server's list takes the
    // place of the login server's.
    if (!r.ok()) return false;
    std::vector<CApp::StartCity>& list = theApp().startCities;
    list.clear();
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t* c = cities + kCityBytes * i;
        CApp::StartCity city;
        city.value = c[0];
        std::string name = fieldText(c + 1, kCityFieldBytes, kCityTextMax);
        // City "Vale" with area "North Gate" becomes "Vale: North Gate". The ": " is also what
        // cityOf looks for, so the two must stay alike.
        if (!name.empty()) city.name = name + ": " + fieldText(c + 1 + kCityFieldBytes, kCityFieldBytes, kCityTextMax);
        list.push_back(city);
    }
    return true;
}

// The city part of a start-city text (up to its ": ").
std::string cityOf(const std::string& text) { return text.substr(0, text.find(": ")); }

// Consecutive entries of one city form a group; the groups go in a random order.
void shuffleStartCitiesByCity()
{
    std::vector<CApp::StartCity>& list = theApp().startCities;
    std::vector<std::vector<CApp::StartCity>> groups;
    for (const CApp::StartCity& c : list) {
        // Only neighbours are compared: the cities A, A, B, A give three groups, (A, A), (B) and
        // (A). The new group gets its first entry on the next line, so front() is never called on
        // an empty group.
        if (groups.empty() || cityOf(groups.back().front().name) != cityOf(c.name)) groups.emplace_back();
        groups.back().push_back(c);
    }
    std::mt19937 random{std::random_device{}()};
    std::shuffle(groups.begin(), groups.end(), random);
    list.clear();
    // The entries inside a group keep their message order; only the groups change places.
    for (const auto& g : groups) list.insert(list.end(), g.begin(), g.end());
}

void storeNextLoginKey(uint8_t key)
{
    // The key is set in the running settings and also written to the stored ones, so both hold the
    // same value. The temporary string lives until the call returns.
    config().NextLoginKey = key;
    saveConfigDirective("NextLoginKey", std::to_string(key).c_str());
}

// The rows of the shard screen in the table's zone order (the shard sort; the first form's list
// sorts every entry).
std::vector<ShardRow> shardRows(bool everyEntry)
{
    std::vector<ShardRow> rows;
    // The sort gives positions in shardTable(), not shard ids, and the table itself keeps its
    // order.
    for (int position : ShardSortOrder(shardTable(), ShardSortKey::TimeZone, everyEntry)) {
        const ShardEntry& e = shardTable()[static_cast<size_t>(position)];
        ShardRow row;
        row.name = e.name.empty() ? "Unknown Server" : e.name;
        uint8_t low = static_cast<uint8_t>(e.id & 0xFF);
        // An id whose low byte is 0x80 or more is shown counted down from 256 and in its own hue:
        // low byte 0xFE gives 256 - 254 = 2. Below that, the id is shown unchanged.
        if (low >= 0x80) {
            row.id = 256 - low;
            row.hue = kForeignShardHue;
        } else {
            row.id = e.id;
        }
        rows.push_back(row);
    }
    return rows;
}

// The server ended the road: the attempt is over and its connection closed, so that nothing holds
// the server's socket while the player reads the box, and a closed connection sends nothing again.
void endRoad()
{
    theApp().loginConnecting = false;
    theApp().shardChosen = false;
    if (CClientSock* sock = currentConnection()) sock->Close();
}

// A list without servers: the servers-down box on the log-in panel, the connection closed.
void serversDown()
{
    call(L().deleteWaitingBox);
    if (!loginPanelExists()) return;
    call(L().showLoginPanel, false);
    openBox("The Orvane Online servers are currently down.  Please try again in a few moments.",
            WaitingBoxOwner::LoginPanel, false, false);
    endRoad();
}

void autoLogIn()
{
    if (config().autoLogIn && characterListExists()) call(L().playCharacter);
}

// The cities' and characters' second half of 0xA9 and 0x81: the boxes and the list shown.
void showCharacterChoice()
{
    ZQReport::message("showCharacterChoice: the game server took the log-in; the account has %d character(s).\n",
                      theApp().characterCount);
    call(L().deleteWaitingBox);
    call(L().showLoginPanel, false);
    // A new character is started only for an account without one, and only when that link is set;
    // otherwise the list is shown, even if empty. The callers set characterCount from the message
    // first.
    if (theApp().characterCount == 0 && L().startNewCharacter) L().startNewCharacter();
    else call(L().showCharacterList);
}

// Gives the box text for a refusal, or null for reason 254, which opens no box. For reason 2 the
// result points into the caller's scratch string, so that string must outlive the use of the text.
const char* loginDeniedText(uint8_t reason, std::string& scratch)
{
    switch (reason) {
    case 0:
        return "Either the Account Name or Password you provided were incorrect.  If this is a new account your "
               "account may not be active yet.  Please try again shortly.";
    case 1: return "Someone is already using this account.";
    case 2:
        scratch = std::string("Your account has been blocked. Please visit ") + kAccountWebPage +
                  " for information on reactivating your account.";
        return scratch.c_str();
    case 3: return "Your account credentials are invalid. Check your user ID and password and try again.";
    case 254: return nullptr;
    default: return "There is some problem communicating with Quarne. Please restart Orvane Online and try again.";
    }
}

constexpr const char* kCouldNotAttach =
    "The client could not attach to the game server. It must have been taken down, please wait a few minutes and "
    "try again.";

// The switch to the game server: the new connection while its tries last.
struct GameSwitch {
    CClientSock* fresh = nullptr;
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t key = 0;
    int triesLeft = 0;
};
GameSwitch g_switch;

// The game log-in on the connection that now talks to the game server; the game stream starts
// with it, so it is the first message that stream enciphers.
void sendGameLogin(CClientSock& sock, uint32_t key)
{
    // This flag together with shardChosen below makes HandleFirstCharacterList read 0x81 as the
    // game server's form. Both are set here, on the same-server path as well as after a switch.
    sock.setGameServerFlag(true);
    PacketStorage<kGameLoginLength> login;
    BuildGameLogin(login, key, config().AcctID.c_str(), theApp().accountPassword.c_str());
    sock.SendPacket(login);
    theApp().shardChosen = true;
    sock.setGameStreamFlag(true);
}

void gameSwitchFailed()
{
    ZQReport::error("HandleGameServer: the game server did not answer %d connects.\n", kGameServerConnectTries);
    call(L().deleteWaitingBox);
    openBox(kCouldNotAttach, WaitingBoxOwner::LoginPanel, true, true);
    // The tries ran on the new connection as the current one; it is retired (deleted once no pass
    // of it runs) and a fresh unconnected one takes its place. The login connection kept for the
    // switch goes too: the log-in starts over from the log-in panel, so it is closed now rather
    // than left open until a world entry that cannot come.
    g_switch.fresh = nullptr;
    if (CClientSock* login = previousConnection()) login->Close();
    deletePreviousConnection();
    replaceCurrentConnection(new CClientSock());
    theApp().loginConnecting = false;
    theApp().shardChosen = false;
}

void tryGameServer();

void gameServerAttemptEnded(bool connected)
{
    CClientSock* sock = g_switch.fresh;
    // An attempt counts only for the socket the switch is waiting on. If another connection became
    // current or the switch has ended, the result is dropped, so no log-in goes out on the wrong
    // socket.
    if (!sock || sock != currentConnection()) return;  // the switch was abandoned meanwhile
    if (connected) {
        // Clearing the pointer first marks the switch as done, so a further result finds nothing
        // to act on. The login connection is closed here but deleted only on entering the world.
        g_switch.fresh = nullptr;
        if (CClientSock* login = previousConnection()) login->Close();
        sendGameLogin(*sock, g_switch.key);
        return;
    }
    tryGameServer();
}

void tryGameServer()
{
    // A Connect that returns true has started and reports through gameServerAttemptEnded, which
    // comes back here after a failure. One that returns false uses up its try at once and the loop
    // goes on. With the count at 0 the switch fails.
    while (g_switch.triesLeft > 0) {
        // The count drops before Connect, so a result that leads back into this function already
        // sees the lower number.
        --g_switch.triesLeft;
        if (g_switch.fresh->Connect(g_switch.address, g_switch.port, gameServerAttemptEnded)) return;
    }
    gameSwitchFailed();
}

}  // namespace

const char* const kAccountWebPage = "https://account.orvane.example/";

// The distance between two time zones on a 24-hour clock, the shorter way round. Zone 10 seen from
// -8 is 18 apart directly and -8 - 10 + 24 = 6 the other way, so 6. The clamp keeps the result
// inside a byte.
uint8_t ZoneDistance(int zone, int localZone)
{
    int d1 = std::abs(zone - localZone);
    int d2 = zone > 0 ? localZone - zone + 24 : zone - localZone + 24;
    int d = d1 < d2 ? d1 : d2;
    return static_cast<uint8_t>(std::clamp(d, 0, 255));
}

int LocalTimeZone()
{
    HWProfile p;
    GatherHWProfile(p);
    // The bias is in minutes and the division drops the part of an hour: 330 gives 5, and -330
    // gives -5.
    return p.timeZoneBias / 60;
}

bool CompareHardwareProfiles(const HWProfile& a, const HWProfile& b)
{
    if (a.processorType != b.processorType) return false;
    uint32_t lo = std::min(a.processorClock, b.processorClock), hi = std::max(a.processorClock, b.processorClock);
    // Clock speeds count as equal while they differ by at most a quarter of the lower one, so a
    // measured value may vary a little. With 1000 and 1250 the gap of 250 is allowed; 1251 makes
    // the profiles differ.
    if (hi - lo > lo / 4) return false;
    if (a.totalRAMInMB != b.totalRAMInMB || a.largestPartitionInMB != b.largestPartitionInMB ||
        a.timeZoneBias != b.timeZoneBias)
        return false;
    // The texts are compared up to their first zero, so leftover bytes behind it do not matter.
    // strnlen stops at the field's size, so a text without a zero is not read past its end.
    auto same = [](const char* x, const char* y) {
        return std::string(x, strnlen(x, HWProfile::kTextSize)) == std::string(y, strnlen(y, HWProfile::kTextSize));
    };
    return same(a.szVideoCardDescrip1, b.szVideoCardDescrip1) && same(a.szVideoCardDescrip2, b.szVideoCardDescrip2) &&
           same(a.szModemManufacturer, b.szModemManufacturer) && same(a.szModemDescrip, b.szModemDescrip);
}

void SendHardwareProfileWhenChanged()
{
    HWProfile fresh;
    GatherHWProfile(fresh);
    HWProfile stored;
    // The comparison is with the last stored profile, and a match stores nothing. Small changes
    // therefore add up: with a stored clock of 1000, 1200 still matches, and a later 1300 is sent
    // because 300 is more than 250.
    if (LoadHWProfile(stored) && CompareHardwareProfiles(stored, fresh)) return;
    HardwareProfile out;
    out.processorType = fresh.processorType;
    out.processorClock = fresh.processorClock;
    out.nProcessors = fresh.nProcessors;
    // The sizes are those of the destination fields, so each field of HWProfile must be at least
    // as long as the one it is copied into.
    std::memcpy(out.szVideoCardDescrip1, fresh.szVideoCardDescrip1, sizeof out.szVideoCardDescrip1);
    std::memcpy(out.szVideoCardDescrip2, fresh.szVideoCardDescrip2, sizeof out.szVideoCardDescrip2);
    std::memcpy(out.szModemManufacturer, fresh.szModemManufacturer, sizeof out.szModemManufacturer);
    std::memcpy(out.szModemDescrip, fresh.szModemDescrip, sizeof out.szModemDescrip);
    out.totalRAMInMB = fresh.totalRAMInMB;
    out.largestPartitionInMB = fresh.largestPartitionInMB;
    out.timeZoneBias = fresh.timeZoneBias;
    PacketStorage<kHardwareProfileLength> message;
    BuildHardwareProfile(message, out);
    sendToCurrentConnection(message);
    // Storing the profile is what keeps the next log-in from sending it again; it is stored after
    // the send.
    if (!SaveHWProfile(fresh)) ZQReport::warning("SendHardwareProfileWhenChanged: the profile was not stored.\n");
}

void SetLoginWindowTitle()
{
    std::string title = config().AcctID + " " + config().AcctLastName;
    // The shard's name is added only once a shard is chosen; before that the title is the
    // account's two texts alone.
    if (theApp().shardChosen) title += " (" + theApp().shardName + ")";
    SetMainWindowTitle(title.c_str());
}

void HandleLoginDenied(const PacketView& message)
{
    MessageReader r(message);
    uint8_t reason = r.u8();
    if (tooShort(r, "HandleLoginDenied")) return;
    // A refusal ends the attempt: the connection closes at once (a closed connection must not send
    // the refused password again), and the next log-in connects anew.
    endRoad();
    call(L().deleteWaitingBox);
    // Declared here because text may point into it and is still used by the log line and the box
    // below.
    std::string scratch;
    const char* text = loginDeniedText(reason, scratch);
    ZQReport::message("HandleLoginDenied: the login server refused the log-in (reason %u): %s\n", reason,
                      text ? text : "no reason given");
    if (text) {
        // Reasons 1 to 3 open the box without the logout option; reason 0 and the unlisted ones
        // open it with that option.
        bool logout = reason < 1 || reason > 3;
        openBox(text, WaitingBoxOwner::LoginPanel, true, logout);
    } else {
        // No box to dismiss: the log-in panel shows at once.
        call(L().hideShardScreen);
        ZQReport::message("HandleLoginDenied: back at the main menu.\n");
    }
    call(L().showLoginPanel, true);
}

void HandleServerList(const PacketView& message)
{
    MessageReader r(message);
    uint8_t key = r.u8();
    // Only the low byte of the 16-bit count is used: 0x0103 means 3 entries.
    uint8_t count = static_cast<uint8_t>(r.u16() & 0xFF);
    if (tooShort(r, "HandleServerList")) return;
    constexpr uint32_t kEntryBytes = 40;
    // An entry is 2 + 32 + 1 + 1 + 4 = 40 bytes. With this test passed, the reads in the loop
    // below cannot run past the message.
    if (r.remaining() < kEntryBytes * count) {
        ZQReport::error("HandleServerList: %u entries do not fit in a message of %u bytes; ignored.\n", count,
                        r.length());
        return;
    }
    // From here on there are lasting effects, a message sent and a key stored, so the length is
    // checked before. An empty list still goes through these steps.
    SendHardwareProfileWhenChanged();
    SetLoginWindowTitle();
    storeNextLoginKey(key);
    if (count == 0) {
        serversDown();
        return;
    }
    const int local = LocalTimeZone();
    std::vector<ShardEntry>& table = shardTable();
    table.clear();
    for (uint8_t i = 0; i < count; ++i) {
        ShardEntry e;
        e.id = r.u16();
        // The 32-byte name is cut to 15 characters. A nameless entry stays in the table, and
        // shardRows gives it the text "Unknown Server".
        e.name = fieldText(r.bytes(32), 32, kServerNameMax);
        e.load = r.u8();
        e.timeZone = r.s8();
        e.address = r.u32();
        e.zoneDistance = ZoneDistance(e.timeZone, local);
        table.push_back(e);
    }
    ZQReport::message("HandleServerList: the log-in was accepted; the login server offers %u shard(s).\n", count);
    call(L().deleteWaitingBox);
    call(L().deleteCharacterList);
    call(L().showLoginPanel, false);
    call(L().openShardScreen, shardRows(false));
    autoLogIn();
}

void HandleFirstCharacterList(const PacketView& message)
{
    MessageReader r(message);
    uint8_t characters = r.u8();
    uint8_t key = r.u8();
    if (tooShort(r, "HandleFirstCharacterList")) return;
    CClientSock* sock = currentConnection();
    // The same message id comes from both servers with different contents, and only the state of
    // the connection tells them apart. Both flags come from sendGameLogin.
    if (theApp().shardChosen && sock && sock->gameServerFlag()) {
        // The game server's form: only the characters are read.
        if (r.remaining() < kSlotBytes * CApp::kMaxCharacters) {
            ZQReport::error("HandleFirstCharacterList: the character slots do not fit in %u bytes; ignored.\n",
                            r.length());
            return;
        }
        call(L().newCharacterList);
        // Set before showCharacterChoice, which uses it to choose between the list and a new
        // character. It is the message's own number and not a count of the named slots.
        theApp().characterCount = characters;
        readCharacterSlots(r);
        showCharacterChoice();
        autoLogIn();
        return;
    }

    // The login server's form: the characters, the servers with their zones and the start cities.
    r.bytes(kSlotBytes * CApp::kMaxCharacters);  // the game server sends the characters again
    uint8_t servers = r.u8();
    constexpr uint32_t kServerBytes = 17;
    const uint8_t* serverBytes = r.bytes(kServerBytes * servers);
    if (tooShort(r, "HandleFirstCharacterList")) return;
    SendHardwareProfileWhenChanged();
    SetLoginWindowTitle();
    storeNextLoginKey(key);
    if (servers == 0) {
        serversDown();
        return;
    }
    std::vector<ShardEntry>& table = shardTable();
    table.clear();
    for (uint8_t i = 0; i < servers; ++i) {
        const uint8_t* s = serverBytes + kServerBytes * i;
        ShardEntry e;
        e.id = s[0];
        e.name = fieldText(s + 1, 16, kServerNameMax);
        // Nameless servers are left out here, which the digit test below relies on: back() must
        // not be called on an empty name.
        if (!e.name.empty()) table.push_back(e);
    }
    // Names that end in a digit carry the shard's time zone after their last space.
    const int local = LocalTimeZone();
    // The first name decides for the whole table whether the names carry zones. The cast is needed
    // because isdigit is undefined for negative char values.
    if (!table.empty() && std::isdigit(static_cast<unsigned char>(table.front().name.back()))) {
        for (ShardEntry& e : table) {
            size_t space = e.name.rfind(' ');
            if (space == std::string::npos) continue;
            // For "Harbor -5" the last space is at 6: the zone becomes -5 and the name "Harbor".
            // The zone is read before resize cuts the text it stands in.
            int zone = std::atoi(e.name.c_str() + space + 1);
            e.name.resize(space);
            e.timeZone = static_cast<int8_t>(std::clamp(zone, -128, 127));
            e.zoneDistance = ZoneDistance(zone, local);
        }
    }
    // The start cities are not essential: without them the log-in goes on with an empty list, so
    // that no cities from an earlier message stay behind.
    if (!readStartCities(r)) {
        ZQReport::error("HandleFirstCharacterList: the start cities do not fit in a message of %u bytes.\n",
                        r.length());
        theApp().startCities.clear();
    }
    shuffleStartCitiesByCity();
    ZQReport::message("HandleFirstCharacterList: the log-in was accepted; the login server offers %zu shard(s).\n",
                      table.size());
    call(L().deleteWaitingBox);
    call(L().deleteCharacterList);
    call(L().showLoginPanel, false);
    call(L().openServerChoice, shardRows(true), "Sorted by time zone.  Best service likely with first selection.");
    autoLogIn();
}

void HandleCharacterList(const PacketView& message)
{
    MessageReader r(message);
    uint8_t count = r.u8();
    if (tooShort(r, "HandleCharacterList")) return;
    // Everything is checked against the length before any screen changes.
    MessageReader check(message);
    check.u8();
    check.bytes(kSlotBytes * CApp::kMaxCharacters);
    uint8_t cities = check.u8();
    check.bytes(kCityBytes * cities);
    if (tooShort(check, "HandleCharacterList")) return;

    SetLoginWindowTitle();
    call(L().newCharacterList);
    theApp().characterCount = count;
    // These two results need no test, because the check above has already walked the same bytes.
    readCharacterSlots(r);
    readStartCities(r);
    showCharacterChoice();
}

void HandleCharacterListAfterDelete(const PacketView& message)
{
    MessageReader r(message);
    uint8_t count = r.u8();
    // The slots are passed over here only to prove that they are there; a second reader fetches
    // them once the old entries are gone.
    r.bytes(kSlotBytes * CApp::kMaxCharacters);
    if (tooShort(r, "HandleCharacterListAfterDelete")) return;
    if (!characterListExists()) return;
    CApp& app = theApp();
    for (int i = 0; i < CApp::kMaxCharacters; ++i) {
        // The old rows go before readCharacterSlots adds the new ones, or the characters that
        // remain would be listed twice. The call is made for empty slots too, so removeCharacter
        // has to accept them.
        call(L().removeCharacter, i);
        app.characterNames[i].clear();
        app.characterPasswords[i].clear();
    }
    app.characterCount = count;
    MessageReader slots(message);
    slots.u8();
    readCharacterSlots(slots);
    ZQReport::message("HandleCharacterListAfterDelete: the character was deleted; the account has %u character(s).\n",
                      count);
    call(L().deleteWaitingBox);
    call(L().showCharacterList);
}

void HandleDeleteRefused(const PacketView& message)
{
    MessageReader r(message);
    uint8_t reason = r.u8();
    if (tooShort(r, "HandleDeleteRefused")) return;
    if (!characterListExists()) return;
    static const char* const kTexts[] = {
        "That character password is invalid.",
        "That character does not exist.",
        "That character is being played right now.",
        "That character is not old enough to delete. The character must be 7 days old before it can be deleted.",
        "That character is currently queued for backup and cannot be deleted.",
    };
    // The bound must match the number of texts in the table; a higher reason gets the general
    // text.
    const char* text = reason < 5 ? kTexts[reason] : "Couldn't carry out your request.";
    ZQReport::message("HandleDeleteRefused: the game server kept the character (reason %u): %s\n", reason, text);
    call(L().deleteWaitingBox);
    openBox(text, WaitingBoxOwner::CharacterList, true, false);
}

void HandleGameServer(const PacketView& message)
{
    MessageReader r(message);
    uint32_t address = r.u32();
    uint16_t port = r.u16();
    uint32_t key = r.u32();
    if (tooShort(r, "HandleGameServer")) return;
    setConnectionSeed(key);
    CClientSock* current = currentConnection();
    // An address of 0 means there is no game server to go to. The attempt ends here, and clearing
    // both flags lets the player choose again.
    if (address == 0) {
        ZQReport::message("HandleGameServer: the shard is full; it gave no game server.\n");
        call(L().deleteWaitingBox);
        openBox("The server you have selected is full, sorry for the inconvenience.  Please use another server or try "
                "again later.",
                WaitingBoxOwner::LoginPanel, true, false);
        theApp().loginConnecting = false;
        theApp().shardChosen = false;
        if (current) current->Close();
        return;
    }
    ZQReport::message("HandleGameServer: connecting to the game server %u.%u.%u.%u:%u.\n", address >> 24,
                      (address >> 16) & 255, (address >> 8) & 255, address & 255, port);
    SetMainWindowTitle("Connecting...");
    // The same server is the one this connection talks to: its peer's address and port.
    if (current && current->peerAddress() == address && current->peerPort() == port) {
        sendGameLogin(*current, key);
        return;
    }
    // The login connection is kept as the previous one (this Poll is its own) while the new one
    // becomes current so that the network passes carry its tries on.
    g_switch = GameSwitch{new CClientSock(), address, port, key, kGameServerConnectTries};
    replaceCurrentConnection(g_switch.fresh, true);
    tryGameServer();
}

void HandleLoginError(const PacketView& message)
{
    MessageReader r(message);
    uint8_t code = r.u8();
    if (tooShort(r, "HandleLoginError")) return;
    ZQReport::message("HandleLoginError: the game server answered the log-in with code %u (%s).\n", code,
                      code == 0   ? "incorrect password"
                      : code == 1 ? "no such character"
                      : code == 2 ? "the character exists already"
                      : code == 5 ? "another character of the account is in the world"
                      : code == 6 ? "the login servers and the world are out of step"
                      : code == 7 ? "idle for too long"
                                  : "could not attach");
    theApp().loginConnecting = false;
    call(L().deleteWaitingBox);
    call(L().deleteProfessionScreen);
    call(L().deleteStartCityScreen);
    call(L().deleteShardScreen);
    call(L().deleteCreationScreen);
    // A creation that failed leaves no tutorial over the character list.
    call(L().deleteTutorial);
    // This decides where the player is left: on the character list when it exists, else on the
    // log-in panel. The screens deleted above do not include the list.
    const bool list = characterListExists();
    const WaitingBoxOwner owner = list ? WaitingBoxOwner::CharacterList : WaitingBoxOwner::LoginPanel;
    switch (code) {
    case 0:
        if (list) openBox("Incorrect password.", owner, true, false);
        else openBox("You entered an incorrect password.  Closing...", owner, true, true);
        return;
    case 1:
        if (list) {
            // A reference into the settings, so the decrement changes DefaultChar itself. The
            // missing character is removed under its old number first: 3 is removed and the
            // setting becomes 2, while 0 stays 0.
            int& slot = config().DefaultChar;
            call(L().removeCharacter, slot);
            if (slot > 0) --slot;
            openBox("This character does not exist anymore.  You will have to recreate it.", owner, true, false);
            return;
        }
        ShowMessageBox("Character does not exist.\n Closing...", "Access Denied!", nullptr);
        // The program cannot go on without a character; the end is reported as a failure.
        if (L().endProgram) L().endProgram(1);
        else platform::postQuit(1);
        return;
    case 2: openBox("This character already exists.\nPlaying...", owner, true, false); return;
    case 5:
        openBox("Another character from this account is currently online in this world.  You must either log in "
                "as that character or wait for it to time out.",
                owner, true, false);
        return;
    case 6:
        openBox("An error has occurred in the synchronization between the login servers and this world.  Please "
                "close your client and try again.",
                owner, true, false);
        return;
    case 7:
        openBox("You have been idle for too long.  If you do not do anything in the next minute, you will be logged "
                "out.",
                owner, true, false);
        return;
    // Codes without a case of their own, 3 and 4 among them, get the "could not attach" text.
    default: openBox(kCouldNotAttach, owner, true, false); return;
    }
}

void HandleCharacterConfirmed(const PacketView& message)
{
    MessageReader r(message);
    uint32_t serial = r.u32();
    r.u32();
    uint16_t body = r.u16();
    uint16_t x = r.u16(), y = r.u16();
    int16_t z = static_cast<int16_t>(r.u16());
    uint8_t direction = r.u8();
    uint8_t area = r.u8();
    r.u32();
    MapManager::AreaBounds bounds;
    bounds.x = r.u16();
    bounds.y = r.u16();
    bounds.width = r.u16();
    bounds.height = r.u16();
    if (tooShort(r, "HandleCharacterConfirmed")) return;
    // The player object must exist beforehand; this handler fills it in and does not create it.
    // Both tests come before the first change, so a refused message leaves the world alone.
    CPlayerMobile* p = CObjectManager::player;
    if (!p) {
        ZQReport::error("HandleCharacterConfirmed: there is no player object.\n");
        return;
    }
    // The login connection was kept through the switch because its own Poll was still running when
    // the switch began; it is no longer needed.
    deletePreviousConnection();
    {
        // The slot comes from the settings and is used as an index, so it is held between 0 and
        // the last slot.
        int slot = std::clamp(config().DefaultChar, 0, CApp::kMaxCharacters - 1);
        std::string title = theApp().characterNames[slot] + " (" + theApp().shardName + ")";
        SetMainWindowTitle(title.c_str());
    }
    // The area's bounds are stored before SetPosition is called for that area, in the same order
    // as in HandleAreaChange.
    MapManager::areaBounds = bounds;
    p->SetSerial(serial);
    p->lastStrength = p->lastDexterity = p->lastIntelligence = -1;
    p->gold = 0;
    // The mask drops the two highest bits: body 0x8190 gives graphic 0x0190.
    p->SetGraphic(body & 0x3FFF);
    // The reset comes before the player is placed and the view centred, so both are set up in the
    // fresh world.
    CApp::ResetWorld();
    p->lightByte = static_cast<uint8_t>(direction & 7);
    p->locZ = static_cast<int8_t>(z);
    p->AddToWorld(x, y, z);
    MapManager::SetPosition(x, y, z, area);
    DrawManager::CentreOn(x, y, z);

    call(L().deleteWaitingBox);
    call(L().deleteCharacterList);
    call(L().deleteProfessionScreen);
    call(L().deleteStartCityScreen);
    call(L().deleteCreationScreen);

    {
        int slot = std::clamp(config().DefaultChar, 0, CApp::kMaxCharacters - 1);
        ZQReport::message("HandleCharacterConfirmed: entered the world as '%s' on '%s' at %u,%u,%d.\n",
                          theApp().characterNames[slot].c_str(), theApp().shardName.c_str(), x, y, z);
    }
    TextManager::AddSystemText(0, 3, "Welcome to Orvane Online!");
    CApp::ClearScreenBuffer();
    // The requests below go out after this point and use the serial the server has just given.
    theApp().setWorldEntered(true);
    DrawManager::UpdateRoof();

    ClientConfig& c = config();
    if (c.ShowTips) {
        PacketStorage<kTipRequestLength> tip;
        BuildTipRequest(tip, static_cast<uint16_t>(c.LastTip), 1);
        sendToCurrentConnection(tip);
    }
    if (c.EnableMessenger) {
        PacketStorage<kMessengerAddressLength> messenger;
        BuildMessengerAddress(messenger, serial);
        sendToCurrentConnection(messenger);
    }
    PacketStorage<kStatusRequestLength> status;
    BuildStatusRequest(status, 5, serial);
    sendToCurrentConnection(status);
    call(L().setSkillGumpPending, 0);
    PacketStorage<64> version;
    BuildVersion(version, kClientVersionText);
    sendToCurrentConnection(version);
}

// Ends the entry that HandleCharacterConfirmed began: the settings and windows of the character
// replace those of the menu. The message carries nothing that is used.
void HandleLoginComplete(const PacketView&)
{
    call(L().deleteTutorial);
    LoadCharacterSettings();
}

void LoadCharacterSettings()
{
    // The size is taken before the character's settings are read, since they can change it; the
    // comparison below needs the old values.
    const int oldWidth = GraphicManager::getGameplayWindowPixelWidth();
    const int oldHeight = GraphicManager::getGameplayWindowPixelHeight();
    CApp::readConfig("zq.cfg", true);
    if (appHooks().loadMacros) appHooks().loadMacros();
    if (CGump* view = CGumpManager::gameView()) view->visible = 1;
    theApp().inGame = true;
    theApp().enteringWorld = false;
    CApp::RedrawInput();
    // The open windows are closed before the saved desktop is loaded; the other way round, the
    // desktop's own windows would be closed too.
    CGumpManager::CloseAllGumps();
    call(L().loadDesktop);
    // The character's settings or desktop may give the play area another size than the menu's, and
    // the settings may turn the edge strips on or off: the strips are made again once, after both.
    const int width = GraphicManager::getGameplayWindowPixelWidth();
    const int height = GraphicManager::getGameplayWindowPixelHeight();
    const bool resized = width != oldWidth || height != oldHeight;
    GameAreaEdgeGump::RecreateAll();
    if (CPlayerMobile* p = CObjectManager::player) p->UpdateDrawZ();
    // The centre lies 5 pixels above the middle: a play area of 800 by 600 gives (400, 295).
    TransCircle::instance().SetCenter(width / 2, height / 2 - 5);
    if (mainWindowState().fullScreen) {
        if (!config().FullScreen) return;
        SetWindowedMode();
        CApp::readConfig("zq.cfg", true);
        SetFullScreen();
        DrawManager::InvalidateAll();
        GameAreaEdgeGump::RecreateAll();
        return;
    }
    CGumpManager::CreateGumpDC();
    // The window is changed only when the play area's size is new, so an unchanged size leaves it
    // where the player put it.
    if (resized) SetMainWindowRect(0, 0, width, height);
    DrawManager::InvalidateAll();
}

void HandleAreaChange(const PacketView& message)
{
    MessageReader r(message);
    // Three values are read only to reach the area behind them.
    r.u16();
    r.u16();
    r.u16();
    uint8_t area = r.u8();
    MapManager::AreaBounds bounds;
    bounds.x = r.u16();
    bounds.y = r.u16();
    bounds.width = r.u16();
    bounds.height = r.u16();
    if (tooShort(r, "HandleAreaChange")) return;
    MapManager::areaBounds = bounds;
    // This message brings no position to use, so -1 is passed for all three coordinates and only
    // the area is given.
    MapManager::SetPosition(-1, -1, -1, area);
    theApp().setWorldEntered(true);
}

// Sends the same answer that HandleCharacterConfirmed sends unasked on entering the world.
void HandleVersionQuery(const PacketView&)
{
    PacketStorage<64> version;
    BuildVersion(version, kClientVersionText);
    sendToCurrentConnection(version);
}

void HandleVersionCheck(const PacketView& message)
{
    MessageReader r(message);
    uint32_t value = r.u32();
    if (tooShort(r, "HandleVersionCheck")) return;
    PacketStorage<64> answer;
    // The server's value goes back unchanged beside the version text.
    BuildVersionCheckAnswer(answer, value, kClientVersionText);
    sendToCurrentConnection(answer);
}

namespace {

// A zero-terminated 8-bit field widened to UTF-16, at most `keep` characters.
std::u16string wideField(const uint8_t* field, size_t n, size_t keep)
{
    std::string narrow = fieldText(field, n, keep);
    std::u16string out;
    // The loop variable is unsigned so that bytes from 0x80 up keep their value: 0xE9 becomes
    // 0x00E9 and not 0xFFE9.
    for (unsigned char ch : narrow) out.push_back(static_cast<char16_t>(ch));
    return out;
}

void HandleHelpMail(MessageReader& r)
{
    const uint8_t* address = r.bytes(32);
    const uint8_t* name = r.bytes(32);
    const uint8_t* subject = r.bytes(32);
    if (tooShort(r, "HandleGeneral")) return;
    // The text has no length of its own: it is whatever follows the three 32-byte fields. It may
    // be empty, and it is cut to 127 characters.
    uint32_t rest = r.remaining();
    const uint8_t* text = r.bytes(rest);
    if (!L().helpMail) return;
    L().helpMail(wideField(address, 32, 31), wideField(name, 32, 31), wideField(subject, 32, 31),
                 wideField(text, rest, 127));
}

}  // namespace

void HandleGeneral(const PacketView& message)
{
    MessageReader r(message);
    uint16_t sub = r.u16();
    if (tooShort(r, "HandleGeneral")) return;
    CPlayerMobile* p = CObjectManager::player;
    if (sub == 1) {
        // All keys are read before the first one is set, so a short message leaves the player's
        // keys as they were.
        uint32_t keys[kWalkKeySlots];
        for (uint32_t& k : keys) k = r.u32();
        if (tooShort(r, "HandleGeneral") || !p) return;
        for (int i = 0; i < kWalkKeySlots; ++i) p->SetWalkKey(keys[i], i);
    } else if (sub == 2) {
        uint32_t key = r.u32();
        if (tooShort(r, "HandleGeneral") || !p) return;
        p->AddWalkKey(key);
    } else if (sub == 3) {
        HandleHelpMail(r);
    }
}

// Each id appears once, so the order of these lines does not matter.
void InstallLoginHandlers()
{
    installPacketHandler(0x82, HandleLoginDenied);
    installPacketHandler(0xA8, HandleServerList);
    installPacketHandler(0x81, HandleFirstCharacterList);
    installPacketHandler(0xA9, HandleCharacterList);
    installPacketHandler(0x86, HandleCharacterListAfterDelete);
    installPacketHandler(0x85, HandleDeleteRefused);
    installPacketHandler(0x8C, HandleGameServer);
    installPacketHandler(0x53, HandleLoginError);
    installPacketHandler(0x1B, HandleCharacterConfirmed);
    installPacketHandler(0x55, HandleLoginComplete);
    installPacketHandler(0x76, HandleAreaChange);
    installPacketHandler(0xBD, HandleVersionQuery);
    installPacketHandler(0xBE, HandleVersionCheck);
    installPacketHandler(0xBF, HandleGeneral);
}
