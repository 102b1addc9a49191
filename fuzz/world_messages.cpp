// Fuzz target for the server's world messages: any byte stream arrives through the receive path
// (Huffman-decoded or not, in pieces of any size) and reaches the real handlers of the message
// catalogue, over a small world: the player, a chest with coins in it, a mobile wearing a shirt and
// a bag, a corpse, and coins lifted from the chest (a pick-up waiting for its answer). Speech
// reaches the journal and overhead texts (UTF-16 fonts without glyphs), prompts, targets, signs,
// generic gumps, books, the spellbook, the object and string pickers, the string query and the dye
// picker open (each object picker is scrolled both ways and hit-tested along its strip, each query
// asked for its reply); the weather makes its drops and moves them once; effects and action
// sequences are made as the client wires them and step twice; the chest serves as a bulletin board
// (its lines, message windows and their closing as the client wires them); a spellbook (with two
// spells) and a book lie on the ground, and the book windows are wired as the client wires them (a
// spellbook's window redraws as its spells come and go, a book's window closes with its book);
// every book and spellbook window the input opened is paged to its end and back, every spellbook's
// circles and lines are clicked. Afterwards every window is given back, the prompt, target, journal,
// weather, sequences, random numbers and window cascade reset, and the back buffer holds the world
// again; nothing may crash, leak, read freed memory or outside a message. The windows that messages
// open by gump number (containers, the paperdoll and status, skills, the radar, the shop and bill,
// course windows) are registered as the client registers them. After the stream one frame runs (the
// windows' updates, then every window drawn into a back buffer and the frame ended), and bits 3-7 of
// the first byte repeat the stream's last message up to 961 times before a second frame: a flood of
// one small message that opens windows, adds to lists or asks for redraws must cost a bounded
// amount. The client's config folder is a scratch folder of the process holding the same "zq.cfg"
// at every input.
//
// The world is made once and kept from input to input while no input changes it: after each input
// its bytes are compared with the world as made (see "The kept world" below), and a world that an
// input changed is given back whole and made again. So every input starts from the same world, and
// the set-up is paid only by the inputs that changed it. fuzz/repeatable.sh checks that each seed
// reaches the same alone and after the others.
#include "app/services.h"
#include "appstate/app.h"
#include "gfx/graphic_manager.h"
#include "gfx/unicode_font.h"
#include "gump/text/bark_gump.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "gump/controls/hue_gump.h"
#include "gump/text/input_window.h"
#include "ingame/book_gump.h"
#include "ingame/picker_gumps.h"
#include "ingame/spellbook_gump.h"
#include "gump/text/text_manager.h"
#include "messages/message_handlers.h"
#include "messages/message_links.h"
#include "messages/movement.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net/receive_path.h"
#include "platform/dirs.h"
#include "platform/message_box.h"
#include "receive_stream.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/effects/effects.h"
#include "world/model/highlight.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/effects/sequence.h"
#include "world/model/objects.h"
#include "world/model/player.h"
#include "world/move/walk.h"
#include "world/scene/placement_preview.h"
#include "world/model/tiledata.h"
#include "world/scene/weather.h"
#include "window/surfaces.h"
#include "world/model/world_hooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kX = 1000, kY = 1000;
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr uint32_t kPlayer = 0x00000011, kGuard = 0x00000055;
constexpr uint32_t kChest = 0x40000010, kBag = 0x40000011, kCoins = 0x40000012, kShirt = 0x40000020,
                   kCorpse = 0x40000030, kLifted = 0x40000013, kMap = 0x40000040, kSpellbook = 0x40000050,
                   kSpellA = 0x40000051, kSpellB = 0x40000052, kBook = 0x40000060;

// Every framed message goes to its handler; the last one is kept, to be repeated.
class Sink : public PacketSink {
public:
    void OnPacket(const PacketView& m) override
    {
        last.assign(m.data, m.data + m.length);
        dispatchToHandler(m);
    }
    std::vector<uint8_t> last;
};

