// The web page window joined to the client: the desktop opens it (the help menu's web page, a
// restored desktop) and saves its placement; it learns whether the player is in the game. The
// messenger, which fills the page's requests, its answers and the unread mail, is not part of this
// build: until it is, a page shows the loading page and nothing is sent.
#include "app/services.h"

#include "appstate/app.h"
#include "gump/desktop.h"
#include "gump/desktop_file.h"
#include "html/html_gump.h"

void wireHtmlWindows()
{
    DesktopLinks& d = desktopLinks();
    if (d.messengerStartPage.empty()) d.messengerStartPage = "/default.htm";
    d.createWebPageGump = [](int x, int y, int width, int height, bool minimized) -> CGump* {
        delete WebPageGump::current();  // one web page window at a time
        auto* page = new WebPageGump(x, y, width, height);
        if (minimized) page->Minimize();
        return page;
    };
    DesktopKindHandler web;
    web.save = [](CGump* gump, DesktopRecord& r) {
        if (gump != WebPageGump::current()) return false;
        r.x = gump->minimized ? gump->normalX : gump->x;
        r.y = gump->minimized ? gump->normalY : gump->y;
        r.width = gump->width;
        r.height = gump->height;
        r.minimized = gump->minimized;
        r.open = 1;
        return true;
    };
    RegisterDesktopKind(DSK_WEBPAGE, web);
    htmlWindowLinks().inGame = [] { return theApp().inGame; };
}
