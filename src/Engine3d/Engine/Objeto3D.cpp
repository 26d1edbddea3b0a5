// Node objects and their counted node links.
#include "Engine3d/Engine/Objeto3D.h"

#include "Engine3d/Engine/Nodo3D.h"

// Swaps a counted link so that relinking the same node cannot drop its count to 0; passing null
// only releases the old node.
void SetCountedNode(CNodo3D** link, CNodo3D* node) {
    if (node)
        node->AddRef();
    CNodo3D* old = *link;
    *link = node;
    if (old && old->DecRef() == 0)
        delete old;
}

CObjBase3D::~CObjBase3D() {
    SetCountedNode(&m_node, nullptr);
}

void CObjBase3D::SetNode(CNodo3D* node) {
    SetCountedNode(&m_node, node);
}