// Bits 3-7 of the input's first byte (which the stream reader leaves alone) repeat the stream's
// last message: r times r more, up to 961, the way a server repeats a small message to flood the
// client with windows, list entries or redraws.
size_t repeatsOf(uint8_t first)
{
    const size_t r = first >> 3;
    return r * r;
}

// One frame of the windows, as the main loop runs it: each top-level window's update (where the
// windows render what the messages changed), then every window drawn into the back buffer and the
// frame ended as a present ends it (the world saved under the windows is kept, to be put back
// before the next frame's windows are drawn).
void drawFrame()
{
    CGumpManager::Update();
    CGumpManager::DrawAllGumps(Rect{0, 0, kScreenWidth, kScreenHeight}, true);
}

// The client's config folder: a scratch folder of this process (in memory where the system has
// one), removed at exit, so that no input reads or writes the user's own files. Each input starts
// with the same "zq.cfg" in it and no character folders.
std::string g_configFolder;

void removeConfigFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(g_configFolder, ec);
}

void makeConfigFolder()
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path(ec);
    std::filesystem::path folder = base / ("zq-fuzz-world-messages-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder, ec);
    g_configFolder = folder.string();
    std::atexit(removeConfigFolder);
    platform::setConfigDirOverride(g_configFolder);
}

// The folder is written again only when an input wrote into it: the client replaces a file whole
// (a new file renamed over the old) and makes the character folders in it, and either changes the
// folder's time.
std::filesystem::file_time_type g_folderWritten;

void resetConfigFolder()
{
    static const std::filesystem::path folder(g_configFolder);
    std::error_code ec;
    if (std::filesystem::last_write_time(folder, ec) == g_folderWritten && !ec) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
    static const char kConfig[] = "ShowTips=yes\nLastTip=3\n";
    if (std::FILE* f = std::fopen((g_configFolder + "/zq.cfg").c_str(), "wb")) {
        std::fwrite(kConfig, 1, sizeof kConfig - 1, f);
        std::fclose(f);
    }
    g_folderWritten = std::filesystem::last_write_time(folder, ec);
}

void setUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    makeConfigFolder();
    // The process keeps its newest 64 message boxes (a course window without the overview file
    // shows one): filled here, each box an input shows replaces the oldest and the list does not
    // grow, which libFuzzer would take for a leak and check after every such input.
    for (size_t i = 0; i < platform::kMaxRecordedMessageBoxes; ++i)
        platform::messageBox("The list of shown boxes is filled before the first input.", "Fuzz");
    allocateTileData();
    itemTileForWrite(0x0E75).flags = TileFlag::Container;
    itemTileForWrite(0x0E76).flags = TileFlag::Container;
    itemTileForWrite(0x0EED).flags = TileFlag::Stackable;
    itemTileForWrite(0x0FA0).flags = TileFlag::MapItem;
    itemTileForWrite(0x0EFA).flags = TileFlag::Container;  // the spellbook
    DrawMapThingie::Clear();
    HighlightedMobileList::Init();
    // UTF-16 fonts whose offset tables name no glyph: overhead texts are measured and drawn empty.
    static const uint8_t kEmptyFont[4 * 256] = {};
    for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{kEmptyFont, sizeof kEmptyFont});
    TextManager::startup();
    // A gone object's overhead texts go, and the windows forget it, as in the client.
    addObjectGoneObserver([](CObj& o) {
        CBarkGump::OwnerGone(&o);
        CGumpManager::ForgetOwner(&o);
    });
    InstallMessageHandlers();
    // A web page the input asks for is checked and then not opened: no browser starts.
    messageLinks().openWebPage = [](const char*) {};
    // The weather and the dye picker, as the client wires them.
    weatherHooks().systemText = [](const char*) {};
    weatherHooks().playSound = [](int) {};
    messageLinks().weather = WeatherManager::HandlePacket;
    movementHooks().clearWeather = WeatherManager::Clear;
    messageLinks().openHuePicker = [](uint32_t serial, uint16_t echo, uint16_t graphic) {
        CGumpManager::AddGump(CHueGump::CHueGumpForDye(serial, echo, graphic));
    };
    WeatherManager::startup();
    // Effects and action sequences, with the client's own wiring (their sounds go to an audio
    // layer that is not started, so nothing plays).
    wireEffects();
    // Bulletin boards, their lines and message windows.
    wireBoardWindows();
    // Books, the spellbook and spell icons.
    wireBookWindows();
    // The windows that the messages open by gump number, and the ones they update, as the client
    // registers and wires them: containers, the paperdoll and status, skills, the radar, the shop
    // and bill, and the course windows of map items; what the framework asks of their objects (a
    // bound passes over the windows of what holds the object a window opens for).
    wireGumpObjectLinks();
    wireContainerWindows();
    wirePaperdollWindow();
    wireSkillsWindow();
    wireVendorAndMapWindows();
    // A back buffer of the screen's size, which the windows draw into at each frame.
    ScreenSurfaces& screen = screenSurfaces();
    screen.width = kScreenWidth;
    screen.height = kScreenHeight;
    CreateBackBuffer();
    // The placement requests load the placement preview's list, as in the client.
    messageLinks().loadMulti = [](int multi, int x, int y, int z) { PlacementPreview::instance().LoadMulti(multi, x, y, z); };
    messageLinks().loadObjectList = [](int count, const std::vector<int32_t>& values, int x, int y, int z) {
        PlacementPreview::instance().LoadObjectList(count, values, x, y, z);
    };
}

