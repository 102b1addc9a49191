/*
 * Keeps marked mobiles in a doubly linked list in order of addition; entry and removal both update
 * the mark and invalidate the mobile, and clearing or a mobile's departure goes through the same
 * unlinking step.
 */
#include "world/model/highlight.h"

#include "world/model/objects.h"

HighlightedMobileList::Node* HighlightedMobileList::head = nullptr;
HighlightedMobileList::Node* HighlightedMobileList::tail = nullptr;

void HighlightedMobileList::Init()
{
    head = nullptr;
    tail = nullptr;
}

HighlightedMobileList::Node* HighlightedMobileList::Find(const CMobile* mobile)
{
    for (Node* n = head; n; n = n->next)
        if (n->mobile == mobile) return n;
    return nullptr;
}

// The list owns its nodes, so a removed node is freed as well as unlinked.
void HighlightedMobileList::Remove(Node* node)
{
    if (!node) return;
    if (node->mobile) {
        node->mobile->flagged = 0;
        node->mobile->Invalidate();
    }
    // With nodes A and B, removing A makes B the head with a null prev; removing B then leaves
    // head and tail null.
    if (node->prev) node->prev->next = node->next;
    else if (head == node) head = node->next;
    if (node->next) node->next->prev = node->prev;
    else if (tail == node) tail = node->prev;
    node->next = node->prev = nullptr;
    delete node;
}

// Ends because removing the front node moves head to its successor.
void HighlightedMobileList::Clear()
{
    while (head) Remove(head);
}

void HighlightedMobileList::Add(CMobile* mobile)
{
    if (!mobile || Find(mobile)) return;
    Node* n = new Node;
    n->mobile = mobile;
    n->prev = tail;
    if (tail) tail->next = n;
    else head = n;
    tail = n;
    mobile->flagged = 1;
    mobile->Invalidate();
}

// Call while the mobile still exists, since Remove writes to it; an unlisted mobile is left
// untouched.
void HighlightedMobileList::MobileGone(CMobile* mobile)
{
    while (Node* n = Find(mobile)) Remove(n);
}
