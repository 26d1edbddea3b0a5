/*
 * Keeps particles around the viewer in two ways. The grid effect adds its instances in Init, gives
 * them random turns and heights in Begin, and in UpdateFrame recycles them as the camera crosses
 * cell borders. Its reset countdown is set by Begin and SetParam and run down by UpdateFrame,
 * which clears the emitters, places the cells and pre-simulates, in that order. The fog effect
 * samples random floor points near the view each step and emits from the emitter mapped to the
 * surface found, so it needs its surface commands after Begin.
 */
#include "Fx/Engine/Effects/EffectAmbient.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectRain.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

float g_ambientBirthRate = 1.0f;
cFGvar FXAmbientBirthRateGvar("FXAmbientBirthRate", &g_ambientBirthRate, 0, "Ambient FX BirthRate multiplier");

float R01() {
    return float(Rand()) / 32767.0f;
}

// The current view's camera entity, when there is one.
cEntity* ViewCamera() {
    cWorld* world = GetWorld();
    return world ? FindLiveEntity(world->GetCameraName(world->GetCurrentView())) : nullptr;
}

// Returns a system even when the file fails to parse, so callers need no null check; the caller
// owns it.
IParticleSystem* LoadSystem(const char* type, const char* file) {
    auto* system = new IParticleSystem;
    if (!system->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file);
    return system;
}

} // namespace

float& AmbientBirthRate() {
    return g_ambientBirthRate;
}

// The ambient grid.

CEffectAmbient::~CEffectAmbient() {
    CEffectAmbient::Release();
}

bool CEffectAmbient::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* file = Pool ? Pool->InitText.c_str() : "";
    if (!*file) {
        DebugPrintf("Effects CEffectAmbient::Init - no particle system named\n");
        return false;
    }
    Release();
    system = LoadSystem("CEffectAmbient", file);
    emitter = system->GetDynamicEmitter(0, 0);
    // The file's own instances stay; the grid takes 121 more after them.
    int first = 0;
    // The handles fetched here serve for counting and are deleted at once. With one instance in
    // the file, first ends at 1 and the grid takes indices 1 to 121.
    while (CParticleInstanceHandle* h = system->GetInstance(first)) {
        delete h;
        ++first;
    }
    for (int i = 0; i < kCells; ++i)
        system->AddInstance();
    for (int i = 0; i < kCells; ++i) {
        grid[i].handle = system->GetInstance(first + i);
        grid[i].index = first + i;
        scratch[i] = Cell();
    }
    // The rate of the first emitter in batch 0 is the base that UpdateFrame multiplies for the
    // dynamic emitters.
    baseBirthRate = emitter ? emitter->GetBirthRate() : 0;
    return true;
}

void CEffectAmbient::Release() {
    for (Cell& c : grid) {
        // Handles go before the system they came from. Everything is reset to null, so Init,
        // Release and the destructor can follow each other freely.
        delete c.handle;
        c = Cell();
    }
    for (Cell& c : scratch)
        c = Cell();
    delete emitter;
    emitter = nullptr;
    delete system;
    system = nullptr;
}

bool CEffectAmbient::Begin(const char* params) {
    CEffectBase::Begin(params);
    float jitter = 0;
    int flag = 0;
    cellSize = heightOffset = 0;
    if (params)
        std::sscanf(params, "%f,%f,%f,%d", &cellSize, &heightOffset, &jitter, &flag);
    // UpdateFrame divides by the cell size. Written as a negated test, this also refuses NaN.
    if (!(cellSize > 0)) {
        DebugPrintf("Effects CEffectAmbient::Begin - cell size %.2f refused (above 0 needed): %s\n", double(cellSize),
                    params ? params : "");
        return false;
    }
    visibilityTest = flag > 0;
    if (system)
        system->SetActive(true);
    for (int i = 0; i < kCells; ++i) {
        if (system)
            system->SetInstanceEnabled(grid[i].index, true);
        if (CParticleInstanceHandle* h = grid[i].handle) {
            h->SetRotation(0, 6.28f * R01(), 0);
            // The height lies within jitter either side of 0: a jitter of 50 and a draw of 0.25
            // give -25. UpdateFrame reads it back from the handle.
            h->SetTranslation(V3D(0, jitter * (2 * R01() - 1), 0));
        }
        grid[i].placed = false;
        // -1 matches neither off nor on, so the first update writes the state whatever it is.
        grid[i].enabled = -1;
    }
    lastCell = V3D();
    // At 1 the very next update resets and preloads. It also keeps that update from shifting the
    // grid by the distance from the zero lastCell.
    resetCountdown = 1;
    V3D camera;
    if (cEntity* cam = ViewCamera())
        cam->GetPosition(&camera);
    else if (cWorld* world = GetWorld())
        camera = world->GetCurrentViewPosition();
    emitterHeight = camera.y + heightOffset;
    multiplier = g_ambientBirthRate;
    return true;
}

