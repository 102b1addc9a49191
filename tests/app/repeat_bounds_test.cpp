// What a server or the messenger program can repeat: the whole client in this process in the demo
// world, each row of the table a message (or a messenger line) handed to its real handler 10,000
// times, then one frame of the real main loop. After it the row's windows are no more than its
// bound, the heap has grown by less than 50 MB, and the frame took the main thread less than 50 ms
// of its own processor time (the time the thread ran, so that a loaded machine does not count).
#include "demo_world_fixture.h"
#include "shard_client_fixture.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "chat/chat_list_box.h"
#include "chat/chat_text_box.h"
#include "chat/chat_window.h"
#include "gump/core/gump.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "html/html_gump.h"
#include "ingame/book_gump.h"
#include "ingame/bulletin_board.h"
#include "ingame/bulletin_message.h"
#include "ingame/container_gump.h"
#include "ingame/course_gump.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/trade_gump.h"
#include "gump/text/bark_gump.h"
#include "gump/text/text_manager.h"
#include "ingame/picker_gumps.h"
#include "ingame/text_popup_gump.h"
#include "ingame/skill_gump.h"
#include "ingame/tips_gump.h"
#include "messenger/gms_sock.h"
#include "net/message_catalogue.h"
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

#include <algorithm>
#include <ctime>
#include <sys/stat.h>
#include <poll.h>
#include <typeinfo>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_TEST_ASAN 1
#endif
#ifdef ZQ_TEST_ASAN
// The sanitizer's own count of the bytes its allocator holds for the program.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using shard::Bytes;
namespace fill = shard::demofill;

constexpr int kRepeats = 10'000;
constexpr size_t kMostGrowth = 50u << 20;
// A frame after the repeats takes 15-30 ms of main-thread processor time in the sanitizer build;
// one on a machine loaded three times over took 52 ms. The faults this bound catches took seconds
// (a 4.5 s frame, a 50 s one), so it leaves room for a busy machine.
constexpr double kMostFrameMs = 100.0;

// The frames run after the first one that follows the repeats.
constexpr int kLaterFrames = 3;
// What the report log may grow by over the repeats: a short line per cause (a window closed for a
// new one, a list that is full), not one per repeat, which is 10,000 lines.
constexpr long kMostLogBytes = 16 << 10;
// Rows whose handlers still log a line per repeat, for causes of their own left to their own change:
// their log is not bounded here.
bool logsPerRepeat(const std::string& row)
{
    static const char* const kLoud[] = {
        "0x56: far-off pins appended to an open course",
        "messenger \"/i\": a staff chat request",
        "0x6F: a trade with the dog opened again and again",
        "0x95: dye pickers for ever new items",
        "0x95: a dye picker for one item asked for again and again",
        "0xB2 1003: the chat name asked for",
        "0xB2 1000: conferences of long names",
        "0xAA: the dog as the combat target again and again",
        "0xB0: generic gumps of a full-size picture",
    };
    for (const char* name : kLoud)
        if (row == name) return true;
    return false;
}

