// Multis: buildings and ships that the server sends as one item whose graphic is 0x4000 or more,
// read from "multi.idx"/"multi.mul". The item shows the multi's first piece; the other visible pieces
// become static objects placed around it, kept in the object manager's multi-component list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CObj;
class CDynamicObj;

// One record of "multi.mul" (12 bytes, little-endian).
struct MultiComponent {
    uint16_t itemId = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint32_t flags = 0;  // 1: a visible piece
};
constexpr int kMultiRecordBytes = 12;
// Record `i` of a multi item's bytes (the caller keeps i below length / 12).
MultiComponent decodeMultiComponent(const uint8_t* bytes, size_t i);

class MultiData {
public:
    struct Node {
        CObj* piece = nullptr;
        int16_t x = 0;
        int16_t y = 0;
        int16_t z = 0;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    // Made for a multi item (its item set by LoadItemMulti), it joins the world's multis as the
    // newest; it leaves them when it goes.
    explicit MultiData(int id);
    ~MultiData();
    MultiData(const MultiData&) = delete;
    MultiData& operator=(const MultiData&) = delete;

    // The range (in tiles from the player) within which a multi's pieces stand in the world.
    static constexpr int kPieceRange = 18;
    // Places every piece at the position plus its offsets: into the world when it is within
    // kPieceRange of the player, else detached at that place until the player comes near.
    static void PlaceComponents(MultiData* multi, int x, int y, int z);
    // Releases the pieces (unless kept) and empties the multi.
    static void Clear(MultiData* multi);
    static void SetKeep(MultiData* multi, bool keep);

    // Appends a piece with its offsets (file order).
    void Append(CObj* piece, int x, int y, int z);
    int PieceCount() const;

    Node* first = nullptr;
    Node* last = nullptr;
    int32_t id = -1;
    bool keep = false;
    int32_t extent = 0;  // the largest max(|x offset|, |y offset|) of its pieces
    bool placed = false;
    CDynamicObj* item = nullptr;  // the multi item it belongs to

    // The world's multis in the order they were made, the oldest first, and how many there are.
    static MultiData* oldest();
    MultiData* newer() const { return m_newer; }
    static int count();
    // The list starts empty again (a new start of the world model) and the bound's log line may be
    // said again.
    static void ResetList();
    // True once per start of the world model: the bound on the world's multis closed one.
    static bool FirstTimeBounded();

    // The multi pieces must be taken into and out of range again: a multi was placed or moved.
    static void MarkRangeStale() { s_rangeStale = true; }
    static bool rangeStale() { return s_rangeStale; }
    static void RangeChecked() { s_rangeStale = false; }

private:
    MultiData* m_older = nullptr;
    MultiData* m_newer = nullptr;
    uint32_t m_generation = 0;
    static inline bool s_rangeStale = true;
};

class MdoreDanager {
public:
    // Logs the start and connects the release of a multi item's multi; multis are read on demand.
    static void startup();
    // A new buffer of `length` bytes holding the length / 12 records of `data` turned from network
    // (big-endian) into host order, and the bytes after the last whole record as they are.
    static std::unique_ptr<uint8_t[]> SwapRecords(const uint8_t* data, size_t length);
};

// Every record of a multi, in file order; false (and none) when the multi is missing.
bool ReadMultiComponents(int multiId, std::vector<MultiComponent>& out);
// Builds the item's multi from "multi.mul": false (and nothing changed) when the multi is missing.
bool LoadItemMulti(int multiId, CDynamicObj* item);
// Places a multi item (graphic 0x4000 + multiId) and its pieces at (x, y, z); a missing multi
// leaves a plain item.
void PlaceMultiItem(CDynamicObj* item, int x, int y, int z, int multiId);
// The object manager's multi-component list.
void AddMultiComp(CObj* piece);
void RemoveMultiComp(CObj* piece);
