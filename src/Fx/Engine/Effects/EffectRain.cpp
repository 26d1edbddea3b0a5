/*
 * Makes rain around the current view, or around a named entity, by rewriting one seed particle and
 * emitting it once per drop, with a splash where the drop's column meets a floor. Init loads the
 * two particle systems and the sounds; Begin resets the state of one run and starts the loops
 * silent. UpdateFrame makes the drops first, because their number and the distance of the nearest
 * one steer the first-person rain, the lightning and the sound level that follow. Volumes, times
 * and sway are read from g_rain each time they are used, so changes to them show while the rain
 * runs.
 */
#include "Fx/Engine/Effects/EffectRain.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Mundo.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/ObjEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Math/VectorInline.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

// Both structs stand above the variables that point into them, since objects in one file are
// constructed in the order they are written.
RainVars g_rain;
RainVars g_rainDefaults;

cIGvar RainThundersGvar("RainThunders", &g_rain.RainThunders, &g_rainDefaults.RainThunders, 0, "Rain Thunders");
cSGvar RainSoundGvar("RainSound", &g_rain.RainSound, &g_rainDefaults.RainSound, 0, "Rain Sound Loop");
cFGvar RainSoundVolGvar("RainSoundVol", &g_rain.RainSoundVol, &g_rainDefaults.RainSoundVol, 0, "Rain Sound Volume");
cSGvar BackRainSoundGvar("BackRainSound", &g_rain.BackRainSound, &g_rainDefaults.BackRainSound, 0,
                         "BackRain Sound Loop");
cFGvar BackRainSoundVolGvar("BackRainSoundVol", &g_rain.BackRainSoundVol, &g_rainDefaults.BackRainSoundVol, 0,
                            "BackRain Sound Volume");
cFGvar RainSoundAttGvar("RainSoundAtt", &g_rain.RainSoundAtt, &g_rainDefaults.RainSoundAtt, 0,
                        "Rain Sound Attenuation Speed");
cSGvar ThunderSound1Gvar("ThunderSound1", &g_rain.ThunderSound1, &g_rainDefaults.ThunderSound1, 0, "Thunder Sound 1");
cSGvar ThunderSound2Gvar("ThunderSound2", &g_rain.ThunderSound2, &g_rainDefaults.ThunderSound2, 0, "Thunder Sound 2");
cSGvar ThunderSound3Gvar("ThunderSound3", &g_rain.ThunderSound3, &g_rainDefaults.ThunderSound3, 0, "Thunder Sound 3");
cFGvar ThunderSoundVolGvar("ThunderSoundVol", &g_rain.ThunderSoundVol, &g_rainDefaults.ThunderSoundVol, 0,
                           "Thunder Sound Volume");
cSGvar StormSound1Gvar("StormSound1", &g_rain.StormSound1, &g_rainDefaults.StormSound1, 0, "Storm Sound 1");
cSGvar StormSound2Gvar("StormSound2", &g_rain.StormSound2, &g_rainDefaults.StormSound2, 0, "Storm Sound 2");
cFGvar StormSoundVolGvar("StormSoundVol", &g_rain.StormSoundVol, &g_rainDefaults.StormSoundVol, 0,
                         "Storm Sound Volume");
cFGvar StormMinTimeGvar("StormMinTime", &g_rain.StormMinTime, &g_rainDefaults.StormMinTime, 0, "Storm Min Time");
cFGvar StormMaxTimeGvar("StormMaxTime", &g_rain.StormMaxTime, &g_rainDefaults.StormMaxTime, 0, "Storm Max Time");
cFGvar RainOscileSpeedGvar("RainOscileSpeed", &g_rain.RainOscileSpeed, &g_rainDefaults.RainOscileSpeed, 0,
                           "Rain Oscile Speed");
cFGvar RainOscilePowerGvar("RainOscilePower", &g_rain.RainOscilePower, &g_rainDefaults.RainOscilePower, 0,
                           "Rain Oscile Power");
cFGvar RainHairWindGvar("RainHairWind", &g_rain.RainHairWind, &g_rainDefaults.RainHairWind, 0, "Rain Hair Wind");

