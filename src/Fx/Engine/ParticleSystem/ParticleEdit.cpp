// The particle editor's two operations: every object of a system under a
// path ("/Element·n", nested), and one named property or command on the
// object at a path. The editor's scripts call them through the FX library.
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"

#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Main/Debug/DebugOutput.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <lua.hpp>
#include <string>
#include <strings.h>

using namespace PS;

namespace {

// The element separator: the middle dot of the Latin-1 code page.
const char kDot = '\xB7';

// Tells EditValue which type the untyped object pointer of an Entry really has. A new kind needs a
// visit in Walk and cases in both of EditValue's switches.
enum ObjectKind { OBJ_RAMP, OBJ_BATCH, OBJ_RENDER, OBJ_EMITTER, OBJ_SEED, OBJ_DISTRIBUTION, OBJ_DIRECTION,
                  OBJ_RANDOMIZE, OBJ_MOTION, OBJ_PARTICLE, OBJ_INSTANCE };

// One object met by Walk. The pointers are borrowed from the system and go stale once the object
// is removed or replaced, so an entry should not outlive the edit it was found for.
struct Entry {
    ObjectKind kind;
    const char* element; // the element name in the file
    void* object;
    // The system, the batch or the emitter that holds the object, depending on the kind.
    void* parent;
    // Set for whatever lies below a batch; null for ramps, instances and the batch's own entry.
    CParticleBatch* batch = nullptr;
    // Set for objects inside an emitter. The emitter's own entry leaves it null and carries the
    // emitter in object.
    CParticleEmitter* emitter = nullptr;
};

// Appends one path step: parent "/ParticleBatch·2" with element "ParticleEmitter" and position 1
// gives "/ParticleBatch·2/ParticleEmitter·1". The dot is a single byte, so a path that holds it in
// UTF-8 form does not match.
std::string Element(const std::string& parent, const char* element, int position) {
    char tail[32];
    std::snprintf(tail, sizeof(tail), "%c%d", kDot, position);
    return parent + "/" + element + tail;
}

using Visitor = std::function<bool(const std::string& path, const char* listed, const Entry& entry)>;

// Walks the objects in listing order; stops when the visitor answers true.
bool Walk(CParticleSystem* system, const Visitor& visit) {
    // Positions count from 1 in list order and restart under each parent. Removing an object
    // therefore renumbers the later ones in its list, and paths obtained earlier may then point at
    // a neighbour.
    int n = 0;
    for (PtrList::Node* r = system->ramps.First(); r; r = r->next) {
        auto* ramp = static_cast<CValueRamp*>(r->value);
        const char* name = ramp->GetName();
        // An unnamed ramp is listed with an empty text instead of null: Lua would take null as
        // nil, and storing nil would leave the ramp out of the listing.
        if (visit(Element("", "ValueRamp", ++n), name ? name : "", {OBJ_RAMP, "ValueRamp", ramp, system}))
            return true;
    }
    n = 0;
    for (PtrList::Node* b = system->batches.First(); b; b = b->next) {
        auto* batch = static_cast<CParticleBatch*>(b->value);
        const std::string bp = Element("", "ParticleBatch", ++n);
        if (visit(bp, "", {OBJ_BATCH, "ParticleBatch", batch, system}))
            return true;
        int m = 0;
        for (PtrList::Node* x = batch->renderers.First(); x; x = x->next) {
            auto* render = static_cast<CParticleRender*>(x->value);
            if (visit(Element(bp, "ParticleRender", ++m), render->GetTypeName(),
                      {OBJ_RENDER, "ParticleRender", render, batch, batch}))
                return true;
        }
        m = 0;
        for (PtrList::Node* x = batch->emitters.First(); x; x = x->next) {
            auto* emitter = static_cast<CParticleEmitter*>(x->value);
            const std::string ep = Element(bp, "ParticleEmitter", ++m);
            if (visit(ep, emitter->GetTypeName(), {OBJ_EMITTER, "ParticleEmitter", emitter, batch, batch}))
                return true;
            // The parts below exist only on dynamic emitters; other emitters go straight on to
            // their particles.
            auto* dyn = emitter->IsType(PARTICLE_EMITTER_DYNAMIC) ? dynamic_cast<CParticleEmitterDynamic*>(emitter)
                                                                   : nullptr;
            if (dyn) {
                CParticle* seed = dyn->GetSeedParticle();
                // Seed, distribution and direction are single parts, so they use the fixed
                // position 0 instead of a count.
                if (seed && visit(Element(ep, "ParticleSeed", 0), seed->GetTypeName(),
                                  {OBJ_SEED, "ParticleSeed", seed, emitter, batch, emitter}))
                    return true;
                if (CParticleDistribution* d = dyn->GetDistribution())
                    if (visit(Element(ep, "ParticleDistribution", 0), d->GetTypeName(),
                              {OBJ_DISTRIBUTION, "ParticleDistribution", d, emitter, batch, emitter}))
                        return true;
                if (CParticleDirection* d = dyn->GetDirection())
                    if (visit(Element(ep, "ParticleDirection", 0), d->GetTypeName(),
                              {OBJ_DIRECTION, "ParticleDirection", d, emitter, batch, emitter}))
                        return true;
                for (int i = 0; i < dyn->GetRandomizerCount(); ++i) {
                    CParticleRandomize* r = dyn->GetRandomizer(i);
                    // The number comes from the slot, not from a running count, so an empty slot
                    // leaves a gap and the later paths keep matching their index.
                    if (r && visit(Element(ep, "ParticleRandomize", i + 1), r->GetTypeName(),
                                   {OBJ_RANDOMIZE, "ParticleRandomize", r, emitter, batch, emitter}))
                        return true;
                }
                for (int i = 0; i < dyn->GetMotionCount(); ++i) {
                    CParticleMotion* mo = dyn->GetMotion(i);
                    if (mo && visit(Element(ep, "ParticleMotion", i + 1), mo->GetTypeName(),
                                    {OBJ_MOTION, "ParticleMotion", mo, emitter, batch, emitter}))
                        return true;
                }
            }
            int p = 0;
            for (PtrList::Node* x2 = emitter->GetParticles().First(); x2; x2 = x2->next) {
                auto* particle = static_cast<CParticle*>(x2->value);
                if (visit(Element(ep, "Particle", ++p), particle->GetTypeName(),
                          {OBJ_PARTICLE, "Particle", particle, emitter, batch, emitter}))
                    return true;
            }
        }
    }
    n = 0;
    for (PtrList::Node* i = system->instances.First(); i; i = i->next)
        if (visit(Element("", "ParticleInstance", ++n), "", {OBJ_INSTANCE, "ParticleInstance", i->value, system}))
            return true;
    return false;
}

// Rebuilds the paths in order until one equals the wanted text, byte for byte and with case. When
// nothing matches, out is left untouched.
bool FindEntry(CParticleSystem* system, const char* path, Entry* out) {
    return Walk(system, [&](const std::string& p, const char*, const Entry& e) {
        if (p != path)
            return false;
        *out = e;
        return true;
    });
}

// Value texts: written in fixed formats, read leniently (no number reads as
// 0; a vector that stops early changes only its leading components).
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf call measures the text and uses up its argument list, so it works on a
    // copy and the original remains for the second call.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    // The extra byte is for the terminator vsnprintf writes at the string's end. An empty or
    // failed format skips this step and returns an empty string.
    if (n > 0)
        std::vsnprintf(&s[0], size_t(n) + 1, format, args);
    va_end(args);
    return s;
}

