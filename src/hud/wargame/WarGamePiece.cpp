// The pieces: their kinds, the tiles they can act on, the resolution of an
// attack or a drain, the turning and walking over several frames and the life
// bar over each piece.
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"
#include "hud/wargame/WarGame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Carries a piece through its actions: it lists the tiles each kind can act on, turns and walks
// the entity frame by frame, and settles the blow. Script calls enter through CallFunction, which
// answers from the tile lists or starts an action. StartMove and StartAttack only set a state;
// later UpdateMotion calls carry it out. A move turns, walks, turns to the enemy row and only then
// takes the tile, while an attack turns to the victim, goes idle and calls ResolveAttack. Kinds
// differ by a row of starting values and by overrides of the tile and attack methods.
struct sKindRow {
    const char* name;
    const char* description;
    int energy, armour, power;
    int types[3];
    int count;
};

// Indexed directly by the KIND_ numbers 0 to 3, so the row order must follow that enum. Each count
// must match the filled entries of types, since SetKind copies only that many.
const sKindRow kKinds[] = {
    {"Lycan", "Lycanthrope Piece", 80, 5, 30, {cPiece::ACTION_MOVE, cPiece::ACTION_ATTACK}, 2},
    {"Vampire",
     "Vampire Piece",
     60,
     10,
     30,
     {cPiece::ACTION_MOVE, cPiece::ACTION_ATTACK, cPiece::ACTION_DRAIN_LIFE},
     3},
    {"Necromancer",
     "Necromancer Piece",
     100,
     1,
     10,
     {cPiece::ACTION_MOVE, cPiece::ACTION_ATTACK, cPiece::ACTION_INVOKE},
     3},
    {"Zombie", "Zombie Piece", 50, 1, 10, {cPiece::ACTION_MOVE, cPiece::ACTION_ATTACK}, 2},
};

// Uses Find rather than GetInstance, so asking for the game from a piece does not create one;
// callers have to handle null.
WarGameManager* Game() {
    return WarGameManager::Find();
}

cGameListener* Listener() {
    return WarGameListener();
}

void ClearTiles() {
    if (WarGameManager* game = Game())
        game->ClearAvailableTiles();
}

bool Contains(const std::vector<cTile*>& list, const cTile* tile) {
    return std::find(list.begin(), list.end(), tile) != list.end();
}

float DistanceSq(const V3D& a, const V3D& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The script argument of a method naming one tile; null when it is not one.
cTile* TileArgument(const sArgCollection* args) {
    cScriptArgs in(args);
    cBaseScriptType* object = nullptr;
    if (!in.Match("o") || !in.ReadObject(&object))
        return nullptr;
    // The checked cast turns a script object of another type into null, which the callers take as
    // "no tile".
    return dynamic_cast<cTile*>(object);
}

} // namespace

cPiece::cPiece() = default;

// The caller receives a newly allocated piece that has no owner and no tile yet.
cPiece* cPiece::Create(int kind) {
    switch (kind) {
    case KIND_LYCAN:
        return new cLycPiece();
    case KIND_VAMPIRE:
        return new cVampPiece();
    case KIND_NECROMANCER:
        return new cNigPiece();
    case KIND_ZOMBIE:
        return new cZomPiece();
    default:
        return nullptr;
    }
}

// Indexes the table without a range check, so kind must be 0 to 3; the constructors of the four
// kinds pass constants.
void cPiece::SetKind(int kind) {
    const sKindRow& row = kKinds[kind];
    Kind = kind;
    PieceTypeName = row.name;
    iEnergy = row.energy;
    iMaxEnergy = row.energy; // the scripts may set their own maximum
    iArmor = row.armour;
    iPower = row.power;
    ActionTypes.assign(row.types, row.types + row.count);
    // The mask is the OR of the listed types: move 1, attack 2 and drain 8 give the vampire 11.
    ActionMask = 0;
    for (int t : ActionTypes)
        ActionMask |= t;
}

const char* cPiece::GetDescription() const {
    // Kind is -1 until SetKind has run, which the range test keeps away from the table.
    return Kind >= 0 && Kind < 4 ? kKinds[Kind].description : "Unknown Piece";
}

