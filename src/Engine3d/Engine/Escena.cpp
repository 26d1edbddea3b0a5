// Scenes: node list, updates and draws over a pose, bounds, scaling and the
// "SCN" chunk.
#include "Engine3d/Engine/Escena.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Fx/Engine/NodeFX.h"
#include "Main/Debug/DebugOutput.h"

#include <cfloat>
#include <cstring>

namespace {

// Keeps a scene as a linked list of reference-counted nodes and walks it to search, count,
// transform, draw, measure and save. Write and Read handle the same fields in the same order,
// materials ahead of nodes, because each node's object is given the material table when it loads.
// UpdateTransforms and Render publish a pose for the length of their walk and follow its node
// table if it has one, else the scene's list. Mesh merging and scaling work on the editable
// meshes, so they belong before BuildDeviceMeshes. The destructor gives up nodes, material
// references, animation and properties.
void ReplaceText(char** field, const char* text) {
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(MEM_ALLOC(n, MEMORY_TYPE_ObjNombre));
        if (copy)
            std::memcpy(copy, text, n);
    }
    MemFree(*field);
    *field = copy;
}

// Takes the four bytes as an integer and copies the bits, so 0x3F800000 becomes 1.0; memcpy does
// this without breaking the aliasing rules.
float ReadFloat(cChunkStream* s) {
    int32_t v = s->ReadInt();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

void ReadFloats(cChunkStream* s, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = ReadFloat(s);
}

// Callers also pass the address of a vector's x with a count of 3, which relies on x, y and z
// lying next to each other.
void WriteFloats(cChunkStream* s, const float* v, int n) {
    for (int i = 0; i < n; ++i)
        s->WriteFloat(v[i]);
}

// Four colour bytes and then the intensity; ReadColour has to keep this order.
void WriteColour(cChunkStream* s, const sColorIntensity& c) {
    s->WriteBytes(c.rgba, 4);
    s->WriteFloat(c.intensity);
}

void ReadColour(cChunkStream* s, sColorIntensity* c) {
    s->ReadBytes(c->rgba, 4);
    c->intensity = ReadFloat(s);
}

void WriteBox(cChunkStream* s, const BBox3D& b) {
    const float v[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
    WriteFloats(s, v, 6);
}

void ReadBox(cChunkStream* s, BBox3D* b) {
    float v[6];
    ReadFloats(s, v, 6);
    b->min = V3D(v[0], v[1], v[2]);
    b->max = V3D(v[3], v[4], v[5]);
}

// Turned inside out, so the first point replaces both ends: with x = 5 the minimum drops from
// FLT_MAX to 5 and the maximum rises from -FLT_MAX to 5.
void ResetBox(BBox3D* b) {
    b->min = V3D(FLT_MAX, FLT_MAX, FLT_MAX);
    b->max = V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// A box still inverted on all three axes received no point. A flat box, with equal ends on an
// axis, is not inverted there and is kept.
void ZeroIfEmpty(BBox3D* b) {
    if (b->min.x > b->max.x && b->min.y > b->max.y && b->min.z > b->max.z)
        *b = BBox3D();
}

// Links the list holds on a node: its predecessor's next (or the head) and
// its successor's prev.
int ListLinks(const CEscena* scene, const CNodo3D* n) {
    // A lone node gives 1 for the head pointer, a node between two others gives 2. PruneNodes
    // compares this with the reference count to see whether anything outside the list holds the
    // node.
    return (n->prev || scene->first == n ? 1 : 0) + (n->next ? 1 : 0);
}

} // namespace

CEscena::CEscena() = default;

// Device objects are invalidated while the nodes still have their objects, and the nodes are
// deleted before the animation.
CEscena::~CEscena() {
    InvalidateNodeObjects();
    ReleaseMaterials(true);
    DeleteAllNodes();
    delete animation;
    delete properties;
    delete collisionMesh;
    MemFree(m_rootNodeName);
    MemFree(m_mainLODSceneName);
}

// The new text is copied before the old one is freed, so passing the scene's current name works.
// Null clears the name.
void CEscena::SetRootNodeName(const char* text) {
    ReplaceText(&m_rootNodeName, text);
}

void CEscena::SetMainLODSceneName(const char* text) {
    ReplaceText(&m_mainLODSceneName, text);
}

void CEscena::AddNode(CNodo3D* node) {
    if (!node)
        return;
    if (!first) {
        // The head pointer counts as a reference and is taken by hand here; for later nodes the
        // linking is left to SetNext and SetPrev.
        node->AddRef();
        first = node;
    } else {
        // There is no tail pointer, so each append walks the list. Nodes stay in the order they
        // were added, which is the order Write saves them in.
        CNodo3D* last = first;
        while (last->next)
            last = last->next;
        last->SetNext(node);
        node->SetPrev(last);
    }
    node->scene = this;
}

// Takes the node out of the list without deleting it; callers here delete it themselves
// afterwards.
void CEscena::RemoveNode(CNodo3D* node) {
    if (!node)
        return;
    if (first == node) {
        // The successor gets the head's reference before the old head loses its own, so neither is
        // without one while the head moves.
        CNodo3D* n = node->next;
        if (n)
            n->AddRef();
        first = n;
        node->DecRef();
    }
    node->scene = nullptr;
    node->Detach();
}

void CEscena::DeleteAllNodes() {
    // Release runs on every node before the first delete, while the whole list can still be
    // reached.
    for (CNodo3D* n = first; n; n = n->next)
        n->Release();
    while (CNodo3D* n = first) {
        RemoveNode(n);
        delete n;
    }
}

void CEscena::PruneNodes(uint32_t typeCode, bool onlyHidden) {
    // Passes repeat until one deletes nothing, because a deleted node may have held the last
    // outside reference to a node already passed, as a child can for its parent.
    bool deleted = true;
    while (deleted) {
        deleted = false;
        CNodo3D* n = first;
        while (n) {
            // Read before the node can be deleted. A node goes when its type matches, no bone uses
            // it and the list's own links are its only references. Here type 0 is compared like
            // any other, unlike in NextNodeOfType.
            CNodo3D* following = n->next;
            // the node's own fields first: the object's type is another block to read
            if ((!onlyHidden || (n->flags & NODO_HIDDEN)) && !(n->flags & NODO_BONE_USED) &&
                n->refCount == ListLinks(this, n) && n->GetObjectType() == typeCode) {
                RemoveNode(n);
                delete n;
                deleted = true;
            }
            n = following;
        }
    }
}

CNodo3D* CEscena::FindNode(const char* name) {
    return first ? first->FindNode(name, true) : nullptr;
}

// With duplicate ids the first node in list order is returned.
CNodo3D* CEscena::FindNodeById(int id) {
    for (CNodo3D* n = first; n; n = n->next)
        if (n->id == id)
            return n;
    return nullptr;
}

// Passing the last result back in continues the search and null starts it at the head; type 0
// matches every node.
CNodo3D* CEscena::NextNodeOfType(CNodo3D* after, uint32_t typeCode) {
    for (CNodo3D* n = after ? after->next : first; n; n = n->next)
        if (typeCode == 0 || n->GetObjectType() == typeCode)
            return n;
    return nullptr;
}

int CEscena::CountNodes() const {
    int count = 0;
    for (CNodo3D* n = first; n; n = n->next)
        ++count;
    return count;
}

int CEscena::CountNodesOfType(uint32_t typeCode) const {
    int count = 0;
    for (CNodo3D* n = first; n; n = n->next)
        if (n->GetObjectType() == typeCode)
            ++count;
    return count;
}

// An editable mesh is one object, while a device mesh is a chain of pieces whose triangles are
// added up.
int CEscena::CountTriangles() const {
    int count = 0;
    for (CNodo3D* n = first; n; n = n->next) {
        if (n->GetObjectType() == OBJ3D_MALLATRI)
            count += static_cast<CMallaTri*>(n->object)->GetTriangleCount();
        else if (n->GetObjectType() == OBJ3D_MALLAD3D)
            for (CMallaD3D* p = static_cast<CMallaD3D*>(n->object); p; p = p->next)
                count += p->triangleCount;
    }
    return count;
}

// Counts nodes, not pieces: for a device mesh the first piece answers for the whole chain.
int CEscena::CountSkinnedMeshes() const {
    int count = 0;
    for (CNodo3D* n = first; n; n = n->next) {
        if (n->GetObjectType() == OBJ3D_MALLATRI && static_cast<CMallaTri*>(n->object)->IsSkinned())
            ++count;
        else if (n->GetObjectType() == OBJ3D_MALLAD3D && static_cast<CMallaD3D*>(n->object)->skinned)
            ++count;
    }
    return count;
}

int CEscena::CountMeshParts() const {
    int count = 0;
    for (CNodo3D* n = first; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_MALLAD3D)
            count += static_cast<CMallaD3D*>(n->object)->CountPieces();
    return count;
}

void CEscena::BuildDeviceMeshes(unsigned options) {
    // Cleared first, so that a rebuild does not keep the answer of an earlier one.
    hasShadowOnlyParts = 0;
    for (CNodo3D* n = first; n; n = n->next) {
        n->BuildMallaD3D(options);
        // Asked after the build, which is the step that can give the node a device mesh. A piece
        // counts when its mask is exactly the shadow pass; one that also draws in another pass
        // does not.
        if (n->GetObjectType() == OBJ3D_MALLAD3D)
            for (CMallaD3D* p = static_cast<CMallaD3D*>(n->object); p; p = p->next)
                if (p->passMask == RENDERPASS_SHADOWS_OPT)
                    hasShadowOnlyParts = 1;
    }
    // Bits are added to those the mask already has, for instance from Read. Hidden and
    // non-rendered nodes add none.
    for (CNodo3D* n = first; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_MALLAD3D && !(n->flags & (NODO_HIDDEN | NODO_NO_RENDER)))
            passMask |= n->passMask;
    if (properties && properties->GetInt("Model", "StaticLighting", 0))
        UpdateStaticLighting(false);
}

void CEscena::MergeMeshes(bool rootOnly, const char* filter) {
    const uint32_t wanted = rootOnly ? NODO_ROOT : NODO_GROUP;
    for (CNodo3D* group = first; group; group = group->next) {
        if (!(group->flags & wanted))
            continue;
        if (group->object)
            return;
        if (filter && (!group->GetName() || !std::strstr(group->GetName(), filter)))
            continue;
        // With the group at identity and left out of the update below, the other nodes' world
        // matrices come out relative to the group, which is the space the merged mesh needs.
        group->world = M4D();
        for (CNodo3D* n = first; n; n = n->next)
            if (n != group)
                n->UpdateTransform(nullptr);
        CMallaTri* merged = nullptr;
        for (CNodo3D* n = first; n; n = n->next) {
            if (n->GetObjectType() != OBJ3D_MALLATRI)
                continue;
            // Climbs the parents, so meshes at any depth below the group are taken and not just
            // its direct children.
            bool below = false;
            for (CNodo3D* a = n->parent; a && !below; a = a->parent)
                below = a == group;
            if (!below)
                continue;
            CMallaTri* mesh = static_cast<CMallaTri*>(n->object);
            // The vertices are moved into the group's space before merging, since the node that
            // carried the transform loses its mesh just below.
            mesh->Transform(n->world);
            if (mesh->GetTriangleCount() > 0) {
                // Created with the first mesh that has triangles, so a group with nothing to merge
                // gets no object.
                if (!merged)
                    merged = new CMallaTri();
                merged->Merge(mesh);
            }
            n->DeleteObject();
            // Marks the emptied node for the prune at the end.
            n->flags |= NODO_HIDDEN;
        }
        if (merged) {
            group->SetObject(merged);
            // The group now has a mesh of its own, so it has to be drawn.
            group->flags &= ~NODO_NO_RENDER;
        }
    }
    // Type 0 with the hidden flag picks the nodes emptied above; those used as bones or still
    // referenced from outside the list stay.
    PruneNodes(0, true);
}

void CEscena::SetAllNodeNumbers(int value) {
    for (CNodo3D* n = first; n; n = n->next)
        n->scratch = value;
}

void CEscena::UpdateTransforms(CModelPose* pose) {
    if (!pose)
        return;
    // The pose is published just for this walk and withdrawn at the end, so nothing later can work
    // on it by accident.
    PublishPose(pose);
    if (!pose->nodeTable) {
        for (CNodo3D* n = first; n; n = n->next)
            n->UpdateTransform(nullptr);
    } else {
        for (int i = 0; i < pose->nodeCount; ++i) {
            CNodoR* e = &pose->nodeTable[i];
            if (!e->node)
                continue;
            // The first unused node ends the walk, so the pose's table has to keep its unused
            // nodes behind the used ones.
            if (e->node->flags & NODO_UNUSED)
                break;
            e->node->UpdateTransform(e);
        }
    }
    PublishPose(nullptr);
}

// Updates the nodes' own transforms with no pose published and no table entry.
void UpdateSceneNodeTransforms(CEscena* scene) {
    for (CNodo3D* n = scene->first; n; n = n->next)
        n->UpdateTransform(nullptr);
}

void CEscena::Render(CModelPose* pose) {
    if (!pose)
        return;
    PublishPose(pose);
    // Read once, so the whole walk draws for one pass even if the global changes meanwhile.
    uint32_t pass = CurrentPassMask;
    if (!pose->nodeTable) {
        for (CNodo3D* n = first; n; n = n->next)
            if (n->passMask & pass)
                n->Render(nullptr);
    } else if (pose->drawList) {
        // The draw list holds indices into the node table and sets the drawing order; an index
        // outside the table is skipped.
        for (int i = 0; i < pose->drawListCount; ++i) {
            int k = pose->drawList[i];
            if (k < 0 || k >= pose->nodeCount)
                continue;
            CNodoR* e = &pose->nodeTable[k];
            if (e->node && (e->node->passMask & pass))
                e->node->Render(e);
        }
    } else {
        // Without a draw list the nodes are drawn in table order.
        for (int i = 0; i < pose->nodeCount; ++i) {
            CNodoR* e = &pose->nodeTable[i];
            if (!e->node || !(e->node->passMask & pass))
                continue;
            if (e->node->flags & NODO_UNUSED)
                break;
            e->node->Render(e);
        }
    }
    PublishPose(nullptr);
}

int CEscena::RestoreNodeObjects() {
    int bytes = 0;
    for (CNodo3D* n = first; n; n = n->next) {
        if (!n->object)
            continue;
        n->object->RestoreDeviceObjects();
        if (n->GetObjectType() != OBJ3D_MALLAD3D)
            continue;
        bytes = 0;
        for (CMallaD3D* p = static_cast<CMallaD3D*>(n->object); p; p = p->next)
            bytes += int((p->vertexBuffer ? p->vertexBuffer->Size() : 0) + (p->indexBuffer ? p->indexBuffer->Size() : 0));
    }
    return bytes;
}

// Lets go of the device side but keeps the objects, so RestoreNodeObjects can bring them back.
void CEscena::InvalidateNodeObjects() {
    for (CNodo3D* n = first; n; n = n->next)
        if (n->object)
            n->object->InvalidateDeviceObjects();
}

void CEscena::PrepareMaterials() {
    for (int i = 0; i < materialCount; ++i)
        if (materials[i])
            materials[i]->Prepare();
}

void CEscena::ReleaseMaterials(bool deleteThem) {
    for (int i = 0; i < materialCount; ++i) {
        CMaterial* m = materials[i];
        if (!m)
            continue;
        // Gives back the reference Read took, before the global list is asked to delete the
        // material. Without deleteThem the material stays in that list.
        --m->refCount;
        if (deleteThem)
            GetGlobalMaterialList().Delete(m);
    }
    MemFree(materials);
    // Emptied together with the count, so a second call finds nothing to release.
    materials = nullptr;
    materialCount = 0;
}

void CEscena::ComputeBounds() {
    ResetBox(&bounds);
    ResetBox(&visibleBounds);
    // each node's transform brought up to date in the walk that takes its
    // box: the order of the updates is UpdateAllTransforms', and no later
    // update changes a node's own world
    for (CNodo3D* n = first; n; n = n->next) {
        n->UpdateTransform(nullptr);
        M4D m;
        BBox3D box;
        // Nodes that give no mesh box add nothing to either total.
        if (!n->GetMeshBounds(&m, &box, 1, nullptr))
            continue;
        // Hidden and non-rendered meshes still widen the full bounds, but not the visible ones.
        bool visible = !(n->flags & (NODO_HIDDEN | NODO_NO_RENDER));
        // TransformCoord, V3DMin and V3DMax written out: eight corners a mesh, out of line they cost twice
        const float* e = m.m;
        auto low = [](V3D* v, const V3D& c) {
            v->Set(v->x < c.x ? v->x : c.x, v->y < c.y ? v->y : c.y, v->z < c.z ? v->z : c.z);
        };
        auto high = [](V3D* v, const V3D& c) {
            v->Set(v->x > c.x ? v->x : c.x, v->y > c.y ? v->y : c.y, v->z > c.z ? v->z : c.z);
        };
        // The three bits of i choose the end on each axis: i = 5 is binary 101 and takes max x,
        // min y and max z. All eight corners are needed, because after a rotation any of them can
        // be the outermost.
        for (int i = 0; i < 8; ++i) {
            const float x = i & 1 ? box.max.x : box.min.x, y = i & 2 ? box.max.y : box.min.y,
                        z = i & 4 ? box.max.z : box.min.z;
            // Row-vector product with w taken as 1, so the translation comes from elements 12 to
            // 14.
            const V3D c(x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
                        x * e[2] + y * e[6] + z * e[10] + e[14]);
            low(&bounds.min, c);
            high(&bounds.max, c);
            if (visible) {
                low(&visibleBounds.min, c);
                high(&visibleBounds.max, c);
            }
        }
    }
    // A scene without meshes ends with default boxes rather than the inverted starting ones.
    ZeroIfEmpty(&bounds);
    ZeroIfEmpty(&visibleBounds);
}

// Scales the source data: node positions, editable meshes, lights and animation. Device meshes,
// bounds and stored world matrices are left alone, so ComputeBounds belongs after it.
void CEscena::Scale(const V3D& s) {
    if (s.x == 1.0f && s.y == 1.0f && s.z == 1.0f)
        return;
    M4D scaling;
    scaling.m[0] = s.x;
    scaling.m[5] = s.y;
    scaling.m[10] = s.z;
    // A light has one range for all directions, so it takes the average: a scale of (2, 2, 5)
    // gives 3, and a range of 10 becomes 30.
    float mean = (s.x + s.y + s.z) / 3.0f;
    for (CNodo3D* n = first; n; n = n->next) {
        n->position = V3D(n->position.x * s.x, n->position.y * s.y, n->position.z * s.z);
        uint32_t type = n->GetObjectType();
        if (type == OBJ3D_MALLATRI) {
            static_cast<CMallaTri*>(n->object)->Transform(scaling);
        } else if (type == OBJ3D_LUZ) {
            CLuz* l = static_cast<CLuz*>(n->object);
            l->localPosition = V3D(l->localPosition.x * s.x, l->localPosition.y * s.y, l->localPosition.z * s.z);
            TransformNormal(&l->localDirection, l->localDirection, scaling);
            l->attenuationStart *= mean;
            l->range *= mean;
        }
    }
    // The animation's positions have to follow, or an animated node would move back to its
    // unscaled place.
    if (animation)
        animation->ScalePositions(s);
}

void CEscena::UpdateStaticLighting(bool) {
    // No static-lighting step in this system.
}

int CEscena::Write(cChunkStream* s, int) {
    s->BeginUnsizedChunk("SCN");
    s->WriteInt(1);
    s->WriteString(m_mainLODSceneName);
    s->WriteString(m_rootNodeName);
    WriteOptionalIni(s, properties);
    WriteColour(s, ambient);
    WriteColour(s, background);
    WriteBox(s, bounds);
    WriteBox(s, visibleBounds);
    WriteFloats(s, &rootOffset.x, 3);
    s->WriteInt(hasShadowOnlyParts ? 1 : 0);
    s->WriteInt(int32_t(passMask));
    s->WriteInt(materialCount);
    for (int i = 0; i < materialCount; ++i)
        materials[i]->Write(s);
    s->WriteInt(1);
    s->WriteInt(CountNodes());
    // Objects get the address of the table and its count, with the node filled in before each
    // Save.
    sChunkContext context = {&materialCount, &materials, nullptr};
    for (CNodo3D* n = first; n; n = n->next) {
        s->WriteInt(n->id);
        s->WriteInt(n->nodeIndex);
        s->WriteInt(n->lodTwinIndex);
        s->WriteInt(int32_t(n->flags));
        s->WriteInt(int32_t(n->passMask));
        s->WriteInt(n->animationMask);
        n->WriteName(s);
        // The parent is stored by name, null for none, and Read links it again through
        // SetParentByName.
        s->WriteString(n->parent ? n->parent->GetName() : nullptr);
        WriteFloats(s, &n->position.x, 3);
        const float r[4] = {n->rotation.x, n->rotation.y, n->rotation.z, n->rotation.w};
        WriteFloats(s, r, 4);
        s->WriteFloat(n->visibility);
        WriteFloats(s, n->world.m, 16);
        WriteFloats(s, n->bindInverse.m, 16);
        const float q[4] = {n->restWorldRotation.x, n->restWorldRotation.y, n->restWorldRotation.z,
                            n->restWorldRotation.w};
        WriteFloats(s, q, 4);
        WriteFloats(s, &n->scale.x, 3);
        WriteOptionalIni(s, n->properties);
        // A flag of 1 is followed by the type code and the object's body, a flag of 0 by nothing.
        // The code comes first because Read must know which class to create.
        if (n->object) {
            s->WriteInt(1);
            s->WriteInt(int32_t(n->object->typeCode));
            context.node = n;
            n->object->Save(s, &context);
        } else {
            s->WriteInt(0);
        }
    }
    if (animation) {
        s->WriteInt(1);
        animation->Write(s);
    } else {
        s->WriteInt(0);
    }
    s->EndChunk("SCN");
    return s->GetStatus();
}

int CEscena::Read(cChunkStream* s, int) {
    char text[256];
    bool isNull = false;
    s->ReadChunkHeader("SCN");
    s->ReadInt();
    // The null flag keeps an absent name apart from an empty one; a failed read leaves the name as
    // it was.
    if (s->ReadStringOrNull(text, sizeof text, &isNull) == 0)
        SetMainLODSceneName(isNull ? nullptr : text);
    if (s->ReadStringOrNull(text, sizeof text, &isNull) == 0)
        SetRootNodeName(isNull ? nullptr : text);
    ReadOptionalIni(s, &properties);
    ReadColour(s, &ambient);
    ReadColour(s, &background);
    ReadBox(s, &bounds);
    ReadBox(s, &visibleBounds);
    ReadFloats(s, &rootOffset.x, 3);
    hasShadowOnlyParts = s->ReadInt() == 1 ? 1 : 0;
    passMask = uint32_t(s->ReadInt());
    int32_t m = s->ReadInt();
    // Checked before the count is used, since a number from a failed read means nothing.
    if (s->GetStatus() != 0)
        return -1;
    if (m < 0) {
        DebugPrintf("ERROR : SCN: material count %d\n", m);
        return s->SetError();
    }
    // The table grows as materials arrive, so a damaged count costs no more
    // memory than the bytes that are really there.
    int capacity = 0;
    // The capacity doubles from 8, so 20 materials take three allocations: 8, 16 and 32. It starts
    // at 0, which fits an empty table, so Read expects a scene without materials.
    for (int i = 0; i < m; ++i) {
        CMaterial* material = new CMaterial();
        if (material->Read(s) != 0) {
            // This material is not in the table yet and has to be deleted here; the earlier ones
            // are, and go with the scene.
            delete material;
            return -1;
        }
        if (materialCount == capacity) {
            capacity = capacity ? capacity * 2 : 8;
            materials = static_cast<CMaterial**>(
                MEM_REALLOC(materials, size_t(capacity) * sizeof(CMaterial*), MEMORY_TYPE_CMaterial));
        }
        // The scene's own reference, given back in ReleaseMaterials.
        ++material->refCount;
        GetGlobalMaterialList().Add(material);
        materials[materialCount++] = material;
    }
    s->ReadInt();
    int32_t count = s->ReadInt();
    if (s->GetStatus() != 0)
        return -1;
    if (count < 0) {
        DebugPrintf("ERROR : SCN: node count %d\n", count);
        return s->SetError();
    }
    sChunkContext context = {&materialCount, &materials, nullptr};
    // The status test ends the loop once the stream fails, so a damaged count does not go on
    // creating nodes.
    for (int i = 0; i < count && s->GetStatus() == 0; ++i) {
        CNodo3D* n = new CNodo3D();
        // Added before its fields are read: from here on the scene owns the node, and an early
        // return leaves it to the destructor.
        AddNode(n);
        n->id = s->ReadInt();
        n->nodeIndex = s->ReadInt();
        n->lodTwinIndex = s->ReadInt();
        n->flags = uint32_t(s->ReadInt());
        n->passMask = uint32_t(s->ReadInt());
        n->animationMask = s->ReadInt();
        n->ReadName(s);
        if (s->ReadStringOrNull(text, sizeof text, &isNull) != 0)
            return -1;
        // An empty parent name means no parent, just like a null one.
        n->SetParentByName(isNull || !text[0] ? nullptr : text);
        ReadFloats(s, &n->position.x, 3);
        float r[4];
        ReadFloats(s, r, 4);
        n->rotation = V4D(r[0], r[1], r[2], r[3]);
        n->visibility = ReadFloat(s);
        ReadFloats(s, n->world.m, 16);
        ReadFloats(s, n->bindInverse.m, 16);
        ReadFloats(s, r, 4);
        n->restWorldRotation = V4D(r[0], r[1], r[2], r[3]);
        ReadFloats(s, &n->scale.x, 3);
        ReadOptionalIni(s, &n->properties);
        // Placed after the flags, twin index and properties are read, because the test and the new
        // effect use the node.
        if ((n->flags & NODO_EFFECT) && n->lodTwinIndex == -1)
            n->nodeEffect = CreateNodeFX(nullptr, n);
        // A failed read also goes to the next round, where the loop's condition ends it and the
        // status test below returns -1.
        if (s->ReadInt() == 0 || s->GetStatus() != 0)
            continue;
        uint32_t type = uint32_t(s->ReadInt());
        if (s->GetStatus() != 0)
            return -1;
        IObjeto3D* obj = nullptr;
        switch (type) {
        case OBJ3D_MALLATRI:
            obj = new CMallaTri();
            break;
        case OBJ3D_CAMARA:
            obj = new CCamara();
            break;
        case OBJ3D_LUZ:
            obj = new CLuz();
            break;
        case OBJ3D_PORTAL:
            obj = new CPortal();
            break;
        case OBJ3D_MALLAD3D:
            obj = new CMallaD3D();
            break;
        case OBJ3D_CLOTH:
            // The cloth saves nothing: the node comes back without its object.
            continue;
        default:
            // Any other code has a body of unknown size that cannot be skipped.
            DebugPrintf("ERROR : SCN: node '%s' has an object of unknown type 0x%08X\n",
                        n->GetName() ? n->GetName() : "", type);
            return s->SetError();
        }
        // Attached before loading, so an object whose load fails already belongs to its node.
        n->SetObject(obj);
        context.node = n;
        obj->Load(s, &context);
    }
    if (s->GetStatus() != 0)
        return -1;
    if (s->ReadInt() == 1) {
        animation = new CAnimacion();
        // the name part without the extension, as the text reader names it
        char name[PATH_PART_SIZE];
        // A scene named "Models/Wolf/Run.m3d" names its animation "Run"; a scene without a name
        // passes an empty path.
        SplitPath(GetName() ? GetName() : "", nullptr, nullptr, name, nullptr);
        animation->SetName(name);
        animation->Read(s);
    }
    return s->GetStatus();
}
