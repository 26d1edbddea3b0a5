#include "Fx/Engine/ParticleSystem/tools/ParticleSamples.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterSuperDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace {

class TextOutput : public XML::OutputStream {
public:
    int Write(const void* buffer, int count) override {
        text.append(static_cast<const char*>(buffer), size_t(count));
        return count;
    }
    std::string text;
};

PS::CParticlePoint* AddSprite(PS::CParticleEmitter* e, const V3D& at, const V4D& colour, float size) {
    PS::CParticle* p = e->NewParticle();
    if (!p)
        return nullptr;
    PS::CParticlePoint* q = static_cast<PS::CParticlePoint*>(p);
    q->Position = at;
    q->Color = colour;
    q->Size = size;
    return q;
}

int ReadRenderInto(XML::Element& e, void* data) {
    PS::CParticleBatch* b = static_cast<PS::CParticleBatch*>(data);
    PS::CParticleRender* r = b->AddRenderOfType(PS::ParseParticleRenderType(e.GetAttribute("Type", "")));
    if (r)
        r->ReadXML(e);
    return XML_STATUS_OK;
}

// A renderer read from its attributes, as a file gives them.
void AddRender(PS::CParticleSystem* s, PS::CParticleBatch* b, const std::string& attributes) {
    const std::string text = "<ParticleRender " + attributes + "/>";
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    XML::HandlerEntry table[2] = {};
    table[0].Set("ParticleRender", ReadRenderInto, b);
    reader.Parse(table, b);
    s->CountPassRenderers();
}

PS::CParticleBatch* FirstBatch(PS::CParticleSystem* s) {
    return static_cast<PS::CParticleBatch*>(s->batches.At(0));
}

// Additive sprites of one picture (the glows, sparks and motes).
std::string Additive(const char* material, const char* picture, const std::string& more = "") {
    return std::string("Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"") + material +
           "\" DiffuseMap=\"" + picture + "\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" " + more;
}

// The fallback for a missing file: one magenta sprite, plainly out of place.
PS::CParticleSystem* Unknown() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* e = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    if (e)
        AddSprite(e, V3D(0, 0, 0), V4D(1, 0, 1, 1), 50);
    AddRender(s, b, "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\"");
    return s;
}

// The lantern: a soft warm glow round the flame and a corona that fades when
// something covers the flame or it leaves the screen.
PS::CParticleSystem* Lantern() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* glow = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    if (glow) {
        PS::CParticlePoint* seed = static_cast<PS::CParticlePoint*>(glow->GetSeedParticle());
        seed->Color = V4D(1, 0.75f, 0.35f, 0.6f);
        seed->Size = 40;
        AddSprite(glow, V3D(0, 0, 0), V4D(1, 0.75f, 0.35f, 0.6f), 40);
    }
    AddRender(s, b, Additive("LanternGlow", "FX/Sparks/spark.tga"));
    // The flare: a screen-space quad (size in screen units) drawn at once on
    // the render thread, where the occlusion query runs.
    PS::CParticleBatch* flare = s->AddBatch();
    PS::CParticleEmitter* e = flare->AddEmitterOfType(PS::PARTICLE_EMITTER_CORONA);
    if (e) {
        PS::CParticleEmitterCorona* corona = static_cast<PS::CParticleEmitterCorona*>(e);
        corona->SetOcclusionQuery(true);
        corona->OcclusionScreenSize = 0.03f;
        corona->Alpha = 0.8f;
        AddSprite(corona, V3D(0, 0, 0), V4D(1, 0.9f, 0.6f, 0.8f), 0.3f);
    }
    AddRender(s, flare,
              "Type=\"PARTICLE_RENDER_CORONA\" Pass=\"PARTICLE_PASS_SCORER\" "
              "Shader=\"PARTICLE_SHADER_DEFAULT_SCORER_Z\" MaterialName=\"LanternFlare\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\"");
    return s;
}

// Breakable glass: an empty glass emitter in batch 0, where the effects add
// a glass emitter per pane, and the shard renderer with thick slabs.
PS::CParticleSystem* Glass() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    b->AddEmitterOfType(PS::PARTICLE_EMITTER_GLASS);
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_GLASS\" Pass=\"PARTICLE_PASS_MODELS\" Shader=\"PARTICLE_SHADER_GLASS\" "
              "MaterialName=\"GlassShard\" DiffuseMap=\"FX/Glass/glass.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" "
              "BlendDest=\"BLEND_INVSRCALPHA\" Thickness=\"2\" Color=\"(0.8,0.9,1,0.6)\"");
    return s;
}

// A HUD ember: two sprites of a four-frame sheet near the screen's top right
// corner (screen units, rows downwards), drawn by the scorer after the frame.
PS::CParticleSystem* HudEmber() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* e = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    if (e) {
        if (PS::CParticlePoint* p = AddSprite(e, V3D(0.8f, -0.8f, 0), V4D(1, 0.6f, 0.2f, 1), 0.12f))
            p->SpriteIndex = 1;
        if (PS::CParticlePoint* p = AddSprite(e, V3D(0.9f, -0.75f, 0), V4D(1, 0.5f, 0.1f, 0.8f), 0.08f))
            p->SpriteIndex = 3;
    }
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_SCORER\" Pass=\"PARTICLE_PASS_SCORER2D\" "
              "Shader=\"PARTICLE_SHADER_DEFAULT_SCORER\" MaterialName=\"HudEmber\" "
              "DiffuseMap=\"FX/HUD/ember.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" "
              "StripSize=\"(0.25,1)\"");
    return s;
}

PS::CValueRamp* AddRamp(PS::CParticleSystem* s, const char* name, int channels) {
    PS::CValueRamp* r = new PS::CValueRamp;
    r->SetName(name);
    r->SetChannelCount(channels);
    s->ramps.Append(r);
    return r;
}

void AddColourKey(PS::CValueRamp* r, float time, const V4D& c) {
    for (int i = 0; i < 4; ++i)
        r->AddKey(i, time, c[i]);
}

PS::CParticleEmitterDynamic* AddDynamic(PS::CParticleSystem* s) {
    PS::CParticleBatch* b = s->AddBatch();
    return static_cast<PS::CParticleEmitterDynamic*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_DYNAMIC));
}

PS::CParticleDynamic* Seed(PS::CParticleEmitterDynamic* e) {
    return static_cast<PS::CParticleDynamic*>(e->GetSeedParticle());
}

// One batch of the fire: particles rising from a low disc inside a narrow
// cone, coloured and grown by the fire's ramps, with births and each
// particle's alpha fading in, so a lit fire swells rather than pops.
PS::CParticleEmitterDynamic* AddFireBatch(PS::CParticleSystem* s, PS::CValueRamp* colour, PS::CValueRamp* size,
                                          float birthRate, int limit) {
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return nullptr;
    PS::CParticleDynamic* seed = Seed(e);
    seed->ColorRamp = colour;
    seed->SizeRamp = size;
    seed->LifeTime = 1.0f;
    seed->Size = 12.0f;
    seed->Color = V4D(1, 0.9f, 0.2f, 1);
    e->BirthRate = e->BaseBirthRate = birthRate;
    e->ParticleLimit = limit;
    e->BirthFadeIn = 0.5f;
    e->AlphaFade = 1.0f;
    e->AlphaFadeInTime = 0.1f;
    e->AlphaFadeOutTime = 0.4f;
    e->UpdateSlot = 1.0f / 30.0f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionCilinder*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_CILINDER));
    d->RadiusMin = 0;
    d->RadiusMax = 10.0f;
    d->LengthMin = 0;
    d->LengthMax = 4.0f;
    auto* c = static_cast<PS::CParticleDirectionCone*>(e->SetDirection(PS::PARTICLE_DIRECTION_CONE));
    c->Vector = V3D(0, 1, 0);
    c->Angle = 0.2f;
    c->LengthMin = 40.0f;
    c->LengthMax = 60.0f;
    return e;
}

