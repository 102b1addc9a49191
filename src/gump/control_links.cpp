/*
 * Connects the mouse manager, minimising, the simple gumps and the buttons to the framework by
 * filling tables of function pointers and lambdas. Both install functions only store these
 * entries, which run later when the framework or the window calls them. The remaining functions
 * search the gump tree and pass on system text.
 */
#include "gump/control_links.h"

#include "base/report.h"
#include "gump/button_gump.h"
#include "gump/gump.h"
#include "gump/gump_links.h"
#include "gump/gump_manager.h"
#include "gump/minimize.h"
#include "gump/mouse.h"
#include "gump/simple_gumps.h"
#include "window/window_hooks.h"

ControlLinks& controlLinks()
{
    // Built on the first call, so it does not depend on the order in which other files' statics
    // are set up.
    static ControlLinks links;
    return links;
}

namespace {
bool linkedBelow(const CGump* first, const CGump* wanted)
{
    // Siblings by the loop, children by recursion. `wanted` is only compared, not read, so it may
    // point to a gump already deleted.
    for (const CGump* g = first; g; g = g->next)
        if (g == wanted || linkedBelow(g->firstChild, wanted)) return true;
    return false;
}
}  // namespace

bool GumpIsLinked(const CGump* gump) { return gump && linkedBelow(CGumpManager::head(), gump); }

void ShowControlSystemText(const char* text)
{
    if (windowHooks().addSystemText) windowHooks().addSystemText(text);
    else ZQReport::message("%s\n", text);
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