// The world every input starts in: the player and the objects around it, made once and kept while no
// input changes them (see the kept world below).
void makeWorld()
{
    CObjectManager::player = new CPlayerMobile(kPlayer, 400, 0);
    CPlayerMobile* p = CObjectManager::player;
    p->SetStatusFlags(0);
    p->AddToWorld(kX, kY, 0);
    CObjectManager::HandleMove(kChest, 0x0E75, 0, 1, kX + 1, kY, 0, 0, 0, 0);
    CObjectManager::CreateInContainer(kCoins, 0x0EED, 0, 5, 10, 10, kChest, 0);
    CObjectManager::CreateInContainer(kLifted, 0x0EED, 0, 3, 20, 20, kChest, 0);
    CObjectManager::HandleMove(kGuard, 400, 0, 0, kX, kY + 1, 0, 2, 0, 0);
    if (CDynamicObj* guard = CObjectManager::FindObject(kGuard); guard && guard->IsMobile()) {
        auto* m = static_cast<CMobile*>(guard);
        CObjectManager::EquipItem(kShirt, 0x1517, 0, *m, 5, 0, false);
        CObjectManager::EquipItem(kBag, 0x0E76, 0, *m, 21, 0, false);
    }
    CObjectManager::HandleMove(kCorpse, 8198, 0, 400, kX - 1, kY, 0, 0, 0, 0);
    CObjectManager::HandleMove(kMap, 0x0FA0, 0, 1, kX + 2, kY, 0, 0, 0, 0);  // a map item, for the course window
    // A spellbook holding spells 1 and 9 (a spell's amount is its number), and a book.
    CObjectManager::HandleMove(kSpellbook, 0x0EFA, 0, 1, kX, kY - 1, 0, 0, 0, 0);
    CObjectManager::CreateInContainer(kSpellA, 0x1F2D, 0, 1, 0, 0, kSpellbook, 0);
    CObjectManager::CreateInContainer(kSpellB, 0x1F2D, 0, 9, 0, 0, kSpellbook, 0);
    CObjectManager::HandleMove(kBook, 0x0FF0, 0, 1, kX - 1, kY - 1, 0, 0, 0, 0);
    CObjectManager::GetObject(CObjectManager::FindObject(kLifted), 3);
}

