/*
 * Runs one model through the life of an effect: Init loads it hidden, Begin shows it at the
 * origin, UpdateFrame follows a linked node and advances the animation, End hides it and Release
 * frees it. Text commands change this state through SetParam. The dynamic variant adds a table of
 * slots whose matrices are copied to the model's skin matrices: InitNodes sizes the table, AddNode
 * fills it in order, and later commands or per-frame links move single slots.
 */
#include "Fx/Engine/Effects/EffectModel.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "World/EffectTargets.h"

#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

float Clamp01(float x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

bool HasAnimatedMaterial(const CModeloHandle* model) {
    return model && model->HasModelFX(MODELFX_ANIMMAT);
}

// The model and node index an "Entity#Node" text names; false (nothing
// written) when either is missing.
bool FindEntityNode(const char* text, char* entity, size_t entitySize, int* node) {
    // Resolving into a local first keeps the caller's earlier entity and node intact when the
    // look-up fails.
    NodeRef ref;
    if (!ResolveNodeRef(text, &ref))
        return false;
    std::snprintf(entity, entitySize, "%s", ref.entity);
    *node = ref.index;
    return true;
}

} // namespace

CEffectModel::CEffectModel() = default;

CEffectModel::~CEffectModel() {
    CEffectModel::Release();
}

bool CEffectModel::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = kEffectForever;
    char name[128] = "";
    if (Pool)
        std::sscanf(Pool->InitText.c_str(), "%127s", name);
    // Frees the model of an earlier Init, which the new pointer would otherwise leak.
    Release();
    model = new CModeloHandle;
    model->Load(name);
    model->Hide();
    // The target is built on this very model pointer, so the two are replaced together.
    target.reset(new CModelHandleFXTarget(model));
    return true;
}

// Needs the model from Init. Speed, link, placement and control are reset here so that nothing
// from the previous run carries over.
bool CEffectModel::Begin(const char* params) {
    LifeTime = kEffectForever;
    animSpeed = 1.0f;
    linked = false;
    linkedEntity[0] = 0;
    linkedNode = -1;
    model->Show();
    model->SetPlacement(V3D(), V3D());
    control.Reset();
    if (HasAnimatedMaterial(model)) {
        control.SetKind(8);
        control.SetConstant(0);
    }
    return CEffectBase::Begin(params);
}

bool CEffectModel::UpdateFrame(float dt) {
    if (linked) {
        // The entity is looked up by name each frame instead of being held by pointer, so its
        // deletion is noticed here and reported as false.
        cEntity* entity = FindLiveEntity(linkedEntity);
        if (!entity)
            return false;
        M4D m;
        // When the node gives no matrix, the model stays where it was last placed.
        if (NodeWorldMatrix(entity->GetModelHandle(), linkedNode, &m))
            model->SetPlacement(m.GetTranslation(), m.GetEuler());
    }
    model->UpdateAnimation(animSpeed * dt);
    control.Update(dt, target.get());
    // The material runs from 0 to 1 over the life: at 1 second of a 4 second life it gets 0.25. A
    // life of zero or less gives 1.
    if (HasAnimatedMaterial(model))
        model->SetAnimMat(true, LifeTime > 0 ? Clamp01(FrameTime / LifeTime) : 1.0f);
    return true;
}

bool CEffectModel::End() {
    control.Finish(target.get());
    model->Hide();
    return CEffectBase::End();
}

