// The mouse manager's dispatch: the capture, the button messages, the per-update calls to the gump
// under the mouse and the capture, and the pop-up help of world objects.
#include "gump/core/mouse.h"
#include "gump/core/mouse_state.h"

#include "base/report.h"
#include "config/config.h"
#include "gump/core/gump.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <vector>

using mousestate::state;

namespace {

constexpr uint8_t kHelpTextRequestType = 1;
constexpr uint32_t kHelpAnswerWaitMs = 2000;

// The capture, checked; a capture that fails its check is dropped with the caller's text.
CGump* checkedCapture(const char* failure)
{
    mousestate::State& s = state();
    if (s.capture && !ZQ_VALIDATE(s.capture)) {
        ZQReport::error("%s", failure);
        s.capture = nullptr;
    }
    return s.capture;
}

// A button handler first stores the point (without choosing a cursor) and reads the mouse back.
void takePoint(int x, int y, int& mx, int& my)
{
    mousestate::storePoint(x, y);
    MouseManager::GetMousePos(mx, my);
}

void toGump(const CGump* g, int mx, int my, int& gx, int& gy)
{
    gx = mx;
    gy = my;
    g->ScreenToGumpCoords(gx, gy);
}

bool captureBelongsToHelp(const CGump* capture)
{
    CGump* help = CGumpManager::helpTextGump();
    return help && capture && capture->parent == help;
}

bool strictlyInside(const CGump* g, int mx, int my)
{
    Rect r = g->screenRect();
    return mx > r.left && mx < r.right && my > r.top && my < r.bottom;
}

struct PressWatch {
    int id;
    MouseManager::PressWatcher watcher;
};
std::vector<PressWatch>& pressWatches()
{
    static std::vector<PressWatch> watches;
    return watches;
}

// Tells the watchers of a press on `target`; afterwards the capture, which a watcher may have let go.
CGump* tellPressWatchers(CGump* target, const char* failure)
{
    const std::vector<PressWatch> now = pressWatches();  // a watcher may end itself or another
    for (const PressWatch& w : now) {
        const std::vector<PressWatch>& live = pressWatches();
        if (std::any_of(live.begin(), live.end(), [&](const PressWatch& l) { return l.id == w.id; })) w.watcher(target);
    }
    return checkedCapture(failure);
}

constexpr size_t kLeft = 0, kRight = 1;

// A press found the gump that takes the capture (null: none, or the capture was held already).
void notePressTaken(size_t button, CGump* taken) { state().takenByPress[button] = taken; }

// The button's release: the capture its press took is let go if that gump still holds it, whatever
// its handler did. A gump that handed the capture to another (an item lifted, a window dragged off
// the world) leaves that one holding it.
void releasePressTaken(size_t button)
{
    mousestate::State& s = state();
    CGump* taken = s.takenByPress[button];
    s.takenByPress[button] = nullptr;
    if (taken && s.capture == taken) s.capture = nullptr;
}

void sendHelpTextRequest(const CObj* object)
{
    const GumpLinks& links = gumpLinks();
    CClientSock* sock = currentConnection();
    if (!sock || !links.objectSerial) return;
    PacketStorage<kHelpTextRequestLength> message;
    BuildHelpTextRequest(message, links.objectSerial(object), kHelpTextRequestType);
    sock->SendPacket(message);
}

}  // namespace

void MouseManager::SetCapture(CGump* gump)
{
    mousestate::State& s = state();
    if (gump && !ZQ_VALIDATE(gump)) {
        ZQReport::error("MouseManager::SetCapture: either pointer 'pCapture' is not valid, or the data it points to "
                        "is not valid. setting 'pCapture = 0'.\n");
        gump = nullptr;
    }
    s.capture = gump;
}

CGump* MouseManager::capture() { return state().capture; }

int MouseManager::WatchPresses(PressWatcher watcher)
{
    static int next = 0;
    pressWatches().push_back({++next, std::move(watcher)});
    return next;
}