// The choice windows the input opened: every object picker scrolled right and left to the end of
// each scroll and hit-tested along its strip, every query's reply formed.
void workThePickers()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        if (std::strcmp(g->debugName, CObjPickerGump::kDebugName) == 0) {
            auto* picker = static_cast<CObjPickerGump*>(g);
            for (bool right : {true, false}) {
                if (right) picker->ScrollRight();
                else picker->ScrollLeft();
                for (int step = 0; step < 200 && picker->scrolling(); ++step) picker->Update();
                if (picker->scrolling()) std::abort();  // a scroll that never ends
            }
            for (int x = CObjPickerGump::kStripLeft - 1; x <= CObjPickerGump::kStripRight + 1; x += 7)
                picker->HandleMouseMove(x, (CObjPickerGump::kStripTop + CObjPickerGump::kStripBottom) / 2);
        } else if (std::strcmp(g->debugName, CStringQueryGump::kDebugName) == 0) {
            (void)static_cast<CStringQueryGump*>(g)->Reply();
        }
    }
}

// The book windows the input opened: each paged to its end and back (a book asks for pages, which
// no connection carries here); each spellbook's circle buttons and index lines clicked.
void workTheBooks()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        if (!g->IsBookGump()) continue;
        auto* book = static_cast<CBookGump*>(g);
        for (int step = 0; step < 80 && book->pair() + 1 < book->pageCount(); ++step) book->NextPage();
        for (int step = 0; step < 80 && book->pair() >= 2; ++step) book->PrevPage();
        if (!g->IsSpellbookGump()) continue;
        auto* spellbook = static_cast<CSpellbookGump*>(g);
        for (int x = 50; x < 370; x += 9) spellbook->OnClickAt(x, CSpellbookGump::kCircleY + 2);
        for (int y = 40; y < 200; y += 6) spellbook->OnClickAt(CSpellbookGump::kLeftPageX + 10, y);
        spellbook->RedrawPages();
    }
}

// ---- The kept world
//
// The world is made once and kept from input to input while no input changes it; an input that
// changed anything of it leaves a world that is given back whole and made again, as at the first
// input. What an input can change is compared by its bytes with what it was when the world was
// made: every object of the dynamic list whole (at its own class's size: every field, its links
// and its window pointers), a vendor's name, a map's pins, an object's overhead texts and bands;
// the heads and tails of the object lists and the ring's cells. The values of eachWorldValue are
// not compared: they are put back after every input.

// The values beside the objects that an input can change, visited in one place: taken before the
// world is first made and after it was made, put back after every input (as made) and before the
// world is made again (as before).
template <class Visit>
void eachWorldValue(Visit&& visit)
{
    visit(MapManager::mapX);
    visit(MapManager::mapY);
    visit(MapManager::mapZ);
    visit(MapManager::area);
    visit(MapManager::areaBounds);
    visit(MapManager::windowBlockX);
    visit(MapManager::windowBlockY);
    visit(MapManager::loadedBlocks);
    visit(DrawMapThingie::baseX);
    visit(DrawMapThingie::baseY);
    visit(DrawMapThingie::lastX);
    visit(DrawMapThingie::lastY);
    visit(DrawManager::scrollX);
    visit(DrawManager::scrollY);
    visit(DrawManager::undergroundClip);
    visit(DrawManager::clipHeight);
    visit(DrawManager::roofZ);
    visit(DrawManager::rawRoofZ);
    visit(DrawManager::foliageRecompute);
    visit(DrawManager::ringOffset);
    visit(DrawManager::roofStale);
    visit(Walk::state());
    visit(CObjectManager::mobileCount);
    visit(CObjectManager::loginSerial);
    visit(CObjectManager::combatantSerial);
    visit(CObjectManager::containerContentsBatch);
    visit(CObjectManager::lastUsedSerial);
    visit(CObjectManager::lastUsedGraphic);
}

// The object as the class it is, const where it is.
template <class Kind, class Object>
auto& as(Object& o)
{
    return static_cast<std::conditional_t<std::is_const_v<Object>, const Kind, Kind>&>(o);
}

