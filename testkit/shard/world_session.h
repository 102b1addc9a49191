// The serving shard's game world: a session that plays the demo island for one client from its
// world entry for as long as it stays. The session answers each client message through a table of
// one handler per message id; each part of the world installs its handlers, and the world's state
// (the player, the objects and the villagers with their places and answers) lives in the session,
// so a later message sees what an earlier one changed; the serving shard keeps it when the player
// leaves, for the character's next entry (KeptWorlds).
//
// Giving the demo world a new answer: write the part in a file of its own (world_<part>.cpp) with
// an install function that puts its handlers into the table (`WorldSession::answer`), declare the
// function below, call it from installDemoAnswers (world_session.cpp), and keep what the part
// changes in WorldState (a field or a table of its own there). Handlers read the client's message
// with FieldReader, which never reads past its end: a message that is too short gets a note and no
// answer. They write their answers with the writers of world_messages.h, speech_messages.h and
// login_messages.h (or new ones beside them) and hand them to `WorldSession::send`.
#pragma once

#include "datagen/demo_world.h"
#include "shard/shard_protocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace shard {

class WorldSession;

// A client message read field by field (big-endian); a read past the end gives zeros and clears ok().
class FieldReader {
public:
    explicit FieldReader(const Bytes& message, size_t start = 1) : m_message(message), m_at(start) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    // n bytes of text up to their first zero.
    std::string fixedText(size_t n);
    // Text up to a zero byte or the message's end.
    std::string text();
    // Big-endian UTF-16 up to a zero unit or the message's end.
    std::u16string unicodeText();
    size_t remaining() const { return m_at < m_message.size() ? m_message.size() - m_at : 0; }
    bool ok() const { return m_ok; }

private:
    bool take(size_t n);
    const Bytes& m_message;
    size_t m_at;
    bool m_ok = true;
};

// What a double-click (0x06) on a thing answers.
enum class UseAnswer {
    Nothing,
    OpenContainer,  // 0x24 with the thing's gump, then its contents (0x3C)
    Paperdoll,      // 0x88 with its name and title
    Message,        // `useText` told the player in a system line
    Emote,          // `useText` as its emote
    Numbered,       // the numbered text `useNumber` (0xC1) in a system line
    Board,          // the bulletin board opens (0x71) with its messages (0x3C): world_boards.cpp
    CourseMap,      // the map item's course window (0x90) with the pins kept for it (0x56)
    Book,           // its book opened (world_books.cpp): a spellbook's spells, a book's header and pages
    Shop,           // the vendor's buy window (world_shop.cpp): its goods (0x3C), their prices (0x74), 0x24
    // The village's things (village_*.cpp):
    Ring,           // the bell rings: a sequence (0x7B) of its shimmer (0xC0) and its sound (0x54), thrice
    Sign,           // its sign (0x8B) with `useText`
    Dye,            // the hue picker (0x95); the hue chosen dyes the player's tunic
    PlaceHouse,     // a house deed: the placement target of its hut (0x99)
    Lamp,           // a lamp the player carries: lit and put out (the player's personal light, 0x4E)
};

// One thing of the world: an item or a mobile.
struct WorldThing {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t amount = 1;
    std::string name;  // what a single click (0x09) shows
    int x = 0, y = 0, z = 0;
    uint32_t container = 0;  // an item inside (or worn by) another thing; 0 on the ground
    uint8_t layer = 0;       // worn by the container (a mobile or the player) on this layer; 0: inside it
    uint16_t containerX = 0, containerY = 0;
    bool mobile = false;
    // How it comes into view (world_view.cpp): a mobile's facing, or an item's light when `lit` (the
    // direction byte of 0x1A); its status flags and a mobile's notoriety.
    uint8_t facing = 0;
    bool lit = false;
    uint8_t flags = 0;
    uint8_t notoriety = 1;
    UseAnswer use = UseAnswer::Nothing;
    std::string useText;
    uint32_t useNumber = 0;
    uint16_t gump = 0;  // the container's gump
    // A villager hears speech within `hearing` tiles and answers it: with the reply of the first
    // keyword the speech holds (case ignored; "%s" in a reply is the speaker's name), else, when no
    // villager who hears it knows a word of it (wordsAnswered), with `otherwise` (no answer when
    // empty). Emotes get no answer. 0: it does not listen.
    int hearing = 0;
    std::vector<std::pair<std::string, std::string>> replies;
    std::string otherwise;
    uint8_t replyType = 0;  // 0 speech, 2 emote
    uint16_t replyHue = 0x03B2;
    // Speech that holds `comeWord` makes the mobile walk, after its answer, `comeSteps` tiles east
    // (one move, 0x77, per tile).
    std::string comeWord;
    int comeSteps = 0;
    // Speech that holds "menu" makes the villager ask its goods menu (world_menus.cpp), "directions"
    // its directions and "quest" its quest (world_guide.cpp), instead of answering.
    bool offersMenu = false;
    // A vendor's shop container or goods in one: the player cannot lift it; `price` is what one
    // piece of the goods costs.
    bool forSale = false;
    uint32_t price = 0;
    // A mobile's hits, as its status tells them; an attack takes some (world_combat.cpp).
    uint16_t hits = 20, maxHits = 25;
    // A mobile the player may name (world_actions.cpp): until the player has, its status (0x11)
    // allows the rename, which opens the name field on its health bar; a rename (0x75) with a
    // name the shard's rules take gives it that name.
    bool renamable = false;
    bool named = false;
    // What the villager also does, after its answer, for speech that holds a word: the act of that
    // name (village_folk.cpp: "bow", "wave", "ask-name", "web-guide", "version", "time", "fetch").
    std::vector<std::pair<std::string, std::string>> acts;
};

