// LinkEnd: one end of a two-way link between two objects.
//
// Each end holds an untyped owner value and a pointer to the partner end.
// Connecting releases both ends' old partners first, so a link is always
// mutual. An end that is destroyed unlinks itself, so its partner never
// holds a dangling end.
#pragma once

class LinkEnd {
public:
    LinkEnd() : m_owner(nullptr), m_partner(nullptr) {}
    ~LinkEnd() { Disconnect(); }
    LinkEnd(const LinkEnd&) = delete;
    LinkEnd& operator=(const LinkEnd&) = delete;

    void SetOwner(void* owner) { m_owner = owner; }
    void* GetOwner() const { return m_owner; }

    // Links this end with other (null only unlinks).
    void Connect(LinkEnd* other);
    // The partner's owner value, null when unlinked.
    void* GetPartnerOwner() const { return m_partner ? m_partner->m_owner : nullptr; }
    LinkEnd* GetPartner() const { return m_partner; }
    // Clears both ends of the link; returns the former partner.
    LinkEnd* Disconnect();

private:
    void* m_owner;
    LinkEnd* m_partner;
};
