// The web page window joined to the client: the desktop opens it (the help menu's web page, a
// restored desktop) and saves its placement; it learns whether the player is in the game. The
// messenger's wiring fills the page's requests, its answers and the unread mail.
#include "app/services.h"

#include "appstate/app.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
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
        RecordPlacement(*gump, r, true);
        return true;
    };
    RegisterDesktopKind(DSK_WEBPAGE, web);
    htmlWindowLinks().inGame = [] { return theApp().inGame; };
}
