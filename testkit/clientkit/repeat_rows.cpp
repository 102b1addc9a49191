/*
 * Builds a table of rows that put the same kind of message through the client's handlers again and
 * again, to see what piles up. A row has a title, an optional preparation, a step that takes the
 * repeat's index, and a test picking out the windows concerned with a bound for them; some add a
 * second measure with its own limit. Steps build their bytes with the shard's message functions
 * and pass them to deliver, which calls the handler directly. The first problem met is kept in
 * rowFault. Preparations and steps place things relative to the player, who must be in the world
 * before they run.
 */
#include "repeat_rows.h"

#include "chat/chat_list_box.h"
#include "chat/chat_text_box.h"
#include "chat/chat_window.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "gump/text/text_manager.h"
#include "html/html_gump.h"
#include "ingame/book_gump.h"
#include "ingame/bulletin_board.h"
#include "ingame/bulletin_message.h"
#include "ingame/container_gump.h"
#include "ingame/course_gump.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/picker_gumps.h"
#include "ingame/skill_gump.h"
#include "ingame/spellbook_gump.h"
#include "ingame/stack_gump.h"
#include "ingame/status_gump.h"
#include "ingame/text_popup_gump.h"
#include "ingame/tips_gump.h"
#include "ingame/trade_gump.h"
#include "messenger/gms_sock.h"
#include "shard/board_messages.h"
#include "shard/book_messages.h"
#include "shard/chat_messages.h"
#include "shard/course_messages.h"
#include "shard/gump_messages.h"
#include "shard/speech_messages.h"
#include "shard/world_fill.h"
#include "shard/world_messages.h"
#include "datagen/demo_board_art.h"
#include "datagen/demo_books.h"
#include "datagen/demo_course_art.h"
#include "datagen/demo_world.h"
#include "world/effects/effects.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <cstdio>
#include <typeinfo>

