// CRntDList and CRntSortedDList: the engine's doubly linked lists.
//
// One node per element, from MemAlloc (memory type 0); the list owns its
// nodes, never what a pointer element points to. Elements are compared with
// ==. A sorted list keeps the order of its predicate: elements enter it only
// through Insert, and the positional inserts of the base list do nothing.
// Node arguments must belong to the list.
#pragma once

#include "Global/Malloc2/Malloc2.h"

#include <new>

// Ordering test of a sorted list: true when b comes after a.
template <class T> class IBinaryPredicateFunctor {
public:
    virtual ~IBinaryPredicateFunctor() {}
    virtual bool operator()(T a, T b) = 0;
    virtual bool Call(T a, T b) = 0;
};

// A predicate that is a member function of an owner object.
template <class T, class Owner> class CBinaryPredicateFunctor : public IBinaryPredicateFunctor<T> {
public:
    typedef bool (Owner::*Method)(T a, T b);

    CBinaryPredicateFunctor(Owner* owner, Method method) : m_owner(owner), m_method(method) {}
    bool operator()(T a, T b) override { return Call(a, b); }
    bool Call(T a, T b) override { return m_owner ? (m_owner->*m_method)(a, b) : false; }

private:
    Owner* m_owner;
    Method m_method;
};

template <class T> class CRntDList {
public:
    struct Node {
        T value;
        Node* next;
        Node* prev;
    };

    CRntDList() : m_count(0), m_first(nullptr), m_last(nullptr) {}
    CRntDList(const CRntDList&) = delete;
    CRntDList& operator=(const CRntDList&) = delete;
    virtual ~CRntDList() {
        while (m_first) {
            Node* next = m_first->next;
            FreeNode(m_first);
            m_first = next;
        }
        m_last = nullptr;
        m_count = 0;
    }

    virtual void PushFront(const T& value) {
        Node* node = NewNode(value);
        if (!node)
            return;
        node->next = m_first;
        if (m_first)
            m_first->prev = node;
        else
            m_last = node;
        m_first = node;
        ++m_count;
    }

    virtual void PushBack(const T& value) {
        Node* node = NewNode(value);
        if (!node)
            return;
        node->prev = m_last;
        if (m_last)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
        ++m_count;
    }

    virtual void InsertBefore(const T& value, Node* node) {
        Node* fresh = NewNode(value);
        if (fresh)
            LinkBefore(fresh, node);
    }

    virtual void InsertAfter(const T& value, Node* node) {
        Node* fresh = NewNode(value);
        if (!fresh)
            return;
        fresh->prev = node;
        fresh->next = node->next;
        if (node->next)
            node->next->prev = fresh;
        else
            m_last = fresh;
        node->next = fresh;
        ++m_count;
    }

    void PopFront() {
        Node* node = m_first;
        if (!node)
            return;
        m_first = node->next;
        if (m_first)
            m_first->prev = nullptr;
        if (--m_count == 0)
            m_last = nullptr;
        FreeNode(node);
    }

    void PopBack() {
        Node* node = m_last;
        if (!node)
            return;
        m_last = node->prev;
        if (m_last)
            m_last->next = nullptr;
        if (--m_count == 0)
            m_first = nullptr;
        FreeNode(node);
    }

    // Removes the element nearest the front that equals value.
    void Remove(const T& value) {
        if (!m_first)
            return;
        if (m_first->value == value) {
            PopFront();
            return;
        }
        if (m_last->value == value) {
            PopBack();
            return;
        }
        for (Node* node = m_first->next; node; node = node->next) {
            if (node->value == value) {
                node->prev->next = node->next;
                if (node->next)
                    node->next->prev = node->prev;
                --m_count;
                FreeNode(node);
                return;
            }
        }
    }

    unsigned GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Node* GetFirst() const { return m_first; }
    Node* GetLast() const { return m_last; }

protected:
    static Node* NewNode(const T& value) {
        void* memory = MemAlloc(sizeof(Node), __FILE__, __LINE__, MEMORY_TYPE_Unknown);
        if (!memory)
            return nullptr;
        return new (memory) Node{value, nullptr, nullptr};
    }

    static void FreeNode(Node* node) {
        node->~Node();
        MemFree(node);
    }

    void LinkBefore(Node* fresh, Node* node) {
        fresh->next = node;
        fresh->prev = node->prev;
        if (node->prev)
            node->prev->next = fresh;
        else
            m_first = fresh;
        node->prev = fresh;
        ++m_count;
    }

    void LinkLast(Node* fresh) {
        fresh->prev = m_last;
        fresh->next = nullptr;
        if (m_last)
            m_last->next = fresh;
        else
            m_first = fresh;
        m_last = fresh;
        ++m_count;
    }

    unsigned m_count;
    Node* m_first;
    Node* m_last;
};

template <class T> class CRntSortedDList : public CRntDList<T> {
public:
    typedef typename CRntDList<T>::Node Node;

    // Takes ownership of the predicate.
    explicit CRntSortedDList(IBinaryPredicateFunctor<T>* predicate) : m_predicate(predicate) {}
    ~CRntSortedDList() override { delete m_predicate; }

    void PushFront(const T&) override {}
    void PushBack(const T&) override {}
    void InsertBefore(const T&, Node*) override {}
    void InsertAfter(const T&, Node*) override {}

    // Places value before the first element that value does not come after,
    // so among equal elements the newest stands first.
    void Insert(const T& value) {
        Node* fresh = this->NewNode(value);
        if (!fresh)
            return;
        for (Node* node = this->m_first; node; node = node->next) {
            if (!m_predicate || !(*m_predicate)(node->value, value)) {
                this->LinkBefore(fresh, node);
                return;
            }
        }
        this->LinkLast(fresh);
    }

private:
    IBinaryPredicateFunctor<T>* m_predicate;
};
