// Body pieces and the ragdoll hand-over of living entities.
//
// A piece is a model node "XT_Piece_NN"; the entity keeps the names of the
// pieces still attached ("_Piece_NN") and launching one hides its node and
// hands its world placement to "BodyPieces.OnPieceLaunched", which makes the
// flying part. The action controller's ragdoll is built when the entity is
// switched on (or when its class is set, without deferral) and follows the
// entity's active state.
#include "Entities/WithLifeEntity.h"

#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <strings.h>

namespace {

// Pads to two digits: 7 gives "_Piece_07", 12 gives "_Piece_12" and 100 gives "_Piece_100". The
// names must match the model's nodes once NodeName has put "XT" in front.
std::string PieceName(int index) {
    char text[32];
    std::snprintf(text, sizeof(text), index < 10 ? "_Piece_0%i" : "_Piece_%i", index);
    return text;
}

std::string NodeName(const std::string& piece) {
    return "XT" + piece;
}

} // namespace

bool cWithLifeEntity::HasBodyPiece(const char* piece) const {
    for (const std::string& p : m_bodyPieces)
        if (!strcasecmp(p.c_str(), piece))
            return true;
    return false;
}

void cWithLifeEntity::SetupBodyPieces(bool ignoreVisibility) {
    SetupBodyPiecesRange(ignoreVisibility, 0, 0x7FFFFFFF);
}

// Piece numbers must run without gaps from first: the scan ends at the first missing node, so a
// model with 00, 01 and 03 yields two pieces. A disabled node is only skipped and the scan goes
// on.
void cWithLifeEntity::SetupBodyPiecesRange(bool ignoreVisibility, int first, int last) {
    // The counter is wider than int because last may be 0x7FFFFFFF, where an int would overflow
    // before the condition could fail.
    for (long long i = first; i <= last; ++i) {
        const std::string piece = PieceName(int(i));
        const std::string node = NodeName(piece);
        if (GetModel().FindNode(node.c_str()) < 0)
            return;
        if (!ignoreVisibility && IsExtNodeDisabled(node.c_str()))
            continue;
        if (!HasBodyPiece(piece.c_str()))
            m_bodyPieces.push_back(piece);
    }
}

// Lists launched pieces again if their nodes qualify, but does not make any node visible;
// AddBodyPiece does that for a single piece.
void cWithLifeEntity::ResetBodyPieces(bool all) {
    m_bodyPieces.clear();
    SetupBodyPiecesRange(all, 0, 99);
}

void cWithLifeEntity::AddBodyPiece(int index) {
    const std::string piece = PieceName(index);
    const std::string node = NodeName(piece);
    if (GetModel().FindNode(node.c_str()) < 0)
        return;
    if (!HasBodyPiece(piece.c_str()))
        m_bodyPieces.push_back(piece);
    SetNodeVisibleByName(node.c_str(), true);
}

// Leaves m_bodyPieces alone, so each caller must remove the name itself. False means the node is
// missing; a script function that can't be set still gives true, with the node hidden.
bool cWithLifeEntity::LaunchPiece(const std::string& piece, const V3D& direction) {
    const std::string node = NodeName(piece);
    const int index = GetModel().FindNode(node.c_str());
    if (index < 0)
        return false;
    SetNodeVisibleByName(node.c_str(), false);
    M4D m;
    if (!GetModel().GetNodeMatrix(&m, index, nullptr))
        m = M4D();
    const V3D position = m.GetTranslation();
    const V3D rotation = m.GetEuler();
    const std::string scriptName = std::string(GetActClassName()) + piece;
    cPy_Function f;
    if (f.SetFunc("BodyPieces.OnPieceLaunched")) {
        f.PushString(GetName());
        f.PushString(scriptName.c_str());
        // The script receives eleven arguments: the two names, then x, y, z of position, rotation
        // and direction in this order.
        for (const V3D* v : {&position, &rotation, &direction}) {
            f.PushFloat(v->x);
            f.PushFloat(v->y);
            f.PushFloat(v->z);
        }
        f.Call(false);
    }
    return true;
}