// What a thing that has no use answer of its own does by its kind: every lamp (the demo's lamp
// graphic) is a Lamp, however it came into the world (the fill's, one bought or traded); anything
// else Nothing.
UseAnswer useOfKind(const WorldThing& thing);

// What a target request's answer (0x6C) named: a place, an object, or nothing when cancelled.
struct TargetPick {
    uint8_t type = 0;
    uint32_t id = 0, serial = 0;
    int x = 0, y = 0, z = 0;
    uint16_t graphic = 0;
    bool cancelled = false;
};

struct WorldPlayer {
    uint32_t serial = 0;
    uint16_t body = 400;
    uint16_t hue = 0;  // the skin's
    std::string name;
    int x = 0, y = 0, z = 0, facing = 0;
    // The full status the status window shows (0x11 with its extended part).
    uint8_t sex = 0;
    uint16_t strength = 45, dexterity = 30, intelligence = 25;
    uint16_t hits = 38, maxHits = 45, mana = 20, maxMana = 25, stamina = 30, maxStamina = 30;
    uint16_t armor = 6, weight = 38;
    bool war = false;
};

// One of the player's skills (numbered from 0, as the skills data numbers them).
struct WorldSkill {
    uint16_t value = 0, base = 0;  // tenths
    uint8_t lock = 0;              // 0 up, 1 down, 2 locked
    int uses = 0;                  // the player's uses of it this run (world_skills.cpp)
};

// A book of the demo world: its pages (each its lines), kept as the player writes them.
struct DemoBook {
    std::string title, author;
    bool writable = false;
    std::vector<std::vector<std::string>> pages;
};

// A message on the demo's bulletin board: an item inside the board, with what its summary and its
// body say. parent: the message it answers (0 for a thread's first message).
struct BoardPost {
    uint32_t serial = 0, parent = 0;
    std::string poster, subject, time;
    std::vector<std::string> lines;
};
struct WorldBoard {
    uint32_t serial = 0;
    std::string name;
    std::vector<BoardPost> posts;  // in the order they were posted
    uint32_t nextSerial = 0;
    int postsMade = 0;  // by the player, this run
    BoardPost* find(uint32_t serial);
};

