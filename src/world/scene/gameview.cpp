// The game view (CMapGump) and the edge strips of the game area (GameAreaEdgeGump).
//
// Both buttons tell clicks, double clicks and drags apart with the ClickTracker every gump uses: a
// single left click takes effect once the double-click time has passed (the mouse tick), unless the
// target cursor shows, when the release clicks at once.
#include "world/scene/gameview.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/text/bark_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_watch.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/controls/yes_no_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/events.h"
#include "platform/window.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"
#include "world/scene/drag_world.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/mobdraw.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/pathfind.h"
#include "world/scene/placement_preview.h"
#include "world/move/walk.h"
#include "world/model/world_hooks.h"

#include <vector>

namespace {

// The mobile and the object under the mouse, as plain pointers that own nothing. ForgetObject()
// clears them when an object goes away, through the observer registered in InstallGameView();
// without it the draw hooks would hand out dangling pointers.
CMobile* g_onMobile = nullptr;
CObj* g_onObj = nullptr;
// Indexed by the strip's position number. A slot is null while that strip does not exist.
GameAreaEdgeGump* g_strips[4] = {};

constexpr uint8_t kStatusRequestHealth = 4;

// A request on the current connection (none: nothing is sent).
void sendRequest(PacketBuffer& message)
{
    if (CClientSock* sock = currentConnection()) sock->SendPacket(message);
}

void sendUse(uint32_t serial)
{
    PacketStorage<kUseObjectLength> m;
    BuildUseObject(m, serial);
    sendRequest(m);
}
void sendAttack(uint32_t serial)
{
    PacketStorage<kAttackLength> m;
    BuildAttack(m, serial);
    sendRequest(m);
}
void sendSingleClick(uint32_t serial)
{
    PacketStorage<kSingleClickLength> m;
    BuildSingleClick(m, serial);
    sendRequest(m);
}
void sendStatusRequest(uint32_t serial)
{
    PacketStorage<kStatusRequestLength> m;
    BuildStatusRequest(m, kStatusRequestHealth, serial);
    sendRequest(m);
}

// Accepts null, so the highlight code can pass the old and the new item without testing either.
void redraw(const CDrawItem* item)
{
    if (item) item->Invalidate();
}

// Both conditions are needed because callers go on to invoke the callback, and calling an empty
// std::function throws.
bool targetPending()
{
    const CApp& app = theApp();
    return app.targeting() && app.targetCallback;
}

bool playerInWarMode() { return CObjectManager::player && CObjectManager::player->warMode != 0; }

void sayOverPlayer(const char* text)
{
    if (CPlayerMobile* p = CObjectManager::player) p->AddText(text, 0, 3, nullptr, 0);
}

// The server's object under a view point, or null.
CDynamicObj* serverObjectAt(int x, int y)
{
    CObj* o = CObjectManager::GetObjAtScreenLoc(x, y);
    return o && o->IsDynamic() ? static_cast<CDynamicObj*>(o) : nullptr;
}

// Alt-click following: on the player it ends following and any path, on another mobile it starts.
void toggleFollowing(CMobile& mobile)
{
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    if (&mobile == p) {
        sayOverPlayer(p->following ? "Stopped following." : "Not following.");
        p->following = 0;
        p->followSerial = 0;
        PathManager::EndPath();
        return;
    }
    sayOverPlayer("Now following.");
    p->following = 1;
    p->followSerial = mobile.serial;
}

// Goes back to the head of the draw chain first, since the clicked corpse may lie anywhere in it,
// then walks forward comparing the full position, z included.
void useCorpsePile(CCorpse& corpse)
{
    // Every corpse lying in the same cell at the same spot is opened. Using one sends and may open
    // windows, so the serials are gathered first and each is looked up again.
    CDrawItem* head = &corpse;
    while (head->prevDraw) head = head->prevDraw;
    std::vector<uint32_t> serials;
    for (CDrawItem* p = head; p; p = p->nextDraw) {
        if (!p->IsObject() || !static_cast<CObj*>(p)->IsCorpse()) continue;
        if (p->locX == corpse.locX && p->locY == corpse.locY && p->locZ == corpse.locZ)
            serials.push_back(static_cast<CDynamicObj*>(p)->serial);
    }
    for (uint32_t s : serials)
        if (CDynamicObj* c = CObjectManager::FindObject(s)) CObjectManager::UseObject(c);
}

void setGameAreaOffset(int x, int y)
{
    MainWindowState& w = mainWindowState();
    w.viewOffsetX = x;
    w.viewOffsetY = y;
}

void redrawEverything()
{
    DrawManager::InvalidateAll();
    if (windowHooks().invalidateAll) windowHooks().invalidateAll();
}

}  // namespace