bool CEffectAmbient::End() {
    CEffectBase::End();
    if (system)
        system->SetActive(false);
    return true;
}

bool CEffectAmbient::SetParam(const char* command) {
    // Three updates count 4 down to 1 and the fourth does the reset; no shifting happens
    // meanwhile.
    if (command && std::strcmp(command, "ResetPosition") == 0)
        resetCountdown = 4;
    return true;
}

void CEffectAmbient::Shift(const Cell* from, Cell* to, int d, bool columns) {
    auto at = [columns](int line, int k) { return columns ? k * kSide + line : line * kSide + k; };
    for (int k = 0; k < kSide; ++k) {
        // A jump of 11 lines or more leaves no cell in view of its old place, so the order is
        // simply copied, as it is for 0.
        if (d > kSide - 1 || d < 1 - kSide || d == 0) {
            for (int line = 0; line < kSide; ++line)
                to[at(line, k)] = from[at(line, k)];
            continue;
        }
        if (d > 0) {
            for (int line = 0; line + d < kSide; ++line)
                to[at(line, k)] = from[at(line + d, k)];
            // The first line to leave takes the far end.
            for (int i = 0; i < d; ++i)
                to[at(kSide - 1 - i, k)] = from[at(i, k)];
        } else {
            const int n = -d;
            for (int line = n; line < kSide; ++line)
                to[at(line, k)] = from[at(line - n, k)];
            for (int i = 0; i < n; ++i)
                to[at(i, k)] = from[at(kSide - 1 - i, k)];
        }
    }
}

bool CEffectAmbient::UpdateFrame(float dt) {
    (void)dt;
    if (g_ambientBirthRate == 0 || !system)
        return true;
    // Without a camera entity the whole step is skipped, countdown included; the view position
    // that Begin falls back on is not used here.
    cEntity* cam = ViewCamera();
    if (!cam)
        return true;
    V3D p;
    cam->GetPosition(&p);
    // Old particles are cleared before the cells move; the matching Preload waits until they are
    // placed.
    if (resetCountdown == 1)
        system->ResetDynamicEmitters();
    if (g_ambientBirthRate != multiplier) {
        multiplier = g_ambientBirthRate;
        struct Rates {
            float rate;
        } rates{baseBirthRate * multiplier};
        system->ForEachDynamicEmitter(&rates, [](void* c, CParticleEmitterHandle* h) {
            h->SetBirthRate(static_cast<Rates*>(c)->rate);
        });
    }
    emitterHeight = p.y + heightOffset;
    // Floor keeps cells equal in size across zero: at x = -30 with cells of 100 the index is -1,
    // where a plain cast would give 0.
    const int cx = int(std::floor(p.x / cellSize));
    const int cz = int(std::floor(p.z / cellSize));
    const int dx = cx - int(lastCell.x);
    const int dz = cz - int(lastCell.z);
    lastCell = V3D(float(cx), 0, float(cz));
    struct Height {
        float y;
    } height{emitterHeight};
    system->ForEachDynamicEmitter(&height, [](void* c, CParticleEmitterHandle* h) {
        h->SetTranslation(V3D(0, static_cast<Height*>(c)->y, 0));
    });
    if ((dx != 0 || dz != 0) && resetCountdown == 0) {
        // Both passes run even when one distance is 0, because the first leaves its result in
        // scratch and the second brings it back to grid.
        Shift(grid, scratch, dx, true);
        Shift(scratch, grid, dz, false);
    }
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            Cell& c = grid[i * kSide + j];
            if (!c.handle)
                continue;
            // Read once, before the first placement, to pick up the height Begin drew; later
            // writes carry it along.
            if (!c.placed)
                c.y = c.handle->GetTranslation().y;
            // The camera's cell is row 5, column 5. With cx = 3 and cells of 100, the columns run
            // from x = -200 to 800.
            const V3D at(float(cx - 5 + j) * cellSize, c.y, float(cz - 5 + i) * cellSize);
            // After a shift, a cell that stayed computes exactly the x and z it already has, so
            // the handle is left alone.
            if (!c.placed || at.x != c.x || at.z != c.z) {
                c.handle->SetTranslation(at);
                c.placed = true;
                c.x = at.x;
                c.z = at.z;
            }
            bool on = true;
            if (visibilityTest) {
                V3D hit;
                if (WorldLine3DTest(V3D(at.x, at.y + heightOffset, at.z), p, &hit, nullptr, 2))
                    on = false;
            }
            if (c.enabled != int8_t(on)) {
                c.handle->SetEnabled(on);
                c.enabled = int8_t(on);
            }
        }
    if (resetCountdown == 1) {
        system->Preload(20.0f, 0.1f);
        resetCountdown = 0;
    } else if (resetCountdown > 1) {
        --resetCountdown;
    }
    return true;
}

