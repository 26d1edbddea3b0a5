// Map elements and the floor table (see MapElements.h).
#include "World/MapElements.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/CollisionGrid.h"
#include "World/World.h"
#include "World/WorldLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns the level's named dummy nodes into two things kept on the world's level: a table of floors
// sorted by height and a linked list of animated models. Both builders walk the dummies through
// one shared search, started by BeginMapDummySearch and read until it runs out, so a walk must
// finish before the next begins. Afterwards the table answers height queries, and the list is
// walked for updates, script calls and lookups by name and place. The list owns its elements until
// DestroyMapElements deletes them.
const float kRadToDeg = 57.29577951308232f;
// sizeof counts the closing zero, hence the - 1. Skipping this many characters of
// "DM_2DMapSwitchA" leaves the floor name "A".
constexpr size_t kSwitchPrefixLength = sizeof("DM_2DMapSwitch") - 1;

// The variable below receives the addresses of both strings, so they are declared first: objects
// in one source file are constructed in order of declaration.
std::string g_elementPath = "Models/Elements/", g_elementPathDefault = "Models/Elements/";
cSGvar ElementModelPathGvar("ElementModelPath", &g_elementPath, &g_elementPathDefault, 0,
                            "Path for the element list\n");

sWorldLevel* Level() {
    cWorld* world = GetWorld();
    return world ? &world->GetLevel() : nullptr;
}

// The dummies of one link kind of a floor, or the warning when there are none.
void CollectLinks(const char* kind, const sFloorRecord& floor, float dy, int* count, V3D* points, float* yaws) {
    char pattern[256];
    // For the kind "DM_2DMapLinkUp" and a floor named "A" this gives "DM_2DMapLinkUpA*"; the star
    // lets one floor have several links.
    std::snprintf(pattern, sizeof(pattern), "%s%s*", kind, floor.name);
    BeginMapDummySearch(pattern, true);
    char name[64];
    V3D position, angles;
    bool plain = false;
    bool found = false;
    while (NextMapDummy(name, sizeof(name), &position, &angles, &plain)) {
        found = true;
        // The walk goes on when the arrays are full, so each surplus dummy is named in the log.
        if (*count >= sFloorRecord::MAX_LINKS) {
            DebugPrintf("WARNING : %s: more than %d links, '%s' ignored\n", pattern, sFloorRecord::MAX_LINKS, name);
            continue;
        }
        // The dummy supplies x and z, but the height comes from the floor. For a floor at 300, up
        // links lie at 301 and down links at 299, on either side of the height where GetFloorIndex
        // changes its answer.
        points[*count] = V3D(position.x, floor.height + dy, position.z);
        yaws[*count] = angles.y;
        ++*count;
    }
    if (!found)
        DebugPrintf("WARNING : Dummy %s not found in Map\n", pattern);
}

} // namespace

const char* GetElementModelPath() {
    return g_elementPath.c_str();
}

// Floor table.

void Build2DMap() {
    if (sWorldLevel* level = Level())
        Build2DMap(level->floors);
}