// Trailing text is ignored: "2.5x" reads as 2.5.
float ReadFloat(const char* v) {
    return float(std::strtod(v, nullptr));
}
// Decimal digits only: "1.9" reads as 1 and "0x10" as 0.
int ReadInt(const char* v) {
    return int(std::strtol(v, nullptr, 10));
}

// One edit: a name, an optional new value and an optional answer.
struct Edit {
    // The callers run an Edit through a list of property calls; the one whose name matches acts,
    // and the others do nothing.
    const char* name;
    // Null means the call only asks for the current value.
    const char* value;
    // May be null when the caller wants no answer; the edit still takes effect.
    std::string* out;
    // Set once a call has handled the name. Is and Exact then answer false, so later calls in the
    // list cannot act on the same edit.
    bool done = false;

    // Ignores case, as used for the plain value properties. Exact is for most commands, such as
    // Del and the New_ names, where case must match.
    bool Is(const char* n) const { return !done && strcasecmp(name, n) == 0; }
    bool Exact(const char* n) const { return !done && std::strcmp(name, n) == 0; }
    void Answer(const std::string& s) {
        if (out)
            *out = s;
        done = true;
    }
    // Writes first and answers from the stored variable, so the answer shows the value after the
    // edit: "1.5" comes back as "1.500000".
    void Float(const char* n, float& v) {
        if (!Is(n))
            return;
        if (value)
            v = ReadFloat(value);
        Answer(Text("%f", double(v)));
    }
    template <class T> void Int(const char* n, T& v) {
        if (!Is(n))
            return;
        // The text is read as int and then converted to the field's own type; the answer is
        // formatted from the field after that conversion.
        if (value)
            v = T(ReadInt(value));
        Answer(Text("%d", int(v)));
    }
    void Bool(const char* n, bool& v) {
        if (!Is(n))
            return;
        // Any nonzero number stores true and is answered as 1, so "2" comes back as "1". A word
        // without a number reads as 0 and stores false.
        if (value)
            v = ReadInt(value) != 0;
        Answer(Text("%d", v ? 1 : 0));
    }
    void Vec3(const char* n, V3D& v) {
        if (!Is(n))
            return;
        // The scan writes straight into the vector, so "(1,2" changes x and y and keeps z, while
        // text without the opening bracket changes nothing.
        if (value)
            std::sscanf(value, "(%f,%f,%f)", &v.x, &v.y, &v.z);
        Answer(Text("(%f,%f,%f)", double(v.x), double(v.y), double(v.z)));
    }
    void Vec2(const char* n, V2D& v) {
        if (!Is(n))
            return;
        if (value)
            std::sscanf(value, "(%f,%f)", &v.x, &v.y);
        Answer(Text("(%f,%f)", double(v.x), double(v.y)));
    }
    void Color(const char* n, V4D& v) {
        if (!Is(n))
            return;
        if (value)
            std::sscanf(value, "(%f,%f,%f,%f)", &v.x, &v.y, &v.z, &v.w);
        // Colours are answered with three decimals, so 0.12345 is stored in full but shown as
        // 0.123.
        Answer(Text("(%.3f,%.3f,%.3f,%.3f)", double(v.x), double(v.y), double(v.z), double(v.w)));
    }
    // "Active": -1 toggles, 0 switches off, anything else on.
    bool Active(bool current) const { return value ? (ReadInt(value) == -1 ? !current : ReadInt(value) != 0) : current; }
};

