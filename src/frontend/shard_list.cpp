/*
 * Holds the shard table and drives the screen on which the player picks a shard. OpenShardScreen
 * replaces a previous screen, fills the new list and adds it; a chosen row, the Enter key, the
 * next arrow or the pick button leads to PlayShard, which records the shard and sends the request
 * before the screen is deleted. A sort works out an order from the table and refills the list, but
 * the ping sort first needs a measurement spread over later Update passes. The live screen is kept
 * in g_screen, set by the constructor and cleared by the destructor.
 */
#include "frontend/shard_list.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "frontend/front_end.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/control_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/text/input_control.h"
#include "gump/core/mouse.h"
#include "gump/controls/scroll_choice.h"
#include "gfx/pixels.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/clock.h"

#include <algorithm>
#include <string>

std::vector<ShardEntry>& shardTable()
{
    // Built on the first call, so code that runs before main can use it whatever the order of
    // static objects; callers share and change this one vector.
    static std::vector<ShardEntry> table;
    return table;
}

ShardScreenLinks& shardScreenLinks()
{
    static ShardScreenLinks links;
    return links;
}

namespace {

constexpr const char* kPictureTag = "CShardMapGump frame0 pBMP";
constexpr int kLabelFont = 9;
constexpr int kLabelHue = 1153;
constexpr size_t kPreselectedNameMax = 63;
constexpr uint32_t kEnterKey = 13;

CShardMapGump* g_screen = nullptr;
int32_t g_newCharacterShard = 0;

// Widens the three fields, which have different sizes, to one type that can be compared; the
// smallest value sorts first. The time-zone key is the stored zoneDistance, not the timeZone byte.
uint32_t keyOf(const ShardEntry& e, ShardSortKey key)
{
    switch (key) {
    case ShardSortKey::TimeZone: return e.zoneDistance;
    case ShardSortKey::Load: return e.load;
    case ShardSortKey::Ping: return e.pingScore;
    }
    return 0;
}

const ShardEntry* entryWithId(int32_t id)
{
    for (const ShardEntry& e : shardTable())
        if (e.id == id) return &e;
    return nullptr;
}

CInputControlGump* makeLabel(int x, int y, int width, CGump* parent, const char* text)
{
    auto* label = new CInputControlGump(kGivenSizeField, x, y, parent, width, 30, kInputList, 64, kLabelFont,
                                        kLabelHue, false, false, false);
    label->SetText(text);
    label->Redraw();
    CGumpManager::AddGump(label, parent);
    return label;
}

CButtonGump* makeButton(int x, int y, CGump* parent, int32_t up, int32_t down, int32_t hover, int32_t tooltip,
                        void (*action)())
{
    CButtonGump::Callback callback;
    if (action) callback = [action](CGump*) { action(); };
    auto* button = new CButtonGump(x, y, parent, CButtonGump::kPush, 0, callback, up, down, 0);
    button->hoverArt = hover;
    if (tooltip) button->tooltip = tooltip;
    CGumpManager::AddGump(button, parent);
    return button;
}

// The screen goes with its list "chosen": the list's end opens the "Connecting... " box.
void closeChosen(CShardMapGump* screen)
{
    // Must come before the delete, because the list goes down with the screen and its flag decides
    // what follows.
    if (screen->list) screen->list->cancelled = 0;
    delete screen;
}

void showTroubles(ShardPing& ping)
{
    for (ShardPing::Trouble t : ping.TakeTroubles()) {
        const char* text = nullptr;
        switch (t) {
        case ShardPing::Trouble::SocketFailed: text = "Socket Creation Failed"; break;
        case ShardPing::Trouble::BindFailed: text = "Bind Failed"; break;
        case ShardPing::Trouble::SendStalled: text = "Couldn't send for 4 seconds."; break;
        case ShardPing::Trouble::BogusReply: text = "Bogus return ping"; break;
        case ShardPing::Trouble::None: break;
        }
        if (text) CGumpManager::OpenWaitingGump(text);
    }
}

}  // namespace

// Trace with loads 5, 2, 3 where the second entry has the unsorted time zone: place 0 takes
// position 2 and gives 2, 1, 0; place 1 skips position 1 and takes position 0, giving 2, 0, 1.
// Because entries are swapped and not shifted, equal keys can change their order: loads 5, 5, 3
// give 2, 1, 0.
std::vector<int> ShardSortOrder(const std::vector<ShardEntry>& table, ShardSortKey key, bool everyEntry)
{
    const int count = static_cast<int>(table.size());
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    auto takesPart = [&](int position) {
        return everyEntry || table[static_cast<size_t>(order[static_cast<size_t>(position)])].timeZone != kUnsortedTimeZone;
    };
    for (int i = 0; i + 1 < count; ++i) {
        int best = -1;
        for (int j = i; j < count; ++j) {
            if (!takesPart(j)) continue;
            if (best < 0 || keyOf(table[static_cast<size_t>(order[static_cast<size_t>(j)])], key) <
                                keyOf(table[static_cast<size_t>(order[static_cast<size_t>(best)])], key))
                best = j;
        }
        if (best >= 0 && best != i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(best)]);
    }
    return order;
}

