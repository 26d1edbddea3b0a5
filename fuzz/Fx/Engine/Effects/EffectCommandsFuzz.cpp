// Fuzz target: every effect type the factory builds, begun from arbitrary
// texts and sent arbitrary commands and queries. The input's lines are: the
// pool's init text, the begin text, then commands ('?' first: a query), with
// a world step after each. A small particle file "fx.ps.xml" is at hand for
// init texts that name it.
#include "FuzzDataRoot.h"

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
const char kSystem[] =
    "<ParticleSystem><ParticleBatch><ParticleEmitter Type=\"PARTICLE_EMITTER_DYNAMIC\" BirthRate=\"20\">"
    "</ParticleEmitter></ParticleBatch></ParticleSystem>";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDataRoot();
    ParticleSystem_Init();
    RegisterEffectTypes();
    InFuzzFolder inside;
    WriteFuzzFile("fx.ps.xml", reinterpret_cast<const uint8_t*>(kSystem), sizeof(kSystem) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    InFuzzFolder inside;
    std::vector<std::string> lines(1);
    for (size_t i = 1; i < size && lines.size() < 40; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i])
            lines.back() += char(data[i]);
    }
    while (lines.size() < 2)
        lines.emplace_back();
    const int type = 1 + data[0] % Effects::kEffectTypeCount;
    Effects::CEffectBase* effect = Effects::CreateEffectByType(type);
    if (!effect)
        return 0;
    Effects::CEffectPool pool;
    pool.type = type;
    pool.Name = "Fuzz";
    pool.InitText = lines[0];
    effect->Pool = &pool;
    if (effect->Init()) {
        effect->Begin(lines[1].c_str());
        char answer[256];
        for (size_t i = 2; i < lines.size(); ++i) {
            if (!lines[i].empty() && lines[i][0] == '?')
                effect->GetParam(lines[i].c_str() + 1, answer);
            else
                effect->SetParam(lines[i].c_str());
            effect->Step(0.05f);
        }
        effect->End();
        effect->Release();
    }
    delete effect;
    return 0;
}