// Unknown or malformed commands are ignored and still return true; false comes only from a
// LinkToNode whose entity or node can't be resolved.
bool CEffectModel::SetParam(const char* command) {
    if (!command || !model)
        return true;
    // The control sees each command before the branches below, whether or not one of them handles
    // it.
    control.SetParam(command, target.get());
    size_t wl = 0;
    const char* arg = nullptr;
    SplitEffectCommand(command, &wl, &arg);
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    V3D v;
    // Handled ahead of the argument check because it takes none.
    if (is("Birth")) {
        model->Show();
        model->SetPlacement(V3D(), V3D());
        return true;
    }
    if (!arg)
        return true;
    if (is("MatrixTranslation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            model->SetPosition(v);
    } else if (is("MatrixEuler")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            model->SetRotation(v);
    } else if (is("LinkToNode")) {
        if (!FindEntityNode(arg, linkedEntity, sizeof(linkedEntity), &linkedNode))
            return false;
        linked = true;
    } else if (is("LifeTime")) {
        float seconds = 0;
        // The new life counts from now: "3" given at frame time 2 ends the effect's life at 5.
        if (std::sscanf(arg, "%f", &seconds) == 1)
            LifeTime = FrameTime + seconds;
    } else if (is("SetAnim")) {
        char file[128] = "";
        int loop = 0;
        // The loop flag is optional: with the file name alone one match is enough and loop stays
        // 0.
        if (std::sscanf(arg, "%127s %d", file, &loop) >= 1) {
            const int index = model->AddAnimation(file);
            if (index >= 0)
                model->SetAnimationLoop(index, loop > 0);
        }
    } else if (is("PlayAnim")) {
        char name[128] = "";
        if (std::sscanf(arg, "%127s", name) == 1) {
            // The channel is cleared first, so a missing name leaves it still.
            model->StopAnimation(0);
            const int index = model->FindAnimation(name);
            if (index >= 0)
                model->PlayAnimation(index, 0);
        }
    } else if (is("AnimSpeed")) {
        std::sscanf(arg, "%f", &animSpeed);
    }
    return true;
}

// Can be called repeatedly: the null model left by the first call makes the next one return at
// once. The model is unloaded before its handle is deleted.
void CEffectModel::Release() {
    if (!model)
        return;
    model->Hide();
    model->Release(false);
    model->Unload();
    delete model;
    model = nullptr;
    target.reset();
}

// ---- the dynamic model ----

bool CEffectDynamicModel::Init() {
    // The base replaces the model, so slots that mirrored the old one are dropped.
    const bool ok = CEffectModel::Init();
    added = 0;
    slots.clear();
    return ok;
}

void CEffectDynamicModel::FreeSlots() {
    slots.clear();
    added = 0;
    if (model)
        model->FreeSkinMatrices();
}

// The pointer leads into the slot table and is invalid once InitNodes or ResetNodes has changed
// it.
const M4D* CEffectDynamicModel::GetSlotMatrix(int slot) const {
    return slot >= 0 && slot < int(slots.size()) ? &slots[size_t(slot)].matrix : nullptr;
}

const char* CEffectDynamicModel::GetSlotEntity(int slot) const {
    return slot >= 0 && slot < int(slots.size()) ? slots[size_t(slot)].entity.c_str() : "";
}

// The slot must already be checked against the table, as it is indexed directly. Changes go
// through here to keep the effect's copy and the model's skin matrix equal.
void CEffectDynamicModel::SetSlotMatrix(int slot, const M4D& m) {
    slots[size_t(slot)].matrix = m;
    // A model without driven matrices (none loaded) keeps only the effect's copy.
    if (model->GetModel())
        model->SetSkinMatrix(slot, m);
}

bool CEffectDynamicModel::UpdateFrame(float dt) {
    if (!CEffectModel::UpdateFrame(dt))
        return false;
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        if (s.entity.empty())
            continue;
        // Losing this entity ends just the slot's link, whereas losing the entity the whole model
        // is linked to makes the update return false.
        cEntity* entity = FindLiveEntity(s.entity.c_str());
        if (!entity) {
            // The node keeps the last matrix it was given.
            s.entity.clear();
            s.node = -1;
            continue;
        }
        M4D m;
        if (NodeWorldMatrix(entity->GetModelHandle(), s.node, &m))
            SetSlotMatrix(int(i), m);
    }
    return true;
}

bool CEffectDynamicModel::End() {
    if (!slots.empty() || added)
        FreeSlots();
    return CEffectModel::End();
}

bool CEffectDynamicModel::SlotFromText(const char* text, int* slot) const {
    // Reading stops at the comma, so "2,(1,0,0)" gives slot 2.
    if (std::sscanf(text, "%d", slot) != 1)
        return false;
    // Slots past the count asked for are refused.
    return *slot >= 0 && *slot < int(slots.size());
}

