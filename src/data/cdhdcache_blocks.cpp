// The scratch cache file as a heap: block headers on the used, free and spare lists (kept in the
// file, little-endian), first-fit allocation cut from the end of a free extent, least-recently-used
// eviction, coalescing of free extents, and the in-memory lookup of cached blocks.
#include "base/bytes.h"
#include "base/lifecycle.h"
#include "base/report.h"
#include "data/cdhdcache.h"
#include "data/cdhdcache_state.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstring>

namespace cdhd {

namespace {

// The six list ends of the cache header, in file order.
enum ListEnd { UsedHead, UsedTail, FreeHead, FreeTail, SpareHead, SpareTail };
// The six fields of a block header, in file order.
enum Field { Size, FileId, Offset, Next, Prev, FirstItem };

// Keeps a damaged list from flooding the report, since nearly every field access goes through
// validBlock. layOutLists clears it, so a newly laid out cache can report again.
bool g_reportedDamage = false;

// Guards get and set, so a bad link read from the cache file cannot lead outside the header table.
// A -1 counts as damage here too, so callers test for the end of a list before they touch a
// neighbour.
bool validBlock(int32_t b)
{
    if (b >= 0 && b < g.numBlocks) return true;
    if (!g_reportedDamage) {
        g_reportedDamage = true;
        ZQReport::error("CDHDCache: block number %d in the cache file is out of range; the cache file is damaged.\n",
                        b);
    }
    return false;
}

// Headers lie back to back after the 24-byte cache header, six 4-byte fields each: Offset of block
// 2 is at 24 + 2 * 24 + 4 * 2 = 80. There is no range check here; get and set make it first.
uint8_t* fieldAt(int32_t b, Field f)
{
    return g.cacheBase + CDHDCache::kCacheHeaderSize + static_cast<int64_t>(b) * CDHDCache::kBlockHeaderSize + 4 * f;
}

// The -1 for a bad block number reads as the end of a list, so a walk over damaged links stops
// there.
int32_t get(int32_t b, Field f) { return validBlock(b) ? readLe32(fieldAt(b, f)) : -1; }
void set(int32_t b, Field f, int32_t v)
{
    if (validBlock(b)) writeLe32(fieldAt(b, f), v);
}
int32_t end(ListEnd e) { return readLe32(g.cacheBase + 4 * e); }
void setEnd(ListEnd e, int32_t v) { writeLe32(g.cacheBase + 4 * e, v); }

// Doubly linked lists of block headers through their next and prev fields.
void unlink(int32_t b, ListEnd head, ListEnd tail)
{
    // Both links are read before either neighbour changes. The caller must name the list that b is
    // really on, because a missing neighbour moves that list's head or tail.
    int32_t p = get(b, Prev), n = get(b, Next);
    if (p >= 0) set(p, Next, n);
    else setEnd(head, n);
    if (n >= 0) set(n, Prev, p);
    else setEnd(tail, p);
    set(b, Next, -1);
    set(b, Prev, -1);
}

// Overwrites both links of b, so b must already be off its former list. On an empty list b becomes
// the tail as well.
void pushFront(int32_t b, ListEnd head, ListEnd tail)
{
    int32_t h = end(head);
    set(b, Prev, -1);
    set(b, Next, h);
    if (h >= 0) set(h, Prev, b);
    else setEnd(tail, b);
    setEnd(head, b);
}

void pushSpare(int32_t b)
{
    set(b, Size, 0);
    set(b, FileId, -1);
    set(b, Offset, 0);
    set(b, FirstItem, -1);
    pushFront(b, SpareHead, SpareTail);
}

// Gives -1 when no spare header is left; GetCacheSpace makes sure of one before it calls this.
int32_t takeSpare()
{
    int32_t s = end(SpareHead);
    if (s >= 0) unlink(s, SpareHead, SpareTail);
    return s;
}

// The free list is in ascending offset, so this finds the lowest extent that is large enough, not
// the tightest one.
int32_t firstFit(int64_t size)
{
    for (int32_t b = end(FreeHead); b >= 0; b = get(b, Next))
        if (get(b, Size) >= size) return b;
    return -1;
}

// Drops the least recently used block; the free block that now holds its space. An empty used
// list cannot give room: that ends the program.
int32_t evictLeastRecentlyUsed()
{
    int32_t t = end(UsedTail);
    if (t < 0) {
        platform::messageBox("Cache is entirely filled with versioned data.  Please increase your cache size, or buy "
                             "an updated cd.",
                             "Caching Error", platform::MessageBoxIcon::Error);
        ZQReport::message("CDHDCache: Cache is entirely filled with versioned data.\n");
        lifecycle::exitRunningHandlers(1);
    }
    // The lookup node must go while the header still names its file and item: FreeBlock sets both
    // to -1, and the node could then not be found.
    int32_t node = findNode(get(t, FileId), get(t, FirstItem));
    if (node >= 0) removeNode(node);
    unlink(t, UsedHead, UsedTail);
    return CDHDCache::FreeBlock(t);
}

// The mask works as a remainder because 4096 is a power of two: item 5000 falls in bucket 904, the
// same as item 904. Callers check the file number first.
int32_t& bucketOf(int file, int32_t firstItem) { return g.buckets[file][firstItem & (CDHDCache::kBucketsPerFile - 1)]; }

}  // namespace

void resetLookup()
{
    // The buckets are read only while there are nodes, and nodes are made only by an assign that
    // is followed by a reset: without nodes the table need not be cleared (nor its pages touched).
    if (!g.nodes.empty()) std::memset(g.buckets, 0xFF, sizeof g.buckets);  // every byte 0xFF: every bucket -1
    std::fill(g.nodes.begin(), g.nodes.end(), LookupNode{});
    // The free list runs through the nodes in order.
    for (size_t i = 0; i + 1 < g.nodes.size(); ++i) g.nodes[i].next = static_cast<int32_t>(i + 1);
    g.freeNode = g.nodes.empty() ? -1 : 0;
}

// Walks one bucket's chain and compares both keys, since items 4096 apart share a bucket. Returns
// a node index, not a block number, or -1.
int32_t findNode(int file, int32_t firstItem)
{
    if (!validFile(file) || g.nodes.empty()) return -1;
    for (int32_t i = bucketOf(file, firstItem); i >= 0; i = g.nodes[static_cast<size_t>(i)].next) {
        const LookupNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.fileId == file && n.firstItem == firstItem) return i;
    }
    return -1;
}