void Build2DMap(sFloorTable& t) {
    t = sFloorTable{};
    // Record 0 stands for everything below the lowest switch. It has no name or links, and it
    // counts towards MAX_FLOORS, which leaves room for one switch fewer.
    t.floors[0].height = -3.4028235e38f;
    t.count = 1;
    BeginMapDummySearch("DM_2DMapSwitch*", true);
    char name[64];
    V3D position, angles;
    bool plain = false;
    while (NextMapDummy(name, sizeof(name), &position, &angles, &plain)) {
        if (t.count >= sFloorTable::MAX_FLOORS) {
            DebugPrintf("WARNING : Build2DMap: more than %d floor switches, '%s' ignored\n",
                        sFloorTable::MAX_FLOORS - 1, name);
            continue;
        }
        sFloorRecord& f = t.floors[t.count++];
        f.height = position.y;
        StrCopyN(f.name, name + kSwitchPrefixLength, sizeof(f.name));
    }
    // The link searches reuse the one dummy search, so they run after the switches.
    for (int i = 1; i < t.count; ++i) {
        sFloorRecord& f = t.floors[i];
        CollectLinks("DM_2DMapLinkUp", f, 1.0f, &f.upCount, f.up, f.upYaw);
        CollectLinks("DM_2DMapLinkDown", f, -1.0f, &f.downCount, f.down, f.downYaw);
    }
    // Sorting moves whole records, so the links collected above stay with their floor. Record 0 is
    // left out because it must remain first, and floors of equal height keep the order in which
    // they were found. GetFloorIndex needs this ascending order.
    std::stable_sort(t.floors + 1, t.floors + t.count,
                     [](const sFloorRecord& a, const sFloorRecord& b) { return a.height < b.height; });
}

int GetFloorIndex(float height) {
    sWorldLevel* level = Level();
    if (!level)
        return 1;
    const sFloorTable& t = level->floors;
    // A table that has not been built gives 0, and one holding just record 0 gives 1.
    if (t.count <= 1)
        return t.count;
    // With switches at 100 and 300, a height of 50 gives 1, 100 and 250 give 2, and 300 gives 3.
    // The matching record is therefore floors[index - 1].
    for (int i = 1; i < t.count; ++i)
        if (height < t.floors[i].height)
            return i;
    return t.count;
}

const sFloorTable* GetFloorTable() {
    sWorldLevel* level = Level();
    return level ? &level->floors : nullptr;
}

// Elements.

cMapElement::cMapElement(const char* name, const V3D& position, const V3D& angles)
    : m_loop(-1), m_name(name), m_next(nullptr) {
    if (!name || !*name)
        return;
    char file[512];
    // An element called "Fan" loads "Models/Elements/Fan/Fan.m3d" under the default path, and its
    // animation below comes from "Models/Elements/Fan/Anm/Loop.m3d".
    std::snprintf(file, sizeof(file), "%s%s/%s.m3d", GetElementModelPath(), name, name);
    m_model.Load(file);
    m_model.SetPivotNode("DC_Root");
    m_model.SetPosition(position);
    m_model.SetRotation(angles);
    m_model.EnableCollision(1, 1);
    std::snprintf(file, sizeof(file), "%s%s/Anm/Loop.m3d", GetElementModelPath(), name);
    m_loop = m_model.AddAnimation(file);
    m_model.PlayAnimation(m_loop, 0);
}

void cMapElement::Update(float dt) {
    // Elements off screen do not animate.
    if (m_model.WasRendered())
        m_model.UpdateAnimation(dt);
}

void CreateMapElements() {
    sWorldLevel* level = Level();
    if (!level)
        return;
    BeginMapDummySearch("DM_Element_*", true);
    char name[64];
    V3D position, angles;
    bool plain = false;
    while (NextMapDummyEuler(name, sizeof(name), &position, &angles, &plain)) {
        // "DM_Element_" and four characters come before the element's own name.
        if (std::strlen(name) < 16) {
            DebugPrintf("WARNING : CreateElements: '%s' has no element name\n", name);
            continue;
        }
        char element[64];
        // "DM_Element_001_Fan_02" leaves "Fan_02" here, and the cut at the underscore makes it
        // "Fan", so many dummies can share one model. The length test above guarantees at least
        // one character at this offset.
        StrCopyN(element, name + 15, sizeof(element));
        if (char* underscore = std::strchr(element, '_'))
            *underscore = 0;
        cMapElement* e = new cMapElement(element, position, angles);
        e->Activate();
        // Elements go in at the front, so the list runs in the reverse of the order in which the
        // dummies were found.
        e->m_next = level->elements;
        level->elements = e;
    }
}

void DestroyMapElements() {
    if (sWorldLevel* level = Level())
        DestroyMapElements(level->elements);
}