namespace clientkit {

namespace {

using shard::Bytes;
namespace fill = shard::demofill;

// Keeps the first fault, since later ones may only follow from it. Nothing here clears the string;
// whoever runs the rows does that through rowFault().
void noteFault(const std::string& what)
{
    if (rowFault().empty()) rowFault() = what;
}

// Makes one UTF-16 unit of each char without decoding, which is enough for the decimal digits it
// is given here.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// True for classes derived from T as well, unlike the typeid comparisons further down. Naming
// is<T> gives a function that can stand directly as a row's window test.
template <class T>
bool is(const CGump& g)
{
    return dynamic_cast<const T*>(&g) != nullptr;
}

// Where the row's many objects stand: within the range the client keeps (18 tiles) but off the view,
// 12-17 tiles to the south-east of the player, so that the frame draws the windows, not the objects.
shard::WorldItem offViewItem(uint32_t serial, uint16_t graphic, int i)
{
    shard::WorldItem w;
    w.serial = serial;
    w.graphic = graphic;
    // Fills a 6 by 6 block and starts over: i = 7 stands at +13, +13 and i = 36 is back at +12,
    // +12, so thousands of objects share 36 tiles.
    w.x = static_cast<uint16_t>(CObjectManager::player->locX + 12 + i % 6);
    w.y = static_cast<uint16_t>(CObjectManager::player->locY + 12 + i / 6 % 6);
    return w;
}

}  // namespace

// Uses the serials first to first + count - 1, which must stay clear of the blocks of other rows.
// The rows start their blocks 0x10000 or more apart, and 10,000 objects take only 0x2710.
void placeItems(uint32_t first, uint16_t graphic, int count)
{
    for (int i = 0; i < count; ++i) deliver(shard::worldItem(offViewItem(first + static_cast<uint32_t>(i), graphic, i)));
}
void placeMobiles(uint32_t first, int count)
{
    for (int i = 0; i < count; ++i) {
        shard::MobileState m;
        m.serial = first + static_cast<uint32_t>(i);
        m.body = shard::demofill::kHumanBody;
        // Only the position is taken from this item, so its serial and graphic are left 0.
        const shard::WorldItem at = offViewItem(0, 0, i);
        m.x = at.x;
        m.y = at.y;
        deliver(shard::mobileIncoming(m, {}));
    }
}

namespace {

// A board beside the player holding many notes (0x25 into it), its window open or not.
constexpr uint32_t kBoard = 0x40060000, kFirstNote = 0x40060001;
// Needs the player in the world. Note i gets serial kFirstNote + i, which the two 0x71 rows rely
// on when they name a message.
void boardWithNotes(bool open)
{
    shard::WorldItem b;
    b.serial = kBoard;
    b.graphic = datagen::demoboards::kBoard;
    b.x = static_cast<uint16_t>(CObjectManager::player->locX + 1);
    b.y = static_cast<uint16_t>(CObjectManager::player->locY);
    deliver(shard::worldItem(b));
    // Opened before the notes are sent, so that with `open` set they arrive at a board whose
    // window is already there.
    if (open) deliver(shard::boardOpen(kBoard, "The board"));
    for (int i = 0; i < kRepeats; ++i) {
        shard::ContainedItem c;
        c.serial = kFirstNote + static_cast<uint32_t>(i);
        c.graphic = datagen::demoboards::kNote;
        c.x = static_cast<uint16_t>(10 + i % 60);
        c.y = static_cast<uint16_t>(10 + i % 50);
        c.container = kBoard;
        deliver(shard::containerItem(c));
    }
}

// The i-th of 5,000 multis (the cottage and the hall in turn) at (dx, dy) from the player; nothing
// past the 5,000th.
void placeMulti(uint32_t first, int i, int dx, int dy)
{
    // A row runs more repeats than there are multis; the surplus ones do nothing instead of
    // placing new serials.
    if (i >= kManyObjects) return;
    shard::WorldItem w;
    w.serial = first + static_cast<uint32_t>(i);
    // Even indexes give the hall and odd ones the cottage; 0x4000 is what marks the graphic as a
    // multi.
    w.graphic = static_cast<uint16_t>(0x4000 + (i % 2 ? datagen::demoworld::kCottage : datagen::demoworld::kHall));
    // The far row reaches 1020 tiles east and 2020 south (i = 4999 gives 40 + 49 * 20 and 40 + 99
    // * 20), so the player must stand where these sums still fit 16 bits.
    w.x = static_cast<uint16_t>(CObjectManager::player->locX + dx);
    w.y = static_cast<uint16_t>(CObjectManager::player->locY + dy);
    deliver(shard::worldItem(w));
}

// The dog's i-th speech of a type (0 plain, 10 kept).
void dogSays(uint8_t type, int i)
{
    // The number makes each text differ from the one before, so a repeat is not the same line
    // again.
    deliver(shard::speech(fill::kDog, fill::kDogBody, type, 0x3B2, 3, "Rex", "woof " + std::to_string(i)));
}

// The multi items the world keeps.
size_t multisKept()
{
    // Walks the whole dynamic list and counts the objects with a multi attached. Multis left over
    // from another row would be counted too.
    size_t n = 0;
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next)
        if (o->multi) ++n;
    return n;
}

// The i-th of a row's 5,000 objects (its 10,000 repeats name each twice) opened by 0x24 with a number.
void openNumbered(uint32_t first, int i, uint16_t number)
{
    // Repeats i and i + 5,000 name the same object, so the second half asks again for windows that
    // were already requested once.
    deliver(shard::openContainer(first + static_cast<uint32_t>(i % kManyObjects), number));
}

// A window of no class of its own for an object (a picture number).
bool isObjectPlainWindow(const CGump& g) { return typeid(g) == typeid(CGump) && g.owner; }

// The top-level window of the bulletin board, or null.
CBBGump* boardWindow()
{
    // Returns the first match in the manager's list, and IsBBGump is what permits the cast. The
    // window may close between repeats, so callers look it up afresh instead of keeping the
    // pointer.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBBGump()) return static_cast<CBBGump*>(g);
    return nullptr;
}

// The course window, or null.
CCourseGump* courseWindow()
{
    // Looked up anew for each use like boardWindow, with null when no course window is open.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsCourseGump()) return static_cast<CCourseGump*>(g);
    return nullptr;
}

// Only describes the rows: the functions stored here run later, when a row is executed. The
// lambdas capture nothing, so what a preparation and a step share has to be static or a fixed
// serial.
std::vector<Row> makeRows()
{
    // Static because the lambdas that use it outlive this call and capture nothing. Both map rows
    // set it in their preparation, so neither depends on the other having run.
    static uint16_t mapGraphic = 0;
    std::vector<Row> t;
    // The message is the same each time. The main skill window is left out of the test, so an open
    // one does not use up the bound.
    t.push_back({"0x3A kind 1: a skill list in a window of its own", {},
                 [](int) {
                     deliver(shard::MessageWriter(0x3A).u8(1).u16(1).u16(500).u16(500).u8(0).u16(0).finish());
                 },
                 [](const CGump& g) { return g.IsSkillGump() && &g != mainSkillGump(); }, 3});
    // The index is sent as the text's number, so no two requests are alike. The 5 before the text
    // is the length of "hello" and has to change with it.
    t.push_back({"0xA6: a text without a number to remember", {},
                 [](int i) {
                     deliver(shard::MessageWriter(0xA6)
                                 .u8(2)
                                 .u32(static_cast<uint32_t>(i))
                                 .u16(5)
                                 .fixedText("hello", 5)
                                 .finish());
                 },
                 is<CTipsGump>, 3});
    // A new serial with each repeat makes these separate menus rather than one asked for again.
    // The test accepts both picker classes, so it holds whichever one the menu opens.
    t.push_back({"0x7C: an object menu", {},
                 [](int i) {
                     deliver(shard::itemMenu(0x40007000 + static_cast<uint32_t>(i), 1, "Which?",
                                             {{0x0E75, 0, "a chest"}, {0x0EED, 0, ""}}));
                 },
                 [](const CGump& g) { return is<CObjPickerGump>(g) || is<CStringPickerGump>(g); }, 4});
    // Uses the same serials and the same test as the object menu row, so windows left open by that
    // row would be counted here as well.
    t.push_back({"0x7C: a text menu", {},
                 [](int i) {
                     deliver(shard::itemMenu(0x40007000 + static_cast<uint32_t>(i), 2, "Which?",
                                             {{0, 0, "one"}, {0, 0, "two"}}));
                 },
                 [](const CGump& g) { return is<CObjPickerGump>(g) || is<CStringPickerGump>(g); }, 4});
    // The serial changes with i while the caption stays, so the requests differ only in the object
    // they name.
    t.push_back({"0xAB: a text query", {},
                 [](int i) {
                     shard::TextQuery q;
                     q.serial = 0x40008000 + static_cast<uint32_t>(i);
                     q.caption = "Name?";
                     deliver(shard::textQuery(q));
                 },
                 is<CStringQueryGump>, 4});
    t.push_back({"0x8B: a sign of no object", {}, [](int) { deliver(shard::sign(0, 0x64, "A sign", "Welcome")); },
                 [](const CGump& g) { return g.IsSignGump(); }, 4});
    // After the zero-terminated "Sir" come two 16-bit strings of one letter each, 'H' and 'B',
    // with a 16-bit zero ending either one.
    t.push_back({"0xB8: profiles of ever new characters", {},
                 [](int i) {
                     deliver(shard::MessageWriter(0xB8)
                                 .u32(0x00002000 + static_cast<uint32_t>(i))
                                 .zeroTerminated("Sir")
                                 .u16('H')
                                 .u16(0)
                                 .u16('B')
                                 .u16(0)
                                 .finish());
                 },
                 [](const CGump& g) { return g.IsProfileGump(); }, 4});
    // Eight map items beside the player, their windows opened in turn.
    t.push_back({"0x90: the windows of eight map items",
                 [] {
                     mapGraphic = static_cast<uint16_t>(datagen::demomap::kMap);
                     // Checked first, because with art that is no map tile no course window would
                     // come from these items and the bound would hold without testing anything.
                     if (!CObjectManager::IsMapTile(mapGraphic)) return noteFault("the demo's map art is no map tile");
                     // All eight stand on the same tile. The first item that does not turn out a
                     // map object ends the preparation with a fault.
                     for (uint32_t k = 0; k < 8; ++k) {
                         shard::WorldItem w;
                         w.serial = 0x40009000 + k;
                         w.graphic = mapGraphic;
                         w.x = static_cast<uint16_t>(CObjectManager::player->locX + 1);
                         w.y = static_cast<uint16_t>(CObjectManager::player->locY);
                         deliver(shard::worldItem(w));
                         CDynamicObj* o = CObjectManager::FindObject(w.serial);
                         if (!o || !o->IsMapObj()) return noteFault("a map item placed is no map object");
                     }
                 },
                 [](int i) {
                     // Index 9 asks for item 1 again. Eight items against a bound of four means
                     // that windows have to give way as the requests go round.
                     deliver(shard::mapDetails({0x40009000 + static_cast<uint32_t>(i % 8), 5021, 0, 0, 5120, 4096,
                                                200, 160}));
                 },
                 [](const CGump& g) { return g.IsCourseGump(); }, 4});
    // One map item's course window, and pins far outside its picture appended to its course.
    t.push_back({"0x56: far-off pins appended to an open course",
                 [] {
                     // This item has a serial outside the eight of the row above. The pins sent to
                     // it alternate between the two ends of the signed 16-bit range in x.
                     mapGraphic = static_cast<uint16_t>(datagen::demomap::kMap);
                     shard::WorldItem w;
                     w.serial = 0x40009100;
                     w.graphic = mapGraphic;
                     w.x = static_cast<uint16_t>(CObjectManager::player->locX + 1);
                     w.y = static_cast<uint16_t>(CObjectManager::player->locY);
                     deliver(shard::worldItem(w));
                     deliver(shard::mapDetails({w.serial, 5021, 0, 0, 5120, 4096, 200, 200}));
                     // Without the window the pin count below reads 0 and would stay under its
                     // limit for the wrong reason, so this is recorded as a fault.
                     if (!courseWindow()) noteFault("the map item's course window did not open");
                 },
                 [](int i) { deliver(shard::mapPlot(0x40009100, 1, 0, i % 2 ? -32768 : 32767, 32767)); },
                 [](const CGump& g) { return g.IsCourseGump(); }, 1,
                 [] { return courseWindow() ? courseWindow()->pins().size() : 0; },
                 static_cast<size_t>(CCourseGump::kMaxPins)});
    // Every repeat names a new serial, so the gumps are separate ones; the layout text stays the
    // same.
    t.push_back({"0xB0: generic gumps of a full-size picture", {},
                 [](int i) {
                     deliver(shard::genericGumpMessage(0x4000E000 + static_cast<uint32_t>(i), 0x99, 0, 0,
                                                       "{gumppic 2040 2040 1}", {}));
                 },
                 [](const CGump& g) { return g.IsGenericGump(); }, 3});
    // The chest is opened once, in the preparation, and the items then arrive at an open window.
    // The bound of 1 says that no number of items may add a second container window.
    t.push_back({"0x25: ever new items into the open chest",
                 [] { deliver(shard::openContainer(fill::kChest, 0x3C)); },
                 [](int i) {
                     shard::ContainedItem c;
                     c.serial = 0x4000F000 + static_cast<uint32_t>(i);
                     c.graphic = 0x0EED;
                     // The x offset repeats after 60 and the y offset after 50, so the positions
                     // recur every 300 items and later ones lie on top of earlier ones.
                     c.x = static_cast<uint16_t>(40 + i % 60);
                     c.y = static_cast<uint16_t>(40 + i % 50);
                     c.container = fill::kChest;
                     deliver(shard::containerItem(c));
                 },
                 [](const CGump& g) { return g.IsContainerGump(); }, 1});
    // Only a dialog without a parent counts; one that is held inside another window is not taken
    // for a further top-level one.
    t.push_back({"0xB2 1003: the chat name asked for", {},
                 [](int) { deliver(shard::chatCommand(1003, "enu", u"", u"")); },
                 [](const CGump& g) { return is<ChatDialog>(g) && !g.parent; }, 1});
    // Goes to the messenger's command function and not through deliver, so no packet handler is
    // involved. The second line holds the request's number and the name.
    t.push_back({"messenger \"/i\": a staff chat request", {},
                 [](int i) { HandleMessengerCommand(u"/i\r\n" + widen(std::to_string(i)) + u" Staff"); },
                 [](const CGump& g) {
                     // Other prompts can share this class, so the cast alone is not enough;
                     // promptId singles out the staff chat request.
                     auto* p = dynamic_cast<const PromptGump*>(&g);
                     return p && p->promptId == PromptGump::kStaffChatPrompt;
                 },
                 1});
    // The preparation sends 1005 with the user's name first. The second measure reads 0 while
    // there is no chat window.
    t.push_back({"0xB2 1000: conferences of long names",
                 [] { deliver(shard::chatCommand(1005, "enu", u"Wanderer", u"")); },
                 [](int i) {
                     // 900 equal characters followed by the index: the names are long and still
                     // distinct, so each repeat brings a conference the list does not know.
                     deliver(shard::chatCommand(1000, "enu",
                                                std::u16string(900, u'c') + widen(std::to_string(i)),
                                                u"0"));
                 },
                 [](const CGump& g) { return g.IsChatGump(); }, 1,
                 [] { return ChatGump::instance() ? ChatGump::instance()->conferences.size() : 0; },
                 ChatGump::kMaxConferences + 1});
    // Measures the lines of the user list as well as the windows, since a growing list would not
    // show in the number of windows.
    t.push_back({"0xB2 1006 and 1007: users come and go",
                 [] { deliver(shard::chatCommand(1005, "enu", u"Wanderer", u"")); },
                 [](int i) {
                     const std::u16string name = std::u16string(40, u'u') + widen(std::to_string(i));
                     deliver(shard::chatCommand(1006, "enu", u"0" + name, u""));
                     // Odd indexes leave again at once and even ones stay, so the list is offered
                     // one lasting user for every two repeats. The name joins with a leading "0"
                     // and leaves without it.
                     if (i % 2) deliver(shard::chatCommand(1007, "enu", name, u""));
                 },
                 [](const CGump& g) { return g.IsChatGump(); }, 1,
                 [] {
                     return ChatGump::instance() ? static_cast<size_t>(ChatGump::instance()->userList->lineCount) : 0;
                 },
                 static_cast<size_t>(ChatGump::kUserListLimit)});
    // Object and number stay the same, so a repeat has to reuse or replace the chest's window: the
    // bound is 1.
    t.push_back({"0x24: the chest opened again and again", {},
                 [](int) { deliver(shard::openContainer(fill::kChest, 0x3C)); },
                 [](const CGump& g) { return g.IsContainerGump(); }, 1});
    t.push_back({"0x88: the player's paperdoll opened again and again", {},
                 [](int) { deliver(shard::openPaperdoll(CObjectManager::player->serial, "Wanderer", 0)); },
                 [](const CGump& g) { return g.IsPaperdollGump(); }, 1});
    // No object has this serial, so the window has no owner. The test asks for exactly CGump and
    // no owner, the opposite of isObjectPlainWindow, which keeps the two kinds of picture window
    // apart.
    t.push_back({"0x24: a window by number without an object", {},
                 [](int) { deliver(shard::openContainer(0xFFFFFFFF, 500)); },
                 [](const CGump& g) { return typeid(g) == typeid(CGump) && !g.owner; }, 4});
    // Partner and both container serials are the same in all repeats, unlike the row of 5,000
    // trades below, which changes all three.
    t.push_back({"0x6F: a trade with the dog opened again and again", {},
                 [](int) { deliver(shard::tradeOpen(fill::kDog, 0x4000B001, 0x4000B002, "Rex")); },
                 [](const CGump& g) { return g.IsTradeGump(); }, 1});
    t.push_back({"0xAA: the dog as the combat target again and again", {},
                 [](int) { deliver(shard::combatTarget(fill::kDog)); },
                 [](const CGump& g) { return g.IsTargetGump(); }, 1});
    // The x position runs from 1000 to 1049 and starts over, so the pointer really moves between
    // one message and the next.
    t.push_back({"0xBA: the quest pointer moved again and again", {},
                 [](int i) { deliver(shard::questPointer(1, static_cast<uint16_t>(1000 + i % 50), 1000)); },
                 [](const CGump& g) { return g.IsPointerGump(); }, 1});
    // The text changes with each repeat but the dog stays the object, which is why one window is
    // the bound.
    t.push_back({"0xB7: help texts of the dog", {},
                 [](int i) { deliver(shard::helpText(fill::kDog, u"a dog " + widen(std::to_string(i)))); },
                 is<CTextPopupGump>, 1});
    // The serial is new each time, so several pickers may be open together; the next row keeps to
    // one item and allows one.
    t.push_back({"0x95: dye pickers for ever new items", {},
                 [](int i) { deliver(shard::huePicker(0x4000C000 + static_cast<uint32_t>(i), 0x0FAB, 0)); },
                 [](const CGump& g) { return g.IsHueGump(); }, 3});
    t.push_back({"0x95: a dye picker for one item asked for again and again", {},
                 [](int) { deliver(shard::huePicker(0x4000C000, 0x0FAB, 0)); },
                 [](const CGump& g) { return g.IsHueGump(); }, 1});
    t.push_back({"0x1C: the dog's overhead texts", {}, [](int i) { dogSays(0, i); },
                 [](const CGump& g) { return g.IsBarkGump(); }, 16});
    // Two things are measured: the text windows, of which there may be one, and the entries the
    // journal keeps, which could grow without any new window.
    t.push_back({"0x1C: system lines into the journal", {},
                 [](int i) {
                     deliver(shard::speech(0xFFFFFFFF, 0xFFFF, 0, 0x3B2, 3, "System",
                                           "a system line " + std::to_string(i)));
                 },
                 [](const CGump& g) { return g.IsTextGump(); }, 1,
                 [] { return static_cast<size_t>(TextManager::count()); },
                 static_cast<size_t>(TextManager::kMaxJournal)});
    // Windows opened once per object, for ever new objects.
    t.push_back({"0x24: the windows of 5,000 chests", [] { placeItems(0x40010000, datagen::demoworld::kChest); },
                 [](int i) { deliver(shard::openContainer(0x40010000 + static_cast<uint32_t>(i % kManyObjects), 0x3C)); },
                 [](const CGump& g) { return g.IsContainerGump(); }, CContainerGump::kMostOpen});
    // The player's own paperdoll is left out of the test because it is not one of the windows
    // these messages ask for.
    t.push_back({"0x88: the paperdolls of 5,000 mobiles", [] { placeMobiles(0x00020000); },
                 [](int i) {
                     deliver(shard::openPaperdoll(0x00020000 + static_cast<uint32_t>(i % kManyObjects), "Someone", 0));
                 },
                 [](const CGump& g) { return g.IsPaperdollGump() && g.owner != CObjectManager::player; },
                 CPaperdollGump::kMostOpen});
    // 0x24 by each number it takes, for ever new objects: every number opens its kind's window under
    // that kind's bound, whatever message opens that kind elsewhere. (The radar, 5010 and 5011, is
    // one window that each request replaces; its test is tests/gump/open_gump_test.cpp, since
    // 10,000 of them build 10,000 radar pictures.)
    t.push_back({"0x24 10: the paperdolls of 5,000 mobiles", [] { placeMobiles(0x00060000); },
                 [](int i) { openNumbered(0x00060000, i, 10); },
                 [](const CGump& g) { return g.IsPaperdollGump() && g.owner != CObjectManager::player; },
                 CPaperdollGump::kMostOpen});
    // Same exclusion for the player's status bar: kMaxOtherBars is compared with the bars of other
    // mobiles only.
    t.push_back({"0x24 8: the status bars of 5,000 mobiles", [] { placeMobiles(0x00070000); },
                 [](int i) { openNumbered(0x00070000, i, 8); },
                 [](const CGump& g) { return g.IsStatusGump() && g.owner != CObjectManager::player; },
                 CStatusGump::kMaxOtherBars});
    // The mobile changes with each request, yet the bound is 1, so a shop opened for the next one
    // may not stand beside the last.
    t.push_back({"0x24 48: the shops of 5,000 mobiles", [] { placeMobiles(0x00080000); },
                 [](int i) { openNumbered(0x00080000, i, 48); }, [](const CGump& g) { return g.IsShopGump(); }, 1});
    t.push_back({"0x24 49: amount pickers of 5,000 chests", [] { placeItems(0x400B0000, datagen::demoworld::kChest); },
                 [](int i) { openNumbered(0x400B0000, i, 49); }, [](const CGump& g) { return g.IsStackGump(); },
                 CStackGump::kMostOpen});
    // Number 500 gives an owned window of plain CGump, so isObjectPlainWindow compares the exact
    // type; a dynamic_cast would accept every gump.
    t.push_back({"0x24 500: the pictures of 5,000 items", [] { placeItems(0x400C0000, datagen::demoworld::kCoins); },
                 [](int i) { openNumbered(0x400C0000, i, 500); }, isObjectPlainWindow, 4});
    t.push_back({"0x24 501: the pictures of 5,000 mobiles", [] { placeMobiles(0x00090000); },
                 [](int i) { openNumbered(0x00090000, i, 501); }, isObjectPlainWindow, 4});
    // The items must be spellbooks, because the test counts spellbook windows and would find none
    // for other objects.
    t.push_back({"0x24 0xFFFF: the windows of 5,000 spellbooks",
                 [] { placeItems(0x400D0000, datagen::demobooks::kSpellbook); },
                 [](int i) { openNumbered(0x400D0000, i, 0xFFFF); }, [](const CGump& g) { return g.IsSpellbookGump(); },
                 CSpellbookGump::kMostOpen});
    // The named mobile differs but the journal is a single window, so the bound is 1. The options
    // row below works the same way.
    t.push_back({"0x24 7: the journal asked for with 5,000 mobiles", [] { placeMobiles(0x000A0000); },
                 [](int i) { openNumbered(0x000A0000, i, 7); }, [](const CGump& g) { return g.IsTextGump(); }, 1});
    t.push_back({"0x24 5000: the options asked for with 5,000 mobiles", [] { placeMobiles(0x000B0000); },
                 [](int i) { openNumbered(0x000B0000, i, 5000); }, [](const CGump& g) { return g.IsOptionsGump(); }, 1});
    // The number is the one used for chests, here with mobiles as the objects, and the windows
    // fall under the same container bound.
    t.push_back({"0x24 0x3C: the windows of 5,000 mobiles", [] { placeMobiles(0x000C0000); },
                 [](int i) { openNumbered(0x000C0000, i, 0x3C); }, [](const CGump& g) { return g.IsContainerGump(); },
                 CContainerGump::kMostOpen});
    t.push_back({"0x6F: trades with 5,000 mobiles", [] { placeMobiles(0x00030000); },
                 [](int i) {
                     const uint32_t k = static_cast<uint32_t>(i % kManyObjects);
                     // A trade takes two container serials, so k = 1 uses 0x40030002 and
                     // 0x40030003 and no two trades share one. The last is 0x4003270F, below the
                     // 0x40040000 where the books start.
                     deliver(shard::tradeOpen(0x00030000 + k, 0x40030000 + 2 * k, 0x40030001 + 2 * k, "Someone"));
                 },
                 [](const CGump& g) { return g.IsTradeGump(); }, CTradeGump::kMostOpen});
    t.push_back({"0x93: the windows of 5,000 books", [] { placeItems(0x40040000, datagen::demobooks::kBook); },
                 [](int i) {
                     deliver(shard::bookHeader(0x40040000 + static_cast<uint32_t>(i % kManyObjects), false, false, 4,
                                               "A book", "Someone"));
                 },
                 [](const CGump& g) { return g.IsBookGump(); }, CBookGump::kMostOpen});
    // The board's window stays closed, so the message windows are all that this row's bodies can
    // open on the screen.
    t.push_back({"0x71 kind 2: the bodies of 10,000 notes", [] { boardWithNotes(false); },
                 [](int i) {
                     shard::BoardBody b;
                     b.board = kBoard;
                     // Must name a note placed by boardWithNotes, which makes kRepeats of them,
                     // one for each index.
                     b.message = kFirstNote + static_cast<uint32_t>(i);
                     b.poster = "Someone";
                     b.subject = "A note " + std::to_string(i);
                     b.time = "today";
                     b.lines = {"a line", "and another"};
                     deliver(shard::boardBody(b));
                 },
                 [](const CGump& g) { return g.IsBBMsgGump(); }, CBBMsgGump::kMostOpen});
    // The board is open here because the summaries become lines of its window. Those lines are the
    // second measure, and it reads 0 if the window is gone.
    t.push_back({"0x71 kind 1: 10,000 summaries on one board", [] { boardWithNotes(true); },
                 [](int i) {
                     deliver(shard::boardSummary(kBoard, kFirstNote + static_cast<uint32_t>(i), 0, "Someone",
                                                 "A note " + std::to_string(i), "today"));
                 },
                 [](const CGump& g) { return g.IsBBGump(); }, 1,
                 [] { return boardWindow() ? boardWindow()->lines().size() : 0; },
                 static_cast<size_t>(CBBGump::kMaxLines)});
    // Multis and effects.
    // Multis just beyond their pieces' range (18 tiles), off the view to the south: the world
    // keeps their items (the range counts a multi's extent), and most of their pieces stay out
    // of the world.
    t.push_back({"0x1A: 5,000 multis at the edge of the range", {},
                 [](int i) { placeMulti(0x400A0000, i, 19 + i % 3, 19 + i / 3 % 3); },
                 [](const CGump&) { return false; }, 0, multisKept, static_cast<size_t>(CObjectManager::kMostMultis)});
    // Multis far beyond the range, each released as it comes: their pieces' memory is reused.
    t.push_back({"0x1A: 5,000 multis far from the player", {},
                 [](int i) { placeMulti(0x40050000, i, 40 + i % 50 * 20, 40 + i / 50 * 20); },
                 [](const CGump&) { return false; }, 0, multisKept, static_cast<size_t>(CObjectManager::kMostMultis)});
    // The effects are counted through their gumps. This row, the lightning and the dragged items
    // share one bound, kMostEffects, since the test does not tell kinds apart.
    t.push_back({"0x70: moving effects from the player to the dog", {},
                 [](int) {
                     shard::EffectFields e;
                     e.type = 0;
                     e.source = CObjectManager::player->serial;
                     e.target = fill::kDog;
                     e.graphic = 0x36D4;
                     e.effectBytes[0] = 1;  // slow: they stay in flight
                     deliver(shard::graphicEffect(e));
                 },
                 [](const CGump& g) { return g.IsEffectGump(); }, EffectManager::kMostEffects});
    t.push_back({"0x70: lightning on the dog", {},
                 [](int) {
                     // Only the type and the source are set; this kind strikes its source, so it
                     // needs no target and no positions.
                     shard::EffectFields e;
                     e.type = 1;
                     e.source = fill::kDog;
                     deliver(shard::graphicEffect(e));
                 },
                 [](const CGump& g) { return g.IsEffectGump(); }, EffectManager::kMostEffects});
    t.push_back({"0x23: dragged-item effects to the dog", {},
                 [](int) {
                     // Runs from the player's tile to the dog, whose serial is given with zeros
                     // for the position.
                     deliver(shard::draggedItemEffect(0x0EED, 0, CObjectManager::player->serial,
                                                      static_cast<uint16_t>(CObjectManager::player->locX),
                                                      static_cast<uint16_t>(CObjectManager::player->locY), 0,
                                                      fill::kDog, 0, 0, 0));
                 },
                 [](const CGump& g) { return g.IsEffectGump(); }, EffectManager::kMostEffects});
    // No window is expected, so the test is false for all gumps and the bound is 0. What could
    // grow is the table of deaths.
    t.push_back({"0xAF: 5,000 mobiles die without their corpses", [] { placeMobiles(0x00040000); },
                 [](int i) {
                     // A mobile dies once; the repeats after the 5,000th have no mobile left to
                     // name.
                     if (i >= kManyObjects) return;
                     // The corpse serials belong to items that this row does not send, so the
                     // deaths stay without their corpses.
                     deliver(shard::deathAnimation(0x00040000 + static_cast<uint32_t>(i),
                                                   0x40070000 + static_cast<uint32_t>(i), 0));
                 },
                 [](const CGump&) { return false; }, 0,
                 [] { return CObjectManager::deathTable().size(); }, static_cast<size_t>(CObjectManager::kMostDeaths)});
    // Places kRepeats items rather than the usual 5,000, so that each repeat speaks over an item
    // that has no text yet. The bound is therefore on overhead texts in total, not on those of one
    // object.
    t.push_back({"0x1C: a text over each of 10,000 items",
                 [] { placeItems(0x40080000, datagen::demoworld::kCoins, kRepeats); },
                 [](int i) {
                     deliver(shard::speech(0x40080000 + static_cast<uint32_t>(i), datagen::demoworld::kCoins, 0, 0x3B2,
                                           3, "", "coins " + std::to_string(i)));
                 },
                 [](const CGump& g) { return g.IsBarkGump(); }, CBarkGump::kMostOverheadTexts});
    // Same speaker and same bound as the plain texts of type 0, so being kept does not entitle
    // these to a higher number.
    t.push_back({"0x1C type 10: the dog's kept texts", {}, [](int i) { dogSays(10, i); },
                 [](const CGump& g) { return g.IsBarkGump(); }, 16});
    // The text number runs from 1,050,000 to 1,050,999 and starts over, so later repeats ask for
    // numbers that were looked up before.
    t.push_back({"0xC1: numbered texts of a section no file holds", {},
                 [](int i) {
                     deliver(shard::numberedText(fill::kDog, fill::kDogBody, 0, 0x3B2, 3,
                                                 1'050'000u + static_cast<uint32_t>(i % 1000), "Rex"));
                 },
                 [](const CGump& g) { return g.IsBarkGump(); }, 16});
    return t;
}

}  // namespace

