/*
 * Ages particles held in the shared list m_particles, sets their alpha from their age and deletes
 * the expired ones; the glass variant has its own update, which integrates motion in fixed steps
 * and blends between the last two. Emit gets a particle from the base emitter, copies the seed
 * into it if there is one, and runs the same ageing step that the point-list Update later applies
 * through UpdateParticle. A pointer returned by Emit is therefore good only until an update finds
 * the life used up. Bounds are rebuilt in m_bounds from the particles' points, with six zeros
 * standing for an empty box.
 */
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"

#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace PS {

namespace {

float Clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

// The order is shared with the field arrays in SetParameter and GetParameter and with the
// parameter indices 0 to 2, so all of them must change together.
const char* const kAlphaNames[3] = {"AlphaFade", "AlphaFadeInTime", "AlphaFadeOutTime"};

void CopyName(char* out, const char* text) {
    if (out)
        std::snprintf(out, PSI::IParticle::kParameterNameSize, "%s", text);
}

bool IsZeroBox(const ParticleBox& b) {
    return b.min.x == 0 && b.min.y == 0 && b.min.z == 0 && b.max.x == 0 && b.max.y == 0 && b.max.z == 0;
}

} // namespace

// Point list ----------------------------------------------------------------------

void CParticleEmitterPointList::AddToBox(ParticleBox& box, const V3D& p) {
    if (IsZeroBox(box)) {
        box.min = box.max = p;
        return;
    }
    box.min = V3D(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
    box.max = V3D(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
}

// Drops the result that AgeParticle gives, so p may already be deleted on return; Emit calls
// AgeParticle directly because it needs to know.
void CParticleEmitterPointList::UpdateParticle(float t, CParticlePointList* p) {
    AgeParticle(t, p);
}

bool CParticleEmitterPointList::AgeParticle(float t, CParticlePointList* p) {
    if (!p)
        return false;
    // A life span of 0 means the particle never expires; it is not aged and its alpha is left
    // alone.
    if (p->LifeTime == 0)
        return true;
    p->Life += t;
    // The comparison is strict: a particle exactly at its life span survives this step, and one
    // with a fade-out time then has alpha 0.
    if (p->LifeTime < p->Life) {
        DeleteParticle(p);
        return false;
    }
    if (!(AlphaFade > 0))
        return true;
    // The smaller ramp wins, so overlapping fades do not multiply. With AlphaFade 0.8, fade-in 1,
    // fade-out 2, LifeTime 10 and Life 9.5, in is 1, out is 0.5 / 2 = 0.25 and alpha becomes 0.2.
    // A ramp time of 0 turns that ramp off, which also avoids the division.
    const float in = AlphaFadeInTime > 0 ? Clamp01(p->Life / AlphaFadeInTime) : 1.0f;
    const float out = AlphaFadeOutTime > 0 ? Clamp01((p->LifeTime - p->Life) / AlphaFadeOutTime) : 1.0f;
    V4D c = p->GetColor();
    c.w = AlphaFade * std::min(in, out);
    p->SetColor(c);
    return true;
}

CParticlePointList* CParticleEmitterPointList::Emit(float t) {
    CParticle* made = NewParticle();
    if (!made)
        return nullptr;
    CParticlePointList* p = static_cast<CParticlePointList*>(made);
    if (m_seed)
        p->CopyFrom(*m_seed);
    // The first Update after birth only marks the particle started and adds no time, since the
    // birth step below has already aged it by t.
    p->SetStarted(false);
    // The step may retire the particle at once (a seed already past its life).
    return AgeParticle(t, p) ? p : nullptr;
}

void CParticleEmitterPointList::Update(float dt, bool computeBounds, bool) {
    const bool bounds = computeBounds && m_bounds;
    if (bounds)
        m_bounds->min = m_bounds->max = V3D(0, 0, 0);
    for (PtrList::Node* n = m_particles.First(); n;) {
        // Taken before the particle is aged, because ageing may delete it.
        PtrList::Node* next = n->next;
        CParticlePointList* p = static_cast<CParticlePointList*>(n->value);
        // The points are added before ageing, so a particle that expires in this update still
        // counts in the box.
        if (bounds)
            for (PtrList::Node* q = p->GetPoints().First(); q; q = q->next)
                AddToBox(*m_bounds, static_cast<const CParticlePointList_Point*>(q->value)->Position);
        if (p->IsStarted())
            UpdateParticle(dt, p);
        else
            p->SetStarted(true);
        n = next;
    }
}

void CParticleEmitterPointList::WriteXML(const char* name, XML::Writer& writer) {
    WriteElement(name, writer, true);
}

void CParticleEmitterPointList::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttributeFloat("AlphaFade", AlphaFade);
    writer.WriteAttributeFloat("AlphaFadeInTime", AlphaFadeInTime);
    writer.WriteAttributeFloat("AlphaFadeOutTime", AlphaFadeOutTime);
}

void CParticleEmitterPointList::ReadXML(XML::Element& element) {
    ReadElement(element, true);
}

void CParticleEmitterPointList::ReadAttributes(XML::Element& element) {
    AlphaFade = element.GetAttributeFloat("AlphaFade", nullptr, 0.0f);
    AlphaFadeInTime = element.GetAttributeFloat("AlphaFadeInTime", nullptr, 0.0f);
    AlphaFadeOutTime = element.GetAttributeFloat("AlphaFadeOutTime", nullptr, 0.0f);
}

void CParticleEmitterPointList::GetParameterInfo(int index, char* name, char* typeName) const {
    if (index < 0 || index >= 3)
        return;
    CopyName(name, kAlphaNames[index]);
    CopyName(typeName, "float");
}

void CParticleEmitterPointList::SetParameter(const char* name, const void* value) {
    if (!name || !value)
        return;
    float* fields[3] = {&AlphaFade, &AlphaFadeInTime, &AlphaFadeOutTime};
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(name, kAlphaNames[i]) == 0)
            std::memcpy(fields[i], value, sizeof(float));
}

