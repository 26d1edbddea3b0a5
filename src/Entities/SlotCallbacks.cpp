// The named slot callbacks (see SlotCallbacks.h).
#include "Entities/SlotCallbacks.h"

#include "Actions/ActCtrl.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Entities/Twister.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldGvars.h"

#include <cmath>
#include <cstdint>
#include <strings.h>

namespace {

// Script callbacks that open and close doors and move physics bodies, each taking its arguments
// from a stream that begins with an entity name. For the flag-driven doors, DoorCallback clears
// g_sides, has the world run DoorSideTest on entities inside the door's radius, then picks an
// action from the sides that were marked. The door's state is not stored here: it is read back
// from the action that is playing, so the action names carry the logic. RegisterSlotCallbacks
// makes the functions reachable by name.
enum { NAME_SIZE = 128 };
enum { MAY_CLOSE = 1, FRONT_ANYBODY = 2, BACK_ANYBODY = 4, PLAYER_EITHER = 8 };

// The side test's shared state, valid during one door callback.
struct sDoorSides {
    bool anybodyFront, anybodyBack, playerFront, playerBack;
    V3D door;
    float yaw;
};
// DoorSideTest receives nothing but an argument stream, so the door's position, its yaw and the
// results travel through this global. One door's query must finish before the next begins.
sDoorSides g_sides;

// The buffer must hold NAME_SIZE characters. A null stream or a negative read result gives false,
// and callers then leave without touching the name.
bool ReadName(cAbstractFile* args, char* name) {
    return args && args->ReadString(name, NAME_SIZE) >= 0;
}

cEntity* FindEntity(const char* name) {
    cWorld* world = GetWorld();
    return world ? world->FindEntity(name) : nullptr;
}

// A living entity (with a radius and an action controller) of that name, or null.
cEntity* FindLivingDoor(const char* name, cActCtrl** ctrl) {
    cEntity* e = FindEntity(name);
    if (!e || !e->IsTypeHash(EntityType::WithLife))
        return nullptr;
    *ctrl = GetEntityActCtrl(e);
    // A non-null result guarantees a non-null *ctrl, so callers test the entity alone.
    return *ctrl ? e : nullptr;
}

float RadiusOf(cEntity* e) {
    return e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e)->GetRadius() : 0.0f;
}

void PhysicsSlotCall(cAbstractFile* args) {
    char name[NAME_SIZE];
    cTwister* twister = GetCurrentTwister();
    if (!twister || !ReadName(args, name))
        return;
    cEntity* body = FindEntity(name);
    if (body && body->IsTypeHash(EntityType::PxBodyPhysics))
        twister->MoveBody(body);
}

void DoorSideTest(cAbstractFile* args) {
    char name[NAME_SIZE];
    if (!ReadName(args, name))
        return;
    cEntity* e = FindEntity(name);
    cWorld* world = GetWorld();
    if (!e || !world)
        return;
    // The player counts whatever its type. Others must be walking characters, and those of action
    // class "GateKeeper" are left out, so they neither open a door nor hold it open.
    const bool player = e == world->GetPlayer(0);
    if (!player) {
        if (!e->IsTypeHash(EntityType::WalkChar))
            return;
        const char* actClass = static_cast<cWithLifeEntity*>(e)->GetActClassName();
        if (actClass && !strcasecmp(actClass, "GateKeeper"))
            return;
    }
    V3D p;
    e->GetPosition(&p);
    // The bearing from the door is turned by a quarter circle and the yaw, so its sign gives the
    // side. With yaw 0, an entity straight along -z gives 3.14 - 1.57 = 1.57, the front; along +z
    // it gives 0 - 1.57, the back. Exactly 0 counts as back.
    const float a = WrapAngle(std::atan2(p.x - g_sides.door.x, p.z - g_sides.door.z) - 1.5707963f + g_sides.yaw);
    if (a > 0.0f) {
        g_sides.anybodyFront = true;
        g_sides.playerFront |= player;
    } else {
        g_sides.anybodyBack = true;
        g_sides.playerBack |= player;
    }
}