// Properties reached through an object's generic parameter table, by the
// table's value types; only the names listed are offered.
template <class T> void TableValue(Edit& e, T* object, const char* const* names, int count) {
    // Two names must agree: the edit's name with an offered name, and that name with a row of the
    // object's table. Both comparisons ignore case.
    for (int i = 0; i < count && !e.done; ++i) {
        if (!e.Is(names[i]))
            continue;
        for (int k = 0; k < object->GetParameterCount(); ++k) {
            char pname[PSI::IParticle::kParameterNameSize] = {}, ptype[PSI::IParticle::kParameterNameSize] = {};
            object->GetParameterInfo(k, pname, ptype);
            if (strcasecmp(pname, names[i]) != 0)
                continue;
            if (std::strcmp(ptype, "float") == 0) {
                float v = 0;
                // The current value is fetched first, both to answer a plain query and to let a
                // partly given vector keep its other components. pname is passed on because it
                // holds the table's own spelling.
                object->GetParameter(pname, &v);
                e.Float(names[i], v);
                // A query must not write, so the local copy goes back to the object only when a
                // new value was given.
                if (e.value)
                    object->SetParameter(pname, &v);
            } else if (std::strcmp(ptype, "int") == 0) {
                int32_t v = 0;
                object->GetParameter(pname, &v);
                e.Int(names[i], v);
                if (e.value)
                    object->SetParameter(pname, &v);
            } else if (std::strcmp(ptype, "V3D") == 0) {
                V3D v;
                object->GetParameter(pname, &v);
                e.Vec3(names[i], v);
                if (e.value)
                    object->SetParameter(pname, &v);
            }
            // The first row with the right name ends the search. If its type is none of those
            // above, the edit stays unanswered.
            return;
        }
    }
}

void EditInstance(CParticleSystem* system, CParticleInstance* instance, Edit& e) {
    if (e.Exact("Del")) {
        // The instance must not be used after this, so the branch returns at once.
        system->RemoveInstance(instance);
        e.done = true;
        return;
    }
    if (e.Is("MatrixFromDummy")) {
        // Counted as handled before the checks, so a missing name or dummy still ends the edit.
        // This command gives no answer text.
        e.done = true;
        if (!e.value || !*e.value)
            return;
        CMundo* world = GetWorld3D();
        // With no world loaded the dummy is null as well, and both cases end in the same message.
        CWorldDummy* dummy = world ? FindInNamedList(world->dummies, e.value, true, true) : nullptr;
        if (!dummy) {
            DebugPrintf("PS: Missing MatrixFromDummy (%s)\n", e.value);
            return;
        }
        instance->SetMatrix(dummy->GetMatrix());
    } else if (e.Is("MatrixTranslation")) {
        // The edit works on a local copy that is passed back as three numbers. A value of "(5"
        // thus moves x to 5 and keeps the current y and z.
        V3D t = instance->GetTranslation();
        e.Vec3("MatrixTranslation", t);
        if (e.value)
            instance->SetTranslation(t.x, t.y, t.z);
    } else if (e.Is("MatrixEuler")) {
        V3D r = instance->GetRotation();
        e.Vec3("MatrixEuler", r);
        if (e.value)
            instance->SetRotation(r.x, r.y, r.z);
    }
}

