// The grass painter.
#include "EditorInterface/GrassBuilder.h"

#include "Engine3d/Engine/FrontEndGeometry.h"
#include "FileSys/FilePak/StdFile.h"
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Engine/PointGrid.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/Entity.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"

#include <cstring>
#include <vector>

namespace {

// A null first string matches nothing; the second must not be null.
bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

void CallWindowFunction(const char* function) {
    cPy_Function f;
    if (f.SetFunc(function))
        f.Call(true);
}

// The first (or last) shader type named "Grass", the first type not counted; -1 when none.
int GrassTypeIndex(bool last) {
    int found = -1;
    const int count = GetMaterialShaderTypeCount();
    for (int t = 1; t < count; ++t) {
        char name[64];
        CopyMaterialShaderTypeName(t, name, int(sizeof(name)));
        if (!std::strcmp(name, "Grass")) {
            found = t;
            if (!last)
                break;
        }
    }
    return found;
}

// Writes the hit point only when something was struck, and accepts null from callers that need
// just the yes or no.
bool SegmentHits(const V3D& from, const V3D& to, V3D* hit) {
    V3D point;
    sWorldHit record;
    if (!WorldLine3DCollisionTest(from, to, &point, &record, 0))
        return false;
    if (hit)
        *hit = point;
    return true;
}

float DrawDistance() {
    return GetGrassVars().BuildGrassDrawDist;
}

} // namespace

CGrassBuilder::CGrassBuilder() = default;

CGrassBuilder::~CGrassBuilder() {
    delete m_sprite;
    m_sprite = nullptr;
    BuildGrassPreview(0.0f);
    ForgetGrassBuilder(this);
}

// The maker is installed before the builder is asked for, so that there is a way to create one.
// The cast gives null if the builder in place is of another class.
CGrassBuilder* CGrassBuilder::Get() {
    InstallGrassBuilder();
    return dynamic_cast<CGrassBuilder*>(GetGrassBuilder());
}

// Only registers how to make the builder; nothing is constructed until the maker is called.
void InstallGrassBuilder() {
    SetGrassBuilderMaker([]() -> IGrassBuilder* { return CGrassBuilder::GetInstance(); });
}

void CGrassBuilder::ShowWindow() {
    if (m_windowOpen)
        return;
    // Set before the script runs, so a ShowWindow call made from within the script returns at once
    // and does not recurse.
    m_windowOpen = true;
    CallWindowFunction("GrassBuilderWindow.ShowWindow");
}

void CGrassBuilder::CloseWindow() {
    if (!m_windowOpen)
        return;
    m_windowOpen = false;
    CallWindowFunction("GrassBuilderWindow.CloseWindow");
    delete m_sprite;
    m_sprite = nullptr;
    Rebuild(0.0f);
}

void CGrassBuilder::Rebuild(float radius) {
    BuildGrassPreview(radius);
}

bool CGrassBuilder::CastCursorRay(int x, int y, V3D* hit) const {
    V3D origin, direction;
    ScreenToWorldRay(float(x), float(y), &origin, &direction);
    const float length = DrawDistance();
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (!(length > 0.0f))
        return false;
    return SegmentHits(origin, origin + direction * length, hit);
}

bool CGrassBuilder::CameraPosition(V3D* out) const {
    cWorld* world = GetWorld();
    if (!world)
        return false;
    const char* name = world->GetCameraName(world->GetCurrentView());
    cEntity* camera = name ? world->FindEntity(name) : nullptr;
    if (!camera)
        return false;
    camera->GetPosition(out);
    return true;
}

// Tests the straight segment from the camera to the point; anything the world query hits on the
// way hides it.
bool CGrassBuilder::IsPointHiddenFromCamera(const V3D& point) const {
    V3D eye;
    if (!CameraPosition(&eye))
        return true; // no camera entity: nothing counts as seen
    return SegmentHits(eye, point, nullptr);
}

// When the ray misses, m_cursor keeps the last ground point and only the flag changes. The other
// methods therefore check m_cursorOnGround before relying on the position.
void CGrassBuilder::TrackCursor(int x, int y) {
    if (!m_windowOpen)
        return;
    V3D hit;
    m_cursorOnGround = CastCursorRay(x, y, &hit);
    if (m_cursorOnGround)
        m_cursor = hit;
}

void CGrassBuilder::BeginPaint() {
    if (!m_windowOpen)
        return;
    // With the paint timer at zero, the first PaintAt of a stroke acts at once and does not wait
    // for an interval.
    m_previewTimer = 0.0f;
    m_paintTimer = 0.0f;
    Rebuild(DrawDistance());
}