void MouseManager::UnwatchPresses(int id)
{
    std::vector<PressWatch>& w = pressWatches();
    w.erase(std::remove_if(w.begin(), w.end(), [id](const PressWatch& p) { return p.id == id; }), w.end());
}

void MouseManager::ReleaseCaptureIf(CGump* gump)
{
    mousestate::State& s = state();
    if (s.capture == gump) s.capture = nullptr;
    for (CGump*& taken : s.takenByPress)
        if (taken == gump) taken = nullptr;
}

bool MouseManager::GetTileUnderMouse(int x, int y, int& mapX, int& mapY)
{
    mapX = mapY = -1;
    const GumpLinks& links = gumpLinks();
    if (!links.tileAt) return false;
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    if (links.tileAt(x - vx, y - vy, mapX, mapY)) return true;
    mapX = mapY = -1;
    return false;
}

void MouseManager::OnLButtonDown(int x, int y)
{
    int mx, my;
    takePoint(x, y, mx, my);
    mousestate::State& s = state();
    CGump* taken = nullptr;
    if (!s.capture) taken = s.capture = CGumpManager::GetGumpAt(mx, my, nullptr, true);
    notePressTaken(kLeft, taken);
    static constexpr const char* kFailure = "MouseManager::OnLButtonDown: either pointer 'pCapture' is not valid, or "
                                            "the data it points to is not valid. setting 'pCapture = 0'.\n";
    CGump* g = tellPressWatchers(checkedCapture(kFailure), kFailure);
    if (!g) return;
    int gx, gy;
    toGump(g, mx, my, gx, gy);
    g->OnLButtonDown(gx, gy);  // a gump that does not want the capture releases it here
}

void MouseManager::OnLButtonUp(int x, int y)
{
    int mx, my;
    takePoint(x, y, mx, my);
    CGump* g = checkedCapture("MouseManager::OnLButtonUp: either pointer 'pCapture' is not valid, or the data it "
                              "points to is not valid. setting 'pCapture = 0'.\n");
    if (g && captureBelongsToHelp(g)) {
        g->OnLButtonUp(mx, my);
        state().capture = nullptr;
    } else if (g) {
        int gx, gy;
        toGump(g, mx, my, gx, gy);
        g->OnLButtonUp(gx, gy);
    }
    releasePressTaken(kLeft);
}

void MouseManager::OnRButtonDown(int x, int y)
{
    int mx, my;
    takePoint(x, y, mx, my);
    mousestate::State& s = state();
    const bool free = !s.capture;
    if (free) {
        if (CGump* modal = CGumpManager::modalGump()) {
            int gx, gy;
            toGump(modal, mx, my, gx, gy);
            if (modal->IsPointInside(gx, gy)) s.capture = modal->GetGumpAt(gx, gy, nullptr);
        } else {
            // Barks never take right clicks: the click goes to what lies below them.
            for (CGump* g = CGumpManager::head(); g; g = g->next) {
                if (!ZQ_VALIDATE(g)) {
                    ZQReport::error("MouseManager::OnRButtonDown: either pointer 'pGump' is not valid, or the data it "
                                    "points to is not valid. breaking out of loop.\n");
                    break;
                }
                if (!g->visible || g->IsBarkGump()) continue;
                int gx, gy;
                toGump(g, mx, my, gx, gy);
                if (!g->IsPointInside(gx, gy)) continue;
                s.capture = g->GetGumpAt(gx, gy, nullptr);
                break;
            }
        }
    }
    notePressTaken(kRight, free ? s.capture : nullptr);
    static constexpr const char* kFailure = "MouseManager::OnRButtonDown: either pointer 'pCapture' is not valid, or "
                                            "the data it points to is not valid. setting 'pCapture = 0'.\n";
    CGump* g = tellPressWatchers(checkedCapture(kFailure), kFailure);
    if (!g) return;
    int gx, gy;
    toGump(g, mx, my, gx, gy);
    g->OnRButtonDown(gx, gy);
}

