// The weather and the hue pickers joined to the server's messages, the walk's view scroll and the
// frame step.
#include "app/services.h"

#include "appstate/app_hooks.h"
#include "base/repeated_report.h"
#include "base/report.h"
#include "gump/controls/hue_gump.h"
#include "gump/core/gump_manager.h"
#include "messages/message_links.h"
#include "messages/movement.h"
#include "world/model/tiledata.h"
#include "world/move/walk.h"
#include "world/scene/weather.h"

namespace {

// The dye pickers a server can have open at once.
constexpr int kMostDyePickers = 3;

}  // namespace

void wireWeatherAndHuePickers(Services& s)
{
    s.weatherUpdate = WeatherManager::Update;
    messageLinks().weather = WeatherManager::HandlePacket;
    movementHooks().clearWeather = WeatherManager::Clear;
    // Leaving the world (the log-out, a new world entry) takes its weather with it: no rain falls
    // over the main menu or the character list.
    appHooks().clearWeather = WeatherManager::Clear;
    // The particles follow the view; whatever else already follows it (the effects) still does.
    WalkHooks& walk = walkHooks();
    walk.viewScrolled = [others = walk.viewScrolled](int dx, int dy) {
        WeatherManager::Scroll(dx, dy);
        if (others) others(dx, dy);
    };

    messageLinks().openHuePicker = [](uint32_t serial, uint16_t graphic, uint16_t second) {
        // One dye picker per item, and a few at most: an open picker answers with its hue when it
        // closes, so a picker is never closed to make room; a request past the bound is dropped.
        // A server can repeat a dropped request without end: the first of a burst is told, the
        // rest counted, and the count written when a picker opens again.
        static RepeatedReport openAlready(ReportLog::Kind::Warning, "hue picker",
                                          "requests for an item whose picker is open, dropped");
        static RepeatedReport full(ReportLog::Kind::Warning, "hue picker",
                                   "requests while the dye pickers are open, dropped");
        int open = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) {
            if (!g->IsHueGump() || !static_cast<CHueGump*>(g)->sendAnswer) continue;
            if (static_cast<CHueGump*>(g)->serial == serial) {
                openAlready.note("hue picker: 0x%08X has its picker open already; the request is dropped.\n", serial);
                g->BringToFront(false);
                return;
            }
            ++open;
        }
        if (open >= kMostDyePickers) {
            full.note("hue picker: %d dye pickers are open; the request for 0x%08X is dropped.\n", open, serial);
            return;
        }
        openAlready.finish();
        full.finish();
        // The message's first word is echoed back; its second is the graphic the picker shows.
        CGumpManager::AddGump(CHueGump::CHueGumpForDye(serial, graphic, second));
    };
    hueGumpLinks().itemFlags = [](uint16_t graphic) { return itemTile(graphic).flags; };
}