// The demo world's state for one run.
struct WorldState {
    WorldPlayer player;
    std::map<uint32_t, WorldThing> things;
    uint32_t targetRequests = 0;  // the target requests sent so far (the last one's id)
    // The thing the player lifted (0x07) and has not dropped yet, out of `things` meanwhile.
    std::optional<WorldThing> held;
    uint32_t nextSerial = 0x40000600;  // for the part left behind when a pile is split
    // The secure trade open with a villager: its partner and the two trade containers (worn by the
    // player, as the client is told), 0 while none is open.
    struct Trade {
        uint32_t partner = 0;
        uint32_t own = 0;
        uint32_t theirs = 0;
        bool ownAccepted = false;
    } trade;
    std::map<int, WorldSkill> skills;  // the player's skills, by number
    std::u16string playerProfile;      // the player's biography, as last sent
    std::vector<std::string> tips;     // the tips the tip requests page through
    // The villager's goods menu under way: who asked, and the goods chosen (empty until the picker's
    // answer).
    struct Menu {
        uint32_t villager = 0;
        std::string chosen;
    } menu;
    WorldBoard board;                  // the bulletin board in the village and its messages
    uint32_t combatTarget = 0;         // the mobile the player attacks (0: none)
    // The place the quest pointer shows (world_guide.cpp), while it is shown.
    struct Pointer {
        bool shown = false;
        int x = 0, y = 0;
        std::string place;
    } pointer;
    // The courses of the map items, by serial: the pins (on the map picture) and whether the
    // player edits it now.
    struct Course {
        std::vector<std::pair<int16_t, int16_t>> pins;
        bool editing = false;
    };
    std::map<uint32_t, Course> courses;
    std::map<uint32_t, DemoBook> books;  // by the book item's serial
    // The vendor in the hall: its two shop containers (worn on layers 26 and 27: goods in stock and
    // single pieces) and what it buys of the player's things (by graphic: the price of one and the
    // name the sell list shows).
    struct Shop {
        uint32_t vendor = 0, stock = 0, pieces = 0;
        struct Buys {
            uint16_t graphic = 0;
            uint16_t price = 0;
            std::string name;
        };
        std::vector<Buys> buys;
        int purchases = 0, sales = 0;  // made this run
    } shop;
    // The things on the ground the client was told of and has not let go (world_view.cpp): sent to
    // it and within its update range since.
    std::set<uint32_t> inView;
    // The target requests waiting for their answers, by id: what the answer does (the answers of
    // the others are only noted).
    std::map<uint32_t, std::function<void(WorldSession&, const TargetPick&)>> awaitedTargets;
    // The village's own state (village_*.cpp): its sky, the area whose music plays, the prompts and
    // questions asked and not answered yet, and what the player made there.
    struct Village {
        uint32_t skyTurnMs = 0;           // how long a phase of the day lasts (0: the sky stands)
        bool skyStarted = false;
        uint64_t skyStartMs = 0, lastWeatherMs = 0;
        size_t phase = 0;                 // of kSkyPhases
        uint64_t phasesBegun = 0;         // since the day began: the round's phase is this modulo its count
        int area = -1;                    // of kMusicAreas, whose music was sent last
        struct Prompt {
            uint32_t id = 0, serial = 0;  // the prompt's id and the one it asks for
            bool unicode = false;
        };
        std::vector<Prompt> prompts;
        uint32_t nextPrompt = 1;
        uint32_t versionAsker = 0;        // the villager waiting for the client's version (0: none)
        uint32_t versionCheck = 0;        // the number the version check sent, echoed back
        std::string playerCalled;         // what the player told the guard its name is
        uint32_t house = 0;               // the hut the deed placed (0: none yet)
        bool lampLit = false;
    } village;
    // The thing with the serial, made (or found) with its graphic and name.
    WorldThing& add(uint32_t serial, uint16_t graphic, const std::string& name);
    // The thing with the serial, or null (the player is not one of the things).
    WorldThing* find(uint32_t serial);
    // The things inside (or worn by) the container, in serial order.
    std::vector<const WorldThing*> contentsOf(uint32_t container) const;
};

class WorldSession {
public:
    using Handler = std::function<void(WorldSession& session, const Bytes& message)>;

    explicit WorldSession(WorldState state);

    // Makes `handler` the answer to client messages with the id (replacing one installed before).
    void answer(uint8_t id, Handler handler);
    bool answers(uint8_t id) const { return static_cast<bool>(m_handlers[id]); }
    // Runs after the answer to every client message (a part that follows what others change).
    void follow(Handler follower);
    // What a part tells the client first, of what the world's state holds (the player's clothes,
    // what it sees): run by begin(), in the order the parts were installed, once the state is
    // complete (a kept world put back in place of the fresh one, world_keeping.cpp).
    using Action = std::function<void(WorldSession& session)>;
    void atStart(Action starter);
    void begin();
    // What a part puts right when the player leaves, however the play ends (the thing on the cursor
    // put back, a trade under way cancelled): run by leave(), which then hands the state as the
    // player left it to `left` (the serving road keeps it). The play calls it once, at its end.
    void atLeave(Action leaver);
    void leave();
    std::function<void(const WorldState& state)> left;
    // Runs at every turn of the shard's clock while the world plays (about ten a second), with the
    // clock's time in milliseconds: a part that acts on its own, as the demo's sky does.
    using Clockwork = std::function<void(WorldSession& session, uint64_t nowMs)>;
    void keepTime(Clockwork clockwork);
    bool keepsTime() const { return !m_clockwork.empty(); }
    // A turn of the clockwork: what it sends, after what was sent before and not taken yet.
    std::vector<Bytes> onTime(uint64_t nowMs);