GameViewLinks& gameViewLinks()
{
    static GameViewLinks links;
    return links;
}

// Land gives only a position, a static adds its displayed graphic, and a dynamic object adds its
// serial as well. False means there is nothing to pick: no item, or one that is neither land nor
// object. In the second case pick has already been overwritten, so callers must go by the result.
bool TargetPickFor(const CDrawItem* item, TargetPick& pick)
{
    if (!item) return false;
    pick = TargetPick{};
    pick.x = item->locX;
    pick.y = item->locY;
    pick.z = item->locZ;
    if (item->IsLand()) {
        pick.kind = TargetPick::LandTile;
        return true;
    }
    if (!item->IsObject()) return false;
    const CObj* o = static_cast<const CObj*>(item);
    pick.graphic = static_cast<uint16_t>(o->DisplayedGraphic());
    if (!o->IsDynamic()) {
        pick.kind = TargetPick::StaticItem;
        return true;
    }
    pick.kind = o->IsPlayer() ? TargetPick::Player : TargetPick::WorldObject;
    pick.serial = static_cast<const CDynamicObj*>(o)->serial;
    pick.isMobile = o->IsMobile();
    return true;
}

// ---- CMapGump

CMapGump::CMapGump()
{
    ZQReport::debug("CMapGump::CMapGump(): begin.\n");
    debugName = kDebugName;
    MakeFrameTable(this, 1, "framedata for CMapGump");
    CGumpManager::AddGump(this);
    // The strips are separate gumps that this view does not own; its destructor leaves them
    // standing.
    if (config().AllowWindowResize) GameAreaEdgeGump::CreateAll();
}

CMapGump::~CMapGump()
{
    ZQReport::debug("CMapGump::~CMapGump()\n");
    g_onMobile = nullptr;
    g_onObj = nullptr;
    FreeFrameTable(this, {}, "framedata for CMapGump");
}

bool CMapGump::IsPointInside(int px, int py)
{
    // Before the player is in the world the area belongs to the front end's screens.
    if (!theApp().inGame) return false;
    // The far edges are exclusive: a view 640 wide takes x from 0 to 639.
    return px >= 0 && py >= 0 && px < GraphicManager::getGameplayWindowPixelWidth() &&
           py < GraphicManager::getGameplayWindowPixelHeight();
}

CMobile* CMapGump::highlightedMobile() { return g_onMobile; }
CObj* CMapGump::highlightedObject() { return g_onObj; }

// Compares addresses only and asks for no redraw, because the object is on its way out.
void CMapGump::ForgetObject(const CObj& object)
{
    if (g_onMobile == &object) g_onMobile = nullptr;
    if (g_onObj == &object) g_onObj = nullptr;
}

void CMapGump::ClearHighlightedObject()
{
    // The pointer is cleared before the redraw, so drawing that asks for the object under the
    // mouse no longer finds it.
    CObj* was = g_onObj;
    g_onObj = nullptr;
    redraw(was);
}

void CMapGump::OnLButtonDown(int px, int py)
{
    CGumpManager::ReleaseFocus();
    // On the second press of a double click the serial from the first press is kept. The release
    // then activates what was first clicked, even if it has moved from under the cursor.
    if (m_left.press(px, py) == ClickTracker::Event::DoubleClick) {
        dragAnchorX = px;
        dragAnchorY = py;
        return;
    }
    dragAnchorX = px;
    dragAnchorY = py;
    CDynamicObj* o = serverObjectAt(px, py);
    // The serial is stored, not the pointer, because the object may be deleted before the button
    // comes up.
    m_leftPressedSerial = o ? o->serial : 0;
}