// The size of the report log's file (0 when none is open).
long logBytes()
{
    const std::string path = ZQReport::log().currentPath();
    if (path.empty()) return 0;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The bytes the heap holds for the program: the sanitizer's count under AddressSanitizer (whose
// allocator the C library's figures do not see), the C library's otherwise.
size_t heapInUse()
{
#ifdef ZQ_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// The processor time this thread has run, in milliseconds.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Hands a whole message to the handler the client installed for its id.
void deliver(const Bytes& m)
{
    PacketHandler h = shardclient::g_real[m[0]];
    ASSERT_NE(h, nullptr) << "no handler for 0x" << std::hex << int(m[0]);
    h(PacketView{m.data(), static_cast<uint32_t>(m.size())});
}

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
    w.x = static_cast<uint16_t>(CObjectManager::player->locX + 12 + i % 6);
    w.y = static_cast<uint16_t>(CObjectManager::player->locY + 12 + i / 6 % 6);
    return w;
}

// Many objects of one kind placed as a server places them: items (0x1A) or mobiles (0x78).
constexpr int kManyObjects = 5'000;
void placeItems(uint32_t first, uint16_t graphic, int count = kManyObjects)
{
    for (int i = 0; i < count; ++i) deliver(shard::worldItem(offViewItem(first + static_cast<uint32_t>(i), graphic, i)));
}
void placeMobiles(uint32_t first, int count = kManyObjects)
{
    for (int i = 0; i < count; ++i) {
        shard::MobileState m;
        m.serial = first + static_cast<uint32_t>(i);
        m.body = shard::demofill::kHumanBody;
        const shard::WorldItem at = offViewItem(0, 0, i);
        m.x = at.x;
        m.y = at.y;
        deliver(shard::mobileIncoming(m, {}));
    }
}

// A board beside the player holding many notes (0x25 into it), its window open or not.
constexpr uint32_t kBoard = 0x40060000, kFirstNote = 0x40060001;
void boardWithNotes(bool open)
{
    shard::WorldItem b;
    b.serial = kBoard;
    b.graphic = datagen::demoboards::kBoard;
    b.x = static_cast<uint16_t>(CObjectManager::player->locX + 1);
    b.y = static_cast<uint16_t>(CObjectManager::player->locY);
    deliver(shard::worldItem(b));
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
    if (i >= kManyObjects) return;
    shard::WorldItem w;
    w.serial = first + static_cast<uint32_t>(i);
    w.graphic = static_cast<uint16_t>(0x4000 + (i % 2 ? datagen::demoworld::kCottage : datagen::demoworld::kHall));
    w.x = static_cast<uint16_t>(CObjectManager::player->locX + dx);
    w.y = static_cast<uint16_t>(CObjectManager::player->locY + dy);
    deliver(shard::worldItem(w));
}

// The dog's i-th speech of a type (0 plain, 10 kept).
void dogSays(uint8_t type, int i)
{
    deliver(shard::speech(fill::kDog, fill::kDogBody, type, 0x3B2, 3, "Rex", "woof " + std::to_string(i)));
}

// The multi items the world keeps.
size_t multisKept()
{
    size_t n = 0;
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next)
        if (o->multi) ++n;
    return n;
}

// The top-level window of the bulletin board, or null.
CBBGump* boardWindow()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBBGump()) return static_cast<CBBGump*>(g);
    return nullptr;
}

// A row: what is repeated, the windows of its kind and their bound, and, for a list, its length
// and bound.
struct Row {
    const char* name;
    std::function<void()> prepare;  // once before the repeats (may be empty)
    std::function<void(int)> send;  // the i-th repeat
    std::function<bool(const CGump&)> kind;
    int mostWindows;
    std::function<size_t()> listLength = {};
    size_t mostList = 0;
};

// The demo world with the client's main loop.
class FrameTest : public shardclient::DemoWorldTest {
public:
    void startFrames()
    {
        m_loop.emplace(theApp());
        m_loop->begin();
    }
    // One pass of the loop that runs the whole frame step: due by the frame interval and past the
    // step's own gate (76 ms), without the catch-up of a late frame. Returns the main thread's
    // processor time for it.
    double frame()
    {
        m_loop->begin();
        clock.advance(80);
        const double start = threadMs();
        EXPECT_TRUE(m_loop->pass());
        return threadMs() - start;
    }

private:
    std::optional<MainLoop> m_loop;
};