    // One client message: the answers its handler sends (none for an id without one), after what
    // was sent before it and not taken yet.
    std::vector<Bytes> onClientMessage(const Bytes& message);
    // What was sent and not taken yet (the parts' first messages, before any client message).
    std::vector<Bytes> takeSent();
    // What was sent and not taken yet, for a part that follows what the others tell the client.
    const std::vector<Bytes>& pending() const { return m_out; }

    // From a handler: a message to the client, and a line for the transcript.
    void send(Bytes message);
    void note(const std::string& line);
    std::vector<std::string> takeNotes();
    // From a handler: a request the world leaves without an answer (one it has no answer for, or
    // cannot read). The line goes into the transcript like a note; the first request of each kind
    // in the session (`kind`, or the line itself when empty) is also told to `tellIgnored`, so
    // that the serving shard's log shows a maintainer what was left unanswered, once per kind.
    void unanswered(const std::string& line, const std::string& kind = {});
    // Told the first unanswered request of each kind (the serving road sets it; empty: nothing is
    // told).
    std::function<void(const std::string& line)> tellIgnored;

    WorldState& world() { return m_world; }
    const WorldState& world() const { return m_world; }

private:
    WorldState m_world;
    std::array<Handler, 256> m_handlers;
    std::vector<Handler> m_followers;
    std::vector<Action> m_starters, m_leavers;
    bool m_left = false;
    std::vector<Clockwork> m_clockwork;
    std::vector<Bytes> m_out;
    std::vector<std::string> m_notes;
    std::set<std::string> m_unansweredKinds;
};

// A character made with the create request (0x00): what the player chose for it. The world builds
// the player from it: body and sex, skin hue, hair and facial hair with their hues, the shirt's and
// trousers' hues, statistics, skills, and the place of the start city chosen.
struct MadeCharacter {
    std::string name;
    uint8_t sex = 0;  // 0 male, 1 female
    uint8_t strength = 0, dexterity = 0, intelligence = 0;
    uint8_t skill[3] = {};
    uint8_t skillValue[3] = {};
    uint16_t skinHue = 0, hairItem = 0, hairHue = 0, facialHairItem = 0, facialHairHue = 0;
    uint8_t startCity = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
    int x = 0, y = 0, z = 0;  // where the start city stands on the island
    uint16_t body() const { return sex ? 401 : 400; }
};
// Where the player enters the demo world, as the log-in road placed it.
struct DemoPlayerPlan {
    uint32_t serial = 0x00000011;
    std::string name = "Wanderer";
    int x = 0, y = 0, z = 0, facing = 0;
    std::vector<uint32_t> walkKeys;  // the walk keys the world entry handed out
    uint32_t nextWalkKey = 0x10000001;
    // The world entry did not place the player: the session starts with the player update (0x20)
    // and five walk keys from nextWalkKey.
    bool placeFirst = false;
    // What the client asked for at its world entry before the world played: the skills list (a
    // status request of type 5), a tip (0xA7 with its number and direction) and messenger numbers.
    bool skillsAsked = false;
    bool tipAsked = false;
    uint16_t tipNumber = 0;
    uint8_t tipForward = 1;
    // The serials whose messenger numbers (0xBB) the world entry asked for.
    std::vector<uint32_t> messengerAsked;
    // The character was made in this run: the player is built from it (else the demo's Wanderer).
    std::optional<MadeCharacter> made;
    // How long each phase of the demo's day lasts on the shard's clock (village_sky.cpp); 0, the
    // default: the sky stands at morning.
    uint32_t skyTurnMs = 0;
};
// Reads what the world entry asked for from the messages received before the world played.
void noteWorldEntryRequests(DemoPlayerPlan& plan, const std::vector<Bytes>& received);

