/*
 * Opens gumps by number and answers two lookups for containers: the window art for an item graphic
 * and the item area inside that art. Other code first registers a factory and a bound per number.
 * OpenGump then brings forward a window that already serves the request, or fills a
 * GumpOpenRequest with position and sizes and hands it to the factory. Before a new top-level
 * window of a bounded kind joins the gump list, room is made among its kind, sparing windows that
 * show the object or something holding it.
 */
#include "gump/core/open_gump.h"

#include "base/report.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gump/core/gump.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include <map>

namespace {

// Serves as the step, the restart position and the margin kept from the right and bottom edges.
constexpr int kCascadeStep = 16;
// A number without a class of its own opens a plain window each time it is asked for (a server's
// 0x24 can ask without end, for no object or for each of ever new objects): at most this many of
// each stay open.
constexpr int kMostPlainWindows = 4;
constexpr const char* kPlainWindowName = "gump by number";
constexpr const char* kObjectPlainWindowName = "gump by number for an object";
constexpr int kCornerMargin = 10;

const GumpBound& plainWindowsBound()
{
    // The owner alone can't tell the two plain kinds apart: a window opened for an object that
    // later lost it has no owner either, but its other name keeps it out of this count.
    static const GumpBound bound{[](const CGump& o) { return !o.owner && o.debugName == kPlainWindowName; },
                                 kMostPlainWindows, "CGumpManager::OpenGump: plain windows without an object"};
    return bound;
}
// Counted by their name: a window whose object went is still one of them.
const GumpBound& objectPlainWindowsBound()
{
    static const GumpBound bound{[](const CGump& o) { return o.debugName == kObjectPlainWindowName; },
                                 kMostPlainWindows, "CGumpManager::OpenGump: plain windows of an object"};
    return bound;
}

struct Registered {
    GumpFactory factory;
    GumpBound bound;
};

// Built on first use, so a registration made during static initialisation finds the map ready.
std::map<int, Registered>& registry()
{
    static std::map<int, Registered> r;
    return r;
}

// The registered class's window, and the bound of its kind.
CGump* make(int key, const GumpOpenRequest& r, const GumpBound*& bound)
{
    // The key can differ from r.number: containers share the key Container while r.number keeps
    // the number asked for.
    auto it = registry().find(key);
    if (it == registry().end() || !it->second.factory) {
        ZQReport::message("CGumpManager::OpenGump: no window class opens gump number %d in this build; nothing "
                          "opened.\n",
                          r.number);
        return nullptr;
    }
    // Points into the map's own node, which stays in place when other numbers are added or erased;
    // erasing this number would leave the pointer dangling.
    bound = &it->second.bound;
    return it->second.factory(r);
}

CGump* refuseWithoutObject(int number)
{
    ZQReport::warning("CGumpManager::OpenGump: gump number %d shows a world object and none was given; nothing "
                      "opened.\n",
                      number);
    return nullptr;
}

CGump* raise(CGump* g)
{
    // Raised first, then restored if it lies minimised; the caller gets the existing window, not a
    // new one.
    g->BringToFront(false);
    if (g->minimized) g->Restore();
    return g;
}

CGump* statusGumpOf(const CObj* object)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsStatusGump() && g->owner == object) return g;
    return nullptr;
}

CGump* topLevel(bool (CGump::*query)() const)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if ((g->*query)()) return g;
    return nullptr;
}

void deleteShops()
{
    // The walk goes through a cursor because the loop deletes the gump it stands on, after which
    // its next pointer can't be read.
    GumpCursor walk(CGumpManager::head());
    while (CGump* g = walk.take())
        if (g->IsShopGump()) delete g;
}

// The cascade moves on by 16 before each container, back to 16 on an axis that nears the edge.
void nextCascade(int w, int h, int sw, int sh, int& x, int& y)
{
    // The axes restart independently. On a screen 640 wide with a window 200 wide, x = 416 fits
    // (616 is below 624), but the next step, 432, reaches 632 and goes back to 16. A window too
    // large for the screen stays at 16 on that axis.
    x = CGumpManager::cascadeX() + kCascadeStep;
    y = CGumpManager::cascadeY() + kCascadeStep;
    if (x + w >= sw - kCascadeStep) x = kCascadeStep;
    if (y + h >= sh - kCascadeStep) y = kCascadeStep;
    CGumpManager::setCascade(x, y);
}

}  // namespace

void RegisterGumpNumber(int number, GumpFactory factory, GumpBound bound)
{
    // A second registration of a number replaces the first; an empty factory removes it.
    if (factory) registry()[number] = Registered{std::move(factory), std::move(bound)};
    else registry().erase(number);
}

