// The mechanical monster's pieces: the level's telekinesis object list it
// pulls from, the held list (its group), and the pull, wait, throw and drop.
#include "AI/Specific/AIMechanicalM.h"

#include "AI/Generic/AICharStChaseDoAction.h"
#include "Actions/ActCtrl.h"
#include "Entities/SteeringEntMechanicalM.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// The float height of a pulled piece: 75 to 250 above the boss.
V3D PieceOffset() {
    // The mask keeps fifteen bits, so the fraction runs from 0 to 1 with both ends included. A
    // draw of 16384 gives a height of about 162.5.
    return V3D(0.0f, 75.0f + 175.0f * (float(Rand() & 0x7FFF) / 32767.0f), 0.0f);
}

// Checks the type hash before the static cast, so null and entities of another type both come back
// as null. Callers test the result.
CSteeringEntMechanicalM* AsPiece(cEntity* e) {
    return e && e->IsTypeHash(EntityType::SteeringEntMechanicalM) ? static_cast<CSteeringEntMechanicalM*>(e) : nullptr;
}

} // namespace

void AIInsertTelekObjMech(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (e && e->IsTypeHash(EntityType::SteeringEntMechanicalM))
        InsertSteeringEntMechanicalM(e);
}

void AIRemoveTelekObj(cEntity* piece) {
    RemoveSteeringEntMechanicalM(piece);
}

bool cAIMechanicalM::IsAnyHeldPieceAtBoss() const {
    for (auto* node = GetGroup().GetFirst(); node; node = node->next)
        if (CSteeringEntMechanicalM* p = AsPiece(node->value))
            if (p->IsNear())
                return true;
    return false;
}

// Once each held piece is near, bPiecesArrived latches the answer until StartMagnetAttack clears
// it. The early exits also answer true, with nothing to wait for, but do not set the latch.
bool cAIMechanicalM::ArePiecesReady() {
    if (iForcedCloseAttack >= 0 || bPiecesArrived || iPhase == 0 || playerNotCovering || HeldPieces().IsEmpty())
        return true;
    for (auto* node = HeldPieces().GetFirst(); node; node = node->next) {
        CSteeringEntMechanicalM* p = AsPiece(node->value);
        if (p && !p->IsNear())
            return false;
    }
    bPiecesArrived = true;
    return true;
}

// Walks the level list once as a ring from a random node, so the same pieces are not favoured on
// each pull. With five listed and a skip of 3, the visiting order is 3, 4, 0, 1, 2. The result is
// the whole held count, not the number added by this call.
int cAIMechanicalM::MagnetObjectsInRange(float distance) {
    CRntDList<cEntity*>& listed = SteeringEntMechanicalMList();
    const unsigned count = listed.GetCount();
    if (count == 0)
        return 0;
    const float limitValue = GetEnemyParam("MaxNumObjToMagnet");
    // A parameter below 1, or NaN, fails the comparison and gives 0, so nothing is pulled. Testing
    // first also keeps a negative float out of the unsigned conversion.
    const unsigned limit = limitValue >= 1.0f ? unsigned(limitValue) : 0u;
    cEntity* self = GetEntity();
    V3D at;
    if (self)
        self->GetPosition(&at);
    auto* node = listed.GetFirst();
    for (unsigned skip = unsigned(Rand()) % count; skip > 0 && node; --skip)
        node = node->next;
    // Both sides of the range test are squared, which saves a square root. A piece at exactly the
    // given distance is out of range.
    const float reach = distance * distance;
    for (unsigned visited = 0; visited < count && node; ++visited) {
        if (HeldPieces().GetCount() >= limit)
            break;
        V3D p;
        node->value->GetPosition(&p);
        const V3D d = p - at;
        if (d.x * d.x + d.y * d.y + d.z * d.z < reach)
            HeldPieces().PushBack(node->value);
        node = node->next ? node->next : listed.GetFirst();
    }
    return int(HeldPieces().GetCount());
}