// ---- the screen

CShardMapGump::CShardMapGump() : CGump(0, 0, nullptr, nullptr, 1, kWidth, kHeight)
{
    g_screen = this;
    CGumpManager::SetFocusGump(this);

    const std::vector<ShardEntry>& table = shardTable();
    const ShardEntry* pre = nullptr;
    for (const ShardEntry& e : table)
        if (!e.name.empty() && e.id == config().LastServerID) {
            pre = &e;
            break;
        }
    if (!pre && !table.empty()) pre = &table.front();
    preselectedId = pre ? pre->id : 0;
    preselectedName = pre ? pre->name.substr(0, kPreselectedNameMax) : std::string();
    currentId = preselectedId;

    frames[0].picture = NewGumpBitmap(kWidth, kHeight, kPictureTag);
    pitch = kWidth;
    if (GumpBitmap* p = frames[0].picture)
        std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});

    list = new CScrollChoiceGump(this, kListArt, 150, 90, 400, 316, nullptr, true, false);
    CGumpManager::AddGump(list, this);
    makeButton(150, 390, this, 1417, 1417, 1417, 0, nullptr);
    pickButton = makeButton(160, 400, this, 5608, 5610, 5609, 100015, ShardSelectPickButton);
    makeLabel(240, 418, 160, this, preselectedName.c_str());
    nextArrow = makeButton(610, 445, this, 5540, 5542, 5541, 100019, ShardSelectOkButton);
    backArrow = makeButton(586, 445, this, 5537, 5539, 5538, 100018, ShardSelectBackButton);
    makeLabel(230, 60, 300, this, "Select which shard to play on:");
}

// Undoes what the constructor and StartPingSort set up. The registry and the focus are released
// only when they still belong to this screen, and the picture is set to null once freed so that
// the base destructor does not meet a dangling pointer.
CShardMapGump::~CShardMapGump()
{
    if (g_screen == this) g_screen = nullptr;
    if (CGumpManager::focusGump() == this) CGumpManager::ReleaseFocus();
    // True only while a ping holds the busy cursor, so each push gets one pop even when the screen
    // goes in the middle of a run.
    if (m_busyShown) MouseManager::PopBusy();
    m_ping.Cancel();
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = nullptr;
    }
}

CShardMapGump* CShardMapGump::current() { return g_screen; }

bool CShardMapGump::IsPointInside(int x, int y)
{
    // Reaches 200 pixels to the right of the picture and 150 below it: x 0 to 839, y 0 to 629.
    return x >= 0 && y >= 0 && x < kWidth + 200 && y < kHeight + 150;
}

void CShardMapGump::OnKeyPress(uint32_t key)
{
    if (key == kEnterKey) OnEnter(this);
}

// The screen is gone when this returns, and so is its list, so callers must not touch either
// again. A null screen is allowed: the shard is still played.
void CShardMapGump::SelectShard(CShardMapGump* screen, int32_t id)
{
    PlayShard(id);
    if (screen) closeChosen(screen);
}

void CShardMapGump::OnEnter(CShardMapGump* screen) { SelectShard(screen, screen->currentId); }

void CShardMapGump::SelectCurrent(CShardMapGump* screen)
{
    const ShardEntry* e = entryWithId(screen->currentId);
    if (!e || e->name.empty()) return;
    screen->visible = 0;
    SelectShard(screen, screen->currentId);
}

// A click during a run is ignored. The busy cursor goes up here and stays until finishPing, or
// comes down at once when the run cannot start; m_busyShown keeps the pushes and pops in step.
void CShardMapGump::StartPingSort()
{
    if (m_ping.running()) return;
    if (!m_busyShown) {
        MouseManager::PushBusy();
        m_busyShown = true;
    }
    if (!m_ping.Start(shardTable(), platform::clock().ticks())) {
        showTroubles(m_ping);
        MouseManager::PopBusy();
        m_busyShown = false;
        return;
    }
    showTroubles(m_ping);
}

// Advances the run by one pass without waiting. Poll has already closed the socket when it reports
// the end, and troubles are shown before the list is sorted.
void CShardMapGump::Update()
{
    if (!m_ping.running()) return;
    bool over = m_ping.Poll(platform::clock().ticks());
    showTroubles(m_ping);
    if (over) finishPing();
}

void CShardMapGump::finishPing()
{
    // The scores have to be in the table before the refill below, which sorts by them.
    m_ping.Score(shardTable());
    if (m_busyShown) {
        MouseManager::PopBusy();
        m_busyShown = false;
    }
    if (list) RefillShardList(list, ShardSortKey::Ping);
}

// ---- opening and closing

CShardMapGump* OpenShardScreen(const std::vector<ShardRow>& rows)
{
    // A screen that a new list replaces goes quietly: its list neither closes the connection nor
    // opens the "Connecting... " box.
    if (g_screen && g_screen->list) g_screen->list->shardList = 0;
    delete g_screen;
    auto* screen = new CShardMapGump();
    CScrollChoiceGump* list = screen->GetChoiceList();
    for (const ShardRow& row : rows) list->AddItem(row.id, row.name.c_str(), row.hue);
    list->Redraw();
    CGumpManager::AddGump(screen);
    if (shardScreenLinks().addFrontScreenButtons) shardScreenLinks().addFrontScreenButtons(screen);
    return screen;
}