void EditBatch(CParticleSystem* system, CParticleBatch* batch, Edit& e) {
    if (e.Exact("Del")) {
        system->RemoveBatch(batch);
        // The batch's renderers leave with it, so the pass counts are taken again after the
        // removal.
        system->CountPassRenderers();
        e.done = true;
    } else if (e.Exact("Active")) {
        // The setter also runs for a plain query, then with the current state, which leaves the
        // flag as it is. The answer is read back from the batch.
        batch->SetActive(e.Active(batch->IsActive()));
        e.Answer(Text("%d", batch->IsActive() ? 1 : 0));
    } else if (e.Exact("New_ParticleRender")) {
        // Recounted only when a renderer was really added. Without a value the command does
        // nothing but still counts as handled.
        if (e.value && batch->AddRenderOfType(ParseParticleRenderType(e.value)))
            system->CountPassRenderers();
        e.done = true;
    } else if (e.Exact("New_ParticleEmitter")) {
        if (e.value)
            batch->AddEmitterOfType(ParseParticleEmitterType(e.value));
        e.done = true;
    }
}

void EditPointRender(CParticleRenderPoint* point, Edit& e);

void EditRender(CParticleSystem* system, CParticleBatch* batch, CParticleRender* render, Edit& e) {
    if (e.Exact("Del")) {
        batch->RemoveRender(render);
        system->CountPassRenderers();
        e.done = true;
    } else if (e.Exact("ChangeClass")) {
        // The render pointer may be stale after the replacement, so nothing below in this branch
        // touches it.
        if (e.value)
            batch->ReplaceRender(render, ParseParticleRenderType(e.value));
        system->CountPassRenderers();
        e.done = true;
    } else if (e.Exact("Active")) {
        render->SetActive(e.Active(render->IsActive()));
        e.Answer(Text("%d", render->IsActive() ? 1 : 0));
    } else if (e.Exact("Pass")) {
        if (e.value) {
            render->SetPass(ParseParticlePass(e.value));
            // Moving a renderer to another pass changes the counts even though no renderer is
            // added or removed.
            system->CountPassRenderers();
        }
        // Zeroed first, so the answer is an empty text if no name is written.
        char name[64] = {};
        GetParticlePassName(render->GetPass(), name);
        e.Answer(name);
    } else if (e.Exact("Shader")) {
        if (e.value)
            render->SetShaderType(ParseParticleShaderType(e.value));
        const char* name = GetParticleShaderTypeName(render->GetShaderType());
        // A shader type without a name gives null, which std::string cannot be built from.
        e.Answer(name ? name : "");
    } else if (std::strncmp(e.name, "Material_", 9) == 0) {
        // The 9 is the length of "Material_", so "Material_Foo" passes "Foo" on to the material.
        if (e.value)
            render->SetMaterialProperty(e.name + 9, e.value);
        char text[512] = {};
        render->GetMaterialProperty(e.name + 9, text, int(sizeof(text)));
        e.Answer(text);
    } else if (e.Is("Reverse")) {
        bool on = render->IsReverse();
        e.Bool("Reverse", on);
        // The property is handed over as one byte holding 0 or 1, and only when a value was given.
        const uint8_t flag = on ? 1 : 0;
        if (e.value)
            render->SetProperty("Reverse", &flag);
    } else if (render->GetType() == 1) {
        // Settings specific to the point renderer need both the type number and the real class to
        // match; other renderers leave the name unanswered.
        if (auto* point = dynamic_cast<CParticleRenderPoint*>(render))
            EditPointRender(point, e);
    }
}

// The point renderer's settings: three by name, the rest by their values'
// types in the renderer's property table.
void EditPointRender(CParticleRenderPoint* point, Edit& e) {
    char name[128] = {};
    if (e.Exact("Sort")) {
        if (e.value)
            point->Sort = ParseSortMode(e.value);
        // The answer is the name of the stored mode, not the caller's text, so it shows what the
        // parser made of the value. Orientation and PointMode work the same way.
        GetSortModeName(point->Sort, name);
        e.Answer(name);
        return;
    }
    if (e.Exact("Orientation")) {
        if (e.value)
            point->Orientation = ParseOrientation(e.value);
        GetOrientationName(point->Orientation, name);
        e.Answer(name);
        return;
    }
    if (e.Exact("PointMode")) {
        if (e.value)
            point->PointMode = ParsePointMode(e.value);
        GetPointModeName(point->PointMode, name);
        e.Answer(name);
        return;
    }
    // Only these properties are offered, and the spelling must equal the property table's, since
    // the lookup below is case-sensitive. The edit itself may use another case: "zbias" matches
    // "ZBias" here first.
    static const char* const kNames[] = {"OrientationVector", "OrientationTransform", "OrientationFromParticle",
                                         "Scale", "Pivot", "ParticleScale", "TileUV", "PivotUV", "StripSize",
                                         "ZBias", "AlphaDistance", "AlphaDot"};
    for (const char* wanted : kNames) {
        if (!e.Is(wanted))
            continue;
        for (int k = 0; k < point->GetPropertyCount(); ++k) {
            char pname[PSI::IParticleRenderProperties::kPropertyNameSize] = {};
            char ptype[PSI::IParticleRenderProperties::kPropertyNameSize] = {};
            point->GetPropertyInfo(k, pname, ptype);
            if (std::strcmp(pname, wanted) != 0)
                continue;
            if (std::strcmp(ptype, "float") == 0) {
                float v = 0;
                point->GetProperty(pname, &v);
                e.Float(wanted, v);
                if (e.value)
                    point->SetProperty(pname, &v);
            } else if (std::strcmp(ptype, "bool") == 0) {
                // Booleans travel through the property calls as one byte. They are turned into a
                // bool for the edit and back into 0 or 1 before being stored.
                uint8_t byte = 0;
                point->GetProperty(pname, &byte);
                bool on = byte != 0;
                e.Bool(wanted, on);
                byte = on ? 1 : 0;
                if (e.value)
                    point->SetProperty(pname, &byte);
            } else if (std::strcmp(ptype, "V3D") == 0) {
                V3D v;
                point->GetProperty(pname, &v);
                e.Vec3(wanted, v);
                if (e.value)
                    point->SetProperty(pname, &v);
            } else if (std::strcmp(ptype, "V2D") == 0) {
                V2D v;
                point->GetProperty(pname, &v);
                e.Vec2(wanted, v);
                if (e.value)
                    point->SetProperty(pname, &v);
            }
            return;
        }
    }
}