// The demo island's things as the world fill sends them (world_fill.h), with their names, what
// using them answers and the villagers' answers.
WorldState demoWorldState(const DemoPlayerPlan& player);
// What the serving shard kept of its world for a world entry (world_keeping.cpp): the character's
// own world as it left it at its last log-out, and the island's notice board as the last player
// left it; each none when there is nothing kept yet.
struct KeptWorld {
    std::optional<WorldState> character;
    std::optional<WorldBoard> board;
};
// The demo world's session: its state and every part's answers, with what was kept put back in
// place of the fresh state (restoreKept), then the first messages of every part (begin).
std::unique_ptr<WorldSession> demoWorldSession(const DemoPlayerPlan& player, const KeptWorld& kept = {});
// world_keeping.cpp: the serving shard keeps what the players change for as long as it runs.
// Each character (by its account and its name, case ignored) has its own world: everything of the
// island as that character left it (where the player stands and faces, its status, what it wears
// and carries with what lies inside, the hues, the books' pages and the map's pins, its skills and
// profile, the hut it placed and named, the lamp it lit, the name it told the guard, and the
// island's things it took, moved, bought, sold or named). The notice board is the island's, one for
// every character: what one posts the others read. What lasts only while a player plays starts
// afresh at each entry: the day (at morning), war mode and the fight, the quest arrow, questions
// not answered (prompts, menus, targets, the version check), course editing, what the client was
// shown; the thing on the cursor and a trade under way were put right as the player left.
class KeptWorlds {
public:
    KeptWorld find(const std::string& account, const std::string& name) const;
    // Where and how the character left the world, when its world is kept (the world entry's place).
    std::optional<WorldPlayer> player(const std::string& account, const std::string& name) const;
    // The world as the character left it becomes its kept world, and its board the island's.
    void keep(const std::string& account, const std::string& name, const WorldState& left);
    // A character deleted: its world goes, so that a new one of its name starts afresh.
    void forget(const std::string& account, const std::string& name);

private:
    static std::string key(const std::string& account, const std::string& name);
    mutable std::mutex m_mutex;
    std::map<std::string, WorldState> m_characters;
    std::optional<WorldBoard> m_board;
};
// Puts what was kept in place of the fresh state of a world entry: the character's world, with
// what lasts only while a player plays taken from the fresh one, and the island's board.
void restoreKept(WorldState& fresh, const KeptWorld& kept);
// Installs every part of the demo world into the session.
void installDemoAnswers(WorldSession& session, const DemoPlayerPlan& player);

// The parts (one file each).
// world_view.cpp: what the client sees of the world. Every thing on the ground (an item, a house,
// a mobile with what it wears) is sent (0x1A, 0x78) each time it comes within the update range of
// the player: kUpdateRange tiles along each axis, widened for a house by its extent as the client
// measures it. It follows what the other parts send (0x1A and 0x78 bring a thing into view, 0x1D
// takes it out) and counts a thing out of range as let go, as the client lets it go; at the start
// and after every client message it sends what came into range. Installed after every other part,
// so that their things are in the world.
constexpr int kUpdateRange = 18;
void installViewAnswers(WorldSession& session);
// What tells the client where a thing is: for an item 0x1A on the ground, 0x2E worn, 0x25 in a
// container; for a mobile 0x78 with what it wears (its things on a layer).
Bytes itemPlace(const WorldThing& item);
Bytes thingMessage(const WorldState& world, const WorldThing& thing);
// A mobile's first 16 bytes of 0x77 and 0x78.
struct MobileState;
MobileState mobileStateOf(const WorldThing& mobile);
// The tiles between two places: the larger of the distances along the two axes.
int tilesApart(int x0, int y0, int x1, int y1);
// Where a thing is in the world: its own place on the ground, or that of what holds it (the
// player's for the player's own things); false for one held by nothing in the world.
bool worldPlaceOf(const WorldState& world, const WorldThing& thing, int& x, int& y);
// Whether the player wears or carries the thing (in what it wears, however deep).
bool carriedByPlayer(const WorldState& world, const WorldThing& thing);