bool IsGumpNumberRegistered(int number) { return registry().count(number) != 0; }
void ClearGumpNumbers() { registry().clear(); }

bool ShowsObjectOrHolder(const CGump& g, const CObj& object)
{
    if (!g.owner) return false;
    const auto& containerOf = gumpLinks().containerOf;
    // Climbs from the object through its containers until there is none. Without the containerOf
    // link only the object itself is compared.
    for (const CObj* o = &object; o; o = containerOf ? containerOf(o) : nullptr)
        if (g.owner == o) return true;
    return false;
}

CGump* CGumpManager::OpenGump(CObj* object, int number, CGump* parent, bool container)
{
    using namespace gumpnumber;
    if (object) {
        // The status window is found by its kind: the object's other windows (a mobile's container
        // window) are not it.
        CGump* shown = number == Status ? statusGumpOf(object) : FindGumpForObject(object, number == Paperdoll, number == Shop, head());
        // An existing window ends the request here, so the parent and container arguments have no
        // effect on it.
        if (shown) return raise(shown);
    }
    switch (number) {
    case Options:
        if (CGump* g = optionsGump()) return raise(g);
        break;
    case Radar:
    case RadarLarge:
        if (CGump* radar = radarGump()) {
            delete radar;  // its destructor forgets it as the radar
            // Stops the recursion: if a radar is still recorded after the delete, the call below
            // would come back to this case again.
            if (radarGump()) return nullptr;
            // Asking for either radar number while one is open replaces it with the large one;
            // with none open, the number asked for is opened.
            return OpenGump(nullptr, RadarLarge, nullptr, false);
        }
        break;
    case Journal:
        if (CGump* g = topLevel(&CGump::IsTextGump)) return raise(g);
        break;
    case Shop: deleteShops(); break;
    default: break;
    }

    GumpOpenRequest r;
    r.object = object;
    r.number = number;
    r.parent = parent;
    GumpArtGetSize(number, &r.artWidth, &r.artHeight);
    r.screenWidth = screenSurfaces().width;
    r.screenHeight = screenSurfaces().height;
    const int w = r.artWidth, h = r.artHeight, sw = r.screenWidth, sh = r.screenHeight;

    CGump* g = nullptr;
    const GumpBound* bound = nullptr;  // the bound of the new window's kind, when it has one
    switch (number) {
    case Journal: g = make(Journal, r, bound); break;
    case Status: {
        if (!object) return refuseWithoutObject(number);
        const GumpLinks& links = gumpLinks();
        // Only the player's own status window opens at full size; without the isPlayer link it
        // opens minimised too.
        r.minimized = !(links.isPlayer && links.isPlayer(object));
        g = make(Status, r, bound);
        break;
    }
    case Paperdoll:
        if (!object) return refuseWithoutObject(number);
        r.x = sw - w;
        g = make(Paperdoll, r, bound);
        break;
    case Shop:
        if (!object) {
            ZQReport::warning("CGumpManager::OpenGump, case '48': Prevented client crash by not calling 'NEW "
                              "CShopGump(150, 5, pObj);' when pObj==NULL. Return value will also be NULL.\n");
            return nullptr;
        }
        r.x = 150;
        r.y = 5;
        g = make(Shop, r, bound);
        break;
    case Stack: {
        if (!object) return refuseWithoutObject(number);
        int mx = 0, my = 0;
        MouseManager::GetMousePos(mx, my);
        // Puts the pointer 50 right of and 37 below the window's corner: a mouse at (300, 200)
        // gives (250, 163).
        r.x = mx - 50;
        r.y = my - 37;
        g = make(Stack, r, bound);
        break;
    }
    case Options: {
        int w1 = 0, h1 = 0;
        GumpArtGetSize(Options + 1, &w1, &h1);
        // A size of 0 counts as missing art, and both this number's art and the next one's are
        // required before anything is built.
        if (w == 0 || h == 0 || w1 == 0 || h1 == 0) {
            ShowMessageBox("Missing ClientCfg GUMP art!", "Error", nullptr);
            return nullptr;
        }
        g = make(Options, r, bound);
        // Recorded so that the next request finds this window through optionsGump() and raises it.
        if (g) setOptionsGump(g);
        break;
    }
    case Radar:
    case RadarLarge: g = make(number, r, bound); break;
    default:
        if (!container) {
            // A number without a class of its own: a plain gump with one empty frame.
            g = new CGump(sw - w, 0, parent, object, 1, w, h);
            // Only top-level plain windows get a name and a bound; the bounds recognise their
            // windows by that name, so it must be set before room is made below.
            if (!parent) {
                g->debugName = object ? kObjectPlainWindowName : kPlainWindowName;
                bound = object ? &objectPlainWindowsBound() : &plainWindowsBound();
            }
            break;
        }
        if (!object) return refuseWithoutObject(number);
        if (config().OffsetGumps) {
            nextCascade(w, h, sw, sh, r.x, r.y);
        } else {
            r.x = sw - w - kCornerMargin;
            r.y = kCornerMargin;
        }
        g = make(Container, r, bound);
        break;
    }
    if (!g) return nullptr;
    // A new top-level window of a bounded kind makes room among its kind first (a child is not
    // counted). The windows of the object and of the containers that hold it are passed over: a
    // container window's close lets its contents go, the object with them.
    if (!parent && bound && bound->isKind && bound->isKind(*g))
        MakeRoomForGump(*bound, [object](const CGump& o) { return object && ShowsObjectOrHolder(o, *object); });
    AddGump(g, parent);
    return g;
}