void EditEmitter(CParticleBatch* batch, CParticleEmitter* emitter, Edit& e) {
    if (e.Exact("Del")) {
        // The emitter is gone after this, so the method returns before any property below could
        // read it.
        batch->RemoveEmitter(emitter);
        e.done = true;
        return;
    }
    if (e.Exact("ChangeClass")) {
        if (e.value)
            batch->ReplaceEmitter(emitter, ParseParticleEmitterType(e.value));
        e.done = true;
        return;
    }
    if (e.Exact("Active")) {
        emitter->SetActive(e.Active(emitter->IsActive()));
        e.Answer(Text("%d", emitter->IsActive() ? 1 : 0));
        return;
    }
    if (e.Exact("New_Particle")) {
        // The emitter's list takes the new particle. If attaching fails, nothing else holds it, so
        // it is released here to avoid a leak. An unknown type name creates nothing.
        if (e.value && ParseParticleType(e.value) != 0)
            if (CParticle* p = CreateParticle(ParseParticleType(e.value)))
                if (!p->AttachToList(emitter->GetParticles()))
                    ReleaseParticle(p);
        e.done = true;
        return;
    }
    // Guards the unchecked cast below: the remaining names are fields and parts of the dynamic
    // emitter.
    if (emitter->GetType() != PARTICLE_EMITTER_DYNAMIC)
        return;
    auto* d = static_cast<CParticleEmitterDynamic*>(emitter);
    if (e.Exact("New_ParticleDistribution")) {
        if (e.value)
            d->SetDistribution(ParseParticleDistributionType(e.value));
        e.done = true;
    } else if (e.Exact("New_ParticleDirection")) {
        if (e.value)
            d->SetDirection(ParseParticleDirectionType(e.value));
        e.done = true;
    } else if (e.Exact("New_ParticleRandomize")) {
        if (e.value)
            d->AddRandomizer(ParseParticleRandomizeType(e.value));
        e.done = true;
    } else if (e.Exact("New_ParticleMotion")) {
        if (e.value)
            d->AddMotion(ParseParticleMotionType(e.value));
        e.done = true;
    }
    // A command that added a part is finished here; the value properties below are for other
    // names.
    if (e.done)
        return;
    if (e.Is("BirthRate")) {
        // An edit meets the particle file's check.
        if (e.value)
            d->BirthRate = d->BaseBirthRate = CParticleEmitterDynamic::BoundBirthValue(
                ReadFloat(e.value), "BirthRate", e.value, CParticleEmitterDynamic::kMaxFileBirthRate);
        // The value is hidden while the answer is made, so Float only formats the stored, bounded
        // rate. With it in place, Float would parse the raw text again and overwrite the bounded
        // number.
        const char* value = e.value;
        e.value = nullptr;
        e.Float("BirthRate", d->BirthRate);
        e.value = value;
        return;
    }
    // Each call compares the whole name, so "Life" and "LifeTime" do not collide, and at most one
    // of these fields changes per edit.
    e.Float("Life", d->Life);
    e.Float("LifeTime", d->LifeTime);
    e.Int("BirthMax", d->BirthMax);
    e.Int("ParticleLimit", d->ParticleLimit);
    e.Vec3("Gravity", d->Gravity);
    e.Bool("UpdateNext", d->UpdateNext);
    e.Bool("UpdateAfterBirth", d->UpdateAfterBirth);
    e.Bool("UpdateMotion", d->UpdateMotion);
    e.Bool("OrientationMotionAlign", d->OrientationMotionAlign);
    e.Float("AlphaFade", d->AlphaFade);
    e.Float("AlphaFadeInTime", d->AlphaFadeInTime);
    e.Float("AlphaFadeOutTime", d->AlphaFadeOutTime);
    e.Float("BirthFadeIn", d->BirthFadeIn);
    e.Float("BirthFadeOut", d->BirthFadeOut);
}