// Called repeatedly during a stroke, it acts at most once per m_paintInterval. The ray only checks
// that x and y still meet the ground; the brush itself is centred on m_cursor, which TrackCursor
// sets.
void CGrassBuilder::PaintAt(int x, int y, bool erase) {
    if (!m_windowOpen || !m_cursorOnGround)
        return;
    cWorld* world = GetWorld();
    m_paintTimer -= world ? world->GetTimer().GetDelta() : 0.0f;
    if (m_paintTimer > 0.0f)
        return;
    // Restarted before the ray is cast, so a miss uses up the interval too.
    m_paintTimer = m_paintInterval;
    V3D hit;
    if (!CastCursorRay(x, y, &hit))
        return;
    if (erase)
        EraseSeeds();
    else
        PaintSeeds();
}

// Gives the number of cells along the brush's diameter, rounded down: radius 100 over cells of 20
// gives 10. A result of 0 means the brush is smaller than one cell and callers treat it as a
// single point; -1 means the brush is refused.
int CGrassBuilder::GridSide() const {
    if (m_cellSize < 1 || m_brushRadius < 0.0f)
        return -1;
    const double n = 2.0 * double(m_brushRadius) / double(m_cellSize);
    // Checked while still a double, because a huge radius over small cells might not fit an int.
    // Comparing with the limit plus one allows fractions that round down to MAX_GRID_SIDE.
    if (n >= double(MAX_GRID_SIDE) + 1.0) {
        DebugPrintf("GrassBuilder: a brush of radius %g over cells of %d makes a grid side over %d; refused\n",
                    double(m_brushRadius), m_cellSize, int(MAX_GRID_SIDE));
        return -1;
    }
    return int(n);
}

// Walks an n by n grid from the corner at minus the radius and passes on the points within the
// brush sphere. For radius 100 and cells of 20 the offsets run from -100 to 80. The points lie 10
// above the cursor and that height counts: offset (-80, -40) gives 6400 + 1600 + 100 = 8100 and is
// kept, while (-80, -60) gives 10100, over 10000, and is dropped.
template <class F> void CGrassBuilder::ForEachBrushPoint(int n, F f) const {
    const float r = m_brushRadius;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const V3D p(m_cursor.x - r + float(i * m_cellSize), m_cursor.y + 10.0f,
                        m_cursor.z - r + float(j * m_cellSize));
            const V3D d = p - m_cursor;
            if (d.x * d.x + d.y * d.y + d.z * d.z <= r * r)
                f(p);
        }
}

void CGrassBuilder::PaintSeeds() {
    const int n = GridSide();
    if (n < 0)
        return;
    // Seeds store the preset index plus one, so preset 0 is stored as 1 and "no preset" (-1) as 0.
    // Each reader of a seed's value must allow for this shift.
    const uint32_t preset = uint32_t(m_preset + 1);
    auto add = [&](const V3D& at) {
        // An accepted seed stays on the heap and is reached through the grass map; EraseSeeds
        // deletes it after taking it out.
        sGridPoint* seed = new sGridPoint{at.x, at.y, at.z, preset};
        if (!GrassInsertPoint(seed))
            delete seed; // no grass map to take it
    };
    if (n == 0) {
        if (!IsPointHiddenFromCamera(m_cursor))
            add(V3D(m_cursor.x, m_cursor.y + 10.0f, m_cursor.z));
        return;
    }
    ForEachBrushPoint(n, [&](const V3D& p) {
        if (IsPointHiddenFromCamera(p))
            return;
        // Draws a number from 0 to 100 for each visible point. A density of 0.5 accepts 0 to 50,
        // about half the points; a density of 1 accepts them all.
        const int r = Rand() % 101;
        if (m_density >= float(r) * 0.01f)
            add(V3D(p.x, p.y + 10.0f, p.z));
    });
}

void CGrassBuilder::EraseSeeds() {
    const int n = GridSide();
    if (n <= 0)
        return;
    // There is room for n * n seeds, and the same number is given to the search as its limit. One
    // call may therefore leave seeds behind where they lie denser than the grid.
    std::vector<sGridPoint*> found(size_t(n) * size_t(n));
    int count = 0;
    GrassFindInSphere(m_cursor.x, m_cursor.y, m_cursor.z, m_brushRadius, n * n, found.data(), &count);
    const uint32_t preset = uint32_t(m_preset + 1);
    for (int i = 0; i < count && i < n * n; ++i) {
        sGridPoint* seed = found[size_t(i)];
        if (m_filteredDeletion && seed->value != preset)
            continue;
        // Taken out of the map before it is deleted, or the map would keep a pointer to freed
        // memory.
        GrassRemovePoint(seed);
        delete seed;
    }
}

bool CGrassBuilder::AcceptAnySeed(const sGridPoint&) {
    return true;
}

bool CGrassBuilder::IsSeedOfCurrentPreset(const sGridPoint& seed) const {
    return seed.value == uint32_t(m_preset + 1);
}

