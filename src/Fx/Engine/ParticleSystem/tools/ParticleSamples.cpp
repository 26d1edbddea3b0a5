#include "Fx/Engine/ParticleSystem/tools/ParticleSamples.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <cstdio>
#include <sys/stat.h>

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

// The fallback for a missing file: one magenta sprite, plainly out of place.
PS::CParticleSystem* Unknown() {
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* b = s->AddBatch();
    PS::CParticleEmitter* e = b->AddEmitterOfType(PS::PARTICLE_EMITTER_STATIC);
    if (e)
        AddSprite(e, V3D(0, 0, 0), V4D(1, 0, 1, 1), 50);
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
    PS::CParticleEmitter* e = b->AddEmitterOfType(PS::PARTICLE_EMITTER_CORONA);
    if (e) {
        PS::CParticleEmitterCorona* corona = static_cast<PS::CParticleEmitterCorona*>(e);
        corona->SetOcclusionQuery(true);
        corona->OcclusionScreenSize = 0.03f;
        corona->Alpha = 0.8f;
        AddSprite(corona, V3D(0, 0, 0), V4D(1, 0.9f, 0.6f, 0.8f), 90);
    }
    return s;
}

bool MakeFolders(const std::string& folder, const std::string& path) {
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir((folder + "/" + path.substr(0, at)).c_str(), 0755);
    return true;
}

} // namespace

const std::vector<ParticleSample>& ParticleSamples() {
    static const std::vector<ParticleSample> samples = {
        {"FX/Unknown/Unknown.ps.xml", Unknown},
        {"FX/Lantern/Lantern.ps.xml", Lantern},
    };
    return samples;
}

std::string ParticleSampleText(const ParticleSample& sample) {
    PS::CParticleSystem* s = sample.build();
    TextOutput out;
    PS::WriteParticleSystemDocument(s, out);
    delete s;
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
    if (!started)
        ParticleSystem_CleanUp();
    return failed;
}
