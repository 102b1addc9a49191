// The demo world's menus: a villager asked for its "menu" offers its goods in an object picker; the
// goods chosen, it asks in a text query what name to carve on them, and says what it makes of the
// answer. Each step answers only the menu or the query it sent, from the villager who asked.
#include "datagen/demo_books.h"
#include "datagen/demo_paperdoll_art.h"
#include "datagen/demo_world.h"
#include "shard/book_messages.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

namespace shard {

namespace {

namespace w = datagen::demoworld;

constexpr uint16_t kReplyFont = 3;

struct Goods {
    uint16_t graphic;
    uint16_t hue;
    const char* text;  // empty: the client shows the graphic's tile name
};
// The goods of the menu, in its order.
const Goods kGoods[] = {
    {w::kLamp, 0, "an oil lamp"},
    {w::kChest, 0, "a wooden chest"},
    {datagen::demobooks::kBook, 0, "a book"},
    {datagen::demopaperdoll::kSword, 0x0035, "a dyed sword"},
    {w::kCoins, 0, "a pile of coins"},
    {datagen::demobooks::kSpellbook, 0, ""},
};

void say(WorldSession& s, const WorldThing& v, const std::string& text)
{
    s.note("menu: " + v.name + " says '" + text + "'");
    s.send(speech(v.serial, v.graphic, v.replyType, v.replyHue, kReplyFont, v.name, text));
}

// The villager of the menu under way when the answer names it.
WorldThing* askedBy(WorldSession& s, uint32_t serial)
{
    WorldState::Menu& menu = s.world().menu;
    return menu.villager && menu.villager == serial ? s.world().find(serial) : nullptr;
}

}  // namespace

void askForMenu(WorldSession& s, WorldThing& villager)
{
    std::vector<MenuEntry> entries;
    for (const Goods& g : kGoods) entries.push_back(MenuEntry{g.graphic, g.hue, g.text});
    s.world().menu = WorldState::Menu{villager.serial, ""};
    s.note("menu: " + villager.name + " offers its goods");
    s.send(itemMenu(villager.serial, kGoodsMenu, "Which goods would you have?", entries));
}

void installMenuAnswers(WorldSession& session)
{
    session.answer(0x7D, [](WorldSession& s, const Bytes& m) {
        PickerChoice c;
        if (!readPickerChoice(m, c)) return s.unanswered("menu: a 0x7D that cannot be read; no answer");
        WorldThing* v = askedBy(s, c.serial);
        if (v && c.menuId == kDirectionsMenu && s.world().menu.chosen.empty()) {
            s.world().menu = WorldState::Menu{};
            return answerDirections(s, *v, c.index);
        }
        if (!v || c.menuId != kGoodsMenu || !s.world().menu.chosen.empty())
            return s.unanswered("menu: a choice for no menu asked; no answer");
        s.note("menu: choice " + std::to_string(c.index) + " graphic " + std::to_string(c.graphic));
        const size_t count = sizeof kGoods / sizeof kGoods[0];
        if (c.index == 0 || c.index > count) {
            s.world().menu = WorldState::Menu{};
            return say(s, *v, "Another time, then.");
        }
        const Goods& g = kGoods[c.index - 1];
        s.world().menu.chosen = g.text[0] ? g.text : "spellbook";
        TextQuery q;
        q.serial = v->serial;
        q.id = kCarvingQuery;
        q.caption = "What name shall I carve on " + s.world().menu.chosen + "?";
        q.cancel = true;
        q.style = 1;
        q.maximum = 20;
        q.description = "The name:";
        s.send(textQuery(q));
    });
    session.answer(0xAC, [](WorldSession& s, const Bytes& m) {
        QueryAnswer a;
        if (!readQueryAnswer(m, a)) return s.unanswered("menu: a 0xAC that cannot be read; no answer");
        WorldThing* v = askedBy(s, a.serial);
        const std::string chosen = s.world().menu.chosen;
        if (!v || a.id != kCarvingQuery || chosen.empty()) return s.unanswered("menu: an answer to no query asked; no answer");
        s.world().menu = WorldState::Menu{};
        s.note("menu: answer " + std::to_string(a.type) + " '" + a.text + "'");
        if (a.type == 1 && !a.text.empty())
            return say(s, *v, "Then " + chosen + " it is, with \"" + a.text + "\" carved on it.");
        say(s, *v, "Then " + chosen + " it is, plain as it comes.");
    });
}

}  // namespace shard