// The numbers of an object that messages set and that nothing beside the object holds: its personal
// light, a mobile's animation, the player's status numbers and attack and follow targets. Taken from
// every object as the world was made and put back into it after every input, so that an input that
// set only these keeps the world.
template <class Object, class Visit>
void eachObjectNumber(Object& o, Visit&& visit)
{
    visit(o.personalLight);
    if (o.IsMobile()) {
        auto& m = as<CMobile>(o);
        visit(m.animating);
        visit(m.animFrame);
        visit(m.animFrameCount);
        visit(m.animAction);
        visit(m.animDelayCounter);
        visit(m.animDelay);
        visit(m.animBackward);
        visit(m.animReverseAtEnd);
        visit(m.animRepeatCount);
        visit(m.animRepeatCounter);
    }
    if (o.IsPlayer()) {
        auto& p = as<CPlayerMobile>(o);
        visit(p.attributes);
        visit(p.gold);
        visit(p.attackTarget);
        visit(p.lastStrength);
        visit(p.lastDexterity);
        visit(p.lastIntelligence);
        visit(p.following);
        visit(p.followSerial);
    }
}

using Bytes = std::vector<unsigned char>;

// The world's bytes, taken into a kept copy or compared with it (the comparison ends at the first
// difference).
class WorldBytes {
public:
    // A copy taken again keeps its room.
    WorldBytes(Bytes& kept, bool take) : m_kept(kept), m_take(take)
    {
        if (take) kept.clear();
    }

    void bytes(const void* p, size_t n)
    {
        if (m_differs) return;
        if (m_take) {
            m_kept.resize(m_at + n);
            std::memcpy(m_kept.data() + m_at, p, n);
        } else if (n > m_kept.size() - m_at || std::memcmp(m_kept.data() + m_at, p, n) != 0) {
            m_differs = true;
        }
        m_at += n;
    }

    template <class T>
    void value(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }

    bool same() const { return !m_differs && m_at == m_kept.size(); }

private:
    Bytes& m_kept;
    bool m_take;
    bool m_differs = false;
    size_t m_at = 0;
};

// The size of an object of the dynamic list by its class, 0 for a class the world does not make.
size_t objectSize(const CDynamicObj& o)
{
    // One program has one type_info a class: the addresses tell the classes apart.
    const std::type_info* t = &typeid(o);
    if (t == &typeid(CDynamicObj)) return sizeof(CDynamicObj);
    if (t == &typeid(CContainerObj)) return sizeof(CContainerObj);
    if (t == &typeid(CMobile)) return sizeof(CMobile);
    if (t == &typeid(CPlayerMobile)) return sizeof(CPlayerMobile);
    if (t == &typeid(CCorpse)) return sizeof(CCorpse);
    if (t == &typeid(CMapObj)) return sizeof(CMapObj);
    return 0;
}

void objectBytes(WorldBytes& w, const CDynamicObj& o)
{
    const size_t size = objectSize(o);
    w.value(&o);
    w.value(size);
    w.bytes(&o, size);
    w.value(o.name.size());
    w.bytes(o.name.data(), o.name.size());
    for (const ObjText* t = o.texts; t; t = t->older) w.value(*t);
    if (o.IsMapObj())
        for (const CMapObj::Pin* pin = static_cast<const CMapObj&>(o).pins; pin; pin = pin->next) w.value(*pin);
    if (o.IsContainer())
        for (const CBigMobComponent* b = static_cast<const CContainerObj&>(o).bigMobComponents; b; b = b->nextMobComp)
            w.bytes(b, sizeof *b);
}

template <class List>
void listEnds(WorldBytes& w, const List& list)
{
    w.value(list.head);
    w.value(list.tail);
}

// Everything of the world an input can change but the values of eachWorldValue.
void worldBytes(WorldBytes& w)
{
    listEnds(w, CObjectManager::worldList);
    listEnds(w, CObjectManager::dynamicList);
    listEnds(w, CObjectManager::mobileList);
    listEnds(w, CObjectManager::lightList);
    listEnds(w, CObjectManager::foliageList);
    listEnds(w, CObjectManager::animatedList);
    listEnds(w, CObjectManager::multiList);
    listEnds(w, CObjectManager::previewList);
    w.value(CObjectManager::player);
    w.value(CObjectManager::liftedItem);
    w.value(CObjectManager::itemHeld);
    w.value(CObjectManager::dragGump);
    w.value(CObjectManager::deathTable().size());
    w.value(CObjectManager::pendingTexts().size());
    w.value(DrawManager::AllInvalid());
    w.value(DrawManager::DirtyList().size());
    w.value(DrawManager::PresentList().size());
    w.bytes(DrawMapThingie::table, sizeof DrawMapThingie::table);
    for (const CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) objectBytes(w, *o);
}

