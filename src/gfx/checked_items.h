// CheckedItems: the items of one index and data file pair of the data cache, each checked once
// when it is first fetched (and again only when the data cache's content changed), so that drawing
// code can use an item in place without testing its offsets and runs on every draw. What is kept
// per item lives in pages made on first use, so a pair whose item numbers run into the millions
// (the animations) costs only the pages of the numbers really fetched.
#pragma once

#include "data/cdhdcache.h"

#include <cstdint>
#include <memory>

// Item must provide:
//   bool check(int32_t number, const uint8_t* bytes, int32_t length, int32_t extra)
//       decodes and checks the item, keeping what it needs; false (with an error report) when the
//       item is damaged;
//   void rebind(const uint8_t* bytes, int32_t length)
//       the same, already checked bytes now lie elsewhere (the cache moved them).
template <class Item>
class CheckedItems {
public:
    CheckedItems(int indexFile, int dataFile, int32_t count) : m_indexFile(indexFile), m_dataFile(dataFile), m_count(count)
    {
    }

    // Item n, or null when it is missing, damaged or outside 0..count - 1. The item's bytes stay
    // where they are until the next fetch from the data cache (for ever with a maximum install).
    const Item* get(int32_t n)
    {
        if (n < 0 || n >= m_count) return nullptr;
        Slot& s = slot(n);
        uint64_t generation = CDHDCache::generation();
        if (s.state == State::Missing && s.generation == generation) return nullptr;  // asked before
        if (s.state == State::Damaged && s.generation == generation) return nullptr;

        int32_t length = 0, extra = 0;
        const uint8_t* bytes = CDHDCache::GetCacheItem(m_indexFile, m_dataFile, n, &length, &extra);
        if (!bytes || length <= 0) {
            s.state = State::Missing;
            s.generation = generation;
            return nullptr;
        }
        if (s.state == State::Good && s.generation == generation) {
            if (s.bytes != bytes) {
                s.item.rebind(bytes, length);
                s.bytes = bytes;
            }
            return &s.item;
        }
        s.item = Item{};
        s.generation = generation;
        s.bytes = bytes;
        s.state = s.item.check(n, bytes, length, extra) ? State::Good : State::Damaged;
        return s.state == State::Good ? &s.item : nullptr;
    }

    // Checks item n again at its next fetch (an item rewritten in place).
    void forget(int32_t n)
    {
        if (m_pages && n >= 0 && n < m_count && m_pages[static_cast<size_t>(n / kPageSlots)]) slot(n) = Slot{};
    }
    void clear() { m_pages.reset(); }

private:
    enum class State : uint8_t { Unknown, Missing, Damaged, Good };
    struct Slot {
        uint64_t generation = 0;
        const uint8_t* bytes = nullptr;
        State state = State::Unknown;
        Item item;
    };

    static constexpr int32_t kPageSlots = 1024;

    Slot& slot(int32_t n)
    {
        const size_t pages = static_cast<size_t>((m_count + kPageSlots - 1) / kPageSlots);
        if (!m_pages) m_pages = std::make_unique<std::unique_ptr<Slot[]>[]>(pages);
        std::unique_ptr<Slot[]>& page = m_pages[static_cast<size_t>(n / kPageSlots)];
        if (!page) page = std::make_unique<Slot[]>(kPageSlots);
        return page[static_cast<size_t>(n % kPageSlots)];
    }

    int m_indexFile;
    int m_dataFile;
    int32_t m_count;
    std::unique_ptr<std::unique_ptr<Slot[]>[]> m_pages;
};