// The fire (centimetres, as the crypt): flames yellow turning orange and
// fading out red as they grow.
PS::CParticleSystem* Fire() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CValueRamp* colour = AddRamp(s, "FireColor", 4);
    AddColourKey(colour, 0.0f, V4D(1.0f, 0.9f, 0.2f, 1.0f));
    AddColourKey(colour, 0.5f, V4D(1.0f, 0.5f, 0.1f, 0.8f));
    AddColourKey(colour, 1.0f, V4D(0.8f, 0.1f, 0.0f, 0.0f));
    PS::CValueRamp* size = AddRamp(s, "FireSize", 1);
    size->AddKey(0, 0.0f, 12.0f);
    size->AddKey(0, 1.0f, 32.0f);
    PS::CParticleEmitterDynamic* flames = AddFireBatch(s, colour, size, 40, 100);
    if (!flames)
        return s;
    // The flame sheet's eight cells, played once over each flame's life.
    Seed(flames)->SpriteIndexMin = 1;
    Seed(flames)->SpriteIndexMax = 8;
    AddRender(s, FirstBatch(s),
              Additive("Fire", "FX/Fire/fire.alpha.tga", "StripSize=\"(0.250000,0.500000)\" Orientation=\"PARTICLE_ORIENTATION_VIEW\""));
    // The warm light on the floor round the fire, reaching twenty times a
    // flame's size: a few lights rising like the flames, each four flames'
    // worth, from a batch of their own. Every lighting particle is a light
    // pass of the frame, so one per flame would cost forty a fire.
    if (!AddFireBatch(s, colour, size, 10, 25))
        return s;
    AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(1)),
              "Type=\"PARTICLE_RENDER_LIGHTING\" Scale=\"20\" Intensity=\"0.6\" LightAttStart=\"20\"");
    return s;
}

// The sky tint: one wide, long-lived particle that the sky tint effect emits
// by hand in the colour it is given; the emitter itself gives no births.
PS::CParticleSystem* SkyTint() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 1.0e6f;
    seed->Size = 4000.0f;
    seed->Color = V4D(1, 1, 1, 1);
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 1;
    e->AlphaFade = 0.35f;
    e->SetTranslation(V3D(0, 1500, 0));
    // Drawn with the sky, in the plain white picture, so the colour shows as
    // given; its own instance places it, as no node carries the sky. The sky
    // stencil keeps the sprite off the level when the camera looks down and
    // the sprite stands in front of the floor.
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_SKY\" Stencil=\"PARTICLE_STENCIL_SKY\"");
    s->AddInstance();
    return s;
}

template <class T> T* AddMotion(PS::CParticleEmitterDynamic* e, int type) {
    PS::CParticleMotion* m = PS::CreateParticleMotion(type);
    e->AppendMotion(m);
    return static_cast<T*>(m);
}

template <class T> T* AddRandomizer(PS::CParticleEmitterDynamic* e, int type) {
    PS::CParticleRandomize* r = PS::CreateParticleRandomize(type);
    e->AppendRandomizer(r);
    return static_cast<T*>(r);
}

// The smoke: slow grey puffs from a small ball, rising and swirling in the
// wind, each turning its own way, spreading fast at first and then slower.
PS::CParticleSystem* Smoke() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 6.0f;
    seed->Size = 20.0f;
    seed->SizeSpeed = 10.0f;
    seed->Color = V4D(0.45f, 0.45f, 0.45f, 0.4f);
    e->BirthRate = e->BaseBirthRate = 3;
    e->ParticleLimit = 40;
    e->AlphaFade = 0.4f;
    e->AlphaFadeInTime = 1.0f;
    e->AlphaFadeOutTime = 2.0f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 8.0f;
    auto* v = static_cast<PS::CParticleDirectionVector*>(e->SetDirection(PS::PARTICLE_DIRECTION_VECTOR));
    v->VelocityMin = V3D(0, 16.0f, 0);
    v->VelocityMax = V3D(0, 28.0f, 0);
    auto* spin = AddRandomizer<PS::CParticleRandomizeFloat>(e, PS::PARTICLE_RANDOMIZE_ROTATIONSPEED);
    spin->InitRange = -0.6f;
    spin->EndRange = 0.6f;
    // The wind sets the velocity; the rise is a steady push on top of it.
    auto* chaos = AddMotion<PS::CParticleMotionChaos>(e, PS::PARTICLE_MOTION_CHAOS);
    chaos->Power = 2.0f;
    chaos->Speed = 1.5f;
    chaos->TimeStep = 0.25f;
    AddMotion<PS::CParticleMotionWind>(e, PS::PARTICLE_MOTION_WIND)->Strength = 0.3f;
    AddMotion<PS::CParticleMotionVector>(e, PS::PARTICLE_MOTION_VECTOR)->Vector = V3D(0, 20.0f, 0);
    auto* damp = AddMotion<PS::CParticleMotionSizeDamp>(e, PS::PARTICLE_MOTION_SIZEDAMP);
    damp->MaxValue = 10.0f;
    damp->MinValue = 2.0f;
    damp->TimeToMinValue = 4.0f;
    // Lit puffs, drawn back to front over one another.
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_LIGHT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"Smoke\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\" "
              "Shader=\"PARTICLE_SHADER_LIGHT\" Sort=\"PARTICLE_SORT_Z\" Reverse=\"True\" VolumeNormal=\"True\"");
    return s;
}

// The sparks (centimetres, as the crypt): hot sparks thrown every way from a
// small ball, falling, bouncing off the floor and leaving trails.
PS::CParticleSystem* Sparks() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 1.5f;
    seed->Size = 2.0f;
    seed->Color = V4D(1, 0.8f, 0.3f, 1);
    seed->SetTrailInfo(true);
    e->BirthRate = e->BaseBirthRate = 60;
    e->ParticleLimit = 120;
    e->Gravity = V3D(0, -980, 0);
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = 0.5f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 5;
    auto* r = static_cast<PS::CParticleDirectionRandom*>(e->SetDirection(PS::PARTICLE_DIRECTION_RANDOM));
    r->VelocityMin = 100;
    r->VelocityMax = 220;
    auto* c = AddRandomizer<PS::CParticleRandomizeColor>(e, PS::PARTICLE_RANDOMIZE_COLOR);
    c->InitRange = V4D(1, 0.55f, 0.1f, 1);
    c->EndRange = V4D(1, 0.95f, 0.6f, 1);
    auto* bounce = AddMotion<PS::CParticleMotionCollision>(e, PS::PARTICLE_MOTION_COLLISION);
    bounce->Bounce = 0.5f;
    bounce->TimeStep = 0.06f;
    auto* trail = AddMotion<PS::CParticleMotionTrail>(e, PS::PARTICLE_MOTION_TRAIL);
    trail->Distance = 3;
    trail->MaxSize = 8;
    // Streaks stretched along their flight.
    e->OrientationMotionAlign = true;
    AddRender(s, FirstBatch(s),
              Additive("Spark", "FX/Sparks/spark.tga",
                       "Orientation=\"PARTICLE_ORIENTATION_ALIGN\" OrientationFromParticle=\"True\" "
                       "Scale=\"(0.500000,2.000000)\""));
    // Ribbons behind them along their recorded trails, thinning to the tail.
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINTTRAIL\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"SparkTrail\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" "
              "HeadUVMin=\"(0.000000,0.500000)\" HeadUVMax=\"(1.000000,0.500000)\" "
              "BodyUVMin=\"(0.000000,0.500000)\" BodyUVMax=\"(1.000000,0.500000)\" "
              "TailUVMin=\"(0.000000,0.500000)\" TailUVMax=\"(1.000000,0.500000)\" "
              "HeadScale=\"0.8\" TailScale=\"0.1\"");
    return s;
}

// Static particles of one emitter, in order, in a new batch.
PS::CParticleBatch* AddStatic(PS::CParticleSystem* s, const std::vector<V3D>& at, const V4D& colour, float size) {
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* e = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    for (const V3D& p : at)
        if (e)
            AddSprite(e, p, colour, size);
    return b;
}

// The beam (centimetres, placed at the altar): a pale strip arching from
// over the altar to the lantern through a few fixed particles, its texture
// scrolling along it and cycling through the sheet's four strips.
PS::CParticleSystem* Beam() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    const std::vector<V3D> points = {V3D(0, 120, 0), V3D(-600, 300, 220), V3D(-1250, 380, 450),
                                     V3D(-1900, 300, 680), V3D(-2500, 60, 900)};
    PS::CParticleBatch* b = AddStatic(s, points, V4D(0.6f, 0.8f, 1.0f, 0.9f), 30);
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_BEAM\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"Beam\" "
              "DiffuseMap=\"FX/Beam/beam.alpha.tga\" TileU=\"True\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" "
              "Scale=\"1\" SpaceMapULength=\"300\" SpaceMapUDisplaceSpeed=\"0.5\" SpaceMapVStripCount=\"4\" "
              "SpaceMapVStripTime=\"0.15\"");
    return s;
}

// The scorch (centimetres, at the altar): a dark burn projected down onto the
// floor under the fire.
PS::CParticleSystem* Scorch() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = AddStatic(s, {V3D(0, 20, 0)}, V4D(0, 0, 0, 0.85f), 220);
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_DECAL\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"Scorch\" "
              "DiffuseMap=\"FX/Scorch/scorch.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\" "
              "Shader=\"PARTICLE_SHADER_DECAL\" OrientationVector=\"(0.000000,-1.000000,0.000000)\" "
              "DirectionVector=\"(0.000000,0.000000,1.000000)\" ProjectorFar=\"60\"");
    return s;
}

