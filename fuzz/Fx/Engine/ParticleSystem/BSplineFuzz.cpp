// Fuzz target: a spline file read by BSpline::ParseFromXML and sampled.
#include "FuzzDataRoot.h"

#include "Fx/Engine/ParticleSystem/BSpline.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDataRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InFuzzFolder inside;
    if (!WriteFuzzFile("fuzz.spline.xml", data, size))
        return 0;
    BSpline* spline = BSpline::ParseFromXML("fuzz.spline.xml");
    if (spline)
        for (float t : {0.0f, 0.37f, 1.0f}) {
            V3D at;
            spline->Evaluate(&at, t);
        }
    delete spline;
    return 0;
}
