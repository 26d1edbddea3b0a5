// Sample scene descriptions made in code, deterministic.
#include "Engine3d/Engine/tools/M3DSamples.h"

#include <cmath>

namespace m3dw {

namespace {

// Builds whole scenes in memory from constants and loop counters, so equal arguments give equal
// scenes. BoxMesh and TexturedMaterial supply the shared parts. SampleAnimation starts from
// SampleModel's objects and finds the ones to animate by the names and kinds set there, so those
// strings must be changed in both places. Objects also refer to each other by name, as parents,
// bones and portal sides.
Mesh BoxMesh(float half, int material) {
    Mesh m;
    m.material = material;
    // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is (+half, -half, +half), and the quad table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
    // Each row goes round one side in ring order, so a cut from its first to its third corner
    // gives two triangles that cover it. Row q pairs with normals[q]: corners 0, 1, 3, 2 all lack
    // bit 2, so they lie at z = -half and face (0, 0, -1).
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < 6; ++q) {
        m.faces.push_back({quads[q][0], quads[q][1], quads[q][2], q % 2});
        m.faces.push_back({quads[q][0], quads[q][2], quads[q][3], q % 2});
        m.uvFaces.push_back({0, 1, 2});
        m.uvFaces.push_back({0, 2, 3});
        m.normals.push_back({normals[q], normals[q], normals[q]});
        m.normals.push_back({normals[q], normals[q], normals[q]});
    }
    return m;
}

Material TexturedMaterial(const std::string& name, const std::string& bitmap) {
    Material m;
    m.name = name;
    Map d;
    d.bitmap = bitmap;
    m.maps.push_back(d);
    return m;
}

} // namespace

Scene SampleModel() {
    Scene s;
    s.sceneName = "sample.max";
    s.ambient = {0.2f, 0.2f, 0.2f};
    s.background = {0.1f, 0.2f, 0.3f};
    s.materials.push_back(TexturedMaterial("Crate", "C:\\art\\crate.tga"));
    Material multi;
    multi.name = "Multi";
    multi.materialClass = "Multi/Sub-Object";
    multi.subMaterials.push_back(TexturedMaterial("Side A", "sideA.tga"));
    multi.subMaterials.push_back(TexturedMaterial("Side B (+alpha_test)", "$sideB.tga"));
    s.materials.push_back(multi);

    Object root;
    root.name = "DC_Root";
    s.objects.push_back(root);

    Object box;
    box.name = "Box";
    box.parent = "DC_Root";
    box.kind = "Geometria";
    box.pivot.position = {0, 0, 10};
    box.mesh = BoxMesh(5, 1);
    box.propLines = {"[Physics]", "Mass=10"};
    s.objects.push_back(box);

    Object lid;
    lid.name = "Lid(+collide)";
    lid.parent = "Box";
    lid.kind = "Geometria";
    lid.pivot.position = {0, 0, 16};
    lid.pivot.rotation = {0, 0, 1, 0.5f};
    lid.mesh = BoxMesh(2, 0);
    s.objects.push_back(lid);

    Object cam;
    cam.name = "Camera01";
    cam.parent = "DC_Root";
    cam.kind = "Camara";
    cam.pivot.position = {0, -50, 20};
    cam.camera.clip = true;
    cam.camera.nearClip = 2;
    cam.camera.farClip = 5000;
    s.objects.push_back(cam);

    Object light;
    light.name = "Spot01 (mult=150)";
    light.parent = "DC_Root";
    light.kind = "Luz";
    light.pivot.position = {10, 10, 40};
    light.light.kind = "spot";
    light.light.colour = {1, 0.5f, 0.25f};
    light.light.attenuation = true;
    light.light.attStart = 10;
    light.light.attEnd = 100;
    s.objects.push_back(light);

    Object portal;
    portal.name = "Portal01";
    portal.parent = "DC_Root";
    portal.kind = "Portal";
    portal.portal.width = 4;
    portal.portal.height = 3;
    portal.portal.side1 = "Box";
    portal.portal.side2 = "Lid(+collide)";
    s.objects.push_back(portal);
    return s;
}