void CMapGump::OnLButtonUp(int px, int py)
{
    // These are read before release() so that the branches below judge the press as it stood while
    // the button was down.
    const bool wasDragging = m_left.dragging();
    const int clicks = m_left.clicks();
    const bool doubleClick = m_left.release();
    const bool targetCursor = MouseManager::GetCursorType() == cursorkind::Target;
    // Activating or clicking can run callbacks that destroy this view. The watch tells whether the
    // members may still be touched afterwards.
    GumpWatch self(this);
    if (wasDragging) {
        m_left.reset();
    } else if (doubleClick) {
        CObj* o = m_leftPressedSerial ? CObjectManager::FindObject(m_leftPressedSerial) : nullptr;
        // The object first pressed is gone or there was none, so whatever lies under the cursor
        // now is used.
        if (!o) o = CObjectManager::GetObjAtScreenLoc(px, py);
        // Cleared before the activation, after which this view may no longer exist.
        m_leftPressedSerial = 0;
        ActivateObject(o);
    } else if ((!m_dragBegun && clicks == 0) || targetCursor) {
        m_left.reset();
        SingleClick(px, py);
    }
    if (!self.alive()) return;
    m_dragBegun = false;
    ReleaseCaptureHandler();
}

void CMapGump::OnRButtonDown(int px, int py)
{
    m_right.press(px, py);
    // Remembers the press until a step has been tried, so that a press and release falling between
    // two mouse updates still moves the player.
    m_walkRequest = true;
}

void CMapGump::OnRButtonUp(int px, int py)
{
    const int clicks = m_right.clicks();
    if (m_right.release()) {
        PathfindToClick(px, py);
        return;
    }
    if (m_walkRequest && clicks == 0) {
        const Walk::State& s = Walk::state();
        // Steps at once only when every queued step has been animated and no resynchronisation is
        // pending. Otherwise the request stays set and the next OnMouseUpdate() takes it up.
        if (!s.resyncing && s.animated == s.queued) {
            m_walkRequest = false;
            if (IsPointInside(px, py)) Walk::MouseStep(MouseManager::GetMouseDirection(false), -1);
        }
    }
    CGump* c = MouseManager::capture();
    // A drag gump holding the capture keeps it: letting go of the right button must not end a drag
    // made with the left.
    if (!c || !c->IsDragGump()) ReleaseCaptureHandler();
}

void CMapGump::OnMouseDrag(int px, int py)
{
    m_right.moved(px, py);  // a right press that moved loses its click
    // The drag begins at the point of the press, not the current one, so the object taken is the
    // one pressed even if the mouse has already left it.
    if (m_left.moved(px, py) == ClickTracker::Event::DragStart) BeginDrag(dragAnchorX, dragAnchorY);
    m_lastMouseX = px;
    m_lastMouseY = py;
}

void CMapGump::OnMouseUpdate()
{
    // Asks for a step on each update while the button is held. This does not flood the server,
    // since MouseStep() acts only once the queue is animated. The -1 leaves the choice between
    // walking and running to the mouse's distance.
    if (m_right.held() || m_walkRequest) {
        m_walkRequest = false;
        Walk::MouseStep(MouseManager::GetMouseDirection(true), -1);
    }
    m_right.tick();
    switch (m_left.tick()) {
    // The tracker can also report a drag without movement, from the tick. The pressed serial is
    // dropped here so that a later release does not activate the object.
    case ClickTracker::Event::DragStart:
        m_leftPressedSerial = 0;
        BeginDrag(dragAnchorX, dragAnchorY);
        break;
    case ClickTracker::Event::SingleClick:
        m_leftPressedSerial = 0;
        SingleClick(dragAnchorX, dragAnchorY);
        break;
    default: break;
    }
}