void EditDistribution(CParticleEmitterDynamic* emitter, CParticleDistribution* d, Edit& e) {
    if (e.Exact("ChangeClass")) {
        // The old distribution is handed over to be replaced, so d must not be used afterwards;
        // the return below ensures that.
        if (e.value)
            emitter->ReplaceDistribution(d, ParseParticleDistributionType(e.value));
        e.done = true;
        return;
    }
    if (e.Exact("Del")) {
        emitter->RemoveDistribution();
        e.done = true;
        return;
    }
    e.Vec3("Offset", d->Offset);
    if (auto* line = dynamic_cast<CParticleDistributionLine*>(d)) {
        // The editor's names for the line's ends differ from the file's PositionMin and
        // PositionMax, and from the generic table's InitPoint and EndPoint.
        e.Vec3("PointMin", line->PositionMin);
        e.Vec3("PointMax", line->PositionMax);
    }
    // Separate tests instead of an else chain, because a cilinder is also radial and must offer
    // both its radii and its lengths.
    if (auto* radial = dynamic_cast<CParticleDistributionRadial*>(d)) {
        e.Float("RadiusMin", radial->RadiusMin);
        e.Float("RadiusMax", radial->RadiusMax);
    }
    if (auto* cyl = dynamic_cast<CParticleDistributionCilinder*>(d)) {
        e.Float("LengthMin", cyl->LengthMin);
        e.Float("LengthMax", cyl->LengthMax);
    }
    if (auto* box = dynamic_cast<CParticleDistributionBox*>(d)) {
        e.Vec3("SizeMin", box->SizeMin);
        e.Vec3("SizeMax", box->SizeMax);
    }
}

void EditDirection(CParticleEmitterDynamic* emitter, CParticleDirection* d, Edit& e) {
    if (e.Exact("ChangeClass")) {
        if (e.value)
            emitter->ReplaceDirection(d, ParseParticleDirectionType(e.value));
        e.done = true;
        return;
    }
    if (e.Exact("Del")) {
        emitter->RemoveDirection();
        e.done = true;
        return;
    }
    // These kinds exclude one another. They share names but not formats: VelocityMin is "(x,y,z)"
    // for the vector kind and a single number for the random kind.
    if (auto* v = dynamic_cast<CParticleDirectionVector*>(d)) {
        e.Vec3("VelocityMin", v->VelocityMin);
        e.Vec3("VelocityMax", v->VelocityMax);
        e.Vec3("AccelerationMin", v->AccelerationMin);
        e.Vec3("AccelerationMax", v->AccelerationMax);
    } else if (auto* o = dynamic_cast<CParticleDirectionOffsetAlign*>(d)) {
        e.Float("VelocityMultiplierMin", o->VelocityMultiplierMin);
        e.Float("VelocityMultiplierMax", o->VelocityMultiplierMax);
        e.Float("AccelerationMultiplierMin", o->AccelerationMultiplierMin);
        e.Float("AccelerationMultiplierMax", o->AccelerationMultiplierMax);
    } else if (auto* r = dynamic_cast<CParticleDirectionRandom*>(d)) {
        e.Float("VelocityMin", r->VelocityMin);
        e.Float("VelocityMax", r->VelocityMax);
        e.Float("AccelerationMin", r->AccelerationMin);
        e.Float("AccelerationMax", r->AccelerationMax);
    }
}

// The randomizers' "Min" and "Max" are their ranges' two ends.
void EditRandomize(CParticleEmitterDynamic* emitter, CParticleRandomize* r, Edit& e) {
    if (e.Exact("ChangeClass")) {
        if (e.value)
            emitter->ReplaceRandomizer(r, ParseParticleRandomizeType(e.value));
        e.done = true;
        return;
    }
    if (e.Exact("Del")) {
        emitter->DeleteRandomizer(r);
        // The randomizer must not be read after its deletion, so this branch leaves before GetType
        // below.
        e.done = true;
        return;
    }
    const int type = r->GetType();
    // The casts are unchecked and rest on the type numbers: 1 to 8 must be float randomizers and
    // 10 an integer one. Type 18 goes through its parameter table instead.
    if (type >= 1 && type <= 8) {
        auto* f = static_cast<CParticleRandomizeFloat*>(r);
        e.Float("Min", f->InitRange);
        e.Float("Max", f->EndRange);
    } else if (type == 10) {
        auto* i = static_cast<CParticleRandomizeInteger*>(r);
        e.Int("Min", i->InitRange);
        e.Int("Max", i->EndRange);
    } else if (type == 18) {
        const char* const names[] = {"Orientation"};
        TableValue(e, r, names, 1);
    }
}

