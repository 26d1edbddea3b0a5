// Fuzzes the script members and methods of entities: any sequence of typed
// member reads and writes, method calls with any argument record and world
// steps must end without a crash, a hang or an out-of-bounds access.
//
// Input: records of [op][name length][name][payload]. op bits 0-2 choose the
// access (bool, int, number, text, vector, object, method, step), bit 3 is
// the set flag, bit 4 picks the camera instead of the plain entity, bit 5
// the world's first value modifier instead (with bit 4: its first single
// modifier), so curve texts, member names and values written into other
// objects reach the modifiers and run on the following steps; bit 6 picks
// the object entity (a model with lights and nodes) instead of all of
// those (with bit 5: the living entity; with bit 4 and not bit 5: the level
// machinery entity named by the member name's first letter, T a trigger, I
// an item, W a circular wave, the rest being the member name; with bits 4
// and 5 a projectile or steered entity picked the same way, M the missile, S
// the sphere missile, E the steering entity, H the mechanically steered one,
// whose object writes read one more byte choosing none, the plain entity or
// the entity list, an object that is not an entity), and bit 7 turns a
// vector access into a four-number one. With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds that use every member
// and method with valid values.
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Entity.h"
#include "Entities/MissileEntity.h"
#include "Entities/ObjEntity.h"
#include "Entities/SphereMissileEntity.h"
#include "Entities/SteeringEntMechanicalM.h"
#include "World/EntityList.h"
#include "PhysX/PhysicsScene.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The number of an entry is the value of bits 0-2 in a stored record, so the order is part of the
// input format: moving an entry changes what saved inputs and seeds mean. The eight entries fill
// the three bits, which leaves no invalid access code for RunOp to handle.
enum Op { OP_BOOL, OP_INT, OP_FLOAT, OP_STRING, OP_VECTOR, OP_OBJECT, OP_METHOD, OP_STEP };
// The flag bits sit above the access code and are combined with it by OR. For a member access SET
// means write. For a method it means a call with a null argument record, and a step ignores it.
const uint8_t SET = 0x08;
const uint8_t CAMERA = 0x10;
const uint8_t MODIFIER = 0x20;
const uint8_t OBJECT = 0x40;
const uint8_t FOUR = 0x80;
// The value is 0x70, all three target bits together. It shares bits with the living target (0x60)
// and the machinery target (0x50), so a test for it has to compare the whole mask, as Run does,
// and not just look for a nonzero result.
const uint8_t MOVER = OBJECT | CAMERA | MODIFIER;

// Ties the letter that starts a member name to the name the entity has in the world and to the
// type it is created with. Run finds the entity again by that name on later records.
struct MoverKind {
    char letter;
    const char* name;
    uint32_t type;
};
// The first row doubles as the fallback of MoverOf. The letters must agree with those in
// WriteMoverSeeds, otherwise a seed would drive a different entity from the one its members belong
// to.
const MoverKind kMovers[4] = {{'M', "Missile", EntityType::Missile},
                              {'S', "Sphere", EntityType::SphereMissile},
                              {'E', "Seeker", EntityType::SteeringEntity},
                              {'H', "Mech", EntityType::SteeringEntMechanicalM}};
// An unknown letter gives the missile, so any name reaches an entity. Run removes the letter in
// that case too: "Vel" without a prefix goes to the missile as member "el".
const MoverKind& MoverOf(char letter) {
    for (const MoverKind& k : kMovers)
        if (k.letter == letter)
            return k;
    return kMovers[0];
}
// LLVMFuzzerInitialize registers a model under this path in memory, and Run loads it into each
// object or living entity it creates. The registration and the load must use the same text.
const char* const kPropModel = "Models/FuzzLamp.m3d";