Scene SampleSkinned() {
    Scene s;
    s.sceneName = "skinned.max";
    s.materials.push_back(TexturedMaterial("Skin", "skin.tga"));
    const char* bones[3] = {"Bip01", "Bip01 Spine", "Bip01 Head"};
    for (int b = 0; b < 3; ++b) {
        Object o;
        o.name = bones[b];
        // Each later bone hangs from the entry before it, which makes a single chain.
        o.parent = b == 0 ? "_raiz_escena" : bones[b - 1];
        o.pivot.position = {0, 0, float(b * 10)};
        s.objects.push_back(o);
    }
    Object body;
    body.name = "Body";
    body.kind = "Geometria";
    Mesh& m = body.mesh;
    m.physique = true;
    for (int i = 0; i < 6; ++i) {
        // Two columns by three rows: vertex 3 has i % 2 = 1 and i / 2 = 1, so it lands at (2, 0,
        // 10).
        m.vertices.push_back({float(i % 2) * 4 - 2, 0, float(i / 2) * 10});
        // The rows use one, three and two influences, and each vertex's weights add up to 1, as in
        // 0.5 + 0.495 + 0.005.
        std::vector<Influence> w;
        if (i < 2)
            w = {{"Bip01", 1.0f}};
        else if (i < 4)
            w = {{"Bip01", 0.5f}, {"Bip01 Spine", 0.495f}, {"Bip01 Head", 0.005f}};
        else
            w = {{"Bip01 Head", 0.7f}, {"Bip01 Spine", 0.3f}};
        m.weights.push_back(w);
    }
    m.faces = {{0, 1, 3, 0}, {0, 3, 2, 0}, {2, 3, 5, 0}, {2, 5, 4, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Both quads reuse the same four coordinates: the upper one starts at vertex 2, so its vertex
    // 5 takes coordinate 3.
    m.uvFaces = {{0, 1, 3}, {0, 3, 2}, {0, 1, 3}, {0, 3, 2}};
    Channel c10;
    c10.number = 10;
    c10.values = {{1, 0, 0}, {0, 1, 0}};
    c10.faces = {{0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}};
    // This channel has a value but no faces; WriteMesh writes just the number and count for
    // channel 3.
    Channel c3;
    c3.number = 3;
    c3.values = {{0, 0, 0}};
    m.channels = {c10, c3};
    for (size_t f = 0; f < m.faces.size(); ++f)
        m.normals.push_back({Vec3{0, -1, 0}, Vec3{0, -1, 0}, Vec3{0, -1, 0}});
    s.objects.push_back(body);
    return s;
}

// Needs last >= first, because the lid's first visibility value is set whatever the count. Both
// ends are included: 0 to 10 gives 11 frames.
Scene SampleAnimation(int first, int last) {
    Scene s = SampleModel();
    s.model = false;
    s.animation = true;
    s.firstFrame = first;
    s.lastFrame = last;
    s.materials.clear();
    int frames = last - first + 1;
    for (Object& o : s.objects) {
        // Has to run before the edits below, since it overwrites all fifteen transform tracks with
        // the pivot's values.
        SetStaticTracks(&o, frames);
        if (o.name == "Lid(+collide)") {
            // Track 7 is the last rotation component in SetStaticTracks's order. A ramp from 0
            // replaces the constant 0.5, reaching 0.3 at f = 3.
            for (int f = 0; f < frames; ++f)
                o.transform[7].values[size_t(f)] = 0.1f * float(f);
            o.visibility.present = true;
            o.visibility.values.assign(size_t(frames), 1.0f);
            o.visibility.values[0] = 0.5f;
        }
        // Track 2 is the z position. It starts at the pivot's own 10 and rises by 1 a frame, with
        // f counted from 0 whatever first is.
        if (o.name == "Box")
            for (int f = 0; f < frames; ++f)
                o.transform[2].values[size_t(f)] = 10.0f + float(f);
        if (o.kind == "Camara") {
            o.fov.present = true;
            o.fov.values.assign(size_t(frames), 0.8f);
        }
        if (o.kind == "Luz") {
            for (IntTrack& t : o.lightColour) {
                t.present = true;
                t.values.assign(size_t(frames), 200);
            }
            o.lightIntensity.present = true;
            o.lightIntensity.values.assign(size_t(frames), 1.0f);
        }
    }
    return s;
}

Scene SampleLarge(size_t approximateBytes) {
    Scene s;
    s.materials.push_back(TexturedMaterial("Rock", "rock.tga"));
    // one box mesh is about 1.35 KB of labelled text
    size_t count = approximateBytes / 1350 + 1;
    // The count is rounded down and then raised by one, so it is at least 1: 10000 bytes give 7 +
    // 1 = 8 boxes.
    for (size_t i = 0; i < count; ++i) {
        Object o;
        o.name = "Rock" + std::to_string(i);
        o.kind = "Geometria";
        // A hundred boxes to a row, 3 apart: box 205 sits at (15, 6, 0).
        o.pivot.position = {float(i % 100) * 3, float(i / 100) * 3, 0};
        o.mesh = BoxMesh(1.0f + float(i % 7) * 0.25f, 0);
        s.objects.push_back(o);
    }
    return s;
}

} // namespace m3dw