bool cPiece::AccessInt(const char* name, int* value, bool set) {
    int* field = nullptr;
    if (!name)
        return false;
    if (!std::strcmp(name, "iEnergy"))
        field = &iEnergy;
    else if (!std::strcmp(name, "iMaxEnergy"))
        field = &iMaxEnergy;
    else if (!std::strcmp(name, "iArmor"))
        field = &iArmor;
    else if (!std::strcmp(name, "iPower"))
        field = &iPower;
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    // Values from scripts are stored without a range check, so energy may exceed the maximum and
    // armour may be negative. The damage and life bar code has to cope with that.
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cPiece::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "PieceTypeName")) {
        if (set)
            PieceTypeName = *value ? *value : "";
        else
            *value = PieceTypeName.c_str();
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cPiece::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (name && !std::strcmp(name, "v3Pos")) {
        if (set) {
            v3Pos = V3D(float(*x), float(*y), float(*z));
        } else {
            *x = v3Pos.x;
            *y = v3Pos.y;
            *z = v3Pos.z;
        }
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool cPiece::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name)
        return false;
    if (!std::strcmp(name, "oTile") || !std::strcmp(name, "oOwner")) {
        // Tile and owner are read-only for scripts, because the tile's own link to its piece must
        // change together with oTile.
        if (set)
            return false;
        *value = name[1] == 'T' ? static_cast<cBaseScriptType*>(oTile) : static_cast<cBaseScriptType*>(oOwner);
        return true;
    }
    if (!std::strcmp(name, "oObj")) {
        if (!set) {
            *value = oObj.Get();
            return true;
        }
        // Null is accepted and detaches the entity. Any cEntity may be stored, but motion needs a
        // cObjEntity, so GetObjEntity returns null for other kinds and the piece then stays where
        // it is.
        if (*value && !dynamic_cast<cEntity*>(*value))
            return false;
        oObj = *value;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

int cPiece::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"ComputeAllAvailableTiles",
                                           "CanMoveToTile",
                                           "CanAttackTile",
                                           "CanInvokeOnTile",
                                           "CanDrainLifeOnTile",
                                           "MoveTo",
                                           "Attack",
                                           "TurnToOrigin",
                                           "IsAvailable"};
    if (!name)
        return 0;
    int method = -1;
    for (int i = 0; i < int(sizeof(kMethods) / sizeof(kMethods[0])); ++i)
        if (!std::strcmp(name, kMethods[i]))
            method = i;
    if (method < 0)
        return cBaseScriptType::CallFunction(name, args, state);
    // A known method name without an argument collection answers 1 and runs nothing.
    if (!args)
        return 1;
    // Held until the call returns, because the events raised below may run a script that asks to
    // close the game, which would destroy this piece in mid-call.
    cWarGameBusy busy;
    cScriptArgs in(args);
    switch (method) {
    case 0: {
        if (!in.Match(""))
            return 0;
        std::vector<cTile*> tiles;
        CollectAllActionTiles(tiles);
        // The old marks are cleared before the new tiles are announced; the other order would wipe
        // the new ones.
        ClearTiles();
        if (cGameListener* listener = Listener())
            for (cTile* t : tiles)
                listener->OnAvailableTile(t, true);
        return 0;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        // The order mirrors methods 1 to 4 in kMethods: CanInvokeOnTile is method 3 and reads
        // entry 2, ACTION_INVOKE. Inserting a name there means changing this table and the case
        // numbers too.
        static const int kTypes[] = {ACTION_MOVE, ACTION_ATTACK, ACTION_INVOKE, ACTION_DRAIN_LIFE};
        cTile* tile = TileArgument(args);
        return ScriptPushResults(state, "b", tile && HasActionTile(kTypes[method - 1], tile) ? 1 : 0);
    }
    case 5: {
        cTile* tile = TileArgument(args);
        if (!tile)
            return 0;
        // The piece's own tile is allowed as a target. Only occupancy is tested here; whether the
        // tile is within reach is what CanMoveToTile answers.
        if (tile->GetPiece() && tile->GetPiece() != this) {
            DebugPrintf("WARNING : WarGame: %s %s cannot move onto a tile that holds a piece\n",
                        oOwner ? oOwner->sName.c_str() : "", PieceTypeName.c_str());
            return 0;
        }
        ClearTiles();
        StartMove(tile);
        return 0;
    }
    case 6: {
        cTile* tile = TileArgument(args);
        if (tile && tile->GetPiece()) {
            ClearTiles();
            StartAttack(tile->GetPiece());
        }
        return 0;
    }
    case 7:
        if (in.Match("")) {
            // UpdateMotion skips this state without a target tile, so the piece aims at the tile
            // it stands on. Once it has turned, it goes through the same arrival steps as a move,
            // including OnPieceMoved.
            TargetTile = oTile;
            SetState(STATE_TURN_TO_ENEMY_ROW);
        }
        return 0;
    default:
        return in.Match("") ? ScriptPushResults(state, "b", IsAvailable() ? 1 : 0) : 0;
    }
}