// The rays (centimetres, at the altar): a flat warm glow over the altar, one
// fan from a bright hub to a ring whose texture coordinates reach the
// picture's edge.
PS::CParticleSystem* Rays() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* e = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    if (!e)
        return s;
    if (PS::CParticlePoint* hub = AddSprite(e, V3D(0, 110, 0), V4D(1, 0.8f, 0.5f, 0.8f), 1))
        hub->Scale = PS::V2D{0.5f, 0.5f};
    const int ring = 16;
    for (int k = 0; k <= ring; ++k) {
        const float a = 6.2831853f * float(k) / float(ring);
        PS::CParticlePoint* p =
            AddSprite(e, V3D(90 * std::cos(a), 110, 90 * std::sin(a)), V4D(1, 0.6f, 0.3f, 0.0f), 1);
        if (p)
            p->Scale = PS::V2D{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
    }
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_FAN\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"Rays\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\"");
    return s;
}

// The rubble (centimetres): a few stones thrown up, falling, bouncing off the
// floor and dissolving as they fade, each particle carrying one rubble model.
PS::CParticleSystem* Rubble() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 3.0f;
    seed->Size = 1.0f;
    seed->Color = V4D(1, 1, 1, 1);
    seed->Orientation = V3D(0, 1, 0);
    e->BirthRate = e->BaseBirthRate = 2;
    e->ParticleLimit = 6;
    e->Gravity = V3D(0, -980, 0);
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = 1.5f;
    e->SetTranslation(V3D(0, 150, 0));
    auto* c = static_cast<PS::CParticleDirectionCone*>(e->SetDirection(PS::PARTICLE_DIRECTION_CONE));
    c->Vector = V3D(0, 1, 0);
    c->Angle = 0.6f;
    c->LengthMin = 150;
    c->LengthMax = 250;
    auto* bounce = AddMotion<PS::CParticleMotionCollision>(e, PS::PARTICLE_MOTION_COLLISION);
    bounce->Bounce = 0.3f;
    bounce->TimeStep = 0.06f;
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_MODEL\" Pass=\"PARTICLE_PASS_MODELS\" ModelFile=\"Models/Props/Rubble.m3d\" "
              "ModelCache=\"6\" UseAlpha=\"True\"");
    return s;
}

// The ooze (centimetres, at the altar): slow green drops welling on the
// altar's top, drawn into the blob canvas where they merge, which the blobs
// renderer then lays over the scene.
PS::CParticleSystem* Ooze() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 4.0f;
    seed->Size = 12.0f;
    seed->Color = V4D(0.3f, 0.8f, 0.2f, 1);
    e->BirthRate = e->BaseBirthRate = 4;
    e->ParticleLimit = 20;
    e->Gravity = V3D(0, -5, 0);
    e->SetTranslation(V3D(0, 100, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 25;
    AddRender(s, FirstBatch(s),
              // The drops darken the white blob canvas; added, they would leave it white.
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_BLOBS\" MaterialName=\"OozeDrop\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_ZERO\" BlendDest=\"BLEND_INVSRCALPHA\" "
              "Shader=\"PARTICLE_SHADER_BLOBS\"");
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_BLOBS\" Pass=\"PARTICLE_PASS_BLOBS\" "
              "DiffuseColor=\"(0.300000,0.700000,0.200000,1.000000)\" EnvColor=\"(0.500000,0.600000,0.500000,1.000000)\"");
    return s;
}

// The leaves (centimetres): dry leaves drifting down over the crypt's open
// cloister, fluttering as they fall and carried by the wind.
PS::CParticleSystem* Leaves() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    auto* e = static_cast<PS::CParticleEmitterLeaf*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_LEAF));
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 8.0f;
    seed->Size = 6.0f;
    seed->Color = V4D(0.65f, 0.45f, 0.2f, 1);
    e->BirthRate = e->BaseBirthRate = 4;
    e->ParticleLimit = 40;
    e->Gravity = V3D(0, -30, 0);
    e->AlphaFade = 1.0f;
    e->AlphaFadeInTime = 0.5f;
    e->AlphaFadeOutTime = 1.0f;
    // High over the middle of the cloister.
    e->SetTranslation(V3D(4500, 600, 0));
    auto* d = static_cast<PS::CParticleDistributionBox*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_BOX));
    d->SizeMin = V3D(-400, 0, -400);
    d->SizeMax = V3D(400, 50, 400);
    auto* spin = AddRandomizer<PS::CParticleRandomizeFloat>(e, PS::PARTICLE_RANDOMIZE_ROTATIONSPEED);
    spin->InitRange = -2;
    spin->EndRange = 2;
    AddMotion<PS::CParticleMotionLeaf>(e, PS::PARTICLE_MOTION_LEAF)->Wind = 40;
    // Four leaf shapes on one sheet, each leaf keeping its own.
    seed->SpriteIndex = 1;
    auto* shape = AddRandomizer<PS::CParticleRandomizeInteger>(e, PS::PARTICLE_RANDOMIZE_SPRITEINDEX);
    if (shape) {
        shape->InitRange = 1;
        shape->EndRange = 4;
    }
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"Leaves\" "
              "DiffuseMap=\"FX/Leaves/leaves.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\" "
              "StripSize=\"(0.500000,0.500000)\"");
    return s;
}

// The embers (centimetres): glowing embers thrown up from a brazier, each
// shedding a short trail of sparks as it flies and dies.
PS::CParticleSystem* Embers() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    auto* e = static_cast<PS::CParticleEmitterSuperDynamic*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_SUPERDYNAMIC));
    if (!e || !e->EmitterSeed)
        return s;
    PS::CParticleDynamic* carrier = Seed(e);
    carrier->LifeTime = 2.0f;
    carrier->Size = 3.0f;
    carrier->Color = V4D(1, 0.5f, 0.1f, 1);
    e->BirthRate = e->BaseBirthRate = 3;
    e->Gravity = V3D(0, -150, 0);
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionCircle*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_CIRCLE));
    d->RadiusMin = 0;
    d->RadiusMax = 20;
    auto* c = static_cast<PS::CParticleDirectionCone*>(e->SetDirection(PS::PARTICLE_DIRECTION_CONE));
    c->Vector = V3D(0, 1, 0);
    c->Angle = 0.5f;
    c->LengthMin = 200;
    c->LengthMax = 300;
    // Each ember's sparks start where it is, a copy of it, and fall away.
    PS::CParticleEmitterDynamic* sparks = e->EmitterSeed;
    sparks->BirthRate = sparks->BaseBirthRate = 20;
    sparks->Gravity = V3D(0, -400, 0);
    sparks->AlphaFade = 1.0f;
    sparks->AlphaFadeOutTime = 0.4f;
    AddRender(s, b, Additive("Ember", "FX/Sparks/spark.tga"));
    return s;
}

// The wisps: pale motes born along a closed loop round the altar, floating
// slowly upwards.
PS::CParticleSystem* Wisp() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 3.0f;
    seed->Size = 6.0f;
    seed->Color = V4D(0.7f, 0.85f, 1.0f, 0.8f);
    e->BirthRate = e->BaseBirthRate = 8;
    e->ParticleLimit = 40;
    e->AlphaFade = 0.8f;
    e->AlphaFadeInTime = 0.5f;
    e->AlphaFadeOutTime = 1.0f;
    e->SetTranslation(V3D(0, 0, 0));
    e->SetDistribution(PS::PARTICLE_DISTRIBUTION_BSPLINE);
    auto* v = static_cast<PS::CParticleDirectionVector*>(e->SetDirection(PS::PARTICLE_DIRECTION_VECTOR));
    v->VelocityMin = V3D(0, 2.0f, 0);
    v->VelocityMax = V3D(0, 6.0f, 0);
    AddRender(s, FirstBatch(s), Additive("Wisp", "FX/Sparks/spark.tga"));
    return s;
}