// Used by DeleteCurrentSector. A seed belongs to the sector of the ground beneath it, found by a
// line straight down as long as the draw distance. A seed with no ground in reach counts as inside
// and is removed too. With no camera, or a camera outside the sectors, nothing matches.
bool CGrassBuilder::IsSeedInCameraSector(const sGridPoint& seed) const {
    if (m_filteredDeletion && !IsSeedOfCurrentPreset(seed))
        return false;
    V3D eye;
    if (!CameraPosition(&eye))
        return false;
    const int sector = GetSectorAt(eye);
    if (sector == -1)
        return false;
    const V3D from(seed.x, seed.y, seed.z);
    V3D hit;
    if (!SegmentHits(from, V3D(from.x, from.y - DrawDistance(), from.z), &hit))
        return true;
    return GetSectorAt(hit) == sector;
}

// A seed is invalid when there is no ground below it within the draw distance, when that ground
// lies in no sector, or when its preset is gone. A stored value of 0 means index -1, which is
// never a valid preset.
bool CGrassBuilder::IsSeedInvalid(const sGridPoint& seed) const {
    const V3D from(seed.x, seed.y, seed.z);
    V3D hit;
    if (!SegmentHits(from, V3D(from.x, from.y - DrawDistance(), from.z), &hit) || GetSectorAt(hit) == -1)
        return true;
    return !IsValidPreset(int(seed.value) - 1);
}

int CGrassBuilder::FindPresetIndex(const char* name) {
    const int type = GrassTypeIndex(false);
    if (type < 0 || !name)
        return -1;
    const int count = CountPresets(type);
    for (int p = 0; p < count; ++p) {
        char text[256];
        ::GetPresetName(type, p, text, int(sizeof(text)));
        if (!std::strcmp(text, name))
            return p;
    }
    return -1;
}

std::string CGrassBuilder::GetPresetName(int index) {
    const int type = GrassTypeIndex(true);
    if (type < 0 || index < 0)
        return "";
    char text[256];
    ::GetPresetName(type, index, text, int(sizeof(text)));
    return text;
}

// The name is read from the last "Grass" shader type and must then be found in the first one.
bool CGrassBuilder::IsValidPreset(int index) {
    const std::string name = GetPresetName(index);
    return !name.empty() && FindPresetIndex(name.c_str()) != -1;
}

std::string CGrassBuilder::GetPresetDiffuseMap() const {
    const int type = GrassTypeIndex(false);
    if (type < 0 || m_preset < 0)
        return "";
    const int params = GetPresetParamCount(type, m_preset);
    for (int i = 0; i < params; ++i) {
        char name[64], kind[32];
        GetPresetParamInfo(type, m_preset, i, name, int(sizeof(name)), kind, int(sizeof(kind)));
        if (std::strcmp(name, "DiffuseMap") != 0)
            continue;
        // Zeroed here and ended by hand below, so the value is a terminated string however much of
        // the buffer gets filled.
        char value[512] = {};
        if (!GetPresetParamValue(type, m_preset, i, value, int(sizeof(value)), nullptr, nullptr))
            return "";
        value[sizeof(value) - 1] = 0;
        return value;
    }
    return "";
}

// Builds the image names from the preset's folder and its diffuse map: "Maps/Grass.mtl" with
// "Leaf-D.bmp" gives "Maps/Leaf-D.bmp" and "Maps/Leaf-O.bmp". Text after ".bmp" is cut off. The
// outputs are written only on success.
bool CGrassBuilder::PresetSpriteNames(std::string* first, std::string* second) const {
    std::string name = GetPresetName(m_preset);
    const size_t mtl = name.find("Grass.mtl");
    const std::string diffuse = GetPresetDiffuseMap();
    if (mtl == std::string::npos || diffuse.empty())
        return false;
    name = name.substr(0, mtl) + diffuse;
    const size_t bmp = name.find(".bmp");
    if (bmp == std::string::npos)
        return false;
    name.resize(bmp + 4);
    const size_t d = name.find("-D");
    if (d == std::string::npos)
        return false;
    *first = name;
    *second = name.substr(0, d) + "-O.bmp";
    return true;
}

void CGrassBuilder::UpdatePresetSprite() {
    // The old sprite goes first, so a preset without images shows none and not the previous
    // preset's picture.
    delete m_sprite;
    m_sprite = nullptr;
    std::string first, second;
    // Names that cannot be formed, or name no file, give no sprite.
    if (PresetSpriteNames(&first, &second) && DataFileExists(first.c_str()))
        m_sprite = new CSprite2D(first.c_str(), second.c_str(), 0xC000u);
}