int cVampPiece::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name || std::strcmp(name, "DrainLife") != 0)
        return cPiece::CallFunction(name, args, state);
    if (!args)
        return 1;
    cWarGameBusy busy;
    cTile* tile = TileArgument(args);
    if (tile && tile->GetPiece()) {
        ClearTiles();
        StartDrain(tile->GetPiece());
    }
    return 0;
}

bool cPiece::IsEnemy(const cPiece* other) const {
    return other && other->oOwner != oOwner;
}

cPiece* cPiece::GetAttackTarget() const {
    // The unchecked cast relies on StartAttack storing nothing but pieces in AttackTarget.
    return static_cast<cPiece*>(AttackTarget.Get());
}

cObjEntity* cPiece::GetObjEntity() const {
    return dynamic_cast<cObjEntity*>(oObj.Get());
}

// Tiles -----------------------------------------------------------------------------------------------

void cPiece::BaseActionTiles(int type, std::vector<cTile*>& list) {
    if (!oTile)
        return;
    for (cTile* n : oTile->Neighbours) {
        // Tiles on the edge of the board have null links on their outer sides.
        if (!n)
            continue;
        // Results are appended in neighbour order, N round to NW. Types other than move and attack
        // add nothing here, so a kind that can drain or invoke must handle them in its own
        // override.
        if (type == ACTION_MOVE && !n->GetPiece())
            list.push_back(n);
        else if (type == ACTION_ATTACK && IsEnemy(n->GetPiece()))
            list.push_back(n);
    }
}

void cPiece::GetActionTiles(int type, std::vector<cTile*>& list) {
    BaseActionTiles(type, list);
}

// Moves reach two tiles in a straight line, but only over an empty first tile: a piece next to the
// lycan blocks that whole direction. Other types follow the plain neighbour rules.
void cLycPiece::GetActionTiles(int type, std::vector<cTile*>& list) {
    if (type != ACTION_MOVE || !oTile) {
        BaseActionTiles(type, list);
        return;
    }
    for (int d = 0; d < cTile::DIRECTIONS; ++d) {
        cTile* n = oTile->Neighbours[d];
        if (!n || n->GetPiece())
            continue;
        list.push_back(n);
        cTile* far = n->Neighbours[d];
        if (far && !far->GetPiece())
            list.push_back(far);
    }
}

void cVampPiece::GetActionTiles(int type, std::vector<cTile*>& list) {
    // A drain has the same targets as an attack, the adjacent enemies.
    BaseActionTiles(type == ACTION_DRAIN_LIFE ? int(ACTION_ATTACK) : type, list);
}

void cNigPiece::GetActionTiles(int type, std::vector<cTile*>& list) {
    if (type == ACTION_ATTACK && oTile) {
        for (int d = 0; d < cTile::DIRECTIONS; ++d) {
            cTile* n = oTile->Neighbours[d];
            if (!n)
                continue;
            if (IsEnemy(n->GetPiece()))
                list.push_back(n);
            // The second tile is looked at whatever the first one holds, so the attack reaches
            // over friends and enemies alike, unlike the lycan's move.
            cTile* far = n->Neighbours[d];
            if (far && IsEnemy(far->GetPiece()))
                list.push_back(far);
        }
        return;
    }
    if (type != ACTION_INVOKE) {
        BaseActionTiles(type, list);
        return;
    }
    if (!CanInvoke()) {
        // A refusal empties the whole list, including entries the caller already had, so callers
        // collecting several types need a separate list for this one.
        list.clear();
        return;
    }
    WarGameManager* game = Game();
    if (!game || !game->IsBoardBuilt())
        return;
    // Farthest first from the opponent's first necromancer (or this piece).
    V3D reference = v3Pos;
    if (cGamePlayer* opponent = game->GetOpponent(oOwner))
        for (cPiece* p : opponent->Pieces)
            if (p->Kind == KIND_NECROMANCER) {
                reference = p->v3Pos;
                break;
            }
    // Sorting begins after the entries already in the list, which keep their places.
    const size_t start = list.size();
    for (int i = 0; i < WarGameManager::SIZE; ++i)
        for (int j = 0; j < WarGameManager::SIZE; ++j) {
            cTile* t = game->GetTile(i, j);
            if (t->GetPiece())
                continue;
            const float d = DistanceSq(t->v3Pos, reference);
            auto at = list.begin() + long(start);
            // Insertion sort by descending distance; equal distances keep the row and column
            // order. Squared distances arriving as 4, 9, 4 end up as 9, 4, 4.
            while (at != list.end() && !(DistanceSq((*at)->v3Pos, reference) < d))
                ++at;
            list.insert(at, t);
        }
}