// A closed loop of radius 30 at height 20 round the altar (centimetres, as
// the crypt): four knots whose handles lie along the tangents (0.5523 of the
// radius makes near circles).
std::string WispSpline() {
    TextOutput out;
    XML::Writer w(out);
    w.WriteHeader("1.0", "US-ASCII", true);
    w.BeginElement("Spline");
    w.WriteAttributeInt("KnotCount", 4);
    w.WriteAttributeBool("Closed", true);
    w.CloseStartTag(0);
    const float r = 30.0f, k = 0.5523f * 30.0f, y = 20.0f;
    const float knots[4][9] = {
        {r, y, 0, r, y, -k, r, y, k},
        {0, y, r, k, y, r, -k, y, r},
        {-r, y, 0, -r, y, k, -r, y, -k},
        {0, y, -r, -k, y, -r, k, y, -r},
    };
    for (const auto& kn : knots) {
        w.BeginElement("Knot");
        w.WriteAttributeV3D("point", kn[0], kn[1], kn[2]);
        w.WriteAttributeV3D("in", kn[3], kn[4], kn[5]);
        w.WriteAttributeV3D("out", kn[6], kn[7], kn[8]);
        w.CloseStartTag(0);
        w.EndElement(0);
    }
    w.EndElement(0);
    return out.text;
}

// Pictures, each computed from its coordinates (the same bytes on every run):
// white shapes whose alpha carries the form, tinted by the particles. The
// texture loader keeps a picture's alpha only when ".alpha." is in its name.
struct Rgba {
    uint8_t r, g, b, a;
};

uint8_t Byte(float v) {
    return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.0f + 0.5f));
}

float Smooth(float edge0, float edge1, float x) {
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return t * t * (3 - 2 * t);
}

// Eight flame cells of 64 x 64 (4 x 2): a tongue narrowing upward that
// flickers from cell to cell.
Rgba FirePixel(int x, int y) {
    const int cell = (y / 64) * 4 + x / 64;
    const float u = (float(x % 64) + 0.5f) / 32.0f - 1.0f, v = (float(y % 64) + 0.5f) / 32.0f - 1.0f;
    const float sway = 0.15f * std::sin(float(cell) * 1.7f + v * 3.0f);
    const float width = 0.55f * (0.6f + 0.4f * (v + 1) * 0.5f);
    const float across = std::fabs(u - sway * (1 - v)) / width;
    const float body = (1 - Smooth(0.6f, 1.0f, across)) * Smooth(-1.0f, -0.3f, v) * (1 - Smooth(0.7f, 1.0f, v));
    const float core = 1 - Smooth(0.0f, 0.5f, across);
    return {255, Byte(0.75f + 0.25f * core), Byte(0.5f + 0.5f * core), Byte(body)};
}

// A soft puff with lumps.
Rgba SmokePixel(int x, int y) {
    const float u = (float(x) + 0.5f) / 32.0f - 1.0f, v = (float(y) + 0.5f) / 32.0f - 1.0f;
    const float r = std::sqrt(u * u + v * v);
    const float lumps = 0.85f + 0.15f * std::sin(u * 9.0f) * std::cos(v * 7.0f);
    return {255, 255, 255, Byte((1 - Smooth(0.3f, 1.0f, r)) * lumps * 0.9f)};
}

// A rain streak: a thin line down the middle, faint at both ends.
Rgba RainPixel(int x, int y) {
    const float u = (float(x) + 0.5f) / 8.0f - 1.0f, v = (float(y) + 0.5f) / 32.0f - 1.0f;
    const float across = std::exp(-u * u * 60.0f);
    return {220, 230, 255, Byte(across * (1 - Smooth(0.4f, 1.0f, std::fabs(v))) * 0.8f)};
}

// A hot point with a soft halo. Its name carries no ".alpha.", so the form
// is in the colour too: added, it shows without the alpha.
Rgba SparkPixel(int x, int y) {
    const float u = (float(x) + 0.5f) / 16.0f - 1.0f, v = (float(y) + 0.5f) / 16.0f - 1.0f;
    const float r = std::sqrt(u * u + v * v);
    const uint8_t form = Byte((1 - Smooth(0.0f, 1.0f, r)) * (1 - Smooth(0.0f, 1.0f, r)) + (r < 0.25f ? 0.5f : 0.0f));
    return {form, form, form, form};
}

// Four strips of 64 x 16, each a bright core along u that wavers with v's
// strip, fading to the strip's edges.
Rgba BeamPixel(int x, int y) {
    const int strip = y / 16;
    const float u = (float(x) + 0.5f) / 64.0f, v = (float(y % 16) + 0.5f) / 8.0f - 1.0f;
    const float centre = 0.25f * std::sin(6.2831853f * u * 2.0f + float(strip) * 1.3f);
    const float across = std::fabs(v - centre);
    return {255, 255, 255, Byte((1 - Smooth(0.0f, 0.8f, across)) * (0.7f + 0.3f * std::sin(u * 25.0f)))};
}

// The chapel's ray: across u a soft edge round a wide white core, the same
// all along v. The beam maps the whole picture onto each of the ray's short
// segments, so any change along v would break the ray into dashes.
Rgba RayPixel(int x, int) {
    const float across = std::fabs((float(x) + 0.5f) / 16.0f - 1.0f);
    return {255, 255, 255, Byte(1 - Smooth(0.45f, 1.0f, across))};
}

// A ragged dark burn: black, its alpha falling off with broken edges.
Rgba ScorchPixel(int x, int y) {
    const float u = (float(x) + 0.5f) / 32.0f - 1.0f, v = (float(y) + 0.5f) / 32.0f - 1.0f;
    const float r = std::sqrt(u * u + v * v);
    const float edge = 0.75f + 0.12f * std::sin(std::atan2(v, u) * 7.0f);
    return {20, 16, 12, Byte(1 - Smooth(edge - 0.3f, edge, r))};
}

// Four leaf shapes of 64 x 64 (2 x 2): pointed ovals of different widths
// with a darker middle rib.
Rgba LeafPixel(int x, int y) {
    const int cell = (y / 64) * 2 + x / 64;
    const float u = (float(x % 64) + 0.5f) / 32.0f - 1.0f, v = (float(y % 64) + 0.5f) / 32.0f - 1.0f;
    const float width = 0.35f + 0.12f * float(cell);
    const float half = width * (1 - v * v);
    const float inside = half > 0 ? 1 - Smooth(half - 0.08f, half, std::fabs(u)) : 0.0f;
    const float rib = std::fabs(u) < 0.04f ? 0.7f : 1.0f;
    const float shade = (0.8f + 0.2f * v) * rib;
    return {Byte(shade), Byte(shade * 0.9f), Byte(shade * 0.8f), Byte(inside * Smooth(-1.0f, -0.85f, v))};
}

// Faintly frosted glass, a little denser towards the edges.
Rgba GlassPixel(int x, int y) {
    const float u = (float(x) + 0.5f) / 16.0f - 1.0f, v = (float(y) + 0.5f) / 16.0f - 1.0f;
    const float edge = std::fmax(std::fabs(u), std::fabs(v));
    return {230, 240, 255, Byte(0.35f + 0.4f * Smooth(0.6f, 1.0f, edge) + 0.05f * std::sin(u * 11.0f + v * 7.0f))};
}

// Four ember frames of 16 x 16: a glowing core that swells and cools.
Rgba EmberPixel(int x, int y) {
    const int frame = x / 16;
    const float u = (float(x % 16) + 0.5f) / 8.0f - 1.0f, v = (float(y) + 0.5f) / 8.0f - 1.0f;
    const float r = std::sqrt(u * u + v * v) / (0.6f + 0.1f * float(frame));
    const float heat = 1 - 0.2f * float(frame);
    return {255, Byte(0.4f + 0.5f * heat), Byte(0.2f * heat), Byte((1 - Smooth(0.0f, 1.0f, r)) * heat)};
}

// The final boss's ring: a white band just inside the picture's edge (the
// ".alpha." name keeps its alpha), so a sprite as wide as the ring's diameter
// draws its line at the ring's radius.
Rgba RingPixel(int x, int y) {
    const float u = (float(x) + 0.5f) / 64.0f - 1.0f, v = (float(y) + 0.5f) / 64.0f - 1.0f;
    const float off = std::fabs(std::sqrt(u * u + v * v) - 0.93f);
    return {255, 255, 255, Byte(1 - Smooth(0.0f, 0.06f, off))};
}

struct Picture {
    const char* path;
    int width, height;
    Rgba (*pixel)(int x, int y);
};

const Picture kPictures[] = {
    {"FX/Fire/fire.alpha.tga", 256, 128, FirePixel},
    {"FX/Smoke/smoke.alpha.tga", 64, 64, SmokePixel},
    {"FX/Sparks/spark.tga", 32, 32, SparkPixel},
    {"FX/Leaves/leaves.alpha.tga", 128, 128, LeafPixel},
    {"FX/Beam/beam.alpha.tga", 64, 64, BeamPixel},
    {"FX/Crypt/ray.alpha.tga", 32, 8, RayPixel},
    {"FX/Scorch/scorch.alpha.tga", 64, 64, ScorchPixel},
    {"FX/Glass/glass.alpha.tga", 32, 32, GlassPixel},
    {"FX/HUD/ember.alpha.tga", 64, 16, EmberPixel},
    {"FX/Crypt/raindrop.alpha.tga", 16, 64, RainPixel},
    {"FX/Archfiend/ring.alpha.tga", 128, 128, RingPixel},
};