// ---- What an input reached, for the repeatability test
//
// With ZQ_FUZZ_DIGEST naming a file, every input appends one line to it: a digest of what the input
// left (every object and its fields, every window and its children, the journal, the prompt and
// target, the map position and walk, the weather, the sequences) and of the frame it drew last, and
// of the back buffer and the values beside the objects (eachWorldValue) it started with. The same
// input must give the same line whatever ran before it in the process (fuzz/repeatable.sh runs each
// seed alone and all of them in two orders).

struct Digest {
    uint64_t hash = 1469598103934665603ull;
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    Digest& operator<<(const T& v)
    {
        static_assert(std::is_arithmetic_v<T>);
        bytes(&v, sizeof v);
        return *this;
    }
    Digest& operator<<(const std::string& text)
    {
        *this << text.size();
        bytes(text.data(), text.size());
        return *this;
    }
};

uint32_t serialOf(const CObj* o) { return o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0; }

void digestObject(Digest& d, const CDynamicObj& o)
{
    d << o.serial << objectSize(o) << o.graphic << o.graphicIncrement << o.amount << o.hue << o.locX << o.locY
      << o.locZ << serialOf(o.container) << o.layer << o.statusFlags << o.detached << o.inList << o.lightByte
      << o.inLightList << o.personalLight << o.price << o.name << (o.multi != nullptr) << o.TextCount();
    d << (o.watchers[0] != nullptr) << (o.watchers[1] != nullptr) << (o.stackGump != nullptr);
    if (o.IsMapObj()) {
        const auto& m = static_cast<const CMapObj&>(o);
        d << m.pinCount;
        for (const CMapObj::Pin* pin = m.pins; pin; pin = pin->next) d << pin->x << pin->y;
    }
    if (o.IsContainer()) {
        const auto& c = static_cast<const CContainerObj&>(o);
        for (const CDynamicObj* held = c.contents; held; held = static_cast<const CDynamicObj*>(held->worldLinks.next))
            d << held->serial;
    }
    if (o.IsMobile()) {
        const auto& m = static_cast<const CMobile&>(o);
        for (const CDynamicObj* worn : m.layers) d << serialOf(worn);
        d << m.moveQueueCount << m.animating << m.animFrame << m.animAction << m.animRepeatCount << m.warMode
          << m.notoriety << m.flagged << m.standing << m.running << m.mounted << (m.sequence != nullptr);
    }
    if (o.IsPlayer()) {
        const auto& p = static_cast<const CPlayerMobile&>(o);
        d.bytes(p.attributes, sizeof p.attributes);
        d << p.gold << p.attackTarget << p.lastStrength << p.lastDexterity << p.lastIntelligence << p.following
          << p.followSerial;
        d.bytes(p.walkKeys, sizeof p.walkKeys);
    }
}

void digestGumps(Digest& d, const CGump* first)
{
    for (const CGump* g = first; g; g = g->next) {
        d << std::string(g->debugName) << g->x << g->y << g->width << g->height << serialOf(g->owner) << g->visible
          << g->minimized << g->currentFrame << g->frameCount << g->page;
        d << 0x7B;
        digestGumps(d, g->firstChild);
        d << 0x7D;
    }
}

uint64_t backBufferHash()
{
    const ScreenSurfaces& s = screenSurfaces();
    Digest d;
    if (s.backBuffer)
        d.bytes(s.backBuffer, static_cast<size_t>(s.backBufferWidth) * static_cast<size_t>(s.backBufferHeight) * 2);
    return d.hash;
}