void DoorCallback(cAbstractFile* args, int flags) {
    char name[NAME_SIZE];
    if (!ReadName(args, name))
        return;
    cWorld* world = GetWorld();
    if (!world || (ReadIntGvar("IsMapOutDoor") != 0 && !world->GetPlayer(0)))
        return;
    cActCtrl* ctrl = nullptr;
    cEntity* door = FindLivingDoor(name, &ctrl);
    if (!door)
        return;
    // A level reset empties every handle: point it at the side test on each call.
    static cPy_Function* sideTest = new cPy_Function;
    sideTest->SetNative(&DoorSideTest);
    // Marks from the previous door must go before the query, because DoorSideTest only ever sets
    // them.
    g_sides = sDoorSides{};
    door->GetPosition(&g_sides.door);
    if (door->IsTypeHash(EntityType::Obj))
        g_sides.yaw = static_cast<cObjEntity*>(door)->GetAngles().y;
    world->CallForEntitiesInSphere(1u << 17, g_sides.door, RadiusOf(door), sideTest, true, 0);
    // The player marks a side as "anybody" too, so whenever this is true the closing test below
    // fails.
    const bool open = ((flags & FRONT_ANYBODY) && g_sides.anybodyFront) ||
                      ((flags & PLAYER_EITHER) && (g_sides.playerFront || g_sides.playerBack)) ||
                      ((flags & BACK_ANYBODY) && g_sides.anybodyBack);
    if (open) {
        // A door that is still closing is not reversed; it can open on a later call, once "Close"
        // has ended.
        if (!ctrl->IsActionPlaying("Open") && !ctrl->IsActionPlaying("Opened") && !ctrl->IsActionPlaying("Close")) {
            ctrl->PlayAction("Open", false, 1.0f);
            ctrl->SetDefLoop("Opened");
            return;
        }
    }
    // Closing needs both sides empty, even for one-sided doors: with flags 3, somebody behind does
    // not open the door but does keep an open one from closing. A running "Open" is allowed to
    // finish first.
    if ((flags & MAY_CLOSE) && !g_sides.anybodyFront && !g_sides.anybodyBack && !ctrl->IsActionPlaying("Open") &&
        !ctrl->IsActionPlaying("Close") && !ctrl->IsActionPlaying("Closed")) {
        ctrl->PlayAction("Close", false, 1.0f);
        ctrl->SetDefLoop("Closed");
    }
}

void Usr0AutoDoorSlot(cAbstractFile* args) {
    char name[NAME_SIZE];
    if (!ReadName(args, name))
        return;
    cWorld* world = GetWorld();
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    cActCtrl* ctrl = nullptr;
    cEntity* door = player ? FindLivingDoor(name, &ctrl) : nullptr;
    if (!door)
        return;
    V3D a, b;
    door->GetPosition(&a);
    player->GetPosition(&b);
    const float reach = RadiusOf(door) + RadiusOf(player);
    // Squared lengths avoid a root. Radii of 100 and 30 give a reach of 130, so the squared
    // distance is compared with 16900; exactly 130 apart counts as out of reach.
    if ((a - b).LengthSq() < reach * reach) {
        // Unlike DoorCallback, this does not wait for a running "Close", so a returning player
        // reopens the door at once.
        if (!ctrl->IsActionPlaying("Open") && !ctrl->IsActionPlaying("Opened")) {
            ctrl->PlayAction("Open", false, 1.0f);
            ctrl->SetDefLoop("Opened");
        }
    } else if (!ctrl->IsActionPlaying("Close") && !ctrl->IsActionPlaying("Closed")) {
        ctrl->PlayAction("Close", false, 1.0f);
        ctrl->SetDefLoop("Closed");
        // The door stays shut: the automatic behaviour ends here.
        const char* none = "";
        door->AccessString("OnObjSlot", &none, true);
    }
}

void ChangeDoorState(cAbstractFile* args) {
    char name[NAME_SIZE], state[NAME_SIZE];
    float number = 0;
    // The number must be present, or nothing changes, although its value appears in the log line
    // alone.
    if (!ReadName(args, name) || args->ReadString(state, NAME_SIZE) < 0 || args->ReadFloat(&number) != 4)
        return;
    cEntity* e = FindEntity(name);
    if (!e || !e->IsTypeHash(EntityType::Obj))
        return;
    if (!strcasecmp(state, "off"))
        static_cast<cObjEntity*>(e)->SetStaticMapCollision(false);
    else if (!strcasecmp(state, "on"))
        static_cast<cObjEntity*>(e)->SetStaticMapCollision(true);
    else
        DebugPrintf("ChangeDoorState('%s','%s',%f): unknow state.\n", name, state, double(number));
}

#define DOOR(fn, flags)                                                                                                \
    void fn(cAbstractFile* args) {                                                                                     \
        DoorCallback(args, flags);                                                                                     \
    }
// The flags are sums: 7 is 1 + 2 + 4, may close and anybody on either side; 9 is 1 + 8, may close
// and the player on either side. With 1 alone the door never opens, it just shuts once its radius
// is empty.
DOOR(AutoDoorSlot, 7)
DOOR(AutoDoorUsrSlot, 9)
DOOR(CloseDoorSlot, 1)
DOOR(FrontDoorSlot, 3)
DOOR(BackDoorSlot, 5)
#undef DOOR

} // namespace

void RegisterSlotCallbacks() {
    struct Row {
        const char* name;
        PyNativeFunc function;
    };
    static const Row rows[] = {{"PhysicsSlotCall", &PhysicsSlotCall},   {"AutoDoorSlot", &AutoDoorSlot},
                               {"AutoDoorUsrSlot", &AutoDoorUsrSlot},   {"CloseDoorSlot", &CloseDoorSlot},
                               {"FrontDoorSlot", &FrontDoorSlot},       {"BackDoorSlot", &BackDoorSlot},
                               {"Usr0AutoDoorSlot", &Usr0AutoDoorSlot}, {"ChangeDoorState", &ChangeDoorState}};
    // Static storage keeps the addresses given to the registry valid after this function returns.
    // Names already registered are skipped, so a second call does not register an entry again.
    static NativeScriptFuncEntry entries[sizeof(rows) / sizeof(rows[0])];
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        if (!FindNativeScriptFunc(rows[i].name))
            RegisterNativeScriptFunc(&entries[i], rows[i].name, rows[i].function);
}
