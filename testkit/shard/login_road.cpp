#include "shard/login_road.h"

#include "datagen/demo_creation.h"
#include "datagen/demo_world.h"
#include "shard/world_fill.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace shard {

namespace {

Step simple(Step::Kind kind)
{
    Step s;
    s.kind = kind;
    return s;
}

Step expect(uint8_t id)
{
    Step s;
    s.kind = Step::Expect;
    s.id = id;
    return s;
}

Step send(const Bytes& message)
{
    Step s;
    s.kind = Step::Send;
    s.bytes = message;
    return s;
}

// The text of a fixed field: up to its first zero, never past the field.
std::string field(const Bytes& m, size_t at, size_t n)
{
    std::string out;
    for (size_t i = at; i < at + n && i < m.size() && m[i] != 0; ++i) out.push_back(static_cast<char>(m[i]));
    return out;
}

std::string lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The account's characters: its own that were not deleted, then those made in this run. The
// caller holds the mutex.
std::vector<CharacterSlot> charactersHeld(const std::vector<std::string>& own, CreatedCharacters& created,
                                          const std::string& account)
{
    std::vector<CharacterSlot> slots;
    const std::set<std::string>& deleted = created.deletedByAccount[account];
    for (const std::string& c : own)
        if (slots.size() < 5 && !deleted.count(lowered(c))) slots.push_back(CharacterSlot{c, ""});
    for (const MadeCharacter& c : created.byAccount[account])
        if (slots.size() < 5) slots.push_back(CharacterSlot{c.name, ""});
    return slots;
}

std::vector<CharacterSlot> charactersOf(const std::vector<std::string>& own, CreatedCharacters& created,
                                        const std::string& account)
{
    std::lock_guard<std::mutex> lock(created.mutex);
    return charactersHeld(own, created, account);
}

void tell(const LoginRoadPlan& plan, const std::string& line)
{
    if (plan.tell) plan.tell(line);
}

// The account's own characters (those of its book entry, or the plan's without a book; a refusal
// account has the plan's).
std::vector<std::string> ownCharacters(const LoginRoadPlan& plan, const std::string& account)
{
    if (plan.accounts && askedRefusal(account).kind == AskedRefusal::None) {
        const datagen::ShardAccount* a = datagen::findShardAccount(*plan.accounts, account);
        return a ? a->characters : std::vector<std::string>{};
    }
    std::vector<std::string> names;
    for (const CharacterSlot& c : plan.characters) names.push_back(c.name);
    return names;
}

// 0x83: the password (30 bytes), the slot. The character in the slot of the account's list goes for
// the run and the list comes again (0x86); a slot that holds none, or a password that is not the
// character's (the demo's characters have none), is refused (0x85).
Bytes deleteCharacter(const LoginRoadPlan& plan, const std::string& account, const Bytes& m)
{
    FieldReader r(m);
    const std::string password = r.fixedText(30);
    const uint32_t slot = r.u32();
    constexpr uint8_t kBadPassword = 0, kNoSuchCharacter = 1;
    if (!r.ok()) return deleteRefused(kNoSuchCharacter);
    CreatedCharacters& created = *plan.created;
    const std::vector<std::string> own = ownCharacters(plan, account);
    std::lock_guard<std::mutex> lock(created.mutex);
    std::vector<CharacterSlot> slots = charactersHeld(own, created, account);
    if (slot >= slots.size()) {
        tell(plan, "game server: '" + account + "' asked to delete slot " + std::to_string(slot) +
                       ", which holds no character: refused");
        return deleteRefused(kNoSuchCharacter);
    }
    if (password != slots[slot].password) {
        tell(plan, "game server: '" + account + "' gave a wrong password to delete '" + slots[slot].name + "': refused");
        return deleteRefused(kBadPassword);
    }
    tell(plan, "game server: '" + account + "' deleted the character '" + slots[slot].name + "'");
    plan.kept->forget(account, slots[slot].name);
    const std::string name = lowered(slots[slot].name);
    std::vector<MadeCharacter>& made = created.byAccount[account];
    auto it = std::find_if(made.begin(), made.end(), [&](const MadeCharacter& c) { return lowered(c.name) == name; });
    if (it != made.end()) made.erase(it);
    else created.deletedByAccount[account].insert(name);
    return characterListAfterDelete(charactersHeld(own, created, account));
}

// The account book's answer to a log-in: nothing more to send when it lets the client in (or
// the game log-in's character list), else the refusal that ends the road.
Step checkAccount(const LoginRoadPlan& plan, bool gameServer, std::shared_ptr<std::string> accountSeen)
{
    Step s;
    s.kind = Step::Answer;
    auto book = plan.accounts;
    auto created = plan.created;
    s.answer = [plan, book, gameServer, created, accountSeen](const Bytes& received, bool& ends) {
        std::string name, password;
        const datagen::ShardAccount* account = nullptr;
        const bool read = loginCredentials(received, name, password);
        const AskedRefusal refusal = read ? askedRefusal(name) : AskedRefusal{};
        const std::string side = gameServer ? "game server: " : "login server: ";
        if (refusal.kind == AskedRefusal::LoginDenied) {
            ends = true;
            tell(plan, side + "log-in of '" + name + "' refused as it asks (0x82 reason " +
                           std::to_string(refusal.code) + ")");
            return std::vector<Bytes>{loginDenied(refusal.code)};
        }
        if (accountSeen) *accountSeen = name;
        if (refusal.kind != AskedRefusal::None) {
            tell(plan, side + "log-in of '" + name + "' let in (it asks for a refusal later on)");
            if (!gameServer) return std::vector<Bytes>{};
            return std::vector<Bytes>{characterList(charactersOf(ownCharacters(plan, name), *created, name), demoStartCityEntries())};
        }
        if (read) account = datagen::findShardAccount(*book, name);
        if (!account || !account->accepts(password)) {
            ends = true;
            tell(plan, side + "log-in of '" + name + "' refused: " +
                           (account ? "wrong password" : "no such account"));
            return std::vector<Bytes>{loginDenied(0)};
        }
        tell(plan, side + "log-in of '" + name + "' accepted");
        if (!gameServer) return std::vector<Bytes>{};
        return std::vector<Bytes>{characterList(charactersOf(account->characters, *created, name), demoStartCityEntries())};
    };
    return s;
}

// The server choice (0xA0) answered with the game server's address (0x8C), or, for an account
// that asks for the full server, with address 0, after which the client leaves.
Step serverAddressFor(const LoginRoadPlan& plan, std::shared_ptr<std::string> accountSeen)
{
    Step s;
    s.kind = Step::Answer;
    s.answer = [plan, accountSeen](const Bytes&, bool& ends) {
        if (askedRefusal(*accountSeen).kind == AskedRefusal::ServerFull) {
            ends = true;
            tell(plan, "login server: '" + *accountSeen + "' told the shard is full, as it asks");
            return std::vector<Bytes>{gameServerAddress(0, 0, 0)};
        }
        return std::vector<Bytes>{gameServerAddress(plan.gameAddress, plan.gamePort, plan.key)};
    };
    return s;
}

// The world entry (0x1B) of the character played: where it left the world when its world is kept,
// else a character made in this run at its start city and any other at the demo's usual spot; a
// character made in this run with its body.
Bytes worldEntryOf(const LoginRoadPlan& plan, const MadeCharacter* made, const std::optional<WorldPlayer>& kept)
{
    namespace w = datagen::demoworld;
    CharacterConfirm c;
    c.serial = plan.playerSerial;
    c.x = static_cast<uint16_t>(made ? made->x : w::kStandX);
    c.y = static_cast<uint16_t>(made ? made->y : w::kStandY);
    c.z = static_cast<int16_t>(made ? made->z : w::kStandZ);
    if (kept) {
        const WorldPlayer& p = *kept;
        c.x = static_cast<uint16_t>(p.x);
        c.y = static_cast<uint16_t>(p.y);
        c.z = static_cast<int16_t>(p.z);
        c.direction = static_cast<uint8_t>(p.facing & 7);
    }
    if (made) c.body = made->body();
    return characterConfirmed(c);
}

// The login error of a play request for a character the account does not hold (one deleted, or a
// name it never had), as a game server refuses it: the client drops the row from its list.
constexpr uint8_t kCharacterGone = 1;

// The client plays a character (0x5D) or makes one (0x00): a name the shard's rules refuse gets its
// login error and the client may try again; a character it takes joins the account for the run,
// with what the request chose, and enters the world (0x1B) where its start city stands.
Step playOrCreate(const LoginRoadPlan& plan, std::shared_ptr<std::string> accountSeen)
{
    Step s;
    s.kind = Step::Converse;
    auto created = plan.created;
    s.converse = [plan, created, accountSeen](const Bytes& m, bool& done) {
        const std::string account = accountSeen ? *accountSeen : std::string();
        if (m.empty()) {
            done = true;
            return std::vector<Bytes>{};
        }
        if (m[0] == 0x5D) {
            // A refusal account's play request gets the log-in error it asks for; the list stays.
            const AskedRefusal refusal = askedRefusal(account);
            if (refusal.kind == AskedRefusal::LoginError) {
                tell(plan, "game server: '" + account + "' refused its play request as it asks (0x53 code " +
                               std::to_string(refusal.code) + ")");
                return std::vector<Bytes>{loginError(refusal.code)};
            }
            const std::string name = field(m, 5, 30);
            const std::vector<std::string> own = ownCharacters(plan, account);
            std::lock_guard<std::mutex> lock(created->mutex);
            // Only a character the account holds enters the world (not one deleted, nor a name it
            // never had): any other is refused as gone, and the list stays.
            const std::vector<CharacterSlot> held = charactersHeld(own, *created, account);
            if (std::none_of(held.begin(), held.end(), [&](const CharacterSlot& c) { return lowered(c.name) == lowered(name); })) {
                tell(plan, "game server: '" + account + "' asked to play '" + name +
                               "', which is not a character of the account: refused (0x53 code 1)");
                return std::vector<Bytes>{loginError(kCharacterGone)};
            }
            done = true;
            const Bytes entry = worldEntryOf(plan, created->find(account, name), plan.kept->player(account, name));
            tell(plan, "game server: '" + account + "' entered the world as '" + name + "'");
            return std::vector<Bytes>{entry};
        }
        if (m[0] == 0x83) return std::vector<Bytes>{deleteCharacter(plan, account, m)};
        MadeCharacter made;
        if (m[0] != 0x00 || !readCreateRequest(m, made)) return std::vector<Bytes>{};
        const std::vector<std::string> own = ownCharacters(plan, account);
        std::lock_guard<std::mutex> lock(created->mutex);
        std::vector<std::string> names;
        for (const CharacterSlot& c : charactersHeld(own, *created, account)) names.push_back(c.name);
        std::vector<MadeCharacter>& ours = created->byAccount[account];
        if (uint8_t code = refusedCharacterName(made.name, names)) {
            tell(plan, "game server: '" + account + "' may not make a character named '" + made.name +
                           "' (0x53 code " + std::to_string(code) + ")");
            return std::vector<Bytes>{loginError(code)};
        }
        const IslandSpot spot = startCitySpot(made.startCity);
        made.x = spot.x;
        made.y = spot.y;
        made.z = spot.z;
        ours.push_back(made);
        tell(plan, "game server: '" + account + "' made the character '" + made.name + "' (start city " +
                       std::to_string(made.startCity) + ", at " + std::to_string(made.x) + "," +
                       std::to_string(made.y) + "," + std::to_string(made.z) + ") and entered the world with it");
        done = true;
        return std::vector<Bytes>{worldEntryOf(plan, &ours.back(), plan.kept->player(account, made.name))};
    };
    return s;
}

// The serving road's scenario waits for the player at every step.
Scenario waitingAsPlanned(Scenario sc, const LoginRoadPlan& plan)
{
    if (plan.waitForever)
        for (Step& s : sc.steps) s.timeoutMs = kWaitForever;
    return sc;
}

}  // namespace

