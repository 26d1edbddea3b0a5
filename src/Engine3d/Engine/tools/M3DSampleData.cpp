// The sample game's model files, made from fixed descriptions: running the
// writer again gives the same bytes.
#include "Engine3d/Engine/tools/M3DSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace m3dw {

namespace {

// A box standing on its pivot, its faces wound as their normals point
// (outwards, as a quad's are): seen from outside where the G-buffer culls.
Mesh Box(float sx, float sy, float sz, int material) {
    Mesh m;
    m.material = material;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? sx : -sx, (i & 2) ? sy : -sy, (i & 4) ? sz : 0.0f});
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < 6; ++q) {
        m.faces.push_back({quads[q][0], quads[q][2], quads[q][1], 0});
        m.faces.push_back({quads[q][0], quads[q][3], quads[q][2], 0});
        m.uvFaces.push_back({0, 2, 1});
        m.uvFaces.push_back({0, 3, 2});
        m.normals.push_back({normals[q], normals[q], normals[q]});
        m.normals.push_back({normals[q], normals[q], normals[q]});
    }
    return m;
}

Material Textured(const std::string& name, const std::string& bitmap) {
    Material m;
    m.name = name;
    Map d;
    d.bitmap = bitmap;
    m.maps.push_back(d);
    return m;
}

Object Node(const std::string& name, const std::string& parent, Vec3 position) {
    Object o;
    o.name = name;
    o.parent = parent;
    o.pivot.position = position;
    return o;
}

// White vertex colours on every mesh of a figure that has none: without them
// the colour channel is black, and the G-buffer's surface colour is the
// picture times it.
Scene WhiteVertexColours(Scene s) {
    for (Object& o : s.objects) {
        Mesh& m = o.mesh;
        if (m.vertices.empty() || !m.vertexColors.values.empty())
            continue;
        m.vertexColors.values.assign(m.vertices.size(), Vec3{1, 1, 1});
        for (const auto& f : m.faces)
            m.vertexColors.faces.push_back({f[0], f[1], f[2]});
    }
    return s;
}

// An animation file of a model: every node of the model (so it binds as a
// node animation), static unless move() changes its tracks.
template <class Move> Scene AnimationOf(const Scene& model, int frames, Move move) {
    Scene a;
    a.sceneName = model.sceneName;
    a.model = false;
    a.animation = true;
    a.firstFrame = 0;
    a.lastFrame = frames - 1;
    a.fps = 25;
    for (const Object& m : model.objects) {
        Object o = m;
        o.mesh = Mesh();
        SetStaticTracks(&o, frames);
        move(&o);
        a.objects.push_back(o);
    }
    return a;
}

