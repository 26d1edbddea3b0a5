/*
 * Builds two emitters on the dynamic one. The super-dynamic emitter owns a template and a list of
 * child emitters: Update first moves each child's carrier particle, deletes the child if the
 * carrier has died or else updates it, and then Births adds new copies of the template. Rendering
 * and saving walk the same list, and loading adds to it through AddChildEmitter, as births do. The
 * leaf emitter replaces particle set-up to add flutter values, and narrows the parameter interface
 * to six names.
 */
#include "Fx/Engine/ParticleSystem/ParticleEmitterSuperDynamic.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace PS {

// Super-dynamic -------------------------------------------------------------------

CParticleEmitterSuperDynamic::CParticleEmitterSuperDynamic() {
    // The template is created here and owned until the destructor. It can be null, so its users
    // check it first.
    EmitterSeed = static_cast<CParticleEmitterDynamic*>(CreateParticleEmitter(PARTICLE_EMITTER_DYNAMIC));
}

CParticleEmitterSuperDynamic::~CParticleEmitterSuperDynamic() {
    DeleteParticleEmitter(EmitterSeed);
    EmitterSeed = nullptr;
    // The loop ends because DeleteChildEmitter unlinks the first node each time.
    while (ChildEmitters.First())
        DeleteChildEmitter(static_cast<CParticleEmitter*>(ChildEmitters.First()->value));
}

CParticleEmitterDynamic* CParticleEmitterSuperDynamic::GetChild(int index) const {
    if (index < 0 || index >= ChildEmitters.Count())
        return nullptr;
    return static_cast<CParticleEmitterDynamic*>(ChildEmitters.At(index));
}

// The new child belongs to the list once it is attached. The owner check catches a failed attach,
// after which nobody would hold the child, so it is deleted and null returned.
CParticleEmitterDynamic* CParticleEmitterSuperDynamic::AddChildEmitter() {
    CParticleEmitter* made = CreateParticleEmitter(GetChildEmitterType());
    if (!made)
        return nullptr;
    made->AttachToList(ChildEmitters);
    if (made->GetOwnerList() != &ChildEmitters) {
        DeleteParticleEmitter(made);
        return nullptr;
    }
    return static_cast<CParticleEmitterDynamic*>(made);
}

void CParticleEmitterSuperDynamic::DeleteChildEmitter(CParticleEmitter* child) {
    if (!child)
        return;
    // Unlinking comes before deletion, so the list does not keep a pointer to a dead child.
    child->DetachFromList(ChildEmitters);
    DeleteParticleEmitter(child);
}

// A zero, negative or NaN dt changes nothing. Births come last, so a newborn child gets its first
// update on the next call.
void CParticleEmitterSuperDynamic::Update(float dt, bool, bool) {
    if (!(dt > 0))
        return;
    for (PtrList::Node* node = ChildEmitters.First(); node;) {
        // The next node is fetched first because deleting the child takes the current node out of
        // the list.
        PtrList::Node* next = node->next;
        CParticleEmitterDynamic* child = static_cast<CParticleEmitterDynamic*>(node->value);
        // The carrier flies under this emitter's own settings and motions.
        if (!UpdateParticle(child->GetSeedParticle(), dt))
            DeleteChildEmitter(child);
        else
            child->Update(dt, true, true);
        node = next;
    }
    Births(dt);
}

