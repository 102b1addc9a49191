/*
 * Plays the demo island for one client: a fresh state is filled with things, every part hangs its
 * handlers on the session, what was kept is put back, and only then do the first messages go out.
 * Each client message is handed on by its first byte and read through a bounds-checked reader.
 * Handlers never return their answers but append them to one queue, which is emptied to the caller
 * after each message or clock turn. Handlers, followers, starters and clockwork share that queue
 * and the state, so the order in which they run decides what each one sees.
 */
#include "shard/world_session.h"

#include "shard/world_chat.h"

#include "shard/world_fill.h"

#include "datagen/demo_course_art.h"
#include "datagen/demo_mobiles.h"
#include "datagen/language_files.h"
#include "datagen/demo_paperdoll_art.h"

#include <cstdio>

namespace shard {

// ---- FieldReader

bool FieldReader::take(size_t n)
{
    // A failed read leaves the position where it was and clears m_ok for good, so each later read
    // through here fails too, even a shorter one that would fit. Advancing is left to the caller.
    if (!m_ok || remaining() < n) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t FieldReader::u8()
{
    if (!take(1)) return 0;
    return m_message[m_at++];
}

uint16_t FieldReader::u16()
{
    if (!take(2)) return 0;
    // High byte first: 0x12 then 0x34 give 0x1234.
    uint16_t v = static_cast<uint16_t>((m_message[m_at] << 8) | m_message[m_at + 1]);
    m_at += 2;
    return v;
}

uint32_t FieldReader::u32()
{
    // The high half is read in a statement of its own because C++ does not fix the order in which
    // the two sides of | are evaluated. With only two or three bytes left the high half survives
    // and the low half is zero, so the value means nothing until ok() has been checked.
    uint32_t high = u16();
    return (high << 16) | u16();
}

std::string FieldReader::fixedText(size_t n)
{
    std::string out;
    if (!take(n)) return out;
    for (size_t i = 0; i < n && m_message[m_at + i]; ++i) out.push_back(static_cast<char>(m_message[m_at + i]));
    // The whole field is skipped, not just the text before its zero, so the next read starts at
    // the next field: "Anna" in a field of 30 bytes still advances by 30.
    m_at += n;
    return out;
}

std::string FieldReader::text()
{
    std::string out;
    // This loop does not go through take(): a missing end zero is no error, ok() stays as it was,
    // and an empty rest gives an empty string.
    while (remaining() > 0) {
        char c = static_cast<char>(m_message[m_at++]);
        if (!c) break;
        out.push_back(c);
    }
    return out;
}

std::u16string FieldReader::unicodeText()
{
    std::u16string out;
    // A single odd byte at the end stays unread. After an earlier failed read u16() gives 0, which
    // ends the loop at once with no text.
    while (remaining() >= 2) {
        char16_t u = u16();
        if (!u) break;
        out.push_back(u);
    }
    return out;
}

// ---- the state

WorldThing& WorldState::add(uint32_t serial, uint16_t graphic, const std::string& name)
{
    // A serial already present keeps its other fields (container, use, amount) and gets only a new
    // graphic and name. The reference outlives later additions, since a std::map does not move its
    // elements; demoWorldState relies on that.
    WorldThing& t = things[serial];
    t.serial = serial;
    t.graphic = graphic;
    t.name = name;
    return t;
}

WorldThing* WorldState::find(uint32_t serial)
{
    auto it = things.find(serial);
    return it == things.end() ? nullptr : &it->second;
}

std::vector<const WorldThing*> WorldState::contentsOf(uint32_t container) const
{
    std::vector<const WorldThing*> out;
    // Looks through every thing, so the cost grows with the world, not with the container. Worn
    // things come out beside those lying inside, and callers tell them apart by layer. The
    // pointers lead into `things` and end with the erasure of their thing.
    for (const auto& [serial, thing] : things)
        if (thing.container == container) out.push_back(&thing);
    return out;
}

// ---- the session

WorldSession::WorldSession(WorldState state) : m_world(std::move(state)) {}

void WorldSession::answer(uint8_t id, Handler handler) { m_handlers[id] = std::move(handler); }

std::vector<Bytes> WorldSession::onClientMessage(const Bytes& message)
{
    // An empty message has no id to look up, so neither a handler nor a follower runs; what was
    // already waiting still goes out.
    if (message.empty()) return takeSent();
    if (const Handler& h = m_handlers[message[0]]) {
        h(*this, message);
    } else {
        char line[64];
        std::snprintf(line, sizeof line, "world: 0x%02X has no answer", message[0]);
        // The line serves as its own kind, so each id without a handler is told once in the
        // session, however often the client sends it.
        unanswered(line);
    }
    // Followers run for unanswered ids too, and before the queue is taken, so pending() still
    // shows them what the handler sent.
    for (const Handler& f : m_followers) f(*this, message);
    return takeSent();
}

void WorldSession::follow(Handler follower) { m_followers.push_back(std::move(follower)); }

void WorldSession::atStart(Action starter) { m_starters.push_back(std::move(starter)); }

void WorldSession::begin()
{
    std::vector<Action> starters;
    // The list is emptied before it runs: a second begin() repeats nothing, and a starter added by
    // another starter cannot disturb the loop.
    starters.swap(m_starters);
    for (const Action& a : starters) a(*this);
}

void WorldSession::atLeave(Action leaver) { m_leavers.push_back(std::move(leaver)); }

void WorldSession::leave()
{
    if (m_left) return;
    // Set before the leavers run, so that a leave() called from one of them returns at once
    // instead of starting over.
    m_left = true;
    for (const Action& a : m_leavers) a(*this);
    // What the leavers sent goes nowhere: the client is gone.
    m_out.clear();
    // Comes after the leavers, so the state handed over already has their corrections in it.
    if (left) left(m_world);
}

void WorldSession::keepTime(Clockwork clockwork) { m_clockwork.push_back(std::move(clockwork)); }

std::vector<Bytes> WorldSession::onTime(uint64_t nowMs)
{
    for (const Clockwork& c : m_clockwork) c(*this, nowMs);
    return takeSent();
}

std::vector<Bytes> WorldSession::takeSent()
{
    std::vector<Bytes> out;
    // The swap hands the queue over without copying and leaves it empty, so no message is
    // delivered twice.
    out.swap(m_out);
    return out;
}

void WorldSession::send(Bytes message)
{
    if (!message.empty()) m_out.push_back(std::move(message));
}

void WorldSession::note(const std::string& line) { m_notes.push_back(line); }

void WorldSession::unanswered(const std::string& line, const std::string& kind)
{
    note(line);
    // The kind is remembered even while tellIgnored is unset, so a listener set later does not
    // hear of kinds met before it.
    if (m_unansweredKinds.insert(kind.empty() ? line : kind).second && tellIgnored) tellIgnored(line);
}

std::vector<std::string> WorldSession::takeNotes()
{
    std::vector<std::string> notes;
    notes.swap(m_notes);
    return notes;
}

// ---- the demo world

WorldState demoWorldState(const DemoPlayerPlan& plan)
{
    namespace f = demofill;
    namespace w = datagen::demoworld;
    WorldState s;
    s.player.serial = plan.serial;
    s.player.name = plan.name;
    s.player.x = plan.x;
    s.player.y = plan.y;
    s.player.z = plan.z;
    // Keeps the facing within 0 to 7; 0x83, for one, becomes 3.
    s.player.facing = plan.facing & 7;

    auto item = [&](uint32_t serial, uint16_t graphic, const std::string& name, int x, int y) -> WorldThing& {
        WorldThing& t = s.add(serial, graphic, name);
        t.x = x;
        t.y = y;
        return t;
    };
    auto inside = [&](uint32_t serial, uint16_t graphic, const std::string& name, uint32_t container, int cx,
                      int cy) -> WorldThing& {
        // The ground place stays 0, 0, because a held thing's place is that of its holder. Worn
        // things are made here as well; a layer set afterwards is what makes them worn rather than
        // carried inside.
        WorldThing& t = item(serial, graphic, name, 0, 0);
        t.container = container;
        t.containerX = static_cast<uint16_t>(cx);
        t.containerY = static_cast<uint16_t>(cy);
        return t;
    };
    // Names and lines take their count from the constant that also sets the amount, so the two
    // cannot disagree.
    auto coins = [](int amount) { return std::to_string(amount) + " gold coins"; };

    // The houses' doors answer in numbered texts, which the demo's language files hold.
    WorldThing& cottage =
        item(f::kCottage, static_cast<uint16_t>(0x4000 + w::kCottage), "a cottage", w::kCottageX, w::kCottageY);
    cottage.use = UseAnswer::Numbered;
    cottage.useNumber = datagen::demonumbered::kDoorLocked;
    WorldThing& hall = item(f::kHall, static_cast<uint16_t>(0x4000 + w::kHall), "the village hall", w::kHallX, w::kHallY);
    hall.use = UseAnswer::Numbered;
    hall.useNumber = datagen::demonumbered::kHallClosed;
    WorldThing& chest = item(f::kChest, w::kChest, "a wooden chest", f::kChestX, f::kChestY);
    chest.use = UseAnswer::OpenContainer;
    chest.gump = 0x0049;
    inside(f::kChestCoins, w::kCoins, coins(f::kChestCoinsAmount), f::kChest, 30, 30).amount = f::kChestCoinsAmount;
    // No use is set, so a double-click falls through to useOfKind, which makes it a Lamp by its
    // graphic.
    inside(f::kChestLamp, w::kLamp, "an oil lamp", f::kChest, 60, 40);
    WorldThing& groundCoins = item(f::kGroundCoins, w::kCoins, coins(f::kGroundCoinsAmount), f::kGroundCoinsX,
                                   f::kGroundCoinsY);
    groundCoins.amount = f::kGroundCoinsAmount;
    groundCoins.hue = f::kGroundCoinsHue;
    groundCoins.flags = f::kGroundCoinsFlags;
    groundCoins.use = UseAnswer::Message;
    groundCoins.useText = "You count " + coins(f::kGroundCoinsAmount) + ".";
    WorldThing& lamp = item(f::kGroundLamp, w::kLamp, "an oil lamp", f::kGroundLampX, f::kGroundLampY);
    // A use of its own comes before the one by kind, so this lamp only tells its line and is not
    // lit or put out like a carried one.
    lamp.use = UseAnswer::Message;
    lamp.useText = "The lamp burns with a steady flame.";
    lamp.lit = true;
    lamp.facing = static_cast<uint8_t>(w::kLampLight);

    WorldThing& guard = item(f::kGuard, f::kHumanBody, "Guard", f::kGuardX, f::kGuardY);
    guard.mobile = true;
    guard.facing = f::kGuardFacing;
    guard.hue = f::kGuardHue;
    guard.use = UseAnswer::Paperdoll;
    // Takes the place of the plain name in the paperdoll's title.
    guard.useText = "Guard, the village watch";
    guard.hearing = 12;
    guard.replyHue = 0x0481;
    guard.replies = {{"hail", "Well met, %s!"},
                     {"hello", "Well met, %s!"},
                     {"name", "I am the guard of this village."},
                     {"help", "Walk with the arrow keys or the right mouse button. Mind the water!"},
                     {"bye", "Safe travels, %s."},
                     {"farewell", "Safe travels, %s."},
                     {"buy", "The merchant in the hall buys and sells."},
                     {"sell", "The merchant in the hall buys and sells."}};
    // "quest" and "directions" (world_guide.cpp) and "menu" (world_menus.cpp) are the guard's
    // menus: they are answered there.
    guard.otherwise = "Hmm? Speak plainly, %s.";
    guard.offersMenu = true;
    // What the guard wears, each on its layer (the fill's equipment of 0x78).
    for (const demofill::Worn& worn : demofill::kGuardWears) {
        WorldThing& t = inside(worn.serial, worn.graphic, worn.name, f::kGuard, 0, 0);
        t.layer = static_cast<uint8_t>(worn.layer);
        t.hue = worn.hue;
    }
    // The pack is one of the things made by the loop above. The index operator would quietly make
    // a nameless thing with serial 0 if kGuardWears had no entry with this serial.
    WorldThing& pack = s.things[f::kGuardPack];
    pack.use = UseAnswer::OpenContainer;
    pack.gump = 0x003C;
    inside(f::kPackCoins, w::kCoins, coins(f::kPackCoinsAmount), f::kGuardPack, 20, 20).amount = f::kPackCoinsAmount;

    // The player's backpack, worn on the player, with a pile of coins to split and a lamp; its
    // clothes and its sword.
    WorldThing& backpack = inside(f::kPlayerPack, datagen::demopaperdoll::kBackpack, "a backpack", plan.serial, 0, 0);
    // The player is not among the things, so the backpack names the player's serial as its
    // container; contentsOf with that serial finds it and the clothes.
    backpack.layer = static_cast<uint8_t>(f::kPackLayer);
    namespace dm = datagen::demomobiles;
    namespace dp = datagen::demopaperdoll;
    auto wear = [&](uint32_t serial, uint16_t graphic, const std::string& name, int layer, uint16_t hue) {
        WorldThing& t = inside(serial, graphic, name, plan.serial, 0, 0);
        t.layer = static_cast<uint8_t>(layer);
        t.hue = hue;
    };
    if (plan.made) {
        // A character made in this run: as the player chose it (the request's hues are the hue
        // numbers + 1, which is what the client shows an item or a mobile in).
        const MadeCharacter& c = *plan.made;
        s.player.body = c.body();
        s.player.sex = c.sex;
        s.player.hue = c.skinHue;
        s.player.strength = c.strength;
        s.player.dexterity = c.dexterity;
        s.player.intelligence = c.intelligence;
        // Hits, stamina and mana start full, each equal to its statistic: a strength of 60 gives
        // 60 of 60 hits.
        s.player.hits = s.player.maxHits = c.strength;
        s.player.stamina = s.player.maxStamina = c.dexterity;
        s.player.mana = s.player.maxMana = c.intelligence;
        wear(f::kPlayerTunic, dm::kTunic, "a shirt", dm::kTunicLayer, c.shirtHue);
        wear(f::kPlayerTrousers, dm::kTrousers, "a pair of trousers", dm::kTrousersLayer, c.pantsHue);
        wear(f::kPlayerBoots, dm::kBoots, "a pair of boots", dm::kBootsLayer, f::kPlayerBootsHue);
        // Item 0 means none was chosen, and then no thing is made, so nothing is equipped on that
        // layer.
        if (c.hairItem) wear(f::kPlayerHair, c.hairItem, "hair", dm::kHairLayer, c.hairHue);
        if (c.facialHairItem && !c.sex)
            wear(f::kPlayerFacialHair, c.facialHairItem, "facial hair", dm::kFacialHairLayer, c.facialHairHue);
    } else {
        // Only the hue is set here; body, statistics and hits keep the defaults of WorldPlayer.
        s.player.hue = f::kPlayerSkinHue;
        wear(f::kPlayerTunic, dm::kTunic, "a tunic", dm::kTunicLayer, f::kPlayerTunicHue);
        wear(f::kPlayerTrousers, dm::kTrousers, "a pair of trousers", dm::kTrousersLayer, f::kPlayerTrousersHue);
        wear(f::kPlayerBoots, dm::kBoots, "a pair of boots", dm::kBootsLayer, f::kPlayerBootsHue);
        wear(f::kPlayerHair, dm::kHair, "hair", dm::kHairLayer, 0);
    }
    wear(f::kPlayerSword, dp::kSword, "a longsword", dp::kSwordLayer, 0);
    backpack.use = UseAnswer::OpenContainer;
    backpack.gump = 0x003C;
    inside(f::kPlayerPackCoins, w::kCoins, coins(f::kPlayerPackCoinsAmount), f::kPlayerPack, 70, 90).amount =
        f::kPlayerPackCoinsAmount;
    inside(f::kPlayerPackLamp, w::kLamp, "an oil lamp", f::kPlayerPack, 130, 80);
    // A map of the island with a course of three pins: from the sea in the south west to the village
    // and out to the sea in the north east (the pins' white numbers stand on the sea or the grass,
    // not on the light beach).
    WorldThing& map = inside(f::kPlayerPackMap, datagen::demomap::kMap, "a map of the island", f::kPlayerPack, 40, 40);
    map.use = UseAnswer::CourseMap;
    // Filed under the map item's serial, which is how the course is found again. Editing starts
    // switched off.
    s.courses[f::kPlayerPackMap].pins = {{40, 150}, {96, 96}, {160, 48}};
    addDemoBooks(s, f::kPlayerPack);

    WorldThing& dog = item(f::kDog, f::kDogBody, "a dog", f::kDogX, f::kDogStepY);
    dog.mobile = true;
    dog.facing = f::kDogFacing;
    dog.notoriety = f::kDogNotoriety;
    dog.use = UseAnswer::Emote;
    dog.useText = "*wags its tail*";
    dog.hearing = 4;
    dog.replies = {{"sit", "*sits*"}, {"come", "*trots along*"}};
    // The same word is also in the replies, so "come" first gets "*trots along*" and then the walk
    // of three tiles.
    dog.comeWord = "come";
    dog.comeSteps = 3;
    dog.otherwise = "*tilts its head*";
    dog.renamable = true;
    dog.replyType = 2;
    return s;
}

void installDemoAnswers(WorldSession& session, const DemoPlayerPlan& player)
{
    // Order matters: starters and followers run in the order they are installed, and a second
    // answer for the same id silently replaces the first, so two parts cannot share an id.
    installWalkAnswers(session, player);
    installSpeechAnswers(session);
    installObjectAnswers(session, player);
    installChatAnswers(session);
    installActionAnswers(session);
    installItemAnswers(session);
    installStatusAnswers(session);
    installSkillAnswers(session, player);
    installMenuAnswers(session);
    installBoardAnswers(session);
    installCourseAnswers(session);
    installBookAnswers(session);
    installShopAnswers(session);
    installCombatAnswers(session);
    installGuideAnswers(session);
    installHelpAnswers(session);
    installVillageAnswers(session, player);
    // Last: what every part put into the world comes into view.
    installViewAnswers(session);
}

std::unique_ptr<WorldSession> demoWorldSession(const DemoPlayerPlan& player, const KeptWorld& kept)
{
    auto session = std::make_unique<WorldSession>(demoWorldState(player));
    installDemoAnswers(*session, player);
    // Stands between installing and beginning: the parts have been installed on the fresh world by
    // now, and the starters must tell the client of the kept one. What begin() sends waits in the
    // queue until the caller takes it.
    restoreKept(session->world(), kept);
    session->begin();
    return session;
}

}  // namespace shard
