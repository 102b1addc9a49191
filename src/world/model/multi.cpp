#include "world/model/multi.h"

#include "base/bytes.h"
#include "base/report.h"
#include "data/cdhdcache.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
constexpr int kMultiIndexFile = 13;
constexpr int kMultiDataFile = 14;
}  // namespace

MultiComponent decodeMultiComponent(const uint8_t* bytes, size_t i)
{
    const uint8_t* r = bytes + i * kMultiRecordBytes;
    return MultiComponent{readLe16(r), static_cast<int16_t>(readLe16(r + 2)), static_cast<int16_t>(readLe16(r + 4)),
                          static_cast<int16_t>(readLe16(r + 6)), readLeU32(r + 8)};
}

// ---- MultiData

namespace {
struct MultiList {
    MultiData* oldest = nullptr;
    MultiData* newest = nullptr;
    int count = 0;
    bool bounded = false;  // the bound closed a multi in this start
    uint32_t generation = 0;  // counts the resets: a multi of an earlier list is in none
};
MultiList& multis()
{
    static MultiList list;
    return list;
}
}  // namespace

MultiData::MultiData(int multiId) : id(multiId)
{
    MultiList& l = multis();
    m_generation = l.generation;
    m_older = l.newest;
    if (l.newest) l.newest->m_newer = this;
    else l.oldest = this;
    l.newest = this;
    ++l.count;
}

MultiData::~MultiData()
{
    Clear(this);
    MultiList& l = multis();
    if (m_generation != l.generation) return;  // made before the list was reset: in no list
    if (m_older) m_older->m_newer = m_newer;
    else l.oldest = m_newer;
    if (m_newer) m_newer->m_older = m_older;
    else l.newest = m_older;
    --l.count;
}

MultiData* MultiData::oldest() { return multis().oldest; }
int MultiData::count() { return multis().count; }
void MultiData::ResetList()
{
    MultiList& l = multis();
    const uint32_t next = l.generation + 1;
    l = MultiList{};
    l.generation = next;
    s_rangeStale = true;
}
bool MultiData::FirstTimeBounded()
{
    const bool first = !multis().bounded;
    multis().bounded = true;
    return first;
}

void MultiData::Append(CObj* piece, int x, int y, int z)
{
    Node* n = new Node{piece, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), nullptr, last};
    if (last) last->next = n;
    else first = n;
    last = n;
}

int MultiData::PieceCount() const
{
    int n = 0;
    for (const Node* p = first; p; p = p->next) ++n;
    return n;
}

void MultiData::PlaceComponents(MultiData* multi, int x, int y, int z)
{
    if (!multi) return;
    // Only the pieces within the player's range enter the world; the others wait, detached at their
    // place, for the update that takes pieces into range (a far multi touches no part of the draw
    // list and finds no roof).
    for (Node* n = multi->first; n; n = n->next) {
        CObj* piece = n->piece;
        if (!piece) continue;
        if (!piece->detached) piece->RemoveFromWorld();
        piece->locX = static_cast<int16_t>(x + n->x);
        piece->locY = static_cast<int16_t>(y + n->y);
        piece->locZ = static_cast<int16_t>(z + n->z);
        if (piece->IsWithinRange(kPieceRange)) piece->AddToWorld(piece->locX, piece->locY, piece->locZ);
    }
    multi->placed = true;
    MarkRangeStale();
}

// With the keep flag the pieces stay where they are (whoever set it releases them as statics);
// only the nodes go.
void MultiData::Clear(MultiData* multi)
{
    if (!multi) return;
    while (Node* n = multi->first) {
        multi->first = n->next;
        if (!multi->keep && n->piece) n->piece->Release();
        delete n;
    }
    multi->last = nullptr;
    multi->id = -1;
    multi->placed = false;
}

void MultiData::SetKeep(MultiData* multi, bool value)
{
    if (multi) multi->keep = value;
}

// ---- MdoreDanager

void MdoreDanager::startup() { ZQReport::debug("MdoreDanager::startup: begin.\n"); }