// Uncompressed 32-bit Targa, rows from the top.
std::string TgaBytes(const Picture& p) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(p.width & 0xFF);
    out[13] = char(p.width >> 8);
    out[14] = char(p.height & 0xFF);
    out[15] = char(p.height >> 8);
    out[16] = 32;
    out[17] = 0x28;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.pixel(x, y);
            out += char(c.b);
            out += char(c.g);
            out += char(c.r);
            out += char(c.a);
        }
    return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return f && std::fclose(f) == 0 && ok;
}

bool MakeFolders(const std::string& folder, const std::string& path) {
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir((folder + "/" + path.substr(0, at)).c_str(), 0755);
    return true;
}

} // namespace

// The crypt's dust (centimetres): a grey puff rising slowly off the floor and
// spreading before it settles.
static PS::CParticleSystem* CryptDust() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 2.5f;
    seed->Size = 25.0f;
    seed->Color = V4D(0.55f, 0.5f, 0.45f, 0.5f);
    e->BirthRate = e->BaseBirthRate = 12;
    e->ParticleLimit = 40;
    e->Gravity = V3D(0, -10, 0);
    e->AlphaFade = 0.6f;
    e->AlphaFadeInTime = 0.3f;
    e->AlphaFadeOutTime = 1.0f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 40;
    auto* r = static_cast<PS::CParticleDirectionRandom*>(e->SetDirection(PS::PARTICLE_DIRECTION_RANDOM));
    r->VelocityMin = 10;
    r->VelocityMax = 40;
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"Dust\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    return s;
}

// The altar's sparks (centimetres): sparks thrown off the altar and pulled
// by an attractor towards wherever the effect sets its centre.
static PS::CParticleSystem* AltarSparks() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 2.0f;
    seed->Size = 3.0f;
    seed->Color = V4D(0.6f, 0.8f, 1.0f, 1);
    e->BirthRate = e->BaseBirthRate = 30;
    e->ParticleLimit = 80;
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = 0.5f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 10;
    auto* r = static_cast<PS::CParticleDirectionRandom*>(e->SetDirection(PS::PARTICLE_DIRECTION_RANDOM));
    r->VelocityMin = 50;
    r->VelocityMax = 120;
    if (auto* pull = AddMotion<PS::CParticleMotionAttractor>(e, PS::PARTICLE_MOTION_ATTRACTOR)) {
        pull->MinRadius = 20;
        pull->MaxSpeed = 600;
        pull->Power = 800;
    }
    AddRender(s, FirstBatch(s), Additive("AltarSpark", "FX/Sparks/spark.tga"));
    return s;
}

// A short burst (centimetres): the emitter gives births for its life time
// only, so the burst runs empty and the impact that placed it ends.
static PS::CParticleEmitterDynamic* AddBurst(PS::CParticleSystem* s, float births, float lifeTime, const V4D& colour,
                                             float size, float speed) {
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return nullptr;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0.6f;
    seed->Size = size;
    seed->Color = colour;
    e->BirthRate = e->BaseBirthRate = births;
    e->LifeTime = lifeTime;
    e->ParticleLimit = 40;
    e->Gravity = V3D(0, -300, 0);
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = 0.3f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* r = static_cast<PS::CParticleDirectionRandom*>(e->SetDirection(PS::PARTICLE_DIRECTION_RANDOM));
    r->VelocityMin = speed * 0.5f;
    r->VelocityMax = speed;
    return e;
}

// Chips of stone thrown off where a bolt strikes.
static PS::CParticleSystem* StoneHit() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (AddBurst(s, 120, 0.15f, V4D(0.7f, 0.65f, 0.55f, 1), 4.0f, 250))
        AddRender(s, FirstBatch(s), Additive("StoneHit", "FX/Sparks/spark.tga"));
    return s;
}

// A faint puff of floor dust under a footstep.
static PS::CParticleSystem* StepDust() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* e = AddBurst(s, 60, 0.1f, V4D(0.55f, 0.5f, 0.45f, 0.4f), 12.0f, 40)) {
        e->Gravity = V3D(0, 20, 0);
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"StepDust\" "
                  "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    }
    return s;
}

// The marks bolts leave: batch 0 holds the decals (a static emitter whose
// seed each mark copies), batch 1 a burst of dust thrown off each new one.
static PS::CParticleSystem* CryptDecal() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* marks = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    if (marks) {
        PS::CParticlePoint* seed = static_cast<PS::CParticlePoint*>(marks->GetSeedParticle());
        seed->Color = V4D(0.1f, 0.08f, 0.06f, 0.8f);
        seed->Size = 8;
    }
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BoltMark\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    if (AddBurst(s, 0, 0, V4D(0.6f, 0.55f, 0.5f, 0.6f), 6.0f, 80))
        AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(1)), Additive("BoltDust", "FX/Sparks/spark.tga"));
    return s;
}

// Blood: a dark red mist where the hit lands, and drops thrown in a cone
// whose direction and lengths the blood effect sets from the blow.
static PS::CParticleSystem* BloodA() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* e = AddBurst(s, 80, 0.15f, V4D(0.45f, 0.02f, 0.02f, 0.8f), 6.0f, 30)) {
        e->Gravity = V3D(0, -50, 0);
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BloodMist\" "
                  "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    }
    return s;
}

static PS::CParticleSystem* BloodB() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* e = AddBurst(s, 100, 0.2f, V4D(0.6f, 0.0f, 0.0f, 1), 2.5f, 0)) {
        auto* c = static_cast<PS::CParticleDirectionCone*>(e->SetDirection(PS::PARTICLE_DIRECTION_CONE));
        c->Vector = V3D(0, 0, 1);
        c->Angle = 0.4f;
        c->LengthMin = 0.5f;
        c->LengthMax = 1.0f;
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BloodDrop\" "
                  "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    }
    return s;
}

// A line emitter: no births of its own; the effect moves the seed and emits
// one particle per point of its line each frame.
static PS::CParticleEmitterDynamic* AddLineEmitter(PS::CParticleSystem* s, const V4D& colour, float size) {
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return nullptr;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 1.0f;
    seed->Size = size;
    seed->Color = colour;
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 128;
    e->SetTranslation(V3D(0, 0, 0));
    return e;
}

// The tracer: a pale glow line in batch 0 and the bright streak in batch 1.
static PS::CParticleSystem* Tracer() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (AddLineEmitter(s, V4D(1, 0.9f, 0.7f, 0.5f), 3.0f))
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_BEAM\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"TracerGlow\" "
                  "DiffuseMap=\"FX/Beam/beam.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" Scale=\"1\"");
    // The streak is one line through its emitter's points, as the glow is;
    // a point-trail renderer would draw each point's own history instead.
    if (AddLineEmitter(s, V4D(1, 0.95f, 0.8f, 1), 5.0f))
        AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(1)),
                  "Type=\"PARTICLE_RENDER_BEAM\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"TracerStreak\" "
                  "DiffuseMap=\"FX/Beam/beam.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" Scale=\"1\"");
    return s;
}

// The guide: dots along a thrown curve, coloured and sized by the effect.
static PS::CParticleSystem* Guide() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (AddLineEmitter(s, V4D(1, 1, 1, 1), 8.0f))
        AddRender(s, FirstBatch(s), Additive("GuideDot", "FX/Sparks/spark.tga"));
    return s;
}

// The whip's ribbon (centimetres): a point-list emitter whose strips the
// spline trail fills, each a pale quad that fades over a third of a second.
PS::CParticleSystem* WhipTrail() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    auto* e = static_cast<PS::CParticleEmitterPointList*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_POINTLIST));
    if (e) {
        auto* seed = static_cast<PS::CParticlePointList*>(e->GetSeedParticle());
        seed->LifeTime = 0.3f;
        seed->SetColor(V4D(0.8f, 0.85f, 1.0f, 0.6f));
        e->AlphaFade = 0.6f;
        e->AlphaFadeOutTime = 0.3f;
    }
    AddRender(s, b,
              "Type=\"PARTICLE_RENDER_POINTLIST\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"WhipTrail\" "
              "BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\"");
    return s;
}

