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

    explicit MultiData(int id);
    ~MultiData();
    MultiData(const MultiData&) = delete;
    MultiData& operator=(const MultiData&) = delete;

    // Puts every piece into the world at the position plus its offsets.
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