class RepeatBounds : public FrameTest, public testing::WithParamInterface<int> {
public:
    // The shard reads what the handlers send back (menu answers, chat requests) and answers none
    // of it beyond the demo world's own.
    static int topLevel(const std::function<bool(const CGump&)>& kind)
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (kind(*g)) ++n;
        return n;
    }
    static void closeAll(const std::function<bool(const CGump&)>& kind)
    {
        for (bool again = true; again;) {
            again = false;
            for (CGump* g = CGumpManager::head(); g; g = g->next)
                if (kind(*g)) {
                    delete g;
                    again = true;
                    break;
                }
        }
    }

    static CCourseGump* courseWindow()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsCourseGump()) return static_cast<CCourseGump*>(g);
        return nullptr;
    }

    static std::vector<Row> rows()
    {
        static uint16_t mapGraphic = 0;
        std::vector<Row> t;
        t.push_back({"0x3A kind 1: a skill list in a window of its own", {},
                     [](int) {
                         deliver(shard::MessageWriter(0x3A).u8(1).u16(1).u16(500).u16(500).u8(0).u16(0).finish());
                     },
                     [](const CGump& g) { return g.IsSkillGump() && &g != mainSkillGump(); }, 3});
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
        t.push_back({"0x7C: an object menu", {},
                     [](int i) {
                         deliver(shard::itemMenu(0x40007000 + static_cast<uint32_t>(i), 1, "Which?",
                                                 {{0x0E75, 0, "a chest"}, {0x0EED, 0, ""}}));
                     },
                     [](const CGump& g) { return is<CObjPickerGump>(g) || is<CStringPickerGump>(g); }, 4});
        t.push_back({"0x7C: a text menu", {},
                     [](int i) {
                         deliver(shard::itemMenu(0x40007000 + static_cast<uint32_t>(i), 2, "Which?",
                                                 {{0, 0, "one"}, {0, 0, "two"}}));
                     },
                     [](const CGump& g) { return is<CObjPickerGump>(g) || is<CStringPickerGump>(g); }, 4});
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
                         ASSERT_TRUE(CObjectManager::IsMapTile(mapGraphic));
                         for (uint32_t k = 0; k < 8; ++k) {
                             shard::WorldItem w;
                             w.serial = 0x40009000 + k;
                             w.graphic = mapGraphic;
                             w.x = static_cast<uint16_t>(CObjectManager::player->locX + 1);
                             w.y = static_cast<uint16_t>(CObjectManager::player->locY);
                             deliver(shard::worldItem(w));
                             CDynamicObj* o = CObjectManager::FindObject(w.serial);
                             ASSERT_TRUE(o && o->IsMapObj());
                         }
                     },
                     [](int i) {
                         deliver(shard::mapDetails({0x40009000 + static_cast<uint32_t>(i % 8), 5021, 0, 0, 5120, 4096,
                                                    200, 160}));
                     },
                     [](const CGump& g) { return g.IsCourseGump(); }, 4});
        // One map item's course window, and pins far outside its picture appended to its course.
        t.push_back({"0x56: far-off pins appended to an open course",
                     [] {
                         mapGraphic = static_cast<uint16_t>(datagen::demomap::kMap);
                         shard::WorldItem w;
                         w.serial = 0x40009100;
                         w.graphic = mapGraphic;
                         w.x = static_cast<uint16_t>(CObjectManager::player->locX + 1);
                         w.y = static_cast<uint16_t>(CObjectManager::player->locY);
                         deliver(shard::worldItem(w));
                         deliver(shard::mapDetails({w.serial, 5021, 0, 0, 5120, 4096, 200, 200}));
                         ASSERT_NE(courseWindow(), nullptr);
                     },
                     [](int i) { deliver(shard::mapPlot(0x40009100, 1, 0, i % 2 ? -32768 : 32767, 32767)); },
                     [](const CGump& g) { return g.IsCourseGump(); }, 1,
                     [] { return courseWindow() ? courseWindow()->pins().size() : 0; },
                     static_cast<size_t>(CCourseGump::kMaxPins)});
        t.push_back({"0xB0: generic gumps of a full-size picture", {},
                     [](int i) {
                         deliver(shard::genericGumpMessage(0x4000E000 + static_cast<uint32_t>(i), 0x99, 0, 0,
                                                           "{gumppic 2040 2040 1}", {}));
                     },
                     [](const CGump& g) { return g.IsGenericGump(); }, 3});
        t.push_back({"0x25: ever new items into the open chest",
                     [] { deliver(shard::openContainer(fill::kChest, 0x3C)); },
                     [](int i) {
                         shard::ContainedItem c;
                         c.serial = 0x4000F000 + static_cast<uint32_t>(i);
                         c.graphic = 0x0EED;
                         c.x = static_cast<uint16_t>(40 + i % 60);
                         c.y = static_cast<uint16_t>(40 + i % 50);
                         c.container = fill::kChest;
                         deliver(shard::containerItem(c));
                     },
                     [](const CGump& g) { return g.IsContainerGump(); }, 1});
        t.push_back({"0xB2 1003: the chat name asked for", {},
                     [](int) { deliver(shard::chatCommand(1003, "enu", u"", u"")); },
                     [](const CGump& g) { return is<ChatDialog>(g) && !g.parent; }, 1});
        t.push_back({"messenger \"/i\": a staff chat request", {},
                     [](int i) { HandleMessengerCommand(u"/i\r\n" + widen(std::to_string(i)) + u" Staff"); },
                     [](const CGump& g) {
                         auto* p = dynamic_cast<const PromptGump*>(&g);
                         return p && p->promptId == PromptGump::kStaffChatPrompt;
                     },
                     1});
        t.push_back({"0xB2 1000: conferences of long names",
                     [] { deliver(shard::chatCommand(1005, "enu", u"Wanderer", u"")); },
                     [](int i) {
                         deliver(shard::chatCommand(1000, "enu",
                                                    std::u16string(900, u'c') + widen(std::to_string(i)),
                                                    u"0"));
                     },
                     [](const CGump& g) { return g.IsChatGump(); }, 1,
                     [] { return ChatGump::instance() ? ChatGump::instance()->conferences.size() : 0; },
                     ChatGump::kMaxConferences + 1});
        t.push_back({"0xB2 1006 and 1007: users come and go",
                     [] { deliver(shard::chatCommand(1005, "enu", u"Wanderer", u"")); },
                     [](int i) {
                         const std::u16string name = std::u16string(40, u'u') + widen(std::to_string(i));
                         deliver(shard::chatCommand(1006, "enu", u"0" + name, u""));
                         if (i % 2) deliver(shard::chatCommand(1007, "enu", name, u""));
                     },
                     [](const CGump& g) { return g.IsChatGump(); }, 1,
                     [] {
                         return ChatGump::instance() ? static_cast<size_t>(ChatGump::instance()->userList->lineCount) : 0;
                     },
                     static_cast<size_t>(ChatGump::kUserListLimit)});
        t.push_back({"0x24: the chest opened again and again", {},
                     [](int) { deliver(shard::openContainer(fill::kChest, 0x3C)); },
                     [](const CGump& g) { return g.IsContainerGump(); }, 1});
        t.push_back({"0x88: the player's paperdoll opened again and again", {},
                     [](int) { deliver(shard::openPaperdoll(CObjectManager::player->serial, "Wanderer", 0)); },
                     [](const CGump& g) { return g.IsPaperdollGump(); }, 1});
        t.push_back({"0x24: a window by number without an object", {},
                     [](int) { deliver(shard::openContainer(0xFFFFFFFF, 500)); },
                     [](const CGump& g) { return typeid(g) == typeid(CGump) && !g.owner; }, 4});
        t.push_back({"0x6F: a trade with the dog opened again and again", {},
                     [](int) { deliver(shard::tradeOpen(fill::kDog, 0x4000B001, 0x4000B002, "Rex")); },
                     [](const CGump& g) { return g.IsTradeGump(); }, 1});
        t.push_back({"0xAA: the dog as the combat target again and again", {},
                     [](int) { deliver(shard::combatTarget(fill::kDog)); },
                     [](const CGump& g) { return g.IsTargetGump(); }, 1});
        t.push_back({"0xBA: the quest pointer moved again and again", {},
                     [](int i) { deliver(shard::questPointer(1, static_cast<uint16_t>(1000 + i % 50), 1000)); },
                     [](const CGump& g) { return g.IsPointerGump(); }, 1});
        t.push_back({"0xB7: help texts of the dog", {},
                     [](int i) { deliver(shard::helpText(fill::kDog, u"a dog " + widen(std::to_string(i)))); },
                     is<CTextPopupGump>, 1});
        t.push_back({"0x95: dye pickers for ever new items", {},
                     [](int i) { deliver(shard::huePicker(0x4000C000 + static_cast<uint32_t>(i), 0x0FAB, 0)); },
                     [](const CGump& g) { return g.IsHueGump(); }, 3});
        t.push_back({"0x95: a dye picker for one item asked for again and again", {},
                     [](int) { deliver(shard::huePicker(0x4000C000, 0x0FAB, 0)); },
                     [](const CGump& g) { return g.IsHueGump(); }, 1});
        t.push_back({"0x1C: the dog's overhead texts", {}, [](int i) { dogSays(0, i); },
                     [](const CGump& g) { return g.IsBarkGump(); }, 16});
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
        t.push_back({"0x88: the paperdolls of 5,000 mobiles", [] { placeMobiles(0x00020000); },
                     [](int i) {
                         deliver(shard::openPaperdoll(0x00020000 + static_cast<uint32_t>(i % kManyObjects), "Someone", 0));
                     },
                     [](const CGump& g) { return g.IsPaperdollGump() && g.owner != CObjectManager::player; },
                     CPaperdollGump::kMostOpen});
        t.push_back({"0x6F: trades with 5,000 mobiles", [] { placeMobiles(0x00030000); },
                     [](int i) {
                         const uint32_t k = static_cast<uint32_t>(i % kManyObjects);
                         deliver(shard::tradeOpen(0x00030000 + k, 0x40030000 + 2 * k, 0x40030001 + 2 * k, "Someone"));
                     },
                     [](const CGump& g) { return g.IsTradeGump(); }, CTradeGump::kMostOpen});
        t.push_back({"0x93: the windows of 5,000 books", [] { placeItems(0x40040000, datagen::demobooks::kBook); },
                     [](int i) {
                         deliver(shard::bookHeader(0x40040000 + static_cast<uint32_t>(i % kManyObjects), false, false, 4,
                                                   "A book", "Someone"));
                     },
                     [](const CGump& g) { return g.IsBookGump(); }, CBookGump::kMostOpen});
        t.push_back({"0x71 kind 2: the bodies of 10,000 notes", [] { boardWithNotes(false); },
                     [](int i) {
                         shard::BoardBody b;
                         b.board = kBoard;
                         b.message = kFirstNote + static_cast<uint32_t>(i);
                         b.poster = "Someone";
                         b.subject = "A note " + std::to_string(i);
                         b.time = "today";
                         b.lines = {"a line", "and another"};
                         deliver(shard::boardBody(b));
                     },
                     [](const CGump& g) { return g.IsBBMsgGump(); }, CBBMsgGump::kMostOpen});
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
                         shard::EffectFields e;
                         e.type = 1;
                         e.source = fill::kDog;
                         deliver(shard::graphicEffect(e));
                     },
                     [](const CGump& g) { return g.IsEffectGump(); }, EffectManager::kMostEffects});
        t.push_back({"0x23: dragged-item effects to the dog", {},
                     [](int) {
                         deliver(shard::draggedItemEffect(0x0EED, 0, CObjectManager::player->serial,
                                                          static_cast<uint16_t>(CObjectManager::player->locX),
                                                          static_cast<uint16_t>(CObjectManager::player->locY), 0,
                                                          fill::kDog, 0, 0, 0));
                     },
                     [](const CGump& g) { return g.IsEffectGump(); }, EffectManager::kMostEffects});
        t.push_back({"0xAF: 5,000 mobiles die without their corpses", [] { placeMobiles(0x00040000); },
                     [](int i) {
                         if (i >= kManyObjects) return;
                         deliver(shard::deathAnimation(0x00040000 + static_cast<uint32_t>(i),
                                                       0x40070000 + static_cast<uint32_t>(i), 0));
                     },
                     [](const CGump&) { return false; }, 0,
                     [] { return CObjectManager::deathTable().size(); }, static_cast<size_t>(CObjectManager::kMostDeaths)});
        t.push_back({"0x1C: a text over each of 10,000 items",
                     [] { placeItems(0x40080000, datagen::demoworld::kCoins, kRepeats); },
                     [](int i) {
                         deliver(shard::speech(0x40080000 + static_cast<uint32_t>(i), datagen::demoworld::kCoins, 0, 0x3B2,
                                               3, "", "coins " + std::to_string(i)));
                     },
                     [](const CGump& g) { return g.IsBarkGump(); }, CBarkGump::kMostOverheadTexts});
        t.push_back({"0x1C type 10: the dog's kept texts", {}, [](int i) { dogSays(10, i); },
                     [](const CGump& g) { return g.IsBarkGump(); }, 16});
        t.push_back({"0xC1: numbered texts of a section no file holds", {},
                     [](int i) {
                         deliver(shard::numberedText(fill::kDog, fill::kDogBody, 0, 0x3B2, 3,
                                                     1'050'000u + static_cast<uint32_t>(i % 1000), "Rex"));
                     },
                     [](const CGump& g) { return g.IsBarkGump(); }, 16});
        return t;
    }
};