int32_t findBlock(int file, int32_t firstItem)
{
    int32_t node = findNode(file, firstItem);
    return node < 0 ? -1 : g.nodes[static_cast<size_t>(node)].block;
}

// Puts the node at the head of its bucket's chain without looking for an existing entry for the
// same item. GetCacheSpace does not call this, so whoever fills the new block must register it.
void addNode(int file, int32_t firstItem, int32_t block)
{
    int32_t i = g.freeNode;
    // The block then stays on the used list but cannot be found by item; eviction copes with a
    // block that has no node.
    if (i < 0) {
        ZQReport::error("CDHDCache: no free lookup node for block %d.\n", block);
        return;
    }
    LookupNode& n = g.nodes[static_cast<size_t>(i)];
    g.freeNode = n.next;
    int32_t& head = bucketOf(file, firstItem);
    // The old head goes into the new node's next before head is overwritten. The free chain was
    // advanced above for the same reason, as this assignment wipes the node's old next.
    n = LookupNode{file, firstItem, block, head, -1};
    if (head >= 0) g.nodes[static_cast<size_t>(head)].prev = i;
    head = i;
}

void removeNode(int32_t i)
{
    LookupNode& n = g.nodes[static_cast<size_t>(i)];
    // A node without a predecessor is the head of its bucket, so the bucket itself must move on.
    // This needs the node's file and item, hence the node is cleared only afterwards.
    if (n.prev >= 0) g.nodes[static_cast<size_t>(n.prev)].next = n.next;
    else bucketOf(n.fileId, n.firstItem) = n.next;
    if (n.next >= 0) g.nodes[static_cast<size_t>(n.next)].prev = n.prev;
    n = LookupNode{};
    n.next = g.freeNode;
    g.freeNode = i;
}