// A pending target request takes the click whatever lies under it. Without one, Alt-click on a
// mobile controls following, a static shows its name locally, and an object with a serial is
// reported to the server.
void CMapGump::SingleClick(int px, int py)
{
    CApp& app = theApp();
    if (targetPending()) {
        CDrawItem* item = DrawMapThingie::GetItemAtScreenLoc(px, py, app.targetKind != 1);
        PlacementPreview& preview = PlacementPreview::instance();
        // The preview goes before the callback runs, as the pick ends the placement it was
        // showing.
        if (preview.active()) preview.Clear();
        CObj* object = item && item->IsObject() ? static_cast<CObj*>(item) : nullptr;
        if (config().NotorietyQuery && object && object->IsMobile() && app.targetCheckKind != 0) {
            const CMobile* m = static_cast<const CMobile*>(object);
            int n = m->GetNotoriety();
            bool innocent = n == 1;
            bool guilty = n == 4 || n == 5 || n == 6;
            // Check kind 1 asks before an innocent (notoriety 1), kind 2 before notoriety 4, 5 or
            // 6. With kind 2, a mobile of notoriety 5 brings up the question and one of 3 is
            // picked straight away.
            if ((app.targetCheckKind == 1 && innocent) || (app.targetCheckKind == 2 && guilty)) {
                // The question is answered later, when the mobile may be gone, so only its serial
                // is carried over.
                uint32_t serial = m->serial;
                app.targetCheckKind = 0;
                app.CancelTarget();
                MouseManager::SetCursorType(cursorkind::Automatic);
                if (g_onMobile) redraw(g_onMobile);
                g_onMobile = nullptr;
                redraw(m);
                ConfirmCriminalTarget(serial);
                return;
            }
        }
        TargetPick pick;
        bool picked = TargetPickFor(item, pick);
        redraw(item);
        auto callback = app.targetCallback;  // the call may replace the callback it runs from
        // Null tells the callback that the click hit nothing that can be targeted.
        callback(picked ? &pick : nullptr);
        return;
    }
    CObj* o = CObjectManager::GetObjAtScreenLoc(px, py);
    if (!o) return;
    const int mods = platform::modifierState();
    if ((mods & platform::ModAlt) && !(mods & platform::ModCtrl) && o->IsMobile()) {
        toggleFollowing(*static_cast<CMobile*>(o));
        return;
    }
    if (!o->IsDynamic()) {
        o->ShowName();
        return;
    }
    sendSingleClick(static_cast<CDynamicObj*>(o)->serial);
}

// The double-click action. Does nothing while a target is pending, or for statics, which have no
// serial to send. The player and, outside war mode, other mobiles are used; items are used, with
// corpses opened as a pile; in war mode a mobile is attacked, after a question if it is innocent
// and the notoriety query is on.
void CMapGump::ActivateObject(CObj* object)
{
    if (!object || !object->IsDynamic() || targetPending()) return;
    CDynamicObj* d = static_cast<CDynamicObj*>(object);
    // The player is let through even in war mode, so a double click on oneself never becomes an
    // attack.
    if (object->IsPlayer() || (object->IsMobile() && !playerInWarMode())) {
        sendUse(d->serial);
        return;
    }
    if (d->serial & kItemSerialBit) {
        if (object->IsCorpse()) useCorpsePile(*static_cast<CCorpse*>(object));
        else CObjectManager::UseObject(object);
        return;
    }
    if (!object->IsMobile()) return;
    if (config().NotorietyQuery && GetNotorietyHue(static_cast<CMobile*>(object)) == kInnocentHue) {
        ConfirmAttack(d->serial);
        return;
    }
    sendAttack(d->serial);
}

// Asks before completing a target on the mobile with this serial. The box stays open while the
// world goes on, so the answer looks the object up again and hands the callback null if it has
// gone. Refusing tells the server that the target is cancelled.
void CMapGump::ConfirmCriminalTarget(uint32_t serial)
{
    auto yes = [serial](CGump* box) {
        delete box;
        CApp& app = theApp();
        CDynamicObj* o = CObjectManager::FindObject(serial);
        TargetPick pick;
        if (app.targetCallback) {
            // Copied first, because the call may replace the stored function while it is running.
            auto callback = app.targetCallback;
            callback(o && TargetPickFor(o, pick) ? &pick : nullptr);
        }
    };
    auto no = [](CGump* box) {
        delete box;
        SendTargetCancel();
    };
    CGumpManager::AddGump(new CYesNoGump("This may flag you criminal!", yes, no, nullptr));
}