bool CEffectDynamicModel::SetParam(const char* command) {
    if (!CEffectModel::SetParam(command))
        return false;
    size_t wl = 0;
    const char* arg = nullptr;
    if (!command || !model || !SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    int slot = -1;
    V3D v;
    if (is("InitNodes")) {
        int count = 0;
        if (std::sscanf(arg, "%d", &count) == 1 && count >= 0) {
            // Starts the table afresh: a count of 4 gives four unlinked slots, and the next
            // AddNode fills slot 0 again.
            model->AllocSkinMatrices(count);
            added = 0;
            slots.assign(size_t(count), Slot());
        }
    } else if (is("ResetNodes")) {
        FreeSlots();
    } else if (is("AddNode")) {
        // Nodes beyond the count asked for are refused.
        if (added >= int(slots.size()))
            return true;
        // A node that is missing or gives no matrix uses up no slot, so slot numbers follow the
        // order of the successful calls.
        const int node = model->FindNode(arg);
        M4D m;
        if (node < 0 || !model->GetNodeMatrix(&m, node, nullptr))
            return true;
        const int bound = model->AddSkinNode(arg);
        if (bound >= 0)
            model->SetSkinIndex(bound);
        SetSlotMatrix(added, m);
        ++added;
    } else if (is("NodeMatrixTranslation")) {
        // "%*d" skips the slot number without counting it, so 3 means that all three coordinates
        // were read.
        if (SlotFromText(arg, &slot) && std::sscanf(arg, "%*d,(%f,%f,%f)", &v.x, &v.y, &v.z) == 3) {
            if (const M4D* at = GetSlotMatrix(slot)) {
                // Working on a copy of the slot's matrix keeps its rotation while the position
                // changes.
                M4D m = *at;
                m.SetTranslation(v);
                SetSlotMatrix(slot, m);
            }
        }
    } else if (is("NodeMatrixEuler")) {
        if (SlotFromText(arg, &slot) && std::sscanf(arg, "%*d,(%f,%f,%f)", &v.x, &v.y, &v.z) == 3) {
            if (const M4D* at = GetSlotMatrix(slot)) {
                M4D m;
                M4DFromEuler(&m, v);
                // The matrix is rebuilt from the angles alone, so the old position has to be
                // carried over.
                m.SetTranslation(at->GetTranslation());
                SetSlotMatrix(slot, m);
            }
        }
    } else if (is("NodeLinkToNode")) {
        const char* comma = std::strchr(arg, ',');
        if (comma && SlotFromText(arg, &slot)) {
            char entity[128] = "";
            int node = -1;
            // The reference starts after the comma, as in "1,Lamp#Bulb". If it can't be resolved,
            // the slot keeps the link it had.
            if (FindEntityNode(comma + 1, entity, sizeof(entity), &node)) {
                slots[size_t(slot)].entity = entity;
                slots[size_t(slot)].node = node;
            }
        }
    } else if (is("NodeUnlink")) {
        if (SlotFromText(arg, &slot)) {
            // An empty name marks a slot as unlinked, and UpdateFrame then skips it; its matrix
            // stays as last set.
            slots[size_t(slot)].entity.clear();
            slots[size_t(slot)].node = -1;
        }
    }
    return true;
}

// The answer needs room for 256 characters. The base answers first, and its text is replaced only
// for a valid slot and one of the two matrix queries.
bool CEffectDynamicModel::GetParam(const char* query, char* answer) {
    CEffectModel::GetParam(query, answer);
    size_t wl = 0;
    const char* arg = nullptr;
    if (!query || !answer || !SplitEffectCommand(query, &wl, &arg) || !arg)
        return true;
    int slot = -1;
    const M4D* m = SlotFromText(arg, &slot) ? GetSlotMatrix(slot) : nullptr;
    if (!m)
        return true;
    V3D v;
    if (EffectCommandIs(query, wl, "NodeMatrixTranslation"))
        v = m->GetTranslation();
    else if (EffectCommandIs(query, wl, "NodeMatrixEuler"))
        v = m->GetEuler();
    else
        return true;
    std::snprintf(answer, 256, "(%f,%f,%f)", v.x, v.y, v.z);
    return true;
}

} // namespace Effects
