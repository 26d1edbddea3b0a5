// Small scene descriptions shared by the tests, the fuzz seeds, the
// benchmarks and the writer's program.
#pragma once

#include "Engine3d/Engine/tools/M3DWriter.h"

namespace m3dw {

// A textured box under a group, a camera, a spot light, a portal and a
// multi-material with sub-materials.
Scene SampleModel();
// Two skinned quads on a three-bone chain with two mapping channels.
Scene SampleSkinned();
// An animation of the sample model's nodes over frames first..last.
Scene SampleAnimation(int first, int last);
// A model of about the given size in bytes of text: many meshes.
Scene SampleLarge(size_t approximateBytes);

} // namespace m3dw