void CMapGump::ConfirmAttack(uint32_t serial)
{
    const char* text = g_notorietyAbove100Seen ? "This will lower notoriety !" : "This may flag you criminal!";
    auto yes = [serial](CGump* box) {
        delete box;
        // Sent without a new lookup: the request needs only the serial.
        sendAttack(serial);
    };
    auto no = [](CGump* box) { delete box; };
    CGumpManager::AddGump(new CYesNoGump(text, yes, no, nullptr));
}

// A double right click walks to the position of the item drawn there; a point with nothing drawn
// is ignored.
void CMapGump::PathfindToClick(int px, int py)
{
    CDrawItem* item = DrawMapThingie::GetItemAtScreenLoc(px, py, false);
    if (item) PathManager::StartClickPath(item->locX, item->locY, item->locZ);
}

void CMapGump::BeginDrag(int px, int py)
{
    // Set even when nothing can be dragged, so that the release is not mistaken for a click.
    m_dragBegun = true;
    CPlayerMobile* player = CObjectManager::player;
    // A ghost cannot lift items or pull out status windows, so the press is dropped altogether.
    if (player && player->IsGhost()) {
        m_left.reset();
        return;
    }
    CObj* o = CObjectManager::GetObjAtScreenLoc(px, py);
    if (!o) return;
    if (o->IsMobile()) {
        CMobile* m = static_cast<CMobile*>(o);
        // The mobile's status gump is found by its kind (its other windows are not it).
        CGump* status = nullptr;
        for (CGump* g = CGumpManager::head(); g && !status; g = g->next)
            if (g->IsStatusGump() && g->owner == m) status = g;
        // An existing status window is reused, so a mobile dragged twice does not get two. Without
        // a factory hook no window can be made and the drag ends here.
        if (!status && gameViewLinks().createStatusGump) {
            status = gameViewLinks().createStatusGump(*m);
            if (status) CGumpManager::AddGump(status);
        }
        if (!status) return;
        // The window hangs from the cursor by its middle: one of 100 by 60 is anchored at (50,
        // 30).
        status->dragAnchorX = status->width / 2;
        status->dragAnchorY = status->height / 2;
        if (gameViewLinks().beginStatusDrag) gameViewLinks().beginStatusDrag(status);
        // Further mouse movement now goes to the status window instead of this view.
        MouseManager::SetCapture(status);
        sendStatusRequest(m->serial);
        return;
    }
    // One item at a time: a new lift would overwrite the record ReturnLiftedItem() needs to send
    // the held one back. The tracker is reset because the lifted item's drag takes over from here.
    if (!CObjectManager::itemHeld && o->IsMovable()) {
        m_left.reset();
        CObjectManager::GetObject(o, 0);
    }
}

void CMapGump::HandleMouseMove(int px, int py)
{
    MouseManager::SetCursorType(targetPending() ? cursorkind::Target : cursorkind::Automatic);
    m_lastMouseX = px;
    m_lastMouseY = py;
    CObj* o = CObjectManager::GetObjAtScreenLoc(px, py);
    // Mobiles are marked only when a click could attack or target them, and the player is left
    // out. Old and new are redrawn only on a change, so moving within one mobile costs nothing.
    if (playerInWarMode() || targetPending()) {
        CMobile* mobile = o && o->IsMobile() && !o->IsPlayer() ? static_cast<CMobile*>(o) : nullptr;
        if (mobile != g_onMobile) {
            redraw(g_onMobile);
            g_onMobile = mobile;
            redraw(g_onMobile);
        }
    }
    // Statics and objects that cannot be moved are not marked.
    CObj* object = o && o->IsDynamic() && o->IsMovable() ? o : nullptr;
    if (object != g_onObj) {
        redraw(g_onObj);
        g_onObj = object;
        redraw(g_onObj);
    }
}