// The ground fog.

CEffectFOG::~CEffectFOG() {
    CEffectFOG::Release();
}

bool CEffectFOG::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* file = Pool ? Pool->InitText.c_str() : "";
    if (!*file) {
        DebugPrintf("Effects CEffectFOG::Init - no particle system named\n");
        return false;
    }
    Release();
    system = LoadSystem("CEffectFOG", file);
    // Batches are flattened into one list: if batch 0 has 3 emitters, the first of batch 1 is
    // number 3. Null handles are pushed too, so that the numbering holds.
    for (int b = 0, batches = system->GetEmitterCount(-1); b < batches; ++b)
        for (int e = 0, n = system->GetEmitterCount(b); e < n; ++e)
            emitters.push_back(system->GetDynamicEmitter(b, e));
    EnsureInstance(system);
    return true;
}

void CEffectFOG::Release() {
    for (CParticleEmitterHandle* h : emitters)
        delete h;
    emitters.clear();
    delete system;
    system = nullptr;
}

bool CEffectFOG::Begin(const char* params) {
    CEffectBase::Begin(params);
    halfSize = rate = 0;
    puffs = 1;
    if (params)
        std::sscanf(params, "%f,%f,%d", &halfSize, &rate, &puffs);
    // No surface emits until a SurfaceEmitter command maps it, and each Begin drops the earlier
    // mappings.
    for (int& m : surfaceMap)
        m = -1;
    if (system)
        system->SetActive(true);
    lastPuffs = 0;
    return true;
}

bool CEffectFOG::End() {
    CEffectBase::End();
    if (system) {
        system->SetActive(false);
        system->ResetDynamicEmitters();
    }
    return true;
}

bool CEffectFOG::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (SplitEffectCommand(command, &wl, &arg) && EffectCommandIs(command, wl, "SurfaceEmitter"))
        SetSurfaceEmitter(surfaceMap, "CEffectFOG", arg);
    return true;
}

bool CEffectFOG::UpdateFrame(float dt) {
    lastPuffs = 0;
    cWorld* world = GetWorld();
    if (!world || !(rate > 0))
        return true;
    const float period = 1.0f / rate;
    const double wanted = double(dt) / double(period);
    // Capped before the cast, so a huge ratio cannot overflow int. With rate 8 and dt 0.3125 the
    // period is 0.125, n is 2 and the remainder 0.0625, giving emit times 0.0625 and 0.1875.
    const int n = wanted >= kMaxSamples ? kMaxSamples : int(wanted);
    const float remainder = dt - period * float(n);
    const V3D p = world->GetCurrentViewPosition();
    for (int k = 0; k < n; ++k) {
        const float x = p.x - halfSize + 2 * halfSize * R01();
        const float z = p.z - halfSize + 2 * halfSize * R01();
        float h = 0;
        int m = -1;
        // A sample without floor, or with a surface outside the map, is dropped and not drawn
        // again.
        if (!FloorHeightAt(x, z, p.y - 550, p.y + 150, &h, &m, false) || m < 0 || m >= kSurfaces)
            continue;
        const int e = surfaceMap[m];
        // Skips unmapped surfaces, numbers past the list and emitters that are not dynamic.
        if (e < 0 || e >= int(emitters.size()) || !emitters[size_t(e)])
            continue;
        CParticleEmitterHandle* emitter = emitters[size_t(e)];
        emitter->SetDistributionOffset(V3D(x, h, z));
        for (int i = 0; i < puffs; ++i) {
            emitter->Emit(float(k) * period + remainder);
            ++lastPuffs;
        }
    }
    return true;
}

} // namespace Effects