// A cursor over the input, which it points to without copying, so the data must outlive it. It
// keeps m_at <= m_size; the subtractions in the bounds tests depend on this, because they are
// unsigned and would wrap otherwise.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_at(0) {}
    bool Byte(uint8_t* out) { return Bytes(out, 1); }
    // Copies all n bytes or none. On failure the target and the cursor are unchanged, so a
    // caller's preset value stands: with 3 bytes left, a request for 4 fails and those 3 bytes
    // remain to be read as something else.
    bool Bytes(void* out, size_t n) {
        // Comparing with the remaining length avoids the sum m_at + n, which could wrap for a huge
        // n and pass the test.
        if (n > m_size - m_at)
            return false;
        std::memcpy(out, m_data + m_at, n);
        m_at += n;
        return true;
    }
    // Reads a length byte and then that many bytes, so a text has 0 to 255 of them and may contain
    // zeros. If the bytes are missing, the length byte has still been consumed and out is
    // unchanged.
    bool Text(std::string* out) {
        uint8_t n = 0;
        if (!Byte(&n) || n > m_size - m_at)
            return false;
        out->assign(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at;
};

// Writer of the same records (the seeds).
class Writer {
public:
    // Writes the two fields Run reads before choosing a target. The payload has to follow in the
    // exact form RunOp expects for the access code, since records carry no total length and a
    // wrong size shifts all that come after.
    void Op(uint8_t op, const char* name) {
        bytes.push_back(op);
        Text(name);
    }
    // The text must be at most 255 bytes long, because its length is stored in one byte while the
    // whole text is appended.
    void Text(const std::string& text) {
        bytes.push_back(uint8_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void Raw(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    // Builds a whole method record: header, argument letters, 16-bit data size, data. The letters
    // decide from which list the next argument comes: "sfffs" with numbers {1, 2, 3} and texts
    // {"a", "b"} writes a, 1, 2, 3, b. The lists must hold at least as many items as their letters
    // ask for. Letters other than f and s add no data, so integer and object arguments are
    // assembled by hand in the seed functions.
    void Method(uint8_t target, const char* name, const char* letters, const std::vector<float>& numbers,
                const std::vector<std::string>& texts) {
        Op(OP_METHOD | target, name);
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        size_t f = 0, s = 0;
        for (const char* c = letters; *c; ++c) {
            if (*c == 'f')
                w.WriteFloat(numbers[f++]);
            else if (*c == 's')
                w.WriteString(texts[s++].c_str());
        }
        Text(letters);
        // Stored in the byte order of the machine, as RunOp copies it back into a uint16_t the
        // same way.
        const uint16_t size = uint16_t(args.size);
        Raw(&size, 2);
        Raw(args.data, size_t(args.size));
    }
    std::vector<uint8_t> bytes;
};

void Quiet(DebugChannel, const char*, void*) {}

// Object arguments travel as ids, which differ from run to run: in a method
// record the id 1 stands for the plain entity and 2 for the camera.
void MapObjectIds(sArgCollection* args, cWorld* world) {
    // Offset of the current argument in the data. An argument takes a 4-byte word, and for a text
    // that word is a length followed by the bytes: a text of length 4 at the start puts the next
    // argument at 8.
    int at = 0;
    for (int k = 0; k < sArgCollection::MAX_LETTERS && args->letters[k]; ++k) {
        // The letters and the data both come from the input and need not agree. When no full word
        // is left for a letter, the remaining letters are ignored.
        if (at + 4 > args->size)
            return;
        uint32_t v = 0;
        std::memcpy(&v, args->data + at, 4);
        // The id 3 stands for the object entity. The real id replaces the word in place with the
        // same size, so the offsets of later arguments stay as they are.
        if (args->letters[k] == 'o' && (v == 1 || v == 2 || v == 3)) {
            cEntity* e = world->FindEntity(v == 1 ? "Plain" : (v == 2 ? "Camera" : "Prop"));
            // A deleted or renamed entity cannot be found by name, and the argument then becomes
            // id 0.
            v = e ? e->GetScriptObjectId() : 0;
            std::memcpy(args->data + at, &v, 4);
        }
        // The cap keeps a huge length from turning negative as an int. With 20 bytes of data and a
        // length of 0xFFFFFFFF at offset 0, the offset becomes 24 and the next bounds test ends
        // the walk.
        at += 4 + (args->letters[k] == 's' ? int(v > uint32_t(args->size) ? args->size : v) : 0);
    }
}

// Reads the payload that belongs to the access code and performs the access on o. A payload cut
// short does not cancel the access: the preset zeros or empty text are used instead. The payload
// is consumed whether the access reads or writes, so both forms of a record have the same layout,
// except for object writes with pickObject. Results are dropped, as just the access itself is
// under test.
void RunOp(Reader& in, uint8_t op, const std::string& name, cBaseScriptType* o, cWorld* world,
           bool pickObject = false) {
    const bool set = (op & SET) != 0;
    switch (op & 7) {
    case OP_BOOL: {
        uint8_t b = 0;
        in.Byte(&b);
        // Taking the lowest bit gives a proper bool from any byte: 2 is false, 255 is true.
        bool v = b & 1;
        o->AccessBool(name.c_str(), &v, set);
        break;
    }
    case OP_INT: {
        int32_t v = 0;
        in.Bytes(&v, 4);
        int value = v;
        o->AccessInt(name.c_str(), &value, set);
        break;
    }
    case OP_FLOAT: {
        float f = 0;
        in.Bytes(&f, 4);
        // The bits are not filtered, so NaN and infinities reach the member as they are.
        double v = f;
        o->AccessFloat(name.c_str(), &v, set);
        break;
    }
    case OP_STRING: {
        std::string text;
        in.Text(&text);
        // Points into the local text, which has to stay alive during the call. A zero byte inside
        // the text ends it early for the callee.
        const char* v = text.c_str();
        o->AccessString(name.c_str(), &v, set);
        break;
    }
    case OP_VECTOR: {
        float f[4] = {0, 0, 0, 0};
        // Takes 16 bytes for four numbers and 12 for three. The copy is all or nothing, so with 8
        // bytes left every component is zero, not just the last ones.
        in.Bytes(f, (op & FOUR) ? 16 : 12);
        double x = f[0], y = f[1], z = f[2], w = f[3];
        if (op & FOUR)
            o->AccessVector4(name.c_str(), &x, &y, &z, &w, set);
        else
            o->AccessVector3(name.c_str(), &x, &y, &z, set);
        break;
    }
    case OP_OBJECT: {
        cBaseScriptType* v = nullptr;
        uint8_t pick = 0;
        // The pick byte is read last in this condition, so it is consumed just for writes to
        // projectiles and steered entities. Other object records have no payload, and the seed
        // writers must follow the same rule. The remainder by 3 chooses: 4 gives the plain entity,
        // 5 the list, 6 null.
        if (pickObject && set && in.Byte(&pick))
            v = pick % 3 == 1   ? static_cast<cBaseScriptType*>(world->FindEntity("Plain"))
                : pick % 3 == 2 ? static_cast<cBaseScriptType*>(world->GetEntityList("List"))
                                : nullptr;
        o->AccessObject(name.c_str(), &v, set);
        break;
    }
    case OP_METHOD: {
        std::string letters;
        uint16_t n = 0;
        in.Text(&letters);
        in.Bytes(&n, 2);
        // Zeroed first, so a letter string shorter than the array ends with a zero, and data
        // missing from the input reads as zeros.
        sArgCollection args{};
        std::memcpy(args.letters, letters.data(),
                    letters.size() < size_t(sArgCollection::MAX_LETTERS) ? letters.size()
                                                                         : size_t(sArgCollection::MAX_LETTERS));
        // The claimed size can be up to 65535, and the cap keeps the copy inside the record.
        // Claimed bytes beyond the cap stay in the input and are parsed as the next records.
        const size_t take = n < sArgCollection::MAX_DATA ? n : sArgCollection::MAX_DATA;
        in.Bytes(args.data, take);
        // Set even when the copy failed for lack of input; the callee then gets that many zero
        // bytes. It must precede MapObjectIds, which uses it as its bound.
        args.size = int(take);
        MapObjectIds(&args, world);
        // With the set flag the method gets no argument record at all, though the letters and data
        // were read above to keep the stream in step.
        o->CallFunction(name.c_str(), set ? nullptr : &args, nullptr);
        break;
    }
    // Run resolves a target before this point for step records too, so a step with an empty name
    // and no target bits first finds the plain entity or makes a new one. The target is otherwise
    // unused here.
    case OP_STEP: {
        uint8_t t = 0;
        in.Byte(&t);
        // Maps the byte to a time step from 0 to 0.1: 255 gives 0.1, 128 about 0.05 and 200 about
        // 0.078. The range keeps steps finite and not negative.
        world->Update(float(t) / 255.0f * 0.1f);
        break;
    }
    }
}

// Builds a new world for each input, so entities changed by one input do not affect the next. Each
// record is decoded, given a target and passed to RunOp. The target tests run from the most
// specific bit pattern to the least: all three bits, then object with camera, then object alone or
// with modifier, and last the patterns without the object bit.
void Run(const uint8_t* data, size_t size) {
    cWorld* world = new cWorld;
    SetWorld(world);
    // These two exist from the start, while the others are created when a record first asks for
    // them. The pointers are not kept for use, because a record can delete or rename an entity;
    // targets are looked up by name.
    cEntity* targets[2] = {world->CreateEntity("Plain", 0, 0, 0, EntityType::Entity),
                           world->CreateEntity("Camera", 10, 0, 0, EntityType::Cam)};
    // The name is the one object picks in RunOp look for, and the one the "EntityList" seed text
    // carries.
    world->CreateEntityList("List");
    Reader in(data, size);
    // Bounds the work per input. The smallest record is two bytes, so 65536 bytes could otherwise
    // hold 32768 of them, many being world steps. Seeds have to fit as well to run to their end;
    // the longest, "object", has 190 records.
    for (int ops = 0; ops < 256; ++ops) {
        uint8_t op = 0;
        std::string name;
        if (!in.Byte(&op) || !in.Text(&name))
            break;
        if ((op & MOVER) == MOVER) {
            // The prefix letter chooses the entity and is then removed: "SMass" reaches the sphere
            // missile as "Mass". An empty name counts as the missile with an empty member name.
            const MoverKind& kind = MoverOf(name.empty() ? 'M' : name[0]);
            if (!name.empty())
                name.erase(0, 1);
            cEntity* m = world->FindEntity(kind.name);
            if (!m)
                m = world->CreateEntity(kind.name, 0, 0, 0, kind.type);
            // The payload of a skipped record is not consumed, so its bytes are taken as the start
            // of the next one.
            if (!m)
                continue;
            // The last argument turns on the pick byte for object writes.
            RunOp(in, op, name, m, world, true);
            continue;
        }
        // The modifier bit is already known to be clear whenever the object and camera bits are
        // both set, since the full mask was handled above.
        const bool machinery = (op & OBJECT) && (op & CAMERA) && !(op & MODIFIER);
        if (machinery) {
            const char kind = name.empty() ? 'T' : name[0];
            const char* machineName = kind == 'I' ? "Item" : kind == 'W' ? "Wave" : "Trig";
            const uint32_t hash = kind == 'I'   ? EntityType::Item
                                  : kind == 'W' ? EntityType::CircularWave
                                                : EntityType::Trigger;
            if (!name.empty())
                name.erase(0, 1);
            cEntity* m = world->FindEntity(machineName);
            if (!m)
                m = world->CreateEntity(machineName, 0, 0, 0, hash);
            if (!m)
                continue;
            RunOp(in, op, name, m, world);
            continue;
        }
        // With the two other object patterns gone, this bit now means the object entity, or the
        // living one if the modifier bit is set too.
        const bool prop = (op & OBJECT) != 0;
        const bool living = prop && (op & MODIFIER);
        const char* targetName = living ? "Living" : prop ? "Prop" : ((op & CAMERA) ? "Camera" : "Plain");
        cEntity* e = world->FindEntity(targetName);
        if (!e) {
            // Deleted or renamed away: make a fresh one so the input goes on.
            e = world->CreateEntity(targetName, 0, 0, 0,
                                    living ? EntityType::WithLife
                                    : prop ? EntityType::Obj
                                           : ((op & CAMERA) ? EntityType::Cam : EntityType::Entity));
            // Living entities get the model as well, because prop is true for both, so their node
            // and body piece accesses have a model to work on.
            if (prop && e)
                e->LoadModel(kPropModel, 1, 1, 1, 1, 0);
        }
        (void)targets;
        cBaseScriptType* o = e;
        // The modifier replaces the entity chosen above, though that entity has still been looked
        // up or created.
        if ((op & MODIFIER) && !prop) {
            cValueModifierContainer& values = world->GetValueModifiers();
            // Fetched again for every record, as a step or a "bDelete" write may have removed the
            // previous one. An empty container gets a new modifier, so there is an object to act
            // on.
            cValueModifier* m = values.GetFirst() ? values.GetFirst() : values.New();
            o = m;
            if (op & CAMERA) {
                // Item 0 must exist before it is fetched, and a modifier can have no single
                // modifiers yet.
                if (m->m_values.GetCount() == 0)
                    m->m_values.Resize(1);
                o = m->m_values.GetItem(0);
            }
        }
        RunOp(in, op, name, o, world);
    }
    delete world;
    // Leaves no pointer to the deleted world behind for the next input.
    SetWorld(nullptr);
}

// The folder must already exist, since fopen does not create it. A file that cannot be opened is
// skipped without a message.
void WriteSeed(const char* folder, const char* name, const Writer& w) {
    std::string path = std::string(folder) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
        std::fclose(f);
    }
}

// The object entity's members (read, then written) and methods with valid values.
void WriteObjectSeeds(const char* folder) {
    Writer w;
    // Names ending in Shade or DC_Root refer to nodes of the model registered in
    // LLVMFuzzerInitialize; renaming a node there would make these accesses miss it.
    const char* bools[] = {"bLights",
                           "bLightShadow02",
                           "bLightEnable01",
                           "bExtNodeDisabled_Shade",
                           "bNodeFXEnabled_Shade",
                           "bShowNode_Shade",
                           "bMapCollision",
                           "bMapCollisionUseAnim",
                           "bMapCollisionUseVisible",
                           "bObjectVisible",
                           "bMoveActive",
                           "bMoveLogicToModel",
                           "bSkyShadows",
                           "bAltNeverVisSlot_5",
                           "bAltNeverVisSlot_40",
                           "bLightSelfShadow07"};
    const char* ints[] = {"LightMode01",
                          "ProjID00",
                          "isNode_DC_Root",
                          "nodeIndex_Shade",
                          "MoveSetHere",
                          "RadarShow",
                          "MoveFade",
                          "UseRealTime",
                          "MoveViewAng",
                          "MapCollision",
                          "Selected",
                          "MapCollisionUseVisible",
                          "MapCollisionUseAnim",
                          "StaticMapCollisionGroup",
                          "LightiFX09"};
    const char* floats[] = {"LightRange01", "LightFX_TorchIntens00", "SelectedAng",   "Time",    "MoveTime",
                            "TimeSpeed",    "EndTimeSpeed",          "FadeTimeSpeed", "ModelAO", "LightRange3"};
    const char* vectors[] = {"CPos",
                             "CAng",
                             "LightColor00",
                             "LightPos01",
                             "NT_NodePos_Shade",
                             "NodeAng_Shade",
                             "NodePosHierarchy_DC_Root",
                             "NodeLocalPos_Shade",
                             "MoveAng",
                             "MovePos",
                             "SndPos",
                             "CamTgt",
                             "JustPos",
                             "JustAng",
                             "JustFullAng",
                             "PvRot",
                             "PvPos",
                             "BBoxSize",
                             "Pos",
                             "Ang",
                             "StaticActorPositionOffset"};
    struct Text {
        const char* name;
        const char* value;
    } texts[] = {{"OnDestroyModel", "Lib.Gone"},
                 {"OptionalStaticCollisionModel", "Models/FuzzLamp.m3d"},
                 {"CamName", ""},
                 {"NetRes", "Crate"},
                 {"Selected_Material", "Glow"},
                 {"Selected_MaterialFX", "None"},
                 {"ModelName", ""},
                 {"ModelFileName", ""},
                 {"CollisionGroupName", "WALL"},
                 {"OnNextObjSlot", "Lib.Next"},
                 {"OnObjSlot", "Lib.Slot"},
                 {"OnSlot", "Lib.Frame"},
                 {"OnEndMove", "Lib.End"},
                 {"OnDebugDraw", "Lib.Draw"}};
    const char* objects[] = {"oCam", "oModMove", "oLight", "oFirstPosSound", "oSmartObject"};
    // The first pass reads and the second writes. The numeric payloads are written in both,
    // because RunOp consumes them for reads too.
    for (uint8_t set : {uint8_t(0), SET}) {
        for (const char* n : bools) {
            w.Op(OP_BOOL | set | OBJECT, n);
            w.bytes.push_back(1);
        }
        for (const char* n : ints) {
            w.Op(OP_INT | set | OBJECT, n);
            const int32_t one = 1;
            w.Raw(&one, 4);
        }
        for (const char* n : floats) {
            w.Op(OP_FLOAT | set | OBJECT, n);
            const float v = 0.5f;
            w.Raw(&v, 4);
        }
        for (const char* n : vectors) {
            w.Op(OP_VECTOR | set | OBJECT, n);
            const float p[3] = {10, 20, 30};
            w.Raw(p, sizeof(p));
        }
        for (const char* n : {"FXSelectedColor", "SelectedParams"}) {
            w.Op(OP_VECTOR | set | OBJECT | FOUR, n);
            const float c[4] = {255, 0, 0, 128};
            w.Raw(c, sizeof(c));
        }
        for (const Text& t : texts) {
            w.Op(OP_STRING | set | OBJECT, t.name);
            // A read still needs the length byte, so it carries an empty text and not nothing.
            w.Text(set ? t.value : "");
        }
        // No payload follows: for this target RunOp reads no pick byte, and an extra byte would be
        // taken as the next record's access code.
        for (const char* n : objects)
            w.Op(OP_OBJECT | set | OBJECT, n);
        w.Op(OP_STEP, "");
        w.bytes.push_back(255);
    }
    w.Method(OBJECT, "AddPosSound", "", {}, {});
    w.Method(OBJECT, "Sincronize", "s", {}, {"Plain"});
    w.Method(OBJECT, "SetNodeVisibility", "sf", {0}, {"Shade"});
    w.Method(OBJECT, "GetNodeVisibility", "s", {}, {"Shade"});
    w.Method(OBJECT, "MoveMePos", "fffff", {1, 0.1f, 5, 6, 7}, {});
    w.Method(OBJECT, "MoveMePosAng", "ffffffff", {2, 0.1f, 5, 6, 7, 10, 20, 30}, {});
    w.Method(OBJECT, "SetModelPivotPos", "fff", {1, 2, 3}, {});
    w.Method(OBJECT, "LinkModelToNode", "ssf", {0.5f}, {"Plain", "Shade"});
    w.Method(OBJECT, "UnlinkModel", "f", {0.5f}, {});
    w.Method(OBJECT, "LightSetPrecalcSlot", "fs", {2}, {"Sun"});
    w.Method(OBJECT, "BuildPrecalc_Begin", "", {}, {});
    w.Method(OBJECT, "BuildPrecalc_LightOccluded", "s", {}, {"Prop"});
    w.Method(OBJECT, "BuildPrecalc_AmbientOcclusion", "", {}, {});
    w.Method(OBJECT, "BuildPrecalc_End", "", {}, {});
    {
        // Assembled by hand because Method handles just numbers and texts. The letters are taken
        // from the argument record after the three integers are written, so they match the data.
        w.Op(OP_METHOD | OBJECT, "ResetMapCollision");
        sArgCollection args{};
        cScriptArgsWriter a(&args);
        a.WriteInt(1);
        a.WriteInt(1);
        a.WriteInt(0);
        w.Text(args.letters);
        const uint16_t size = uint16_t(args.size);
        w.Raw(&size, 2);
        w.Raw(args.data, size_t(args.size));
    }
    {
        w.Op(OP_METHOD | OBJECT, "FXFocusActive");
        sArgCollection args{};
        cScriptArgsWriter a(&args);
        a.WriteInt(1);
        w.Text(args.letters);
        const uint16_t size = uint16_t(args.size);
        w.Raw(&size, 2);
        w.Raw(args.data, size_t(args.size));
    }
    // Four full steps, 0.4 in total, let the world process what the calls above set up while the
    // entity still exists.
    for (int i = 0; i < 4; ++i) {
        w.Op(OP_STEP, "");
        w.bytes.push_back(255);
    }
    // Deletion comes last, as a later record for this target would find it missing and work on a
    // newly made entity. The step after it runs the world with the deletion requested.
    w.Method(OBJECT, "Del", "", {}, {});
    w.Op(OP_STEP, "");
    w.bytes.push_back(200);
    WriteSeed(folder, "object", w);
}

// The living entity's members (read, then written) and methods with valid values.
void WriteLivingSeeds(const char* folder) {
    // The object and modifier bits without the camera bit, which Run resolves to the entity named
    // "Living".
    const uint8_t L = OBJECT | MODIFIER;
    Writer w;
    const char* bools[] = {"Intangible",      "bCallOnObjActFunc", "bCheckOnTrigger", "bisSelectedSight",
                           "bisAutoSelected", "bCanBurn",          "bArrowCanUse"};
    const char* ints[] = {"Invulnerable", "Life", "PrevLife", "TgType", "Hit_RemoveNow", "Hit_Reaction"};
    const char* floats[] = {"ActCtrlSpeed", "Radius",         "Mass",          "WoundSpeed",
                            "DamageSpeed",  "FireRemainTime", "FireDelayTime", "FireAtenuationFactor",
                            "VRadius",      "HiCapsule",      "LoCapsule",     "AimScoreBonus"};
    struct Text {
        const char* name;
        const char* value;
    } texts[] = {{"Descriptor", "Guard"},     {"Attacker", ""},
                 {"ActCtrl", "Orc"},          {"Pyromaniac", "Plain"},
                 {"OnDeath", "Lib.Death"},    {"OnDamage", "Lib.Hurt"},
                 {"OnForcePush", "Lib.Push"}, {"FireOn", "Lib.FireOn"},
                 {"FireOff", "Lib.FireOff"},  {"OnAutoSelected", "Lib.A"},
                 {"OnSelectedSight", "Lib.S"}};
    const char* objects[] = {"oFirstHelper", "oNextWithLifeEntity", "oActCtrl", "oWeapHit", "oLastPieceLaunched"};
    for (uint8_t set : {uint8_t(0), SET}) {
        for (const char* n : bools) {
            w.Op(OP_BOOL | set | L, n);
            w.bytes.push_back(1);
        }
        for (const char* n : ints) {
            w.Op(OP_INT | set | L, n);
            const int32_t v = 40;
            w.Raw(&v, 4);
        }
        for (const char* n : floats) {
            w.Op(OP_FLOAT | set | L, n);
            const float v = 0.5f;
            w.Raw(&v, 4);
        }
        w.Op(OP_VECTOR | set | L, "Vel");
        const float p[3] = {10, 20, 30};
        w.Raw(p, sizeof(p));
        for (const Text& t : texts) {
            w.Op(OP_STRING | set | L, t.name);
            w.Text(set ? t.value : "");
        }
        for (const char* n : objects)
            w.Op(OP_OBJECT | set | L, n);
        w.Op(OP_STEP, "");
        w.bytes.push_back(255);
    }
    w.Method(L, "ArrowDebugRender", "", {}, {});
    w.Method(L, "CallOnDeath", "", {}, {});
    w.Method(L, "OnPowerCrystalBegin", "", {}, {});
    w.Method(L, "OnPowerCrystalDamage", "", {}, {});
    w.Method(L, "ForcePush", "sfffs", {1, 2, 3}, {"a", "b"});
    w.Method(L, "SetupBodyPieces", "", {}, {});
    w.Method(L, "SetupBodyPiecesIgnoreVis", "", {}, {});
    w.Method(L, "SetupBodyPiecesIndex", "fff", {1, 0, 3}, {});
    w.Method(L, "AddBodyPiece", "f", {2}, {});
    w.Method(L, "LaunchRandomBodyPiece", "ff", {0, 100}, {});
    w.Method(L, "LaunchBodyPieceId", "ffff", {2, 0, 100, 0}, {});
    w.Method(L, "LaunchAllBodyPieces", "fff", {0, 100, 0}, {});
    w.Method(L, "GetNearestBodyPos", "fff", {1, 2, 3}, {});
    w.Method(L, "GetNearestBodyPiece", "fff", {1, 2, 3}, {});
    for (int i = 0; i < 4; ++i) {
        w.Op(OP_STEP, "");
        w.bytes.push_back(255);
    }
    WriteSeed(folder, "living", w);
}

// Trigger, item and wave members (read, then written) and methods with valid values.
void WriteMachinerySeeds(const char* folder) {
    const uint8_t M = OBJECT | CAMERA;
    Writer w;
    struct Text {
        const char* name;
        const char* value;
    } texts[] = {{"TBoxes", "0,100,0#0,90,0#50,100,50\n300,0,0#0,0,0#20,20,20"},
                 {"TOnEnter", "Lib.In"},
                 {"TOnExit", "Lib.Out"},
                 {"TOnEntityInside", "Lib.Inside"},
                 {"TExtraData", "north"},
                 {"TFixedCam", "Camera"},
                 {"TSnd", "wind.wav"},
                 {"IOnTake", "Lib.Take"},
                 {"IOnReset", "Lib.Reset"},
                 {"IOwner", "Plain"},
                 {"ITgTypeMarker", "RGx"},
                 {"ITakeSound", "gem.wav"},
                 {"WOnHit", "Lib.Hit"}};
    const char* bools[] = {"TbClearOnEnter", "TbMoveMainPos",  "TbAnyPlayerInside", "TbAllInside",
                           "IbBlink",        "IbAutoFace",     "IbAppearsIfFree",   "IbOnlyUser",
                           "WbJumpable",     "WbCheckPhysics", "WbShowDebugSpheres"};
    const char* ints[] = {"TnBoxes",         "TActive",       "TisPly0",  "TclearOnExit",
                          "TSnd_ReverbType", "IFadeInEffect", "IOnlyUser"};
    const char* floats[] = {"TCameraAngle", "TSnd_FadeIn", "TSnd_VarVol",       "IrTime", "IBackTime", "IRadius",
                            "ISpinSpeed",   "WfWide",      "WfCurrentDistance", "WfSpeed"};
    const char* vectors[] = {"TBox01Pos", "TBox00Rot", "TBox01Dim", "TAABBDim", "TCameraPoint", "IOrigin", "IVel"};
    for (uint8_t set : {uint8_t(0), SET}) {
        // Texts go first, so the two-line "TBoxes" value is written before the vector names that
        // mention box 01.
        for (const Text& t : texts) {
            w.Op(OP_STRING | set | M, t.name);
            w.Text(set ? t.value : "");
        }
        for (const char* n : bools) {
            w.Op(OP_BOOL | set | M, n);
            w.bytes.push_back(1);
        }
        for (const char* n : ints) {
            w.Op(OP_INT | set | M, n);
            const int32_t v = 2;
            w.Raw(&v, 4);
        }
        for (const char* n : floats) {
            w.Op(OP_FLOAT | set | M, n);
            const float v = 1.5f;
            w.Raw(&v, 4);
        }
        for (const char* n : vectors) {
            w.Op(OP_VECTOR | set | M, n);
            const float p[3] = {10, 20, 30};
            w.Raw(p, sizeof(p));
        }
        // Just the header, since the pick byte belongs to the projectile and steered targets.
        w.Op(OP_OBJECT | set | M, "WParent");
        w.Op(OP_STEP, "");
        w.bytes.push_back(255);
    }
    w.Method(M, "TIsPointInside", "fff", {0, 100, 0}, {});
    w.Method(M, "TRemoveFixedCam", "", {}, {});
    for (int i = 0; i < 4; ++i) {
        w.Op(OP_STEP, "");
        w.bytes.push_back(255);
    }
    WriteSeed(folder, "machinery", w);
}

// The projectiles' and steered entities' members (read, then written, a few
// with bad numbers) and methods, then steps.
void WriteMoverSeeds(const char* folder) {
    // The member lists hold names without the prefix letter; the loops below add it. The letter
    // has to be one of those in kMovers, and file is the name of the seed.
    struct Kind {
        char letter;
        const char* file;
        std::vector<const char*> bools, ints, floats, vectors, texts, objects;
    } kinds[] = {{'M',
                  "missile",
                  {"bActualizeAng", "bExplodeOnHit", "bBounceOnHit", "bCheckIfStablePos", "bOrientOnCol",
                   "bOrientWithTrajectory", "bRest", "bHasExploded", "bAIAdvice"},
                  {"ReboundLimit", "ReboundCounter", "ColorToIgnore", "CharColMode"},
                  {"TimeToExplode", "TimeToActivateMapCol", "InfluenceRadius", "Gravity", "Restitution", "EpsilonSpeed",
                   "RandomRotationFactor", "EmbeddedCapsuleRadius", "EmbeddedCapsuleHeight"},
                  {"Vel"},
                  {"OnHit", "OnExplode", "OnZeroSpeed"},
                  {"oParent", "oEntHooked"}},
                 {'S',
                  "sphere_missile",
                  {"bEnabled", "bNeverDisable", "bOrientToDir", "bCanRebound", "bIgnoresCollisions", "bIsPalitroque"},
                  {"ReboundLimit", "ColorToIgnore", "SpinAxis"},
                  {"Restitution", "Mass", "SphereRadius", "SpinFactor", "VelocityModule"},
                  {"v3GravityAcc", "v3DirVector", "v3DirAng"},
                  {"OnHit", "OnZeroSpeed"},
                  {"oParent"}},
                 {'E',
                  "steering",
                  {},
                  {},
                  {"fMaxSteeringSpeed", "fSteeringMass", "fVelocityModule"},
                  {"v3Heading", "v3SteeringForce"},
                  {"SteeringFunction"},
                  {"oParent"}},
                 {'H',
                  "steering_mechanical",
                  {},
                  {},
                  {"fMaxSteeringSpeed", "fSteeringMass"},
                  {"v3SteeringForce"},
                  {},
                  {"oParent"}}};
    // One seed file per kind, so each kind starts in its own world and stays well below the record
    // limit of Run.
    for (const Kind& k : kinds) {
        Writer w;
        for (uint8_t set : {uint8_t(0), SET}) {
            for (const char* n : k.bools) {
                w.Op(OP_BOOL | set | MOVER, (std::string(1, k.letter) + n).c_str());
                w.bytes.push_back(1);
            }
            for (const char* n : k.ints) {
                w.Op(OP_INT | set | MOVER, (std::string(1, k.letter) + n).c_str());
                const int32_t v = 3;
                w.Raw(&v, 4);
            }
            for (const char* n : k.floats) {
                w.Op(OP_FLOAT | set | MOVER, (std::string(1, k.letter) + n).c_str());
                const float v = 0.25f;
                w.Raw(&v, 4);
            }
            for (const char* n : k.vectors) {
                w.Op(OP_VECTOR | set | MOVER, (std::string(1, k.letter) + n).c_str());
                const float v[3] = {100, -50, 300};
                w.Raw(v, sizeof(v));
            }
            for (const char* n : k.texts) {
                w.Op(OP_STRING | set | MOVER, (std::string(1, k.letter) + n).c_str());
                w.Text(set ? "Lib.Call" : "");
            }
            for (const char* n : k.objects) {
                // On the write pass the member is set to the plain entity, then to the list, then
                // to none, so the steps that follow run with no object picked. The read pass
                // repeats the same read three times.
                for (uint8_t pick : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
                    w.Op(OP_OBJECT | set | MOVER, (std::string(1, k.letter) + n).c_str());
                    // Must match RunOp, which reads the pick byte for writes alone.
                    if (set)
                        w.bytes.push_back(pick);
                }
            }
            for (int i = 0; i < 3; ++i) {
                w.Op(OP_STEP, "");
                w.bytes.push_back(255);
            }
        }
        // Numbers that are not: refused.
        for (const char* n : k.floats) {
            w.Op(OP_FLOAT | SET | MOVER, (std::string(1, k.letter) + n).c_str());
            const float bad = std::nanf("");
            w.Raw(&bad, 4);
        }
        w.Method(MOVER, (std::string(1, k.letter) + "ApplyForce").c_str(), "fff", {0, 1000000, 0}, {});
        w.Method(MOVER, (std::string(1, k.letter) + "SetVelocity").c_str(), "fff", {0, -500, 200}, {});
        w.Method(MOVER, (std::string(1, k.letter) + "SetAngRepositionOnStop").c_str(), "fffffff",
                 {1, 0, 1, 0.5f, 0, 1, 0.2f}, {});
        // Two numbers where the call above passes three, to reach the handling of a short argument
        // record.
        w.Method(MOVER, (std::string(1, k.letter) + "ApplyForce").c_str(), "ff", {1, 2}, {});
        for (int i = 0; i < 4; ++i) {
            w.Op(OP_STEP, "");
            w.bytes.push_back(255);
        }
        WriteSeed(folder, k.file, w);
    }
}

void WriteSeeds(const char* folder) {
    // Collects one long sequence for the plain entity and the camera, while the text writes also
    // get files of their own below.
    Writer all;
    const char* bools[] = {"bActive", "bIgnoreCollision", "bIntensiveProcess", "bdefIntensiveProcess"};
    const char* ints[] = {"ActiveCMask", "Active", "CollAble", "isAI", "SurfaceType"};
    struct Text {
        const char* name;
        const char* value;
    } texts[] = {{"NextInSlot", ""},         {"NextInList", ""},        {"EntityList", "List"},
                 {"Mesh", "Models/Box.m3d"}, {"OnDestroy", "Lib.Gone"}, {"OnSwitchActive", "Lib.Switch"},
                 {"OnSelected", "Lib.Pick"}, {"Name", "Renamed"},       {"Type", ""},
                 {"SurfaceStr", "NONE"}};
    const char* vectors[] = {"Pos", "WeaponPos"};
    const char* objects[] = {"oAI", "oNextInSlot", "oNextInList"};
    for (uint8_t target : {uint8_t(0), CAMERA}) {
        for (const char* n : bools) {
            for (uint8_t set : {uint8_t(0), SET}) {
                all.Op(OP_BOOL | set | target, n);
                all.bytes.push_back(1);
            }
        }
        for (const char* n : ints) {
            for (uint8_t set : {uint8_t(0), SET}) {
                all.Op(OP_INT | set | target, n);
                const int32_t one = 1;
                all.Raw(&one, 4);
            }
        }
        // A read, yet the four payload bytes are still needed because RunOp consumes them
        // regardless of the flag.
        all.Op(OP_FLOAT | target, "AI_Speed");
        const float half = 0.5f;
        all.Raw(&half, 4);
        for (const Text& t : texts) {
            // Read first, then write (a rename last, so the other accesses find the entity).
            all.Op(OP_STRING | target, t.name);
            all.Text("");
        }
        for (const char* n : vectors) {
            all.Op(OP_VECTOR | SET | target, n);
            const float p[3] = {1, 2, 3};
            all.Raw(p, sizeof(p));
        }
        for (const char* n : objects)
            all.Op(OP_OBJECT | target, n);
        all.Method(target, "IsInFrustum", "", {}, {});
        all.Method(target, "SetFirstProcess", "", {}, {});
        all.Method(target, "SetLastProcess", "", {}, {});
        all.Method(target, "IsType", "s", {}, {"Cam"});
        all.Method(target, "DebugRender", "", {}, {});
        all.Method(target, "DrawWeapon", "fff", {10, 20, 1000}, {});
        all.Op(OP_STEP, "");
        all.bytes.push_back(128);
    }
    // Each text write gets a file with its own world, followed by a full step, so its effect is
    // seen apart from the others. The same writes are also added to the long sequence, where Run
    // makes a new plain entity if one of them left none under that name.
    for (const Text& t : texts) {
        Writer one;
        one.Op(OP_STRING | SET, t.name);
        one.Text(t.value);
        one.Op(OP_STEP, "");
        one.bytes.push_back(255);
        WriteSeed(folder, (std::string("set_") + t.name).c_str(), one);
        all.Op(OP_STRING | SET, t.name);
        all.Text(t.value);
    }
    Writer del;
    del.Method(0, "Del", "", {}, {});
    del.Op(OP_STEP, "");
    del.bytes.push_back(200);
    WriteSeed(folder, "delete", del);
    // Placed after the other records so that the camera accesses before it act on the original
    // camera.
    all.Method(CAMERA, "Del", "", {}, {});
    WriteSeed(folder, "all", all);

    // A modifier sliding the plain entity's "Pos" and one fading an unknown member, with curve texts.
    Writer mod;
    // Shorter than one full step of 0.1, so the steps below carry the modifier past its final
    // time.
    const float finalTime = 0.05f;
    mod.Op(OP_FLOAT | SET | MODIFIER, "FinalTime");
    mod.Raw(&finalTime, 4);
    mod.Op(OP_STRING | SET | MODIFIER, "FactorStack");
    mod.Text("sSqiz2aIPOCodrR");
    mod.Op(OP_STRING | SET | MODIFIER, "OnEnd");
    mod.Text("Lib.End");
    mod.Op(OP_INT | SET | MODIFIER, "TimeType");
    const int32_t world = 0;
    mod.Raw(&world, 4);
    mod.Op(OP_OBJECT | MODIFIER, "oValues");
    // With the camera bit added the record goes to the first single modifier, which Run creates if
    // there is none.
    mod.Op(OP_OBJECT | MODIFIER | CAMERA, "oObject");
    {
        mod.Op(OP_METHOD | MODIFIER | CAMERA, "SetValue");
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        // Written as an integer because an id has the same 4-byte size. RunOp later swaps the 1
        // for the real id of the plain entity.
        w.WriteInt(1); // the plain entity
        w.WriteString("Pos");
        // MapObjectIds translates words marked o and leaves integers alone, so the letter must be
        // changed before the letters are stored in the record.
        args.letters[0] = 'o';
        mod.Text(args.letters);
        const uint16_t size = uint16_t(args.size);
        mod.Raw(&size, 2);
        mod.Raw(args.data, size_t(args.size));
    }
    mod.Op(OP_VECTOR | SET | MODIFIER | CAMERA, "Final");
    const float p[3] = {5, 6, 7};
    mod.Raw(p, sizeof(p));
    mod.Op(OP_FLOAT | SET | MODIFIER | CAMERA, "Inicial");
    const float one = 1;
    mod.Raw(&one, 4);
    mod.Method(MODIFIER, "Factorize", "f", {0.5f}, {});
    for (int i = 0; i < 4; ++i) {
        mod.Op(OP_STEP, "");
        mod.bytes.push_back(255);
    }
    // Asks for the removal of the modifier, and the step after it runs the world with that request
    // pending.
    mod.Op(OP_BOOL | SET | MODIFIER, "bDelete");
    mod.bytes.push_back(1);
    mod.Op(OP_STEP, "");
    mod.bytes.push_back(255);
    WriteSeed(folder, "value_modifier", mod);
    WriteObjectSeeds(folder);
    WriteLivingSeeds(folder);
    WriteMachinerySeeds(folder);
    WriteMoverSeeds(folder);
}

} // namespace

// Called once before the first input. What it registers belongs to the process and serves all
// later worlds, which is why Run does not repeat it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    RegisterCameraEntities();
    InstallPhysicsWorldServices();
    M4D shade;
    shade.SetTranslation(V3D(0, 30, 0));
    // Lets LoadModel find the model without a file on disk. The nodes DC_Camera and Shade share
    // one matrix, shifted by 30 on the second axis.
    RegisterMemoryModel(kPropModel, {{"DC_Root", M4D()}, {"DC_Camera", shade}, {"Shade", shade}});
    sRegisteredModelExtras extras;
    // Three lights so that different kinds are covered: the first keeps its default kind, the
    // others become a spot and a box.
    extras.lights.resize(3);
    extras.lights[1].kind = sModelLight::SPOT;
    extras.lights[2].kind = sModelLight::BOX;
    // The same name as in the "Selected_Material" seed, so that write can name a material the
    // model has.
    extras.materials = {"Glow"};
    extras.effects = {CModeloHandle::FX_SELECTION, CModeloHandle::FX_FOCUS};
    RegisterMemoryModelExtras(kPropModel, extras);
    // Seed mode ends the process here, before an input is run.
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs of exactly 65536 bytes still run; longer ones are skipped and count as handled.
    if (size > 1 << 16)
        return 0;
    Run(data, size);
    return 0;
}
