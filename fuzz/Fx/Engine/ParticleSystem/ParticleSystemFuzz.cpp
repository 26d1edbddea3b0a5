// Fuzz target: a particle-system file loaded through IParticleSystem, then
// switched on and off and unloaded.
#include "FuzzDataRoot.h"

#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDataRoot();
    ParticleSystem_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InFuzzFolder inside;
    if (!WriteFuzzFile("fuzz.ps.xml", data, size))
        return 0;
    IParticleSystem ps;
    if (ps.ParseFromXML("fuzz.ps.xml")) {
        ps.SetActive(true);
        ps.GetEmitterCount(-1);
        ps.SetActive(false);
    }
    return 0;
}
