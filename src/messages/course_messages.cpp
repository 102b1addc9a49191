#include "messages/course_messages.h"

#include "base/report.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "ingame/course_gump.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>

namespace {

// One course window per map item, and windows of that many map items at most.
constexpr int kMostCourses = 4;

CMapObj* findMap(uint32_t serial)
{
    CDynamicObj* o = serial ? CObjectManager::FindObject(serial) : nullptr;
    return o && o->IsMapObj() ? static_cast<CMapObj*>(o) : nullptr;
}

CCourseGump* courseOf(CMapObj& map)
{
    CGump* g = map.mapGump;
    return g && g->IsCourseGump() ? static_cast<CCourseGump*>(g) : nullptr;
}

// ---- 0x90 the map item's window

void HandleMapDetails(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t art = r.u16();
    const uint16_t x1 = r.u16(), y1 = r.u16(), x2 = r.u16(), y2 = r.u16();
    uint16_t mapWidth = r.u16(), mapHeight = r.u16();
    if (!r.ok()) {
        ZQReport::error("HandleMapDetails: the message is cut short; skipped.\n");
        return;
    }
    CMapObj* map = findMap(serial);
    if (!map) {
        ZQReport::warning("HandleMapDetails: 0x%08X is no known map item; skipped.\n", serial);
        return;
    }
    if (art < CCourseGump::kOverviewArt) {
        ZQReport::warning("HandleMapDetails: art %u is no map art; skipped.\n", art);
        return;
    }
    // The window's pictures and the overview's grid are as big as the map: it is capped first.
    if (art == CCourseGump::kOverviewArt && (mapWidth > CCourseGump::kMaxMapSide || mapHeight > CCourseGump::kMaxMapSide)) {
        ZQReport::warning("HandleMapDetails: a map of %u x %u is cut to at most %d on each side.\n", mapWidth, mapHeight,
                          CCourseGump::kMaxMapSide);
        mapWidth = static_cast<uint16_t>(std::min<int>(mapWidth, CCourseGump::kMaxMapSide));
        mapHeight = static_cast<uint16_t>(std::min<int>(mapHeight, CCourseGump::kMaxMapSide));
    }
    // One window per map item: a second open replaces the first, whose link the item would lose. A
    // window opened again on the same rectangle takes the old one's decoded overview.
    OverviewDensity kept;
    bool reuse = false;
    if (CCourseGump* old = courseOf(*map);
        old && old->overviewRead() && old->showsSame(art, x1, y1, x2, y2, mapWidth, mapHeight)) {
        kept = old->overview();
        reuse = true;
    }
    if (CGump* old = map->mapGump) delete old;
    MakeRoomForGump([](const CGump& g) { return g.IsCourseGump(); }, kMostCourses, "HandleMapDetails: course windows");
    auto* g = new CCourseGump(0, 0, art, *map, x1, y1, x2, y2, mapWidth, mapHeight, reuse ? &kept : nullptr);
    CGumpManager::AddGump(g);
}

// ---- 0x56 the pins and the editing state

void HandleMapPlotCommand(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint8_t command = r.u8();
    const uint8_t pin = r.u8();
    const int16_t px = static_cast<int16_t>(r.u16()), py = static_cast<int16_t>(r.u16());
    if (!r.ok()) {
        ZQReport::error("HandleMapPlotCommand: the message is cut short; skipped.\n");
        return;
    }
    CMapObj* map = findMap(serial);
    CCourseGump* g = map ? courseOf(*map) : nullptr;
    if (!g) {
        // A map whose window the player closed still hears the server's answer to that close (its
        // editing state): an ordinary end, so no warning. A serial that names no map is one.
        if (map)
            ZQReport::debug("HandleMapPlotCommand: 0x%08X is no map item with an open course; skipped.\n", serial);
        else
            ZQReport::warning("HandleMapPlotCommand: 0x%08X is no map item with an open course; skipped.\n", serial);
        return;
    }
    switch (command) {
    case CCourseGump::kAppend:
    case CCourseGump::kInsert:
    case CCourseGump::kMove:
    case CCourseGump::kRemove:
    case CCourseGump::kClear: g->ServerEdit(command, pin, px, py); break;
    case CCourseGump::kEditState: g->SetEditable(pin == 1); break;
    case CCourseGump::kDenied:
        g->EditDenied();
        ShowSystemText("Request to edit denied.", 0, 3);
        break;
    default: ZQReport::warning("HandleMapPlotCommand: command %u is not known; skipped.\n", command); break;
    }
}

}  // namespace

void InstallCourseMessageHandlers()
{
    installPacketHandler(0x90, HandleMapDetails);
    installPacketHandler(0x56, HandleMapPlotCommand);
}
