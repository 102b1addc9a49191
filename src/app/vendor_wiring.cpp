// The windows of vendors and maps joined to the client: the radar opened by its gump numbers,
// updated by the gump manager's frame update and rebuilt at once when the light around the player
// changes.
#include "app/services.h"

#include "gump/gump_links.h"
#include "gump/gump_manager.h"
#include "gump/open_gump.h"
#include "ingame/radar_gump.h"
#include "world/world_hooks.h"

namespace {

CRadarGump* openRadar()
{
    CGump* g = CGumpManager::radarGump();
    return g && g->IsRadarGump() ? static_cast<CRadarGump*>(g) : nullptr;
}

}  // namespace

void wireVendorAndMapWindows()
{
    for (int number : {gumpnumber::Radar, gumpnumber::RadarLarge})
        RegisterGumpNumber(number, [](const GumpOpenRequest& r) -> CGump* { return new CRadarGump(r.x, r.y, r.number); });
    gumpLinks().updateRadar = [](CGump* g) {
        if (!g || !g->IsRadarGump()) return;
        auto* radar = static_cast<CRadarGump*>(g);
        radar->Update();
        radar->BlinkPlayer();
    };
    worldHooks().refreshRadar = [] {
        if (CRadarGump* radar = openRadar()) radar->Refresh();
    };
}