CScrollChoiceGump* OpenServerChoice(const std::vector<ShardRow>& rows, const char* caption)
{
    CGump* menu = shardScreenLinks().mainMenu ? shardScreenLinks().mainMenu() : nullptr;
    auto* list = new CScrollChoiceGump(menu, CShardMapGump::kListArt, 100, 100, 100, 100, nullptr, false, false);
    for (const ShardRow& row : rows) list->AddItem(row.id, row.name.c_str(), row.hue);
    list->entries.SetCaption(caption);
    list->Redraw();
    CGumpManager::AddGump(list);
    CGumpManager::setModalGump(list);
    return list;
}

void HideShardScreen()
{
    if (g_screen) g_screen->visible = 0;
}

void DeleteShardScreen() { delete g_screen; }

// An id with no entry in the table gives an empty shard name, but is saved and sent all the same.
// Table ids are 16 bits wide, so the cast for the request leaves them unchanged.
void PlayShard(int32_t id)
{
    const ShardEntry* e = entryWithId(id);
    theApp().shardName = e ? e->name : std::string();
    config().ShardName = theApp().shardName;
    config().LastServerID = id;
    ZQReport::message("PlayShard: the shard '%s' was chosen.\n", theApp().shardName.c_str());
    saveConfigDirective("LastServerID", std::to_string(id).c_str());
    PacketStorage<kSelectServerLength> request;
    BuildSelectServer(request, static_cast<uint16_t>(id));
    sendToCurrentConnection(request);
    g_newCharacterShard = id;
}

int32_t NewCharacterShard() { return g_newCharacterShard; }

void ShardSelectOkButton()
{
    CShardMapGump* screen = g_screen;
    if (!screen) return;
    screen->visible = 0;
    CShardMapGump::SelectShard(screen, screen->preselectedId);
}

void ShardSelectPickButton()
{
    if (g_screen) CShardMapGump::SelectCurrent(g_screen);
}

void ShardSelectBackButton()
{
    if (!g_screen) return;
    delete g_screen;  // the list, not chosen, closes the socket and leads to a main menu
    ForgetSessionCharacter();
    if (shardScreenLinks().rebuildMainMenu) shardScreenLinks().rebuildMainMenu();
    ZQReport::message("ShardSelectBackButton: back at the main menu.\n");
}

// ---- the sorts

void RefillShardList(CScrollChoiceGump* list, ShardSortKey key)
{
    if (!list) return;
    const std::vector<ShardEntry>& table = shardTable();
    // Entries with the unsorted time zone are still listed, below the others, since the order
    // holds every position of the table.
    std::vector<int> order = ShardSortOrder(table, key);
    list->count = 0;
    list->ClearItems();
    for (int position : order) {
        const ShardEntry& e = table[static_cast<size_t>(position)];
        list->AddItem(e.id, e.name.c_str(), 0);
    }
    // The enum value is the index into marked, so a ping sort writes slot 2; renumbering
    // ShardSortKey would write another slot.
    if (!order.empty()) list->entries.marked[static_cast<int>(key)] = table[static_cast<size_t>(order.front())].id;
    list->Redraw();
}

namespace {
// The linked test comes before the cast, so shardList is read only from a gump that is still
// linked. Null is a normal answer: the sorts then do nothing.
CScrollChoiceGump* shardListOf(CGump* g)
{
    if (!g || !GumpIsLinked(g)) return nullptr;
    auto* list = static_cast<CScrollChoiceGump*>(g);
    return list->shardList ? list : nullptr;
}
}  // namespace

void SortServersByTimeZone(CGump* list) { RefillShardList(shardListOf(list), ShardSortKey::TimeZone); }
void SortServersByFullness(CGump* list) { RefillShardList(shardListOf(list), ShardSortKey::Load); }

void SortServersByPing(CGump* list)
{
    CScrollChoiceGump* shardList = shardListOf(list);
    if (!shardList) return;
    // The run belongs to the screen, so a shard list outside it cannot be sorted by ping.
    if (g_screen && g_screen->list == shardList) g_screen->StartPingSort();
}

void InstallShardScreen()
{
    ControlLinks& c = controlLinks();
    c.selectShard = [](CGump* list, int32_t id, const char*) {
        if (g_screen && g_screen->list == list) {
            // Deletes the list along with the screen, which is why the function returns at once.
            CShardMapGump::SelectShard(g_screen, id);
            return;
        }
        // A server choice without the screen (the first-form list): play, and the list goes chosen.
        PlayShard(id);
        if (list && GumpIsLinked(list)) {
            static_cast<CScrollChoiceGump*>(list)->cancelled = 0;
            delete list;
        }
    };
    c.sortByTimeZone = SortServersByTimeZone;
    c.sortByFullness = SortServersByFullness;
    c.sortByPing = SortServersByPing;
}