// A dynamic emitter of no births of its own whose seed the trail effects set
// and emit by hand: short-lived additive sprites.
PS::CParticleSystem* HandEmitted(const char* material, float life, float size, const V4D& colour) {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = life;
    seed->Size = size;
    seed->Color = colour;
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 200;
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = life * 0.5f;
    e->SetTranslation(V3D(0, 0, 0));
    AddRender(s, FirstBatch(s), Additive(material, "FX/Sparks/spark.tga"));
    return s;
}

// The fist's edge: a quick pale streak left where the fist passed.
PS::CParticleSystem* FistEdge() {
    return HandEmitted("FistEdge", 0.25f, 6.0f, V4D(1, 1, 1, 1));
}

// The bolt's head: a small warm glow carried with the bolt.
PS::CParticleSystem* BoltHead() {
    PS::CParticleSystem* s = HandEmitted("BoltHead", 0.2f, 10.0f, V4D(1, 0.7f, 0.3f, 1));
    if (PS::CParticleEmitterDynamic* e = static_cast<PS::CParticleEmitterDynamic*>(FirstBatch(s)->emitters.At(0)))
        e->BirthRate = e->BaseBirthRate = 30;
    s->AddInstance();
    return s;
}

// The bolt's smoke: puffs born along the stretch the bolt covered in each
// step (a line distribution the trail sets), drifting up as they fade.
PS::CParticleSystem* BoltSmoke() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0.8f;
    seed->Size = 5.0f;
    seed->SizeSpeed = 6.0f;
    seed->Color = V4D(0.6f, 0.6f, 0.6f, 0.5f);
    e->BirthRate = e->BaseBirthRate = 120;
    e->ParticleLimit = 200;
    e->AlphaFade = 0.5f;
    e->AlphaFadeOutTime = 0.5f;
    e->SetTranslation(V3D(0, 0, 0));
    e->SetDistribution(PS::PARTICLE_DISTRIBUTION_LINE);
    auto* v = static_cast<PS::CParticleDirectionVector*>(e->SetDirection(PS::PARTICLE_DIRECTION_VECTOR));
    v->VelocityMin = V3D(0, 5, 0);
    v->VelocityMax = V3D(0, 15, 0);
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BoltSmoke\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    return s;
}

// The grenade's light: a red flash the grenade trail emits at each blink;
// its birth rate (two a second) is the blink's base rate.
PS::CParticleSystem* GrenadeLink() {
    PS::CParticleSystem* s = HandEmitted("GrenadeBlink", 0.15f, 12.0f, V4D(1, 0.15f, 0.1f, 1));
    if (PS::CParticleEmitterDynamic* e = static_cast<PS::CParticleEmitterDynamic*>(FirstBatch(s)->emitters.At(0)))
        e->BirthRate = e->BaseBirthRate = 2;
    s->AddInstance();
    return s;
}

// The grenade's smoke, laid along its flight by the trail's own steps.
PS::CParticleSystem* GrenadeFree() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 1.0f;
    seed->Size = 8.0f;
    seed->SizeSpeed = 10.0f;
    seed->Color = V4D(0.5f, 0.5f, 0.5f, 0.6f);
    e->BirthRate = e->BaseBirthRate = 50;
    e->ParticleLimit = 120;
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = 0.6f;
    e->SetTranslation(V3D(0, 0, 0));
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"GrenadeSmoke\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    return s;
}

// One emitter of a light beam's batch (centimetres): pale gold sprites that
// live a moment, faded by the beam effect through their alpha.
static PS::CParticleEmitterDynamic* BeamPart(PS::CParticleSystem* s, float size, float rate, float life) {
    PS::CParticleBatch* b = s->AddBatch();
    auto* e = static_cast<PS::CParticleEmitterDynamic*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_DYNAMIC));
    if (!e)
        return nullptr;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = life;
    seed->Size = size;
    seed->Color = V4D(1.0f, 0.9f, 0.6f, 0.8f);
    e->BirthRate = e->BaseBirthRate = rate;
    e->ParticleLimit = 40;
    e->AlphaFade = 0.8f;
    e->AlphaFadeOutTime = life * 0.5f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = size * 0.25f;
    AddRender(s, b, Additive("LightBeam", "FX/Sparks/spark.tga"));
    return e;
}

// The crypt's light beam: its body (batch 0), the glow where it ends (batch 1)
// and the glow at its source (batch 2).
static PS::CParticleSystem* CryptLightBeam() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    BeamPart(s, 12, 60, 0.2f);
    BeamPart(s, 40, 20, 0.4f);
    BeamPart(s, 20, 20, 0.4f);
    return s;
}

// The soul's trail (centimetres): two emitters in one batch, one for each of
// the soul's link nodes, leaving pale blue motes behind it.
static PS::CParticleSystem* SoulTrail() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    for (int i = 0; i < 2; ++i) {
        auto* e = static_cast<PS::CParticleEmitterDynamic*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_DYNAMIC));
        if (!e)
            return s;
        PS::CParticleDynamic* seed = Seed(e);
        seed->LifeTime = 0.8f;
        seed->Size = 6.0f;
        seed->Color = V4D(0.6f, 0.8f, 1.0f, 0.9f);
        e->BirthRate = e->BaseBirthRate = 30;
        e->ParticleLimit = 40;
        e->AlphaFade = 0.9f;
        e->AlphaFadeOutTime = 0.5f;
        e->SetTranslation(V3D(0, 0, 0));
    }
    AddRender(s, b, Additive("SoulTrail", "FX/Sparks/spark.tga"));
    return s;
}

// The final boss's ring (centimetres), one file per colour: in batch 0 the
// ring itself, one long-lived ring picture lying flat on the floor, which the
// ring effect sizes to the ring's diameter and emits once; in batch 1 a short
// pulse of rings of the same size the effect starts when the ring becomes
// active.
static PS::CParticleSystem* ArchfiendRing(const V4D& colour) {
    const char* flat = "Orientation=\"PARTICLE_ORIENTATION_VECTOR\" OrientationVector=\"(0.000000,1.000000,0.000000)\"";
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* ring = AddDynamic(s)) {
        PS::CParticleDynamic* seed = Seed(ring);
        seed->LifeTime = 1000.0f;
        seed->Size = 100.0f;
        seed->Color = colour;
        ring->BirthRate = ring->BaseBirthRate = 0;
        ring->ParticleLimit = 1;
        ring->AlphaFade = 1.0f;
        ring->AlphaFadeOutTime = 1.0f;
        ring->SetTranslation(V3D(0, 5, 0));
    }
    AddRender(s, FirstBatch(s), Additive("ArchfiendRing", "FX/Archfiend/ring.alpha.tga", flat));
    if (PS::CParticleEmitterDynamic* pulse = AddDynamic(s)) {
        PS::CParticleDynamic* seed = Seed(pulse);
        seed->LifeTime = 0.6f;
        seed->Size = 100.0f;
        seed->Color = V4D(colour.x, colour.y, colour.z, 1);
        pulse->BirthRate = pulse->BaseBirthRate = 10;
        pulse->LifeTime = 0.3f;
        pulse->ParticleLimit = 4;
        pulse->AlphaFade = 1.0f;
        pulse->AlphaFadeOutTime = 0.4f;
        pulse->SetTranslation(V3D(0, 6, 0));
        AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(1)),
                  Additive("ArchfiendRingPulse", "FX/Archfiend/ring.alpha.tga", flat));
    }
    return s;
}

// The dark ring is red, the other blue.
static PS::CParticleSystem* ArchfiendRingRed() {
    return ArchfiendRing(V4D(1.0f, 0.15f, 0.1f, 0.9f));
}

static PS::CParticleSystem* ArchfiendRingBlue() {
    return ArchfiendRing(V4D(0.15f, 0.35f, 1.0f, 0.9f));
}

// The line and body effects' systems -------------------------------------------------

// A pale jagged ray: the ray effect puts one particle at each of its points
// and the beam joins them; they live until the ray is rebuilt.
static PS::CParticleSystem* CryptRay() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* e = AddLineEmitter(s, V4D(0.7f, 0.85f, 1, 1), 6.0f)) {
        Seed(e)->LifeTime = 0;
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_BEAM\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"CryptRay\" "
                  "DiffuseMap=\"FX/Crypt/ray.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" Scale=\"1\"");
    }
    return s;
}

// Dark red veins, joined by a beam along their grown part.
static PS::CParticleSystem* CryptVeins() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* e = AddLineEmitter(s, V4D(0.8f, 0.1f, 0.2f, 1), 5.0f)) {
        Seed(e)->LifeTime = 0;
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_BEAM\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"CryptVeins\" "
                  "DiffuseMap=\"FX/Beam/beam.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" Scale=\"1\"");
    }
    return s;
}