// The literal is split because F is a hex digit: written in one piece, the \x escape would swallow
// the F of FP_Rain.
const char* const kFirstPersonKey = "EFFECT_PARTICLES\xB7" "FP_Rain";
const char* const kFirstPersonName = "FP_Rain";

// float(Rand()) / 32767.0f to the bit, as each of the 32768 draws gives, by a
// multiply: a drop makes eleven draws, and the divisions held up its floor
// query, whose place they give.
float R01() {
    return float(double(Rand()) * (1.0 / 32767.0));
}

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// The seed as a dynamic particle of the dynamic kind itself, or null.
PS::CParticleDynamic* DynamicSeed(CParticleHandle* seed) {
    PS::CParticlePoint* p = seed->Get();
    if (p && (p->GetPool() == PS::kDynamicParticlePool || p->GetType() == PS::PARTICLE_DYNAMIC))
        return static_cast<PS::CParticleDynamic*>(p);
    return nullptr;
}

} // namespace

RainVars& GetRainVars() {
    return g_rain;
}

// Reads "surface,emitter": "3,1" makes surface 3 splash through emitter 1. Text that does not
// parse leaves the map alone and returns true; a surface outside 0..15 is reported and returns
// false. The map must have at least 16 entries.
bool SetSurfaceEmitter(int* map, const char* type, const char* arg) {
    int surface = 0, emitter = 0;
    if (!arg || std::sscanf(arg, "%d,%d", &surface, &emitter) != 2)
        return true;
    if (surface < 0 || surface >= 16) {
        DebugPrintf("Effects %s::SetParam - SurfaceEmitter surface %d refused (0..15)\n", type, surface);
        return false;
    }
    map[surface] = emitter;
    return true;
}

CEffectRain::~CEffectRain() {
    CEffectRain::Release();
}

// Seeds and emitters are handles into the two systems, so they are deleted before them. Everything
// is emptied or nulled, which lets Init and Release both call this at any time.
void CEffectRain::FreeSystems() {
    for (CParticleHandle* h : splashSeeds)
        delete h;
    for (CParticleEmitterHandle* h : splashEmitters)
        delete h;
    splashSeeds.clear();
    splashEmitters.clear();
    delete dropSeed;
    delete dropEmitter;
    dropSeed = nullptr;
    dropEmitter = nullptr;
    delete dropSystem;
    delete splashSystem;
    dropSystem = splashSystem = nullptr;
}

void CEffectRain::FreeSounds() {
    for (sSoundEmitter*& s : sounds) {
        if (s)
            s->Stop();
        delete s;
        s = nullptr;
    }
}

bool CEffectRain::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* text = Pool ? Pool->InitText.c_str() : "";
    if (!*text) {
        DebugPrintf("Effects CEffectRain::Init - no particle systems named\n");
        return false;
    }
    FreeSystems();
    FreeSounds();
    // The text before '#' names the drop file and the text after it the splash file. Without '#'
    // there are no splashes, but splashSystem is still created, so the loop below simply finds no
    // emitters.
    const char* hash = std::strchr(text, '#');
    const std::string dropFile = hash ? std::string(text, size_t(hash - text)) : std::string(text);
    const std::string splashFile = hash ? std::string(hash + 1) : std::string();
    dropSystem = new IParticleSystem;
    if (!dropSystem->ParseFromXML(dropFile.c_str()))
        DebugPrintf("Effects CEffectRain::Init - %s could not be loaded\n", dropFile.c_str());
    dropEmitter = dropSystem->GetDynamicEmitter(0, 0);
    dropSeed = dropEmitter ? dropEmitter->GetSeedParticle() : nullptr;
    EnsureInstance(dropSystem);
    splashSystem = new IParticleSystem;
    if (!splashFile.empty() && !splashSystem->ParseFromXML(splashFile.c_str()))
        DebugPrintf("Effects CEffectRain::Init - %s could not be loaded\n", splashFile.c_str());
    for (int b = 0, batches = splashSystem->GetEmitterCount(-1); b < batches; ++b)
        for (int e = 0, n = splashSystem->GetEmitterCount(b); e < n; ++e) {
            // Emitters of all batches go into one flat list: with two emitters in batch 0, the
            // first of batch 1 has index 2. That index is what the surface map holds. A null is
            // pushed too, so that seeds and emitters keep the same index.
            CParticleEmitterHandle* h = splashSystem->GetDynamicEmitter(b, e);
            splashEmitters.push_back(h);
            splashSeeds.push_back(h ? h->GetSeedParticle() : nullptr);
        }
    EnsureInstance(splashSystem);
    const RainVars& v = g_rain;
    // The order must match the sound constants, since sounds[i] takes names[i]. Names are read
    // only here, so a changed sound name is not picked up until the next Init.
    const std::string* names[kSounds] = {&v.RainSound,     &v.BackRainSound, &v.ThunderSound1, &v.ThunderSound2,
                                         &v.ThunderSound3, &v.StormSound1,   &v.StormSound2};
    for (int i = 0; i < kSounds; ++i) {
        sounds[i] = new sSoundEmitter;
        sounds[i]->SetSound(names[i]->c_str());
        // The loops stop while silent and start again once audible.
        sounds[i]->params.loop = i == RAIN_LOOP || i == BACK_LOOP;
    }
    // These two are not reset by Begin: an OmniRain setting and the storm countdown carry over
    // from one run to the next.
    stormTimer = 0;
    omni = false;
    return true;
}