std::FILE* digestFile()
{
    static std::FILE* f = [] {
        const char* path = std::getenv("ZQ_FUZZ_DIGEST");
        return path && *path ? std::fopen(path, "ae") : nullptr;
    }();
    return f;
}

// The values beside the objects, as an input starts with them.
uint64_t valuesHash()
{
    Digest d;
    eachWorldValue([&](const auto& value) { d.bytes(&value, sizeof value); });
    return d.hash;
}

void writeDigest(uint64_t startBuffer, uint64_t startValues)
{
    std::FILE* f = digestFile();
    if (!f) return;
    Digest d;
    int objects = 0, gumps = 0, journal = 0;
    for (const CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next, ++objects) digestObject(d, *o);
    for (const CGump* g = CGumpManager::head(); g; g = g->next) ++gumps;
    digestGumps(d, CGumpManager::head());
    for (const JournalEntry* e = TextManager::oldest(); e; e = e->newer, ++journal) {
        d << e->text << e->hue << e->kind;
        d.bytes(e->wide.data(), e->wide.size() * sizeof(char16_t));
    }
    const PromptState& prompt = promptState();
    d << prompt.active << prompt.unicode << prompt.serial << prompt.id;
    d << (theApp().targetCallback != nullptr) << theApp().targetCursorFlag;
    d << CObjectManager::itemHeld << CObjectManager::liftedItem.serial << CObjectManager::liftedItem.amount;
    d << MapManager::mapX << MapManager::mapY << MapManager::mapZ << MapManager::area;
    const Walk::State& walk = Walk::state();
    d << walk.queued << walk.outstanding << walk.nextSequence << walk.resyncing;
    d << WeatherManager::state().count << CSequence::LiveCount();
    std::fprintf(f, "start buffer %016llx values %016llx end %016llx objects %d windows %d journal %d frame %016llx\n",
                 static_cast<unsigned long long>(startBuffer), static_cast<unsigned long long>(startValues),
                 static_cast<unsigned long long>(d.hash), objects, gumps, journal,
                 static_cast<unsigned long long>(backBufferHash()));
    std::fflush(f);
}

Bytes g_startValues;  // eachWorldValue before the world was first made
Bytes g_madeValues;   // eachWorldValue of the world as made
Bytes g_keptWorld;    // worldBytes of the world as made

// The objects as made, each with where its numbers (eachObjectNumber) begin in g_madeNumbers, in
// the dynamic list's order.
struct MadeObject {
    const CDynamicObj* object;
    size_t numbersAt;
};
std::vector<MadeObject> g_madeObjects;
Bytes g_madeNumbers;

void takeNumbers()
{
    g_madeObjects.clear();
    WorldBytes take(g_madeNumbers, true);
    for (const CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) {
        g_madeObjects.push_back(MadeObject{o, g_madeNumbers.size()});
        eachObjectNumber(*o, [&](const auto& number) { take.value(number); });
    }
}

// Only into the objects that are still there: the list is walked, and an object made with the world
// is known by its address.
void putNumbers()
{
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) {
        for (const MadeObject& made : g_madeObjects) {
            if (made.object != o) continue;
            const unsigned char* at = g_madeNumbers.data() + made.numbersAt;
            eachObjectNumber(*o, [&](auto& number) {
                std::memcpy(&number, at, sizeof number);
                at += sizeof number;
            });
        }
    }
}

void putValues(const Bytes& from)
{
    const unsigned char* at = from.data();
    eachWorldValue([&](auto& value) {
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
    });
}

// True when the objects, their lists and the ring are as made once the objects' numbers are put
// back (eachObjectNumber); the values beside them (the combatant, the last serial used, the walk)
// then go back to what they were when it was made, which is where making it again would leave them.
bool worldAsMade()
{
    putNumbers();
    WorldBytes w(g_keptWorld, false);
    worldBytes(w);
    if (!w.same()) return false;
    putValues(g_madeValues);
    return true;
}