void EditMotion(CParticleEmitterDynamic* emitter, CParticleMotion* m, Edit& e) {
    if (e.Exact("ChangeClass")) {
        if (e.value)
            emitter->ReplaceMotion(m, ParseParticleMotionType(e.value));
        e.done = true;
        return;
    }
    if (e.Exact("Del")) {
        emitter->DeleteMotion(m);
        e.done = true;
        return;
    }
    // The properties offered per motion type. A name added here must also exist in that motion's
    // parameter table, or the edit finds no row, and a row holds at most four names.
    static const struct {
        int type;
        const char* names[4];
        int count;
    } kMotionNames[] = {
        {2, {"Vector"}, 1},
        {3, {"Bounce"}, 1},
        {4, {"Power", "Speed"}, 2},
        {6, {"Strength"}, 1},
        {7, {"MaxValue", "MinValue", "TimeToMinValue"}, 3},
        {8, {"MaxValue", "MinValue", "TimeToMinValue"}, 3},
        {9, {"MaxValue", "MinValue", "TimeToMinValue"}, 3},
        {12, {"Radius", "RadiusInc", "HeightInc", "Iterations"}, 4},
        {15, {"LifeDecay", "DistanceDecay"}, 2},
    };
    // Types without a row, such as 5, answer no property names here but can still be deleted or
    // replaced.
    for (const auto& row : kMotionNames)
        if (row.type == m->GetType())
            TableValue(e, m, row.names, row.count);
}

void EditParticle(CParticleEmitter* emitter, CParticle* p, bool seed, Edit& e) {
    if (e.Exact("Del")) {
        // The seed is not in the live list, so deleting it is refused quietly, and the name still
        // counts as handled.
        if (!seed)
            emitter->DeleteParticle(p);
        e.done = true;
        return;
    }
    // Replacing a live particle keeps the kind its emitter makes; the seed
    // has no place in the live list and is left alone.
    if (e.Exact("ChangeClass")) {
        e.done = true;
        return;
    }
    const int kind = p->GetType();
    // Guards the cast below, which expects every kind from PARTICLE_STATIC to PARTICLE_LEAF to
    // derive from the point particle. A kind added inside that range must do so too.
    if (kind < PARTICLE_STATIC || kind > PARTICLE_LEAF)
        return;
    auto* point = static_cast<CParticlePoint*>(p);
    e.Vec3("Position", point->Position);
    e.Color("Color", point->Color);
    e.Float("Size", point->Size);
    e.Vec2("Scale", point->Scale);
    e.Float("Rotation", point->Rotation);
    e.Vec3("Orientation", point->Orientation);
    e.Int("SpriteIndex", point->SpriteIndex);
    // The fields below belong to the dynamic class, so a static particle must stop before the
    // second cast.
    if (kind == PARTICLE_STATIC)
        return;
    auto* d = static_cast<CParticleDynamic*>(p);
    e.Float("Life", d->Life);
    e.Float("LifeTime", d->LifeTime);
    e.Float("SizeSpeed", d->SizeSpeed);
    e.Float("RotationSpeed", d->RotationSpeed);
    e.Float("LoopCounter", d->LoopCounter);
    e.Int("SpriteIndexMin", d->SpriteIndexMin);
    e.Int("SpriteIndexMax", d->SpriteIndexMax);
}

void SystemCommand(IParticleSystem& owner, CParticleSystem* system, Edit& e) {
    if (e.Exact("ResetDynamicEmitters")) {
        owner.ResetDynamicEmitters();
    } else if (e.Exact("New_Batch")) {
        system->AddBatch();
    } else if (e.Exact("New_Instance")) {
        // The new object's path is not answered; a caller finds it by listing the system again.
        system->AddInstance();
    } else if (e.Exact("Active") && e.value) {
        const int v = ReadInt(e.value);
        // Applied to each object's own state, so -1 inverts them one by one: an active batch with
        // an inactive renderer becomes an inactive batch with an active renderer. Other values
        // give the whole system one state.
        auto pick = [v](bool current) { return v == -1 ? !current : v != 0; };
        ForEach<CParticleBatch>(system->batches, [&](CParticleBatch* b) {
            b->SetActive(pick(b->IsActive()));
            ForEach<CParticleRender>(b->renderers, [&](CParticleRender* r) { r->SetActive(pick(r->IsActive())); });
            ForEach<CParticleEmitter>(b->emitters, [&](CParticleEmitter* m) { m->SetActive(pick(m->IsActive())); });
        });
    }
}

} // namespace

