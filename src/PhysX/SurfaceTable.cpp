// The surface table and the script face of its records (see SurfaceTable.h).
#include "PhysX/SurfaceTable.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/physx/NxPhysics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The position of a name is its surface index: "STONE" is 1 and "WEB_EQ" is 21. Moving an entry
// renumbers the surfaces behind it, and FindSurfaceIndex compares with every slot, so none may be
// left null.
const char* const kNames[SURFACE_COUNT] = {"NONE",       "STONE",    "WOOD",    "METAL",    "GROUND",   "MUD",
                                           "QUICKSANDS", "DRYGRASS", "GRASS",   "GLASS",    "WATER",    "CARPET",
                                           "ICE",        "SNOW",     "LEAVES",  "WETSTONE", "NIGHTMUD", "BOOK",
                                           "MUDFOG",     "ASHES",    "WOOD_EQ", "WEB_EQ"};

// The table owns these records. CreateSurfaceTable fills all slots and DestroySurfaceTable nulls
// all of them, so slot 0 alone can tell HasSurfaceTable whether there is a table.
tSurfaceData* g_table[SURFACE_COUNT] = {};

// Case matters here, unlike in tSurfaceData::AccessAny. A null `a` matches nothing; `b` must not
// be null.
bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// Script numbers are doubles; a float field takes only what a float holds.
bool TakeFloat(double value, float* field) {
    // The limit sits just under the largest float, about 3.4028e38, so 1e39 is refused instead of
    // overflowing in the cast. On refusal the field keeps its old value.
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38)
        return false;
    *field = float(value);
    return true;
}

} // namespace

// ---------------------------------------------------------------- hit descriptions