bool cPiece::CanInvoke() const {
    if (!oOwner)
        return false;
    const int zombies = oOwner->CountPiecesOfKind(KIND_ZOMBIE);
    // The computer may have one zombie at a time and only raises it when DecisionCount is a
    // multiple of four (0, 4, 8), while a human player may have two.
    if (oOwner->bCPUControlled)
        return zombies < 1 && oOwner->DecisionCount % 4 == 0;
    return zombies < 2;
}

void cPiece::CollectAllActionTiles(std::vector<cTile*>& list) {
    GetActionTiles(ACTION_MOVE, list);
    // Invoke tiles go through scratch because a refused invoke clears the list it is given.
    // Scratch is not emptied between types, so the Contains test also drops the repeats, such as a
    // vampire's attack tiles returning as drain tiles.
    std::vector<cTile*> scratch;
    for (int type : {ACTION_ATTACK, ACTION_DRAIN_LIFE, ACTION_INVOKE}) {
        GetActionTiles(type, scratch);
        for (cTile* t : scratch)
            if (!Contains(list, t))
                list.push_back(t);
    }
}

bool cPiece::HasActionTile(int type, cTile* tile) {
    std::vector<cTile*> tiles;
    GetActionTiles(type, tiles);
    return Contains(tiles, tile);
}

bool cPiece::IsAvailable() const {
    if (!oOwner)
        return false;
    const std::vector<cPiece*>& list = oOwner->AvailablePieces;
    return std::find(list.begin(), list.end(), this) != list.end();
}

// Actions ---------------------------------------------------------------------------------------------

void cPiece::StartMove(cTile* tile) {
    // The old tile is freed as the move starts, and only if it still names this piece, so another
    // occupant is not erased. oTile itself keeps the old tile until arrival.
    if (oTile && oTile->GetPiece() == this)
        oTile->SetPiece(nullptr);
    TargetTile = tile;
    SetState(STATE_TURN_TO_TARGET);
    ClearTiles();
}

void cPiece::StartAttack(cPiece* target) {
    AttackTarget = target;
    // No damage is done yet: the blow falls in UpdateMotion once the piece faces its victim.
    SetState(STATE_TURN_TO_VICTIM);
    cPy_Function focus;
    focus.SetScriptFunction("MapWarGame", "FocusCamOn");
    focus.PushObject(this);
    focus.Call(true);
}

void cVampPiece::StartDrain(cPiece* target) {
    // Tells ResolveAttack, which runs some frames later, to drain instead of strike.
    DrainNext = true;
    StartAttack(target);
}

void cPiece::SetState(int state) {
    // Both fields are updated before the event, so a script reading the piece sees the new state.
    // The event is raised even when the state stays the same.
    PrevState = State;
    State = state;
    if (cGameListener* listener = Listener())
        listener->OnPieceChangedState(this, PrevState, state);
}

void cPiece::StrikeTarget(cPiece* target, bool ignoreArmour) {
    // The scripts set the values: the differences are taken wide and the
    // damage handed on saturates.
    int64_t damage = ignoreArmour ? int64_t(iPower) : int64_t(iPower) - target->iArmor;
    int64_t remaining = int64_t(target->iEnergy) - damage;
    // True when armour swallows the whole blow; every hit then costs at least 1. A zombie (power
    // 10) against a vampire (armour 10, energy 60) gives damage 0 and remaining 60, corrected to 1
    // and 59. A lycan (power 30) does 20 and leaves 40.
    if (remaining >= target->iEnergy) {
        remaining = int64_t(target->iEnergy) - 1;
        damage = 1;
    }
    // The damage is only announced; iEnergy is not written here. Whether the target dies was
    // worked out beforehand from its energy before the event, so it does not depend on what the
    // script stores.
    if (cGameListener* listener = Listener())
        listener->OnPieceAttacked(this, target, int(std::min<int64_t>(damage, INT32_MAX)));
    if (remaining <= 0 && target->oOwner)
        target->oOwner->KillPiece(this, target);
}