void CMapGump::HandleMouseMoveAway()
{
    redraw(g_onMobile);
    redraw(g_onObj);
    g_onMobile = nullptr;
    g_onObj = nullptr;
}

// ---- GameAreaEdgeGump

GameAreaEdgeGump::GameAreaEdgeGump(int which) : m_which(which)
{
    ZQReport::debug("GameAreaEdgeGump::GameAreaEdgeGump(int which): begin.\n");
    debugName = kDebugName;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    GumpArtGetSize(kHorizontalArt, &w1, &h1);
    GumpArtGetSize(kVerticalArt, &w2, &h2);
    const int W = GraphicManager::getGameplayWindowPixelWidth();
    const int H = GraphicManager::getGameplayWindowPixelHeight();
    bool horizontal = which == Top || which == Bottom;
    // The horizontal strips are longer by the vertical art's width at both ends, so they cover the
    // corners. With a 640-pixel view and vertical art 8 wide, the top strip starts at x -8 and is
    // 656 wide, while the side strips span just the view's height.
    switch (which) {
    case Top: x = -w2, y = -h1, width = W + 2 * w2, height = h1; break;
    case Bottom: x = -w2, y = H, width = W + 2 * w2, height = h1; break;
    case Left: x = -w2, y = 0, width = w2, height = H; break;
    default: x = W, y = 0, width = w2, height = H; break;
    }
    pitch = width;
    MakeFrameTable(this, 1, "GameAreaEdge framedata");
    GumpBitmap* picture = frames ? NewFramePicture(width, height, "GameAreaEdge frame0") : nullptr;
    if (frames) frames[0].picture = picture;
    if (picture) {
        // The strip's art repeated along it; the last copy is cut by the picture's edge.
        int32_t art = horizontal ? kHorizontalArt : kVerticalArt;
        int step = horizontal ? w1 : h2;
        // The step test matters: art reporting a size of 0 would otherwise never advance the loop.
        for (int at = 0; step > 0 && at < (horizontal ? width : height); at += step)
            GumpArtDraw(CopySpan, art, horizontal ? at : 0, horizontal ? 0 : at, picture->pixels(), width, height);
    }
    CGumpManager::AddGump(this);
}

GameAreaEdgeGump::~GameAreaEdgeGump()
{
    // Empties the slot only if it still holds this strip, so deleting a strip by another route
    // leaves no dangling pointer and a replacement is not lost.
    if (m_which >= 0 && m_which < 4 && g_strips[m_which] == this) g_strips[m_which] = nullptr;
    FreeFrameTable(this, {"GameAreaEdge frame0"}, "GameAreaEdge framedata");
}

void GameAreaEdgeGump::OnLButtonDown(int px, int py)
{
    m_dragging = true;
    const MainWindowState& w = mainWindowState();
    // The grab value plus the view offset equals the pressed point, and OnMouseDrag() keeps that
    // sum constant.
    m_grabX = px - w.viewOffsetX;
    m_grabY = py - w.viewOffsetY;
}

void GameAreaEdgeGump::OnMouseDrag(int px, int py)
{
    if (!m_dragging) return;
    const MainWindowState& w = mainWindowState();
    const ScreenSurfaces& s = screenSurfaces();
    const int ax = w.viewOffsetX, ay = w.viewOffsetY;
    // Limits the movement d so that a view of this size starting at a stays within the play
    // length. With a 100, size 640 and play 800, a move of 100 becomes 60; with a 10, a move of
    // -15 becomes -10.
    auto fit = [](int d, int a, int size, int play) {
        if (a + d < 0) d = -a;
        if (a + d + size > play) d = play - size - a;
        return d;
    };
    int dx = fit(px - ax - m_grabX, ax, GraphicManager::getGameplayWindowPixelWidth(), s.width);
    int dy = fit(py - ay - m_grabY, ay, GraphicManager::getGameplayWindowPixelHeight(), s.height);
    if (dx == 0 && dy == 0) return;
    // Moving the view also moves the origin its points are measured from. Taking the same distance
    // from the grab value keeps the sum right: pressed at x 5 with offset 100 gives -95, and a
    // drag to 25 moves the view by 20, leaving -115 and 120.
    m_grabX -= dx;
    m_grabY -= dy;
    setGameAreaOffset(ax + dx, ay + dy);
    redrawEverything();
}

