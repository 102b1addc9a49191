// ObjectList: an intrusive doubly linked list of world objects through one pair of their link fields
// (the world list, the dynamic list, the mobile list, the light, foliage, animated, multi-component
// and preview lists). An object is a member exactly when it has a previous link or heads the list.
#pragma once

#include "world/model/objects.h"

#include <cstdint>
#include <unordered_map>

template <class T, ListLinks<T> T::*Links>
class ObjectList {
public:
    T* head = nullptr;
    T* tail = nullptr;

    bool contains(const T* item) const { return item && ((item->*Links).prev || head == item); }

    void pushFront(T* item)
    {
        if (contains(item)) unlink(item);
        ListLinks<T>& l = item->*Links;
        l.prev = nullptr;
        l.next = head;
        if (head) (head->*Links).prev = item;
        head = item;
        if (!tail) tail = item;
    }

    void pushBack(T* item)
    {
        if (contains(item)) unlink(item);
        ListLinks<T>& l = item->*Links;
        l.next = nullptr;
        l.prev = tail;
        if (tail) (tail->*Links).next = item;
        tail = item;
        if (!head) head = item;
    }

    // Takes the item out when it is a member; nothing otherwise.
    void unlink(T* item)
    {
        if (!contains(item)) return;
        ListLinks<T>& l = item->*Links;
        if (l.prev) (l.prev->*Links).next = l.next;
        else head = l.next;
        if (l.next) (l.next->*Links).prev = l.prev;
        else tail = l.prev;
        l.next = nullptr;
        l.prev = nullptr;
    }

    // Forgets every member (their links are cleared).
    void clear()
    {
        while (head) unlink(head);
    }

    int count() const
    {
        int n = 0;
        for (T* p = head; p; p = (p->*Links).next) ++n;
        return n;
    }
};

// The dynamic list with an index by serial beside it, so that a lookup by serial does not walk the
// list. The list and its order are the plain list's; the index names, for each serial, every member
// filed under it, the one nearest the head first (the one a walk from the head finds). An object's
// serial changes only through reindex (CDynamicObj::SetSerial).
class DynamicObjectList : public ObjectList<CDynamicObj, &CDynamicObj::dynLinks> {
public:
    void pushFront(CDynamicObj* item);
    void unlink(CDynamicObj* item);
    void clear();
    // The member nearest the head with this serial, or null.
    CDynamicObj* find(uint32_t serial) const;
    // Files a member under a new serial (and sets it).
    void reindex(CDynamicObj* item, uint32_t serial);

private:
    void fileUnder(CDynamicObj* item);
    void takeOut(CDynamicObj* item);
    std::unordered_map<uint32_t, CDynamicObj*> m_bySerial;
    uint64_t m_pushes = 0;
};
