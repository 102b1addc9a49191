// The windows of vendors and maps joined to the client: the radar opened by its gump numbers,
// updated by the gump manager's frame update, rebuilt at once when the light around the player
// changes and written to the desktop; the shop opened by its number for a vendor, closed when the
// vendor's goods are sent again, told the player's gold and the changes of the goods, and raised
// with its bill.
#include "app/services.h"

#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/core/gump_watch.h"
#include "gump/desktop/desktop.h"
#include "ingame/radar_gump.h"
#include "ingame/shop_gump.h"
#include "messages/message_links.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

#include <utility>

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
    // The radar is written to the desktop at its place, with 1 for the small one (5010) and 0 for
    // the large one; the desktop opens that number again at that place.
    DesktopKindHandler radar;
    radar.save = [](CGump* g, DesktopRecord& r) {
        if (!g->IsRadarGump()) return false;
        r.x = g->x;
        r.y = g->y;
        r.flag = g->artId == gumpnumber::Radar ? 1 : 0;
        return true;
    };
    RegisterDesktopKind(DSK_RADAR, std::move(radar));

    RegisterGumpNumber(gumpnumber::Shop, [](const GumpOpenRequest& r) -> CGump* {
        if (!r.object || !r.object->IsMobile()) return nullptr;
        return new CShopGump(r.x, r.y, *static_cast<CMobile*>(r.object));
    });
    messageLinks().closeShopOf = [](CMobile& vendor) {
        GumpCursor walk(CGumpManager::head());
        while (CGump* g = walk.take())
            if (g->IsShopGump() && static_cast<CShopGump*>(g)->vendorSerial() == vendor.serial) delete g;
    };
    messageLinks().shopGold = [](uint32_t gold) {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsShopGump()) static_cast<CShopGump*>(g)->SetGold(gold);
    };
    // Only the shops of that vendor that stay open are told: a closing shop lets its goods go.
    worldHooks().shopEntryChanged = [](CObj& vendor, uint32_t serial) {
        for (CGump* g = CGumpManager::head(); g; g = g->next) {
            if (!g->IsShopGump()) continue;
            auto* shop = static_cast<CShopGump*>(g);
            if (!shop->closing() && shop->vendorSerial() == static_cast<CDynamicObj&>(vendor).serial)
                shop->RefreshListEntry(serial);
        }
    };
    gumpLinks().shopPartner = [](const CGump* g) -> CGump* {
        if (g && g->IsShopGump()) return static_cast<const CShopGump*>(g)->bill();
        if (g && g->IsBillGump()) return static_cast<const CBillGump*>(g)->shop();
        return nullptr;
    };
}