// Marks where PaintSeeds could plant, using the same grid and visibility test. The density draw is
// left out, so painting may plant fewer seeds than the spheres shown.
void CGrassBuilder::DrawSeedPreview() {
    const int n = GridSide();
    if (n < 0)
        return;
    if (n == 0) {
        if (!IsPointHiddenFromCamera(m_cursor))
            DrawDebugSphere(m_cursor, 10.0f, 0xBBu, 10, 0);
        return;
    }
    ForEachBrushPoint(n, [&](const V3D& p) {
        if (!IsPointHiddenFromCamera(p))
            DrawDebugSphere(p, float(m_cellSize), 0xBBu, 10, 0);
    });
}

// Per-frame work while the window is open: draws the brush, rebuilds the grass preview at
// intervals and shows the preset's picture.
void CGrassBuilder::Update() {
    if (!m_windowOpen)
        return;
    if (m_cursorOnGround) {
        DrawDebugSphere(m_cursor, m_brushRadius, 0xFF00u, 10, 0);
        if (m_showSeedPoints)
            DrawSeedPreview();
    }
    cWorld* world = GetWorld();
    m_previewTimer += world ? world->GetTimer().GetDelta() : 0.0f;
    // While no preset is chosen the timer keeps growing, so the preview is rebuilt soon after one
    // is picked.
    if (m_previewTimer > m_previewInterval && m_preset >= 0) {
        m_previewTimer = 0.0f;
        Rebuild(DrawDistance());
    }
    if (m_sprite)
        m_sprite->DrawAtScaled(5.0f, 5.0f, 0.2f, 0.0f);
}

// One field pointer serves both reading and writing; names not known here go to the base class, as
// in the other Access methods.
bool CGrassBuilder::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Is(name, "showSBrusheedPoints") ? &m_showSeedPoints
                  : Is(name, "filteredDeletion")  ? &m_filteredDeletion
                                                  : nullptr;
    if (!field)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// A refused value is logged but still answers true, because the name was recognised. These checks
// keep the radius at 0 or more and the cell size at 1 or more, which GridSide needs in order to
// divide.
bool CGrassBuilder::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "brushSize")) {
        if (!set) {
            *value = int(m_brushRadius);
        } else if (*value < 0) {
            DebugPrintf("GrassBuilder: brushSize %d refused (not below 0)\n", *value);
        } else {
            m_brushRadius = float(*value);
        }
        return true;
    }
    if (Is(name, "cellSize")) {
        if (!set) {
            *value = m_cellSize;
        } else if (*value < 1) {
            DebugPrintf("GrassBuilder: cellSize %d refused (1 or more)\n", *value);
        } else {
            m_cellSize = *value;
        }
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool CGrassBuilder::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "previewFrequency")  ? &m_previewInterval
                   : Is(name, "brushUpdateTime") ? &m_paintInterval
                   : Is(name, "densityFactor")   ? &m_density
                                                 : nullptr;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool CGrassBuilder::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "materialPreset"))
        return cBaseScriptType::AccessString(name, value, set);
    if (set) {
        // An unknown name gives -1, which leaves no preset chosen; the sprite must be renewed
        // after each change.
        m_preset = FindPresetIndex(*value);
        UpdatePresetSprite();
    } else {
        // GetPresetName returns a temporary string, so the text is copied into a static buffer
        // that outlives the call. The next read overwrites it, and names are cut to 127
        // characters.
        static char shared[128];
        std::snprintf(shared, sizeof(shared), "%s", GetPresetName(m_preset).c_str());
        *value = shared;
    }
    return true;
}

bool CGrassBuilder::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
}

int CGrassBuilder::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"LoadSeeds", "SaveSeeds", "DeleteCurrentSector", "DeleteAll",
                                           "ValidateSeeds"};
    bool mine = false;
    for (const char* m : kMethods)
        mine = mine || Is(name, m);
    if (!mine)
        return cBaseScriptType::CallFunction(name, args, state);
    // Null arguments only ask whether the method exists: a known name answers 1 and nothing is
    // run. A call that is carried out answers 0.
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(""))
        return cBaseScriptType::CallFunction(name, args, state);
    if (Is(name, "LoadSeeds")) {
        LoadGrassMap();
    } else if (Is(name, "SaveSeeds")) {
        SaveGrassMap();
    } else {
        if (Is(name, "DeleteCurrentSector"))
            GrassRemoveIf([this](const sGridPoint& s) { return IsSeedInCameraSector(s); });
        else if (Is(name, "DeleteAll"))
            GrassRemoveIf([this](const sGridPoint& s) {
                // With filtered deletion on, DeleteAll removes only the seeds of the current
                // preset.
                return m_filteredDeletion ? IsSeedOfCurrentPreset(s) : AcceptAnySeed(s);
            });
        else
            GrassRemoveIf([this](const sGridPoint& s) { return IsSeedInvalid(s); });
        // The preview still shows the removed seeds until it is rebuilt, so each of the deleting
        // calls ends here.
        Rebuild(DrawDistance());
    }
    return 0;
}
