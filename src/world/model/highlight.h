// HighlightedMobileList: the global list of mobiles that carry the highlight mark. A mobile is in
// the list exactly when its `flagged` field is set; leaving the list clears the mark and redraws it.
#pragma once

class CMobile;

class HighlightedMobileList {
public:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        CMobile* mobile = nullptr;
    };

    static void Init();
    static Node* Find(const CMobile* mobile);
    // Clears the mark, redraws the mobile, unlinks and frees the node.
    static void Remove(Node* node);
    static void Clear();
    // Marks a mobile and appends it (nothing when it is already listed).
    static void Add(CMobile* mobile);
    // The object-gone path: a leaving mobile's node is removed.
    static void MobileGone(CMobile* mobile);

    static Node* head;
    static Node* tail;
};