// world_walk.cpp: 0x02 step requests acknowledged (0x22) or, into what the island's ground does not
// take, refused (0x21), each with a new walk key (0xBF); 0x22 resynchronisation answered with 0x20.
// With placeFirst it sends the player update and the first walk keys at once; without, the player
// update alone follows the world entry (which carries no hue), with the player's own body and skin.
void installWalkAnswers(WorldSession& session, const DemoPlayerPlan& player);
// world_speech.cpp: 0x03 and 0xAD speech said back as the player's (0x1C, 0xAE) and answered by the
// villagers who hear it.
void installSpeechAnswers(WorldSession& session);
// The words a villager that offers menus answers with one instead of a reply, in the order they are
// looked for: its goods menu, its directions and its quest.
constexpr const char* kMenuWords[] = {"menu", "directions", "quest"};
// Every word the villager answers, once each: its replies' keywords, its acts' words, its come word
// and its menus' words (what its pop-up help lists).
std::vector<std::string> wordsAnswered(const WorldThing& villager);
// world_objects.cpp: 0x06 use and 0x09 single click answered by the thing's use answer and name (a
// use of the player opens its paperdoll); 0x73 keep-alives answered in kind; 0x01 log-out noted; 0xBB
// answered with the messenger number of the serial (the player's kDemoMessengerNumber, a villager's
// 1000 + its low byte, else none), those the world entry asked for at once. At the start the player
// is dressed: what it wears is equipped on it (0x2E).
constexpr uint32_t kDemoMessengerNumber = 4242;
void installObjectAnswers(WorldSession& session, const DemoPlayerPlan& player);
// world_actions.cpp: 0x72 war mode granted and said back; 0x6C target answers noted; 0x98 name
// requests answered; 0x75 renames a renamable mobile (the dog), answered with its status (0x11)
// under its new name and a wag, or, for a name refused, under its old one with a line that says
// why; 0x2C (a death choice) and 0xB1 (a generic gump's reply) are noted as unanswered: the demo's
// player never dies and its world opens no generic gump. askForTarget sends a target request for a
// place (the speech "target").
void installActionAnswers(WorldSession& session);
void askForTarget(WorldSession& session);
// world_items.cpp: 0x07 lifts a thing (a part of a pile leaves the rest behind under a new serial)
// and 0x08 puts it down on the ground, into a container or onto a pile of its kind (0x1A, 0x25, 0x1D);
// a drop of nothing held is refused (0x27) and a drop the world does not take puts it back. A drop on
// a villager opens a secure trade (0x6F) with the item in the player's offer and a lamp in theirs;
// the villager ticks its box after the player's, and the trade completes (the offers change hands
// into the backpacks) or, on the player's cancel, ends with the player's offer back in the backpack.
// An equip request (0x13) puts the held thing on the player's free layer (0x2E); any other is put back.
// What the shard puts into a container without a place from the client (the offers of a trade,
// what a trade or a purchase brings into the backpack, a drop onto a container inside another) lies
// at a free spot inside the container's picture (placeInside).
void installItemAnswers(WorldSession& session);
// Puts the thing into the container (not yet among the world's things) at a free spot inside the
// area of the container's picture (datagen::demoContainerArea of its gump): of a grid of places
// that keep the thing's room inside the area, the one farthest from what lies there already.
void placeInside(const WorldState& world, WorldThing& thing, const WorldThing& container);
// world_status.cpp: a status request (0x34 type 4) answered with the mobile's status (0x11: the
// player's in full with its gold, another mobile's hits alone).
void installStatusAnswers(WorldSession& session);
// world_menus.cpp: a villager's goods menu: an object picker (0x7C) of goods, then for the goods
// chosen a text query (0xAB) for the name to carve on them; the picker's answer (0x7D) and the
// query's (0xAC) are answered with the villager's line of speech.
void installMenuAnswers(WorldSession& session);
void askForMenu(WorldSession& session, WorldThing& villager);
constexpr uint16_t kGoodsMenu = 1, kCarvingQuery = 2, kDirectionsMenu = 3;
// world_combat.cpp: an attack request (0x05) on a mobile of the world makes it the combat target
// (0xAA), which the client shows with a health bar, and takes 4 of its hits (at least 1 stays),
// told in its status (0x11); going back to peace (0x72) ends the combat target (0xAA 0).
void installCombatAnswers(WorldSession& session);
constexpr uint16_t kAttackDamage = 4;
// world_guide.cpp: the guard's guidance. Asked for "directions", the guard offers the places of the
// village in a string picker (0x7C, texts only); the place chosen (0x7D) is what the guard tells the
// way to, and the quest pointer (0xBA) shows it. Told "quest", the guard sends the player to the
// notice board with the pointer. The pointer hides (0xBA 0) once the player stands within a tile of
// the place.
void installGuideAnswers(WorldSession& session);
void askForDirections(WorldSession& session, WorldThing& villager);
void giveQuest(WorldSession& session, WorldThing& villager);
void answerDirections(WorldSession& session, WorldThing& villager, uint16_t index);
struct DemoPlace {
    const char* name;  // as the picker offers it
    int x, y;
    const char* way;   // what the guard says of it
};
// The places the guard shows the way to, in the picker's order (the last entry is no place).
extern const DemoPlace kDemoPlaces[];
extern const size_t kDemoPlaceCount;
// village_*.cpp: the village's own things and doings (installVillageAnswers installs them all).
// village_sky.cpp: the demo's day in phases of the plan's skyTurnMs: each phase sends its time of day
// (0x5B), its overall light (0x4F) and its weather (0x65, the rain renewed while it lasts), and the
// ambient sound turns to the rain and back (0x54 mode 0); a lamp the player carries lit and put out
// (0x4E).
// village_sounds.cpp: the bell by the hall (a sequence 0x7B of its shimmer 0xC0 and its sound 0x54,
// three times over) and each area's music (0x6D) as the player comes into it.
// village_crafts.cpp: the sign on the hall (0x8B), the dye tub (0x95 and its answer: the tunic dyed,
// 0x2E, with a sparkle 0xC0 in the hue), the house deed (0x99; the place picked, 0x6C, takes the hut
// or is refused, and a cancel is answered too, each in a system line; then the house's name asked
// with a prompt 0x9A).
// village_folk.cpp: the villagers' acts after their answers (a bow or a wave 0x6E, the guard's
// question of the player's name with a prompt 0xC2, the guide's web page 0xA5, the version query and
// check 0xBD and 0xBE, the time of day, the dog fetching a stick 0x23); the prompts' answers.
void installVillageAnswers(WorldSession& session, const DemoPlayerPlan& player);
void installVillageSky(WorldSession& session, const DemoPlayerPlan& player);
void installVillageSounds(WorldSession& session);
void installVillageCrafts(WorldSession& session);
void installVillageFolk(WorldSession& session);
// The acts of the villager for speech (lower case) that holds their words.
void actOnSpeech(WorldSession& session, WorldThing& villager, const std::string& words);
// What the village's things do when used (world_objects.cpp hands them on).
void ringBell(WorldSession& session, const WorldThing& bell);
void showSign(WorldSession& session, const WorldThing& sign);
void offerDye(WorldSession& session, const WorldThing& tub);
void placeHouse(WorldSession& session, const WorldThing& deed);
void turnLamp(WorldSession& session, const WorldThing& lamp);
// Asks the player with a text prompt (0x9A, or 0xC2 when unicode) for `serial`; the answer comes to
// answerPrompt (village_folk.cpp), which hands it to the part that asked.
void askWithPrompt(WorldSession& session, uint32_t serial, bool unicode);
// The demo's day and the sky's phase, as a notice of the board tells its time ("Day 4, evening"): the
// player's entry starts on kFirstDemoDay (the board's first notices are of the days before), and
// every round of the sky is a day more.
constexpr int kFirstDemoDay = 4;
std::string dayAndPhase(const WorldState& world);
// A villager tells the time of day, by the sky's phase, and the client's clock is set to it (0x5B)
// (village_sky.cpp).
void tellTime(WorldSession& session, const WorldThing& villager);
// The phases of the demo's day: the hour it starts at, its overall light (0 bright, 31 dark) and
// its rain (the weather's count, 0 none), and how a villager tells its time.
struct SkyPhase {
    const char* name;
    uint8_t hour;
    uint8_t light;
    uint8_t rain;
    const char* time;
};
extern const SkyPhase kSkyPhases[];
extern const size_t kSkyPhaseCount;
// The house deed's prompt answered: the hut takes the name (village_crafts.cpp).
void nameHouse(WorldSession& session, const std::string& name);