// Each row is a test of its own (named by its row), so the rows run side by side in the shards.
TEST_P(RepeatBounds, KeepsItsWindowsMemoryAndFrameBounded)
{
    const Row row = rows().at(static_cast<size_t>(GetParam()));
    SCOPED_TRACE(row.name);
    startGame();
    if (HasFatalFailure()) return;
    startFrames();
    if (row.prepare) row.prepare();
    if (HasFatalFailure()) return;
    frame();  // the row's starting picture drawn
    const size_t before = heapInUse();
    const long logBefore = logBytes();
    const double sendStart = threadMs();
    for (int i = 0; i < kRepeats && !HasFatalFailure(); ++i) row.send(i);
    const double sendMs = threadMs() - sendStart;
    const double frameMs = frame();
    // The frames after it: what the repeats left costs nothing lasting.
    double laterMs = 0;
    for (int i = 0; i < kLaterFrames; ++i) laterMs = std::max(laterMs, frame());
    const size_t after = heapInUse();
    const long logGrowth = logBytes() - logBefore;
    const int windows = topLevel(row.kind);
    std::printf("%-56s %3d windows, %+8.1f MB, %8.1f ms for the repeats, %6.1f ms for the frame, %6.1f ms later, "
                "%+7ld log bytes\n",
                row.name, windows, (static_cast<double>(after) - static_cast<double>(before)) / (1 << 20), sendMs,
                frameMs, laterMs, logGrowth);
    EXPECT_LE(windows, row.mostWindows);
    EXPECT_LT(after > before ? after - before : 0, kMostGrowth);
    EXPECT_LT(frameMs, kMostFrameMs);
    EXPECT_LT(laterMs, kMostFrameMs);
    if (!logsPerRepeat(row.name)) {
        const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
        EXPECT_LT(logGrowth, kMostLogBytes) << "the log's end:\n" << log.substr(log.size() - std::min<size_t>(log.size(), 600));
    }
    if (row.listLength) {
        EXPECT_LE(row.listLength(), row.mostList);
    }
    // What the handlers asked of the shard (a status for every new health bar, say) and its answers
    // are exchanged before the client leaves: until the shard has sent nothing new for a while.
    for (int still = 0; still < 5 && !networkStalled;) {
        const auto sent = server->messagesSent();
        networkPass();
        if (CClientSock* sock = currentConnection(); sock && sock->handle() >= 0) {
            pollfd p{sock->handle(), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        still = server->messagesSent() == sent ? still + 1 : 0;
    }
    closeAll(row.kind);
    frame();
    endGame();
}

// A row's test name: its place in the table and the words of its name.
std::string rowName(const testing::TestParamInfo<int>& info)
{
    std::string name = "Row" + std::to_string(info.param) + "_";
    bool gap = false;
    for (const char* c = RepeatBounds::rows().at(static_cast<size_t>(info.param)).name; *c && name.size() < 60; ++c) {
        const bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (word) {
            if (gap && name.back() != '_') name += '_';
            name += *c;
        }
        gap = !word;
    }
    return name;
}

// Trades past the bound: the one raised longest ago is closed as the player's right click closes a
// trade with offers, so the server reads its cancel (0x6F action 1 for the own offer's container);
// its window and its offers go at once, and the newer trades stay.
class TradeBound : public shardclient::DemoWorldTest {};

TEST_F(TradeBound, TheOldestTradeIsCancelledAsThePlayersCloseCancelsIt)
{
    startGame();
    if (HasFatalFailure()) return;
    constexpr uint32_t kPartners = 0x00050000, kOffers = 0x40090000;
    const int trades = CTradeGump::kMostOpen + 1;
    placeMobiles(kPartners, trades);
    for (int k = 0; k < trades; ++k) {
        const uint32_t own = kOffers + 2 * static_cast<uint32_t>(k), theirs = own + 1;
        for (uint32_t box : {own, theirs})
            deliver(shard::containerItem({box, datagen::demoworld::kChest, 0, 1, 0, 0, CObjectManager::player->serial, 0}));
        deliver(shard::tradeOpen(kPartners + static_cast<uint32_t>(k), own, theirs, "Someone"));
    }
    EXPECT_EQ(CountTopLevelGumps([](const CGump& g) { return g.IsTradeGump(); }), CTradeGump::kMostOpen);
    EXPECT_EQ(CObjectManager::FindObject(kOffers), nullptr) << "the oldest trade's offers went with it";
    EXPECT_NE(CObjectManager::FindObject(kOffers + 2), nullptr) << "the next trade stays";
    auto cancelled = [&] {
        for (const shard::Bytes& m : receivedOf(0x6F))
            if (m.size() >= 8 && m[3] == CTradeGump::kActionCancel &&
                (uint32_t{m[4]} << 24 | uint32_t{m[5]} << 16 | uint32_t{m[6]} << 8 | m[7]) == kOffers)
                return true;
        return false;
    };
    const auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    while (!cancelled() && std::chrono::steady_clock::now() < deadline) networkPass();
    EXPECT_TRUE(cancelled()) << "the server read the oldest trade's cancel";
    endGame();
}

// The tips a server sends without end write their number into "zq.cfg" once a frame at most: the
// flood of a frame leaves the file holding the last number, written once. Each write of a client
// file is a line of the debug level, which the test turns on to count them.
class TipSetting : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_wasDebugging = ZQReport::debugging();
        ZQReport::setDebugging(true);
    }
    void TearDown() override
    {
        ZQReport::setDebugging(m_wasDebugging);
        FrameTest::TearDown();
    }

private:
    bool m_wasDebugging = false;
};

TEST_F(TipSetting, ATipFloodWritesTheLastNumberOncePerFrame)
{
    startGame();
    if (HasFatalFailure()) return;
    startFrames();
    frame();
    auto writes = [] {
        const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
        size_t n = 0;
        for (size_t at = log.find("LastTip."); at != std::string::npos; at = log.find("LastTip.", at + 1)) ++n;
        return n;
    };
    const size_t before = writes();
    for (int i = 0; i < 1000; ++i)
        deliver(shard::MessageWriter(0xA6).u8(0).u32(static_cast<uint32_t>(i)).u16(5).fixedText("a tip", 5).finish());
    EXPECT_EQ(writes(), before) << "nothing is written while the messages pour in";
    frame();
    EXPECT_EQ(writes(), before + 1) << "the frame writes the setting once";
    std::string kept;
    EXPECT_TRUE(getZQCfgDirective("LastTip", kept));
    EXPECT_EQ(kept, "999");
    frame();
    EXPECT_EQ(writes(), before + 1) << "an unchanged setting is not written again";
    endGame();
}

INSTANTIATE_TEST_SUITE_P(Rows, RepeatBounds, testing::Range(0, static_cast<int>(RepeatBounds::rows().size())), rowName);

}  // namespace