int32_t GetContainerGumpArt(int graphic)
{
    struct Range {
        int first, last;
        int32_t art;
    };
    // Both ends of a range are included and no ranges overlap, so the order of rows doesn't
    // matter. Graphic 3645 falls in 3644 to 3647 and gives art 68; a graphic in no range gives art
    // 9.
    static const Range kRanges[] = {
        {2448, 2448, 65},   {2476, 2476, 65},   {2481, 2481, 65},   {2472, 2472, 75},   {3712, 3712, 75},
        {2473, 2473, 68},   {3644, 3647, 68},   {3710, 3710, 68},   {2474, 2474, 67},   {3709, 3709, 67},
        {2475, 2475, 74},   {3708, 3708, 74},   {2480, 2480, 60},   {2482, 2482, 60},   {3701, 3701, 60},
        {3705, 3705, 60},   {2604, 2607, 81},   {2612, 2615, 81},   {2620, 2635, 81},   {2608, 2611, 72},
        {2616, 2619, 72},   {2636, 2637, 78},   {2640, 2641, 78},   {2638, 2639, 79},   {2642, 2643, 79},
        {2711, 2718, 77},   {3612, 3612, 2350}, {4013, 4013, 2350}, {3648, 3649, 66},   {3650, 3651, 73},
        {3702, 3702, 61},   {3703, 3704, 62},   {3707, 3707, 62},   {3711, 3711, 62},   {3715, 3715, 62},
        {4011, 4011, 62},   {4014, 4014, 62},   {4104, 4104, 62},   {5453, 5453, 62},   {6464, 6464, 62},
        {6870, 6871, 62},   {3706, 3706, 63},   {4006, 4006, 2330}, {7774, 7774, 82},   {11000, 11000, 71},
        {15973, 15973, 76}, {16019, 16019, 76}, {16046, 16046, 76}, {16057, 16057, 76},
    };
    for (const Range& r : kRanges)
        if (graphic >= r.first && graphic <= r.last) return r.art;
    return 9;
}

void GetContainerItemRect(int32_t gumpArt, Rect& rect)
{
    struct Entry {
        int32_t art;
        Rect rect;
    };
    static const Entry kRects[] = {
        {7, {30, 30, 270, 170}},   {9, {20, 85, 124, 196}},   {60, {44, 65, 186, 159}},  {61, {29, 34, 137, 128}},
        {62, {33, 36, 142, 148}},  {63, {19, 47, 182, 123}},  {64, {16, 38, 152, 125}},  {65, {35, 38, 145, 116}},
        {66, {18, 105, 162, 178}}, {73, {18, 105, 162, 178}}, {74, {18, 105, 162, 178}}, {67, {16, 51, 184, 124}},
        {75, {16, 51, 184, 124}},  {68, {20, 10, 170, 100}},  {71, {16, 10, 148, 138}},  {72, {16, 10, 154, 94}},
        {81, {16, 10, 154, 94}},   {76, {46, 74, 196, 184}},  {77, {76, 12, 140, 68}},   {78, {24, 96, 196, 152}},
        {79, {24, 96, 196, 152}},  {82, {0, 0, 110, 62}},     {2330, {0, 0, 282, 230}},  {2350, {0, 0, 282, 210}},
    };
    for (const Entry& e : kRects) {
        if (e.art == gumpArt) {
            rect = e.rect;
            return;
        }
    }
    // Each art that GetContainerGumpArt can return has a row above, 9 included, so this default
    // serves only arts that come from elsewhere.
    rect = Rect{0, 0, 200, 200};
}
