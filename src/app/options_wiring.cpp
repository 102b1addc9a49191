// The options window joined to the client: gump number 5000 opens it (the macro's Open
// Configuration, the help command, a restored desktop), and the window procedure gives its key entry
// every key while that entry holds the focus.
#include "app/services.h"

#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "ingame/options_gump.h"
#include "window/window_hooks.h"

namespace {
OptionsGump* openWindow()
{
    CGump* g = CGumpManager::optionsGump();
    return g && g->IsOptionsGump() ? static_cast<OptionsGump*>(g) : nullptr;
}
}  // namespace

void wireOptionsWindow()
{
    RegisterGumpNumber(gumpnumber::Options, [](const GumpOpenRequest&) -> CGump* { return OptionsGump::Create(); });
    WindowHooks& w = windowHooks();
    w.optionsKeyCaptureFocused = [] {
        OptionsGump* o = openWindow();
        return o && o->keyEntryFocused();
    };
    w.optionsKeyCaptured = [] {
        if (OptionsGump* o = openWindow()) o->KeyCaptured();
    };
}