std::unique_ptr<uint8_t[]> MdoreDanager::SwapRecords(const uint8_t* data, size_t length)
{
    auto out = std::make_unique<uint8_t[]>(length > 0 ? length : 1);
    if (!data) return out;
    std::copy(data, data + length, out.get());
    auto be16 = [](const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); };
    for (size_t i = 0; i + kMultiRecordBytes <= length; i += kMultiRecordBytes) {
        const uint8_t* from = data + i;
        uint8_t* to = out.get() + i;
        for (int f = 0; f < 4; ++f) writeLe16(to + 2 * f, be16(from + 2 * f));
        uint32_t flags = (static_cast<uint32_t>(from[8]) << 24) | (static_cast<uint32_t>(from[9]) << 16) |
                         (static_cast<uint32_t>(from[10]) << 8) | from[11];
        writeLe32(to + 8, static_cast<int32_t>(flags));
    }
    return out;
}

// ---- loading and placing

void AddMultiComp(CObj* piece)
{
    if (!piece) {
        ZQReport::warning("AddMultiComp: either pointer 'pObj' is not valid, or the data it points to is not valid. the "
                          "program may crash!\n");
        return;
    }
    CObjectManager::multiList.pushFront(piece);
}

void RemoveMultiComp(CObj* piece)
{
    if (piece) CObjectManager::multiList.unlink(piece);
}

bool ReadMultiComponents(int multiId, std::vector<MultiComponent>& out)
{
    out.clear();
    int32_t length = 0, extra = 0;
    const uint8_t* bytes =
        CDHDCache::isInitialised() ? CDHDCache::GetCacheItem(kMultiIndexFile, kMultiDataFile, multiId, &length, &extra)
                                   : nullptr;
    if (!bytes || length < kMultiRecordBytes) return false;
    // The records are decoded at once: the cache may move the item while the caller works.
    size_t count = static_cast<size_t>(length) / kMultiRecordBytes;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) out.push_back(decodeMultiComponent(bytes, i));
    return true;
}

bool LoadItemMulti(int multiId, CDynamicObj* item)
{
    if (!item) return false;
    std::vector<MultiComponent> records;
    if (!ReadMultiComponents(multiId, records)) return false;

    if (item->multi) {
        delete item->multi;  // its destructor clears it
        item->multi = nullptr;
    }
    auto* multi = new (std::nothrow) MultiData(multiId);
    if (!multi) return false;
    for (size_t i = 0; i < records.size(); ++i) {
        const MultiComponent& c = records[i];
        if (i == 0) {
            item->SetGraphic(c.itemId);
            continue;
        }
        if (c.flags != 1) continue;
        CObj* piece = NewMultiPieceObj(c.itemId);
        if (!piece) break;
        piece->SetMultiComponent(true);
        multi->Append(piece, c.x, c.y, c.z);
        AddMultiComp(piece);
        multi->extent = std::max({multi->extent, std::abs(static_cast<int>(c.x)), std::abs(static_cast<int>(c.y))});
    }
    multi->placed = false;
    multi->item = item;
    item->multi = multi;
    // The world keeps a bounded number of multis: the one made longest ago goes with its item, as
    // if the server had deleted it. The item being placed is its caller's: a multi of an item that
    // holds it (its release would release this one) is passed over for the next oldest.
    while (MultiData::count() > CObjectManager::kMostMultis) {
        MultiData* old = MultiData::oldest();
        while (old && old != multi && (!old->item || old->item == item || item->IsInside(old->item))) old = old->newer();
        if (!old || old == multi) break;
        if (MultiData::FirstTimeBounded())
            ZQReport::warning("LoadItemMulti: the world keeps %d multis; the one placed longest ago goes for each new "
                              "one (said once).\n",
                              CObjectManager::kMostMultis);
        const int before = MultiData::count();
        old->item->Release();
        if (MultiData::count() >= before) break;  // the item kept its multi: nothing more to take
    }
    return true;
}

void PlaceMultiItem(CDynamicObj* item, int x, int y, int z, int multiId)
{
    if (!item) return;
    if (item->multi && item->multi->id != multiId) {
        delete item->multi;
        item->multi = nullptr;
    }
    if (!item->multi) LoadItemMulti(multiId, item);
    if (!item->multi) {
        if (!item->detached) item->RemoveFromWorld();
        item->AddToWorld(x, y, z);
        return;
    }
    if (item->multi->placed && item->inList && !item->detached && item->locX == x && item->locY == y && item->locZ == z)
        return;
    if (!item->detached) item->RemoveFromWorld();
    item->AddToWorld(x, y, z);
    MultiData::PlaceComponents(item->multi, x, y, z);
}