// Gives every object back, the player too: the client's own leaving of the world must free every
// object but the player, and what it leaves behind is a leak the checks below report.
void clearWorld()
{
    CPlayerMobile* p = CObjectManager::player;
    CObjectManager::DeleteAllButPlayer();
    if (CObjectManager::dynamicList.head != p || (p && p->dynLinks.next)) std::abort();  // something was left
    DeletePlayerObject();
    // The land tiles an input made, and anything else left in the ring (most inputs leave nothing).
    static const CDrawItem* const kEmptyRing[DrawMapThingie::kSize][DrawMapThingie::kSize] = {};
    if (std::memcmp(DrawMapThingie::table, kEmptyRing, sizeof kEmptyRing) != 0) DrawMapThingie::PurgeAll();
    CObjectManager::itemHeld = false;
    CObjectManager::liftedItem = LiftedItem{};
    if (CObjectManager::dynamicList.head || CObjectManager::worldList.head) std::abort();
}

void remakeWorld()
{
    clearWorld();
    putValues(g_startValues);
    // The world view waits to be drawn whole, as after the world entry.
    if (!DrawManager::AllInvalid()) DrawManager::InvalidateAll();
    makeWorld();
    takeNumbers();
    WorldBytes values(g_madeValues, true);
    eachWorldValue([&](const auto& value) { values.value(value); });
    WorldBytes take(g_keptWorld, true);
    worldBytes(take);
}

// The windows the input opened and the state beside the world go back, as after every input; the
// world is made again when the input changed it.
void endInput()
{
    // Windows first: overhead texts point at their owners. The world under the windows drawn goes back
    // into the back buffer, which each input starts with as it was.
    while (CGump* g = CGumpManager::head()) delete g;
    PutWorldBack();
    ForgetKeptWorld();
    promptState() = PromptState{};
    TextManager::startup();  // the journal emptied: each input starts with none
    CApp& app = theApp();
    app.CancelTarget();
    app.targetCallback = nullptr;
    app.targetCursorFlag = 0;
    GraphicManager::setDeathFadeStep(0);
    CGumpManager::setCascade(CGumpManager::kCascadeStart, CGumpManager::kCascadeStart);
    std::srand(1);  // the weather's and the effects' random numbers start as in a new process
    CSequence::DeleteAll();
    WeatherManager::Clear();
    if (WeatherManager::state().count != 0) std::abort();  // a slot outlived its particle
    PlacementPreview::instance().Clear();
    // A game-server switch replaces the connection; the client deletes the replaced ones at its next
    // network pass, which the fuzzer never runs.
    deletePreviousConnection();
    deleteRetiredConnections();
    // The overhead texts an input gave the objects (speech, names, notices) and the pins it put on a
    // map go: the world as made has none, and most inputs change nothing else of it.
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) {
        o->DeleteAllTexts();
        if (o->IsMapObj() && static_cast<CMapObj*>(o)->pins) static_cast<CMapObj*>(o)->EditPins(5, 0, 0, 0);
    }
    if (!worldAsMade()) remakeWorld();
    resetConfigFolder();
}

void startOnce()
{
    static bool started = false;
    if (started) return;
    started = true;
    setUpOnce();
    MapManager::mapX = kX;
    MapManager::mapY = kY;
    WorldBytes start(g_startValues, true);
    eachWorldValue([&](const auto& value) { start.value(value); });
    remakeWorld();
    resetConfigFolder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    startOnce();
    const uint64_t startBuffer = digestFile() ? backBufferHash() : 0;
    const uint64_t startValues = digestFile() ? valuesHash() : 0;
    static Sink sink;
    sink.last.clear();
    fuzzreceive::feedStream(data, size, sink);
    drawFrame();
    if (!sink.last.empty()) {
        const PacketView last{sink.last.data(), static_cast<uint32_t>(sink.last.size())};
        for (size_t i = repeatsOf(data[0]); i > 0; --i) dispatchToHandler(last);
        drawFrame();
    }
    workThePickers();
    workTheBooks();
    WeatherManager::Update();
    for (int step = 0; step < 2; ++step) EffectManager::UpdateAll();
    writeDigest(startBuffer, startValues);
    endInput();
    return 0;
}
