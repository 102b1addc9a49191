// The demo world's books and spellbook. A book opens with its header (0x93); a read-only book's
// pages are handed out as the client asks for them (0x66 with 0xFFFF lines), a writable one's all at
// once, and what the player writes into it (0x66 page texts, 0x93 a new title and author) is kept
// for the run. The spellbook in the player's backpack opens (0x24 with gump 0xFFFF, then its spells
// as contents: the amount of each is the spell number) on a double-click or on the open-spellbook
// command (0x12 type 0x43); a cast from the book (0x12 type 0x27, "spell book") or from a spell icon
// or macro (type 0x56, "spell") is answered with an effect on the player and a line naming the
// spell.
#include "shard/book_messages.h"
#include "shard/world_fill.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include "datagen/demo_books.h"
#include "datagen/demo_effects.h"

#include <cstdio>
#include <cstdlib>

namespace shard {

namespace {

constexpr uint16_t kSpellbookGump = 0xFFFF;
constexpr uint8_t kOpenSpellbook = 0x43, kCastFromBook = 0x27, kCast = 0x56;
constexpr uint16_t kSystemHue = 0x03B2, kFont = 3;
constexpr uint8_t kSystemLine = 0;
constexpr uint16_t kRequestLines = 0xFFFF;
constexpr size_t kTitleBytes = 60, kAuthorBytes = 30;

std::string serialText(uint32_t serial)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", serial);
    return t;
}

// The spell number's name (the text before its words of power), empty for another number.
std::string spellName(int number)
{
    const auto& spells = datagen::demoSpells();
    if (number < 1 || number > static_cast<int>(spells.size())) return std::string();
    std::string name = spells[static_cast<size_t>(number - 1)].text;
    name = name.substr(0, name.find(" ("));
    return name;
}

std::vector<BookPage> pagesOf(const DemoBook& book, const std::vector<uint16_t>& numbers)
{
    std::vector<BookPage> out;
    for (uint16_t n : numbers) {
        BookPage p;
        p.number = n;
        if (n >= 1 && n <= book.pages.size()) p.lines = book.pages[n - 1];
        out.push_back(std::move(p));
    }
    return out;
}

// 0x66: page requests answered from the book, page texts of a writable book kept.
void bookPagesMessage(WorldSession& s, const Bytes& m)
{
    ReadBookPages read;
    if (!readBookPages(m, read)) return s.unanswered("books: a 0x66 too short to read; no answer");
    auto it = s.world().books.find(read.book);
    if (it == s.world().books.end()) return s.note("books: pages of " + serialText(read.book) + ", which is no book");
    DemoBook& book = it->second;
    std::vector<uint16_t> asked;
    for (const ReadBookPages::Page& p : read.pages) {
        if (p.lineCount == kRequestLines) {
            asked.push_back(p.number);
            continue;
        }
        if (!book.writable || p.number < 1 || p.number > book.pages.size()) {
            s.note("books: page " + std::to_string(p.number) + " of " + book.title + " cannot be written");
            continue;
        }
        book.pages[p.number - 1] = p.lines;
        s.note("books: page " + std::to_string(p.number) + " of " + (book.title.empty() ? "a blank book" : book.title) +
               " written (" + std::to_string(p.lines.size()) + " lines)");
    }
    if (!asked.empty()) {
        s.send(bookPages(read.book, pagesOf(book, asked)));
        s.note("books: " + std::to_string(asked.size()) + " page(s) of " + book.title + " sent");
    }
}

// 0x93 from the client: a writable book's new title and author.
void bookHeaderMessage(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    r.u8();
    r.u8();
    r.u16();
    std::string title = r.fixedText(kTitleBytes), author = r.fixedText(kAuthorBytes);
    if (!r.ok()) return s.note("books: a 0x93 too short to read");
    auto it = s.world().books.find(serial);
    if (it == s.world().books.end() || !it->second.writable)
        return s.note("books: a header for " + serialText(serial) + ", which cannot be written");
    it->second.title = title;
    it->second.author = author;
    s.note("books: the book is now \"" + title + "\" by \"" + author + "\"");
}

WorldThing* spellbookOf(WorldState& world)
{
    for (auto& [serial, t] : world.things)
        if (!t.mobile && t.gump == kSpellbookGump) return &t;
    return nullptr;
}

void openSpellbook(WorldSession& s, const WorldThing& book)
{
    // The book itself first: the client may not have seen inside the backpack yet.
    if (book.container)
        s.send(containerItem({book.serial, book.graphic, 0, book.amount, book.containerX, book.containerY, book.container,
                              book.hue}));
    s.send(openContainer(book.serial, kSpellbookGump));
    std::vector<ContainedItem> spells;
    for (const WorldThing* c : s.world().contentsOf(book.serial))
        spells.push_back({c->serial, c->graphic, 0, c->amount, c->containerX, c->containerY, book.serial, c->hue});
    if (!spells.empty()) s.send(containerContents(spells));
    s.note("spells: the spellbook opens with " + std::to_string(spells.size()) + " spells");
}

// A spell of the book cast: a burst of sparks on the player and a line that names the spell.
void cast(WorldSession& s, int number, const char* from)
{
    WorldState& world = s.world();
    const std::string name = spellName(number);
    bool known = false;
    if (const WorldThing* book = spellbookOf(world))
        for (const WorldThing* c : world.contentsOf(book->serial)) known = known || c->amount == number;
    if (name.empty() || !known) {
        s.note("spells: spell " + std::to_string(number) + " cast " + from + ", which the book does not hold");
        s.send(speech(0xFFFFFFFF, 0xFFFF, kSystemLine, kSystemHue, kFont, "System", "You do not know that spell."));
        return;
    }
    EffectFields e;
    e.type = 3;  // stays on the source object
    e.source = e.target = world.player.serial;
    e.graphic = static_cast<uint16_t>(datagen::demoeffects::kSpark);
    e.sourceX = e.targetX = static_cast<uint16_t>(world.player.x);
    e.sourceY = e.targetY = static_cast<uint16_t>(world.player.y);
    e.sourceZ = e.targetZ = static_cast<int8_t>(world.player.z);
    const uint8_t bytes[6] = {8, 30, 0, 0, 0, 0};  // speed, duration, backward, ping-pong, fixed, explode
    for (int i = 0; i < 6; ++i) e.effectBytes[i] = bytes[i];
    s.send(graphicEffect(e));
    s.send(speech(0xFFFFFFFF, 0xFFFF, kSystemLine, kSystemHue, kFont, "System", "You cast " + name + "."));
    s.note("spells: " + name + " (spell " + std::to_string(number) + ") cast " + from);
}

// 0x12: the spellbook's commands and the use of a skill (world_skills.cpp); other commands are
// noted as unanswered.
void textCommand(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    r.u16();  // the length
    const uint8_t type = r.u8();
    const std::string text = r.text();
    if (!r.ok()) return s.unanswered("commands: a 0x12 too short to read; no answer");
    if (type == kOpenSpellbook) {
        if (const WorldThing* book = spellbookOf(s.world())) openSpellbook(s, *book);
        else s.note("spells: no spellbook to open");
        return;
    }
    if (type == kCastFromBook || type == kCast) {
        // "number serial" from the book, "number" from an icon or a macro.
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str()) return s.note("spells: a cast without a spell number: \"" + text + "\"");
        if (type == kCastFromBook) {
            const unsigned long serial = std::strtoul(end, nullptr, 10);
            const WorldThing* book = spellbookOf(s.world());
            if (!book || serial != book->serial)
                return s.note("spells: a cast from " + serialText(static_cast<uint32_t>(serial)) + ", which is no spellbook");
        }
        cast(s, static_cast<int>(number), type == kCastFromBook ? "from the book" : "by its icon");
        return;
    }
    if (type == kUseSkillCommand) return useSkill(s, text);
    char line[96], kind[48];
    std::snprintf(line, sizeof line, "commands: type 0x%02X \"%s\" has no answer", type, text.substr(0, 40).c_str());
    std::snprintf(kind, sizeof kind, "commands: type 0x%02X", type);
    s.unanswered(line, kind);
}

}  // namespace