// Built on the first call and shared from then on. Building touches no client state, so the table
// can be read before the client has started; only running its functions needs the world.
const std::vector<Row>& repeatRows()
{
    static const std::vector<Row> table = makeRows();
    return table;
}

// One slot per message number, empty at first. Callers can write to it through the pointer, and a
// filled slot wins over packetHandler in deliver.
PacketHandler* realHandlers()
{
    static PacketHandler table[256] = {};
    return table;
}

// Calls the handler directly and returns when it is done, with no socket between, so a step can
// look at the result on its next line. A problem goes to rowFault and the message is dropped.
void deliver(const shard::Bytes& m)
{
    // Tested before anything else because m[0] must not be read from an empty message.
    if (m.empty()) return noteFault("an empty message");
    PacketHandler h = realHandlers()[m[0]];
    if (!h) h = packetHandler(m[0]);
    if (!h) {
        char what[48];
        std::snprintf(what, sizeof what, "no handler for 0x%02X", m[0]);
        return noteFault(what);
    }
    // The view covers the whole message with its leading number and points into `m`, so it is good
    // only while the caller's bytes live.
    h(PacketView{m.data(), static_cast<uint32_t>(m.size())});
}

// Returned by reference so that a runner can both read the fault and empty it before the next row.
// An empty string means that none was noted.
std::string& rowFault()
{
    static std::string fault;
    return fault;
}

}  // namespace clientkit
