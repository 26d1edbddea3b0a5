// cLinkNode: the node of an intrusive circular doubly linked list.
//
// A node holds next, previous, the list owner and its element. A list head
// has no element and its owner names the list; a node linked into a list
// takes the head's owner, so "which list am I in" is one read. An unlinked
// node points at itself and has no owner. Walking from a head, the element
// of the next node is null exactly when the walk is back at the head.
#pragma once

struct cLinkNode {
    cLinkNode* next;
    cLinkNode* prev;
    void* owner;
    void* element;

    cLinkNode() : next(this), prev(this), owner(nullptr), element(nullptr) {}
    cLinkNode(const cLinkNode&) = delete;
    cLinkNode& operator=(const cLinkNode&) = delete;

    void InitHead(void* listOwner) {
        next = prev = this;
        owner = listOwner;
        element = nullptr;
    }
    bool IsLinked() const { return next != this; }
    bool IsEmpty() const { return next == this; }

    // Leaves the list: self-linked, no owner.
    void Unlink() {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
        owner = nullptr;
    }
    // Links this node just after other (a head or a node), leaving any list first.
    void LinkAfter(cLinkNode* other) {
        if (other == this)
            return;
        Unlink();
        next = other->next;
        prev = other;
        other->next->prev = this;
        other->next = this;
        owner = other->owner;
    }
    void LinkBefore(cLinkNode* other) {
        if (other == this)
            return;
        Unlink();
        LinkAfter(other->prev);
    }

    // Head operations.
    void AddHead(cLinkNode* node) { node->LinkAfter(this); }
    void AddTail(cLinkNode* node) { node->LinkBefore(this); }
    void* FirstElement() const { return next->element; }
    // Unlinks every node (each left self-linked without owner).
    void Clear() {
        while (next != this)
            next->Unlink();
    }
};