void MouseManager::OnRButtonUp(int x, int y)
{
    int mx, my;
    takePoint(x, y, mx, my);
    CGump* g = checkedCapture("MouseManager::OnRButtonUp: either pointer 'pCapture' is not valid, or the data it "
                              "points to is not valid. setting 'pCapture = 0'.\n");
    if (g && captureBelongsToHelp(g)) {
        state().capture = nullptr;
    } else if (g) {
        int gx, gy;
        toGump(g, mx, my, gx, gy);
        g->OnRButtonUp(gx, gy);
    }
    releasePressTaken(kRight);
    if (CGump* help = CGumpManager::helpTextGump())
        if (strictlyInside(help, mx, my)) delete help;
}

void MouseManager::Update()
{
    // The point of the last mouse event, whether or not a cursor timer took it already.
    mousestate::syncPoint();
    mousestate::publishView();
    UpdateCursorType();
    SyncHardwareCursor();
    UpdateHelpHovering();
    int mx, my;
    GetMousePos(mx, my);

    if (CGump* c = checkedCapture("MouseManager::Update: either pointer 'pCapture' is not valid, or the data it points "
                                  "to is not valid. setting 'pCapture = 0'.\n")) {
        int gx, gy;
        toGump(c, mx, my, gx, gy);
        c->OnMouseDrag(gx, gy);
    }

    CGump* gump = CGumpManager::GetGumpAt(mx, my, nullptr, false);
    if (gump && !ZQ_VALIDATE(gump)) {
        ZQReport::error("MouseManager::Update: either pointer 'pGump' is not valid, or the data it points to is not "
                        "valid. setting 'pGump = 0'.\n");
        gump = nullptr;
    }
    GumpWatch under(gump);
    if (CGump* before = CGumpManager::mouseonGump()) {
        if (!ZQ_VALIDATE(before)) {
            ZQReport::error("MouseManager::Update: either pointer 'CGumpManager::mouseonGump' is not valid, or the data "
                            "it points to is not valid. setting 'CGumpManager::mouseonGump = 0'.\n");
            CGumpManager::setMouseonGump(nullptr);
        } else if (before != gump) {
            before->HandleMouseMoveAway();
        }
    }
    if (!under.alive()) gump = nullptr;  // the gump that was left took the one under the mouse with it
    CGumpManager::setMouseonGump(gump);
    if (gump) {
        int gx, gy;
        toGump(gump, mx, my, gx, gy);
        gump->HandleMouseMove(gx, gy);
        if (under.alive()) gump->OnMouseUpdate();
    }

    // Each gump gets one update call per update: the capture only when it is not the one under the
    // mouse, which had its call above.
    CGump* c = checkedCapture("MouseManager::Update: either pointer 'pCapture' is not valid, or the data it points to "
                              "is not valid. setting 'pCapture = 0'.\n");
    if (c && !(under.alive() && c == gump)) c->OnMouseUpdate();
}

namespace {
// The top-level window the pop-up help covers at a point, the help itself left out; null where the
// world lies beneath (the game view, an overhead text over it, or nothing).
const CGump* windowBeneathHelp(int mx, int my)
{
    CGump* g = CGumpManager::GetGumpAt(mx, my, CGumpManager::helpTextGump(), false);
    while (g && g->parent) g = g->parent;
    if (!g || g == CGumpManager::gameView() || g->IsBarkGump()) return nullptr;
    return g;
}

// The pop-up help is about what the player sees under the mouse: a world object only where the
// world is the topmost thing there, never through a window or a box in front of it.
bool helpSeesTheWorld(int mx, int my) { return windowBeneathHelp(mx, my) == nullptr; }
}  // namespace

