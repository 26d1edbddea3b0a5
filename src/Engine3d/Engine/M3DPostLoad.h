// What a text scene load does after its last field: node names and the
// model ini become node flags, the hierarchy is repaired and sorted parents
// first, transforms and animation become relative to parents, skins are
// bound, meshes collapsed or merged, unused nodes marked, node indices and
// animation masks assigned and level-of-detail scenes tied to their main
// scene. The passes read the load context of the reader (M3DLoad.h); their
// results are stored with the scene, so scenes read from a cache need none.
#pragma once

#include <cstdint>

class CEscena;
class CIniFile;
class CNodo3D;

// Bone names: "Bip ", "Bip_", "BipB" and "Bone" prefixes, or the patterns
// "Bo?[ _]*", "Bo?F[ _]*" and "BoF?[ _]*" (case-sensitive).
bool M3DIsBoneName(const char* name);
// Main nodes are never hidden by the unused-node marking: the "DR_", "DM_",
// "DC_", "DF_", "D_Cam-", "Actor_" and "Traffic_" prefixes (any case), or a
// non-zero "SuperNodes" or "MainNodes" entry of the ini.
bool M3DIsMainNode(const char* name, CIniFile* ini);

// Moves nodes so that each comes after its parent; the relative order of
// nodes already in place is kept.
void SortNodesParentsFirst(CEscena* scene);

// Every pass, in order, on the scene the reader has just built.
void RunM3DPostLoadPasses();