bool CEffectRain::Begin(const char* params) {
    CEffectBase::Begin(params);
    discRadius = dropRate = 0;
    if (params)
        std::sscanf(params, "%f,%f", &discRadius, &dropRate);
    // -1 means no splash, so a surface stays dry until a SurfaceEmitter command maps it.
    for (int& m : surfaceMap)
        m = -1;
    if (dropSystem)
        dropSystem->SetActive(true);
    if (splashSystem)
        splashSystem->SetActive(true);
    flash = thunderTimer = 0;
    burst = 0;
    for (int i : {RAIN_LOOP, BACK_LOOP})
        if (sounds[i]) {
            sounds[i]->params.volume = 0;
            sounds[i]->Play();
        }
    // An emitterRadius of 0 means rain everywhere, and lastThunder -1 matches no pick, so the
    // first thunder is free to be any of the three.
    rainLevel = 0;
    emitterRadius = 0;
    emitterPoint = V3D();
    lastThunder = -1;
    oscillate = true;
    entity[0] = 0;
    lastDrops = 0;
    lastCovered = false;
    return true;
}

bool CEffectRain::End() {
    CEffectBase::End();
    if (dropSystem)
        dropSystem->SetActive(false);
    if (splashSystem)
        splashSystem->SetActive(false);
    for (int i : {RAIN_LOOP, BACK_LOOP})
        if (sounds[i])
            sounds[i]->Stop();
    return true;
}

void CEffectRain::Release() {
    FreeSystems();
    FreeSounds();
}

bool CEffectRain::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    if (EffectCommandIs(command, wl, "ThunderLighting")) {
        // The next frame then flashes at once, provided thunder is switched on and more than ten
        // drops fall.
        thunderTimer = 0;
    } else if (EffectCommandIs(command, wl, "vDir")) {
        V3D g;
        if (arg && std::sscanf(arg, "(%f,%f,%f)", &g.x, &g.y, &g.z) == 3) {
            if (dropEmitter)
                dropEmitter->SetGravity(g);
            // A gravity set by command would be overwritten each frame by the sway, so the sway
            // stops; (0,0,0) lets it run again.
            oscillate = g.x == 0 && g.y == 0 && g.z == 0;
        }
    } else if (EffectCommandIs(command, wl, "SurfaceEmitter")) {
        SetSurfaceEmitter(surfaceMap, "CEffectRain", arg);
    } else if (EffectCommandIs(command, wl, "EmitterPoint")) {
        V3D p;
        float r = 0;
        if (arg && std::sscanf(arg, "(%f,%f,%f),%f", &p.x, &p.y, &p.z, &r) == 4) {
            emitterPoint = p;
            emitterRadius = r;
        }
    } else if (EffectCommandIs(command, wl, "EntityName")) {
        CopyBounded(entity, kEntityNameMax, arg, arg ? std::strlen(arg) : 0);
    } else if (EffectCommandIs(command, wl, "OmniRain")) {
        int n = 0;
        if (arg && std::sscanf(arg, "%d", &n) == 1)
            omni = n > 0;
    }
    return true;
}