// One of the explosion's bursts round its centre: a sphere of births whose
// offset the effect moves to the centre, for a moment only.
static void ExplosionBurst(PS::CParticleSystem* s, float births, const V4D& colour, float size, float speed,
                           float radius, const char* material, const char* picture) {
    PS::CParticleEmitterDynamic* e = AddBurst(s, births, 0.2f, colour, size, speed);
    if (!e)
        return;
    e->ParticleLimit = 60;
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = radius;
    AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(s->batches.Count() - 1)), Additive(material, picture));
}

// The explosion: batch 0 holds the smoke streaks the effect emits by hand
// (grey sprites of an eight-cell sheet that grow and spin), batches 1 to 8
// the flash, fire, sparks and dust that burst round the centre.
static PS::CParticleSystem* Explosion() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 2.5f;
    seed->Size = 60.0f;
    seed->Color = V4D(0.5f, 0.5f, 0.5f, 0.7f);
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 400;
    e->AlphaFade = 0.7f;
    e->AlphaFadeOutTime = 1.0f;
    e->SetTranslation(V3D(0, 0, 0));
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"ExplosionSmoke\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\" "
              "StripSize=\"(0.25,0.5)\"");
    ExplosionBurst(s, 200, V4D(1, 0.95f, 0.8f, 1), 120, 50, 20, "ExplosionFlash", "FX/Sparks/spark.tga");
    ExplosionBurst(s, 250, V4D(1, 0.6f, 0.2f, 1), 50, 300, 40, "ExplosionFire", "FX/Sparks/spark.tga");
    ExplosionBurst(s, 250, V4D(1, 0.4f, 0.1f, 1), 35, 450, 30, "ExplosionFire2", "FX/Sparks/spark.tga");
    ExplosionBurst(s, 300, V4D(1, 0.85f, 0.4f, 1), 6, 900, 10, "ExplosionSparks", "FX/Sparks/spark.tga");
    ExplosionBurst(s, 300, V4D(1, 0.7f, 0.3f, 1), 4, 1200, 10, "ExplosionSparks2", "FX/Sparks/spark.tga");
    ExplosionBurst(s, 150, V4D(0.45f, 0.4f, 0.35f, 0.6f), 40, 150, 60, "ExplosionDust", "FX/Smoke/smoke.alpha.tga");
    ExplosionBurst(s, 150, V4D(0.3f, 0.28f, 0.25f, 0.5f), 70, 80, 80, "ExplosionDust2", "FX/Smoke/smoke.alpha.tga");
    ExplosionBurst(s, 100, V4D(1, 0.5f, 0.2f, 0.8f), 90, 20, 30, "ExplosionGlow", "FX/Sparks/spark.tga");
    return s;
}

// A slow drip of dark blood falling from the node the effect follows.
static void BloodDrip(PS::CParticleSystem* s, float rate, float size) {
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0.8f;
    seed->Size = size;
    seed->Color = V4D(0.45f, 0.0f, 0.02f, 1);
    e->BirthRate = e->BaseBirthRate = rate;
    e->ParticleLimit = 40;
    e->Gravity = V3D(0, -400, 0);
    e->AlphaFade = 1.0f;
    e->AlphaFadeOutTime = 0.3f;
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 4;
    AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(s->batches.Count() - 1)),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BloodChild\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
}

// The blood puddle's two drips, switched on and off by the effect.
static PS::CParticleSystem* BloodChild() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    BloodDrip(s, 12, 3);
    BloodDrip(s, 6, 5);
    return s;
}

// A tentacle of blood: born along the line the effect sweeps along the
// node's path, thrown backwards in a cone the effect turns.
static void Tentacle(PS::CParticleSystem* s, float size) {
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0.5f;
    seed->Size = size;
    seed->Color = V4D(0.5f, 0.0f, 0.03f, 0.9f);
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 120;
    e->Gravity = V3D(0, -200, 0);
    e->AlphaFade = 0.9f;
    e->AlphaFadeOutTime = 0.3f;
    e->SetDistribution(PS::PARTICLE_DISTRIBUTION_LINE);
    auto* c = static_cast<PS::CParticleDirectionCone*>(e->SetDirection(PS::PARTICLE_DIRECTION_CONE));
    c->Vector = V3D(0, 0, -1);
    c->Angle = 0.3f;
    c->LengthMin = 20;
    c->LengthMax = 60;
    AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(s->batches.Count() - 1)),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BloodTentacle\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
}

// The inertia's tentacles (batches 0 and 1) and the splash kept on the floor
// under the model (batch 2).
static PS::CParticleSystem* BloodTentacles() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    Tentacle(s, 6);
    Tentacle(s, 4);
    BloodDrip(s, 8, 10);
    return s;
}

// A wing's feathers: pale motes born along the bone the effect lays the line on.
static PS::CParticleSystem* Wings(float size, const V4D& colour) {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0.4f;
    seed->Size = size;
    seed->Color = colour;
    e->BirthRate = e->BaseBirthRate = 40;
    e->ParticleLimit = 30;
    e->AlphaFade = 0.8f;
    e->AlphaFadeOutTime = 0.2f;
    e->SetDistribution(PS::PARTICLE_DISTRIBUTION_LINE);
    AddRender(s, FirstBatch(s), Additive("KestrelWings", "FX/Sparks/spark.tga"));
    return s;
}

static PS::CParticleSystem* WingsA() {
    return Wings(10, V4D(0.9f, 0.95f, 1, 0.8f));
}

static PS::CParticleSystem* WingsB() {
    return Wings(7, V4D(0.75f, 0.85f, 1, 0.7f));
}

// The thread: its two particles joined by a thin beam.
static PS::CParticleSystem* CryptThread() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    if (PS::CParticleEmitterDynamic* e = AddLineEmitter(s, V4D(1, 0.9f, 0.6f, 1), 3.0f)) {
        Seed(e)->LifeTime = 0;
        e->AlphaFade = 1.0f;
        AddRender(s, FirstBatch(s),
                  "Type=\"PARTICLE_RENDER_BEAM\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"CryptThread\" "
                  "DiffuseMap=\"FX/Beam/beam.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" Scale=\"1\"");
    }
    return s;
}

// The blood puzzle's drops: no births of their own and no end of life, so
// only the script's births and removals change them.
static PS::CParticleSystem* BloodDrop() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0;
    seed->Size = 12;
    seed->Color = V4D(0.6f, 0.0f, 0.05f, 1);
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 64;
    e->AlphaFade = 1.0f;
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 25;
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"BloodDrop\" "
              "DiffuseMap=\"FX/Sparks/spark.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    return s;
}

// The weather (centimetres). Drops and splashes are emitted by hand from
// their seeds; the fog's puffs come from a sphere the effect moves to the
// floor; the dust motes drift in a box of one ambient cell.
static PS::CParticleSystem* RainDrop() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 0.5f;
    seed->Size = 4.0f;
    seed->Color = V4D(0.7f, 0.75f, 0.85f, 0.1f);
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 1000;
    e->AlphaFade = 1.0f;
    e->SetTranslation(V3D(0, 0, 0));
    AddRender(s, FirstBatch(s), Additive("RainDrop", "FX/Crypt/raindrop.alpha.tga"));
    return s;
}

static PS::CParticleSystem* RainSplash() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    for (const char* material : {"SplashGrass", "SplashStone", "SplashWater"}) {
        PS::CParticleBatch* b = s->AddBatch();
        auto* e = static_cast<PS::CParticleEmitterDynamic*>(b->AddEmitterOfType(PS::PARTICLE_EMITTER_DYNAMIC));
        if (!e)
            continue;
        PS::CParticleDynamic* seed = Seed(e);
        seed->LifeTime = 0.25f;
        seed->Size = 6.0f;
        seed->Color = V4D(0.8f, 0.85f, 0.9f, 0.7f);
        e->BirthRate = e->BaseBirthRate = 0;
        e->ParticleLimit = 300;
        e->AlphaFade = 1.0f;
        e->AlphaFadeOutTime = 0.15f;
        e->SetTranslation(V3D(0, 0, 0));
        AddRender(s, b, Additive(material, "FX/Sparks/spark.tga"));
    }
    return s;
}

