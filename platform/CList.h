// Doubly linked list with MFC-style positions. A POSITION stays valid until its own
// element is removed, whatever else is added or removed.
#pragma once

#include <utility>

#include "platform/WinTypes.h"

template <typename TYPE>
class CList {
public:
    explicit CList(int blockSize = 10) { (void)blockSize; }
    CList(const CList& other) { AddTail(other); }
    CList& operator=(const CList& other) {
        if (this != &other) {
            RemoveAll();
            AddTail(other);
        }
        return *this;
    }
    ~CList() { RemoveAll(); }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    TYPE& GetHead() { return head_->value; }
    const TYPE& GetHead() const { return head_->value; }
    TYPE& GetTail() { return tail_->value; }
    const TYPE& GetTail() const { return tail_->value; }

    TYPE RemoveHead() {
        TYPE value = std::move(head_->value);
        unlink(head_);
        return value;
    }
    TYPE RemoveTail() {
        TYPE value = std::move(tail_->value);
        unlink(tail_);
        return value;
    }

    POSITION AddHead(const TYPE& value) { return insertBefore(head_, value); }
    POSITION AddTail(const TYPE& value) { return insertAfter(tail_, value); }
    void AddHead(const CList& other) {
        for (Node* n = other.tail_; n; n = n->prev) AddHead(n->value);
    }
    void AddTail(const CList& other) {
        for (Node* n = other.head_; n; n = n->next) AddTail(n->value);
    }
    void RemoveAll() {
        while (head_) unlink(head_);
    }

    POSITION GetHeadPosition() const { return toPos(head_); }
    POSITION GetTailPosition() const { return toPos(tail_); }

    // Return the element at pos and move pos to the next (or previous) one.
    TYPE& GetNext(POSITION& pos) {
        Node* n = toNode(pos);
        pos = toPos(n->next);
        return n->value;
    }
    const TYPE& GetNext(POSITION& pos) const {
        Node* n = toNode(pos);
        pos = toPos(n->next);
        return n->value;
    }
    TYPE& GetPrev(POSITION& pos) {
        Node* n = toNode(pos);
        pos = toPos(n->prev);
        return n->value;
    }
    const TYPE& GetPrev(POSITION& pos) const {
        Node* n = toNode(pos);
        pos = toPos(n->prev);
        return n->value;
    }

    TYPE& GetAt(POSITION pos) { return toNode(pos)->value; }
    const TYPE& GetAt(POSITION pos) const { return toNode(pos)->value; }
    void SetAt(POSITION pos, const TYPE& value) { toNode(pos)->value = value; }
    void RemoveAt(POSITION pos) { unlink(toNode(pos)); }

    POSITION InsertBefore(POSITION pos, const TYPE& value) {
        return pos ? insertBefore(toNode(pos), value) : AddHead(value);
    }
    POSITION InsertAfter(POSITION pos, const TYPE& value) {
        return pos ? insertAfter(toNode(pos), value) : AddTail(value);
    }

    // Position of the first element equal to value after startAfter (or from the head).
    POSITION Find(const TYPE& value, POSITION startAfter = nullptr) const {
        for (Node* n = startAfter ? toNode(startAfter)->next : head_; n; n = n->next) {
            if (n->value == value)
                return toPos(n);
        }
        return nullptr;
    }
    // Position of the 0-based index, null when out of range.
    POSITION FindIndex(int index) const {
        if (index < 0 || index >= count_)
            return nullptr;
        Node* n = head_;
        while (index-- > 0) n = n->next;
        return toPos(n);
    }

private:
    struct Node : __POSITION {
        explicit Node(const TYPE& v) : value(v) {}
        Node* prev = nullptr;
        Node* next = nullptr;
        TYPE value;
    };

    static POSITION toPos(Node* n) { return n; }
    static Node* toNode(POSITION p) { return static_cast<Node*>(p); }

    POSITION insertBefore(Node* at, const TYPE& value) {
        Node* n = new Node(value);
        n->next = at;
        n->prev = at ? at->prev : tail_;
        link(n);
        return n;
    }
    POSITION insertAfter(Node* at, const TYPE& value) {
        Node* n = new Node(value);
        n->prev = at;
        n->next = at ? at->next : head_;
        link(n);
        return n;
    }
    void link(Node* n) {
        (n->prev ? n->prev->next : head_) = n;
        (n->next ? n->next->prev : tail_) = n;
        ++count_;
    }
    void unlink(Node* n) {
        (n->prev ? n->prev->next : head_) = n->next;
        (n->next ? n->next->prev : tail_) = n->prev;
        --count_;
        delete n;
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

using CPtrList = CList<void*>;