// The player's gold: the coins inside what it wears, counted through every container.
uint32_t playerGold(const WorldState& world);
// world_skills.cpp: skills requests answered with the whole list (0x3A), lock changes (0x3A)
// kept; 0xB8 profile requests answered with the player's (as last sent back) or a villager's, the
// player's edits (0xB8) kept; 0xA7 tip requests answered with the tip after or before (0xA6). What
// the world entry asked for is answered first.
void installSkillAnswers(WorldSession& session, const DemoPlayerPlan& player);
// The whole skills list (0x3A) sent for a skills request (0x34 type 5), which the status answers
// (world_status.cpp, the one 0x34 handler) pass on.
void answerSkillsRequest(WorldSession& session);
// A use of a skill (the text command 0x12 of type 0x24, "N 0": the skills window's use gem or a
// macro; world_books.cpp hands it on): a system line names the skill the player tried, and the
// first use and every second one after it raise a skill whose lock is up by a tenth (0x3A kind
// 255, the one skill). A skill the demo's data marks as not usable gets a line that says so.
void useSkill(WorldSession& session, const std::string& text);
constexpr uint8_t kUseSkillCommand = 0x24;
constexpr uint16_t kSkillCap = 1000;  // tenths
// world_boards.cpp: the bulletin board by the hall. The board stands in the world (world_view.cpp
// sends it, 0x1A); a use of it (world_objects.cpp) opens it (0x71 sub-command 0) with its messages (0x3C).
// The client's 0x71 are answered: a summary request with the message's summary, a body request
// with its body, a post with a new message in the board (0x25; its time dayAndPhase), whose summary
// the client then asks for; the removal of the player's own message that nobody answered takes it away (0x1D).
namespace demoboard {
constexpr uint32_t kBoard = 0x40000501, kFirstPost = 0x40000511;
constexpr int kX = datagen::demoworld::kCentreX + 1, kY = datagen::demoworld::kCentreY + 2;
}  // namespace demoboard
void installBoardAnswers(WorldSession& session);
void openBoard(WorldSession& session, const WorldThing& board);
// world_course.cpp: a map item's use opens its course window (0x90, then its pins: a clear and one
// append each, 0x56); the client's 0x56 edits (append, insert, move, remove, clear, up to 50 pins)
// are kept while editing is on, and its toggle requests grant and end editing (0x56 command 7).
constexpr int kDemoCoursePins = 50;
void installCourseAnswers(WorldSession& session);
void openCourse(WorldSession& session, const WorldThing& map);
// world_help.cpp: the help request (0x9B) answered with a text window (0xA6, kPlainTextKind) of what
// the demo offers.
void installHelpAnswers(WorldSession& session);
// world_books.cpp: the chronicle on the hall's table, a blank book and the spellbook in the
// backpack. A use of a book (UseAnswer::Book) opens it: a book with its header (0x93) and, when
// writable, all its pages; the spellbook with 0x24 (gump 0xFFFF) and its spells (0x3C). Page
// requests (0x66) are answered, written pages and headers (0x66, 0x93) kept; the text commands
// (0x12) open the spellbook (0x43) and cast its spells (0x27 from the book, 0x56 from an icon),
// answered with an effect on the player and a line.
void addDemoBooks(WorldState& world, uint32_t backpack);
void openDemoBook(WorldSession& session, const WorldThing& thing);
void installBookAnswers(WorldSession& session);
// world_shop.cpp: the vendor in the hall. It comes into view (0x78, world_view.cpp) wearing its two
// shop containers. Its use (UseAnswer::Shop) or the speech "buy" opens its buy window: the goods
// of both containers (0x3C), their prices and names (0x74), 0x24 with gump 48, then the player's
// full status (0x11), whose gold the bill shows; the speech
// "sell" sends the sell list (0x9E) of the backpack's things it buys. A purchase (0x3B) is checked
// against the goods and the player's gold: refused, it is answered with the vendor's words and
// 0x3B result 1 (the windows stay, the bill open to edits again); made, with 0x3B result 0 (the
// windows close), the goods into the backpack (0x25) and the gold taken from the coins (0x25 or
// 0x1D). A sale (0x9F) takes the things (0x1D or 0x25) and gives their price in coins (0x25),
// answered with 0x3B result 0 either way.
namespace demovendor {
constexpr uint32_t kVendor = 0x00000303, kStock = 0x40000331, kPieces = 0x40000332;
constexpr uint32_t kLamps = 0x40000333, kSwords = 0x40000334, kChest = 0x40000335;
constexpr uint16_t kLampsAmount = 5, kSwordsAmount = 2;
constexpr uint32_t kLampPrice = 12, kSwordPrice = 20, kChestPrice = 40;
constexpr uint16_t kLampBuys = 5, kSwordBuys = 10;  // what it pays for one
constexpr uint16_t kShopContainer = 11000;
constexpr uint8_t kStockLayer = 26, kPiecesLayer = 27;
constexpr uint16_t kBuyGump = 48;
// Inside the hall, behind its south wall and under its roof, by the table.
constexpr int kX = datagen::demoworld::kHallX - 1, kY = datagen::demoworld::kHallY - 1;
constexpr int kHearing = 8;
}  // namespace demovendor
void installShopAnswers(WorldSession& session);
// The village's things: where they stand and what they are.
namespace demovillage {
namespace w = datagen::demoworld;
constexpr uint32_t kBell = 0x40000701, kSign = 0x40000702, kDyeTub = 0x40000703, kDeed = 0x40000704;
constexpr uint32_t kHut = 0x40000705;
// The bell and the sign by the hall's door, the dye tub by the cottage.
constexpr int kBellX = w::kHallX + 2, kBellY = w::kHallY + 3;
constexpr int kSignX = w::kHallX - 1, kSignY = w::kHallY + 3;
constexpr int kDyeTubX = w::kCentreX - 4, kDyeTubY = w::kCentreY;
constexpr const char* kSignTitle = "The Village Hall";
constexpr const char* kSignText = "The Village Hall. Hilde the merchant buys and sells within. Open from dawn to dusk.";
constexpr const char* kGuideUrl = "https://orvane.example/guide";
constexpr uint8_t kBow = 32, kWave = 33;                  // the human figure's gestures
constexpr uint8_t kLampLight = 12;                        // how much the player's lamp lightens the dark
}  // namespace demovillage
void openShop(WorldSession& session, const WorldThing& vendor);
// After its spoken answer, what the vendor does for speech (lower case) that holds "sell" (the
// sell list) or else "buy" (the buy window).
void answerShopSpeech(WorldSession& session, const WorldThing& vendor, const std::string& words);

}  // namespace shard