// Fills only empty slots, so calling it again adds no second set. Each strip adds itself to the
// gump manager.
void GameAreaEdgeGump::CreateAll()
{
    for (int i = 0; i < 4; ++i)
        if (!g_strips[i]) g_strips[i] = new GameAreaEdgeGump(i);
}

void GameAreaEdgeGump::DeleteAll()
{
    for (GameAreaEdgeGump*& s : g_strips) {
        GameAreaEdgeGump* g = s;
        // The slot is emptied before the delete, so nothing can reach a strip through strip()
        // while it is being destroyed.
        s = nullptr;
        delete g;
    }
}

// The strips take their place and length from the view's size only when built, so a new size needs
// new strips. The first redraw covers where the old ones were, the second shows the new.
void GameAreaEdgeGump::RecreateAll()
{
    DeleteAll();
    redrawEverything();
    if (config().AllowWindowResize) CreateAll();
    redrawEverything();
}

GameAreaEdgeGump* GameAreaEdgeGump::strip(int which) { return which >= 0 && which < 4 ? g_strips[which] : nullptr; }

// ---- joining the client

void InstallGameView()
{
    // The view adds itself to the gump manager in its constructor; here it is also made known to
    // the graphic manager.
    gumpLinks().createGameView = []() -> CGump* {
        auto* view = new CMapGump;
        GraphicManager::setMapGump(view);
        return view;
    };
    mobileDrawHooks().mouseOverMobile = []() -> const CMobile* { return g_onMobile; };
    WorldHooks& w = worldHooks();
    w.mouseOverObject = []() -> const CObj* { return g_onObj; };
    w.clearMouseOverObject = CMapGump::ClearHighlightedObject;
    // Fills the picker that the ground drop in drag_world.cpp uses; until then each drop point
    // counts as having nothing under it.
    drawItemAtViewPoint() = [](int x, int y) { return DrawMapThingie::GetItemAtScreenLoc(x, y, false); };
    walkHooks().mouseOutsideWalkRadius = [] { return !MouseManager::IsWithinWalkRadius(); };
    BarkLinks& b = barkLinks();
    b.activateObject = CMapGump::ActivateObject;
    // A pending notoriety check of the target request (1: before an innocent, 2: before a hostile)
    // that the mobile meets is taken: the question is asked instead of the pick.
    b.takeCriminalConfirmation = [](CObj* o) {
        if (!o || !o->IsMobile()) return false;
        CApp& app = theApp();
        const CMobile* m = static_cast<const CMobile*>(o);
        bool meets = (app.targetCheckKind == 1 && !m->IsNotInnocent()) || (app.targetCheckKind == 2 && !m->IsNotHostile());
        // Cleared as soon as it is met, so one target request asks only once.
        if (meets) app.targetCheckKind = 0;
        return meets;
    };
    appHooks().dropGameViewHighlight = CMapGump::ClearHighlightedObject;
    b.askCriminalTarget = [](CObj* o) {
        if (o && o->IsDynamic()) CMapGump::ConfirmCriminalTarget(static_cast<CDynamicObj*>(o)->serial);
    };
    b.targetPick = [](const CObj* o, TargetPick& pick) { return o->IsDynamic() && TargetPickFor(o, pick); };
    b.gameViewPressPoint = [](int& px, int& py) {
        CGump* view = CGumpManager::gameView();
        px = view ? view->dragAnchorX : 0;
        py = view ? view->dragAnchorY : 0;
    };
    // Kept across calls, so installing again does not register a second observer.
    static int observer = -1;
    if (observer < 0) observer = addObjectGoneObserver([](CObj& o) { CMapGump::ForgetObject(o); });
}
