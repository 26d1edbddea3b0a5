// Small scene descriptions shared by the tests, the fuzz seeds, the
// benchmarks and the writer's program.
#pragma once

#include "Engine3d/Engine/tools/M3DWriter.h"

#include <string>
#include <vector>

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
// A cloth banner: a cloth node and "DC_Dummy_Tela" that high above the origin.
Scene BannerModel(float dummyHeight);
// A level of rooms in a chain along +x, each 1000 long and a sector ("Room0",
// "Room1" …) with a floor, walls and crates; a small door portal joins each
// room to the next, on the +y side after even rooms and the -y side after
// odd ones, so a camera in one room looking along +x sees no door of it.
Scene SectorChain(int rooms);

} // namespace m3dw

namespace m3dw {

// The sample game's models and animations under a data folder: the fallback
// "Models/Unknown/Unknown.M3D", a prop with its ".INI" (level of detail and
// two alternative modules), its far level of detail and an animation, a
// camera rig with a composite holder, a cloth quad, and
// a skinned character with its ".INI", "Idle" and "Walk", and the sample
// level's map "Levels/Menu/Map/Map3D.m3d". The scene files are binary unless
// textScenes asks for the text encoding. Returns the data names written (""
// on a failed write).
std::vector<std::string> WriteSampleData(const std::string& dataFolder, bool textScenes = false);

} // namespace m3dw