void CParticleEmitterPointList::GetParameter(const char* name, void* value) const {
    if (!name || !value)
        return;
    const float* fields[3] = {&AlphaFade, &AlphaFadeInTime, &AlphaFadeOutTime};
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(name, kAlphaNames[i]) == 0)
            std::memcpy(value, fields[i], sizeof(float));
}

// Glass ------------------------------------------------------------------------------

void CParticleEmitterGlass::Update(float dt, bool, bool) {
    if (m_bounds)
        m_bounds->min = m_bounds->max = V3D(0, 0, 0);
    for (PtrList::Node* n = m_particles.First(); n;) {
        PtrList::Node* next = n->next;
        CParticleGlass* g = static_cast<CParticleGlass*>(n->value);
        n = next;
        // Shards without a life span are skipped entirely: they neither move nor fade, and only
        // the second loop refreshes their matrix.
        if (g->LifeTime == 0)
            continue;
        g->Life += dt;
        if (g->LifeTime < g->Life) {
            DeleteParticle(g);
            continue;
        }
        // StepTime is the time left until the next fixed step. With a step of 0.05, 0.01 left and
        // dt 0.03 it falls to -0.02, one step runs and 0.03 is left; a long frame runs several
        // steps.
        g->StepTime -= dt;
        // A step length that does not advance would never leave the loop.
        const float step = g->StepLength > 0 ? g->StepLength : 0.05f;
        while (g->StepTime <= 0) {
            // Must come before the Simulate test, whose continue returns to the loop condition: a
            // resting shard still uses up its time, and the loop ends.
            g->StepTime += step;
            // Copied even for a resting shard, so both ends of the blend become equal and it stays
            // still.
            g->PreviousPosition = g->CurrentPosition;
            g->PreviousRotation = g->CurrentRotation;
            if (!g->Simulate)
                continue;
            // Exact for the constant pull of the emitter's gravity: released
            // shards fall as they fly.
            const float half = 0.5f * step * step;
            // Position is moved before velocity, because the half term assumes the velocity at the
            // start of the step. From rest with gravity -10 and a step of 0.1, two steps give
            // -0.05 and then -0.2, the exact fall for 0.2 seconds.
            g->CurrentPosition.x += step * g->Velocity.x + half * Gravity.x;
            g->CurrentPosition.y += step * g->Velocity.y + half * Gravity.y;
            g->CurrentPosition.z += step * g->Velocity.z + half * Gravity.z;
            g->Velocity.x += step * Gravity.x;
            g->Velocity.y += step * Gravity.y;
            g->Velocity.z += step * Gravity.z;
            g->RotationAngles.x += step * g->AngularVelocity.x;
            g->RotationAngles.y += step * g->AngularVelocity.y;
            g->RotationAngles.z += step * g->AngularVelocity.z;
            // The rotation is rebuilt from the summed angles each step, not multiplied onto the
            // last quaternion, so rounding does not build up in it.
            EulerToQuaternion(&g->CurrentRotation, g->RotationAngles.x, g->RotationAngles.y, g->RotationAngles.z);
        }
        // The share of the current step already elapsed: 0.03 left of 0.05 gives 0.4. The drawn
        // pose thus trails the simulated one by up to one step.
        const float a = 1.0f - g->StepTime / step;
        const V3D& from = g->PreviousPosition;
        const V3D& to = g->CurrentPosition;
        g->Position = V3D(from.x + a * (to.x - from.x), from.y + a * (to.y - from.y), from.z + a * (to.z - from.z));
        QuaternionSlerp(&g->RotationQuaternionIPS, g->PreviousRotation, g->CurrentRotation, a);
        g->UpdateMatrix();
        // Stays 0 until half a second before the end, then rises to 1: with LifeTime 4, Life 3.75
        // gives 0.5. A shard with a shorter life starts partly faded.
        g->Fade = Clamp01((g->Life - (g->LifeTime - 0.5f)) * 2.0f);
    }
    // A second pass over the survivors, so the box holds no deleted shard and uses the poses just
    // computed; LocalToWorld follows the matrix update for that reason.
    for (PtrList::Node* n = m_particles.First(); n; n = n->next) {
        CParticleGlass* g = static_cast<CParticleGlass*>(n->value);
        g->UpdateMatrix();
        if (!m_bounds)
            continue;
        for (PtrList::Node* q = g->GetPoints().First(); q; q = q->next)
            AddToBox(*m_bounds, g->LocalToWorld(static_cast<const CParticlePointList_Point*>(q->value)->Position));
    }
}

