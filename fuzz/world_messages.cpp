// Fuzz target for the server's world messages: any byte stream arrives through the receive path
// (Huffman-decoded or not, in pieces of any size) and reaches the real handlers of the message
// catalogue, over a small world made afresh for every input: the player, a chest with coins in it,
// a mobile wearing a shirt and a bag, a corpse, and coins lifted from the chest (a pick-up waiting
// for its answer). Speech reaches the journal and overhead texts (UTF-16 fonts without glyphs),
// prompts, targets, signs, generic gumps, books, the spellbook, the object and string pickers, the
// string query and the dye picker open (each object picker is scrolled both ways and hit-tested along its strip, each
// query asked for its reply); the weather makes its drops and
// moves them once; effects and action sequences are made as the client wires them and step twice; the
// chest serves as a bulletin board (its lines, message windows and their closing as the client wires
// them); a spellbook (with two spells) and a book lie on the ground, and the book windows are wired
// as the client wires them (a spellbook's window redraws as its spells come and go, a book's window
// closes with its book); every book and spellbook window the input opened is paged to its end and
// back, every spellbook's circles and lines are clicked. Afterwards every window and object is given back
// and the prompt and target state reset, and the journal emptied; nothing may crash, leak, read
// freed memory or outside a message. The windows that messages open by gump number (containers,
// the paperdoll and status, skills, the radar, the shop and bill, course windows) are registered as
// the client registers them. After the stream one frame runs (the windows' updates, then every
// window drawn into a back buffer), and bits 3-7 of the first byte repeat the stream's last message
// up to 961 times before a second frame: a flood of one small message that opens windows, adds to
// lists or asks for redraws must cost a bounded amount. The client's config folder is a scratch folder of the process
// holding the same "zq.cfg" at every input.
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
#include <string>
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
// windows render what the messages changed), then every window drawn into the back buffer.
void drawFrame()
{
    CGumpManager::Update();
    CGumpManager::DrawAllGumps(Rect{0, 0, kScreenWidth, kScreenHeight}, false);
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

void resetConfigFolder()
{
    static const char kConfig[] = "ShowTips=yes\nLastTip=3\n";
    if (std::FILE* f = std::fopen((g_configFolder + "/zq.cfg").c_str(), "wb")) {
        std::fwrite(kConfig, 1, sizeof kConfig - 1, f);
        std::fclose(f);
    }
    std::error_code ec;
    if (std::filesystem::exists(g_configFolder + "/Desktop", ec)) std::filesystem::remove_all(g_configFolder + "/Desktop", ec);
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
    CObjectManager::player = new CPlayerMobile(kPlayer, 400, 0);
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
    // and bill, and the course windows of map items.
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

void buildWorld()
{
    PlacementPreview::instance().Clear();
    MapManager::mapX = kX;
    MapManager::mapY = kY;
    CPlayerMobile* p = CObjectManager::player;
    p->SetSerial(kPlayer);  // a world entry may have given the player another one, and indexed it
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

// Every object but the player goes back, and the player's own contents and worn items with them.
void tearDownWorld()
{
    // Windows first: overhead texts point at their owners.
    while (CGump* g = CGumpManager::head()) delete g;
    promptState() = PromptState{};
    TextManager::startup();  // the journal emptied: each input starts with none
    CApp& app = theApp();
    app.CancelTarget();
    app.targetCallback = nullptr;
    app.targetCursorFlag = 0;
    CPlayerMobile* p = CObjectManager::player;
    // The client's own leaving of the world must free every object but the player: what it leaves
    // behind is a leak the check below reports.
    CObjectManager::DeleteAllButPlayer();
    DrawMapThingie::PurgeAll();
    CObjectManager::itemHeld = false;
    CObjectManager::liftedItem = LiftedItem{};
    CObjectManager::containerContentsBatch = false;
    p->attackTarget = 0;
    p->following = 0;
    GraphicManager::setDeathFadeStep(0);
    if (CObjectManager::dynamicList.head != p || p->dynLinks.next) std::abort();  // something was left
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    setUpOnce();
    resetConfigFolder();
    buildWorld();
    Sink sink;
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
    tearDownWorld();
    CSequence::DeleteAll();
    WeatherManager::Clear();
    if (WeatherManager::state().count != 0) std::abort();  // a slot outlived its particle
    // A game-server switch replaces the connection; the client deletes the replaced ones at its next
    // network pass, which the fuzzer never runs.
    deletePreviousConnection();
    deleteRetiredConnections();
    return 0;
}