void cAIMechanicalM::StartMagnetAttack() {
    bPiecesFound = false;
    WriteRow("AttackMagnet", 100000.0f, true);
    for (auto* node = HeldPieces().GetFirst(); node; node = node->next) {
        CSteeringEntMechanicalM* p = AsPiece(node->value);
        if (!p)
            continue;
        p->Activate(true, this, PieceOffset());
        cPy_Function f;
        if (f.SetFunc("MechanicalM.OnMagnetObject")) {
            f.PushObject(GetEntity());
            f.PushObject(p);
            f.Call(false);
        }
    }
    // Makes ArePiecesReady look at the pieces again, since they have just been told to move.
    bPiecesArrived = false;
    bMagnetDone = true;
}

void cAIMechanicalM::ThrowObjects(cAICharStChaseDoActionEnt* state) {
    // Remainders 0, 1 and 2 give 3, 4 and 5 throws. The loop stops sooner when the held list runs
    // out.
    const int count = int(Rand() % 3) + 3;
    cEntity* target = nullptr;
    if (state) {
        stChaseDoActionParams record;
        state->GetParams(&record);
        target = record.pTarget;
    }
    for (int thrown = 0; thrown < count && !HeldPieces().IsEmpty(); ++thrown) {
        cEntity* piece = HeldPieces().GetFirst()->value;
        cPy_Function f;
        // The arguments are pushed while the piece is still held, but the call waits until it has
        // been released and taken off both lists, so the script sees the lists already updated.
        const bool call = f.SetFunc("MechanicalM.OnThrowObject");
        if (call) {
            f.PushObject(GetEntity());
            f.PushObject(piece);
            f.PushObject(target);
            f.PushInt(thrown);
        }
        if (CSteeringEntMechanicalM* p = AsPiece(piece))
            p->Activate(false, this, PieceOffset());
        HeldPieces().PopFront();
        AIRemoveTelekObj(piece);
        if (call)
            f.Call(false);
    }
    // The closing action plays even when no piece was left to throw.
    if (cWalkCharEntity* w = GetWalkChar())
        if (w->GetActCtrl())
            w->GetActCtrl()->PlayAction("AttackThrowEnd", true, 1.0f);
}

void cAIMechanicalM::UnmagnetAll() {
    while (!HeldPieces().IsEmpty()) {
        cEntity* piece = HeldPieces().GetFirst()->value;
        CSteeringEntMechanicalM* p = AsPiece(piece);
        // Read before the release below, so the script receives the velocity the piece had while
        // it was still being steered.
        const V3D v = p ? p->GetSteeringVelocity() : V3D();
        cPy_Function f;
        const bool call = f.SetFunc("MechanicalM.OnUnmagnetObject");
        if (call) {
            f.PushObject(GetEntity());
            f.PushObject(piece);
            f.PushFloat(v.x);
            f.PushFloat(v.y);
            f.PushFloat(v.z);
        }
        if (p)
            p->Activate(false, this, PieceOffset());
        HeldPieces().PopFront();
        AIRemoveTelekObj(piece);
        if (call)
            f.Call(false);
    }
}

// Releases the piece and takes it off the level list, but leaves the held list as it is, unlike
// ThrowObjects and UnmagnetAll.
void cAIMechanicalM::ReleasePieceToThrow(cEntity* piece) {
    if (CSteeringEntMechanicalM* p = AsPiece(piece))
        p->Activate(false, this, PieceOffset());
    AIRemoveTelekObj(piece);
}

void cAIMechanicalM::ReportHasTelekObjAbove(bool value) {
    // The script hears of changes, not of repeated values. The flag starts false, so a first
    // report of false calls nothing.
    if (value == bHasPieceAbove)
        return;
    bHasPieceAbove = value;
    cPy_Function f;
    if (f.SetFunc("MechanicalM.HasTelekObjAbove")) {
        f.PushObject(GetEntity());
        f.PushInt(value ? 1 : 0);
        f.Call(false);
    }
}
