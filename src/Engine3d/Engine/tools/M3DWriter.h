// Our own writer of ".M3D" scene files.
//
// It takes a scene described in the file's own terms (Z-up, right-handed,
// rotations as axis and angle, triangles a, b, c) and writes the exact field
// sequence the reader expects, in the binary or the text encoding, labelled
// or not, at any format version (fields behind a version gate are left out
// as an old exporter would). Tests, fuzz seeds and the sample content are
// made with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace m3dw {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Tri = std::array<int, 3>;

struct Parts {
    Vec3 position{0, 0, 0};
    float sign = 1;
    Vec4 rotation{0, 0, 1, 0}; // axis x, y, z, angle
    Vec4 stretchRotation{0, 0, 1, 0};
    Vec3 scale{1, 1, 1};
};

// One value per frame; equal neighbours are written as constant runs.
struct Track {
    bool present = false;
    std::vector<float> values;
};
struct IntTrack {
    bool present = false;
    std::vector<int> values;
};

struct Map {
    std::string mapClass = "diffuse"; // "nulo", "diffuse", "opacity", "NormalMap" …
    std::string name = "Map #1";
    std::string type = "Bitmap";
    float amount = 1;
    std::string bitmap;
    bool tileU = true, tileV = true, mirrorU = false, mirrorV = false;
    bool uvGen = false;
    std::string uvType = "UVW";
    float offsetU = 0, offsetV = 0, scaleU = 1, scaleV = 1, angle = 0;
    bool invert = false;
    std::string filter = "si";
    std::vector<Map> subMaps;
};

struct ExtendedEntry {
    std::string key;      // "ShaderType", "ShaderPreset", "SurfaceType", "Texture1", "HeightMap" …
    std::string typeName; // for the three "Type:" keys
    Map map;              // for the map keys
};

struct Material {
    bool valid = true;
    std::string name = "Material";
    std::string materialClass = "Standard";
    Vec3 ambient{0.5f, 0.5f, 0.5f}, diffuse{0.8f, 0.8f, 0.8f}, specular{0, 0, 0};
    float shine = 0.1f, shineStrength = 0;
    float transparency = 0;
    std::string shading = "Blinn";
    float selfIllum = 0;
    bool twoSided = false, faceMap = false;
    std::string transparencyType = "Filter";
    std::vector<Map> maps;
    std::vector<ExtendedEntry> extended; // written for the extended class only
    std::vector<Material> subMaterials;
};

struct Influence {
    std::string bone;
    float weight;
};

struct Channel {
    int number = 10; // mapping channel; only 2, 10, 11 and 12 carry data
    std::vector<Vec3> values;
    std::vector<Tri> faces; // one per face, a, b, c
};

struct Mesh {
    std::string geomType = "Malla";
    Parts local;
    int material = 0;
    std::vector<Vec3> vertices;
    bool physique = false;
    std::vector<std::vector<Influence>> weights; // per vertex; empty lists are left out
    std::vector<std::array<int, 4>> faces;       // a, b, c, sub-material id
    std::vector<std::array<float, 2>> uvs;
    std::vector<Tri> uvFaces;
    std::vector<Channel> channels;
    Channel vertexColors;                     // number unused; no values: none
    std::vector<std::array<Vec3, 3>> normals; // per face, corners a, b, c
};

struct Camera {
    std::string target;
    float fov = 0.785398f;
    bool clip = false;
    float nearClip = 1, farClip = 1000;
    float rangeNear = 0, rangeFar = 1000;
    float targetDistance = 100;
};

struct Light {
    std::string kind = "omni";
    std::string target;
    std::string shadow = "Off";
    bool active = true;
    Vec3 colour{1, 1, 1};
    float intensity = 1;
    float hotspot = 43, falloff = 45;
    bool attenuation = false;
    float attStart = 0, attEnd = 0;
    int boxLight = 1;
    bool useBox = true;
    Vec3 boxSize{1, 1, 1};
    bool useProj = false;
    int projId = 0;
};

struct Portal {
    int version = 1;
    float width = 1, height = 1;
    std::string side1, side2;
};

struct VertexAnimation {
    Parts local;
    std::vector<std::array<Track, 3>> vertices;
};

struct Object {
    std::string name;
    std::string parent = "_raiz_escena";
    bool exported = true;
    bool group = false, selected = false, hidden = false, inheritVis = true;
    bool castShadows = true, rcvShadows = true, renderable = true, boxMode = false;
    std::vector<std::string> propLines;
    std::string kind = "Dummy"; // "Geometria", "Camara", "Luz", "Portal", "Objetivo", "Dummy" …
    Parts pivot;
    float visible = 1;
    Mesh mesh;
    Camera camera;
    Light light;
    Portal portal;
    // animation: position x, y, z, sign, rotation x, y, z, angle, stretch
    // rotation x, y, z, angle, scale x, y, z (file axes)
    std::array<Track, 15> transform;
    Track visibility;
    std::array<Track, 8> user;
    Track fov;
    std::array<IntTrack, 3> lightColour;
    Track lightIntensity;
    bool hasVertexAnimation = false;
    VertexAnimation vertexAnimation;
};

struct Scene {
    int version = 17;
    std::string format = "M3D";
    std::string generator = "m3dwriter";
    std::string date = "2026-01-01";
    std::string time = "00:00";
    std::string sceneName = "scene.max";
    bool model = true;
    int frame = 0;
    bool animation = false;
    int firstFrame = 0, lastFrame = 0, fps = 25;
    Vec3 ambient{0, 0, 0};
    std::array<IntTrack, 3> ambientTracks;
    bool envMap = false;
    Vec3 background{0, 0, 0};
    std::array<IntTrack, 3> backgroundTracks;
    std::vector<Material> materials;
    std::vector<Object> objects;
    std::string closing = "Fin";
};

struct Options {
    bool binary = true;
    bool labelled = false;
    // header kind for text files ("TXT" unless a test wants another)
    std::string textKind = "TXT";
};

std::string Write(const Scene& scene, const Options& options);
bool WriteFile(const Scene& scene, const Options& options, const std::string& path);

// The binary integer encoding.
std::string EncodeInt(int32_t value);

// Fills every transform track of an object with its pivot parts over frames.
void SetStaticTracks(Object* object, int frames);

} // namespace m3dw