void cPiece::ResolveAttack() {
    cPiece* target = GetAttackTarget();
    if (!target)
        return;
    StrikeTarget(target, Kind == KIND_NECROMANCER); // the necromancer's bolt ignores armour
    AttackTarget.Reset();
}

void cVampPiece::ResolveAttack() {
    cPiece* target = GetAttackTarget();
    if (!target)
        return;
    if (!DrainNext) {
        StrikeTarget(target, false);
    } else {
        // Half the power left after armour, rounded towards zero: a vampire (30) draining a
        // necromancer (armour 1) takes 29 / 2 = 14. The subtraction is done in 64 bits and clamped
        // to the int range because scripts set both values.
        int amount =
            int(std::max<int64_t>(std::min<int64_t>((int64_t(iPower) - target->iArmor) / 2, INT32_MAX), INT32_MIN));
        if (amount <= 0)
            amount = 1;
        if (cGameListener* listener = Listener())
            listener->OnLifeDrained(this, target, amount);
        // The script has applied the drain; the target may have died with it.
        cPiece* victim = GetAttackTarget();
        if (victim && victim->iEnergy <= 0 && victim->oOwner)
            victim->oOwner->KillPiece(this, victim);
    }
    DrainNext = false;
    AttackTarget.Reset();
}

// Motion ----------------------------------------------------------------------------------------------

bool cPiece::TurnTowards(cObjEntity* entity, float dx, float dz, float dt) {
    const V3D angles = entity->GetAngles();
    const float heading = WrapAngle(angles.y);
    const float fx = std::sin(heading), fz = std::cos(heading);
    // The entity's front points against (sin, cos) of its heading. Towards (0, -1) atan2 gives
    // -1.57 and the wanted heading is about 0; towards (0, 1) it is about -3.14.
    const float wanted = WrapAngle(-std::atan2(dz, dx) - 1.57f);
    const float gap = std::fabs(WrapAngle(wanted - heading)); // the short way across +-pi
    // Gaps up to 0.1 radian are closed at once and count as facing. A frame that still has to turn
    // returns false even if it lands exactly on the wanted heading, so the next call reports
    // success.
    if (gap > 0.1f) {
        const float step = TurnSpeed * dt;
        float next;
        if (step >= gap)
            next = wanted; // a long frame never turns past the wanted heading
        else
            next = fz * dx - fx * dz > 0 ? heading - step : heading + step;
        entity->SetAngles(V3D(0, WrapAngle(next), 0));
        return false;
    }
    entity->SetAngles(V3D(0, wanted, 0));
    return true;
}

void cPiece::UpdateMotion(float dt) {
    cObjEntity* entity = GetObjEntity();
    if (State == STATE_IDLE || !entity)
        return;
    // Handled before the TargetTile test below, because an attack sets no target tile.
    if (State == STATE_TURN_TO_VICTIM) {
        cPiece* victim = GetAttackTarget();
        if (!victim)
            return;
        if (TurnTowards(entity, victim->v3Pos.x - v3Pos.x, victim->v3Pos.z - v3Pos.z, dt)) {
            // Idle is set before the blow is resolved, so an action that a script starts from the
            // attack events is not overwritten afterwards.
            SetState(STATE_IDLE);
            ResolveAttack();
        }
        return;
    }
    if (!TargetTile)
        return;
    const V3D target = TargetTile->v3Pos;
    switch (State) {
    case STATE_TURN_TO_TARGET:
        if (TurnTowards(entity, target.x - v3Pos.x, target.z - v3Pos.z, dt))
            SetState(STATE_WALK);
        break;
    case STATE_WALK: {
        const V3D to(target.x - v3Pos.x, target.y - v3Pos.y, target.z - v3Pos.z);
        const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        const float step = dt * MoveSpeed;
        // The distance test also prevents a division by zero when the piece already stands on the
        // target, as after a move to its own tile.
        if (distance > 0 && step < distance) {
            const float k = step / distance;
            v3Pos = V3D(v3Pos.x + to.x * k, v3Pos.y + to.y * k, v3Pos.z + to.z * k);
        } else {
            v3Pos = target; // a long frame stops on the tile instead of passing it
        }
        entity->SetPosition(v3Pos);
        // Within 30 units (900 squared) the piece snaps onto the tile. At speed 800 and 60 frames
        // a second a step is about 13.3, so a walk of 64 units leaves 50.7, 37.3 and then 24,
        // which snaps in the third frame.
        if (DistanceSq(v3Pos, target) < 900) {
            v3Pos = target;
            entity->SetPosition(v3Pos);
            SetState(STATE_TURN_TO_ENEMY_ROW);
        }
        break;
    }
    case STATE_TURN_TO_ENEMY_ROW: {
        WarGameManager* game = Game();
        const bool bottom = game && oOwner && oOwner == game->GetBottomPlayer();
        // The bottom player's pieces end up facing -z, all others +z.
        if (TurnTowards(entity, 0, bottom ? -1.0f : 1.0f, dt)) {
            cTile* tile = TargetTile;
            // The tile, the position and the tile's link back are all set before OnPieceMoved, so
            // the script finds the piece fully placed.
            oTile = tile;
            v3Pos = tile->v3Pos;
            tile->SetPiece(this);
            TargetTile = nullptr;
            if (cGameListener* listener = Listener())
                listener->OnPieceMoved(this);
            SetState(STATE_IDLE);
        }
        break;
    }
    default:
        break;
    }
}

