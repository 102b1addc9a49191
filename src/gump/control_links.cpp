#include "gump/control_links.h"

#include "base/report.h"
#include "gump/gump.h"
#include "window/window_hooks.h"

ControlLinks& controlLinks()
{
    static ControlLinks links;
    return links;
}

namespace {
bool linkedBelow(const CGump* first, const CGump* wanted)
{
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