// Turns elapsed time into whole births and carries the remainder over. At BirthRate 20 a birth
// takes 0.05; with 0.03 carried and dt 0.1 the sum is 0.13, so two children are due and 0.03 stays
// for the next call.
void CParticleEmitterSuperDynamic::Births(float dt) {
    if (!(BirthRate > 0)) // NaN included
        return;
    const float p = 1.0f / BirthRate;
    const float a = BirthTimeAccum + dt;
    BirthTimeAccum = a;
    // An infinite rate makes p zero, which would break the division below. When p > a no birth is
    // due yet, and the time stays in BirthTimeAccum.
    if (p <= 0 || p > a)
        return;
    const float due = std::trunc(a / p);
    // The cap is applied before the conversion, since a float too large for int has no defined
    // result.
    int n = due < 1.0e6f ? int(due) : 1000000;
    // A BirthMax of zero or less sets no limit. With BirthMax 10, BirthCount 8 and five births
    // due, n becomes 2. The sum is made in 64 bits so that it cannot overflow.
    if (BirthMax > 0 && BirthCount + int64_t(n) >= BirthMax)
        n = BirthMax - BirthCount;
    if (n < 1)
        return;
    // Count and time are charged before the child ceiling is applied, so births dropped below are
    // used up and not made up for later.
    BirthCount += n;
    BirthTimeAccum = a - p * float(n);
    // Every child is a whole emitter: the births past the ceiling are dropped.
    const int room = kMaxChildEmitters - ChildEmitters.Count();
    if (n > room) {
        if (!m_childCeilingLogged)
            DebugPrintf("PS: super-dynamic emitter holds %d child emitters; %d births dropped\n", kMaxChildEmitters,
                        n - (room > 0 ? room : 0));
        m_childCeilingLogged = true;
        // Room can be negative, because AddChildEmitter does not check the ceiling and a document
        // may load more children than it allows. With 1020 children and ten births due, four are
        // made and six dropped.
        n = room > 0 ? room : 0;
    }
    for (int i = 0; i < n; ++i) {
        CParticleEmitterDynamic* child = AddChildEmitter();
        if (!child)
            continue;
        if (EmitterSeed)
            child->CopyFrom(*EmitterSeed);
        CParticle* carrier = child->GetSeedParticle();
        const int t = carrier ? carrier->GetType() : 0;
        // The cast below holds for these two types only. With another carrier the child stays in
        // the list, but its carrier gets no set-up.
        if (t != PARTICLE_DYNAMIC && t != PARTICLE_LEAF)
            continue;
        CParticleDynamic* c = static_cast<CParticleDynamic*>(carrier);
        if (m_seed)
            c->CopyFrom(*m_seed);
        // Reset after the copy, so that a newborn does not take over the Life value of the seed
        // particle.
        c->Life = 0;
        // Without a distribution the carrier keeps the position and motion copied from the seed.
        if (!Distribution)
            continue;
        V3D b;
        Distribution->GeneratePosition(&b);
        c->SetPosition(b);
        if (Direction) {
            V3D v, acc;
            // Velocity is made first because the acceleration is generated from it.
            Direction->GenerateVelocity(&v, Distribution->Offset, b);
            Direction->GenerateAcceleration(&acc, Distribution->Offset, b, v);
            c->Velocity = v;
            c->Acceleration = acc;
        }
    }
}

void CParticleEmitterSuperDynamic::SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement) {
    if (!renderer)
        return;
    for (PtrList::Node* node = ChildEmitters.First(); node; node = node->next)
        renderer->Render(dt, static_cast<CParticleEmitter*>(node->value)->GetParticles(), placement);
}

// Live children are saved beside the template, so a document written in mid-run brings them back.
// The element names must match those in AddChildHandlers.
void CParticleEmitterSuperDynamic::WriteChildren(XML::Writer& writer) {
    CParticleEmitterDynamic::WriteChildren(writer);
    if (EmitterSeed)
        EmitterSeed->WriteXML("ParticleEmitterSeed", writer);
    for (PtrList::Node* node = ChildEmitters.First(); node; node = node->next)
        static_cast<CParticleEmitter*>(node->value)->WriteXML("ParticleEmitter", writer);
}

int CParticleEmitterSuperDynamic::ReadEmitterSeed(XML::Element& element, void* data) {
    CParticleEmitterSuperDynamic* e = static_cast<CParticleEmitterSuperDynamic*>(data);
    if (e->EmitterSeed) {
        e->EmitterSeed->ReadXML(element);
        return XML_STATUS_OK;
    }
    // With no template to fill, the children are parsed against an empty table, so nothing is
    // built from them.
    static const XML::HandlerEntry none[1] = {};
    return element.ParseChildren(none, nullptr);
}

int CParticleEmitterSuperDynamic::ReadChildEmitter(XML::Element& element, void* data) {
    CParticleEmitterSuperDynamic* e = static_cast<CParticleEmitterSuperDynamic*>(data);
    const char* typeName = element.GetAttribute("Type", "");
    // Every child is updated as a dynamic emitter carried by a dynamic particle.
    if (ParseParticleEmitterType(typeName) != e->GetChildEmitterType()) {
        DebugPrintf("PS: super-dynamic child emitter of type \"%s\" skipped\n", typeName);
        static const XML::HandlerEntry none[1] = {};
        return element.ParseChildren(none, nullptr);
    }
    CParticleEmitterDynamic* child = e->AddChildEmitter();
    if (!child) {
        static const XML::HandlerEntry none[1] = {};
        return element.ParseChildren(none, nullptr);
    }
    child->ReadXML(element);
    return XML_STATUS_OK;
}

int CParticleEmitterSuperDynamic::AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) {
    count = CParticleEmitterDynamic::AddChildHandlers(table, count, capacity);
    // Either both rows fit or neither is added; the returned count tells the caller where the next
    // row goes.
    if (count + 2 > capacity)
        return count;
    // The handlers are static, so this travels as their data pointer and is cast back to the same
    // type there.
    table[count++].Set("ParticleEmitterSeed", ReadEmitterSeed, this);
    table[count++].Set("ParticleEmitter", ReadChildEmitter, this);
    return count;
}