// Life bar --------------------------------------------------------------------------------------------

void cPiece::DrawLifeBar() {
    float parry = 0;
    // Bars show only while the Parry action is at least half pressed, and an energy of exactly -1
    // suppresses the bar.
    if (!GetActionValue("Walk", "Parry", 0, &parry) || parry < 0.5f || iEnergy == -1)
        return;
    if (iMaxEnergy <= 0)
        return; // no maximum, no bar
    const float ratio = float(iEnergy) / float(iMaxEnergy);
    // The limits are strict: 60 of 80 is exactly 0.75 and takes the middle colour, 20 of 80 takes
    // the last one.
    const uint32_t colour = ratio > 0.75f ? 0xFF00FF00u : ratio > 0.25f ? 0xFFFFFF00u : 0xFFFF0000u;
    ScreenPoint p;
    float inverseDepth = 0;
    if (!ProjectToScreen(V3D(v3Pos.x, v3Pos.y, v3Pos.z - 120), &p, &inverseDepth, true))
        return;
    CSprite2D* sheet = GetHudSprite();
    if (!sheet)
        return;
    // The scale follows nearness within 0.25 to 1: an inverse depth of 0.000625 gives 0.5.
    const float s = std::min(1.0f, std::max(0.25f, inverseDepth * 800));
    float uv0[2] = {0, 0}, uv1[2] = {1, 1};
    int w = 0, h = 0;
    if (!sheet->GetFrameUV(103, uv0, uv1) || !sheet->GetFrameRect(103, &w, &h))
        return;
    // Clamped because scripts can set energy below zero or above the maximum, which would read
    // outside the frame on the sheet.
    const float fill = std::min(1.0f, std::max(0.0f, ratio));
    // The sheet is shared: its placement goes back as it was.
    struct {
        float x, y, pivotX, pivotY, scaleX, scaleY, angle, leftU, topV, rightU, bottomV;
        uint32_t colour;
    } saved = {sheet->x,     sheet->y,     sheet->pivotX, sheet->pivotY, sheet->scaleX,  sheet->scaleY,
               sheet->angle, sheet->leftU, sheet->topV,   sheet->rightU, sheet->bottomV, sheet->colour};
    sheet->scaleX = sheet->scaleY = s;
    sheet->pivotX = 0;
    sheet->pivotY = 0.5f;
    sheet->angle = 0;
    sheet->colour = colour;
    sheet->x = p.x - float(w) * s / 4;
    sheet->y = p.y;
    sheet->leftU = uv0[0];
    sheet->topV = uv0[1];
    // Only the right edge of the frame is cut, so the bar shrinks from the right: with u from 0.2
    // to 0.6 and half the energy it ends at 0.4.
    sheet->rightU = uv0[0] + (uv1[0] - uv0[0]) * fill;
    sheet->bottomV = uv1[1];
    sheet->DrawCurrent();
    sheet->DrawFrameAt(97, sheet->x, sheet->y);
    // Every field changed above must be restored here; a newly changed one needs a place in saved
    // too. The early returns all come before the first change.
    sheet->x = saved.x, sheet->y = saved.y, sheet->pivotX = saved.pivotX, sheet->pivotY = saved.pivotY;
    sheet->scaleX = saved.scaleX, sheet->scaleY = saved.scaleY, sheet->angle = saved.angle;
    sheet->leftU = saved.leftU, sheet->topV = saved.topV, sheet->rightU = saved.rightU, sheet->bottomV = saved.bottomV;
    sheet->colour = saved.colour;
}