void openDemoBook(WorldSession& session, const WorldThing& thing)
{
    WorldState& world = session.world();
    if (thing.gump == kSpellbookGump) return openSpellbook(session, thing);
    auto it = world.books.find(thing.serial);
    if (it == world.books.end()) return session.note("books: " + thing.name + " has no pages");
    const DemoBook& book = it->second;
    const uint16_t count = static_cast<uint16_t>(book.pages.size());
    session.send(bookHeader(thing.serial, book.writable, book.writable, count, book.title, book.author));
    // A writable book's pages all come at once; a read-only one's as the client asks.
    if (book.writable) {
        std::vector<uint16_t> all;
        for (uint16_t n = 1; n <= count; ++n) all.push_back(n);
        session.send(bookPages(thing.serial, pagesOf(book, all)));
    }
    session.note("books: " + (book.title.empty() ? std::string("a blank book") : book.title) + " opens");
}

void addDemoBooks(WorldState& world, uint32_t backpack)
{
    namespace b = datagen::demobooks;
    namespace f = demofill;
    // The hall's table, and the village's chronicle on it.
    WorldThing& table = world.add(f::kHallTable, b::kTable, "a table");
    table.x = f::kHallTableX;
    table.y = f::kHallTableY;
    WorldThing& chronicle = world.add(f::kChronicle, b::kBook, "the village chronicle");
    chronicle.x = f::kHallTableX;
    chronicle.y = f::kHallTableY;
    chronicle.z = b::kTableHeight;
    chronicle.use = UseAnswer::Book;
    world.books[f::kChronicle] = DemoBook{
        "The Village Chronicle",
        "the Elders",
        false,
        // Every line fits the page's width in the book's font (156 pixels).
        {{"In the first year the", "settlers raised the", "hall on the hill by", "the shore."},
         {"The lamps were lit", "each night so that", "boats could find the", "harbour."},
         {"In the third year a", "storm took the old", "pier; it was built", "anew."},
         {"Whoever reads this:", "add a line of your own", "in the blank book."},
         {"The end of the first", "part."}}};

    // In the backpack: a blank book to write in and the spellbook with a few spells.
    WorldThing& blank = world.add(f::kBlankBook, b::kBook, "a blank book");
    blank.container = backpack;
    blank.containerX = 40;
    blank.containerY = 60;
    blank.use = UseAnswer::Book;
    world.books[f::kBlankBook] = DemoBook{"", "", true, std::vector<std::vector<std::string>>(8)};

    WorldThing& spellbook = world.add(f::kSpellbook, b::kSpellbook, "a spellbook");
    spellbook.container = backpack;
    spellbook.containerX = 100;
    spellbook.containerY = 60;
    spellbook.use = UseAnswer::Book;
    spellbook.gump = kSpellbookGump;
    uint32_t serial = f::kFirstSpell;
    for (int number : f::kDemoSpells) {
        WorldThing& spell = world.add(serial++, b::kSpellScroll, spellName(number));
        spell.container = f::kSpellbook;
        spell.amount = static_cast<uint16_t>(number);
    }
}

void installBookAnswers(WorldSession& session)
{
    session.answer(0x66, bookPagesMessage);
    session.answer(0x93, bookHeaderMessage);
    session.answer(0x12, textCommand);
}

}  // namespace shard