// Starts the heap as one free extent, block 0, that spans the whole data area, with every other
// header spare. With 4 headers the spare list runs 1, 2, 3. The lookup is not touched here;
// resetLookup does that.
void layOutLists()
{
    g_reportedDamage = false;
    ZQReport::debug("CDHDCache::layOutLists: step 1.\n");
    setEnd(UsedHead, -1);
    setEnd(UsedTail, -1);
    ZQReport::debug("CDHDCache::layOutLists: step 2.\n");
    setEnd(FreeHead, 0);
    setEnd(FreeTail, 0);
    ZQReport::debug("CDHDCache::layOutLists: step 3.\n");
    set(0, Size, static_cast<int32_t>(g.dataSize));
    set(0, FileId, -1);
    ZQReport::debug("CDHDCache::layOutLists: step 4.\n");
    set(0, Offset, static_cast<int32_t>(g.dataStart));
    set(0, Next, -1);
    ZQReport::debug("CDHDCache::layOutLists: step 5.\n");
    set(0, Prev, -1);
    set(0, FirstItem, -1);
    ZQReport::debug("CDHDCache::layOutLists: step 6.\n");
    // With a single header there are no spares, and both ends of the spare list become -1.
    int32_t last = g.numBlocks - 1;
    setEnd(SpareHead, last >= 1 ? 1 : -1);
    ZQReport::debug("CDHDCache::layOutLists: step 7.\n");
    setEnd(SpareTail, last >= 1 ? last : -1);
    ZQReport::debug("CDHDCache::layOutLists: step 8.\n");
    ZQReport::debug("CDHDCache::layOutLists: step 9.\n");
    ZQReport::debug("CDHDCache::layOutLists: step 10.\n");
    ZQReport::debug("CDHDCache::layOutLists: step 11.\n");
    ZQReport::debug("CDHDCache::layOutLists: step 12. numBlockHeaders=%d\n", g.numBlocks);
    for (int32_t b = 1; b <= last; ++b) {
        // Size is the first field, so h is the start of the header and the writes below can skip
        // the range check that set would repeat for each one.
        uint8_t* h = fieldAt(b, Size);
        writeLe32(h + 4 * Size, 0);
        writeLe32(h + 4 * FileId, -1);
        writeLe32(h + 4 * Offset, 0);
        writeLe32(h + 4 * Next, b < last ? b + 1 : -1);
        writeLe32(h + 4 * Prev, b > 1 ? b - 1 : -1);
        writeLe32(h + 4 * FirstItem, -1);
    }
    ZQReport::debug("CDHDCache::layOutLists: step 13.\n");
    ZQReport::debug("CDHDCache::layOutLists: step 14.\n");
    ZQReport::debug("CDHDCache::layOutLists: step 15.\n");
}

// Lets code outside this file take a block off the used list, which has to happen before
// FreeBlock.
void unlinkUsed(int32_t block) { unlink(block, UsedHead, UsedTail); }

void dropBlocksOf(int file)
{
    if (!g.cacheBase) return;
    // Gathered first: freeing a block rewrites the links the walk follows.
    std::vector<int32_t> blocks;
    int32_t steps = 0;
    // The step limit ends the walk even if damaged links form a loop.
    for (int32_t b = end(UsedHead); b >= 0 && steps <= g.numBlocks; b = get(b, Next), ++steps)
        if (get(b, FileId) == file) blocks.push_back(b);
    for (int32_t b : blocks) {
        int32_t node = findNode(file, get(b, FirstItem));
        if (node >= 0) removeNode(node);
        unlinkUsed(b);
        CDHDCache::FreeBlock(b);
    }
}

// Checks the header against the data area before it hands out an address, because offset and size
// come from the file. The sum is taken in 64 bits so that a damaged value cannot wrap round and
// pass.
uint8_t* blockBytes(int32_t block, int64_t size)
{
    int32_t offset = get(block, Offset);
    int32_t have = get(block, Size);
    if (offset < g.dataStart || have < size || offset + static_cast<int64_t>(have) > g.cacheSize) {
        ZQReport::error("CDHDCache: block %d (%d bytes at %d) is not a %lld-byte extent of the data area; the cache "
                        "file is damaged.\n",
                        block, have, offset, static_cast<long long>(size));
        return nullptr;
    }
    return g.cacheBase + offset;
}

}  // namespace cdhd

using namespace cdhd;