AskedRefusal askedRefusal(const std::string& account)
{
    const std::string name = lowered(account);
    const std::string prefix = "refuse-";
    AskedRefusal out;
    if (name.compare(0, prefix.size(), prefix) != 0) return out;
    const std::string what = name.substr(prefix.size());
    if (what == "full") {
        out.kind = AskedRefusal::ServerFull;
        return out;
    }
    unsigned code = 0;
    char tail = 0;
    int id = 0;
    if (std::sscanf(what.c_str(), "%d-%u%c", &id, &code, &tail) != 2 || code > 255 || (id != 82 && id != 53))
        return out;
    out.kind = id == 82 ? AskedRefusal::LoginDenied : AskedRefusal::LoginError;
    out.code = static_cast<uint8_t>(code);
    return out;
}

const MadeCharacter* CreatedCharacters::find(const std::string& account, const std::string& name) const
{
    auto it = byAccount.find(account);
    if (it == byAccount.end()) return nullptr;
    for (const MadeCharacter& c : it->second)
        if (c.name.size() == name.size() &&
            std::equal(c.name.begin(), c.name.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &c;
    return nullptr;
}

bool readCreateRequest(const Bytes& m, MadeCharacter& out)
{
    if (m.size() < 104 || m[0] != 0x00) return false;
    FieldReader r(m, 10);
    out.name = r.fixedText(30);
    r.fixedText(30);  // the language
    out.sex = r.u8() ? 1 : 0;
    out.strength = r.u8();
    out.dexterity = r.u8();
    out.intelligence = r.u8();
    for (int i = 0; i < 3; ++i) {
        out.skill[i] = r.u8();
        out.skillValue[i] = r.u8();
    }
    out.skinHue = r.u16();
    out.hairItem = r.u16();
    out.hairHue = r.u16();
    out.facialHairItem = r.u16();
    out.facialHairHue = r.u16();
    r.u8();  // the shard
    out.startCity = r.u8();
    r.u32();  // the slot
    r.u32();  // the client's address
    out.shirtHue = r.u16();
    out.pantsHue = r.u16();
    return r.ok() && !out.name.empty();
}

IslandSpot startCitySpot(uint8_t value)
{
    namespace w = datagen::demoworld;
    // Each city starts in the direction its pin stands from the island's middle on the client's
    // start map (north up; a pin further out, a spot further out), on open ground clear of the
    // houses, the stair, the fire and the village's things; each stands at its land's height.
    static const int kSpots[][2] = {
        {-11, -7},  // Aldermoor, west-north-west, on the beach by the moor
        {0, -10},   // Bracken, north
        {-10, -4},  // Cinderfall, west-north-west, past the cottage
        {11, -6},   // Dovecote, the harbour, east-north-east by the shore
        {-4, 7},    // Emberwick, south-south-west
        {6, 1},     // Fallowmere, east
        {-6, 11},   // Greywater, south-south-west, further out
        {-12, 1},   // Hollowden, west
        {3, -11},   // Ivyford, north-north-east
    };
    const int* spot = kSpots[value < std::size(kSpots) ? value : 0];
    const int x = w::kCentreX + spot[0], y = w::kCentreY + spot[1];
    return IslandSpot{x, y, datagen::demoMapCell(x, y).z};
}

std::vector<StartCityEntry> demoStartCityEntries()
{
    std::vector<StartCityEntry> out;
    for (const datagen::DemoStartCity& c : datagen::demoStartCities()) out.push_back({c.value, c.city, c.area});
    return out;
}

uint8_t refusedCharacterName(const std::string& name, const std::vector<std::string>& existing)
{
    for (const std::string& e : existing)
        if (e.size() == name.size() &&
            std::equal(e.begin(), e.end(), name.begin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
            return 2;
    if (name.size() < 2 || name.size() > 16 || name.front() == ' ' || name.back() == ' ') return 4;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == ' ' && name[i + 1] == ' ') return 4;
        if (c != ' ' && !std::isalpha(c)) return 4;
    }
    return 0;
}

bool loginCredentials(const Bytes& m, std::string& account, std::string& password)
{
    if (!m.empty() && m[0] == 0x80 && m.size() >= 61) {
        account = field(m, 1, 30);
        password = field(m, 31, 30);
        return true;
    }
    if (!m.empty() && m[0] == 0x91 && m.size() >= 65) {
        account = field(m, 5, 30);
        password = field(m, 35, 30);
        return true;
    }
    return false;
}

Scenario loginServerScenario(const LoginRoadPlan& plan)
{
    Scenario sc;
    sc.ignored.insert(0xA4);  // the hardware profile, when the client's changed
    sc.steps = {simple(Step::Accept), simple(Step::Seed), simple(Step::Login), expect(0x80)};
    auto accountSeen = std::make_shared<std::string>();
    if (plan.accounts) sc.steps.push_back(checkAccount(plan, false, accountSeen));
    ShardListEntry entry;
    entry.index = plan.shardIndex;
    entry.name = plan.shardName;
    entry.address = plan.gameAddress;
    sc.steps.push_back(send(gameServerList(1, {entry})));
    // The player picks the shard, or may go back to the main menu from the shard list.
    sc.steps.push_back(expect(0xA0));
    sc.steps.back().leftHere = "at the shard list";
    if (plan.accounts) sc.steps.push_back(serverAddressFor(plan, accountSeen));
    else sc.steps.push_back(send(gameServerAddress(plan.gameAddress, plan.gamePort, plan.key)));
    Step close = simple(Step::WaitClose);
    close.timeoutMs = plan.closeTimeoutMs;
    sc.steps.push_back(close);
    return waitingAsPlanned(sc, plan);
}

Scenario gameServerScenario(const LoginRoadPlan& plan)
{
    namespace w = datagen::demoworld;
    Scenario sc;
    // What the client sends on entering the world besides the version: tips, messenger, status.
    sc.ignored.insert({0xA7, 0xBB, 0x34});
    Step seed = simple(Step::Seed);
    seed.value = plan.key;
    seed.checkValue = true;
    sc.steps = {simple(Step::Accept), seed, simple(Step::Game), expect(0x91)};
    auto accountSeen = std::make_shared<std::string>();
    if (plan.accounts) sc.steps.push_back(checkAccount(plan, true, accountSeen));
    else sc.steps.push_back(send(characterList(plan.characters, demoStartCityEntries())));
    // Its last answer is the world entry; a player may also go back to the main menu (or quit) at
    // the character list.
    sc.steps.push_back(playOrCreate(plan, accountSeen));
    sc.steps.back().leftHere = "at the character list";
    MessageWriter keys(0xBF);
    keys.u16(1);
    for (uint32_t k : plan.walkKeys) keys.u32(k);
    sc.steps.push_back(send(keys.finish()));
    sc.steps.push_back(send(loginComplete()));
    // The shard offers chat (world_chat plays it): the feature bits' bit 0 turns the paperdoll's
    // Chat button on.
    sc.steps.push_back(send(serverFeature(kChatFeature)));
    sc.steps.push_back(expect(0xBD));
    // Then the demo world plays until the client leaves, as the character the client played: it
    // sends what the player sees first (world_view.cpp).
    Step world = simple(Step::Play);
    world.timeoutMs = plan.closeTimeoutMs;
    DemoPlayerPlan player;
    player.serial = plan.playerSerial;
    player.x = w::kStandX;
    player.y = w::kStandY;
    player.z = w::kStandZ;
    player.walkKeys.assign(std::begin(plan.walkKeys), std::end(plan.walkKeys));
    player.skyTurnMs = plan.skyTurnMs;
    auto created = plan.created;
    auto keeping = plan.kept;
    const auto tellPlan = plan.tell;
    world.world = [player, created, keeping, accountSeen, tellPlan](const std::vector<Bytes>& received) {
        DemoPlayerPlan played = player;
        noteWorldEntryRequests(played, received);
        // The character played (0x5D) or made (0x00) last.
        for (auto m = received.rbegin(); m != received.rend(); ++m) {
            std::string name;
            if (m->size() >= 35 && (*m)[0] == 0x5D) name = field(*m, 5, 30);
            else if (m->size() >= 40 && (*m)[0] == 0x00) name = field(*m, 10, 30);
            else continue;
            if (!name.empty()) played.name = name;
            break;
        }
        // A character made in this run is played as it was made, where its start city stands.
        const std::string account = accountSeen ? *accountSeen : std::string();
        std::unique_lock<std::mutex> lock(created->mutex);
        if (const MadeCharacter* made = created->find(account, played.name)) {
            played.made = *made;
            played.x = made->x;
            played.y = made->y;
            played.z = made->z;
        }
        lock.unlock();
        // A character whose world is kept plays on where it left it, in the world it left.
        const KeptWorld kept = keeping->find(account, played.name);
        if (kept.character) {
            const WorldPlayer& p = kept.character->player;
            played.x = p.x;
            played.y = p.y;
            played.z = p.z;
            played.facing = p.facing;
        }
        std::unique_ptr<WorldSession> session = demoWorldSession(played, kept);
        const std::string name = played.name;
        session->left = [keeping, account, name, tellPlan](const WorldState& s) {
            keeping->keep(account, name, s);
            if (tellPlan)
                tellPlan("game server: '" + account + "' left the world as '" + name + "' at " +
                         std::to_string(s.player.x) + "," + std::to_string(s.player.y) + "," +
                         std::to_string(s.player.z) + "; its world is kept for the run");
        };
        // The serving shard's log shows the first request of each kind the world leaves unanswered.
        if (tellPlan)
            session->tellIgnored = [tellPlan](const std::string& line) {
                tellPlan("game server: left unanswered (said once for its kind): " + line);
            };
        return session;
    };
    sc.steps.push_back(world);
    return waitingAsPlanned(sc, plan);
}

}  // namespace shard