void DestroyMapElements(cMapElement*& list) {
    while (cMapElement* e = list) {
        // The head moves on before the delete, so it does not point at a freed element, and it
        // ends up null.
        list = e->m_next;
        delete e;
    }
}

void UpdateMapElements(cMapElement* list, float dt) {
    for (cMapElement* e = list; e; e = e->GetNext())
        e->Update(dt);
}

cMapElement* GetFirstMapElement() {
    sWorldLevel* level = Level();
    return level ? level->elements : nullptr;
}

void UpdateMapElements(float dt) {
    UpdateMapElements(GetFirstMapElement(), dt);
}

void CallForMapElements(const char* function) {
    cPy_Function f;
    // The tests run from left to right, so a null or empty name is turned away before SetFunc sees
    // it.
    if (!function || !*function || !f.SetFunc(function) || !f.IsSet()) {
        DebugPrintf("WARNING : CallElements: '%s' is not a script function\n", function ? function : "");
        return;
    }
    // The arguments are pushed again for each call. The next pointer is read after the call
    // returns, so the script function must not destroy elements during the walk.
    for (cMapElement* e = GetFirstMapElement(); e; e = e->GetNext()) {
        const V3D p = e->GetModel().GetPosition();
        const V3D r = e->GetModel().GetRotation();
        f.PushString(e->GetName());
        f.PushFloat(p.x);
        f.PushFloat(p.y);
        f.PushFloat(p.z);
        f.PushFloat(r.x * kRadToDeg);
        f.PushFloat(r.y * kRadToDeg);
        f.Call(false);
    }
}

cMapElement* FindMapElement(const char* name, float x, float y, float z, float radius) {
    if (!name)
        return nullptr;
    const V3D point(x, y, z);
    for (cMapElement* e = GetFirstMapElement(); e; e = e->GetNext()) {
        // Names must match exactly, and an element whose model is not loaded is passed over.
        if (std::strcmp(e->GetName(), name) || !e->GetModel().IsLoaded())
            continue;
        // Returns the first match in list order, which need not be the nearest; a distance equal
        // to the radius still counts.
        if ((e->GetModel().GetPosition() - point).Length() <= radius)
            return e;
    }
    return nullptr;
}

void MapElementsActivate(cAbstractFile* args) {
    if (!args)
        return;
    char name[129];
    // The stream must hold the name, four floats and the flag in this order. Everything is read
    // before an element is looked up, so a failed read changes nothing.
    float x = 0, y = 0, z = 0, radius = 0;
    int32_t show = 0;
    // A short or damaged stream does nothing.
    if (args->ReadString(name, sizeof(name)) < 0 || args->ReadFloat(&x) != 4 || args->ReadFloat(&y) != 4 ||
        args->ReadFloat(&z) != 4 || args->ReadFloat(&radius) != 4 || args->ReadInt32(&show) != 4)
        return;
    cMapElement* e = FindMapElement(name, x, y, z, radius);
    if (!e)
        return;
    // A flag other than 0 shows the model.
    if (show)
        e->GetModel().Show();
    else
        e->GetModel().Hide();
}

void RegisterMapElementNatives() {
    // Static, because its address is handed to the registration and must stay valid after this
    // function returns. The lookup below keeps a repeated call from registering the same entry
    // twice.
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("MapElementsActivate"))
        RegisterNativeScriptFunc(&entry, "MapElementsActivate", &MapElementsActivate);
}

void PreloadModel(const char* model) {
    // The handle is gone when the function returns, so the gain lies in whatever the load leaves
    // behind outside it.
    CModeloHandle handle;
    handle.Load(model);
}

void PreloadModelAnimation(const char* model, const char* animation) {
    CModeloHandle handle;
    handle.Load(model);
    // Follows the load because the animation is added to the model this handle holds.
    handle.AddAnimation(animation);
}
