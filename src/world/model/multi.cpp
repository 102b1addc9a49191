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

MultiData::MultiData(int multiId) : id(multiId) {}

MultiData::~MultiData() { Clear(this); }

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
    for (Node* n = multi->first; n; n = n->next) {
        CObj* piece = n->piece;
        if (!piece) continue;
        if (!piece->detached) piece->RemoveFromWorld();
        piece->AddToWorld(x + n->x, y + n->y, z + n->z);
    }
    multi->placed = true;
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
        auto* piece = new (std::nothrow) CObj;
        if (!piece) break;
        piece->InitStatic(c.itemId);
        piece->SetMultiComponent(true);
        multi->Append(piece, c.x, c.y, c.z);
        AddMultiComp(piece);
        multi->extent = std::max({multi->extent, std::abs(static_cast<int>(c.x)), std::abs(static_cast<int>(c.y))});
    }
    multi->placed = false;
    item->multi = multi;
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