// Leaf -----------------------------------------------------------------------------

CParticleEmitterLeaf::CParticleEmitterLeaf() {
    SetParticleType(PARTICLE_LEAF);
}

// Sets up a newborn leaf in a fixed order: seed copy, flutter cleared, place and motion, fresh
// flutter, randomizers. Later steps overwrite earlier ones, so the randomizers have the last word.
// Only a null particle returns false.
bool CParticleEmitterLeaf::InitParticle(CParticle* particle, const M4D* birthMatrix) {
    if (!particle)
        return false;
    if (m_seed)
        particle->CopyFrom(*m_seed);
    const int t = particle->GetType();
    CParticleDynamic* d =
        (t == PARTICLE_DYNAMIC || t == PARTICLE_LEAF) ? static_cast<CParticleDynamic*>(particle) : nullptr;
    CParticleLeaf* leaf = t == PARTICLE_LEAF ? static_cast<CParticleLeaf*>(particle) : nullptr;
    if (leaf) {
        // The copy does not carry the flutter: a leaf without a birth place keeps none.
        leaf->Angle = leaf->AnglePhase = leaf->AngleRange = leaf->AngleSpeed = 0;
    }
    // Position, motion and flutter all depend on a distribution; without one, Direction is not
    // used either.
    if (Distribution && d) {
        V3D b;
        Distribution->GeneratePosition(&b);
        if (birthMatrix) {
            V3D at;
            M4DTransformPoint(&at, b, *birthMatrix);
            d->SetPosition(at);
            // StickyInfo receives the birth point as generated, before the matrix, along with the
            // emitter's velocity.
            if (d->StickyInfo) {
                d->StickyInfo->a = b;
                d->StickyInfo->b = EmitterVelocity;
            }
        } else {
            d->SetPosition(b);
        }
        if (Direction) {
            V3D v, acc;
            // The generators work on the untransformed point b; their results go through
            // birthMatrix afterwards, so position and motion end up in the same space.
            Direction->GenerateVelocity(&v, Distribution->Offset, b);
            Direction->GenerateAcceleration(&acc, Distribution->Offset, b, v);
            if (birthMatrix) {
                // V3D(v) passes a copy, so the input is not overwritten while the result is
                // written to v.
                M4DTransformVector(&v, V3D(v), *birthMatrix);
                M4DTransformVector(&acc, V3D(acc), *birthMatrix);
            }
            d->Velocity = v;
            d->Acceleration = acc;
        }
        if (leaf) {
            leaf->Angle = ParticleRandomRange(0, 3.1415927f);
            leaf->AnglePhase = ParticleRandomRange(0, 1);
            leaf->AngleRange = ParticleRandomRange(0.4f, 1.9f);
            // The lowest random bit picks the direction of swing. The speed's size stays within
            // 1.2 to 4.4, so no leaf is left nearly still: a draw of 2.0 with an even number gives
            // -2.0.
            const float sign = (ParticleRandomInt() & 1) ? 1.0f : -1.0f;
            leaf->AngleSpeed = ParticleRandomRange(1.2f, 4.4f) * sign;
        }
    }
    if (Randomizers)
        ForEach<CParticleRandomize>(*Randomizers, [&](CParticleRandomize* r) { r->InitParticle(particle); });
    return true;
}

// Index 0 gives the dynamic emitter's row 1 and index 5 its row 6; its row 0 cannot be reached
// from here.
void CParticleEmitterLeaf::GetParameterInfo(int index, char* name, char* typeName) const {
    // The dynamic emitter's rows 1 to 6 are the leaf emitter's six.
    if (index < 0 || index >= 6)
        return;
    CParticleEmitterDynamic::GetParameterInfo(index + 1, name, typeName);
}

namespace {
// Must list the same names that GetParameterInfo reports, or a listed parameter could not be set.
// A null name matches nothing.
bool IsLeafParameter(const char* name) {
    static const char* const kNames[6] = {"Gravity",  "BirthRate", "BirthTimeAccum",
                                          "BirthCount", "BirthMax", "ParticleLimit"};
    for (const char* n : kNames)
        if (name && std::strcmp(n, name) == 0)
            return true;
    return false;
}
} // namespace

// Names outside the six are dropped here, even if the dynamic emitter knows them.
void CParticleEmitterLeaf::SetParameter(const char* name, const void* value) {
    if (IsLeafParameter(name))
        CParticleEmitterDynamic::SetParameter(name, value);
}

void CParticleEmitterLeaf::GetParameter(const char* name, void* value) const {
    if (IsLeafParameter(name))
        CParticleEmitterDynamic::GetParameter(name, value);
}

} // namespace PS
