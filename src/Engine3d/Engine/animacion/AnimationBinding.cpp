// Animation binding (see AnimationBinding.h).
#include "Engine3d/Engine/animacion/AnimationBinding.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/animacion/Animacion.h"

#include <cstring>

namespace {
// Two null names count as equal, while a null and a real name do not.
bool SameName(const char* a, const char* b) {
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

CNodo3D* NextNamed(CNodo3D* after, const char* name) {
    return after ? after->FindNode(name, false) : nullptr;
}
} // namespace

// Moves tracks without channels behind those that have some, keeping the order of the latter. Node
// ids in the scene double as track indices, so they are swapped along with the tracks. With tracks
// A, empty, B, tracks 1 and 2 trade places, node 2 becomes 1 and node 1 becomes 2.
void CompactAnimationTracks(CEscena* s) {
    CAnimacion* a = s ? s->animation : nullptr;
    if (!a)
        return;
    for (int i = 0; i < a->TrackCount(); ++i) {
        if (a->GetTrack(i)->GetChannelMask() != 0)
            continue;
        int j = i + 1;
        while (j < a->TrackCount() && a->GetTrack(j)->GetChannelMask() == 0)
            ++j;
        // Everything from i onwards is empty, so nothing is left to move forward.
        if (j >= a->TrackCount())
            break;
        a->SwapTracks(i, j);
        // Both looked up before either changes; a track without a node moves alone.
        CNodo3D* ni = s->FindNodeById(i);
        CNodo3D* nj = s->FindNodeById(j);
        if (ni)
            ni->id = j;
        if (nj)
            nj->id = i;
    }
    a->TrimTracks();
}

bool SetAnimationRootOffset(CEscena* m, CEscena* s, const char* name) {
    if (!name || !m || !s)
        return false;
    CNodo3D* p = m->FindNode(name);
    CNodo3D* q = s->FindNode(name);
    CAnimacion* a = s->animation;
    // With no node of that name in s, the animation is only marked as morph, and this counts as
    // success without any offset.
    if (!q) {
        if (!a)
            return false;
        a->morph = 1;
        return true;
    }
    // The node's id is used directly as the track index, without going through nodeMap.
    CAnimNodo* track = a && q->id >= 0 ? a->GetTrack(q->id) : nullptr;
    if (!p || !track)
        return false;
    // The node's own position stands in when the track cannot give both position and rotation at
    // its first frame.
    V3D reference = q->position;
    V3D sampled;
    V4D rotation;
    if (track->SamplePosRot(&sampled, &rotation, track->firstFrame, 0.0f))
        reference = sampled;
    // The loader moved the scene root's file position into the scene and
    // zeroed the node; the animation lines up with that bind placement, so a
    // playing animation leaves the model where its still pose stands.
    V3D bind = p->position;
    if (p->flags & NODO_SCENE_ROOT)
        bind = bind + m->rootOffset;
    // A bind position of (0, 5, 0) and a reference of (0, 2, 0) give an offset of (0, 3, 0).
    a->rootOffset = bind - reference;
    track->TranslatePositions(a->rootOffset);
    return true;
}

void BuildAnimationNodeMap(CEscena* m, CEscena* s) {
    CAnimacion* a = s ? s->animation : nullptr;
    if (!m || !a)
        return;
    // The map needs the highest id plus one entries. A node with id -1 adds nothing here and is
    // skipped when the map is filled.
    int count = 0;
    for (CNodo3D* n = m->first; n; n = n->next)
        if (n->id + 1 > count)
            count = n->id + 1;
    a->nodeMap.assign(size_t(count), 0);
    for (CNodo3D* n = m->first; n; n = n->next) {
        const char* name = n->GetName();
        CNodo3D* c = s->FindNode(name);
        while (c) {
            bool nParent = n->parent != nullptr, cParent = c->parent != nullptr;
            // A node without a parent never binds to one that has a parent, even if this leaves it
            // without a track.
            if (nParent != cParent) {
                c = NextNamed(c, name);
                continue;
            }
            // A differing parent name only rules out a candidate while another of the same name
            // follows. The last one is accepted anyway, so a lone match under a renamed parent
            // still binds.
            if (nParent && !SameName(n->parent->GetName(), c->parent->GetName())) {
                if (CNodo3D* other = NextNamed(c, name)) {
                    c = other;
                    continue;
                }
            }
            break;
        }
        // Stores index plus one, as GetNodeTrack expects, or 0 when no node matched or its id has
        // no track.
        if (n->id >= 0)
            a->nodeMap[size_t(n->id)] = uint16_t(c && a->GetTrack(c->id) ? c->id + 1 : 0);
    }
}