// The first-person rain: streaks close in front of the camera (batch 0) and
// a few large drops (batch 1); the rain sets both birth rates.
static PS::CParticleSystem* FirstPersonRain() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    const struct {
        float rate, size, life;
        const char* material;
    } parts[] = {{90, 3.0f, 0.4f, "FPRainStreak"}, {8, 8.0f, 0.6f, "FPRainDrop"}};
    for (const auto& part : parts) {
        PS::CParticleEmitterDynamic* e = AddDynamic(s);
        if (!e)
            continue;
        PS::CParticleDynamic* seed = Seed(e);
        seed->LifeTime = part.life;
        seed->Size = part.size;
        seed->Color = V4D(0.75f, 0.8f, 0.9f, 0.6f);
        e->BirthRate = e->BaseBirthRate = part.rate;
        e->ParticleLimit = 120;
        e->Gravity = V3D(0, -900, 0);
        e->AlphaFade = 1.0f;
        e->SetTranslation(V3D(0, 0, 0));
        auto* d = static_cast<PS::CParticleDistributionBox*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_BOX));
        d->SizeMin = V3D(-60, 20, 30);
        d->SizeMax = V3D(60, 80, 120);
        AddRender(s, static_cast<PS::CParticleBatch*>(s->batches.At(s->batches.Count() - 1)),
                  Additive(part.material, "FX/Sparks/spark.tga"));
    }
    return s;
}

static PS::CParticleSystem* AmbientDust() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 6.0f;
    seed->Size = 2.0f;
    seed->Color = V4D(0.8f, 0.75f, 0.6f, 0.5f);
    e->BirthRate = e->BaseBirthRate = 2;
    e->ParticleLimit = 400;
    e->AlphaFade = 0.8f;
    e->AlphaFadeInTime = 1.0f;
    e->AlphaFadeOutTime = 2.0f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionBox*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_BOX));
    d->SizeMin = V3D(-100, -40, -100);
    d->SizeMax = V3D(100, 40, 100);
    auto* r = static_cast<PS::CParticleDirectionRandom*>(e->SetDirection(PS::PARTICLE_DIRECTION_RANDOM));
    r->VelocityMin = 2;
    r->VelocityMax = 8;
    AddRender(s, FirstBatch(s), Additive("AmbientDust", "FX/Sparks/spark.tga"));
    return s;
}

static PS::CParticleSystem* GroundFog() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleEmitterDynamic* e = AddDynamic(s);
    if (!e)
        return s;
    PS::CParticleDynamic* seed = Seed(e);
    seed->LifeTime = 3.0f;
    seed->Size = 60.0f;
    seed->Color = V4D(0.6f, 0.65f, 0.7f, 0.08f);
    e->BirthRate = e->BaseBirthRate = 0;
    e->ParticleLimit = 200;
    e->Gravity = V3D(0, 2, 0);
    e->AlphaFade = 0.5f;
    e->AlphaFadeInTime = 1.0f;
    e->AlphaFadeOutTime = 2.0f;
    e->SetTranslation(V3D(0, 0, 0));
    auto* d = static_cast<PS::CParticleDistributionSphere*>(e->SetDistribution(PS::PARTICLE_DISTRIBUTION_SPHERE));
    d->RadiusMin = 0;
    d->RadiusMax = 30;
    auto* r = static_cast<PS::CParticleDirectionRandom*>(e->SetDirection(PS::PARTICLE_DIRECTION_RANDOM));
    r->VelocityMin = 2;
    r->VelocityMax = 10;
    AddRender(s, FirstBatch(s),
              "Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"GroundFog\" "
              "DiffuseMap=\"FX/Smoke/smoke.alpha.tga\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_INVSRCALPHA\"");
    return s;
}

const std::vector<ParticleSample>& ParticleSamples() {
    static const std::vector<ParticleSample> samples = {
        {"FX/Unknown/Unknown.ps.xml", Unknown},
        {"FX/Lantern/Lantern.ps.xml", Lantern},
        {"FX/Fire/Fire.ps.xml", Fire},
        {"FX/Smoke/Smoke.ps.xml", Smoke},
        {"FX/Sparks/Sparks.ps.xml", Sparks},
        {"FX/Leaves/Leaves.ps.xml", Leaves},
        {"FX/Embers/Embers.ps.xml", Embers},
        {"FX/Sky/SkyTint.ps.xml", SkyTint},
        {"FX/Wisp/Wisp.spline.xml", nullptr, WispSpline},
        {"FX/Wisp/Wisp.ps.xml", Wisp, nullptr, "Wisp.spline.xml"},
        {"FX/Beam/Beam.ps.xml", Beam},
        {"FX/Scorch/Scorch.ps.xml", Scorch},
        {"FX/Altar/Rays.ps.xml", Rays},
        {"FX/Altar/Ooze.ps.xml", Ooze},
        {"FX/Rubble/Rubble.ps.xml", Rubble},
        {"FX/Crypt/Dust.ps.xml", CryptDust},
        {"FX/Crypt/AltarSparks.ps.xml", AltarSparks},
        {"FX/Crypt/Decal.ps.xml", CryptDecal},
        {"FX/Crypt/StoneHit.ps.xml", StoneHit},
        {"FX/Crypt/StepDust.ps.xml", StepDust},
        {"FX/Crypt/BloodA.ps.xml", BloodA},
        {"FX/Crypt/BloodB.ps.xml", BloodB},
        {"FX/Crypt/Tracer.ps.xml", Tracer},
        {"FX/Crypt/Guide.ps.xml", Guide},
        {"FX/Crypt/LightBeam.ps.xml", CryptLightBeam},
        {"FX/Crypt/SoulTrail.ps.xml", SoulTrail},
        {"FX/Glass/Glass.ps.xml", Glass},
        {"FX/HUD/Ember.ps.xml", HudEmber},
        {"FX/Crypt/WhipTrail.ps.xml", WhipTrail},
        {"FX/Crypt/FistEdge.ps.xml", FistEdge},
        {"FX/Crypt/BoltHead.ps.xml", BoltHead},
        {"FX/Crypt/BoltSmoke.ps.xml", BoltSmoke},
        {"FX/Archfiend/Ring.ps.xml", ArchfiendRingRed},
        {"FX/Archfiend/RingBlue.ps.xml", ArchfiendRingBlue},
        {"FX/Dree/GrenadeTrail/Grenade_link.PS.xml", GrenadeLink},
        {"FX/Dree/GrenadeTrail/Grenade_free.PS.xml", GrenadeFree},
        // The line and body effects.
        {"FX/Crypt/Ray.ps.xml", CryptRay},
        {"FX/Crypt/Veins.ps.xml", CryptVeins},
        {"FX/Explosion/Explosion.PS.xml", Explosion},
        {"FX/Murkling/blood_child.PS.xml", BloodChild},
        {"FX/Murkling/blood_tentacles.PS.xml", BloodTentacles},
        {"FX/Kestrel/wings.PS.xml", WingsA},
        {"FX/Kestrel/wings2.PS.xml", WingsB},
        {"FX/Crypt/Thread.ps.xml", CryptThread},
        {"FX/Crypt/BloodDrop.ps.xml", BloodDrop},
        // The weather.
        {"FX/Crypt/RainDrop.ps.xml", RainDrop},
        {"FX/Crypt/RainSplash.ps.xml", RainSplash},
        {"FX/Crypt/FP_Rain.ps.xml", FirstPersonRain},
        {"FX/Crypt/AmbientDust.ps.xml", AmbientDust},
        {"FX/Crypt/GroundFog.ps.xml", GroundFog},
    };
    return samples;
}

std::string ParticleSampleText(const ParticleSample& sample) {
    if (sample.text)
        return sample.text();
    PS::CParticleSystem* s = sample.build();
    TextOutput out;
    PS::WriteParticleSystemDocument(s, out);
    delete s;
    if (sample.curveFile) {
        const std::string type = "Type=\"PARTICLE_DISTRIBUTION_BSPLINE\"";
        const size_t at = out.text.find(type);
        if (at != std::string::npos)
            out.text.insert(at + type.size(), std::string(" Filename=\"") + sample.curveFile + "\"");
    }
    return out.text;
}

std::vector<std::string> WriteParticleSampleData(const std::string& folder) {
    // Live particles and their list nodes come from the runtime's pools.
    const bool started = ParticleSystem_IsStarted();
    if (!started)
        ParticleSystem_Init();
    std::vector<std::string> failed;
    for (const ParticleSample& sample : ParticleSamples()) {
        MakeFolders(folder, sample.path);
        const std::string text = ParticleSampleText(sample);
        const std::string path = folder + "/" + sample.path;
        FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0)
            failed.push_back(path);
        else if (!ok)
            failed.push_back(path);
    }
    for (const Picture& picture : kPictures) {
        MakeFolders(folder, picture.path);
        const std::string path = folder + "/" + picture.path;
        if (!WriteBytes(path, TgaBytes(picture)))
            failed.push_back(path);
    }
    if (!started)
        ParticleSystem_CleanUp();
    return failed;
}
