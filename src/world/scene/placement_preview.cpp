#include "world/scene/placement_preview.h"

#include "base/report.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

namespace {
constexpr int kObjectListValues = 5;

int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
}  // namespace

PlacementPreview& PlacementPreview::instance()
{
    static PlacementPreview preview;
    return preview;
}

void PlacementPreview::startup()
{
    PlacementPreview& p = instance();
    p.Clear();
    WorldHooks& h = worldHooks();
    // Only while a list exists and the mouse rests over the game view.
    h.previewActive = [] {
        CGump* view = CGumpManager::gameView();
        return instance().active() && view && CGumpManager::mouseonGump() == view;
    };
    h.placePreview = [] {
        int mx = 0, my = 0, tx = -1, ty = -1;
        MouseManager::GetMousePos(mx, my);
        if (MouseManager::GetTileUnderMouse(mx, my, tx, ty)) instance().PlaceAt(tx, ty);
    };
    h.deletePreviewObjects = DeleteObjects;
}

bool PlacementPreview::LoadMulti(int multiId, int x, int y, int z)
{
    std::vector<MultiComponent> records;
    if (!ReadMultiComponents(multiId, records)) return false;
    Clear();
    m_name = "multi";
    if (records.size() > kMaxEntries) {
        ZQReport::error("PlacementPreview::LoadMulti: multi %d has %zu pieces; the preview shows the first %zu.\n",
                        multiId, records.size(), kMaxEntries);
        records.resize(kMaxEntries);
    }
    for (const MultiComponent& c : records)
        m_entries.push_back(Entry{static_cast<int16_t>(c.x - x), static_cast<int16_t>(c.y - y),
                                  static_cast<int16_t>(c.z - z), c.itemId, 0});
    m_active = true;
    return true;
}

void PlacementPreview::LoadObjectList(int count, const std::vector<int32_t>& values, int x, int y, int z)
{
    Clear();
    m_name = "objlist";
    if (count < 0) count = 0;
    size_t whole = values.size() / kObjectListValues;
    if (static_cast<size_t>(count) > whole) count = static_cast<int>(whole);
    if (static_cast<size_t>(count) > kMaxEntries) {
        ZQReport::error("PlacementPreview::LoadObjectList: %d entries; the preview shows the first %zu.\n", count,
                        kMaxEntries);
        count = static_cast<int>(kMaxEntries);
    }
    for (int i = 0; i < count; ++i) {
        const int32_t* v = &values[static_cast<size_t>(i) * kObjectListValues];
        m_entries.push_back(Entry{static_cast<int16_t>(low16(v[2]) - x), static_cast<int16_t>(low16(v[3]) - y),
                                  static_cast<int16_t>(low16(v[4]) - z), static_cast<uint16_t>(low16(v[0])),
                                  static_cast<uint16_t>(low16(v[1]))});
    }
    m_active = true;
}

void PlacementPreview::PlaceAt(int x, int y)
{
    // Every height is taken from the world as it is without the preview: pieces that share a tile
    // (a floor, the wall on it, the roof above) do not stand on each other. They are taken once per
    // tile the mouse comes to, in one walk of the world, not every frame.
    //
    // A multi's pieces stand on the base height plus their offsets, as the multi placed there would
    // (its pieces keep their places relative to the item): on a slope, pieces that each followed
    // their own tile's ground put walls through the roof and broke the roof's rows apart. The
    // entries of a server list are separate objects and each follows the ground of its own tile.
    if (x != m_lastX || y != m_lastY || m_heights.size() != m_entries.size()) {
        const bool followGround = m_name != "multi";
        std::vector<std::pair<int, int>> tiles;
        tiles.reserve(followGround ? m_entries.size() + 1 : 1);
        tiles.emplace_back(x, y);
        if (followGround)
            for (const Entry& e : m_entries) tiles.emplace_back(x + e.x, y + e.y);
        std::vector<int> tops = CObjectManager::GetSurfaceZs(tiles);
        m_baseZ = tops[0];
        m_heights.resize(m_entries.size());
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_heights[i] = (followGround ? tops[i + 1] : m_baseZ) + m_entries[i].z;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        auto* o = new CPreviewObj(e.graphic, x + e.x, y + e.y, m_heights[i], NormalizeHue(e.hue));
        if (o->prevDraw) o->prevDraw->Invalidate();
    }
    m_lastX = x;
    m_lastY = y;
}

void PlacementPreview::DeleteObjects()
{
    while (CPreviewObj* o = CObjectManager::previewList.head) {
        if (o->prevDraw) o->prevDraw->Invalidate();
        delete o;
    }
}

void PlacementPreview::Clear()
{
    m_name.clear();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_heights.clear();
    m_lastX = m_lastY = -1;
    m_active = false;
}