void CParticleEmitterGlass::WriteAttributes(XML::Writer& writer) {
    CParticleEmitterPointList::WriteAttributes(writer);
    writer.WriteAttributeV3D("Gravity", Gravity.x, Gravity.y, Gravity.z);
}

void CParticleEmitterGlass::ReadAttributes(XML::Element& element) {
    CParticleEmitterPointList::ReadAttributes(element);
    const char* text = element.GetAttribute("Gravity", nullptr);
    // A missing or empty attribute keeps the gravity already set.
    if (text && *text)
        ParseV3D(&Gravity, text);
}

// A stored seed is skipped: the shards start from their construction values.
int CParticleEmitterGlass::AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) {
    const int added = CParticleEmitter::AddChildHandlers(table, count, capacity);
    int out = count;
    // Compacts the entries the base added in place; out never passes i, so no unread entry is
    // overwritten. With count 2, added 5 and one seed entry, 4 is returned and slot 4 is cleared.
    for (int i = count; i < added; ++i)
        if (std::strcmp(table[i].name, "ParticleSeed") != 0)
            table[out++] = table[i];
    for (int i = out; i < added; ++i)
        table[i] = XML::HandlerEntry{};
    return out;
}

void CParticleEmitterGlass::GetParameterInfo(int index, char* name, char* typeName) const {
    // Follows the three inherited parameters, which keep indices 0 to 2.
    if (index == 3) {
        CopyName(name, "Gravity");
        CopyName(typeName, "float");
        return;
    }
    CParticleEmitterPointList::GetParameterInfo(index, name, typeName);
}

void CParticleEmitterGlass::SetParameter(const char* name, const void* value) {
    if (name && value && std::strcmp(name, "Gravity") == 0) {
        float g;
        std::memcpy(&g, value, sizeof(g));
        // The parameter is a single float although the field is a vector: a write fills all three
        // components, and GetParameter reads back x.
        Gravity = V3D(g, g, g);
        return;
    }
    CParticleEmitterPointList::SetParameter(name, value);
}

void CParticleEmitterGlass::GetParameter(const char* name, void* value) const {
    if (name && value && std::strcmp(name, "Gravity") == 0) {
        std::memcpy(value, &Gravity.x, sizeof(float));
        return;
    }
    CParticleEmitterPointList::GetParameter(name, value);
}

} // namespace PS