bool CEffectRain::GetParam(const char* query, char* answer) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!answer || !SplitEffectCommand(query, &wl, &arg))
        return true;
    if (EffectCommandIs(query, wl, "SplashParticlesCount")) {
        int e = 0, count = 0;
        // A missing, unreadable or unknown index answers "0". The caller's buffer must hold 256
        // bytes, the bound given to snprintf.
        if (arg && std::sscanf(arg, "%d", &e) == 1)
            if (CParticleEmitterHandle* h = GetSplashEmitter(e))
                count = h->GetParticleCount();
        std::snprintf(answer, 256, "%d", count);
    }
    return true;
}

// Counts down to the next flash, plays a thunder sound for it and fades the light out. With ten
// drops or fewer the sky and light return to normal and the countdown stands still, so it resumes
// when the rain does.
void CEffectRain::Thunder(float dt, int drops) {
    const RainVars& v = g_rain;
    if (drops <= 10) {
        GetWorldVars().SkyBurnColor = 0;
        R_LightMult.SetValue(R_LightMult.GetDefault());
        return;
    }
    thunderTimer -= dt;
    if (thunderTimer <= 0) {
        // About half the time a flash is followed by another within 0.1 to 0.5 s, at most twice in
        // a row. Otherwise the pause is 1 to 2.5 s in one case of three and 6 to 18 s in the rest.
        if (burst < 2 && (Rand() & 1)) {
            ++burst;
            thunderTimer = RandRange(0.1f, 0.5f);
        } else {
            burst = 0;
            thunderTimer = Rand() % 3 == 0 ? 1 + 1.5f * R01() : 6 + 12 * R01();
        }
        flash = 0.9f + 0.1f * R01();
        // The second quick follow-up, with burst at 2, flashes without starting a sound.
        if (burst <= 1) {
            int pick = Rand() % 3;
            if (pick == lastThunder)
                pick = (pick + 1 + Rand() % 2) % 3;
            lastThunder = pick;
            if (sSoundEmitter* s = sounds[THUNDER1 + pick]) {
                s->params.volume = v.ThunderSoundVol;
                s->Play();
            }
        }
    }
    if (flash > 0.075f) {
        // A flash of 1 multiplies the light by 6 and gives alpha 220. Falling by 5 a second, it
        // reaches 0.075 in about 0.185 s.
        R_LightMult.SetValue(5 * flash + 1);
        const uint32_t alpha = uint32_t(flash * 220);
        GetWorldVars().SkyBurnColor = int((alpha << 24) | (255u << 16) | (245u << 8) | 220u);
        flash -= 5 * dt;
    } else {
        GetWorldVars().SkyBurnColor = 0;
        R_LightMult.SetValue(R_LightMult.GetDefault());
    }
    // The floor equals the threshold above, so a spent flash takes the restoring branch on the
    // next frame. The upper bound keeps alpha within its byte.
    flash = flash < 0.075f ? 0.075f : flash > 1 ? 1 : flash;
}