// Finds a free extent, evicting from the tail of the used list until one is large enough, then
// takes it whole or cuts the block from its end. The bytes are left unfilled and no lookup node is
// made.
int32_t CDHDCache::GetCacheSpace(int file, int32_t firstItem, int64_t size)
{
    if (!g.cacheBase) {
        ZQReport::warning("CDHDCache::GetCacheSpace: code would have crashed. returning 0 instead.\n");
        return -1;
    }
    if (size <= 0 || size > g.dataSize) {
        // Evicting everything would not make room for it; the item is refused instead.
        ZQReport::error("CDHDCache::GetCacheSpace: %lld bytes for item %d of '%s' do not fit the cache's %lld bytes "
                        "of data; increase CacheSize.\n",
                        static_cast<long long>(size), firstItem, validFile(file) ? kDataFiles[file].name : "?",
                        static_cast<long long>(g.dataSize));
        return -1;
    }
    int32_t chosen = -1;
    for (;;) {
        chosen = firstFit(size);
        while (chosen < 0) {
            // Only the extent just freed needs testing: it already includes any free neighbours it
            // merged with, and no other free extent has grown.
            int32_t freed = evictLeastRecentlyUsed();
            if (freed >= 0 && get(freed, Size) >= size) chosen = freed;
        }
        if (get(chosen, Size) == size) break;  // an exact fit takes the extent whole
        if (end(SpareHead) >= 0) break;
        // Cutting the extent needs a spare header: free some, then search again, since freeing may
        // merge the chosen extent with its neighbours.
        while (end(SpareHead) < 0) evictLeastRecentlyUsed();
    }

    int32_t block;
    int32_t chosenSize = get(chosen, Size);
    if (chosenSize == size) {
        unlink(chosen, FreeHead, FreeTail);
        block = chosen;
    } else {
        // Cutting from the end leaves the remainder's offset and its place in the free list
        // unchanged. For 300 bytes from an extent of 1000 at offset 5000, the block gets offset
        // 5700 and the extent keeps 700 bytes at 5000.
        block = takeSpare();
        set(block, Size, static_cast<int32_t>(size));
        set(block, Offset, static_cast<int32_t>(get(chosen, Offset) + chosenSize - size));
        set(chosen, Size, static_cast<int32_t>(chosenSize - size));
    }
    pushFront(block, UsedHead, UsedTail);
    set(block, FileId, file);
    set(block, FirstItem, firstItem);
    return block;
}

// The block must be off the used list already, since its links are overwritten here. Its extent is
// put into the free list by offset and merged with whichever neighbours it touches, so two free
// extents never lie side by side.
int32_t CDHDCache::FreeBlock(int32_t b)
{
    if (!g.cacheBase || !validBlock(b)) return -1;
    int32_t offset = get(b, Offset);
    int32_t prev = -1;
    int32_t next = end(FreeHead);
    while (next >= 0 && get(next, Offset) < offset) {
        prev = next;
        next = get(next, Next);
    }
    set(b, FileId, -1);
    set(b, FirstItem, -1);
    int32_t holder = b;
    // The lower neighbour absorbs the block and keeps its own links: 50 bytes at 100 and a freed
    // 30 at 150 become 80 bytes at 100, and header b turns spare.
    if (prev >= 0 && get(prev, Offset) + static_cast<int64_t>(get(prev, Size)) == offset) {
        set(prev, Size, get(prev, Size) + get(b, Size));
        pushSpare(b);
        holder = prev;
    } else {
        set(b, Prev, prev);
        set(b, Next, next);
        if (prev >= 0) set(prev, Next, b);
        else setEnd(FreeHead, b);
        if (next >= 0) set(next, Prev, b);
        else setEnd(FreeTail, b);
    }
    // Tested against holder, so a block that fills a gap joins both sides: if the next extent
    // starts at 180, the 80 bytes at 100 reach it and all three become one. The link after next is
    // read before pushSpare overwrites it.
    if (next >= 0 && get(holder, Offset) + static_cast<int64_t>(get(holder, Size)) == get(next, Offset)) {
        set(holder, Size, get(holder, Size) + get(next, Size));
        int32_t after = get(next, Next);
        set(holder, Next, after);
        if (after >= 0) set(after, Prev, holder);
        else setEnd(FreeTail, holder);
        pushSpare(next);
    }
    return holder;
}

// Marks the block as most recently used, which puts it last in line for eviction. It must be on
// the used list.
void CDHDCache::MoveToFront(int32_t b)
{
    if (!g.cacheBase || !validBlock(b) || end(UsedHead) == b) return;
    unlink(b, UsedHead, UsedTail);
    pushFront(b, UsedHead, UsedTail);
}

CDHDCache::Lists CDHDCache::lists()
{
    Lists out;
    out.blockHeaders = g.numBlocks;
    out.dataStart = g.dataStart;
    out.dataSize = g.dataSize;
    // Counted before the check for a cache file, because the nodes live in memory and not in that
    // file.
    for (int32_t i = g.freeNode; i >= 0; i = g.nodes[static_cast<size_t>(i)].next) ++out.freeNodes;
    if (!g.cacheBase) return out;
    auto walk = [](int32_t head, std::vector<Extent>& into) {
        // The size limit stops the walk if damaged links form a loop.
        for (int32_t b = head; b >= 0 && into.size() <= static_cast<size_t>(g.numBlocks); b = get(b, Next))
            into.push_back(Extent{b, get(b, FileId), get(b, FirstItem), get(b, Offset), get(b, Size)});
    };
    walk(end(UsedHead), out.used);
    walk(end(FreeHead), out.free);
    for (int32_t b = end(SpareHead); b >= 0 && out.spareHeaders <= g.numBlocks; b = get(b, Next)) ++out.spareHeaders;
    return out;
}