void cWithLifeEntity::LaunchRandomBodyPiece(const V3D& direction) {
    if (m_bodyPieces.empty())
        return;
    auto it = m_bodyPieces.begin();
    // The cast to unsigned keeps the remainder from being negative, and the test for an empty list
    // above prevents a division by zero.
    std::advance(it, unsigned(Rand()) % m_bodyPieces.size());
    // Copied because the erase destroys the string. The piece leaves the list even if its node
    // then proves missing or hidden and nothing is launched.
    const std::string piece = *it;
    m_bodyPieces.erase(it);
    const std::string node = NodeName(piece);
    if (GetModel().FindNode(node.c_str()) < 0 || !IsNodeVisibleByName(node.c_str()))
        return;
    LaunchPiece(piece, direction);
}

void cWithLifeEntity::LaunchBodyPieceId(int index, const V3D& direction) {
    const std::string wanted = PieceName(index);
    for (auto it = m_bodyPieces.begin(); it != m_bodyPieces.end(); ++it)
        if (!strcasecmp(it->c_str(), wanted.c_str())) {
            const std::string piece = *it;
            m_bodyPieces.erase(it);
            LaunchPiece(piece, direction);
            // The erase has invalidated the iterator, so the loop must not continue.
            return;
        }
}

void cWithLifeEntity::LaunchAllBodyPieces(const V3D& direction) {
    for (const std::string& piece : m_bodyPieces) {
        V3D d;
        for (int k = 0; k < 3; ++k) {
            const float base = direction[k];
            // Uniform between -base/2 and base/2, so each component lands between 0 and 2 * base.
            const float r = -base * 0.5f + base * float(Rand() & 0x7FFF) * (1.0f / 32767.0f);
            // With a base of 10, the lowest draw gives r = -5 and a component of 0, the highest r
            // = 5 and 20. A negative base keeps its sign, and each piece draws its own direction.
            d[k] = base + 2.0f * r;
        }
        LaunchPiece(piece, d);
    }
    m_bodyPieces.clear();
}

// Ragdoll hand-over.

bool cWithLifeEntity::NeedsRagdoll() const {
    // Reads m_actCtrl without a test, so a controller must exist once the class has a ragdoll;
    // SetActive checks for it before calling.
    const cActClass* c = GetActClass();
    return c && c->hasRagdoll && c->CreateRagDollParts && !m_actCtrl->ragdollBuilt;
}

void cWithLifeEntity::CreateRagdoll(bool callScript) {
    if (!NeedsRagdoll())
        return;
    DebugPrintf("Entity %s of type %s creating ragdoll...\n", GetName(), GetActClassName());
    m_actCtrl->StartRagdoll();
    if (callScript)
        CallOnCreateRagDoll();
    // While SetActive is switching the entity on, the base class has not been told yet, so this
    // turns the ragdoll off for a moment and SetActive turns it on afterwards.
    if (!IsActive())
        m_actCtrl->ragdollActive = false;
}

void cWithLifeEntity::CallOnCreateRagDoll() {
    const cActClass* c = GetActClass();
    if (!c || !c->OnCreateRagDoll.IsSet())
        return;
    cPy_Function f;
    if (f.SetFunc(std::string(c->OnCreateRagDoll.GetName()).c_str())) {
        f.PushString(GetName());
        f.Call(false);
    }
}

void cWithLifeEntity::SetActive(bool active) {
    const bool changed = IsActive() != active;
    bool advance = false;
    if (changed && active && m_actCtrl) {
        CreateRagdoll(true);
        advance = true;
    }
    // When switching off, the flag is left alone if the ragdoll still has to be built.
    if (changed && m_actCtrl && (active || !NeedsRagdoll()))
        m_actCtrl->ragdollActive = active;
    m_arrow.SetActive(active);
    cObjEntity::SetActive(active);
    // Runs only on a real change to active, and after the base class has the new state.
    if (advance && m_actCtrl)
        m_actCtrl->Update(0.005f);
}

void cWithLifeEntity::ForcePush(const char* a, float x, float y, float z, const char* b) {
    // Declared outside the branches because f may point to it until the call at the end. The
    // entity's own hook wins over that of its class.
    cPy_Function classHook;
    cPy_Function* f = nullptr;
    if (m_onForcePush.IsSet()) {
        f = &m_onForcePush;
    } else if (const cActClass* c = GetActClass()) {
        if (c->OnForcePush.IsSet() && classHook.SetFunc(std::string(c->OnForcePush.GetName()).c_str()))
            f = &classHook;
    }
    if (!f)
        return;
    f->PushString(a);
    f->PushFloat(x);
    f->PushFloat(y);
    f->PushFloat(z);
    f->PushString(b);
    f->Call(false);
}
