/*
 * Fills the link tables through which the framework, the window and the journal reach the
 * controls, so that those callers need not know the control classes. The install functions only
 * store function pointers and lambdas, which run when the owner of a table calls them. The
 * journal's entries hand out plain CGump pointers and check the kind again before they cast back.
 * The tree searches let a control test a stored pointer before using it.
 */
#include "gump/controls/control_links.h"

#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/minimize.h"
#include "gump/core/mouse.h"
#include "gump/text/text_gump.h"
#include "window/window_hooks.h"

#include <algorithm>

ControlLinks& controlLinks()
{
    static ControlLinks links;
    return links;
}

namespace {
bool linkedBelow(const CGump* first, const CGump* wanted)
{
    // Goes along the siblings and down into the children. `wanted` is only compared by address, so
    // a pointer to a deleted gump can be passed.
    for (const CGump* g = first; g; g = g->next)
        if (g == wanted || linkedBelow(g->firstChild, wanted)) return true;
    return false;
}
}  // namespace

bool GumpIsLinked(const CGump* gump) { return gump && linkedBelow(CGumpManager::head(), gump); }

bool GumpIsWithin(const CGump* window, const CGump* gump)
{
    // Starts at the window's children, so the window's own siblings are not searched.
    return window && gump && (window == gump || linkedBelow(window->firstChild, gump));
}

void installControlLinks(GumpLinks& l)
{
    l.mousePosition = MouseManager::GetMousePos;
    l.cursorSize = MouseManager::GetCursorSize;
    l.setCapture = MouseManager::SetCapture;
    l.releaseCaptureIf = MouseManager::ReleaseCaptureIf;
    l.minimize = MinimizeGump;
    l.restore = RestoreGump;
    l.freeMinimizedSlot = FreeMinimizedSlotOf;
    // The manager's boxes are the plain style: one button that dismisses them.
    l.createWaitingGump = [](const WaitingBoxRequest& r) -> CGump* {
        if (r.unicodeText) return new CWaitingGump(0, 0, r.unicodeText, r.hiddenGump, false, r.large, r.cancelReturnsToMenu);
        return new CWaitingGump(0, 0, r.text ? r.text : "", r.hiddenGump, false, r.large, r.cancelReturnsToMenu);
    };
    l.forgetHiddenGump = [](CGump* box, CGump* dying) {
        if (CWaitingGump* w = CWaitingGump::From(box)) w->forget(dying);
    };
    l.createDeathMenu = []() -> CGump* { return new CDeathMenuGump(); };
    l.buttonState = CButtonGump::StateOf;
}

void installControlWindowHooks(WindowHooks& h)
{
    MouseManager::installWindowHooks(h);
    h.openGump = [](int number) { CGumpManager::OpenGump(nullptr, number, nullptr, false); };
}

void installJournalControls(JournalControls& c)
{
    // createButton passes the journal's kind number straight to CButtonGump, so the two enums have
    // to keep equal values.
    static_assert(int{JournalControls::Push} == int{CButtonGump::kPush} &&
                  int{JournalControls::Toggle} == int{CButtonGump::kToggle} &&
                  int{JournalControls::AutoRepeat} == int{CButtonGump::kAutoRepeat});
    c.createButton = [](int x, int y, CGump* parent, int kind, int startFrame, JournalControls::ButtonCallback callback,
                        int upArt, int downArt) -> CGump* {
        return new CButtonGump(x, y, parent, kind, startFrame, callback, upArt, downArt, 0);
    };
    c.createThumb = [](int x, int y, int trackEnd, CGump* parent, int art) -> CGump* {
        return new CThumbGump(x, y, true, trackEnd, parent, art);
    };
    c.thumbTrack = [](const CGump* thumb, int& minY, int& maxY) {
        // Set first, so that a null gump or one that is not a thumb gives the empty track 0 to 0.
        minY = maxY = 0;
        if (!thumb || !thumb->IsThumbGump()) return;
        const auto* t = static_cast<const CThumbGump*>(thumb);
        minY = t->minY;
        maxY = t->maxY;
    };
    c.moveThumbTrack = [](CGump* thumb, int dx, int dTrackEnd) {
        if (!thumb || !thumb->IsThumbGump()) return;
        auto* t = static_cast<CThumbGump*>(thumb);
        t->x += dx;
        t->minX += dx;
        t->maxX += dx;
        // The track end is settled before the thumb is clamped, and is kept at or below minY on
        // the screen because std::clamp needs ordered bounds. With a track of 20 to 200 and the
        // thumb at 190, a dTrackEnd of -50 gives an end of 150 and moves the thumb to 150; -200
        // gives an end of 20.
        t->maxY = std::max(t->minY, t->maxY + dTrackEnd);
        t->y = std::clamp(t->y, t->minY, t->maxY);
    };
    c.openResizeFrame = OpenResizeFixedWidth220;
}