Scene UnknownModel() {
    Scene s;
    s.sceneName = "unknown.max";
    s.materials = {Textured("Unknown", "rgb_chkbrd.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object box = Node("Unknown", "DC_Root", {0, 0, 0});
    box.kind = "Geometria";
    box.mesh = Box(25, 25, 50, 0);
    s.objects.push_back(box);
    return WhiteVertexColours(s);
}

// A sky: a large box around the camera, its faces seen from inside.
Scene SkyModel(const std::string& bitmap) {
    Scene s;
    s.sceneName = "sky.max";
    // Glowing: the sky is drawn in the self-illuminated part of the scene pass only.
    s.materials = {Textured("Sky(+glow)", bitmap)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object dome = Node("Dome", "DC_Root", {0, 0, 0});
    dome.kind = "Geometria";
    dome.mesh = Box(4000, 4000, 4000, 0);
    for (auto& f : dome.mesh.faces)
        std::swap(f[1], f[2]);
    for (auto& f : dome.mesh.uvFaces)
        std::swap(f[1], f[2]);
    s.objects.push_back(dome);
    // The picture shows as it is.
    return WhiteVertexColours(s);
}

Scene ChestModel() {
    Scene s;
    s.sceneName = "chest.max";
    s.ambient = {0.2f, 0.2f, 0.2f};
    // A clasp on the lid's front glows: a standard material in the glow pass
    // with a glow map, which the model's glow effect scales.
    Material claspGlow = Textured("ClaspGlow(+glow)", "rgb_grey.tga");
    claspGlow.materialClass = "VAV_Material";
    claspGlow.extended = {{"ShaderType", "Standard", {}}};
    Map glowMap;
    glowMap.mapClass = "selfillum";
    glowMap.name = "Map #2";
    glowMap.bitmap = "rgb_ground.tga";
    claspGlow.maps.push_back(glowMap);
    s.materials = {Textured("Wood", "rgb_ground.tga"), Textured("Iron", "rgb_grey.tga"), claspGlow};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object body = Node("Body", "DC_Root", {0, 0, 0});
    body.kind = "Geometria";
    body.mesh = Box(40, 25, 30, 0);
    s.objects.push_back(body);
    Object lid = Node("Lid", "Body", {0, 25, 30});
    lid.kind = "Geometria";
    lid.mesh = Box(40, 25, 8, 0);
    for (auto& v : lid.mesh.vertices)
        v[1] -= 25;
    s.objects.push_back(lid);
    Object lock = Node("Lock", "Lid", {0, -26, 32});
    lock.kind = "Geometria";
    lock.mesh = Box(5, 2, 6, 1);
    s.objects.push_back(lock);
    Object collide = Node("Hull(+collide)", "DC_Root", {0, 0, 0});
    collide.kind = "Geometria";
    collide.renderable = false;
    collide.mesh = Box(42, 27, 40, 0);
    s.objects.push_back(collide);
    Object cam = Node("DC_Camera", "DC_Root", {0, -200, 120});
    cam.kind = "Camara";
    cam.pivot.rotation = {1, 0, 0, 1.2f};
    s.objects.push_back(cam);
    Object light = Node("Glow", "DC_Root", {0, 0, 80});
    light.kind = "Luz";
    light.light.colour = {1.0f, 0.8f, 0.5f};
    light.light.attenuation = true;
    light.light.attStart = 20;
    light.light.attEnd = 150;
    s.objects.push_back(light);
    // Last, so the other nodes keep their numbers.
    Object clasp = Node("Clasp", "Lid", {0, -26, 20});
    clasp.kind = "Geometria";
    clasp.mesh = Box(10, 1, 4, 2);
    s.objects.push_back(clasp);
    return WhiteVertexColours(s);
}

// The first-person hands: two forearms reaching forward (+z) below the eye
// and the camera node "Camera01" at the eye.
Scene HandsModel() {
    Scene s;
    s.sceneName = "hands.max";
    s.ambient = {0.2f, 0.2f, 0.2f};
    s.materials = {Textured("Skin", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    for (const auto& side : {std::make_pair("ArmL", -12.0f), std::make_pair("ArmR", 12.0f)}) {
        // Below the eye and before it (the file's -y is the view's forward), so
        // the hands cover the lower part of a first-person picture.
        Object arm = Node(side.first, "DC_Root", {side.second, -25, -40});
        arm.kind = "Geometria";
        arm.mesh = Box(4, 4, 30, 0);
        s.objects.push_back(arm);
    }
    // A camera object, so that loading keeps it as a node of its own.
    Object cam = Node("Camera01", "DC_Root", {0, 0, 0});
    cam.kind = "Camara";
    s.objects.push_back(cam);
    return WhiteVertexColours(s);
}

// The arms rising from below the view (show) or sinking out of it (hide).
void RaiseArms(Object* o, int frames, bool up) {
    if (o->name != "ArmL" && o->name != "ArmR")
        return;
    for (int f = 0; f < frames; ++f) {
        const float t = float(f) / float(frames - 1);
        o->transform[2].values[size_t(f)] = -40.0f - 25.0f * (up ? 1.0f - t : t);
    }
}

// The first-person flashlight: a small torch whose first light is its beam.
Scene SpotLightModel() {
    Scene s;
    s.sceneName = "spotlight.max";
    s.ambient = {0.2f, 0.2f, 0.2f};
    s.materials = {Textured("Iron", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object body = Node("Torch", "DC_Root", {0, 0, 0});
    body.kind = "Geometria";
    body.mesh = Box(3, 3, 10, 0);
    s.objects.push_back(body);
    Object beam = Node("Beam", "DC_Root", {0, 0, 12});
    beam.kind = "Luz";
    beam.light.kind = "spot";
    beam.light.colour = {1.0f, 1.0f, 1.0f};
    beam.light.attenuation = true;
    beam.light.attStart = 5;
    beam.light.attEnd = 1600;
    s.objects.push_back(beam);
    return WhiteVertexColours(s);
}

// The left half of the menu's travel book turns about the spine, a line
// along the file's y axis half the closed book's height up; its parts, as
// placed relative to the spine when the book lies open.
const Vec3 kSpine = {0, 0, 0.7f};
struct LeftHalfPart {
    const char* name;
    Vec3 offset;
};
const LeftHalfPart kLeftHalf[] = {
    {"BoB_TravelBook_Cover_L", {-6, 0, -0.7f}},
    {"BoB_TravelBook_Page_L", {-6, 0, -0.3f}},
    {"OB_TravelBook_Adorno2_L", {-11, 7, 0.3f}},
};
// The closed book's spine angle; the book opens from it up through the
// vertical to 0 (the other way round would swing the half through the table).
const float kShut = -3.1415927f;

// Files keep every node's place in the scene, not in its parent: the left
// half's parts at a spine angle (the reader's sense of a file rotation).
void PlaceOnSpine(Object* o, float angle, Vec3* at) {
    *at = o->pivot.position;
    for (const LeftHalfPart& part : kLeftHalf)
        if (o->name == part.name) {
            const float c = std::cos(angle), s = std::sin(angle);
            const Vec3& d = part.offset;
            *at = {kSpine[0] + d[0] * c - d[2] * s, kSpine[1] + d[1], kSpine[2] + d[0] * s + d[2] * c};
        }
}

bool TurnsWithSpine(const Object& o) {
    if (o.name == "BoB_TravelBook_Spine_L")
        return true;
    for (const LeftHalfPart& part : kLeftHalf)
        if (o.name == part.name)
            return true;
    return false;
}

// A page's block: its top showing the page picture upright to the reader:
// the picture's rows run along x, its first row along the page's edge at -y.
Mesh PageBox(float sx, float sy, float sz, int material) {
    Mesh m = Box(sx, sy, sz, material);
    // The top's corners 4, 6, 7, 5 take (0, 0), (0, 1), (1, 1), (1, 0).
    m.uvFaces[2] = {0, 2, 3};
    m.uvFaces[3] = {0, 1, 2};
    return m;
}

// A page of the menu's book: its map names the book-page effect of a page
// kind, so the page's top shows the whole of the menu's page picture (its
// own white while the menu offers none).
Material BookPage(const std::string& name, int kind) {
    Material m = Textured(name, "rgb_white.tga");
    m.maps[0].name = "Page(+fx:BookRT" + std::to_string(kind) + ")";
    return m;
}

// The menu's travel book lying closed on the origin: the right cover and
// page under the left ones, which turn about the spine as the book opens; a
// clasp across the front edge and two corner ornaments.
Scene TravelBookModel(const std::string& sceneName) {
    Scene s;
    s.sceneName = sceneName;
    s.ambient = {0.6f, 0.6f, 0.6f};
    // Page kinds: the right page 0, the left page 1 (the menu shows them
    // different pictures while a page turns).
    s.materials = {Textured("Cover", "rgb_ground.tga"), BookPage("Page", 0), Textured("Brass", "rgb_grey.tga"),
                   BookPage("PageLeft", 1)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    struct Part {
        const char* name;
        const char* parent;
        Vec3 at;
        Vec3 half; // the box's half sizes in x and y, its height in z
        int material;
    };
    const Part parts[] = {
        {"BoB_TravelBook_Cover_R", "DC_Root", {6, 0, 0}, {6, 8, 0.4f}, 0},
        {"BoB_TravelBook_Page_R", "DC_Root", {6, 0, 0.4f}, {5.6f, 7.6f, 0.6f}, 1},
        {"BoB_TravelBook_Spine_L", "DC_Root", kSpine, {0, 0, 0}, 0},
        {"BoB_TravelBook_Cover_L", "BoB_TravelBook_Spine_L", {}, {6, 8, 0.4f}, 0},
        {"BoB_TravelBook_Page_L", "BoB_TravelBook_Spine_L", {}, {5.6f, 7.6f, 0.6f}, 3},
        {"BoB_TravelBook_Cierre", "DC_Root", {12, 0, 0}, {0.3f, 1.5f, 2.2f}, 2},
        {"OB_TravelBook_Adorno2_L", "BoB_TravelBook_Spine_L", {}, {0.8f, 0.8f, 0.3f}, 2},
        {"OB_TravelBook_Adorno2_R", "DC_Root", {11, 7, 1}, {0.8f, 0.8f, 0.3f}, 2},
    };
    for (const Part& p : parts) {
        Object o = Node(p.name, p.parent, p.at);
        if (p.half[0] > 0) {
            o.kind = "Geometria";
            const bool page = p.material == 1 || p.material == 3;
            o.mesh = (page ? PageBox : Box)(p.half[0], p.half[1], p.half[2], p.material);
        }
        // Closed: the left half lies folded over the right one.
        if (TurnsWithSpine(o)) {
            PlaceOnSpine(&o, kShut, &o.pivot.position);
            o.pivot.rotation = {0, 1, 0, kShut};
        }
        s.objects.push_back(o);
    }
    return WhiteVertexColours(s);
}

// The left half's turn about the spine from one angle to another over the
// frames: the spine and, in the scene's places, every part it carries.
void TurnSpine(Object* o, int frames, float from, float to) {
    if (!TurnsWithSpine(*o))
        return;
    for (int f = 0; f < frames; ++f) {
        const float t = frames > 1 ? float(f) / float(frames - 1) : 0.0f;
        const float angle = from + (to - from) * t * t * (3 - 2 * t);
        Vec3 at;
        PlaceOnSpine(o, angle, &at);
        for (int k = 0; k < 3; ++k)
            o->transform[size_t(k)].values[size_t(f)] = at[size_t(k)];
        o->transform[4].values[size_t(f)] = 0;
        o->transform[5].values[size_t(f)] = 1;
        o->transform[6].values[size_t(f)] = 0;
        o->transform[7].values[size_t(f)] = angle;
    }
}

// A page leaf turning over the open book: the right page lifts, crosses the
// spine and settles on the left (next) or the other way (previous).
void TurnLeaf(Object* o, int frames, bool next) {
    if (o->name != "BoB_TravelBook_Page_R")
        return;
    for (int f = 0; f < frames; ++f) {
        const float t = float(f) / float(frames - 1);
        const float lift = 4.0f * std::sin(3.1415927f * t);
        o->transform[2].values[size_t(f)] = 0.4f + lift * (next ? 1.0f : 0.5f);
    }
}

// A candle for the menu's light slots: a short stick and a warm omni light above it.
Scene CandleModel() {
    Scene s;
    s.sceneName = "candle.max";
    s.materials = {Textured("Wax", "rgb_white.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object stick = Node("Candle", "DC_Root", {0, 0, 0});
    stick.kind = "Geometria";
    stick.mesh = Box(0.5f, 0.5f, 4, 0);
    s.objects.push_back(stick);
    Object flame = Node("Flame", "DC_Root", {0, 0, 5});
    flame.kind = "Luz";
    flame.light.colour = {1.0f, 0.8f, 0.5f};
    flame.light.attenuation = true;
    flame.light.attStart = 2;
    flame.light.attEnd = 60;
    s.objects.push_back(flame);
    return WhiteVertexColours(s);
}

// The chest's far level of detail: body, lid and the glowing clasp only.
Scene ChestLOD1() {
    Scene s = ChestModel();
    std::vector<Object> kept;
    for (const Object& o : s.objects)
        if (o.name == "DC_Root" || o.name == "Body" || o.name == "Lid" || o.name == "Clasp")
            kept.push_back(o);
    s.objects = kept;
    return s;
}

// A cut-scene camera rig: a composite holder switching from "Camera01" to
// "Camera02" at frame 50.
Scene CameraRig() {
    Scene s;
    s.sceneName = "camerarig.max";
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object holder = Node("D_Cam-Composite", "DC_Root", {0, 0, 0});
    holder.propLines = {"[Cam-Composite]", "01_StartFrame=0", "01_Camera=Camera01", "02_StartFrame=50",
                        "02_Camera=Camera02"};
    s.objects.push_back(holder);
    const float xs[2] = {-300, 300};
    for (int i = 0; i < 2; ++i) {
        Object cam = Node(i == 0 ? "Camera01" : "Camera02", "DC_Root", {xs[i], -400, 150});
        cam.kind = "Camara";
        cam.pivot.rotation = {1, 0, 0, 1.2f};
        s.objects.push_back(cam);
    }
    return s;
}

// A cloth: a 4 x 4 subdivided quad hanging from its top edge.
Scene ClothModel() {
    Scene s;
    s.sceneName = "cloth.max";
    s.materials = {Textured("Cloth", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object cloth = Node("Cloth", "DC_Root", {0, 0, 0});
    cloth.kind = "Geometria";
    Mesh& m = cloth.mesh;
    const int cells = 4;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            m.vertices.push_back({-50 + 25.0f * float(c), 0, 200 - 25.0f * float(r)});
            m.uvs.push_back({float(c) / cells, float(r) / cells});
        }
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const int a = r * (cells + 1) + c, b = a + 1, d = a + cells + 1, e = d + 1;
            m.faces.push_back({a, b, e, 0});
            m.faces.push_back({a, e, d, 0});
            m.uvFaces.push_back({a, b, e});
            m.uvFaces.push_back({a, e, d});
            m.normals.push_back({Vec3{0, -1, 0}, Vec3{0, -1, 0}, Vec3{0, -1, 0}});
            m.normals.push_back({Vec3{0, -1, 0}, Vec3{0, -1, 0}, Vec3{0, -1, 0}});
        }
    s.objects.push_back(cloth);
    return s;
}

Scene WalkerModel() {
    Scene s;
    s.sceneName = "walker.max";
    s.materials = {Textured("Skin", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    const char* bones[4] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"};
    const float heights[4] = {90, 95, 120, 160};
    for (int b = 0; b < 4; ++b)
        s.objects.push_back(Node(bones[b], b == 0 ? "DC_Root" : bones[b - 1], {0, 0, heights[b]}));
    // The right arm hangs at the side from the shoulder to the elbow and on to the hand.
    const float armX = -29, shoulder = 150, elbow = 120, hand = 85;
    s.objects.push_back(Node("Bip01 R UpperArm", "Bip01 Spine", {armX, 0, shoulder}));
    s.objects.push_back(Node("Bip01 R Forearm", "Bip01 R UpperArm", {armX, 0, elbow}));
    Object body = Node("Body", "DC_Root", {0, 0, 0});
    body.kind = "Geometria";
    Mesh& m = body.mesh;
    m.physique = true;
    // a column of rings from the feet to the head, weighted to the nearest bones
    const int rings = 6, sides = 4;
    for (int r = 0; r < rings; ++r) {
        float z = 180.0f * float(r) / float(rings - 1);
        for (int k = 0; k < sides; ++k) {
            float a = 6.2831853f * float(k) / float(sides);
            m.vertices.push_back({20 * std::cos(a), 15 * std::sin(a), z});
            std::vector<Influence> w;
            if (z < 95)
                w = {{"Bip01 Pelvis", 0.7f}, {"Bip01", 0.3f}};
            else if (z < 150)
                w = {{"Bip01 Spine", 0.6f}, {"Bip01 Pelvis", 0.4f}};
            else
                w = {{"Bip01 Head", 0.8f}, {"Bip01 Spine", 0.2f}};
            m.weights.push_back(w);
        }
    }
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            int a = r * sides + k, b = r * sides + (k + 1) % sides, c = a + sides, d = b + sides;
            m.faces.push_back({a, b, d, 0});
            m.faces.push_back({a, d, c, 0});
            m.uvFaces.push_back({0, 1, 2});
            m.uvFaces.push_back({0, 2, 3});
            Vec3 n{std::cos(6.2831853f * (float(k) + 0.5f) / float(sides)),
                   std::sin(6.2831853f * (float(k) + 0.5f) / float(sides)), 0};
            m.normals.push_back({n, n, n});
            m.normals.push_back({n, n, n});
        }
    // The arm: a square tube of three rings, the shoulder's shared with the
    // spine, the elbow's between the two arm bones and the hand's on the
    // forearm alone, so a turned forearm bends the arm at the elbow.
    const int armFirst = int(m.vertices.size());
    const float armZ[3] = {shoulder, elbow, hand};
    const std::vector<Influence> armWeights[3] = {{{"Bip01 R UpperArm", 0.6f}, {"Bip01 Spine", 0.4f}},
                                                  {{"Bip01 R Forearm", 0.5f}, {"Bip01 R UpperArm", 0.5f}},
                                                  {{"Bip01 R Forearm", 1.0f}}};
    const float corners[4][2] = {{6, 6}, {-6, 6}, {-6, -6}, {6, -6}};
    for (int r = 0; r < 3; ++r)
        for (const auto& c : corners) {
            m.vertices.push_back({armX + c[0], c[1], armZ[r]});
            m.weights.push_back(armWeights[r]);
        }
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) {
            const int a = armFirst + r * 4 + k, b = armFirst + r * 4 + (k + 1) % 4, c = a + 4, d = b + 4;
            m.faces.push_back({a, b, d, 0});
            m.faces.push_back({a, d, c, 0});
            m.uvFaces.push_back({0, 1, 2});
            m.uvFaces.push_back({0, 2, 3});
            const float mid = 6.2831853f * (float(k) + 0.5f) / 4;
            const Vec3 n{std::cos(mid + 0.7853982f), std::sin(mid + 0.7853982f), 0};
            m.normals.push_back({n, n, n});
            m.normals.push_back({n, n, n});
        }
    // The hand's end.
    const int h = armFirst + 8;
    m.faces.push_back({h, h + 2, h + 1, 0});
    m.faces.push_back({h, h + 3, h + 2, 0});
    m.uvFaces.push_back({0, 1, 2});
    m.uvFaces.push_back({0, 2, 3});
    m.normals.push_back({Vec3{0, 0, -1}, Vec3{0, 0, -1}, Vec3{0, 0, -1}});
    m.normals.push_back({Vec3{0, 0, -1}, Vec3{0, 0, -1}, Vec3{0, 0, -1}});
    s.objects.push_back(body);
    return WhiteVertexColours(s);
}

// The crypt's walking people (the villager, Mirela, Tarrin): the walker rig
// standing as Kestrel's does, its root at the hips and the floor dummy at its
// feet, so the floor distance their classes measure is their hips' height.
Scene FolkModel() {
    Scene s = WalkerModel();
    s.sceneName = "folk.max";
    for (Object& o : s.objects)
        if (o.name == "DC_Root")
            o.pivot.position = {0, 0, 128};
    s.objects.push_back(Node("DC_Floor", "DC_Root", {0, 0, 0}));
    return s;
}

// The player character: the walker rig with the floor dummy at its feet and
// the camera dummy at eye height.
Scene KestrelModel() {
    Scene s = WalkerModel();
    s.sceneName = "kestrel.max";
    // The root stands at the hips, the floor distance above the feet: the
    // model hangs from it, so a character standing on a floor draws its feet there.
    for (Object& o : s.objects)
        if (o.name == "DC_Root")
            o.pivot.position = {0, 0, 128};
    s.objects.push_back(Node("DC_Floor", "DC_Root", {0, 0, 0}));
    s.objects.push_back(Node("DC_Camera", "DC_Root", {0, 0, 165}));
    // The whip's chain: four nodes along the right arm, hanging forward (-y).
    for (int k = 0; k < 4; ++k)
        s.objects.push_back(
            Node("DC_Whip" + std::to_string(k + 1), "Bip01 Spine", {-25.0f, -30.0f - 50.0f * float(k), 130}));
    // The wings' skeleton on his back: the two centres on the spine and on
    // each side an upper wing of four nodes rising outwards from the upper
    // centre and a lower one of two from the lower centre (no node 05).
    s.objects.push_back(Node("DC_Wings_Center", "Bip01 Spine", {0, -15, 140}));
    s.objects.push_back(Node("DC_Wings_Center01", "Bip01 Spine", {0, -15, 120}));
    const struct {
        const char* name;
        Vec3 at;
    } wing[] = {{"01", {20, -18, 145}}, {"02", {45, -22, 160}}, {"03", {70, -26, 175}},
                {"04", {95, -30, 190}}, {"06", {22, -18, 118}}, {"07", {50, -24, 104}}};
    for (const auto& w : wing)
        for (int side = 0; side < 2; ++side)
            s.objects.push_back(Node(std::string("DC_Wings_") + (side ? "L_" : "R_") + w.name, "Bip01 Spine",
                                     {side ? w.at[0] : -w.at[0], w.at[1], w.at[2]}));
    return s;
}

// The lesser lycanthrope: bones at the walker's heights with the floor dummy
// at the feet and the root at the hips, as Kestrel's; its body is dark red
// boxes hung on the bones (legs, trunk, arms, head). Positions are the
// scene's, as the file keeps them.
Scene LycanthropeModel() {
    Scene s;
    s.sceneName = "lycanthropelesser.max";
    s.materials = {Textured("Fur", "rgb_darkred.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 128}));
    const char* bones[4] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"};
    const float heights[4] = {128, 95, 120, 160};
    for (int b = 0; b < 4; ++b)
        s.objects.push_back(Node(bones[b], b == 0 ? "DC_Root" : bones[b - 1], {0, 0, heights[b]}));
    s.objects.push_back(Node("DC_Floor", "DC_Root", {0, 0, 0}));
    struct sPart {
        const char* name;
        const char* bone;
        Vec3 at;
        Vec3 size; // half width, half depth, height
    };
    const sPart parts[] = {{"LegL", "Bip01 Pelvis", {-14, 0, 0}, {9, 9, 92}},
                           {"LegR", "Bip01 Pelvis", {14, 0, 0}, {9, 9, 92}},
                           {"Trunk", "Bip01 Spine", {0, 0, 90}, {24, 16, 72}},
                           {"ArmL", "Bip01 Spine", {-32, -6, 100}, {7, 7, 60}},
                           {"ArmR", "Bip01 Spine", {32, -6, 100}, {7, 7, 60}},
                           {"Head", "Bip01 Head", {0, -6, 160}, {12, 16, 26}}};
    for (const sPart& p : parts) {
        Object o = Node(p.name, p.bone, p.at);
        o.kind = "Geometria";
        o.mesh = Box(p.size[0], p.size[1], p.size[2], 0);
        s.objects.push_back(o);
    }
    return WhiteVertexColours(s);
}

// A troll: a squat, broad-shouldered figure of boxes on a small skeleton, its
// size a factor of the small troll's (the big troll is twice as large); its
// hands hold a node for the carried rock or object.
Scene TrollModel(const std::string& name, const std::string& bitmap, float k) {
    Scene s;
    s.sceneName = name + ".max";
    s.materials = {Textured("Hide", bitmap)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 90 * k}));
    const char* bones[4] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"};
    const float heights[4] = {90, 60, 85, 120};
    for (int b = 0; b < 4; ++b)
        s.objects.push_back(Node(bones[b], b == 0 ? "DC_Root" : bones[b - 1], {0, 0, heights[b] * k}));
    s.objects.push_back(Node("DC_Floor", "DC_Root", {0, 0, 0}));
    s.objects.push_back(Node("DC_Hand", "Bip01 Spine", {0, -40 * k, 70 * k}));
    struct sPart {
        const char* name;
        const char* bone;
        Vec3 at;
        Vec3 size; // half width, half depth, height
    };
    const sPart parts[] = {{"LegL", "Bip01 Pelvis", {-16, 0, 0}, {11, 11, 58}},
                           {"LegR", "Bip01 Pelvis", {16, 0, 0}, {11, 11, 58}},
                           {"Trunk", "Bip01 Spine", {0, 0, 55}, {34, 24, 62}},
                           {"ArmL", "Bip01 Spine", {-42, -8, 30}, {10, 10, 80}},
                           {"ArmR", "Bip01 Spine", {42, -8, 30}, {10, 10, 80}},
                           {"Head", "Bip01 Head", {0, -10, 115}, {15, 17, 24}}};
    for (const sPart& p : parts) {
        Object o = Node(p.name, p.bone, {p.at[0] * k, p.at[1] * k, p.at[2] * k});
        o.kind = "Geometria";
        o.mesh = Box(p.size[0] * k, p.size[1] * k, p.size[2] * k, 0);
        s.objects.push_back(o);
    }
    return WhiteVertexColours(s);
}

// An ambient creature: a small body box on a root at its middle, with two
// wing boxes for the birds. Black for the crow, grey for the rat and the
// sparrow; the sizes are the creatures' own.
Scene CreatureModel(const std::string& name, const std::string& bitmap, float length, float width, float height,
                    bool wings) {
    Scene s;
    s.sceneName = name + ".max";
    s.materials = {Textured("Body", bitmap)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, height * 0.5f}));
    s.objects.push_back(Node("DC_Floor", "DC_Root", {0, 0, 0}));
    Object body = Node("Body", "DC_Root", {0, 0, 0});
    body.kind = "Geometria";
    body.mesh = Box(width * 0.5f, length * 0.5f, height, 0);
    s.objects.push_back(body);
    if (wings)
        for (int side = -1; side <= 1; side += 2) {
            Object wing = Node(side < 0 ? "WingL" : "WingR", "DC_Root", {float(side) * width, 0, height * 0.6f});
            wing.kind = "Geometria";
            wing.mesh = Box(width * 0.5f, length * 0.3f, height * 0.15f, 0);
            s.objects.push_back(wing);
        }
    return WhiteVertexColours(s);
}

// A free-standing pillar of the crypt's stone, as tall as its halls, that a
// level script can set anywhere.
Scene PillarModel() {
    Scene s;
    s.sceneName = "Pillar.max";
    s.materials = {Textured("Pillar", "pillar.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object shaft = Node("Shaft", "DC_Root", {0, 0, 0});
    shaft.kind = "Geometria";
    shaft.mesh = Box(40, 40, 400, 0);
    s.objects.push_back(shaft);
    return WhiteVertexColours(s);
}

// The perching crows' post: a wooden pole with a crossbar on top and the
// seven perch nodes "DC_Crow_00" to "DC_Crow_06" along the bar.
Scene CrowPostModel() {
    Scene s;
    s.sceneName = "CrowPost.max";
    s.materials = {Textured("Wood", "rgb_ground.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object pole = Node("Pole", "DC_Root", {0, 0, 0});
    pole.kind = "Geometria";
    pole.mesh = Box(8, 8, 300, 0);
    s.objects.push_back(pole);
    Object bar = Node("Bar", "DC_Root", {0, 0, 300});
    bar.kind = "Geometria";
    bar.mesh = Box(110, 5, 8, 0);
    s.objects.push_back(bar);
    for (int i = 0; i < 7; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "DC_Crow_%.2i", i);
        s.objects.push_back(Node(name, "DC_Root", {-90.0f + 30.0f * float(i), 0, 308}));
    }
    return WhiteVertexColours(s);
}

// A spider's web to struggle in: a frame of three grey threads, the nodes
// "OB_SpiderWebSplash_Hilo00" to "02" that the stick game hides one by one.
Scene WebModel() {
    Scene s;
    s.sceneName = "Web.max";
    s.materials = {Textured("Web", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "OB_SpiderWebSplash_Hilo%.2i", i);
        Object thread = Node(name, "DC_Root", {-40.0f + 40.0f * float(i), 0, 0});
        thread.kind = "Geometria";
        thread.mesh = Box(3, 3, 180, 0);
        s.objects.push_back(thread);
    }
    return WhiteVertexColours(s);
}

// The cloister's tree: a bark trunk and a crown of small bark twigs whose
// vertex colours mark them as leaf anchors (blue above 0; red gives the
// card's size), and one hidden triangle of the Leaf material that names the
// cards' material. The "(+tree)" node grows a leaf card per anchor cell when
// the model loads.
Scene TreeModel() {
    Scene s;
    s.sceneName = "Tree.max";
    Material bark = Textured("TreeBark", "bark.tga");
    bark.materialClass = "VAV_Material";
    bark.extended = {{"ShaderType", "Tree", {}}, {"ShaderPreset", "$Canopy", {}}};
    Material leaf = Textured("TreeLeaf(+alpha_test)", "leaf.tga");
    leaf.materialClass = "VAV_Material";
    leaf.extended = {{"ShaderType", "Leaf", {}}, {"ShaderPreset", "$Canopy", {}}};
    leaf.twoSided = true;
    Material multi;
    multi.name = "TreeMaterials";
    multi.materialClass = "Multi/Sub-Object";
    multi.subMaterials = {bark, leaf};
    s.materials = {multi};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Mesh m = Box(18, 18, 260, 0);
    // Trunk corners: brown, no anchor.
    m.vertexColors.values.assign(m.vertices.size(), Vec3{1, 0.8f, 0});
    auto add = [&m](Vec3 a, Vec3 b, Vec3 c, int sub, Vec3 colour) {
        const int base = int(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {a, b, c});
        m.vertexColors.values.insert(m.vertexColors.values.end(), {colour, colour, colour});
        const int uv = int(m.uvs.size());
        m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {0, 1}});
        m.faces.push_back({base, base + 1, base + 2, sub});
        m.uvFaces.push_back({uv, uv + 1, uv + 2});
        const Vec3 up{0, 0, 1};
        m.normals.push_back({up, up, up});
    };
    for (const auto& f : m.faces)
        m.vertexColors.faces.push_back({f[0], f[1], f[2]});
    // Twigs on an ellipsoid around the crown's centre, 260 up.
    for (int ring = 0; ring < 5; ++ring)
        for (int k = 0; k < 10; ++k) {
            const float lat = -1.1f + 0.55f * float(ring), lon = 0.6283185f * (float(k) + 0.5f * float(ring % 2));
            const Vec3 p{150.0f * std::cos(lat) * std::cos(lon), 150.0f * std::cos(lat) * std::sin(lon),
                         300.0f + 110.0f * std::sin(lat)};
            add(p, {p[0] * 0.8f, p[1] * 0.8f, p[2] - 12}, {p[0] * 0.8f, p[1] * 0.8f, p[2] + 12}, 0, {1, 0.8f, 1});
        }
    add({0, 0, 250}, {2, 0, 250}, {0, 2, 250}, 1, {1, 1, 0});
    for (size_t f = m.vertexColors.faces.size(); f < m.faces.size(); ++f)
        m.vertexColors.faces.push_back({m.faces[f][0], m.faces[f][1], m.faces[f][2]});
    Object tree = Node("Tree(+tree)", "DC_Root", {0, 0, 0});
    tree.kind = "Geometria";
    tree.mesh = m;
    s.objects.push_back(tree);
    return s;
}

// The idle: the spine rises and falls one unit over a 50-frame breath.
void BreatheSpine(Object* o) {
    if (o->name == "Bip01 Spine")
        for (int f = 0; f < 50; ++f)
            o->transform[2].values[size_t(f)] = 120 + std::sin(6.2831853f * float(f) / 50);
}

// The walk: the root bone strides 100 units forward over 25 frames, the head
// bobbing two units.
void WalkerStride(Object* o) {
    if (o->name == "Bip01")
        for (int f = 0; f < 25; ++f)
            o->transform[1].values[size_t(f)] = 100.0f * float(f) / 24;
    if (o->name == "Bip01 Head")
        for (int f = 0; f < 25; ++f)
            o->transform[2].values[size_t(f)] = 160 + 2 * std::fabs(std::sin(6.2831853f * float(f) / 24));
}

// The whip attack: the chain sweeps from the right side across the front to
// the left, level at arm height, growing out from 40 to 220 units. Kestrel
// faces -y of the file (his gaits move him along the game's -z).
void SwingWhip(Object* o, int frames) {
    if (o->name.rfind("DC_Whip", 0) != 0 || o->name.size() != 8)
        return;
    const float reach = 40.0f + 60.0f * float(o->name[7] - '1');
    for (int f = 0; f < frames; ++f) {
        const float a = -1.5707964f + 3.1415927f * float(f) / float(frames - 1);
        o->transform[0].values[size_t(f)] = -25.0f + reach * std::sin(a);
        o->transform[1].values[size_t(f)] = -reach * std::cos(a);
        o->transform[2].values[size_t(f)] = 130.0f;
    }
}

// A flat four-cornered face (two triangles) from corners in file axes.
Mesh Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material) {
    Mesh m;
    m.material = material;
    m.vertices = {a, b, c, d};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    m.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& x : n)
        x /= len;
    m.normals = {{n, n, n}, {n, n, n}};
    return m;
}

Object Geometry(const std::string& name, Mesh mesh, const std::string& parent = "_raiz_escena") {
    Object o = Node(name, parent, {0, 0, 0});
    o.kind = "Geometria";
    o.mesh = std::move(mesh);
    return o;
}

// The menu book's page scene, far from the origin where the page's camera
// looks (file axes: z up): a ledge under the posed player and, past its edge,
// a cliff face down into the box of the rig's warm light, which lights it.
Scene BookSceneMap() {
    Scene s;
    s.sceneName = "book_scene.max";
    s.materials = {Textured("Ground", "rgb_ground.tga"), Textured("Wall", "rgb_grey.tga")};
    s.objects.push_back(Node("Book", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Ledge(+collide)",
                                 Quad({83300, 6500, -300}, {85500, 6500, -300}, {85500, 7800, -300},
                                      {83300, 7800, -300}, 0),
                                 "Book"));
    // Both faces: the cliff is seen from the ledge whichever way it winds.
    s.objects.push_back(Geometry("Cliff(+collide:WALL)",
                                 Quad({82900, 5500, -3000}, {82900, 9000, -3000}, {82900, 9000, 1500},
                                      {82900, 5500, 1500}, 1),
                                 "Book"));
    s.objects.push_back(Geometry("CliffBack(+no_collide)",
                                 Quad({82900, 5500, -3000}, {82900, 5500, 1500}, {82900, 9000, 1500},
                                      {82900, 9000, -3000}, 1),
                                 "Book"));
    return WhiteVertexColours(s);
}

// The bramble the book scene sets beside the player: a low tangle of boxes.
Scene BrambleModel() {
    Scene s;
    s.sceneName = "bramble.max";
    s.materials = {Textured("Bramble", "rgb_black.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        Object part = Node("Bramble" + std::to_string(i + 1), "DC_Root", {20.0f * float(i) - 20, 10.0f * float(i), 0});
        part.kind = "Geometria";
        part.mesh = Box(25, 15, 30.0f + 10.0f * float(i), 0);
        s.objects.push_back(part);
    }
    return WhiteVertexColours(s);
}

// A box of half sizes sx, sy, sz centred on its node's pivot.
Mesh CentredBox(float sx, float sy, float sz, int material) {
    Mesh m = Box(sx, sy, 2 * sz, material);
    for (Vec3& v : m.vertices)
        v[2] -= sz;
    return m;
}

// The start script's bench: a seat on two wheels whose "NodeEffect" rolls
// them as the bench travels.
Scene BenchModel() {
    Scene s;
    s.sceneName = "Bench.max";
    s.materials = {Textured("Wood", "rgb_ground.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object seat = Geometry("Seat", CentredBox(50, 18, 4, 0), "DC_Root");
    seat.pivot.position = {0, 0, 32};
    s.objects.push_back(seat);
    for (const char* side : {"Wheel_L", "Wheel_R"}) {
        Object wheel = Geometry(side, CentredBox(14, 3, 14, 0), "Seat");
        wheel.pivot.position = {side[6] == 'L' ? -40.0f : 40.0f, 0, 15};
        wheel.propLines = {"[NodeEffect]", "Type=Wheel", "Radius=15", "Rotation=1 0 0"};
        s.objects.push_back(wheel);
    }
    return WhiteVertexColours(s);
}

// A window to stand across a hall: a wooden frame round a "Glass" node of one
// quad (two triangles of their own, six vertices), from which the glass
// effect builds its breakable pane. File axes: the pane lies in x = 0.
Scene WindowModel() {
    Scene s;
    s.sceneName = "Window.max";
    s.materials = {Textured("Wood", "rgb_ground.tga"), Textured("Pane", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    for (int side = 0; side < 2; ++side) {
        Object post = Geometry(side ? "PostR" : "PostL", Box(6, 6, 310, 0), "DC_Root");
        post.pivot.position = {0, side ? 208.0f : -208.0f, 0};
        s.objects.push_back(post);
        Object bar = Geometry(side ? "Lintel" : "Sill", Box(6, 214, 6, 0), "DC_Root");
        bar.pivot.position = {0, 0, side ? 300.0f : 34.0f};
        s.objects.push_back(bar);
    }
    Mesh pane;
    pane.material = 1;
    const Vec3 a{0, -200, 40}, b{0, 200, 40}, c{0, 200, 300}, d{0, -200, 300};
    pane.vertices = {a, b, c, a, c, d};
    // The second triangle's map is cut apart from the first's (its shared
    // corners a hair off), as a modeller's unwelded quad comes: the mesh keeps
    // six vertices and the glass effect merges the corners that coincide.
    pane.uvs = {{0, 0}, {1, 0}, {1, 1}, {0.002f, 0}, {0.998f, 1}, {0, 1}};
    pane.faces = {{0, 1, 2, 0}, {3, 4, 5, 0}};
    pane.uvFaces = {{0, 1, 2}, {3, 4, 5}};
    const Vec3 n{1, 0, 0};
    pane.normals = {{n, n, n}, {n, n, n}};
    s.objects.push_back(Geometry("Glass", pane, "DC_Root"));
    return WhiteVertexColours(s);
}

// A hanging sign ("Cartel"): a post, an arm and a board hung from the arm's
// end, whose spring lets it swing under its weight and in the wind.
Scene SignModel() {
    Scene s;
    s.sceneName = "Sign.max";
    s.materials = {Textured("Wood", "rgb_ground.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Post", Box(5, 5, 230, 0), "DC_Root"));
    Object arm = Geometry("Arm", CentredBox(45, 3, 3, 0), "DC_Root");
    arm.pivot.position = {40, 0, 225};
    s.objects.push_back(arm);
    Mesh board = CentredBox(30, 2, 20, 0);
    for (Vec3& v : board.vertices)
        v[2] -= 20; // hangs below its pivot, the hook
    Object sign = Geometry("Board", board, "Arm");
    sign.pivot.position = {60, 0, 195};
    sign.propLines = {"[NodeEffect]", "Type=Cartel"};
    s.objects.push_back(sign);
    return WhiteVertexColours(s);
}

// The crypt's war-game board: a tile of either colour (60 units across on
// the 64-unit grid, a slab 10 high), the figures of the four kinds and the
// frame of the cursor that the human player moves over the tiles.
Scene WarGameTileModel(const std::string& name, const std::string& bitmap) {
    Scene s;
    s.sceneName = name + ".max";
    s.materials = {Textured(name, bitmap)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Tile", Box(30, 30, 10, 0), "DC_Root"));
    return WhiteVertexColours(s);
}

// A board figure of the war game: a round base, a body and a head, their
// height and colour by the kind.
Scene WarGameFigureModel(const std::string& name, const std::string& bitmap, float body, float head) {
    Scene s;
    s.sceneName = name + ".max";
    s.materials = {Textured(name, bitmap)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Base", Box(16, 16, 6, 0), "DC_Root"));
    Mesh trunk = Box(9, 9, body, 0);
    for (Vec3& v : trunk.vertices)
        v[2] += 6;
    s.objects.push_back(Geometry("Body", trunk, "DC_Root"));
    Mesh top = Box(head, head, 2 * head, 0);
    for (Vec3& v : top.vertices)
        v[2] += 6 + body;
    s.objects.push_back(Geometry("Head", top, "DC_Root"));
    return WhiteVertexColours(s);
}

Scene WarGameCursorModel() {
    Scene s;
    s.sceneName = "WarGameCursor.max";
    s.materials = {Textured("Cursor", "rgb_darkred.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    const struct {
        const char* name;
        float sx, sy, x, y;
    } bars[] = {{"North", 32, 3, 0, 29}, {"South", 32, 3, 0, -29}, {"West", 3, 26, -29, 0}, {"East", 3, 26, 29, 0}};
    for (const auto& b : bars) {
        Mesh bar = Box(b.sx, b.sy, 3, 0);
        for (Vec3& v : bar.vertices) {
            v[0] += b.x;
            v[1] += b.y;
            v[2] += 10; // on the tile's top
        }
        s.objects.push_back(Geometry(b.name, bar, "DC_Root"));
    }
    return WhiteVertexColours(s);
}

// The ossuary's props, which the crypt's script places apart from the map
// collision: a cobweb of a Blend material that the model-effect pass blends
// by its picture's alpha ("(+blend_models)"), a flame strip whose picture is
// an animated texture (frames "flame.000.tga" to "flame.003.tga", their speed
// in "flame.000.txa") and a phantom figure of the Phantom material.
Scene CobwebModel() {
    Scene s;
    s.sceneName = "Cobweb.max";
    Material web = Textured("Cobweb(+blend_models)", "cobweb.tga");
    web.materialClass = "VAV_Material";
    web.extended = {{"ShaderType", "Blend", {}}};
    web.twoSided = true;
    s.materials = {web};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    // Spanning a corner: across the two walls' meeting, slanting down.
    s.objects.push_back(Geometry("Web", Quad({-60, 0, 0}, {0, 60, 0}, {0, 60, 90}, {-60, 0, 90}, 0), "DC_Root"));
    return WhiteVertexColours(s);
}

Scene FlameModel() {
    Scene s;
    s.sceneName = "Flame.max";
    Material flame = Textured("Flame(+alpha_test)", "flame.000.tga");
    flame.twoSided = true;
    s.materials = {flame};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Strip", Quad({-20, 0, 0}, {20, 0, 0}, {20, 0, 80}, {-20, 0, 80}, 0), "DC_Root"));
    return WhiteVertexColours(s);
}

// A whip chain's link (about as long as the chain effect spaces its links)
// and the heavier head at the chain's end, each one box round its origin.
Scene ChainModel(const char* sceneName, float half, float length) {
    Scene s;
    s.sceneName = sceneName;
    s.materials = {Textured("Chain", "rgb_grey.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Link", CentredBox(half, length, half, 0), "DC_Root"));
    return WhiteVertexColours(s);
}

Scene PhantomModel() {
    Scene s;
    s.sceneName = "Phantom.max";
    Material ghost = Textured("Ghost", "floor.tga");
    ghost.materialClass = "VAV_Material";
    ghost.extended = {{"ShaderType", "Phantom", {}}};
    s.materials = {ghost};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry("Body", Box(22, 14, 120, 0), "DC_Root"));
    Object head = Geometry("Head", Box(12, 12, 26, 0), "DC_Root");
    head.pivot.position = {0, 0, 128};
    s.objects.push_back(head);
    return WhiteVertexColours(s);
}

// A model of one omni light under its root, nothing drawn.
Scene OneLightModel(const char* sceneName, const Vec3& colour, float attStart, float attEnd) {
    Scene s;
    s.sceneName = sceneName;
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object light = Node("Light", "DC_Root", {0, 0, 0});
    light.kind = "Luz";
    light.light.colour = colour;
    light.light.attenuation = true;
    light.light.attStart = attStart;
    light.light.attEnd = attEnd;
    s.objects.push_back(light);
    return s;
}

// The light effects' model: one warm omni light the effects drive.
Scene LightingModel() {
    return OneLightModel("Lighting.max", {1.0f, 1.0f, 1.0f}, 20, 300);
}

// A small pale crystal on its root; the soul's carries the two nodes its
// trail's emitters follow.
Scene CrystalModel(const std::string& sceneName, float size, bool links) {
    Scene s;
    s.sceneName = sceneName;
    s.materials = {Textured("Crystal", "rgb_white.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object body = Node("Crystal", "DC_Root", {0, 0, 0});
    body.kind = "Geometria";
    body.mesh = Box(size * 0.4f, size * 0.4f, size, 0);
    s.objects.push_back(body);
    if (links) {
        s.objects.push_back(Node("DC_Link_01", "DC_Root", {0, 0, size * 0.5f}));
        s.objects.push_back(Node("DC_Link_02", "DC_Root", {0, 0, -size * 0.5f}));
    }
    return WhiteVertexColours(s);
}

// One turn of the crystal about its upright axis.
void SpinCrystal(Object* o) {
    if (o->name != "DC_Root")
        return;
    const int frames = int(o->transform[7].values.size());
    for (int f = 0; f < frames; ++f) {
        o->transform[4].values[size_t(f)] = 0;
        o->transform[5].values[size_t(f)] = 0;
        o->transform[6].values[size_t(f)] = 1;
        o->transform[7].values[size_t(f)] = 6.2831853f * float(f) / float(frames - 1);
    }
}

// The crypt's statues: Kestrel's figure with an eye the light beam leaves from.
Scene StatueModel() {
    Scene s = KestrelModel();
    s.sceneName = "statue.max";
    s.objects.push_back(Node("DC_Eye", "DC_Root", {0, 0, 160}));
    return s;
}

// A portal standing in the plane x = at (file axes) between two sectors,
// as wide as the rooms (y) and as high as their walls (z).
Object PortalAt(const std::string& name, float at, const std::string& side1, const std::string& side2) {
    Object o = Node(name, "_raiz_escena", {at, 0, 150});
    o.kind = "Portal";
    // A quarter turn about y stands the portal's plane upright, facing +x.
    o.pivot.rotation = {0, 1, 0, 1.5707964f};
    o.portal.width = 300;
    o.portal.height = 2000;
    o.portal.side1 = side1;
    o.portal.side2 = side2;
    return o;
}

// The sample level's map (file axes, Z up): four rooms in a row along +x,
// each a sector with its own floor, joined by portals, and an open courtyard
// under the sky past the last one. The first room holds a floor and a ramp
// the player walks on, a wall, an invisible blocker for characters, a prop
// left out of the collision, a decal lying on the floor and, hidden, the
// patch of meadow grass whose material the grass map's points name.
Scene LevelMap() {
    Scene s;
    s.sceneName = "menu_map.max";
    Material decal = Textured("Puddle(+decal)", "rgb_grey.tga");
    Material meadow = Textured("Meadow", "rgb_grey.tga");
    meadow.materialClass = "VAV_Material";
    meadow.extended = {{"ShaderType", "Grass", {}}, {"ShaderPreset", "$Meadow", {}}};
    s.materials = {Textured("Stone", "rgb_ground.tga"), decal, meadow};
    const char* const sectors[] = {"Sector1", "Sector2", "Sector3", "Sector4", "Courtyard(+sky_sector)"};
    for (const char* name : sectors)
        s.objects.push_back(Node(name, "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Geometry(
        "Floor(+collide)", Quad({-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0}, 0), "Sector1"));
    for (int i = 1; i < 5; ++i) {
        const float x0 = 1000.0f * float(i), x1 = x0 + 1000.0f;
        s.objects.push_back(Geometry(std::string("Floor") + std::to_string(i + 1) + "(+collide)",
                                     Quad({x0, -1000, 0}, {x1, -1000, 0}, {x1, 1000, 0}, {x0, 1000, 0}, 0),
                                     sectors[i]));
        s.objects.push_back(PortalAt("Portal" + std::to_string(i), x0, sectors[i], sectors[i - 1]));
    }
    s.objects.push_back(
        Geometry("Ramp(+collide)", Quad({200, 200, 0}, {600, 200, 0}, {600, 400, 150}, {200, 400, 150}, 0), "Sector1"));
    s.objects.push_back(Geometry("Wall(+collide:WALL)",
                                 Quad({-1000, 1000, 0}, {1000, 1000, 0}, {1000, 1000, 300}, {-1000, 1000, 300}, 0),
                                 "Sector1"));
    Object blocker = Geometry("Gate blocker(+collide:CHAR)", Box(100, 10, 200, 0), "Sector1");
    blocker.pivot.position = {-400, 600, 0};
    blocker.renderable = false;
    s.objects.push_back(blocker);
    Object crate = Geometry("Crate(+no_collide)", Box(40, 40, 80, 0), "Sector1");
    crate.pivot.position = {300, -300, 0};
    s.objects.push_back(crate);
    s.objects.push_back(Geometry("Puddle(+collide)",
                                 Quad({-100, -100, 1}, {100, -100, 1}, {100, 100, 1}, {-100, 100, 1}, 1), "Sector1"));
    // The grass map draws the tufts; this face only brings the grass material
    // into the level, so it is neither drawn nor collided with.
    Object grass =
        Geometry("Meadow(+grass)", Quad({-600, -600, 1}, {600, -600, 1}, {600, 600, 1}, {-600, 600, 1}, 2), "Sector1");
    grass.renderable = false;
    s.objects.push_back(grass);
    return s;
}

// A picture as an uncompressed 24-bit Targa, rows from the top; pixel(x, y)
// gives 0xRRGGBB.
template <class Pixel> std::string Targa(int w, int h, Pixel pixel) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(w & 0xFF), out[13] = char(w >> 8);
    out[14] = char(h & 0xFF), out[15] = char(h >> 8);
    out[16] = 24;
    out[17] = 0x20;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            out += char(c & 0xFF);
            out += char((c >> 8) & 0xFF);
            out += char((c >> 16) & 0xFF);
        }
    return out;
}

// The same with an alpha channel: pixel(x, y) gives 0xAARRGGBB.
template <class Pixel> std::string Targa32(int w, int h, Pixel pixel) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(w & 0xFF), out[13] = char(w >> 8);
    out[14] = char(h & 0xFF), out[15] = char(h >> 8);
    out[16] = 32;
    out[17] = 0x28;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            out += char(c & 0xFF);
            out += char((c >> 8) & 0xFF);
            out += char((c >> 16) & 0xFF);
            out += char((c >> 24) & 0xFF);
        }
    return out;
}

uint32_t Rgb(int r, int g, int b) {
    auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// A cheap fixed hash of a cell, for grain and stars.
int Hash(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFF);
}

// Flagstones: light grey-brown slabs with dark joints.
uint32_t Flagstone(int x, int y) {
    const bool joint = x % 32 < 2 || (y + (x / 32 % 2) * 16) % 32 < 2;
    const int v = joint ? 50 : 130 + Hash(x / 32, (y + (x / 32 % 2) * 16) / 32) / 8 + Hash(x, y) / 24;
    return Rgb(v, v - 8, v - 22);
}

// Bricks: red-brown courses with pale mortar.
uint32_t Brick(int x, int y) {
    const int row = y / 16;
    const bool mortar = y % 16 < 2 || (x + (row % 2) * 16) % 32 < 2;
    if (mortar)
        return Rgb(170, 165, 150);
    const int v = Hash((x + (row % 2) * 16) / 32, row) / 6 + Hash(x, y) / 20;
    return Rgb(140 + v, 60 + v / 2, 45 + v / 3);
}

// Pillar stone: pale with vertical flutes.
uint32_t Pillar(int x, int y) {
    const int v = 170 + int(30 * std::cos(6.2831853f * float(x) / 16.0f)) + Hash(x, y) / 32;
    return Rgb(v, v, v - 10);
}

// A night sky: deep blue darkening upwards, stars, and a pale band that shows
// the sky turning.
uint32_t NightSky(int x, int y) {
    const int size = 128;
    int r = 20 + y / 6, g = 30 + y / 5, b = 70 + y / 3;
    const float band = std::fabs(float(x + y) - float(size)) / 10.0f;
    if (band < 1.0f) {
        const int add = int(90 * (1.0f - band));
        r += add, g += add, b += add / 2;
    }
    if (Hash(x, y) > 253) {
        r = 235, g = 235, b = 255;
    }
    return Rgb(r, g, b);
}

// The light picture of the level's projected light: a soft round spot.
// Normal maps of the crypt's stones (x, y, z as 0..255): the joints slope
// towards their middle line, the faces stand flat.
uint32_t FlagstoneNormal(int x, int y) {
    const int jx = x % 32, jy = (y + (x / 32 % 2) * 16) % 32;
    const int nx = jx < 2 ? (jx == 0 ? 90 : 166) : 128, ny = jy < 2 ? (jy == 0 ? 90 : 166) : 128;
    return Rgb(nx, ny, 240);
}
uint32_t BrickNormal(int x, int y) {
    const int row = y / 16, jx = (x + (row % 2) * 16) % 32, jy = y % 16;
    const int nx = jx < 2 ? (jx == 0 ? 90 : 166) : 128, ny = jy < 2 ? (jy == 0 ? 90 : 166) : 128;
    return Rgb(nx, ny, 240);
}
// Specular maps: the faces glint a little, the joints not at all.
uint32_t FlagstoneSpecular(int x, int y) {
    const bool joint = x % 32 < 2 || (y + (x / 32 % 2) * 16) % 32 < 2;
    const int v = joint ? 0 : 40 + Hash(x, y) / 8;
    return Rgb(v, v, v);
}
uint32_t BrickSpecular(int x, int y) {
    const bool joint = y % 16 < 2 || (x + (y / 16 % 2) * 16) % 32 < 2;
    return joint ? Rgb(0, 0, 0) : Rgb(24, 22, 20);
}
// Glowing runes on the tomb's lid: pale blue strokes on black.
uint32_t Runes(int x, int y) {
    const bool stroke = (x % 16 == 3 && y % 32 > 4 && y % 32 < 28) || (y % 32 == 6 && x % 16 > 3 && x % 16 < 12) ||
                        ((x + y) % 16 == 0 && y % 32 > 10 && y % 32 < 24);
    return stroke ? Rgb(140, 200, 255) : Rgb(0, 0, 0);
}
// An iron grate: bars every 8 texels, open (alpha 0) between them.
uint32_t Grate(int x, int y) {
    const bool bar = x % 8 < 2 || y % 8 < 2;
    return bar ? 0xFF000000u | Rgb(60, 56, 52) : 0u;
}
// The wet surfaces' pictures: puddle spread, ripple rings, run-off streaks.
uint32_t WetPuddle(int x, int y) {
    const int v = 64 + Hash(x / 8, y / 8) / 2 + Hash(x, y) / 16;
    return Rgb(v, v, v);
}
uint32_t WetRipple(int x, int y) {
    const float dx = float(x % 32) - 15.5f, dy = float(y % 32) - 15.5f;
    const int v = int(127.5f + 127.5f * std::cos(std::sqrt(dx * dx + dy * dy) * 0.8f));
    return Rgb(v, v, v);
}
uint32_t WetStreak(int x, int y) {
    const int v = (Hash(x / 2, 0) > 150 ? 200 : 40) + Hash(x, y) / 32;
    return Rgb(v, v, v);
}

// The nave's grass blades: bright green, darker toward the root (the
// picture's bottom rows), with a paler midrib.
uint32_t GrassBlade(int x, int y) {
    const int shade = 90 + (63 - y) * 2 + Hash(x, y) / 16;
    const bool rib = x % 16 == 7 || x % 16 == 8;
    return Rgb(shade / 4 + (rib ? 30 : 0), std::min(shade + 40, 255), shade / 5);
}
// The tree's bark: brown with dark vertical furrows.
uint32_t Bark(int x, int y) {
    const int v = (x % 8 < 2 ? 50 : 100) + Hash(x, y / 4) / 12;
    return Rgb(v, v * 3 / 4, v / 2);
}
// The cobweb: pale threads, radial and in rings, clear between them.
uint32_t CobwebPicture(int x, int y) {
    const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const bool spoke = x == y || x + y == 63 || x == 31 || y == 31;
    const bool ring = r < 31 && std::fabs(std::fmod(r, 9.0f) - 4.5f) > 4.0f;
    return spoke || ring ? 0xC0000000u | Rgb(225, 225, 230) : 0u;
}
// A flame in four frames: a tongue narrowing upwards, yellow at its root and
// red at its tip, its height and sway changing from frame to frame.
uint32_t FlameFrame(int f, int x, int y) {
    const float height = 22.0f + float((f * 5) % 4) * 3.0f, sway = float(f % 2 == 0 ? 1 : -1) * float(f) * 0.6f;
    const float up = 31.0f - float(y);
    if (up > height)
        return 0u;
    const float half = 7.0f * (1.0f - up / height), dx = float(x) - 7.5f - sway * up / height;
    if (std::fabs(dx) > half)
        return 0u;
    const int heat = int(255.0f * (1.0f - up / height));
    return 0xFF000000u | Rgb(255, 90 + heat * 2 / 3, heat / 3);
}
// A leaf card's picture: a green oval leaf with a midrib, clear (alpha 0)
// around it.
uint32_t LeafPicture(int x, int y) {
    const float dx = (float(x) - 15.5f) / 10.0f, dy = (float(y) - 15.5f) / 15.0f;
    if (dx * dx + dy * dy > 1.0f)
        return 0u;
    const bool rib = x == 15 || x == 16;
    const int v = 120 + Hash(x, y) / 8;
    return 0xFF000000u | Rgb(rib ? 140 : v / 3, rib ? 200 : v + 40, v / 5);
}

// The cloister's ice: pale blue with darker cracks; its mask keeps the ice
// thick in the middle and thin towards the edges.
uint32_t Ice(int x, int y) {
    const bool crack = (x + 2 * y) % 29 == 0 || (3 * x - y + 64) % 37 == 0;
    const int v = crack ? 150 : 205 + Hash(x, y) / 16;
    return Rgb(v - 25, v - 5, std::min(v + 30, 255));
}
uint32_t IceMask(int x, int y) {
    const float dx = (float(x) - 31.5f) / 32.0f, dy = (float(y) - 31.5f) / 32.0f;
    const int v = int(255.0f * std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)));
    return Rgb(v, v, v);
}

// The aberration's strip: a wave drifting a quarter of the picture per frame
// (red and green around the middle grey give the shift).
uint32_t AberrationFrame(int frame, int x, int y) {
    const float k = 6.2831853f / 32.0f;
    const int r = int(128.0f + 100.0f * std::sin(float(x + frame * 8) * k));
    const int g = int(128.0f + 100.0f * std::cos(float(y + frame * 8) * k));
    return Rgb(r, g, 128);
}

// The sky light's environment pictures, looked up by a normal's x and z (the
// middle faces up): the night sky's diffuse glow, pale overhead and dark at
// the horizon, and the moon's glint low towards the cloister.
uint32_t SkyGlow(int x, int y) {
    const float dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
    const float up = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    return Rgb(int(24 + 60 * up), int(28 + 68 * up), int(44 + 96 * up));
}
uint32_t MoonGlint(int x, int y) {
    const float dx = (float(x) - 26.0f) / 8.0f, dy = (float(y) - 20.0f) / 8.0f;
    const float g = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    return Rgb(int(16 + 200 * g * g), int(18 + 205 * g * g), int(30 + 215 * g * g));
}

uint32_t Spot(int x, int y) {
    const float dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    const int v = d >= 1.0f ? 0 : int(255 * (1.0f - d) * (1.0f - d));
    return Rgb(v, v, v);
}

// A flat four-cornered face split into cells (a to b is u, b to c is v), its
// texture repeated tileU x tileV times.
Mesh Surface(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int cellsU, int cellsV, float tileU, float tileV, int material) {
    Mesh m = Quad(a, b, c, d, material);
    const Vec3 n = m.normals[0][0];
    m.vertices.clear();
    m.uvs.clear();
    m.faces.clear();
    m.uvFaces.clear();
    m.normals.clear();
    for (int j = 0; j <= cellsV; ++j)
        for (int i = 0; i <= cellsU; ++i) {
            const float u = float(i) / float(cellsU), v = float(j) / float(cellsV);
            Vec3 p;
            for (int k = 0; k < 3; ++k)
                p[k] = (1 - v) * ((1 - u) * a[k] + u * b[k]) + v * ((1 - u) * d[k] + u * c[k]);
            m.vertices.push_back(p);
            m.uvs.push_back({u * tileU, v * tileV});
        }
    for (int j = 0; j < cellsV; ++j)
        for (int i = 0; i < cellsU; ++i) {
            const int p0 = j * (cellsU + 1) + i, p1 = p0 + 1, p3 = p0 + cellsU + 1, p2 = p3 + 1;
            m.faces.push_back({p0, p1, p2, 0});
            m.faces.push_back({p0, p2, p3, 0});
            m.uvFaces.push_back({p0, p1, p2});
            m.uvFaces.push_back({p0, p2, p3});
            m.normals.push_back({n, n, n});
            m.normals.push_back({n, n, n});
        }
    return m;
}

struct BakedLight {
    Vec3 at, colour;
    float range;
};

// Vertex colours from the level's lights (an ambient part and a linear fall
// off), so the map reads as lit however it is drawn; offset places the
// mesh's vertices in the level.
void Bake(Mesh* m, const std::vector<BakedLight>& lights, Vec3 offset = {0, 0, 0}) {
    m->vertexColors.values.clear();
    for (const Vec3& v : m->vertices) {
        Vec3 c{0.3f, 0.3f, 0.36f};
        for (const BakedLight& l : lights) {
            float d2 = 0;
            for (int k = 0; k < 3; ++k)
                d2 += (v[k] + offset[k] - l.at[k]) * (v[k] + offset[k] - l.at[k]);
            const float f = std::max(0.0f, 1.0f - std::sqrt(d2) / l.range);
            for (int k = 0; k < 3; ++k)
                c[k] += l.colour[k] * f;
        }
        for (float& x : c)
            x = std::min(x, 1.0f);
        m->vertexColors.values.push_back(c);
    }
    m->vertexColors.faces.clear();
    for (const auto& f : m->faces)
        m->vertexColors.faces.push_back({f[0], f[1], f[2]});
}

Object LightAt(const std::string& name, const std::string& kind, Vec3 at, Vec3 colour) {
    Object o = Node(name, "_raiz_escena", at);
    o.kind = "Luz";
    o.light.kind = kind;
    o.light.colour = colour;
    o.light.attenuation = true;
    o.light.attStart = 100;
    o.light.attEnd = 900;
    return o;
}

// A box centred on its origin: the sample door's parts (half sizes as the
// door's physics stream gives them) and the lever.
Scene DoorPartModel(const std::string& name, float hx, float hy, float hz) {
    Scene s;
    s.sceneName = name + ".max";
    s.materials = {Textured("Wood", "rgb_ground.tga")};
    Mesh box = Box(hx, hy, 2 * hz, 0);
    for (Vec3& v : box.vertices)
        v[2] -= hz;
    s.objects.push_back(Geometry(name, box));
    return WhiteVertexColours(s);
}

// The rubble (file axes, Z up): a few rough stones lying together, each a
// box of its own size set apart and sunk a little into the others.
Scene RubbleModel() {
    Scene s;
    s.sceneName = "rubble.max";
    s.materials = {Textured("Stone", "rgb_ground.tga")};
    const struct {
        const char* name;
        float size[3];
        float at[3];
    } stones[] = {{"Stone01", {18, 14, 10}, {0, 0, 0}},
                  {"Stone02", {12, 10, 8}, {13, 4, -1}},
                  {"Stone03", {9, 11, 7}, {-9, 8, -1}},
                  {"Stone04", {7, 6, 6}, {4, -10, -1}}};
    for (const auto& stone : stones) {
        Mesh m = Box(stone.size[0] * 0.5f, stone.size[1] * 0.5f, stone.size[2], 0);
        for (Vec3& v : m.vertices)
            for (int k = 0; k < 3; ++k)
                v[k] += stone.at[k];
        s.objects.push_back(Geometry(stone.name, m));
    }
    return WhiteVertexColours(s);
}

// The crypt, the sample game's first playable level (file axes, Z up): four
// halls in a row along +x joined by portals and an open cloister under the
// sky past the last one, with flagstone floors and brick walls in the map
// collision, pillars in a level-of-detail layer, an omni, a spot, a box and a
// sky light, a camera in the first hall looking down the row, and dummies.
Scene CryptMap() {
    Scene s;
    s.sceneName = "crypt_map.max";
    s.ambient = {0.35f, 0.35f, 0.4f};
    // The stones draw through the G-buffer's standard shader with their normal
    // (-B) and specular (-S) maps; the runes glow by themselves.
    Material flagstones = Textured("Flagstones", "floor.tga");
    Material bricks = Textured("Bricks", "wall.tga");
    for (Material* m : {&flagstones, &bricks}) {
        m->materialClass = "VAV_Material";
        m->extended = {{"ShaderType", "Standard", {}}};
    }
    // The cloister's flagstones lie open to the rain: their stone surface
    // type is the one the rain splashes on.
    Material cloisterStones = flagstones;
    cloisterStones.name = "CloisterFlagstones";
    cloisterStones.extended.push_back({"SurfaceType", "STONE", {}});
    Material runes = Textured("Runes", "runes.tga");
    runes.materialClass = "VAV_Material";
    runes.extended = {{"ShaderType", "SelfIlum", {}}};
    runes.twoSided = true;
    Material grate = Textured("Grate(+alpha_test)", "grate.tga");
    grate.twoSided = true;
    // The see-through surfaces: a pool in the open nave before the start (its
    // preset names its surface as the reflection plane), a pane in the
    // chapel, mist over the ossuary floor.
    Material pool = Textured("Pool", "floor.tga");
    pool.extended = {{"ShaderType", "Waves", {}}, {"ShaderPreset", "$Pool", {}}};
    Material pane = Textured("Pane", "floor.tga");
    pane.extended = {{"ShaderType", "Glass", {}}, {"ShaderPreset", "$Pane", {}}};
    pane.twoSided = true;
    Material mist = Textured("OssuaryMist", "floor.tga");
    mist.extended = {{"ShaderType", "Mist", {}}, {"ShaderPreset", "$Ossuary", {}}};
    // Snow lies on the cloister's stones where the vertex colours' red allows it.
    Material snow = Textured("CloisterSnow", "floor.tga");
    snow.extended = {{"ShaderType", "Snow", {}}, {"ShaderPreset", "$Cloister", {}}};
    // The ice beside it: its standard diffuse name "ice-D." gives its mask "ice-ICEMASK.".
    Material ice = Textured("CloisterIce", "ice.tga");
    ice.extended = {{"ShaderType", "Ice", {}}, {"ShaderPreset", "$Cloister", {}}};
    // Grass grows in the open nave ahead of the start: the grass map's points
    // name this material's "Meadow" preset.
    Material meadow = Textured("Meadow", "grass.tga");
    meadow.extended = {{"ShaderType", "Grass", {}}, {"ShaderPreset", "$Meadow", {}}};
    // A mosaic of two stones in the chapel's floor, blended by the mapping
    // channel's value: the map build gives its one-stone triangles plain
    // one-layer copies of the material.
    Material mosaic = Textured("ChapelMosaic", "floor.tga");
    Map second;
    second.bitmap = "wall.tga";
    Map first;
    first.bitmap = "floor.tga";
    mosaic.extended = {{"ShaderType", "Multitexture", {}}, {"Texture1", "", first}, {"Texture2", "", second}};
    for (Material* m : {&pool, &pane, &mist, &snow, &ice, &meadow, &mosaic})
        m->materialClass = "VAV_Material";
    s.materials = {flagstones, bricks, Textured("Pillar", "pillar.tga"), runes, grate, pool, pane, mist, snow, ice,
                   meadow, mosaic, cloisterStones};
    // The nave's roof has fallen: it lies under the sky like the cloister.
    const char* const sectors[] = {"Nave(+sky_sector)", "Aisle", "Chapel", "Ossuary", "Cloister(+sky_sector)"};
    const float height = 400;
    const std::vector<BakedLight> lights = {{{0, 0, 320}, {1.0f, 0.75f, 0.45f}, 1400},
                                            {{2500, 0, 390}, {0.55f, 0.65f, 0.9f}, 1100},
                                            {{3500, 0, 200}, {0.8f, 0.5f, 0.3f}, 900},
                                            {{4500, 0, 2000}, {0.35f, 0.4f, 0.6f}, 2600}};
    auto lit = [&](const std::string& name, Mesh mesh, const char* sector) {
        Bake(&mesh, lights);
        return Geometry(name, std::move(mesh), sector);
    };
    for (const char* name : sectors)
        s.objects.push_back(Node(name, "_raiz_escena", {0, 0, 0}));
    for (int i = 0; i < 5; ++i) {
        // The first hall reaches back to x = -1000, the others are 1000 long.
        const float x0 = i == 0 ? -1000.0f : 1000.0f * float(i), x1 = 1000.0f * float(i + 1);
        const int cells = int((x1 - x0) / 250);
        const float tiles = (x1 - x0) / 250;
        const std::string n = std::to_string(i + 1);
        s.objects.push_back(lit(
            "Floor" + n + "(+collide)",
            Surface({x0, -1000, 0}, {x1, -1000, 0}, {x1, 1000, 0}, {x0, 1000, 0}, cells, 8, tiles, 8, i == 4 ? 12 : 0),
            sectors[i]));
        s.objects.push_back(lit(
            "WallN" + n + "(+collide)",
            Surface({x0, 1000, 0}, {x1, 1000, 0}, {x1, 1000, height}, {x0, 1000, height}, cells, 2, tiles * 2, 3, 1),
            sectors[i]));
        s.objects.push_back(lit("WallS" + n + "(+collide)",
                                Surface({x1, -1000, 0}, {x0, -1000, 0}, {x0, -1000, height}, {x1, -1000, height}, cells,
                                        2, tiles * 2, 3, 1),
                                sectors[i]));
        if (i > 0) {
            Object portal = PortalAt("Arch" + std::to_string(i), x0, sectors[i], sectors[i - 1]);
            portal.portal.width = height;
            portal.pivot.position[2] = height / 2;
            // Facing the hall beyond, its first side.
            portal.pivot.rotation = {0, 1, 0, -1.5707964f};
            s.objects.push_back(portal);
        }
    }
    s.objects.push_back(
        lit("WallW(+collide)",
            Surface({-1000, -1000, 0}, {-1000, 1000, 0}, {-1000, 1000, height}, {-1000, -1000, height}, 8, 2, 16, 3, 1),
            "Nave(+sky_sector)"));
    s.objects.push_back(
        lit("WallE(+collide)",
            Surface({5000, 1000, 0}, {5000, -1000, 0}, {5000, -1000, height}, {5000, 1000, height}, 8, 2, 16, 3, 1),
            "Cloister(+sky_sector)"));
    // Pillars along the aisle and the chapel: a layer the map build keeps
    // apart (hidden while world layers are on, shown with them off).
    for (int k = 0; k < 4; ++k) {
        const Vec3 at{1300.0f + 1000.0f * float(k / 2) + 400.0f * float(k % 2), k % 2 ? -600.0f : 600.0f, 0};
        Mesh mesh = Box(40, 40, height, 2);
        Bake(&mesh, lights, at);
        Object pillar = Geometry("Pillar" + std::to_string(k + 1) + "(+lod)", mesh, k < 2 ? "Aisle" : "Chapel");
        pillar.pivot.position = at;
        s.objects.push_back(pillar);
    }
    const Vec3 tombAt{2500, 0, 0};
    Mesh tombMesh = Box(150, 80, 90, 2);
    Bake(&tombMesh, lights, tombAt);
    Object tomb = Geometry("Tomb(+collide)", tombMesh, "Chapel");
    tomb.pivot.position = tombAt;
    s.objects.push_back(tomb);
    // The runes lie a finger above the lid; the grate closes the chapel's
    // drain beside the tomb (neither collides).
    Object tombRunes =
        Geometry("TombRunes", Quad({-60, -30, 91}, {60, -30, 91}, {60, 30, 91}, {-60, 30, 91}, 3), "Chapel");
    tombRunes.pivot.position = tombAt;
    s.objects.push_back(tombRunes);
    Object drain = Geometry("DrainGrate", Quad({-40, -40, 2}, {40, -40, 2}, {40, 40, 2}, {-40, 40, 2}, 4), "Chapel");
    drain.pivot.position = {2500, 250, 0};
    s.objects.push_back(drain);

    s.objects.push_back(
        Geometry("Pool(pass:+DEFORMATION)", Quad({-300, -450, 6}, {300, -450, 6}, {300, 150, 6}, {-300, 150, 6}, 5), sectors[0]));
    s.objects.push_back(
        Geometry("ChapelPane(pass:+DEFORMATION)", Quad({2800, 350, 40}, {2800, 750, 40}, {2800, 750, 320}, {2800, 350, 320}, 6), "Chapel"));
    s.objects.push_back(
        Geometry("OssuaryMist(pass:+MIST)", Quad({3100, -800, 30}, {3900, -800, 30}, {3900, 800, 30}, {3100, 800, 30}, 7), "Ossuary"));
    // The mosaic's west cell shows the first stone only, its east cell the
    // second only, the middle cell blends them.
    Mesh mosaicMesh = Surface({2100, -900, 2}, {2400, -900, 2}, {2400, -700, 2}, {2100, -700, 2}, 3, 1, 3, 2, 11);
    Channel blend;
    blend.number = 11;
    for (const Vec3& v : mosaicMesh.vertices)
        blend.values.push_back({v[0] < 2250 ? 0.0f : 1.0f, 0, 0});
    for (const auto& f : mosaicMesh.faces)
        blend.faces.push_back({f[0], f[1], f[2]});
    mosaicMesh.channels = {blend};
    s.objects.push_back(Geometry("ChapelMosaic", mosaicMesh, "Chapel"));
    // Red where snow lies; the last strip (x 4700 and on) has none, so the
    // map build moves it onto a plain copy of the material.
    Mesh snowMesh = Surface({4200, 300, 3}, {4800, 300, 3}, {4800, 800, 3}, {4200, 800, 3}, 6, 5, 3, 2.5f, 8);
    snowMesh.vertexColors.values.clear();
    for (const Vec3& v : snowMesh.vertices)
        snowMesh.vertexColors.values.push_back({v[0] < 4699 ? 1.0f : 0.0f, 1.0f, 1.0f});
    snowMesh.vertexColors.faces.clear();
    for (const auto& f : snowMesh.faces)
        snowMesh.vertexColors.faces.push_back({f[0], f[1], f[2]});
    s.objects.push_back(Geometry("CloisterSnow(pass:+TERRAIN)", snowMesh, sectors[4]));
    Mesh iceMesh = Surface({4200, -800, 2}, {4800, -800, 2}, {4800, -300, 2}, {4200, -300, 2}, 2, 2, 1, 1, 9);
    iceMesh.vertexColors.values.assign(iceMesh.vertices.size(), {1.0f, 1.0f, 1.0f});
    iceMesh.vertexColors.faces.clear();
    for (const auto& f : iceMesh.faces)
        iceMesh.vertexColors.faces.push_back({f[0], f[1], f[2]});
    s.objects.push_back(Geometry("CloisterIce(pass:+TERRAIN)", iceMesh, sectors[4]));

    // The grass map draws the blades; this face only brings their material
    // into the level, so it is neither drawn nor collided with.
    Object grass =
        Geometry("Meadow(+grass)", Quad({450, 0, 1}, {950, 0, 1}, {950, 500, 1}, {450, 500, 1}, 10), sectors[0]);
    grass.renderable = false;
    s.objects.push_back(grass);

    // A stone ledge against the ossuary's north wall, 230 high, for hanging and climbing.
    const Vec3 ledgeAt{3500, 900, 0};
    Mesh ledgeMesh = Box(200, 100, 230, 1);
    Bake(&ledgeMesh, lights, ledgeAt);
    Object ledge = Geometry("Ledge(+collide)", ledgeMesh, "Ossuary");
    ledge.pivot.position = ledgeAt;
    s.objects.push_back(ledge);

    Object omni = LightAt("Omni01", "omni", {0, 0, 320}, {1.0f, 0.8f, 0.55f});
    omni.propLines = {"[Light]", "FixedIntens=0.15"};
    s.objects.push_back(omni);
    // Hung low past the tomb's east end, so the tomb throws a long shadow
    // across the lit floor towards the aisle.
    Object spot = LightAt("Spot01", "spot", {2850, 0, 250}, {0.7f, 0.8f, 1.0f});
    // Turned about the hall's width to face the tomb (the light shines along its own -z).
    spot.pivot.rotation = {0, 1, 0, -0.9505468f};
    spot.light.target = "Spot01.Target";
    spot.light.hotspot = 50;
    spot.light.falloff = 80;
    spot.light.intensity = 2;
    spot.light.attStart = 200;
    spot.light.attEnd = 1400;
    // The tomb's spot light casts the world's and the models' shadows (the
    // models' own too) and lights the chapel's dusty air.
    spot.light.shadow = "On";
    // No fixed share: the tomb's shadow stays dark in its pool.
    spot.propLines = {"[Light]", "ShadowCast=3", "VolumetricMult=0.6", "SelfShadow=1", "FixedIntens=0"};
    s.objects.push_back(spot);
    Object spotTarget = Node("Spot01.Target", "_raiz_escena", {2500, 0, 0});
    spotTarget.kind = "Objetivo";
    s.objects.push_back(spotTarget);
    // A low moon beyond the cloister shining down the row through the fallen
    // roofs: the sky light (a spot light with the sky flag, orthographic),
    // which casts the cascaded shadows, draws its shafts in the air and gives
    // the god rays their sun ahead of the first hall's view.
    Object sky = LightAt("Sky01", "spot", {9000, -600, 2600}, {0.35f, 0.4f, 0.6f});
    sky.light.target = "Sky01.Target";
    sky.light.hotspot = 50;
    sky.light.falloff = 60;
    sky.light.attEnd = 12000;
    sky.light.shadow = "On";
    // Its ambient and fixed shares are a dim night blue, so the halls under
    // roofs stay dark but for their own lights; its environment pictures and
    // its Fresnel rim (light textures 52 and 53 of the crypt's list) give the
    // stone a cold sheen.
    sky.propLines = {"[Light]",
                     "Mode=3",
                     "ShadowCast=3",
                     "ProjOrtho=1",
                     "VolumetricMult=0.3",
                     "AmbientColor=26 30 44",
                     "AmbientIntens=1",
                     "FixedColor=12 14 20",
                     "FixedIntens=1",
                     "EnvEnable=1",
                     "EnvDiffuseID=52",
                     "EnvSpecularID=53",
                     "EnvDiffuseColor=255 255 255",
                     "EnvDiffuseMult=0.6",
                     "EnvSpecularColor=255 255 255",
                     "EnvSpecularMult=0.8",
                     "FresnelEnable=1",
                     "FresnelEdgeColor=70 80 120",
                     "FresnelEdgeMult=0.5",
                     "FresnelEdgeExp=0.2"};
    s.objects.push_back(sky);
    Object skyTarget = Node("Sky01.Target", "_raiz_escena", {2500, 0, 0});
    skyTarget.kind = "Objetivo";
    s.objects.push_back(skyTarget);
    Object box = LightAt("Box01", "box", {3500, 0, 200}, {0.9f, 0.6f, 0.4f});
    box.light.boxSize = {900, 900, 400};
    box.propLines = {"[Light]", "FixedIntens=0.15"};
    s.objects.push_back(box);

    Object camera = Node("Camera01", "_raiz_escena", {-800, -250, 230});
    camera.kind = "Camara";
    camera.camera.target = "Camera01.Target";
    camera.camera.fov = 1.3f;
    camera.camera.farClip = 20000;
    s.objects.push_back(camera);
    Object target = Node("Camera01.Target", "_raiz_escena", {4500, 0, 330});
    target.kind = "Objetivo";
    s.objects.push_back(target);

    s.objects.push_back(Node("DM_Start", "_raiz_escena", {-500, 0, 0}));
    Object altar = Node("DM_Altar", "_raiz_escena", {2500, 0, 90});
    altar.pivot.rotation = {0, 0, 1, 1.5707964f};
    s.objects.push_back(altar);
    return s;
}

// A capsule standing on its lower end: a ring of eight sides swept from one
// rounded end to the other, length tall and radius wide.
Mesh Capsule(float radius, float length, int material) {
    Mesh m;
    m.material = material;
    const int sides = 8, capRings = 3;
    std::vector<std::pair<float, float>> rings; // height, radius
    for (int k = 0; k <= capRings; ++k) {
        const float a = 1.5707964f * float(k) / float(capRings);
        rings.push_back({radius - radius * std::cos(a), radius * std::sin(a)});
    }
    for (int k = capRings; k >= 0; --k) {
        const float a = 1.5707964f * float(k) / float(capRings);
        rings.push_back({length - radius + radius * std::cos(a), radius * std::sin(a)});
    }
    for (const auto& r : rings)
        for (int j = 0; j < sides; ++j) {
            const float a = 6.2831853f * float(j) / float(sides);
            m.vertices.push_back({r.second * std::cos(a), r.second * std::sin(a), r.first});
        }
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int j = 0; j < sides; ++j) {
            const int a = int(r) * sides + j, b = int(r) * sides + (j + 1) % sides, c = a + sides, d = b + sides;
            m.faces.push_back({a, b, d, 0});
            m.faces.push_back({a, d, c, 0});
            m.uvFaces.push_back({0, 1, 2});
            m.uvFaces.push_back({0, 2, 3});
            const float mid = 6.2831853f * (float(j) + 0.5f) / float(sides);
            const Vec3 n{std::cos(mid), std::sin(mid), 0};
            m.normals.push_back({n, n, n});
            m.normals.push_back({n, n, n});
        }
    return m;
}

// One body part of an arena fighter: a box (half width, half depth, height)
// or, when round, a capsule (radius, unused, length) standing on its point
// or lying along the figure's forward axis (+y).
struct sBodyPart {
    const char* name;
    const char* bone;
    Vec3 at;
    Vec3 size;
    bool round;
    bool lying;
};

// An arena fighter: the small skeleton ("DC_Root" at the hips, "Bip01",
// "Bip01 Spine", "Bip01 Head" and "DC_Floor" at the feet) with its parts hung
// on the bones, white pictures coloured by the vertex colours. Positions are
// the scene's, as the file keeps them.
Scene FighterModel(const std::string& sceneName, float rootHeight, const float boneHeights[3],
                   const std::vector<sBodyPart>& parts, const std::vector<Vec3>& colours) {
    Scene s;
    s.sceneName = sceneName;
    s.materials = {Textured("Body", "rgb_white.tga")};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, rootHeight}));
    const char* bones[4] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"};
    s.objects.push_back(Node(bones[0], "DC_Root", {0, 0, rootHeight}));
    for (int b = 1; b < 4; ++b)
        s.objects.push_back(Node(bones[b], bones[b - 1], {0, 0, boneHeights[b - 1]}));
    s.objects.push_back(Node("DC_Floor", "DC_Root", {0, 0, 0}));
    for (size_t i = 0; i < parts.size(); ++i) {
        const sBodyPart& p = parts[i];
        Object o = Node(p.name, p.bone, p.at);
        o.kind = "Geometria";
        o.mesh = p.round ? Capsule(p.size[0], p.size[2], 0) : Box(p.size[0], p.size[1], p.size[2], 0);
        if (p.round && p.lying)
            for (Vec3& v : o.mesh.vertices) {
                // laid down along +y, centred on its point
                const float z = v[2];
                v[2] = v[1];
                v[1] = z - p.size[2] * 0.5f;
            }
        const Vec3 c = colours[std::min(i, colours.size() - 1)];
        o.mesh.vertexColors.values.assign(o.mesh.vertices.size(), c);
        for (const auto& f : o.mesh.faces)
            o.mesh.vertexColors.faces.push_back({f[0], f[1], f[2]});
        s.objects.push_back(o);
    }
    return s;
}

// The warg: a wolf-like beast on four legs, rust brown with a darker head.
Scene WargModel() {
    const float bones[3] = {70, 80, 95};
    const std::vector<sBodyPart> parts = {
        {"Trunk", "Bip01 Spine", {0, 0, 85}, {26, 0, 120}, true, true},
        {"LegFL", "Bip01 Pelvis", {-18, 40, 0}, {7, 7, 70}, false, false},
        {"LegFR", "Bip01 Pelvis", {18, 40, 0}, {7, 7, 70}, false, false},
        {"LegBL", "Bip01 Pelvis", {-18, -40, 0}, {7, 7, 70}, false, false},
        {"LegBR", "Bip01 Pelvis", {18, -40, 0}, {7, 7, 70}, false, false},
        {"Head", "Bip01 Head", {0, 80, 100}, {14, 24, 26}, false, false},
        {"Jaw", "Bip01 Head", {0, 110, 96}, {9, 14, 10}, false, false},
        {"Tail", "Bip01 Spine", {0, -85, 90}, {5, 0, 50}, true, true},
    };
    const std::vector<Vec3> colours = {{0.62f, 0.32f, 0.12f}, {0.5f, 0.26f, 0.1f}, {0.5f, 0.26f, 0.1f},
                                       {0.5f, 0.26f, 0.1f},   {0.5f, 0.26f, 0.1f}, {0.35f, 0.16f, 0.06f},
                                       {0.35f, 0.16f, 0.06f}, {0.62f, 0.32f, 0.12f}};
    return FighterModel("warg.max", 70, bones, parts, colours);
}

// The sword master: a tall figure in steel blue with a pale head and a
// long gold blade held forward in the right hand.
Scene SwordMasterModel() {
    const float bones[3] = {95, 120, 160};
    const std::vector<sBodyPart> parts = {
        {"LegL", "Bip01 Pelvis", {-14, 0, 0}, {9, 9, 92}, false, false},
        {"LegR", "Bip01 Pelvis", {14, 0, 0}, {9, 9, 92}, false, false},
        {"Trunk", "Bip01 Spine", {0, 0, 90}, {22, 0, 75}, true, false},
        {"ArmL", "Bip01 Spine", {-30, 0, 100}, {7, 0, 62}, true, false},
        {"ArmR", "Bip01 Spine", {30, 0, 100}, {7, 0, 62}, true, false},
        {"Head", "Bip01 Head", {0, 0, 166}, {11, 0, 26}, true, false},
        {"Sword", "Bip01 Spine", {30, 75, 110}, {2, 0, 110}, true, true},
    };
    const std::vector<Vec3> colours = {{0.2f, 0.28f, 0.6f}, {0.2f, 0.28f, 0.6f}, {0.25f, 0.35f, 0.75f},
                                       {0.2f, 0.28f, 0.6f}, {0.2f, 0.28f, 0.6f}, {0.85f, 0.75f, 0.6f},
                                       {0.95f, 0.8f, 0.25f}};
    return FighterModel("swordmaster.max", 128, bones, parts, colours);
}

// How an arena fighter's action moves it: attacks lunge the spine forward
// and down, hits and dodges crouch, the charge rises, the rest breathe.
void MoveFighter(Object* o, const std::string& action, float spineHeight, int frames) {
    if (o->name != "Bip01 Spine")
        return;
    const bool attack = action.find("Attack") != std::string::npos || action == "BlockBreaker";
    const bool crouch = action.rfind("Hit", 0) == 0 || action.rfind("Dodge", 0) == 0 || action == "Block" ||
                        action.find("RideHit") != std::string::npos;
    for (int f = 0; f < frames; ++f) {
        const float t = std::sin(3.1415927f * float(f) / float(frames - 1));
        float& z = o->transform[2].values[size_t(f)];
        if (attack) {
            o->transform[1].values[size_t(f)] += 25 * t;
            z = spineHeight - 8 * t;
        } else if (crouch) {
            z = spineHeight - 12 * t;
        } else if (action == "Charge") {
            z = spineHeight + 10 * t;
        } else {
            z = spineHeight + std::sin(6.2831853f * float(f) / float(frames));
        }
    }
}

// The sample arena, where enemies are fought one kind after another (file
// axes, Z up): a walled courtyard 6000 x 6000 under the night sky, its
// flagstone floor, walls and eight pillars in the map collision, a shallow
// pool south-east of the start whose edge is a point the sword master uses,
// a raised ledge east of the start, a patch of web on the floor south-west
// of it, a moon light, and the dummies: "DM_Start"
// for the player, "DM_Fighter01" to "DM_Fighter04" for the fighters before
// him, "DM_Pool" at the pool, "DM_Ledge" on the ledge's top and "DM_Web"
// north of the web.
Scene ArenaMap() {
    Scene s;
    s.sceneName = "arena_map.max";
    s.ambient = {0.4f, 0.4f, 0.45f};
    Material flagstones = Textured("Flagstones", "floor.tga");
    Material bricks = Textured("Bricks", "wall.tga");
    for (Material* m : {&flagstones, &bricks}) {
        m->materialClass = "VAV_Material";
        m->extended = {{"ShaderType", "Standard", {}}};
    }
    Material pool = Textured("ArenaPool", "floor.tga");
    pool.materialClass = "VAV_Material";
    pool.extended = {{"ShaderType", "Waves", {}}, {"ShaderPreset", "$Pool", {}}};
    // A web lies on the flagstones: its surface is one a mandrake never rises on.
    Material web = Textured("ArenaWeb", "grate.tga");
    web.materialClass = "VAV_Material";
    web.extended = {{"ShaderType", "Standard", {}}, {"SurfaceType", "WEB_EQ", {}}};
    s.materials = {flagstones, bricks, Textured("Pillar", "pillar.tga"), pool, web};
    const char* const sector = "Courtyard(+sky_sector)";
    s.objects.push_back(Node(sector, "_raiz_escena", {0, 0, 0}));
    const float half = 3000, height = 500;
    const std::vector<BakedLight> lights = {{{0, -1500, 600}, {0.9f, 0.7f, 0.45f}, 2600},
                                            {{0, 1500, 600}, {0.5f, 0.55f, 0.8f}, 2600}};
    auto lit = [&](const std::string& name, Mesh mesh, Vec3 at = {0, 0, 0}) {
        Bake(&mesh, lights, at);
        Object o = Geometry(name, std::move(mesh), sector);
        o.pivot.position = at;
        return o;
    };
    // A web a hair above the floor in the south-west of the yard, clear of
    // the fights before the start. A player at "DM_Web", 250 north of it,
    // facing south has it over most of the ground where a mandrake behind him
    // would rise; the mandrake has the strip east of it.
    const float webX0 = -2000, webY0 = -2750, webX1 = -1000, webY1 = -2000;
    s.objects.push_back(lit("Floor(+collide)", Surface({-half, -half, 0}, {half, -half, 0}, {half, half, 0},
                                                       {-half, half, 0}, 24, 24, 24, 24, 0)));
    s.objects.push_back(lit("ArenaWeb(+collide)", Surface({webX0, webY0, 1}, {webX1, webY0, 1}, {webX1, webY1, 1},
                                                          {webX0, webY1, 1}, 4, 3, 4, 3, 4)));
    const Vec3 corners[4] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    const char* const walls[4] = {"WallS(+collide)", "WallE(+collide)", "WallN(+collide)", "WallW(+collide)"};
    for (int w = 0; w < 4; ++w) {
        const Vec3 a = corners[(w + 1) % 4], b = corners[w];
        s.objects.push_back(lit(walls[w], Surface(a, b, {b[0], b[1], height}, {a[0], a[1], height}, 24, 2, 24, 4, 1)));
    }
    // Pillars on a ring round the middle, clear of the fighters' ground.
    const Vec3 pillars[8] = {{-2200, -2200, 0}, {2200, -2200, 0}, {2200, 2200, 0}, {-2200, 2200, 0},
                             {-2200, 0, 0},     {2200, 0, 0},     {0, 2200, 0},    {-1200, 1200, 0}};
    for (int k = 0; k < 8; ++k)
        s.objects.push_back(lit("Pillar" + std::to_string(k + 1) + "(+collide)", Box(60, 60, height, 2), pillars[k]));
    // A raised brick ledge east of the start, clear of the pool and out of
    // Kestrel's view of the fighters: one that follows its target's height
    // starts up there.
    const Vec3 ledge = {1700, -1100, 0};
    const float ledgeHeight = 450;
    s.objects.push_back(lit("Ledge(+collide)", Box(200, 200, ledgeHeight, 1), ledge));
    // The pool: water a hand deep over the floor, its surface the reflection plane.
    s.objects.push_back(Geometry("ArenaPool(pass:+DEFORMATION)",
                                 Quad({600, -2500, 6}, {1600, -2500, 6}, {1600, -1700, 6}, {600, -1700, 6}, 3),
                                 sector));
    Object moon = LightAt("Moon01", "omni", {0, -1500, 900}, {0.9f, 0.8f, 0.65f});
    moon.light.attEnd = 4000;
    moon.propLines = {"[Light]", "FixedIntens=0.3"};
    s.objects.push_back(moon);
    s.objects.push_back(Node("DM_Start", "_raiz_escena", {0, -1500, 0}));
    for (int k = 0; k < 4; ++k) {
        Object fighter = Node("DM_Fighter0" + std::to_string(k + 1), "_raiz_escena",
                              {-600.0f + 400.0f * float(k), -600.0f - 100.0f * float(k % 2), 0});
        s.objects.push_back(fighter);
    }
    s.objects.push_back(Node("DM_Pool", "_raiz_escena", {600, -2100, 0}));
    s.objects.push_back(Node("DM_Ledge", "_raiz_escena", {ledge[0], ledge[1], ledgeHeight}));
    s.objects.push_back(Node("DM_Web", "_raiz_escena", {(webX0 + webX1) / 2, webY1 + 250, 0}));
    return s;
}

// A flat round floor of `rings` rings of `segments` cells about its centre,
// its texture repeated once every `tile` units.
Mesh Disc(Vec3 centre, float radius, int segments, int rings, float tile, int material) {
    Mesh m;
    m.material = material;
    const Vec3 up{0, 0, 1};
    m.vertices.push_back(centre);
    m.uvs.push_back({0, 0});
    for (int r = 1; r <= rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const float a = 6.2831853f * float(k) / float(segments), d = radius * float(r) / float(rings);
            m.vertices.push_back({centre[0] + d * std::cos(a), centre[1] + d * std::sin(a), centre[2]});
            m.uvs.push_back({d * std::cos(a) / tile, d * std::sin(a) / tile});
        }
    auto at = [&](int r, int k) { return r == 0 ? 0 : 1 + (r - 1) * segments + (k % segments); };
    auto face = [&](int a, int b, int c) {
        m.faces.push_back({a, b, c, 0});
        m.uvFaces.push_back({a, b, c});
        m.normals.push_back({up, up, up});
    };
    for (int k = 0; k < segments; ++k)
        face(0, at(1, k), at(1, k + 1));
    for (int r = 1; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            face(at(r, k), at(r + 1, k), at(r + 1, k + 1));
            face(at(r, k), at(r + 1, k + 1), at(r, k + 1));
        }
    return m;
}

// The ice elemental's hall: a round ice floor of radius 6000 about the
// elemental's arena, game (139, -152, -6487), walled by a ring of panels,
// with its dummies "DM_Kestrel_IceElemental" and "DM_IceElemental".
void AddIceHall(Scene* s, int iceMaterial, int wallMaterial) {
    const Vec3 centre = {139, -6487, -152};
    const float radius = 6000, height = 500;
    const std::string sector = "IceElementalHall(+sky_sector)";
    s->objects.push_back(Node(sector, "_raiz_escena", {0, 0, 0}));
    const std::vector<BakedLight> lights = {{{centre[0], centre[1] - 2500, centre[2] + 900}, {0.6f, 0.7f, 0.85f}, 5000},
                                            {{centre[0], centre[1] + 2500, centre[2] + 900}, {0.5f, 0.55f, 0.8f}, 5000}};
    auto lit = [&](const std::string& name, Mesh mesh) {
        Bake(&mesh, lights, {0, 0, 0});
        return Geometry(name, std::move(mesh), sector);
    };
    s->objects.push_back(lit("IceElementalHallFloor(+collide)", Disc(centre, radius, 48, 12, 400, iceMaterial)));
    const int panels = 48;
    for (int k = 0; k < panels; ++k) {
        const float a0 = 6.2831853f * float(k) / float(panels), a1 = 6.2831853f * float(k + 1) / float(panels);
        const Vec3 a = {centre[0] + radius * std::cos(a0), centre[1] + radius * std::sin(a0), centre[2]};
        const Vec3 b = {centre[0] + radius * std::cos(a1), centre[1] + radius * std::sin(a1), centre[2]};
        s->objects.push_back(lit("IceElementalHallWall" + std::to_string(k + 1) + "(+collide)",
                                 Surface(b, a, {a[0], a[1], centre[2] + height}, {b[0], b[1], centre[2] + height}, 2,
                                         2, 2, 4, wallMaterial)));
    }
    Object light = LightAt("IceElementalHallLight", "omni", {centre[0], centre[1], centre[2] + 1200},
                           {0.75f, 0.8f, 0.9f});
    light.light.attEnd = 7000;
    light.propLines = {"[Light]", "FixedIntens=0.3"};
    s->objects.push_back(light);
    s->objects.push_back(Node("DM_Kestrel_IceElemental", "_raiz_escena", {centre[0], centre[1] - 1000, centre[2]}));
    s->objects.push_back(Node("DM_IceElemental", "_raiz_escena", {centre[0], centre[1] + 400, centre[2]}));
}

// The sample boss halls (file axes, Z up): walled halls side by side under
// the night sky, one per boss of the third group, each with its flagstone
// floor, four walls, pillars as props and its dummies "DM_Kestrel_<Boss>"
// (the player's start) and "DM_<Boss>". A later boss adds its row. The ice
// elemental's round hall lies where its arena is, clear of the others.
Scene BossHallsMap() {
    Scene s;
    s.sceneName = "boss_halls_map.max";
    s.ambient = {0.4f, 0.38f, 0.45f};
    Material flagstones = Textured("Flagstones", "floor.tga");
    Material bricks = Textured("Bricks", "wall.tga");
    for (Material* m : {&flagstones, &bricks}) {
        m->materialClass = "VAV_Material";
        m->extended = {{"ShaderType", "Standard", {}}};
    }
    Material ice = Textured("IceFloor", "ice.tga");
    ice.materialClass = "VAV_Material";
    ice.extended = {{"ShaderType", "Standard", {}}, {"SurfaceType", "ICE", {}}};
    s.materials = {flagstones, bricks, Textured("Pillar", "pillar.tga"), ice};
    const struct {
        const char* boss;
        float x; // the hall's centre along x
        float y = 0;          // its centre along y (the game's z)
        float floor = 0;      // its floor's height
        float height = 500;   // its walls' height
        const char* twin = nullptr; // another boss fought in the same hall, with dummies of its own
        float south = 1800;   // its floor's reach south of its centre
    } halls[] = {// west of the ice hall's ring
                 {"Necromancer", -8000},
                 // Round the grave digger's crazy-phase spots, game (0, 1920) and (0, 1015); its south
                 // wall stands clear of the ice hall's ring.
                 {"GraveDigger", 0, 1000, 0, 500, nullptr, 1400},
                 {"MechanicalM", 20000},
                 {"Butcher", 24000},
                 // the elite vampires' round arenas (their floors are the square's middle)
                 {"EliteVampA", 28000},
                 {"EliteVampB", 32000},
                 {"BlackKnight", 36000},
                 // where the vampire dark lord summons its warriors, game (13000..14070, -6780, -85300..-85760)
                 {"Darklord2V", 13500, -85500, -6780},
                 {"SilverWarrior", 40000},
                 // the flying dark lord's walls are higher than it hovers
                 {"Darklord2", 44000, 0, 0, 1200},
                 // the lycan dark lord's hall, also its human form's
                 {"Darklord1L", 48000, 0, 0, 500, "Darklord1"},
                 {"TrollBigSwamp", 52000}};
    const float half = 1800;
    for (const auto& h : halls) {
        const std::string hall = std::string(h.boss) + "Hall";
        const std::string sector = hall + "(+sky_sector)";
        const float cy = h.y, z = h.floor, height = h.floor + h.height;
        s.objects.push_back(Node(sector, "_raiz_escena", {0, 0, 0}));
        const std::vector<BakedLight> lights = {{{h.x, cy - 900, z + 600}, {0.8f, 0.65f, 0.5f}, 2200},
                                                {{h.x, cy + 900, z + 600}, {0.5f, 0.5f, 0.8f}, 2200}};
        auto lit = [&](const std::string& name, Mesh mesh, Vec3 at = {0, 0, 0}) {
            Bake(&mesh, lights, at);
            Object o = Geometry(name, std::move(mesh), sector);
            o.pivot.position = at;
            return o;
        };
        const float x0 = h.x - half, x1 = h.x + half, y0 = cy - h.south, y1 = cy + half;
        s.objects.push_back(lit(hall + "Floor(+collide)", Surface({x0, y0, z}, {x1, y0, z}, {x1, y1, z},
                                                                  {x0, y1, z}, 16, 16, 16, 16, 0)));
        const Vec3 corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        const char* const sides[4] = {"WallS", "WallE", "WallN", "WallW"};
        for (int w = 0; w < 4; ++w) {
            const Vec3 a = corners[(w + 1) % 4], b = corners[w];
            s.objects.push_back(lit(hall + sides[w] + "(+collide)",
                                    Surface(a, b, {b[0], b[1], height}, {a[0], a[1], height}, 16, 2, 16, 4, 1)));
        }
        // Four pillars round the hall's middle, clear of the fight.
        const Vec3 pillars[4] = {{h.x - 1300, cy - 1300, z}, {h.x + 1300, cy - 1300, z}, {h.x + 1300, cy + 1300, z},
                                 {h.x - 1300, cy + 1300, z}};
        for (int k = 0; k < 4; ++k)
            s.objects.push_back(
                lit(hall + "Pillar" + std::to_string(k + 1) + "(+collide)", Box(60, 60, h.height, 2), pillars[k]));
        Object light = LightAt(hall + "Light", "omni", {h.x, cy, z + 900}, {0.85f, 0.75f, 0.65f});
        light.light.attEnd = 3500;
        light.propLines = {"[Light]", "FixedIntens=0.3"};
        s.objects.push_back(light);
        s.objects.push_back(Node(std::string("DM_Kestrel_") + h.boss, "_raiz_escena", {h.x, cy - 1000, z}));
        s.objects.push_back(Node(std::string("DM_") + h.boss, "_raiz_escena", {h.x, cy + 400, z}));
        if (h.twin) {
            s.objects.push_back(Node(std::string("DM_Kestrel_") + h.twin, "_raiz_escena", {h.x, cy - 1000, z}));
            s.objects.push_back(Node(std::string("DM_") + h.twin, "_raiz_escena", {h.x, cy + 400, z}));
        }
    }
    AddIceHall(&s, 3, 1);
    return s;
}

// The final boss's yard (file axes, Z up): a round flagstone yard of radius
// 3200 centred on the world origin under the night sky, walled by a ring of
// 32 wall panels in the map collision, with its dummies "DM_Kestrel_Archfiend"
// (the player's start) and "DM_Archfiend".
Scene BossArenaMap() {
    Scene s;
    s.sceneName = "boss_arena_map.max";
    s.ambient = {0.4f, 0.38f, 0.45f};
    Material flagstones = Textured("Flagstones", "floor.tga");
    Material bricks = Textured("Bricks", "wall.tga");
    for (Material* m : {&flagstones, &bricks}) {
        m->materialClass = "VAV_Material";
        m->extended = {{"ShaderType", "Standard", {}}};
    }
    s.materials = {flagstones, bricks};
    const std::string sector = "BossYard(+sky_sector)";
    s.objects.push_back(Node(sector, "_raiz_escena", {0, 0, 0}));
    const std::vector<BakedLight> lights = {{{0, -1500, 700}, {0.8f, 0.65f, 0.5f}, 3500},
                                            {{0, 1500, 700}, {0.5f, 0.5f, 0.8f}, 3500}};
    auto lit = [&](const std::string& name, Mesh mesh) {
        Bake(&mesh, lights, {0, 0, 0});
        return Geometry(name, std::move(mesh), sector);
    };
    const float radius = 3200, reach = 3400, height = 600;
    s.objects.push_back(lit("YardFloor(+collide)", Surface({-reach, -reach, 0}, {reach, -reach, 0},
                                                           {reach, reach, 0}, {-reach, reach, 0}, 16, 16, 16, 16, 0)));
    const int panels = 32;
    for (int k = 0; k < panels; ++k) {
        const float a0 = 6.2831853f * float(k) / float(panels), a1 = 6.2831853f * float(k + 1) / float(panels);
        const Vec3 a = {radius * std::cos(a0), radius * std::sin(a0), 0};
        const Vec3 b = {radius * std::cos(a1), radius * std::sin(a1), 0};
        s.objects.push_back(lit("YardWall" + std::to_string(k + 1) + "(+collide)",
                                Surface(b, a, {a[0], a[1], height}, {b[0], b[1], height}, 2, 2, 2, 4, 1)));
    }
    Object light = LightAt("YardLight", "omni", {0, 0, 1200}, {0.85f, 0.75f, 0.65f});
    light.light.attEnd = 5000;
    light.propLines = {"[Light]", "FixedIntens=0.3"};
    s.objects.push_back(light);
    s.objects.push_back(Node("DM_Kestrel_Archfiend", "_raiz_escena", {0, -1000, 0}));
    s.objects.push_back(Node("DM_Archfiend", "_raiz_escena", {0, 400, 0}));
    return s;
}

// The sample besieged village (file axes, Z up): a square of packed earth
// 6000 x 6000 under the night sky with a low wall round it, a few house
// blocks at its edges, and in its middle the raised fountain the great warg
// leaps onto: a stone basin whose top stands where the warg waits (game
// (2719.83, 185.46, 2672.37)). Dummies: "DM_Start" for the player (in front
// of the fountain, along the warg's facing there), "DM_WargGreat",
// "DM_Villager01" and "DM_Villager02", "DM_o8" (the square's centre the
// villagers are placed round), "DM_OrientHelper" and "DM_Stake01" and
// "DM_Stake02" (the stakes' points).
Scene VillageMap() {
    Scene s;
    s.sceneName = "village_map.max";
    s.ambient = {0.45f, 0.42f, 0.4f};
    Material earth = Textured("Earth", "floor.tga");
    Material walls = Textured("Walls", "wall.tga");
    for (Material* m : {&earth, &walls}) {
        m->materialClass = "VAV_Material";
        m->extended = {{"ShaderType", "Standard", {}}};
    }
    s.materials = {earth, walls, Textured("Fountain", "pillar.tga")};
    const char* const sector = "Square(+sky_sector)";
    s.objects.push_back(Node(sector, "_raiz_escena", {0, 0, 0}));
    const float cx = 2700, cy = 2700, half = 3000, height = 300;
    const std::vector<BakedLight> lights = {{{cx, cy - 1500, 700}, {0.95f, 0.7f, 0.4f}, 3000},
                                            {{cx, cy + 1500, 700}, {0.5f, 0.55f, 0.8f}, 3000}};
    auto lit = [&](const std::string& name, Mesh mesh, Vec3 at = {0, 0, 0}) {
        Bake(&mesh, lights, at);
        Object o = Geometry(name, std::move(mesh), sector);
        o.pivot.position = at;
        return o;
    };
    s.objects.push_back(lit("Ground(+collide)", Surface({cx - half, cy - half, 0}, {cx + half, cy - half, 0},
                                                        {cx + half, cy + half, 0}, {cx - half, cy + half, 0}, 24, 24,
                                                        24, 24, 0)));
    const Vec3 corners[4] = {
        {cx - half, cy - half, 0}, {cx + half, cy - half, 0}, {cx + half, cy + half, 0}, {cx - half, cy + half, 0}};
    const char* const sides[4] = {"WallS(+collide)", "WallE(+collide)", "WallN(+collide)", "WallW(+collide)"};
    for (int w = 0; w < 4; ++w) {
        const Vec3 a = corners[(w + 1) % 4], b = corners[w];
        s.objects.push_back(lit(sides[w], Surface(a, b, {b[0], b[1], height}, {a[0], a[1], height}, 24, 2, 24, 4, 1)));
    }
    // Houses at the square's edges, clear of the fight round the fountain.
    const Vec3 houses[4] = {{600, 600, 0}, {4800, 600, 0}, {600, 4800, 0}, {4800, 4800, 0}};
    for (int k = 0; k < 4; ++k)
        s.objects.push_back(lit("House" + std::to_string(k + 1) + "(+collide)", Box(250, 200, 400, 1), houses[k]));
    // The fountain: a basin whose top the warg stands on.
    s.objects.push_back(lit("Fountain(+collide)", Box(160, 160, 185, 2), {2719.83f, 2672.37f, 0}));
    Object moon = LightAt("Moon01", "omni", {cx, cy - 1500, 1000}, {0.9f, 0.8f, 0.65f});
    moon.light.attEnd = 5000;
    moon.propLines = {"[Light]", "FixedIntens=0.3"};
    s.objects.push_back(moon);
    const struct {
        const char* name;
        Vec3 at;
    } dummies[] = {{"DM_Start", {4057, 1992, 0}},       {"DM_WargGreat", {3450, 2300, 0}},
                   {"DM_Villager01", {3900, 2700, 0}},  {"DM_Villager02", {3900, 1300, 0}},
                   {"DM_o8", {3600, 2100, 0}},          {"DM_OrientHelper", {3250, 2400, 0}},
                   {"DM_Stake01", {1500, 1500, 0}},     {"DM_Stake02", {1500, 3900, 0}}};
    for (const auto& d : dummies)
        s.objects.push_back(Node(d.name, "_raiz_escena", d.at));
    return s;
}

bool Save(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::path p = std::filesystem::path(folder) / name;
    std::error_code e;
    std::filesystem::create_directories(p.parent_path(), e);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

} // namespace

Scene SectorChain(int rooms) {
    Scene s;
    s.sceneName = "chain.max";
    s.materials = {Textured("Stone", "rgb_ground.tga"), Textured("Plaster", "rgb_grey.tga")};
    const float height = 300, doorHalf = 150;
    for (int i = 0; i < rooms; ++i) {
        const std::string room = "Room" + std::to_string(i);
        const float x0 = 1000.0f * float(i), x1 = x0 + 1000.0f;
        s.objects.push_back(Node(room, "_raiz_escena", {0, 0, 0}));
        s.objects.push_back(Geometry(room + " floor(+collide)",
                                     Quad({x0, -1000, 0}, {x1, -1000, 0}, {x1, 1000, 0}, {x0, 1000, 0}, 0), room));
        s.objects.push_back(Geometry(room + " wall left(+collide)",
                                     Quad({x0, 1000, 0}, {x1, 1000, 0}, {x1, 1000, height}, {x0, 1000, height}, 1),
                                     room));
        s.objects.push_back(Geometry(room + " wall right(+collide)",
                                     Quad({x1, -1000, 0}, {x0, -1000, 0}, {x0, -1000, height}, {x1, -1000, height}, 1),
                                     room));
        for (int c = 0; c < 4; ++c) {
            Object crate = Geometry(room + " crate" + std::to_string(c), Box(40, 40, 80, 1), room);
            crate.pivot.position = {x0 + 200.0f + 200.0f * float(c), c % 2 ? 400.0f : -400.0f, 0};
            s.objects.push_back(crate);
        }
        if (i + 1 == rooms)
            continue;
        // The wall towards the next room, open only at its door.
        const float door = i % 2 ? -600.0f : 600.0f;
        s.objects.push_back(Geometry(
            room + " end a(+collide)",
            Quad({x1, -1000, 0}, {x1, door - doorHalf, 0}, {x1, door - doorHalf, height}, {x1, -1000, height}, 1),
            room));
        s.objects.push_back(Geometry(
            room + " end b(+collide)",
            Quad({x1, door + doorHalf, 0}, {x1, 1000, 0}, {x1, 1000, height}, {x1, door + doorHalf, height}, 1), room));
        Object portal = PortalAt("Door" + std::to_string(i + 1), x1, "Room" + std::to_string(i + 1), room);
        portal.pivot.position = {x1, door, height / 2};
        // Facing the next room, its first side.
        portal.pivot.rotation = {0, 1, 0, -1.5707964f};
        portal.portal.width = height;
        portal.portal.height = 2 * doorHalf;
        s.objects.push_back(portal);
    }
    return s;
}

// The storm's lamp: one pale light high over the cloister, switched on and
// flickered by the storm while it lightens.
Scene StormLampModel() {
    return OneLightModel("stormlamp.max", {0.75f, 0.8f, 1.0f}, 100, 1500);
}

// The depth-of-field rig of a scene: the master dummy and the close and far
// dummies ahead of it (file -y), which its focus animation draws apart while
// the master's visibility track ramps its byte value from 0 to 198.
Scene DofRigModel() {
    Scene s;
    s.sceneName = "dofrig.max";
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    s.objects.push_back(Node("DF_DOF_MASTER", "DC_Root", {0, 0, 100}));
    s.objects.push_back(Node("DF_DOF_Close", "DC_Root", {0, -150, 100}));
    s.objects.push_back(Node("DF_DOF_Far", "DC_Root", {0, -900, 100}));
    return s;
}

void DrawFocusApart(Object* o) {
    const float to = o->name == "DF_DOF_Close" ? -400.0f : o->name == "DF_DOF_Far" ? -1600.0f : 0.0f;
    const int frames = int(o->transform[1].values.size());
    const float from = o->transform[1].values.empty() ? 0.0f : o->transform[1].values[0];
    for (int f = 0; to != 0.0f && f < frames; ++f)
        o->transform[1].values[size_t(f)] = from + (to - from) * float(f) / float(frames - 1);
    if (o->name == "DF_DOF_MASTER") {
        o->visibility.present = true;
        for (int f = 0; f < frames; ++f)
            o->visibility.values.push_back(2.0f * float(f) / 255.0f);
    }
}

namespace {

using SampleFiles = std::vector<std::pair<std::string, std::string>>;

SampleFiles BuildSampleFiles(bool textScenes) {
    const Options binary{!textScenes, false, "TXT"};
    SampleFiles files;
    files.emplace_back("Models/Unknown/Unknown.M3D", Write(UnknownModel(), binary));
    files.emplace_back("Models/Unknown/Unknown.INI", "[Model]\nTexturePath=bmp/\n");

    Scene chest = ChestModel();
    files.emplace_back("Models/Props/Chest/Chest.M3D", Write(chest, binary));
    files.emplace_back("Models/Props/Chest/Chest.INI",
                       "[Model]\nTexturePath=bmp/\nCastShadows=SI\nRcvShadows=SI\nSelfShadow=YES\nMeshScale=1\n"
                       "Reflection=1\nLOD_Num=1\nLOD_Group=Default\n"
                       "\n[RenameNodes]\nGlow=Light_Glow\n\n[AnimNodes]\nLid=1\nLock=1\n"
                       "\n[ModuleGroups]\nMaxGroupNumber=1\nLid=1,0,50\nLock=1,50,100\n"
                       "\n[ModelFX]\nDisolve=YES\nGlow_A=YES\nSilhouette=YES\nSelected=YES\nFocus=YES\n");
    files.emplace_back("Models/Props/Chest/Chest.LOD1.M3D", Write(ChestLOD1(), binary));
    const int openFrames = 25;
    files.emplace_back("Models/Props/Chest/Chest_Open.M3D",
                       Write(AnimationOf(chest, openFrames,
                                         [&](Object* o) {
                                             if (o->name == "Lid")
                                                 for (int f = 0; f < openFrames; ++f) {
                                                     o->transform[4].values[size_t(f)] = 1;
                                                     o->transform[5].values[size_t(f)] = 0;
                                                     o->transform[6].values[size_t(f)] = 0;
                                                     o->transform[7].values[size_t(f)] = 1.5f * float(f) / 24;
                                                 }
                                             if (o->name == "Lock")
                                                 for (int f = 0; f < openFrames; ++f)
                                                     o->transform[2].values[size_t(f)] = 32 + 0.5f * float(f);
                                         }),
                             binary));

    Scene hands = HandsModel();
    files.emplace_back("Models/Chars/Hands/Hands.M3D", Write(hands, binary));
    files.emplace_back("Models/Chars/Hands/Hands.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Chars/Hands/Relax.M3D", Write(AnimationOf(hands, 25, [](Object*) {}), binary));
    files.emplace_back("Models/Chars/Hands/Show.M3D",
                       Write(AnimationOf(hands, 12, [](Object* o) { RaiseArms(o, 12, true); }), binary));
    files.emplace_back("Models/Chars/Hands/Hide.M3D",
                       Write(AnimationOf(hands, 12, [](Object* o) { RaiseArms(o, 12, false); }), binary));
    files.emplace_back("Models/Physics/SpotLight/SpotLight.M3D", Write(SpotLightModel(), binary));
    files.emplace_back("Models/Physics/SpotLight/SpotLight.INI",
                       "[Model]\nTexturePath=bmp/\n\n[RenameNodes]\nBeam=Light_Beam\n");

    Scene web = WebModel();
    files.emplace_back("Models/Props/Web/Web.M3D", Write(web, binary));
    files.emplace_back("Models/Props/Web/Web.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Props/Web/Idle.M3D", Write(AnimationOf(web, 50, [](Object*) {}), binary));

    Scene walker = WalkerModel();
    files.emplace_back("Models/Chars/Walker/Walker.M3D", Write(walker, binary));
    files.emplace_back("Models/Chars/Walker/Walker.INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
    files.emplace_back("Models/Chars/Walker/Idle.M3D",
                       Write(AnimationOf(walker, 50, &BreatheSpine), binary));
    files.emplace_back("Models/Chars/Walker/Walk.M3D", Write(AnimationOf(walker, 25, &WalkerStride), binary));
    const Scene folk = FolkModel();
    files.emplace_back("Models/Chars/Folk/Folk.M3D", Write(folk, binary));
    files.emplace_back("Models/Chars/Folk/Folk.INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
    files.emplace_back("Models/Chars/Folk/Idle.M3D", Write(AnimationOf(folk, 50, &BreatheSpine), binary));
    files.emplace_back("Models/Chars/Folk/Walk.M3D", Write(AnimationOf(folk, 25, &WalkerStride), binary));
    Scene kestrel = KestrelModel();
    // The player's one model file: his class, the HUD's head item and the menu
    // book's page scene all load it (data names ignore case).
    files.emplace_back("Models/Chars/Kestrel/Kestrel.m3d", Write(kestrel, binary));
    // The crypt's phantom trail draws him through his phantom controller.
    files.emplace_back("Models/Chars/Kestrel/Kestrel.INI",
                       "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n\n[ModelFX]\nPhantom=YES\n");
    files.emplace_back("Models/Chars/Kestrel/Relax.M3D", Write(AnimationOf(kestrel, 50, &BreatheSpine), binary));
    // The page scene's idle, under its own name.
    files.emplace_back("Models/Chars/Kestrel/Anm/B_Relax.m3d", Write(AnimationOf(kestrel, 50, &BreatheSpine), binary));
    files.emplace_back("Models/Physics/Bramble_05/Bramble_05.m3d", Write(BrambleModel(), binary));
    files.emplace_back("Models/Physics/Bramble_05/Bramble_05.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Levels/MenuBookScene/map/map3d.m3d", Write(BookSceneMap(), binary));
    files.emplace_back("Levels/MenuBookScene/map/map3d.INI", "[Model]\nTexturePath = bmp/\n");
    // The HUD's head item takes its one animation by the numbered name.
    files.emplace_back("Models/Chars/Kestrel/Head.anim0.M3D",
                       Write(AnimationOf(kestrel, 50, &BreatheSpine), binary));
    files.emplace_back("Models/Chars/Kestrel/WhipAttack.M3D",
                       Write(AnimationOf(kestrel, 25, [](Object* o) { SwingWhip(o, 25); }), binary));
    // Hanging from a ledge: the model's root (whose track gives an action its
    // displacement) moves sideways for the shuffles and up and in for the climb
    // (file axes: z up, and y the game's z); the others stand still.
    struct sRootMove {
        const char* name;
        Vec3 move;
    };
    // The jump: a hop of 60 units, short enough to end in the fall. The beam
    // run: 100 units forward a cycle.
    const sRootMove hangs[] = {{"Hang", {0, 0, 0}},      {"HangInit", {0, 0, 0}},  {"HangMid", {0, 0, 0}},
                               {"HangFallInit", {0, 0, 0}}, {"HangLeft", {60, 0, 0}}, {"HangRight", {-60, 0, 0}},
                               {"HangClimb", {0, -160, 203}}, {"Jump", {0, 0, 60}}, {"BalanceRun", {0, -100, 0}}};
    for (const sRootMove& hang : hangs) {
        const Vec3 move = hang.move;
        files.emplace_back(std::string("Models/Chars/Kestrel/") + hang.name + ".M3D",
                           Write(AnimationOf(kestrel, 25,
                                             [move](Object* o) {
                                                 if (o->name == "DC_Root")
                                                     for (int axis = 0; axis < 3; ++axis)
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[size_t(axis)].values[size_t(f)] +=
                                                                 move[size_t(axis)] * float(f) / 24;
                                             }),
                                 binary));
    }
    // Walk and run: the root bone moves 100 and 250 units forward in one cycle.
    const std::pair<const char*, float> gaits[] = {{"Walk", 100.0f}, {"Run", 250.0f}};
    for (const auto& gait : gaits) {
        const float stride = gait.second;
        files.emplace_back(std::string("Models/Chars/Kestrel/") + gait.first + ".M3D",
                           Write(AnimationOf(kestrel, 25,
                                             [stride](Object* o) {
                                                 if (o->name == "Bip01")
                                                     for (int f = 0; f < 25; ++f)
                                                         o->transform[1].values[size_t(f)] = stride * float(f) / 24;
                                             }),
                                 binary));
    }
    // The lesser lycanthrope and every action its AI plays. The AI moves it
    // through its controls, so the animations hold the root; the attacks,
    // hits and dodges crouch the spine.
    const Scene lycan = LycanthropeModel();
    files.emplace_back("Models/Chars/LycanthropeLesser/LycanthropeLesser.M3D", Write(lycan, binary));
    files.emplace_back("Models/Chars/LycanthropeLesser/LycanthropeLesser.INI",
                       "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
    const char* const lycanActions[] = {"Relax",      "RelaxCombat", "RelaxCombat1", "Walk",        "WalkInit",
                                        "WalkEnd",    "Run",         "RunInit",      "RunEnd",      "StrLeft",
                                        "StrRight",   "TurnLeft",    "TurnRight",    "Attack",      "Attack0",
                                        "Attack1",    "RunAttack",   "AttackFail",   "DodgeRight",  "DodgeLeft",
                                        "DodgeBack",  "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath",
                                        "Jump"};
    for (const char* name : lycanActions) {
        const std::string n = name;
        const bool crouch = n.find("Attack") != std::string::npos || n.rfind("Hit", 0) == 0 || n.rfind("Dodge", 0) == 0;
        files.emplace_back("Models/Chars/LycanthropeLesser/" + n + ".M3D",
                           Write(AnimationOf(lycan, 25,
                                             [crouch](Object* o) {
                                                 if (crouch && o->name == "Bip01 Spine")
                                                     for (int f = 0; f < 25; ++f)
                                                         o->transform[2].values[size_t(f)] -=
                                                             10 * std::sin(3.1415927f * float(f) / 24);
                                             }),
                                 binary));
    }
    // The two trolls and every action their AIs play; attacks, throws,
    // blocks, hits and the pick-ups of a rock or a club crouch the spine,
    // the root stays (the AI moves them).
    const char* const trollCommon[] = {
        "Relax", "RelaxCombat", "RelaxCombat0", "Walk", "WalkEnd", "Run", "RunEnd", "StrLeft", "StrRight",
        "StrLeftEnd", "StrRightEnd", "Back", "BackEnd", "TurnLeft", "TurnRight", "Turn90Left", "Turn90Right",
        "Turn180", "Attack", "Attack1", "AttackTrollBig", "RunAttack", "RunAttack0", "HitSoftFront", "HitMedFront",
        "HitHardFront", "HitSoftBack", "HitMedBack", "HitHardBack", "HitSoftLeft", "HitMedLeft", "HitHardLeft",
        "HitSoftRight", "HitMedRight", "HitHardRight", "HitDeath", "HitFall", "Crazy", "CrazyEnd", "Jump"};
    const char* const trollSmallOnly[] = {
        "RelaxCombat1", "RelaxCombat2", "Attack2", "RunAttack1", "ThrowRock", "ThrowRockLeft", "ThrowRockRight",
        "ThrowRockBack", "ThrowRockNoneLeft", "ThrowRockNoneLeft0", "ThrowRockNoneRight", "ThrowRockNoneRight0",
        "ThrowRockNoneBack", "ThrowRockNoneBack0", "Panic", "PanicInit", "HitTrollBig", "HitTrollBig0",
        "HitTrollBig1", "HitTrollBigSoft", "EscapeWalk", "EscapeRun", "EscapeRunEnd", "EscapeTurn180",
        "EscapeTurn1800", "EscapeTurn90Left", "EscapeTurn90Right", "PickRock"};
    const char* const trollBigOnly[] = {
        "Attack0", "AttackTrollBig0", "AttackAir", "AttackGround", "RunRage", "PickAttack", "PickAttack0",
        "PickAttack1", "PickHit", "PickHitCounter", "PickTurnLeft", "PickTurnRight", "BlockFrontInit",
        "BlockFront", "BlockFrontEnd", "BlockFrontAttack", "BlockFrontAttack0", "BlockTurnLeft", "BlockTurnRight",
        "BlockRelax", "TbCatchedInit", "HitCrazy", "HitMedBackTurn180", "HitBackTurn180", "WhipTbRideHitTb",
        "WhipTbRideHitSoft", "WhipTbRideHitTbDeath", "FairyAttack", "PickClub"};
    struct sTroll {
        const char* name;
        const char* bitmap;
        float k;
        const char* const* own;
        size_t ownCount;
    } trolls[] = {{"TrollSmall", "rgb_ground.tga", 1.0f, trollSmallOnly, sizeof(trollSmallOnly) / sizeof(char*)},
                  {"TrollBig", "rgb_grey.tga", 2.0f, trollBigOnly, sizeof(trollBigOnly) / sizeof(char*)}};
    for (const sTroll& t : trolls) {
        const std::string folder = std::string("Models/Chars/") + t.name + "/";
        const Scene troll = TrollModel(t.name, t.bitmap, t.k);
        files.emplace_back(folder + t.name + ".M3D", Write(troll, binary));
        files.emplace_back(folder + t.name + ".INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        std::vector<std::string> names(std::begin(trollCommon), std::end(trollCommon));
        names.insert(names.end(), t.own, t.own + t.ownCount);
        for (const std::string& n : names) {
            const bool crouch = n.find("Attack") != std::string::npos || n.find("Throw") != std::string::npos ||
                                n.find("Block") != std::string::npos || n.rfind("Hit", 0) == 0 ||
                                n.rfind("Panic", 0) == 0 || n == "PickRock" || n == "PickClub";
            const float depth = 8.0f * t.k;
            files.emplace_back(folder + n + ".M3D",
                               Write(AnimationOf(troll, 25,
                                                 [crouch, depth](Object* o) {
                                                     if (crouch && o->name == "Bip01 Spine")
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] -=
                                                                 depth * std::sin(3.1415927f * float(f) / 24);
                                                 }),
                                     binary));
        }
    }
    // The crypt's ambient creatures: the perching crow, the rat, the
    // sparrow and the bat, each with the actions its AI plays; the flight actions beat
    // the wings up and down.
    struct sCreature {
        const char* name;
        const char* bitmap;
        float length, width, height;
        bool wings;
        std::vector<const char*> actions;
    };
    const sCreature creatures[] = {
        {"Crow", "rgb_black.tga", 40, 14, 24, true, {"FlyInit", "Fly", "FlyEnd", "Relax", "Walk"}},
        {"Rat", "rgb_grey.tga", 30, 10, 10, false, {"Relax", "Run"}},
        {"Sparrow", "rgb_grey.tga", 16, 6, 10, true, {"Relax", "Walk", "Fly0"}},
        {"Bat", "rgb_black.tga", 16, 16, 10, true, {"Fly"}},
    };
    for (const sCreature& c : creatures) {
        const Scene creature = CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, c.wings);
        const std::string folder = std::string("Models/Chars/") + c.name + "/";
        files.emplace_back(folder + c.name + ".M3D", Write(creature, binary));
        files.emplace_back(folder + c.name + ".INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        for (const char* action : c.actions) {
            const bool flap = std::string(action).rfind("Fly", 0) == 0;
            const float rise = c.height * 0.6f;
            files.emplace_back(folder + action + ".M3D",
                               Write(AnimationOf(creature, 25,
                                                 [flap, rise](Object* o) {
                                                     if (flap && o->name.rfind("Wing", 0) == 0)
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] =
                                                                 rise * (1 + std::sin(6.2831853f * float(f) / 12));
                                                 }),
                                     binary));
        }
    }
    // The witch and her children: winged flyers with every action their AIs
    // and the arena's script play; their flights, attacks and screams beat the wings.
    struct sFlyer {
        const char* name;
        const char* bitmap;
        float length, width, height;
        std::vector<const char*> actions;
    };
    const sFlyer flyers[] = {
        {"Witch", "rgb_black.tga", 90, 60, 170,
         {"Relax", "Fly", "FlyInitLeft", "FlyInitRight", "AttackCrow", "ScreamInit", "Scream", "ThrowEgg",
          "CrazyInit", "Crazy", "CrazyEnd", "Stunned", "StunnedHit", "HitDeath"}},
        {"WitchChild", "rgb_darkred.tga", 50, 30, 50,
         {"Relax",      "Fly",        "Walk",        "Charge",      "Attack",    "Attack0",      "Attack1",
          "AttackWing", "AttackWing0", "AttackWing1", "Kamikaze",   "Breath",    "AttackAir",    "DodgeBack",
          "DodgeLeft",  "DodgeRight", "CoverInit",   "CoverCover", "CoverEnd",  "Crazy",        "CrazyEnd",
          "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath"}},
    };
    for (const sFlyer& c : flyers) {
        const Scene flyer = CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, true);
        const std::string folder = std::string("Models/Chars/") + c.name + "/";
        files.emplace_back(folder + c.name + ".M3D", Write(flyer, binary));
        files.emplace_back(folder + c.name + ".INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        for (const char* action : c.actions) {
            const std::string n = action;
            const bool flap = n.find("Fly") != std::string::npos || n.find("Attack") != std::string::npos ||
                              n.find("Scream") != std::string::npos || n == "Charge" || n == "Kamikaze";
            const float rise = c.height * 0.3f;
            files.emplace_back(folder + n + ".M3D",
                               Write(AnimationOf(flyer, 25,
                                                 [flap, rise](Object* o) {
                                                     if (flap && o->name.rfind("Wing", 0) == 0)
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] =
                                                                 rise * (1 + std::sin(6.2831853f * float(f) / 12));
                                                 }),
                                     binary));
        }
    }
    // The arena's warthog and goblin, with every action their AIs play, and
    // the goblins' grenade (its model name makes its smart object a
    // "goblingrenade"). Attacks, hits and throws dip the body.
    const sCreature fighters[] = {
        {"Warthog", "rgb_darkred.tga", 160, 60, 90, false,
         {"Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "Walk", "WalkInit", "WalkEnd", "Run",
          "RunInit", "RunEnd", "TurnLeft", "TurnRight", "Turn180", "Turn90Left", "Turn90Right", "Attack1",
          "AttackSpecial", "RunAttack", "RunAttack0", "ThrowGrenade", "Unmount", "HitSoft", "HitMed",
          "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath", "Crazy", "CrazyEnd", "WtRide",
          "WhipWtRideHitSoft", "WhipWtRideHitMed", "WhipWtRideEnd"}},
        {"Goblin", "rgb_grey.tga", 30, 40, 120, false,
         {"Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "Walk", "WalkInit", "WalkEnd", "Run",
          "RunInit", "RunEnd", "StrLeft", "StrRight", "StrLeftEnd", "StrRightEnd", "TurnLeft", "TurnRight",
          "Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0", "ThrowGrenade", "ThrowGrenadeQuick",
          "MovingBack", "Jump", "WtRideCatchedInit", "WtRide", "WtRideEnd", "HitSoftFront", "HitMedFront",
          "HitHardFront", "HitDeath"}},
        {"SpiderGiant", "rgb_black.tga", 220, 180, 110, false,
         {"Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "Walk", "WalkInit", "WalkEnd", "Run",
          "RunInit", "RunEnd", "StrLeft", "StrRight", "TurnLeft", "TurnRight", "Attack", "Attack0", "SpitInit",
          "SpitLoop", "SpitEnd", "AirSpitInit", "AirSpitEnd", "DodgeRight", "DodgeLeft", "DodgeBack",
          "WhipSgCatchedInit", "WhipSgRideHitSoft", "WhipSgRideHitMed", "WhipSgRideHitDeath", "HitSoftFront",
          "HitMedFront", "HitHardFront", "HitDeath", "Crazy", "CrazyEnd"}},
        {"Chupacabra", "rgb_darkred.tga", 60, 40, 90, false,
         {"Relax", "RelaxCombat", "Walk", "Appear", "Disappear", "Attack0", "StopDagger", "StopDagger1",
          "StopDagger2", "StopDagger3", "StopDagger4", "PanicLoop", "PanicHit", "PanicHit0", "PanicHit1",
          "FairyAttack", "Crazy", "CrazyEnd", "Blind", "HitDeath"}},
    };
    for (const sCreature& c : fighters) {
        const Scene fighter = CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false);
        const std::string folder = std::string("Models/Chars/") + c.name + "/";
        files.emplace_back(folder + c.name + ".M3D", Write(fighter, binary));
        files.emplace_back(folder + c.name + ".INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        for (const char* action : c.actions) {
            const std::string n = action;
            const bool dip = n.find("Attack") != std::string::npos || n.rfind("Hit", 0) == 0 ||
                             n.find("Throw") != std::string::npos;
            const float depth = c.height * 0.1f;
            files.emplace_back(folder + n + ".M3D",
                               Write(AnimationOf(fighter, 25,
                                                 [dip, depth](Object* o) {
                                                     if (dip && o->name == "Body")
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] -=
                                                                 depth * std::sin(3.1415927f * float(f) / 24);
                                                 }),
                                     binary));
        }
    }
    files.emplace_back("Models/Chars/Goblin/GoblinGrenade.M3D",
                       Write(CreatureModel("GoblinGrenade", "rgb_black.tga", 20, 20, 20, false), binary));
    files.emplace_back("Models/Chars/Goblin/GoblinGrenade.INI", "[Model]\nTexturePath=bmp/\n");
    // The giant spider's web ball.
    files.emplace_back("Models/Chars/SpiderGiant/SpiderGiantAttackA/SpiderGiantAttackA.m3d",
                       Write(CreatureModel("SpiderGiantAttackA", "rgb_grey.tga", 40, 40, 40, false), binary));
    files.emplace_back("Models/Chars/SpiderGiant/SpiderGiantAttackA/SpiderGiantAttackA.INI",
                       "[Model]\nTexturePath=bmp/\n");
    // The great warg: a long beast twice the warg's size, with every action
    // of its AI and of the village's fountain sequence; attacks, leaps and hits dip it.
    {
        const Scene warg = CreatureModel("WargGreat", "rgb_darkred.tga", 320, 120, 200, false);
        files.emplace_back("Models/Chars/WargGreat/WargGreat.M3D", Write(warg, binary));
        files.emplace_back("Models/Chars/WargGreat/WargGreat.INI",
                           "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        const char* const wargActions[] = {
            "Relax", "RelaxCombat", "RelaxCombat1", "RelaxCombat2", "Walk", "WalkInit", "WalkEnd", "Run", "RunInit",
            "RunEnd", "StrLeft", "StrRight", "TurnLeft", "TurnRight", "Turn90Left", "Turn90Right", "Attack",
            "Attack1", "Attack2", "AttackFail", "DodgeRight", "DodgeLeft", "DodgeBack", "HitSoftFront",
            "HitMedFront", "HitHardFront", "HitHardBack", "HitHardLeft", "HitHardRight", "HitDeath", "Crazy",
            "CrazyEnd", "HitGoToFontain", "HitGoToFontain0", "JumpFontainEnd", "JumpAttack", "JumpAttackShort"};
        for (const char* action : wargActions) {
            const std::string n = action;
            const bool dip = n.find("Attack") != std::string::npos || n.find("Jump") != std::string::npos ||
                             n.rfind("Hit", 0) == 0;
            files.emplace_back("Models/Chars/WargGreat/" + n + ".M3D",
                               Write(AnimationOf(warg, 25,
                                                 [dip](Object* o) {
                                                     if (dip && o->name == "Body")
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] -=
                                                                 20 * std::sin(3.1415927f * float(f) / 24);
                                                 }),
                                     binary));
        }
    }
    // The ogre: a huge stationary body holding a stone ("OB_OgreStoneA", hidden
    // when the stone is knocked away), with every wave action of its AI. Its
    // blows and smashes dip the body, its hits and the smell lean it.
    {
        Scene ogre = CreatureModel("Ogre", "rgb_ground.tga", 160, 200, 420, false);
        Object stone = Node("OB_OgreStoneA", "DC_Root", {90, -40, 180});
        stone.kind = "Geometria";
        stone.mesh = Box(40, 40, 40, 0);
        ogre.objects.push_back(stone);
        ogre = WhiteVertexColours(ogre);
        files.emplace_back("Models/Chars/Ogre/Ogre.M3D", Write(ogre, binary));
        files.emplace_back("Models/Chars/Ogre/Ogre.INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        const char* const ogreActions[] = {
            "Relax", "HitDeath", "BlindInit", "BlindEnd", "Wave1Relax", "Wave1PalmLeft", "Wave1PalmRight",
            "Wave1DoublePalm", "Wave1PunchLeft", "Wave1PunchRight", "Wave1DoublePunch", "Wave1HitLeft",
            "Wave1HitRight", "Wave1HitCenter", "Wave1SpecialLeft", "Wave1SpecialRight", "Wave1HitCenterToSpecial",
            "Wave2Relax", "Wave2PalmLeft", "Wave2PalmRight", "Wave2DoublePalm", "Wave2PunchLeft", "Wave2PunchRight",
            "Wave2DoublePunch", "Wave2Relax0", "Wave2Relax1", "Wave2PickRock", "Wave2HitLeft", "Wave2HitRight",
            "Wave2HitCenter", "Wave2SpecialLeft", "Wave2SpecialRight", "Wave2HitCenterToSpecial", "Wave22Relax",
            "Wave22Relax0", "Wave22Relax1", "Wave22Smash", "Wave22Smash0", "Wave22HitLeft",
            "Wave22HitLeftToSpecialLeft", "Wave3Relax", "Wave3Smell", "Wave3Alert"};
        for (const char* action : ogreActions) {
            const std::string n = action;
            const bool dip = n.find("Palm") != std::string::npos || n.find("Punch") != std::string::npos ||
                             n.find("Smash") != std::string::npos || n.find("Special") != std::string::npos ||
                             n.find("Hit") != std::string::npos || n.find("Smell") != std::string::npos;
            files.emplace_back("Models/Chars/Ogre/" + n + ".M3D",
                               Write(AnimationOf(ogre, 25,
                                                 [dip](Object* o) {
                                                     if (dip && o->name == "Body")
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] -=
                                                                 40 * std::sin(3.1415927f * float(f) / 24);
                                                 }),
                                     binary));
        }
    }
    // The arena's fighters and every action their AI plays (the warg's and
    // the sword master's, and the moves every enemy makes).
    struct sFighter {
        const char* name;
        Scene model;
        float spine;
        std::vector<const char*> actions;
    };
    const std::vector<const char*> moves = {"Relax", "Walk", "WalkInit", "WalkEnd", "Run", "RunInit", "RunEnd",
                                            "StrLeft", "StrRight", "TurnLeft", "TurnRight", "Back", "RelaxCombat",
                                            "RelaxCombat0", "RelaxCombat1", "HitSoftFront", "HitMedFront",
                                            "HitHardFront", "HitHardBack", "HitHardLeft", "HitHardRight",
                                            "HitDeath", "DodgeRight", "DodgeLeft", "DodgeBack", "AttackFail",
                                            "HitCrazy", "Crazy", "CrazyInit", "CrazyEnd", "Blind", "BlindInit",
                                            "BlindEnd"};
    std::vector<sFighter> arenaFighters = {
        {"Warg", WargModel(), 80,
         {"Block", "Attack", "Attack1", "Attack2", "WhipWgRideHitSoft", "WhipWgRideHitMed", "WhipWgRideHitDeath"}},
        {"SwordMaster", SwordMasterModel(), 120,
         {"Charge", "Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack1b", "AttackThrust", "AttackWave",
          "AttackAir", "AttackGround", "BlockBreaker", "BlockAttack", "DodgeRightAttack", "DodgeLeftAttack",
          "DodgeUpAttack"}},
    };
    for (sFighter& fighter : arenaFighters) {
        const std::string folder = std::string("Models/Chars/") + fighter.name + "/";
        files.emplace_back(folder + fighter.name + ".M3D", Write(fighter.model, binary));
        files.emplace_back(folder + fighter.name + ".INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        std::vector<const char*> all = moves;
        all.insert(all.end(), fighter.actions.begin(), fighter.actions.end());
        for (const char* action : all) {
            const std::string a = action;
            const float spine = fighter.spine;
            files.emplace_back(folder + a + ".M3D",
                               Write(AnimationOf(fighter.model, 20,
                                                 [a, spine](Object* o) { MoveFighter(o, a, spine, 20); }),
                                     binary));
        }
    }
    // The second enemy set in the arena: each kind's figure, the moves every
    // enemy makes and its own actions; attacks, hits, dodges and meals dip the body.
    const sCreature secondSet[] = {
        {"Ghoul", "rgb_darkred.tga", 50, 50, 150, false,
         {"Attack", "Attack0", "Attack1", "Vomit", "EatCorpse", "EatCorpse0", "EatCorpseEnd"}},
        {"Gremlin", "rgb_black.tga", 30, 30, 70, false, {"Attack", "Attack0", "Spit", "Throw", "PickRock"}},
        {"LycanthropeGreater", "rgb_grey.tga", 70, 60, 220, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "AttackSlap", "AttackAir", "RunAttack", "BlockBreaker", "Shout",
          "Howl"}},
    };
    // One enemy of the later sets: its figure, its class's files and each
    // move's animation; attacks, hits, dodges and meals dip the body.
    auto writeEnemy = [&](const sCreature& c, const Scene& body) {
        const std::string folder = std::string("Models/Chars/") + c.name + "/";
        files.emplace_back(folder + c.name + ".M3D", Write(body, binary));
        files.emplace_back(folder + c.name + ".INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
        std::vector<const char*> all = moves;
        all.insert(all.end(), c.actions.begin(), c.actions.end());
        for (const char* action : all) {
            const std::string n = action;
            const bool dip = n.find("Attack") != std::string::npos || n.rfind("Hit", 0) == 0 ||
                             n.rfind("Dodge", 0) == 0 || n.find("Eat") != std::string::npos || n == "Vomit" ||
                             n == "Spit" || n == "Throw" || n == "BlockBreaker" || n.find("Invoke") == 0 ||
                             n == "Charge" || n == "Leech" || n.find("Appear") != std::string::npos;
            const float depth = c.height * 0.1f;
            // The final boss's lunge from a trap carries its root 120 forward (file -y).
            const bool lunge = n == "MoreAttack" && std::string(c.name) == "Archfiend";
            files.emplace_back(folder + n + ".M3D",
                               Write(AnimationOf(body, 25,
                                                 [dip, depth, lunge](Object* o) {
                                                     if (dip && o->name == "Body")
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[2].values[size_t(f)] -=
                                                                 depth * std::sin(3.1415927f * float(f) / 24);
                                                     if (lunge && o->name == "DC_Root")
                                                         for (int f = 0; f < 25; ++f)
                                                             o->transform[1].values[size_t(f)] -= 120.0f * float(f) / 24;
                                                 }),
                                     binary));
        }
    };
    for (const sCreature& c : secondSet)
        writeEnemy(c, CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false));
    // The later content's ghoul: a ghoul's figure that can also be electrocuted.
    const sCreature laterSet[] = {
        {"GhoulDLC", "rgb_black.tga", 50, 50, 150, false,
         {"Attack", "Attack0", "Attack1", "Vomit", "EatCorpse", "EatCorpse0", "EatCorpseEnd", "Electrocute_init",
          "Electrocute_end"}},
    };
    for (const sCreature& c : laterSet)
        writeEnemy(c, CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false));
    // The skeleton warrior: its sword attacks, the twister's spin, the shield's
    // break, the fake death and its vanishing; the "Ns" actions play these files.
    const sCreature warriors[] = {
        {"SkeletonWarrior", "rgb_white.tga", 50, 50, 190, false,
         {"Attack", "Attack1", "AttackDash", "AttackAir", "BlockBreaker", "TwisterInit", "Twister", "TwisterEnd",
          "AttackFailSoft", "ShieldBroken", "Block", "BlockInit", "BlockEnd", "BlockHit", "HitSoftBack",
          "HitMedBack", "HitSoftLeft", "HitMedLeft", "HitSoftRight", "HitMedRight", "HitUp", "DodgeRightAttack",
          "DodgeLeftAttack", "FakeDeathInit", "FakeDeath", "FakeDeathEnd", "FakeDeathDeath", "Disappear", "Appear",
          "StaticLoop", "ObstacleBreaker"}},
    };
    for (const sCreature& c : warriors)
        writeEnemy(c, CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false));
    // The flame skeleton: the same figure and actions, burning red.
    for (sCreature c : warriors) {
        c.name = "SkeletonFlame";
        c.bitmap = "rgb_darkred.tga";
        writeEnemy(c, CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false));
    }
    // The later content's boss: every attack of its range tables with its
    // sides and turned variants, its jump, centre appearances and specials,
    // the pustule hits and regeneration, taunts, relaxes and air attacks.
    const sCreature laterBoss[] = {
        {"Vizavo", "rgb_darkred.tga", 120, 120, 420, false,
         {"CrusherShortL", "CrusherShortL180", "CrusherShortR", "CrusherShortR180", "StompShortL",
          "StompShortL180", "StompShortR", "StompShortR180", "SpearShortL", "SpearShortL180", "SpearShortR",
          "SpearShortR180", "BladeMidL", "BladeMidR", "SwingMidL", "SwingMidR", "DoubleSwingMidL",
          "DoubleSwingMidR", "SwingMidL180", "SwingMidR180", "DoubleSwingMidL180", "DoubleSwingMidR180",
          "SpearLongL", "SpearLongR", "FrontFlailLongL", "FrontFlailLongR", "DeathArcLongL", "DeathArcLongR",
          "DeathArcLongL140", "DeathArcLongR140", "SpearXLL", "SpearXLR", "FrontFlailXLL", "FrontFlailXLR",
          "DeathArcXLL", "DeathArcXLR", "DeathArcXLL130", "DeathArcXLR130", "DashMoveL", "DashMoveR",
          "JumpInitMoveL", "JumpInitMoveR", "SpecialJumpInitL", "SpecialJumpInitR", "JumpEndMoveL", "JumpEndMoveR",
          "SpecialCenterAppearL", "SpecialCenterAppearR", "SpecialBlindInit", "SpecialRocksInit",
          "SpecialMonolithInit", "SpecialSpearsInit", "SpecialBlindHit", "PustuleHitFirst", "PustuleHit1",
          "PustuleHit2", "PustuleHit3", "PustuleHit4", "PustuleHit5", "PustuleRegeneration", "TauntAttackL",
          "TauntAttackR", "TauntDodgeL", "TauntDodgeR", "RelaxL", "RelaxR", "ClawAirL", "ClawAirR", "SwingAirL",
          "SwingAirR", "SwingAirL180", "SwingAirR180", "BlindL", "BlindR", "BlindInitL", "BlindInitR", "BlindEndL",
          "BlindEndR"}},
    };
    for (const sCreature& c : laterBoss)
        writeEnemy(c, CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false));
    // The rag doll (its figure is also its ball's), its small quick bugs and
    // the black knight with its armour phases' actions and bug call.
    const sCreature dolls[] = {
        {"RagDoll", "rgb_darkred.tga", 50, 40, 150, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Vomit"}},
        {"RagDollBugs", "rgb_black.tga", 25, 20, 25, false, {"Attack"}},
        {"BlackKnight", "rgb_black.tga", 70, 70, 230, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "AttackAir", "AttackBack", "BlockAttack",
          "BugAttack", "HitCrazyInit", "HitCrazyHardInit", "HitCrazyEnd", "HitCrazyHardEnd"}},
    };
    for (const sCreature& c : dolls)
        writeEnemy(c, CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false));
    files.emplace_back("Models/Chars/RagDoll/RagDoll.m3d",
                       Write(CreatureModel("RagDoll", "rgb_darkred.tga", 50, 40, 150, false), binary));
    // The necromancer's hall: the boss, the reapers it raises and the zombies
    // with their three loose pieces, whose visibility picks their attack.
    const sCreature crews[] = {
        {"Zombie", "rgb_ground.tga", 50, 50, 160, false,
         {"Attack", "Attackb", "Attack1", "Attack1b", "Attack3", "Attack3b", "Appear", "Disappear", "DeathDisappear"}},
        {"Reaper", "rgb_white.tga", 50, 50, 200, false, {"Attack", "Attackb"}},
        {"Necromancer", "rgb_darkred.tga", 60, 60, 210, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack0b", "Attack1b", "Attack2b", "AttackAir",
          "AttackAirb", "AttackWeb", "BlockBreaker", "BlockBreakerb", "BlockAttack", "BlockAttackb", "Charge",
          "HitCenter", "InvokeZombies", "InvokeReapers", "Leech", "DodgeRightAttack", "DodgeLeftAttack"}},
        // The grave digger's hall and the arena's crawlers: the corpses, the
        // coffins on four loose legs, the boss and its oven.
        {"CreepingCorpse", "rgb_ground.tga", 70, 40, 60, false,
         {"Attack", "WhipCoCatchedInit", "JumpInside", "DeathTime", "HitSoftBack", "HitMedBack", "HitSoftLeft",
          "HitMedLeft", "HitSoftRight", "HitMedRight", "HitUp"}},
        {"CreepingCoffin", "rgb_black.tga", 90, 40, 80, false,
         {"Attack", "Attack1", "Attack2", "AttackBack", "AttackAir", "BlockAttack", "HitDeathLoop", "Appear",
          "HitHardFR", "HitHardFL", "HitHardRL", "HitHardRR"}},
        {"GraveDigger", "rgb_grey.tga", 80, 70, 260, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "FastAttack4", "FirstAttack3", "Invoke",
          "BlockAttack", "AttackBack", "CrazyWalk", "WhipGdCatchWin2"}},
        {"Horno", "rgb_darkred.tga", 120, 120, 220, false, {"Open", "Close"}},
        {"VampireWarrior", "rgb_darkred.tga", 50, 50, 190, false,
         {"Attack", "Attack0", "Attack1", "RunAttack", "AttackAir", "AttackLight", "BlockBreaker", "RecoverInit",
          "RecoverEnd", "FleeDodgeBack", "FleeDodgeLeft", "FleeDodgeRight", "DodgeRightAttack",
          "DodgeLeftAttack", "WhipVwCatchedInit", "HitUp", "HitDeathSun", "Appear", "Hide"}},
        {"Darklord2V", "rgb_black.tga", 60, 60, 220, false,
         {"Attack", "Attack0", "Attack1", "ThrowBats", "DarkJump", "Invoke", "BlockBreaker", "WhipDL2CatchedInit",
          "WhipDl2Catched2Init", "Appear", "Stunned", "StunnedEnd"}},
        {"Darklord2", "rgb_white.tga", 60, 60, 220, false, {"Fly", "Invoke", "ThrowRayInit", "ThrowRayEnd"}},
        // The lycan dark lord, held up by its monoliths, and its human form.
        {"Darklord1L", "rgb_grey.tga", 70, 60, 230, false,
         {"Invoke", "Attack", "Attack0", "Attack1", "Attack2", "RunAttack", "AttackDash", "AttackBack", "BlockEnd",
          "HitVoodoo", "HitVoodoo0", "RelaxCombat2"}},
        {"Darklord1", "rgb_black.tga", 55, 55, 200, false,
         {"Charge", "Attack", "Attack1", "Attack2", "Attackb", "Attack1b", "Attack2b", "AttackAir", "DashFront",
          "DashFront2", "DashLeft", "DashRight"}},
        // The elite vampires' halls: the two bosses, the second's boomerangs and its iron maiden.
        {"EliteVampA", "rgb_darkred.tga", 55, 55, 200, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "AttackAir", "AttackBat", "AttackDash", "AttackBoomInit",
          "AttackBoom", "AttackBoomEnd", "AttackJumpBoomInit", "AttackJumpBoom", "AttackJumpBoomEnd", "BlockBreaker",
          "BlockAttack", "Block", "BlockEnd", "HitCrazy", "HitBoom", "HitSoftThrow", "WhipEvaCatchedInit"}},
        {"EliteVampB", "rgb_black.tga", 55, 55, 200, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "AttackBoomInit", "AttackBoom", "AttackBoomEnd", "AttackDash",
          "BlockBreaker", "BlockAttack", "Disappear", "Appear", "Appear2", "HitCrazy", "WhipEvbCatchedInit",
          "FirstLeech", "LeechDisappear", "LeechHit", "FinalHit", "IronMaidenDisappear", "IronMaidenAppear",
          "OpenIronMaiden"}},
        {"Boomerang", "rgb_white.tga", 30, 60, 10, false, {}},
        {"IronMaiden", "rgb_grey.tga", 80, 80, 230, false, {"Open", "Close"}},
        // The sinking mandrake, the stone idol with its turns on the spot and
        // the ice elemental, whose punching hand is the node "DC_Punch".
        {"Mandrake", "rgb_ground.tga", 40, 40, 120, false,
         {"Appear", "Disappear", "AttackInit", "Attack", "AttackEnd", "FairyAttack", "HitCrazy"}},
        {"StoneIdol", "rgb_grey.tga", 70, 70, 260, false,
         {"Stomp", "Throw", "Turn45Left", "Turn45Right", "Turn90Left", "Turn90Right", "Turn180"}},
        {"IceElemental", "rgb_white.tga", 80, 80, 300, false,
         {"AttackClose", "AttackMid", "AttackFar", "AttackStuckInit", "AttackStuck", "AttackStuckClimb",
          "AttackStuckEnd", "AttackStuckShake"}},
        // The floating heads with their appearances and whip catch, the heads
        // that burn themselves on the player, the archfiend's small swamp
        // spheres and the archfiend, whose left hand releases them.
        {"FloatingHeads", "rgb_darkred.tga", 40, 40, 40, false,
         {"Appear", "Appear0", "Disappear", "WhipFhCatchWin", "WhipFhCatchLoseEnd",
          "WhipFhCatchLoseEndHit"}},
        {"Heads", "rgb_darkred.tga", 40, 40, 40, false, {"Inmolation", "Attack", "Howl"}},
        {"SwampThing", "rgb_ground.tga", 20, 20, 20, false, {}},
        {"Archfiend", "rgb_black.tga", 90, 90, 320, false,
         {"SphereAttack", "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "AttackAir", "AttackRain", "AttackTrap",
          "AttackWave", "InvokeReapers", "MoreAttack", "DodgeBackTakeDistance", "DodgeUpAttack", "DodgeLeftAttack",
          "DodgeRightAttack"}},
    };
    for (const sCreature& c : crews) {
        Scene body = CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false);
        // The coffin's legs at its corners (its front is -y, its right -x), each
        // with the node at its foot that finds the leg nearest to a blow.
        if (std::string(c.name) == "CreepingCoffin") {
            const struct {
                const char* piece;
                const char* end;
                float sx, sy;
            } legs[] = {{"XT_Piece_00", "BoB_CreepingCoffin_Pata_Skin_F_R_03", -1, -1},
                        {"XT_Piece_01", "BoB_CreepingCoffin_Pata_Skin_F_L_03", 1, -1},
                        {"XT_Piece_02", "BoB_CreepingCoffin_Pata_Skin_B_L_03", 1, 1},
                        {"XT_Piece_03", "BoB_CreepingCoffin_Pata_Skin_B_R_03", -1, 1}};
            for (const auto& leg : legs) {
                const Vec3 at = {leg.sx * c.width * 1.1f, leg.sy * c.length * 0.8f, 0};
                Object piece = Node(leg.piece, "DC_Root", at);
                piece.kind = "Geometria";
                piece.mesh = Box(c.width * 0.2f, c.width * 0.2f, c.height * 0.5f, 0);
                body.objects.push_back(piece);
                body.objects.push_back(Node(leg.end, "DC_Root", {at[0] * 1.2f, at[1] * 1.1f, 0}));
            }
        }
        // The hands the second elite vampire throws its boomerangs from.
        if (std::string(c.name) == "EliteVampB")
            for (int side = -1; side <= 1; side += 2) {
                Object hand = Node(side < 0 ? "Bip EliteVampireB L Hand" : "Bip EliteVampireB R Hand", "DC_Root",
                                   {float(side) * c.width * 0.8f, -c.length * 0.3f, c.height * 0.2f});
                hand.kind = "Geometria";
                hand.mesh = Box(c.width * 0.15f, c.width * 0.15f, c.width * 0.15f, 0);
                body.objects.push_back(hand);
            }
        if (std::string(c.name) == "Zombie")
            for (int i = 0; i < 3; ++i) {
                Object piece = Node("XT_Piece_0" + std::to_string(i), "DC_Root",
                                    {float(i - 1) * c.width * 0.6f, 0, c.height * 0.7f});
                piece.kind = "Geometria";
                piece.mesh = Box(c.width * 0.2f, c.length * 0.2f, c.height * 0.15f, 0);
                body.objects.push_back(piece);
            }
        if (std::string(c.name) == "Archfiend") {
            Object hand = Node("Bip Archfiend L Hand", "DC_Root", {-c.width * 0.9f, -c.length * 0.3f, c.height * 0.6f});
            hand.kind = "Geometria";
            hand.mesh = Box(c.width * 0.15f, c.width * 0.15f, c.width * 0.15f, 0);
            body.objects.push_back(hand);
        }
        if (std::string(c.name) == "IceElemental")
            body.objects.push_back(Node("DC_Punch", "DC_Root", {0, -c.length * 1.2f, c.height * 0.4f}));
        writeEnemy(c, WhiteVertexColours(body));
    }
    // The mechanical monster's and the butcher's halls: the butcher wears three
    // cauldron pieces (loose pieces "XT_Piece_00" to "_02", the ones it carries
    // "CH_Butcher_Armadura_A2" to "_C2").
    const sCreature halls[] = {
        {"MechanicalM", "rgb_grey.tga", 70, 70, 230, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "AttackAir", "AttackMagnet", "AttackThrowInit", "AttackThrow",
          "AttackThrowEnd", "Block", "BlockInit", "BlockEnd", "Recharge", "RechargeEnd", "RechargeRelax",
          "RechargeWalk", "RechargeWalkInit", "RechargeWalkEnd", "RechargeRun", "RechargeRunInit", "RechargeRunEnd",
          "RechargeTurnLeft", "RechargeTurnRight", "RechargeRelaxCombat", "Electrocuted", "HitCrazyInit",
          "HitCrazyEnd", "Death"}},
        {"Butcher", "rgb_darkred.tga", 70, 70, 220, false,
         {"Attack", "Attack0", "Attack1", "Attack3", "AttackBack", "BlockAttack", "Block", "BlockInit", "BlockEnd",
          "BottleDrink", "BottleThrow", "KnifeThrow", "JamEat", "JamThrow", "JamEatCam", "SmartAttack", "Taunt",
          "HitCam", "StunnedEnd", "PickBottle", "PickKnife", "PickJam", "PickCauldronLeft", "PickCauldronCenter",
          "PickCauldronRight", "Helmet"}},
        {"AnimArmour", "rgb_grey.tga", 70, 70, 210, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "AttackAir", "AttackBack", "AttackFailSoft",
          "ObstacleBreaker", "Block", "BlockInit", "BlockEnd", "BlockHit", "BlockAttack", "ShieldBroken", "HitMedBack",
          "HitMedLeft", "HitMedRight", "HitUp", "WhipAaCatchShieldWin"}},
        {"SilverWarrior", "rgb_white.tga", 60, 60, 200, false,
         {"Attack", "ComboA", "ComboAA", "ComboAAA", "ComboD", "ComboDD", "ComboDDD", "BlockBreaker", "DodgeBreaker",
          "AttackEagle", "AttackHorse", "DodgeLeftAttack", "DodgeRightAttack", "DodgeUpAttack", "BlockAttack", "Block",
          "BlockInit", "BlockEnd", "HitCrazy"}},
        {"Scarecrow", "rgb_ground.tga", 40, 40, 190, false,
         {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "AttackAir", "AttackDash", "AttackWheel",
          "AttackWheelAttackBlock", "AttackWheelRelax", "AttackBlock", "BlockBreaker", "DodgeBreaker",
          "WhipScCatchedInit", "DodgeDown"}},
    };
    for (const sCreature& c : halls) {
        Scene body = CreatureModel(c.name, c.bitmap, c.length, c.width, c.height, false);
        const std::string kind = c.name;
        if (kind == "AnimArmour") {
            // The shield on its left arm, in a colour of its own.
            body.materials.push_back(Textured("Shield", "rgb_darkred.tga"));
            Object shield = Node("OB_AniArmour_Escudo", "DC_Root", {c.width * 0.6f, -c.length * 0.4f, c.height * 0.5f});
            shield.kind = "Geometria";
            shield.mesh = Box(c.width * 0.1f, c.length * 0.5f, c.height * 0.4f, 1);
            body.objects.push_back(shield);
        } else if (kind == "SilverWarrior") {
            // The chain's root in its right hand and the chain's tip ahead of it.
            body.objects.push_back(Node("Bip SWarrior R Hand", "DC_Root", {-c.width * 0.6f, 0, c.height * 0.6f}));
            body.objects.push_back(Node("CH_SWarrior_Latigo_Punta", "Bip SWarrior R Hand", {0, -250, 0}));
        }
        if (std::string(c.name) == "Butcher")
            for (int i = 0; i < 3; ++i) {
                const float x = float(i - 1) * c.width * 0.7f;
                Object worn = Node("XT_Piece_0" + std::to_string(i), "DC_Root", {x, 0, c.height * 0.5f});
                worn.kind = "Geometria";
                worn.mesh = Box(c.width * 0.3f, c.length * 0.3f, c.height * 0.2f, 0);
                body.objects.push_back(worn);
                Object carried = Node(std::string("CH_Butcher_Armadura_") + char('A' + i) + "2", "DC_Root",
                                      {x, -c.length * 0.6f, c.height * 0.6f});
                carried.kind = "Geometria";
                carried.mesh = Box(c.width * 0.3f, c.length * 0.1f, c.height * 0.2f, 0);
                body.objects.push_back(carried);
            }
        writeEnemy(c, WhiteVertexColours(body));
    }
    // The zombie's blocker, a box of its size that flags where it rises, and
    // the wide box a level sets as its zombies' "ZOMBIE_ZONE".
    const struct {
        const char* name;
        float half, height;
    } volumes[] = {{"COL_Zombie", 40, 180}, {"COL_ZombieZone", 1500, 400}, {"COL_VampireRefuge", 200, 300}};
    for (const auto& v : volumes) {
        Scene col;
        col.sceneName = std::string(v.name) + ".max";
        col.materials = {Textured("Hull", "rgb_grey.tga")};
        col.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
        // Its triangles are the collision set a convex trigger is made from.
        Object hull = Node("Hull(+collide)", "DC_Root", {0, 0, 0});
        hull.kind = "Geometria";
        hull.mesh = Box(v.half, v.half, v.height, 0);
        col.objects.push_back(hull);
        const std::string folder = std::string("Models/Physics/") + v.name + "/";
        files.emplace_back(folder + v.name + ".m3d", Write(WhiteVertexColours(col), binary));
        files.emplace_back(folder + v.name + ".INI", "[Model]\nTexturePath=bmp/\n");
    }
    files.emplace_back("Models/Props/CrowPost/CrowPost.M3D", Write(CrowPostModel(), binary));
    files.emplace_back("Models/Props/CrowPost/CrowPost.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Props/Pillar/Pillar.M3D", Write(PillarModel(), binary));
    files.emplace_back("Models/Props/Pillar/Pillar.INI", "[Model]\nTexturePath=Levels/Crypt/Textures/\n");
    files.emplace_back("Models/Props/Tree/Tree.M3D", Write(TreeModel(), binary));
    files.emplace_back("Models/Props/Tree/Tree.INI", "[Model]\nTexturePath=Models/Props/Tree/\n");
    files.emplace_back("Models/Props/Tree/bark.tga", Targa(32, 32, Bark));
    files.emplace_back("Models/Props/Tree/leaf.tga", Targa32(32, 32, LeafPicture));
    files.emplace_back("Models/FX/Chain/AldricChainA.M3D", Write(ChainModel("AldricChainA.max", 2.5f, 8), binary));
    files.emplace_back("Models/FX/Chain/AldricChainA.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/FX/Chain/AldricChainHeadA.M3D",
                       Write(ChainModel("AldricChainHeadA.max", 5, 6), binary));
    files.emplace_back("Models/FX/Chain/AldricChainHeadA.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Props/Cobweb/Cobweb.M3D", Write(CobwebModel(), binary));
    files.emplace_back("Models/Props/Cobweb/Cobweb.INI", "[Model]\nTexturePath=Models/Props/Cobweb/\n");
    files.emplace_back("Models/Props/Cobweb/cobweb.tga", Targa32(64, 64, CobwebPicture));
    files.emplace_back("Models/Props/Flame/Flame.M3D", Write(FlameModel(), binary));
    files.emplace_back("Models/Props/Flame/Flame.INI", "[Model]\nTexturePath=Models/Props/Flame/\n");
    for (int f = 0; f < 4; ++f) {
        char frame[64];
        std::snprintf(frame, sizeof(frame), "Models/Props/Flame/flame.%03d.tga", f);
        files.emplace_back(frame, Targa32(16, 32, [f](int x, int y) { return FlameFrame(f, x, y); }));
    }
    files.emplace_back("Models/Props/Flame/flame.000.txa", "[anim]\nfps=8\nciclo=0\n");
    files.emplace_back("FX/Lighting/Lighting.M3D", Write(LightingModel(), binary));
    files.emplace_back("FX/Lighting/Lighting.INI", "[Model]\nTexturePath=bmp/\n");
    // Loaded as "models/fx/powercrystal/soul.m3d": data names ignore case.
    files.emplace_back("Models/FX/PowerCrystal/Soul.m3d", Write(CrystalModel("soul.max", 12, true), binary));
    files.emplace_back("Models/FX/PowerCrystal/Soul.INI", "[Model]\nTexturePath=bmp/\n");
    const Scene crystal = CrystalModel("crystal.max", 40, false);
    files.emplace_back("Models/FX/Crystal/Crystal.M3D", Write(crystal, binary));
    files.emplace_back("Models/FX/Crystal/Crystal.INI", "[Model]\nTexturePath=bmp/\n\n[ModelFX]\nDisolve=YES\n");
    {
        // The final boss's traps: a model with nothing to draw, the trap's look is its effects'.
        Scene empty;
        empty.sceneName = "empty_model.max";
        empty.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
        files.emplace_back("Models/FX/NeutralEnergy/EmptyModel.M3D", Write(empty, binary));
        files.emplace_back("Models/FX/NeutralEnergy/EmptyModel.INI", "[Model]\nTexturePath=bmp/\n");
    }
    files.emplace_back("Models/FX/Crystal/Spin.M3D", Write(AnimationOf(crystal, 50, &SpinCrystal), binary));
    files.emplace_back("Models/Chars/Statue/Statue.M3D", Write(StatueModel(), binary));
    files.emplace_back("Models/Chars/Statue/Statue.INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
    files.emplace_back("Models/Props/Phantom/Phantom.M3D", Write(PhantomModel(), binary));
    files.emplace_back("Models/Props/Phantom/Phantom.INI", "[Model]\nTexturePath=Levels/Crypt/Textures/\n");
    files.emplace_back("Models/Props/Bench/Bench.M3D", Write(BenchModel(), binary));
    files.emplace_back("Models/Props/Bench/Bench.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Props/Window/Window.M3D", Write(WindowModel(), binary));
    files.emplace_back("Models/Props/Window/Window.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Props/Sign.m3d", Write(SignModel(), binary));
    files.emplace_back("Models/Props/Sign.INI", "[Model]\nTexturePath=bmp/\n");
    for (const auto& [name, bitmap] : {std::pair<const char*, const char*>{"WarGameTileWhite", "rgb_white.tga"},
                                       {"WarGameTileDark", "rgb_black.tga"}}) {
        files.emplace_back(std::string("Models/Props/WarGame/") + name + ".m3d",
                           Write(WarGameTileModel(name, bitmap), binary));
        files.emplace_back(std::string("Models/Props/WarGame/") + name + ".INI", "[Model]\nTexturePath=bmp/\n");
    }
    const struct {
        const char* name;
        const char* bitmap;
        float body, head;
    } figures[] = {{"WarGameLycan", "rgb_ground.tga", 30, 8},
                   {"WarGameVampire", "rgb_darkred.tga", 38, 6},
                   {"WarGameNecromancer", "rgb_black.tga", 46, 7},
                   {"WarGameZombie", "rgb_grey.tga", 24, 7}};
    for (const auto& f : figures) {
        files.emplace_back(std::string("Models/Props/WarGame/") + f.name + ".m3d",
                           Write(WarGameFigureModel(f.name, f.bitmap, f.body, f.head), binary));
        files.emplace_back(std::string("Models/Props/WarGame/") + f.name + ".INI", "[Model]\nTexturePath=bmp/\n");
    }
    files.emplace_back("Models/Props/WarGame/WarGameCursor.m3d", Write(WarGameCursorModel(), binary));
    files.emplace_back("Models/Props/WarGame/WarGameCursor.INI", "[Model]\nTexturePath=bmp/\n");
    // The front-end menu's travel book and the intro book, with their state animations.
    const float shut = kShut;
    for (const char* bookName : {"InGame", "Intro"}) {
        const bool inGame = std::string(bookName) == "InGame";
        const std::string base = std::string("Models/Menu/") + (inGame ? "Ingame" : "Intro");
        const Scene book = TravelBookModel(std::string(bookName) + ".max");
        files.emplace_back(std::string("Models/Menu/") + bookName + ".m3d", Write(book, binary));
        // The book lies outside the level's sectors: no portal test.
        files.emplace_back(std::string("Models/Menu/") + bookName + ".INI",
                           "[Model]\nTexturePath=bmp/\nUsePortalVis=0\n");
        files.emplace_back(base + "_AnmInit.m3d", Write(AnimationOf(book, 25, [](Object*) {}), binary));
        files.emplace_back(base + "_AnmLoopClosed.m3d", Write(AnimationOf(book, 50, [](Object*) {}), binary));
        files.emplace_back(base + "_AnmOpen.m3d",
                           Write(AnimationOf(book, 25, [shut](Object* o) { TurnSpine(o, 25, shut, 0); }), binary));
        files.emplace_back(base + "_AnmClose.m3d",
                           Write(AnimationOf(book, 25, [shut](Object* o) { TurnSpine(o, 25, 0, shut); }), binary));
        if (!inGame)
            continue;
        const auto open = [](Object* o) { TurnSpine(o, int(o->transform[7].values.size()), 0, 0); };
        files.emplace_back(base + "_AnmPrev.m3d", Write(AnimationOf(book, 25,
                                                                    [open](Object* o) {
                                                                        open(o);
                                                                        TurnLeaf(o, 25, false);
                                                                    }),
                                                        binary));
        files.emplace_back(base + "_AnmNext.m3d", Write(AnimationOf(book, 25,
                                                                    [open](Object* o) {
                                                                        open(o);
                                                                        TurnLeaf(o, 25, true);
                                                                    }),
                                                        binary));
        files.emplace_back(base + "_AnmLoop.m3d", Write(AnimationOf(book, 50, open), binary));
    }
    files.emplace_back("Models/Physics/Candle/Candle.m3d", Write(CandleModel(), binary));
    files.emplace_back("Models/Physics/Candle/Candle.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Levels/Menu/Map/Map3D.m3d", Write(LevelMap(), binary));
    // Skies: the fallback and the night sky, each turning once in its "Anim00".
    for (const char* sky : {"Unknown", "Night"}) {
        const std::string folder = std::string("Models/Skies/") + sky + "/";
        const bool night = std::string(sky) == "Night";
        Scene model = SkyModel(night ? "NightSky.tga" : "rgb_grey.tga");
        files.emplace_back(folder + "Sky.M3D", Write(model, binary));
        files.emplace_back(folder + "Sky.INI",
                           night ? "[Model]\nTexturePath=Models/Skies/Night/\n" : "[Model]\nTexturePath=bmp/\n");
        if (night)
            files.emplace_back(folder + "NightSky.tga", Targa(128, 128, NightSky));
        const int frames = 100;
        files.emplace_back(folder + "Sky.Anim00.M3D",
                           Write(AnimationOf(model, frames,
                                             [&](Object* o) {
                                                 if (o->name == "Dome")
                                                     for (int f = 0; f < frames; ++f) {
                                                         o->transform[4].values[size_t(f)] = 0;
                                                         o->transform[5].values[size_t(f)] = 0;
                                                         o->transform[6].values[size_t(f)] = 1;
                                                         o->transform[7].values[size_t(f)] =
                                                             6.2831853f * float(f) / float(frames);
                                                     }
                                             }),
                                 binary));
    }
    files.emplace_back("Levels/Menu/Map/BuildMap.ini",
                       "[BuildMap]\nocclusion=0\nvegetation=1\nshadowmesh=0\nmultitexture=1\nvcolorilum=0\n"
                       "numrays=1\ndistrays=800.0\nresolution=0.25\n");
    // The crypt and its settings.
    files.emplace_back("m3d.ini", "; World settings every level starts from; a level's Map/Map3D.ini overrides them.\n"
                                  "[cielo]\npath = Models/Skies/Unknown/Sky.M3D\npos_scale = 1\nrotation = 0\n\n"
                                  "[texturas]\nruta1 = bmp\nextens1 = tga\n");
    files.emplace_back("Levels/Crypt/Map/Map3D.m3d", Write(CryptMap(), binary));
    files.emplace_back("Levels/Crypt/Map/Map3D.ini",
                       "; The first playable sample level: a crypt under a turning night sky.\n[Map]\nName = Crypt\n\n"
                       "[cielo]\nruta_m3d = Models/Skies/Night/Sky.M3D\npos_scale = 0.5\nrotation = 30\n\n"
                       "[texturas]\nruta1 = Levels/Crypt/Textures\nextens1 = tga\n\n"
                       "; The map collision: grid cells of 250 units.\n[collision]\nquad_size = 250\n\n"
                       "; The level scene's maps.\n[Model]\nTexturePath = Levels/Crypt/Textures/\n");
    files.emplace_back("Levels/Crypt/Textures/floor.tga", Targa(64, 64, Flagstone));
    files.emplace_back("Levels/Crypt/Textures/wall.tga", Targa(64, 64, Brick));
    files.emplace_back("Levels/Crypt/Textures/pillar.tga", Targa(32, 32, Pillar));
    files.emplace_back("Levels/Crypt/Textures/floor-B.tga", Targa(64, 64, FlagstoneNormal));
    files.emplace_back("Levels/Crypt/Textures/floor-S.tga", Targa(64, 64, FlagstoneSpecular));
    files.emplace_back("Levels/Crypt/Textures/wall-B.tga", Targa(64, 64, BrickNormal));
    files.emplace_back("Levels/Crypt/Textures/wall-S.tga", Targa(64, 64, BrickSpecular));
    files.emplace_back("Levels/Crypt/Textures/runes.tga", Targa(64, 64, Runes));
    files.emplace_back("Levels/Crypt/Textures/grate.tga", Targa32(32, 32, Grate));
    files.emplace_back("Levels/Crypt/Textures/ice.tga", Targa(64, 64, Ice));
    files.emplace_back("Levels/Crypt/Textures/ice-ICEMASK.tga", Targa(64, 64, IceMask));
    files.emplace_back("Levels/Crypt/Textures/grass.tga", Targa(32, 64, GrassBlade));
    // The standard maps the shaded materials look for beside their pictures:
    // the diffuse map is the picture itself; a picture without relief or glint
    // of its own gets a flat bump map and a black specular map, as the
    // renderer draws a missing one.
    {
        const auto flat = [](int, int) { return Rgb(128, 128, 255); };
        const auto dull = [](int, int) { return Rgb(0, 0, 0); };
        const std::string crypt = "Levels/Crypt/Textures/", tree = "Models/Props/Tree/";
        files.emplace_back(crypt + "floor-D.tga", Targa(64, 64, Flagstone));
        files.emplace_back(crypt + "wall-D.tga", Targa(64, 64, Brick));
        files.emplace_back(crypt + "runes-D.tga", Targa(64, 64, Runes));
        files.emplace_back(crypt + "ice-D.tga", Targa(64, 64, Ice));
        files.emplace_back(crypt + "grass-D.tga", Targa(32, 64, GrassBlade));
        files.emplace_back(tree + "bark-D.tga", Targa(32, 32, Bark));
        files.emplace_back(tree + "leaf-D.tga", Targa32(32, 32, LeafPicture));
        files.emplace_back("Models/Props/Cobweb/cobweb-D.tga", Targa32(64, 64, CobwebPicture));
        for (const std::string& base : {crypt + "ice", crypt + "grass", tree + "bark", tree + "leaf"}) {
            files.emplace_back(base + "-B.tga", Targa(8, 8, flat));
            files.emplace_back(base + "-S.tga", Targa(8, 8, dull));
        }
    }
    // Sections count from 51: light textures 90 to 92 are the wet surfaces',
    // 93 the aberration's four-frame strip.
    files.emplace_back("Levels/Crypt/Map/lights/lights.ini", "; The crypt's projected light pictures, the sky light's environment and its wet surfaces.\n"
                                                             "[Light51]\nTexture=spot.tga\nTile=no\n\n"
                                                             "[Light52]\nTexture=sky_glow.tga\nTile=no\n\n"
                                                             "[Light53]\nTexture=moon_glint.tga\nTile=no\n\n"
                                                             "[Light91]\nTexture=wet_puddle.tga\nTile=yes\n\n"
                                                             "[Light92]\nTexture=wet_ripple.tga\nTile=yes\n\n"
                                                             "[Light93]\nTexture=wet_streak.tga\nTile=yes\n\n"
                                                             "[Light94]\nTexture=aberration.000.tga\nTile=yes\n");
    for (int f = 0; f < 4; ++f) {
        char frame[64];
        std::snprintf(frame, sizeof(frame), "Levels/Crypt/Map/lights/aberration.%03d.tga", f);
        files.emplace_back(frame, Targa(32, 32, [f](int x, int y) { return AberrationFrame(f, x, y); }));
    }
    files.emplace_back("Levels/Crypt/Map/lights/aberration.000.txa", "[anim]\nfps=2\n");
    files.emplace_back("Levels/Crypt/Map/lights/spot.tga", Targa(32, 32, Spot));
    files.emplace_back("Levels/Crypt/Map/lights/sky_glow.tga", Targa(32, 32, SkyGlow));
    files.emplace_back("Levels/Crypt/Map/lights/moon_glint.tga", Targa(32, 32, MoonGlint));
    files.emplace_back("Levels/Crypt/Map/lights/wet_puddle.tga", Targa(64, 64, WetPuddle));
    files.emplace_back("Levels/Crypt/Map/lights/wet_ripple.tga", Targa(64, 64, WetRipple));
    files.emplace_back("Levels/Crypt/Map/lights/wet_streak.tga", Targa(64, 64, WetStreak));
    files.emplace_back("Levels/Crypt/Map/MoreDummies.ini", "; Dummies placed beside the map's own \"DM_\" nodes.\n"
                                                           "[DM_Lantern]\nPos=0 150 900\nRot=0 90 0\n\n"
                                                           "[DM_Exit]\nPos=4800 0 0\nRot=0 0 0\n\n"
                                                           "[DM_Lycan]\nPos=-100 128 -850\nRot=0 0 0\n\n"
                                                           "[DM_LycanPatrol1]\nPos=-100 128 -650\nRot=0 0 0\n\n"
                                                           "[DM_LycanPatrol2]\nPos=-100 128 -900\nRot=0 0 0\n\n"
                                                           "[DM_MirelaSpot]\nPos=1400 160 650\nRot=0 0 0\n\n"
                                                           "[DM_Torch1]\nPos=2250 0 -250\nRot=0 0 0\n\n"
                                                           "[DM_Torch2]\nPos=2450 0 -200\nRot=0 0 0\n\n"
                                                           "[DM_Torch3]\nPos=2700 0 250\nRot=0 0 0\n");
    // The crypt's halls are built with baked ambient occlusion.
    files.emplace_back("Levels/Crypt/Map/BuildMap.ini",
                       "[BuildMap]\nocclusion=1\nvegetation=1\nshadowmesh=0\nmultitexture=1\nvcolorilum=0\n"
                       "numrays=1\ndistrays=800.0\nresolution=0.25\n");
    // The arena, on the crypt's stones.
    files.emplace_back("Levels/Arena/Map/Map3D.m3d", Write(ArenaMap(), binary));
    files.emplace_back("Levels/1_1_Besieged_Village/Map/Map3D.m3d", Write(VillageMap(), binary));
    files.emplace_back("Levels/Arena/Map/Map3D.ini",
                       "; The sample arena: a walled courtyard where enemies are fought.\n[Map]\nName = Arena\n\n"
                       "[cielo]\nruta_m3d = Models/Skies/Night/Sky.M3D\npos_scale = 0.5\nrotation = 30\n\n"
                       "[texturas]\nruta1 = Levels/Crypt/Textures\nextens1 = tga\n\n"
                       "; The map collision: grid cells of 250 units.\n[collision]\nquad_size = 250\n\n"
                       "; The level scene's maps.\n[Model]\nTexturePath = Levels/Crypt/Textures/\n");
    files.emplace_back("Levels/BossHalls/Map/Map3D.m3d", Write(BossHallsMap(), binary));
    files.emplace_back("Levels/BossHalls/Map/Map3D.ini",
                       "; The sample boss halls: one walled hall per boss.\n[Map]\nName = BossHalls\n\n"
                       "[cielo]\nruta_m3d = Models/Skies/Night/Sky.M3D\npos_scale = 0.5\nrotation = 30\n\n"
                       "[texturas]\nruta1 = Levels/Crypt/Textures\nextens1 = tga\n\n"
                       "; The map collision: grid cells of 250 units.\n[collision]\nquad_size = 250\n\n"
                       "; The level scene's maps.\n[Model]\nTexturePath = Levels/Crypt/Textures/\n");
    files.emplace_back("Levels/BossHalls/Map/BuildMap.ini",
                       "[BuildMap]\nocclusion=0\nvegetation=0\nshadowmesh=0\nmultitexture=1\nvcolorilum=0\n"
                       "numrays=1\ndistrays=800.0\nresolution=0.25\n");
    // The final boss's round yard.
    files.emplace_back("Levels/BossArena/Map/Map3D.m3d", Write(BossArenaMap(), binary));
    files.emplace_back("Levels/BossArena/Map/Map3D.ini",
                       "; The sample boss arena: the final boss's round yard.\n[Map]\nName = BossArena\n\n"
                       "[cielo]\nruta_m3d = Models/Skies/Night/Sky.M3D\npos_scale = 0.5\nrotation = 30\n\n"
                       "[texturas]\nruta1 = Levels/Crypt/Textures\nextens1 = tga\n\n"
                       "; The map collision: grid cells of 250 units.\n[collision]\nquad_size = 250\n\n"
                       "; The level scene's maps.\n[Model]\nTexturePath = Levels/Crypt/Textures/\n");
    files.emplace_back("Levels/BossArena/Map/BuildMap.ini",
                       "[BuildMap]\nocclusion=0\nvegetation=0\nshadowmesh=0\nmultitexture=1\nvcolorilum=0\n"
                       "numrays=1\ndistrays=800.0\nresolution=0.25\n");
    files.emplace_back("Levels/Arena/Map/BuildMap.ini",
                       "[BuildMap]\nocclusion=0\nvegetation=0\nshadowmesh=0\nmultitexture=1\nvcolorilum=0\n"
                       "numrays=1\ndistrays=800.0\nresolution=0.25\n");
    files.emplace_back("Models/Cameras/CameraRig/CameraRig.M3D", Write(CameraRig(), binary));
    // The rig's scene: two seconds in which both cameras dolly 100 units inwards.
    files.emplace_back("Models/Cameras/CameraRig/Scene.M3D",
                       Write(AnimationOf(CameraRig(), 51,
                                         [](Object* o) {
                                             const float dir = o->name == "Camera01"   ? 1.0f
                                                               : o->name == "Camera02" ? -1.0f
                                                                                       : 0.0f;
                                             for (int f = 0; dir != 0.0f && f < 51; ++f)
                                                 o->transform[0].values[size_t(f)] += dir * 100.0f * float(f) / 50;
                                         }),
                             binary));
    files.emplace_back("Models/Props/Cloth/Cloth.M3D", Write(ClothModel(), binary));
    files.emplace_back("Models/Props/Cloth/Cloth.INI", "[Model]\nTexturePath=bmp/\n");
    // the banner's cloth (300 high, centred) hangs from its top edge
    files.emplace_back("Models/Props/Banner/Banner0.m3d", Write(BannerModel(150), binary));
    files.emplace_back("Models/Props/Banner/Banner0.INI", "[Model]\nTexturePath=bmp/\n");
    // the lever the first level's script sets up, a post as high as a hand
    files.emplace_back("Models/Props/Lever.m3d", Write(DoorPartModel("Lever", 4, 4, 40), binary));
    files.emplace_back("Models/Props/Lever.INI", "[Model]\nTexturePath=bmp/\n\n[ModelFX]\nSelected=YES\n");
    // Rubble that the crypt's debris drop and the rubble particles throw; it may dissolve.
    files.emplace_back("Models/Props/Rubble.m3d", Write(RubbleModel(), binary));
    files.emplace_back("Models/Props/Rubble.INI", "[Model]\nTexturePath=bmp/\n\n[ModelFX]\nDisolve=YES\n");
    // The crypt's lift: a stone slab the ossuary's script raises and lowers.
    files.emplace_back("Models/Props/CryptLift.m3d", Write(DoorPartModel("CryptLift", 120, 120, 10), binary));
    files.emplace_back("Models/Props/CryptLift.INI", "[Model]\nTexturePath=bmp/\n");
    // the door's two parts, named after their bodies in the door's physics stream
    files.emplace_back("Models/Physics/DoorPost/DoorPost.m3d", Write(DoorPartModel("DoorPost", 5, 5, 60), binary));
    files.emplace_back("Models/Physics/DoorPost/DoorPost.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/Physics/DoorWing/DoorWing.m3d", Write(DoorPartModel("DoorWing", 45, 3, 58), binary));
    files.emplace_back("Models/Physics/DoorWing/DoorWing.INI", "[Model]\nTexturePath=bmp/\n");

    // The weather's storm lamps and the altar scene's depth-of-field rig (100 frames).
    files.emplace_back("Models/FX/StormLamp/StormLamp.M3D", Write(StormLampModel(), binary));
    files.emplace_back("Models/FX/StormLamp/StormLamp.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/FX/DofRig/DofRig.M3D", Write(DofRigModel(), binary));
    files.emplace_back("Models/FX/DofRig/DofRig.INI", "[Model]\nTexturePath=bmp/\n");
    files.emplace_back("Models/FX/DofRig/Focus.M3D", Write(AnimationOf(DofRigModel(), 100, &DrawFocusApart), binary));

    return files;
}

} // namespace

std::vector<std::string> WriteSampleData(const std::string& folder, bool textScenes) {
    // The files depend on textScenes alone; the test fixtures write them into
    // every fresh folder, and building them again each time cost most of a case.
    static std::mutex lock;
    static std::unique_ptr<const SampleFiles> built[2];
    const SampleFiles* files = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock);
        std::unique_ptr<const SampleFiles>& slot = built[textScenes ? 1 : 0];
        if (!slot)
            slot = std::make_unique<const SampleFiles>(BuildSampleFiles(textScenes));
        files = slot.get();
    }
    std::vector<std::string> names;
    for (const auto& f : *files)
        names.push_back(Save(folder, f.first, f.second) ? f.first : std::string());
    return names;
}

} // namespace m3dw