bool IParticleSystem::FindObjectByPath(lua_State* state, const char* path, void** object, void** parent) {
    if (!m_system)
        return false;
    // With a Lua state the call lists instead of searching: a table of path to listed text is left
    // on top of the stack, and path, object and parent are ignored. Without a system nothing is
    // pushed.
    if (state) {
        lua_newtable(state);
        Walk(m_system, [state](const std::string& p, const char* listed, const Entry&) {
            lua_pushlstring(state, p.data(), p.size());
            lua_pushstring(state, listed);
            // Takes the key and value off the stack and leaves the table on top for the next
            // object.
            lua_settable(state, -3);
            return false;
        });
        // False here does not mean failure; the result is the table on the stack.
        return false;
    }
    if (!path)
        return false;
    Entry e{};
    if (!FindEntry(m_system, path, &e))
        return false;
    // Both outputs are optional and are written only when the path was found.
    if (object)
        *object = e.object;
    if (parent)
        *parent = e.parent;
    return true;
}

bool IParticleSystem::EditValue(const char* path, const char* name, std::string* out, const char* value) {
    // Cleared before anything can fail, so an old text is not mistaken for an answer.
    if (out)
        out->clear();
    if (!m_system)
        return false;
    // File names in values resolve against this system's folder; the old
    // system being read comes back afterwards, so no stale one stays behind.
    struct Reading {
        CParticleSystem* previous = SystemBeingRead();
        ~Reading() { SystemBeingRead() = previous; }
    } reading;
    // Must come after the guard is built, because the guard saves the current system at that
    // moment. Its destructor restores it on every return below.
    SystemBeingRead() = m_system;
    // A null name becomes an empty text, since the string comparisons need a valid pointer.
    Edit e{name ? name : "", value, out};
    // No path means the system itself. True is returned even if the command is unknown.
    if (!path || !*path) {
        SystemCommand(*this, m_system, e);
        return true;
    }
    Entry entry{};
    // False means the path was not found. Once it is found the result is true, even when the
    // object does not know the name, and the answer then stays empty.
    if (!FindEntry(m_system, path, &entry))
        return false;
    if (e.Exact("Name")) {
        // The answer is the bare element name, for example "ParticleEmitter" without its position.
        e.Answer(entry.element);
        return true;
    }
    if (e.Exact("Class")) {
        const char* type = nullptr;
        // Each cast must name the pointer type Walk stored, because a void pointer carries no type
        // of its own. Ramps, batches and instances have no class name and leave the answer empty.
        switch (entry.kind) {
        case OBJ_RENDER: type = static_cast<CParticleRender*>(entry.object)->GetTypeName(); break;
        case OBJ_EMITTER: type = static_cast<CParticleEmitter*>(entry.object)->GetTypeName(); break;
        case OBJ_DISTRIBUTION: type = static_cast<CParticleDistribution*>(entry.object)->GetTypeName(); break;
        case OBJ_DIRECTION: type = static_cast<CParticleDirection*>(entry.object)->GetTypeName(); break;
        case OBJ_RANDOMIZE: type = static_cast<CParticleRandomize*>(entry.object)->GetTypeName(); break;
        case OBJ_MOTION: type = static_cast<CParticleMotion*>(entry.object)->GetTypeName(); break;
        case OBJ_SEED:
        case OBJ_PARTICLE: type = static_cast<CParticle*>(entry.object)->GetTypeName(); break;
        default: break;
        }
        if (type)
            e.Answer(type);
        return true;
    }
    // Null for objects outside an emitter and for the emitter's own entry, which does its own type
    // check in EditEmitter.
    auto* dyn = entry.emitter ? dynamic_cast<CParticleEmitterDynamic*>(entry.emitter) : nullptr;
    // The edit may destroy the object, so entry is not read again after this switch.
    switch (entry.kind) {
    case OBJ_INSTANCE: EditInstance(m_system, static_cast<CParticleInstance*>(entry.object), e); break;
    case OBJ_BATCH: EditBatch(m_system, static_cast<CParticleBatch*>(entry.object), e); break;
    case OBJ_RENDER: EditRender(m_system, entry.batch, static_cast<CParticleRender*>(entry.object), e); break;
    case OBJ_EMITTER: EditEmitter(entry.batch, static_cast<CParticleEmitter*>(entry.object), e); break;
    case OBJ_DISTRIBUTION:
        if (dyn)
            EditDistribution(dyn, static_cast<CParticleDistribution*>(entry.object), e);
        break;
    case OBJ_DIRECTION:
        if (dyn)
            EditDirection(dyn, static_cast<CParticleDirection*>(entry.object), e);
        break;
    case OBJ_RANDOMIZE:
        if (dyn)
            EditRandomize(dyn, static_cast<CParticleRandomize*>(entry.object), e);
        break;
    case OBJ_MOTION:
        if (dyn)
            EditMotion(dyn, static_cast<CParticleMotion*>(entry.object), e);
        break;
    case OBJ_SEED: EditParticle(entry.emitter, static_cast<CParticle*>(entry.object), true, e); break;
    case OBJ_PARTICLE: EditParticle(entry.emitter, static_cast<CParticle*>(entry.object), false, e); break;
    // A ramp answers Name above, but has no properties to edit here.
    case OBJ_RAMP: break;
    }
    return true;
}
