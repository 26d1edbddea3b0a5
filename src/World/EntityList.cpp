// Minimal entity list (see EntityList.h).
#include "World/EntityList.h"

#include "Entities/Entity.h"

cEntityList::cEntityList(const char* name) : m_name(name), m_count(0) {
    m_members.InitHead(this);
}

cEntityList::~cEntityList() {
    // Members leave the list; their counter pointer goes with it.
    while (m_members.IsLinked()) {
        cEntity* e = static_cast<cEntity*>(m_members.next->element);
        e->SetEntityList("");
    }
}