bool CEffectRain::UpdateFrame(float dt) {
    const RainVars& v = g_rain;
    cWorld* world = GetWorld();
    // 1. The follow camera's pitch raises the drops and sets the first-person rates.
    float up = 0, q = -1;
    V3D centre;
    if (world) {
        centre = world->GetCurrentViewPosition();
        if (auto* cam = dynamic_cast<cFollowCamEntity*>(world->FindEntity(world->GetCameraName(world->GetCurrentView())))) {
            const float p = cam->GetCamera()->angles.x;
            up = Clamp01(-p);
            q = Clamp01((1 - p) * 0.5f);
        }
    }
    // 2. Centre on the entity when one is named.
    if (entity[0])
        if (auto* e = dynamic_cast<cObjEntity*>(FindLiveEntity(entity)))
            e->GetPosition(&centre);
    const V3D M = centre;
    // 3, 4. The area and the roof.
    const bool inArea = !(emitterRadius > 0) || (M - emitterPoint).Length() <= emitterRadius;
    float roof = 0;
    int roofSurface = -1;
    // Cover only turns off the first-person rain below; the drops around the centre are still
    // made.
    const bool covered = FloorHeightAt(M.x, M.z, M.y, kEffectForever, &roof, &roofSurface, false);
    // 5. Drops.
    int drops = 0;
    float nearestSq = -1;
    if (inArea && dropRate > 0 && discRadius > 0) {
        const double wanted = double(dt) * double(dropRate);
        // The cap is tested on the double, before the cast, because converting a value too large
        // for int is undefined.
        const int n = wanted >= kMaxDrops ? kMaxDrops : int(wanted);
        // With dt 0.016 and rate 200, 3.2 drops are wanted and 3 made; the remainder is 0.001, and
        // the offsets 0.001, 0.006 and 0.011 spread them over the frame instead of releasing them
        // together.
        const float remainder = dt - float(n) / dropRate;
        // A dynamic seed is written in place: the handle's calls, one a value
        // and seven a drop, did the same.
        PS::CParticleDynamic* drop = dropSeed ? DynamicSeed(dropSeed) : nullptr;
        for (int k = 0; k < n; ++k) {
            // The distance, not the area, is drawn evenly, so drops crowd towards the centre. s
            // runs from 0 there to 1 at the rim and scales height, speed, size and life.
            const float rho = R01() * discRadius;
            const float s = rho / discRadius;
            const float dx = 2 * R01() - 1;
            const float dz = 2 * R01() - 1;
            const V3D dir = V3DNormalizedInline(V3D(dx, 0, dz));
            const float base = 90 + 200 * up;
            V3D at(M.x + dir.x * rho, 0, M.z + dir.z * rho);
            // With the camera level, base is 90: drops start 90 to 360 above the centre, and 11
            // times as high at the rim. Pitch -1 raises base to 290.
            at.y = M.y + (base + R01() * (360 - base)) * (1 + 10 * s);
            // Height and surface are preset for the case that no floor is found. The drop is then
            // unmapped and skipped, unless OmniRain lets it fall without a floor.
            float h = M.y - 4000;
            int m = -1;
            FloorHeightAt(at.x, at.z, M.y - 4000, kEffectForever, &h, &m, false);
            const bool mapped = m >= 0 && m < kSurfaces;
            if (!mapped && !omni)
                continue;
            // OmniRain always takes splash emitter 2. The choice also keeps surfaceMap from being
            // indexed with an unmapped m, which gets this far only in omni mode.
            const int splash = omni ? 2 : surfaceMap[m];
            // A floor level with or above the centre shelters that column, so it gets neither drop
            // nor splash and is not counted.
            if (!(M.y > h))
                continue;
            const V3D velocity(160 * R01() - 80, (1 + s) * (-950 - 200 * R01()), 160 * R01() - 80);
            const float size = (210 + 60 * R01()) * (1 + s);
            if (!mapped)
                at.y += 1000;
            const float offset = float(k) / dropRate + remainder;
            if (dropSeed && dropEmitter) {
                const float life = omni && !mapped ? s + 0.7f : s + 0.3f;
                if (drop) {
                    drop->Position = at;
                    drop->Velocity = velocity;
                    drop->Size = size;
                    // The draws in the order the handle's call made them here.
                    const float sy = 1.2f + 0.1f * R01();
                    drop->Scale = PS::V2D{0.4f + 0.3f * R01(), sy};
                    drop->SpriteIndex = int8_t(1 + (Rand() & 1));
                    drop->LifeTime = life;
                } else {
                    dropSeed->SetPosition(at);
                    dropSeed->SetVelocity(velocity);
                    dropSeed->SetSize(size);
                    dropSeed->SetScale(0.4f + 0.3f * R01(), 1.2f + 0.1f * R01());
                    dropSeed->SetSpriteIndex(1 + (Rand() & 1));
                    dropSeed->SetLifeTime(life);
                }
                // The seed has to be filled in before this call, as the next drop overwrites the
                // same one.
                dropEmitter->Emit(offset);
            }
            // Surface 0 and unmapped ground get no splash, even in omni mode. The splash is placed
            // one unit above the floor.
            if (splash >= 0 && splash < int(splashEmitters.size()) && splashEmitters[size_t(splash)] && m >= 1 &&
                m < kSurfaces) {
                if (CParticleHandle* seed = splashSeeds[size_t(splash)])
                    seed->SetPosition(V3D(at.x, h + 1, at.z));
                splashEmitters[size_t(splash)]->Emit(offset);
            }
            // Measured in all three dimensions from the start point, so height counts too; -1
            // stands for no drop this frame.
            const float d2 = (at - M).LengthSq();
            if (nearestSq < 0 || d2 < nearestSq)
                nearestSq = d2;
            ++drops;
        }
    }
    lastDrops = drops;
    lastCovered = covered;
    // 6. The first-person rain, only while it is live under its name.
    CEffectSystem* fx = CEffectSystem::GetInstance();
    if (fx && fx->IsEffectLive(kFirstPersonName)) {
        char command[64];
        // The near rain needs an open sky and at least four drops for the first emitter, five for
        // the second.
        std::snprintf(command, sizeof(command), "BirthEnabled 0,0,%d", !covered && drops >= 4 ? 1 : 0);
        fx->EffectSet(kFirstPersonKey, kFirstPersonName, command);
        std::snprintf(command, sizeof(command), "BirthEnabled 1,0,%d", !covered && drops >= 5 ? 1 : 0);
        fx->EffectSet(kFirstPersonKey, kFirstPersonName, command);
        // A level camera, q 0.5, gives 100 here and 10 for the second emitter; without a follow
        // camera the rates are 90 and 8.
        std::snprintf(command, sizeof(command), "BirthRate 0,0,%f", double(q == -1 ? 90.0f : q * 200));
        fx->EffectSet(kFirstPersonKey, kFirstPersonName, command);
        std::snprintf(command, sizeof(command), "BirthRate 1,0,%f", double(q == -1 ? 8.0f : q * 20));
        fx->EffectSet(kFirstPersonKey, kFirstPersonName, command);
    }
    // 7. Thunder.
    if (v.RainThunders != 0)
        Thunder(dt, drops);
    // 8. The rain level and the loops.
    if (nearestSq >= 0 && discRadius > 0) {
        const float w = std::sqrt(nearestSq);
        if (w <= discRadius) {
            const float a = v.RainSoundAtt;
            // RainSoundAtt is the weight of the new value: with 0.1, a level of 0.5 and the
            // nearest drop at a quarter of the radius, the level becomes 0.9 * 0.5 + 0.1 * 0.75 =
            // 0.525. Without a drop inside the radius the old level holds.
            rainLevel = Clamp01((1 - a) * rainLevel + a * (1 - w / discRadius));
        }
    }
    if (sounds[RAIN_LOOP])
        sounds[RAIN_LOOP]->params.volume = rainLevel * v.RainSoundVol;
    if (sounds[BACK_LOOP])
        sounds[BACK_LOOP]->params.volume = (1 - rainLevel) * v.BackRainSoundVol;
    for (int i = 0; i < kSounds; ++i) {
        if (!sounds[i])
            continue;
        // This replaces the full volume Thunder set earlier in the frame, so thunder fades with
        // the rain level. The range tests rely on the loops, thunders and storms following one
        // another in the sound constants.
        if (v.RainThunders != 0 && i >= THUNDER1 && i <= THUNDER3)
            sounds[i]->params.volume = rainLevel * v.ThunderSoundVol;
        if (i <= THUNDER3)
            sounds[i]->Update();
    }
    // 9. Storm sounds.
    stormTimer -= dt;
    if (stormTimer <= 0) {
        // The pause is drawn evenly between the two limits: 10 and 30 with a draw of 0.5 give 20
        // s. Storms depend on neither the drops nor the area.
        stormTimer = v.StormMinTime + R01() * (v.StormMaxTime - v.StormMinTime);
        if (sSoundEmitter* s = sounds[STORM1 + (Rand() & 1)]) {
            s->params.volume = v.ThunderSoundVol * v.StormSoundVol;
            s->Play();
        }
    }
    // 10. The drops sway with the gravity's slow turn.
    if (oscillate && v.RainOscileSpeed > 0 && v.RainOscilePower > 0 && dropEmitter) {
        const float P = v.RainOscilePower, S = v.RainOscileSpeed, T = FrameTime;
        // The two axes turn at different rates, so the push wanders instead of circling. The
        // vertical part is 0: the fall comes from each drop's own velocity.
        dropEmitter->SetGravity(V3D(P * std::cos(0.04f * S * T), 0, P * std::sin(0.09f * S * T)));
    }
    return true;
}

} // namespace Effects