void MouseManager::UpdateHelpHovering()
{
    mousestate::State& s = state();
    const ClientConfig& cfg = config();
    const GumpLinks& links = gumpLinks();
    int mx, my;
    GetMousePos(mx, my);
    uint32_t now = platform::clock().ticks();

    CObj* object = nullptr;
    if (CGump* view = CGumpManager::gameView()) {
        if (!ZQ_VALIDATE(view)) {
            ZQReport::error("MouseManager::UpdateHelpHovering: either pointer 'GraphicManager::pMapGump' is not valid, "
                            "or the data it points to is not valid. program may crash!\n");
        } else if (links.helpObjectAt && helpSeesTheWorld(mx, my)) {
            int vx, vy;
            toGump(view, mx, my, vx, vy);
            object = links.helpObjectAt(vx, vy);
        }
    }
    if (!object) s.hoverObject = nullptr;

    switch (s.helpState) {
    case helpstate::Idle:
        s.helpTick = now;
        if (object && object != s.hoverObject) {
            s.hoverObject = object;
            s.helpState = helpstate::Hovering;
        }
        break;
    case helpstate::Hovering:
        if (mx == s.helpLastX && my == s.helpLastY &&
            now - s.helpTick >= static_cast<uint32_t>(std::max(cfg.PopupHelpPreDelay, 0))) {
            s.helpState = helpstate::Request;
        } else {
            s.helpLastX = mx;
            s.helpLastY = my;
        }
        break;
    case helpstate::Request:
        if (s.hoverObject && cfg.PopupHelpEnabled) sendHelpTextRequest(s.hoverObject);
        s.helpTick = now;
        s.helpState = helpstate::Waiting;
        break;
    case helpstate::Waiting:
        if (CGumpManager::helpTextGump() || now - s.helpTick >= kHelpAnswerWaitMs) s.helpState = helpstate::Shown;
        break;
    default:
        if (!cfg.PopupHelpPersistant || !CGumpManager::helpTextGump()) s.helpState = helpstate::Idle;
        break;
    }

    CGump* help = CGumpManager::helpTextGump();
    if (!help) {
        s.helpSeen = nullptr;
        return;
    }
    bool stays = strictlyInside(help, mx, my) || cfg.PopupHelpSticky;
    // The help explains what the resting pointer showed when it came. When a window under the
    // still pointer closes, opens or moves away, the pointer rests on something else: the help goes
    // (and the states ask about what is there now), as it would have gone had the pointer moved.
    const CGump* beneath = windowBeneathHelp(mx, my);
    if (s.helpSeen == help && mx == s.helpBeneathX && my == s.helpBeneathY && beneath != s.helpBeneath &&
        !cfg.PopupHelpSticky)
        stays = false;
    s.helpSeen = help;
    s.helpBeneath = beneath;
    s.helpBeneathX = mx;
    s.helpBeneathY = my;
    if (!stays && !captureBelongsToHelp(s.capture)) {
        delete help;
        s.helpSeen = nullptr;
    }
}

void MouseManager::ResetWalkState()
{
    if (gumpLinks().resetWalkState) gumpLinks().resetWalkState();
}

void MouseManager::ResetHoverState()
{
    mousestate::State& s = state();
    s.hoverObject = nullptr;
    s.helpState = helpstate::Idle;
    s.helpLastX = s.helpLastY = -1;
    s.helpSeen = nullptr;
    ResetWalkState();
}

void MouseManager::ForgetObject(const CObj* object)
{
    mousestate::State& s = state();
    if (object && s.hoverObject == object) s.hoverObject = nullptr;
}

int MouseManager::helpState() { return state().helpState; }
CObj* MouseManager::hoverObject() { return state().hoverObject; }

void MouseManager::installWindowHooks(WindowHooks& h)
{
    h.getMousePos = GetMousePos;
    h.setMousePos = SetMousePos;
    h.updateCursorType = UpdateCursorType;
    h.isCursorDirty = IsCursorDirty;
    h.saveUnderCursor = SaveUnderCursor;
    h.drawCursor = DrawCursor;
    h.restoreUnderCursor = RestoreUnderCursor;
    h.setCursorType = SetCursorType;
    h.enableCursor = EnableCursor;
    h.hardwareCursorShown = HardwareCursorShown;
    h.onLButtonDown = OnLButtonDown;
    h.onLButtonUp = OnLButtonUp;
    h.onRButtonDown = OnRButtonDown;
    h.onRButtonUp = OnRButtonUp;
}
