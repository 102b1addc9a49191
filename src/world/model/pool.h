// DrawItemPool: the recycling of statics, ordinary server items and land tiles. A pool hands out
// objects from its free list and, when that is empty, builds a block of them at once; blocks are
// never freed while the client runs, so a pointer to a released pooled object never dangles in
// memory terms (the object-gone observers clear the references that matter).
#pragma once

#include "world/model/drawitem.h"

#include <new>

// True while a pool block is being built: the constructors then skip their per-object set-up and
// their list linking (the pool's taker initialises each object it hands out).
extern bool g_buildingPoolBlock;

template <class T, int BlockSize>
class DrawItemPool {
public:
    // An object from the free list, or the first of a new block; null when a block cannot be
    // allocated.
    T* take()
    {
        if (!m_free) {
            g_buildingPoolBlock = true;
            Block* block = new (std::nothrow) Block;
            g_buildingPoolBlock = false;
            if (!block) return nullptr;
            block->next = m_blocks;
            m_blocks = block;
            m_everAllocated += BlockSize;
            for (int i = BlockSize - 1; i >= 1; --i) push(&block->items[i]);
            ++m_inUse;
            return &block->items[0];
        }
        T* item = static_cast<T*>(m_free);
        m_free = item->poolNext;
        item->poolNext = nullptr;
        ++m_inUse;
        return item;
    }

    // Puts a released object on the free list. The object must no longer be in any list.
    void giveBack(T* item)
    {
        if (m_inUse > 0) --m_inUse;
        push(item);
    }

    // The counts and the free list as at the program's start, for a process that runs the world
    // more than once (tests); no object of the pool may be in use. What the free list held (block
    // objects and objects made with new) is kept aside, reachable but never handed out again.
    void restart()
    {
        if (m_free) {
            CDrawItem* tail = m_free;
            while (tail->poolNext) tail = tail->poolNext;
            tail->poolNext = m_retired;
            m_retired = m_free;
        }
        m_free = nullptr;
        m_inUse = 0;
        m_everAllocated = 0;
    }

    int inUse() const { return m_inUse; }
    int everAllocated() const { return m_everAllocated; }
    int freeCount() const
    {
        int n = 0;
        for (CDrawItem* p = m_free; p; p = p->poolNext) ++n;
        return n;
    }

private:
    struct Block {
        Block* next = nullptr;
        T items[BlockSize];
    };
    void push(T* item)
    {
        item->poolNext = m_free;
        m_free = item;
    }

    // Plain pointers, so that the blocks stay reachable (and are not destroyed) at exit.
    CDrawItem* m_free = nullptr;
    CDrawItem* m_retired = nullptr;
    Block* m_blocks = nullptr;
    int m_inUse = 0;
    int m_everAllocated = 0;
};
