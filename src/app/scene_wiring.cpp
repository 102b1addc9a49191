// The weather and the hue pickers joined to the server's messages, the walk's view scroll and the
// frame step.
#include "app/services.h"

#include "gump/gump_manager.h"
#include "gump/hue_gump.h"
#include "messages/message_links.h"
#include "messages/movement.h"
#include "world/tiledata.h"
#include "world/walk.h"
#include "world/weather.h"

void wireWeatherAndHuePickers(Services& s)
{
    s.weatherUpdate = WeatherManager::Update;
    messageLinks().weather = WeatherManager::HandlePacket;
    movementHooks().clearWeather = WeatherManager::Clear;
    // The particles follow the view; whatever else already follows it (the effects) still does.
    WalkHooks& walk = walkHooks();
    walk.viewScrolled = [others = walk.viewScrolled](int dx, int dy) {
        WeatherManager::Scroll(dx, dy);
        if (others) others(dx, dy);
    };

    messageLinks().openHuePicker = [](uint32_t serial, uint16_t graphic, uint16_t second) {
        // The message's first word is echoed back; its second is the graphic the picker shows.
        CGumpManager::AddGump(CHueGump::CHueGumpForDye(serial, graphic, second));
    };
    hueGumpLinks().itemFlags = [](uint16_t graphic) { return itemTile(graphic).flags; };
}