bool cSurfaceHitData::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "nsnd")) {
        if (set)
            nsnd = *value;
        else
            *value = nsnd;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cSurfaceHitData::AccessFloat(const char* name, double* value, bool set) {
    struct Field {
        const char* name;
        float* field;
    };
    const Field fields[] = {{"minvol", &minvol},     {"maxvol", &maxvol}, {"minpitch", &minpitch},
                            {"maxpitch", &maxpitch}, {"iniatt", &iniatt}, {"endatt", &endatt}};
    for (const Field& f : fields) {
        if (!Is(name, f.name))
            continue;
        // A refused number ends the call with false; the base class is asked only about names that
        // are not in the list.
        if (set)
            return TakeFloat(*value, f.field);
        *value = *f.field;
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cSurfaceHitData::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "file")) {
        // An empty CName may give a null pointer, so a read answers "" in its place.
        if (set)
            file = *value;
        else
            *value = file.c_str() ? file.c_str() : "";
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cSurfaceHitArray::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Only one-character names pass: "1" gives items[0] and "4" gives items[3], while "12" fails
    // on its second character and goes to the base class.
    if (name && name[0] >= '1' && name[0] <= '4' && name[1] == 0) {
        // The descriptions live inside the array, so a script may change their members but not put
        // another object in their place.
        if (set)
            return false;
        *value = &items[name[0] - '1'];
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// ---------------------------------------------------------------- surfaces

const char* tSurfaceData::GetDescription() const {
    // The next call, for whichever surface, overwrites this text, so a caller that keeps it must
    // copy it. Long names are cut to fit.
    static char text[128];
    std::snprintf(text, sizeof(text), "Surface data '%s'", name.c_str() ? name.c_str() : "");
    return text;
}

bool tSurfaceData::AccessObject(const char* member, cBaseScriptType** value, bool set) {
    // The pointer handed out points into this record and is good only until DestroySurfaceTable
    // deletes it.
    cSurfaceHitArray* array = Is(member, "stepHits") ? &stepHits : Is(member, "weaponHits") ? &weaponHits : nullptr;
    if (array) {
        if (set)
            return false;
        *value = array;
        return true;
    }
    return cBaseScriptType::AccessObject(member, value, set);
}

// The result tells which argument carried the value: 1 for text, 2 for number, 3 for integer, and
// 0 when this record refuses the access. A member whose matching pointer is null is refused. Names
// match in any case.
int tSurfaceData::AccessAny(const char* member, bool set, const char** text, double* number, int* integer) {
    if (!member)
        return 0;
    if (!strcasecmp(member, "nSnd")) {
        if (!integer)
            return 0;
        if (set)
            soundCount = *integer;
        else
            *integer = soundCount;
        return 3;
    }
    if (!strcasecmp(member, "DynamicFriction") || !strcasecmp(member, "StaticFriction") ||
        !strcasecmp(member, "Restitution")) {
        if (!number)
            return 0;
        if (!sceneMaterial) {
            DebugPrintf("WARNING : Surface '%s': '%s' needs a world's physics scene\n", name.c_str(), member);
            return 0;
        }
        // Setting bit 0x20 lowers an ASCII letter, so 'D' (0x44) becomes 'd' (0x64). The three
        // names differ in their first letter, which is therefore enough to choose the call.
        const char c = char(member[0] | 0x20);
        if (set) {
            // The value is converted into a local first, so a refused number does not reach the
            // material.
            float v = 0;
            if (!TakeFloat(*number, &v))
                return 0;
            if (c == 'd')
                sceneMaterial->setDynamicFriction(v);
            else if (c == 's')
                sceneMaterial->setStaticFriction(v);
            else
                sceneMaterial->setRestitution(v);
        } else {
            *number = c == 'd'   ? sceneMaterial->getDynamicFriction()
                      : c == 's' ? sceneMaterial->getStaticFriction()
                                 : sceneMaterial->getRestitution();
        }
        return 2;
    }
    if (!strcasecmp(member, "Sound") || !strcasecmp(member, "FXFootStep")) {
        CName& field = !strcasecmp(member, "Sound") ? sound : footStep;
        if (!text)
            return 0;
        if (set)
            field = *text;
        else
            *text = field.c_str() ? field.c_str() : "";
        return 1;
    }
    if (!strcasecmp(member, "Name")) {
        // read only; it answers the surface's own name
        if (set || !text)
            return 0;
        *text = name.c_str() ? name.c_str() : "";
        return 1;
    }
    if (!strcasecmp(member, "Volume")) {
        if (!number)
            return 0;
        if (set) {
            if (!TakeFloat(*number, &volume))
                return 0;
        } else {
            *number = volume;
        }
        return 2;
    }
    return cBaseScriptType::AccessAny(member, set, text, number, integer);
}

// The old material pointer is only dropped, since a material belongs to the scene that made it. A
// null scene thus leaves the surface without one. Sound settings made by scripts must be made
// again after each reset.
void tSurfaceData::ResetForScene(NxScene* scene) {
    sound = nullptr;
    footStep = nullptr;
    volume = 1.0f;
    soundCount = 1;
    sceneMaterial = nullptr;
    if (!scene)
        return;
    NxMaterialDesc desc;
    desc.dynamicFriction = 0.5f;
    desc.staticFriction = 0.5f;
    desc.restitution = 0.5f;
    // These 0.5 defaults hold until AccessAny changes them. A failed creation leaves null, which
    // the material members and GetSurfaceRestitution treat just like having no scene.
    sceneMaterial = scene->createMaterial(desc);
    if (!sceneMaterial)
        DebugPrintf("ERROR : Surface '%s': its scene material could not be made\n", name.c_str());
}

// ---------------------------------------------------------------- the table

void CreateSurfaceTable() {
    // A second call keeps the existing records, so pointers already handed out stay good.
    if (HasSurfaceTable())
        return;
    for (int i = 0; i < SURFACE_COUNT; ++i)
        g_table[i] = new tSurfaceData(kNames[i]);
    DebugPrintf("INFO: CreateSurfaceTable: %d surface types\n", SURFACE_COUNT);
}

void DestroySurfaceTable() {
    if (HasSurfaceTable())
        DebugPrintf("INFO: DestroySurfaceTable: surface types released\n");
    for (tSurfaceData*& s : g_table) {
        delete s;
        // The nulled slots make HasSurfaceTable false again, which lets CreateSurfaceTable build a
        // new table. Deleting a null slot does nothing, so a repeated call is harmless.
        s = nullptr;
    }
}

bool HasSurfaceTable() {
    return g_table[0] != nullptr;
}

tSurfaceData* GetSurfaceData(int index) {
    // The cast turns a negative index into a huge one, so a single comparison covers both ends.
    // The -1 of FindSurfaceIndex therefore leads to the "NONE" record.
    return unsigned(index) < unsigned(SURFACE_COUNT) ? g_table[index] : g_table[0];
}

int FindSurfaceIndex(const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < SURFACE_COUNT; ++i)
        if (!strcasecmp(name, kNames[i]))
            return i;
    return -1;
}

const char* GetSurfaceName(int index) {
    // This reads the fixed names, not the records, so it also answers while there is no table.
    return unsigned(index) < unsigned(SURFACE_COUNT) ? kNames[index] : kNames[0];
}

bool GetSurfaceHitSound(int surface, int kind, sHitSoundInfo* out) {
    tSurfaceData* s = GetSurfaceData(surface);
    // The record is null only while there is no table; a bad surface index already became "NONE".
    // On false, `out` is left as it was.
    if (!s || kind < 0 || kind >= SURFACE_HIT_COUNT || !out)
        return false;
    // Kinds count from 0 and script names from 1, so kind 2 is the description that scripts reach
    // as "3".
    const cSurfaceHitData& h = s->weaponHits.items[kind];
    // Clearing first gives zero to whatever the assignments below do not fill.
    std::memset(out, 0, sizeof(*out));
    std::snprintf(out->baseName, sizeof(out->baseName), "%s", h.file.c_str() ? h.file.c_str() : "");
    out->variants = h.nsnd;
    out->volumeMin = h.minvol, out->volumeMax = h.maxvol;
    out->pitchMin = h.minpitch, out->pitchMax = h.maxpitch;
    out->distance[0] = h.iniatt, out->distance[1] = h.endatt;
    return true;
}

float GetSurfaceRestitution(int surface) {
    tSurfaceData* s = GetSurfaceData(surface);
    if (!s || !s->sceneMaterial) {
        DebugPrintf("WARNING : Surface %d has no scene material; restitution 0\n", surface);
        return 0.0f;
    }
    // The value comes from the live material, so a script's change to Restitution shows at the
    // next call.
    return s->sceneMaterial->getRestitution();
}
