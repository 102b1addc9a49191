// The log-in road as two servers play it: the login server (the account log-in 0x80 answered by
// the game-server list 0xA8, the server choice 0xA0 by the game server's address 0x8C) and the
// game server (the key as the seed, the game log-in 0x91 answered by the character list 0xA9, the
// play request 0x5D by the world entry 0x1B (for a character the account holds; any other name is
// refused as gone, 0x53 code 1), the walk keys, the log-in complete 0x55, the version
// answer and the demo island's fill, then the demo world played for the character until the client
// leaves, world_session.h).
#pragma once

#include "datagen/shard_accounts.h"

#include <functional>
#include "shard/login_messages.h"
#include "shard/test_shard.h"
#include "shard/world_session.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace shard {

// The characters made in a run, by account: each as its create request chose it; and the names of
// the account's own characters deleted in the run (gone from its lists until the shard stops).
struct CreatedCharacters {
    std::mutex mutex;
    std::map<std::string, std::vector<MadeCharacter>> byAccount;
    std::map<std::string, std::set<std::string>> deletedByAccount;  // names in lower case
    // The one of the account with the name (case ignored), or null.
    const MadeCharacter* find(const std::string& account, const std::string& name) const;
};

// A refusal of the log-in road that a maintainer asks for with the account name (any password), so
// that each box the client shows for one can be seen: "refuse-82-N" the login server's log-in
// denial 0x82 with reason N; "refuse-full" the full server's 0x8C (address 0) after the server is
// chosen; "refuse-53-N" the game server's log-in error 0x53 with code N in answer to the play
// request, after the list of the account's one character.
struct AskedRefusal {
    enum Kind { None, LoginDenied, ServerFull, LoginError } kind = None;
    uint8_t code = 0;
};
AskedRefusal askedRefusal(const std::string& account);

// Reads a create request (0x00, 104 bytes; a hue of the request is the hue number + 1, as the
// client sends it, and is kept so); false for one too short or without a name.
bool readCreateRequest(const Bytes& message, MadeCharacter& out);
// The place of a start city on the demo island: nine spots on open ground around the village, one
// per entry of the list the game server sends (a value past them takes the first), each in the
// direction of its city's pin on the client's start map from the island's middle.
struct IslandSpot {
    int x = 0, y = 0, z = 0;
};
IslandSpot startCitySpot(uint8_t value);


// The start cities the game server lists: the demo's, one for each city of the client's map.
std::vector<StartCityEntry> demoStartCityEntries();
// The shard's own name rules for a new character: 2 to 16 letters, single spaces between words,
// and no name the account already has. The login error code of a refusal (2 for a name the
// account has, 4 for one the rules refuse), 0 when the name is taken.
uint8_t refusedCharacterName(const std::string& name, const std::vector<std::string>& existing);

struct LoginRoadPlan {
    std::string shardName = "Demo Shard";
    uint16_t shardIndex = 0;
    uint32_t gameAddress = 0x7F000001;  // 127.0.0.1
    uint16_t gamePort = 0;
    uint32_t key = 0x5EED1234;
    std::vector<CharacterSlot> characters{{"Wanderer", ""}};
    uint32_t playerSerial = 0x00000011;
    uint32_t walkKeys[5] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005};
    // How long the login server waits for the client to leave, and the game server's world for the
    // client's next message (kWaitForever: as long as it likes).
    uint32_t closeTimeoutMs = 10000;
    // Every step waits for the client for as long as it likes, however long it stays on a screen
    // (the serving shard's road); closeTimeoutMs is then not used.
    bool waitForever = false;
    // The accounts let in (null: any account and password, with `characters`). With a book, an
    // account log-in (0x80) or game log-in (0x91) whose account or password it does not hold is
    // refused with 0x82 reason 0, and the game server lists the account's own characters.
    std::shared_ptr<const std::vector<datagen::ShardAccount>> accounts;
    // The characters made with 0x00 in this run, by account ("" without a book): the character lists
    // show them after the account's own, and the world is entered with the one just made. A delete
    // request (0x83) at the character list takes a character of the account away for the run: the
    // list comes again without it (0x86), or a refusal (0x85: 1 for a slot that holds none, 0 for a
    // password that is not the character's).
    std::shared_ptr<CreatedCharacters> created = std::make_shared<CreatedCharacters>();
    // What the players changed in the world, kept for the run (world_session.h, KeptWorlds): each
    // character enters its world as it left it (the world entry at its place), a deleted
    // character's world goes with it, and the notice board is every character's.
    std::shared_ptr<KeptWorlds> kept = std::make_shared<KeptWorlds>();
    // Told one line for each step of a player's session on the shard: each log-in (refused or
    // not), each character made, deleted or played into the world. Called from the servers'
    // threads; empty: nothing is told.
    std::function<void(const std::string& line)> tell;
    // How long each phase of the demo world's day lasts (DemoPlayerPlan::skyTurnMs; 0: the sky stands).
    uint32_t skyTurnMs = 0;
};

// The account and password a 0x80 (account log-in) or 0x91 (game log-in) carries.
bool loginCredentials(const Bytes& message, std::string& account, std::string& password);

// The login server's side, from the accept to the client's close after the address message.
Scenario loginServerScenario(const LoginRoadPlan& plan);
// The game server's side, from the accept (the seed must be the plan's key) to the client's close.
Scenario gameServerScenario(const LoginRoadPlan& plan);

}  // namespace shard
