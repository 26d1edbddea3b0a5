// Scene files exported from the modelling tool (".M3D"), read into a CEscena.
//
// One format, two encodings chosen by the header: binary (variable-length
// integers, raw floats, length-prefixed texts) and text (one field a line),
// each optionally labelled. Files are Z-up and right-handed: every vector's
// second and third components are swapped on the way in, rotations become
// quaternions about the negated swapped axis, and triangles a, b, c are kept
// as a, c, b. The reader always gives a scene: a damaged file ends the read
// with a log line and the scene holds what came before the damage.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CEscena;

// The modelling tool's decomposition of an affine matrix (already converted
// to the engine's axes).
struct M3DTransformParts {
    V3D position;
    float sign = 1.0f;
    V4D rotation{0.0f, 0.0f, 0.0f, 1.0f};
    V4D stretchRotation{0.0f, 0.0f, 0.0f, 1.0f};
    V3D scale{1.0f, 1.0f, 1.0f};
};

// inverse stretch rotation · scale · stretch rotation · rotation · sign · translation
M4D ComposeTransformParts(const M3DTransformParts& parts);
// The same without rotation and translation: what a node cannot hold.
M4D ComposeStretchMatrix(const M3DTransformParts& parts);
// A file's axis-angle rotation as an engine quaternion.
V4D M3DQuaternionFromFile(float x, float y, float z, float angle);

// Decodes one binary integer; the bytes used (1 to 5), 0 when the bytes end
// first or a sixth byte would be needed.
int M3DDecodeInt(const uint8_t* bytes, size_t size, int32_t* value);

// Parses the text float at text (no leading blanks) exactly as strtof would
// round it; the end of the number, or text itself when none starts there.
const char* M3DParseTextFloat(const char* text, float* value);

CEscena* LoadM3DScene(const char* path);

// Load modes, set by the model manager around a load: the model whose
// animation the file is, or the main scene whose level of detail it is.
void SetM3DAnimationModelScene(CEscena* scene);
CEscena* GetM3DAnimationModelScene();
void SetM3DMainLodScene(CEscena* scene);
CEscena* GetM3DMainLodScene();

// Surface names of materials are looked up through the physics layer, which
// sits above this one; without a lookup every name is unknown.
typedef int (*M3DSurfaceLookup)(const char* name);
void SetM3DSurfaceLookup(M3DSurfaceLookup lookup);
M3DSurfaceLookup GetM3DSurfaceLookup();

struct M3DVars {
    int CM3_UseScenes = 1;
    int CM3_CheckTime = 1;
    int SM3_UseScenes = 1;
    int SM3_CheckTime = 1;
    int OptimizeNodes = 7;
    int ShowNodesTree = 0;
    int WriteEnvFiles = 0;
    int WriteDebugM3D = 0;
    std::string SharedTexuresPath = "2D/Textures/Shared/";
    int RT_Terrain = 1;
    int EngineDebugLevel = 0;
    int ShowDebugStrings = 0;
    int ShowWarnStrings = 0;
};
M3DVars& GetM3DVars();

// Hard limits of one file; anything beyond them is refused with a log line.
enum {
    M3D_MAX_MATERIAL_TABLE = 512,
    M3D_MAX_SCENE_MATERIALS = 256,
    M3D_MAX_MATERIAL_DEPTH = 8,
    M3D_MAX_FRAMES = 65535,
    M3D_MAX_BONES_PER_VERTEX = 3,
};
