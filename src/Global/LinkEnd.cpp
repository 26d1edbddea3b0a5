// Two-way link ends.
#include "Global/LinkEnd.h"

// Pairs two ends by mutual pointers; Connect runs Disconnect on both sides first, and linking an
// end to itself only unlinks it.
void LinkEnd::Connect(LinkEnd* other) {
    Disconnect();
    if (!other || other == this)
        return;
    other->Disconnect();
    m_partner = other;
    other->m_partner = this;
}

LinkEnd* LinkEnd::Disconnect() {
    LinkEnd* partner = m_partner;
    if (partner)
        partner->m_partner = nullptr;
    m_partner = nullptr;
    return partner;
}
