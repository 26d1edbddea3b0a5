// The sample game's model files, made from fixed descriptions: running the
// writer again gives the same bytes.
#include "Engine3d/Engine/tools/M3DSamples.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace m3dw {

namespace {

Mesh Box(float sx, float sy, float sz, int material) {
    Mesh m;
    m.material = material;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? sx : -sx, (i & 2) ? sy : -sy, (i & 4) ? sz : 0.0f});
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < 6; ++q) {
        m.faces.push_back({quads[q][0], quads[q][1], quads[q][2], 0});
        m.faces.push_back({quads[q][0], quads[q][2], quads[q][3], 0});
        m.uvFaces.push_back({0, 1, 2});
        m.uvFaces.push_back({0, 2, 3});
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
    return s;
}

// A sky: a large box around the camera, its faces seen from inside.
Scene SkyModel(const std::string& bitmap) {
    Scene s;
    s.sceneName = "sky.max";
    s.materials = {Textured("Sky", bitmap)};
    s.objects.push_back(Node("DC_Root", "_raiz_escena", {0, 0, 0}));
    Object dome = Node("Dome", "DC_Root", {0, 0, 0});
    dome.kind = "Geometria";
    dome.mesh = Box(4000, 4000, 4000, 0);
    for (auto& f : dome.mesh.faces)
        std::swap(f[1], f[2]);
    s.objects.push_back(dome);
    return s;
}

Scene ChestModel() {
    Scene s;
    s.sceneName = "chest.max";
    s.ambient = {0.2f, 0.2f, 0.2f};
    s.materials = {Textured("Wood", "rgb_ground.tga"), Textured("Iron", "rgb_grey.tga")};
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
    return s;
}

// The chest's far level of detail: body and lid only.
Scene ChestLOD1() {
    Scene s = ChestModel();
    std::vector<Object> kept;
    for (const Object& o : s.objects)
        if (o.name == "DC_Root" || o.name == "Body" || o.name == "Lid")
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
    s.objects.push_back(body);
    return s;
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
// left out of the collision and a decal lying on the floor.
Scene LevelMap() {
    Scene s;
    s.sceneName = "menu_map.max";
    Material decal = Textured("Puddle(+decal)", "rgb_grey.tga");
    s.materials = {Textured("Stone", "rgb_ground.tga"), decal};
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

std::vector<std::string> WriteSampleData(const std::string& folder) {
    const Options binary{true, false, "TXT"};
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("Models/Unknown/Unknown.M3D", Write(UnknownModel(), binary));
    files.emplace_back("Models/Unknown/Unknown.INI", "[Model]\nTexturePath=bmp/\n");

    Scene chest = ChestModel();
    files.emplace_back("Models/Props/Chest/Chest.M3D", Write(chest, binary));
    files.emplace_back("Models/Props/Chest/Chest.INI",
                       "[Model]\nTexturePath=bmp/\nCastShadows=SI\nRcvShadows=SI\nMeshScale=1\n"
                       "LOD_Num=1\nLOD_Group=Default\n"
                       "\n[RenameNodes]\nGlow=Light_Glow\n\n[AnimNodes]\nLid=1\nLock=1\n"
                       "\n[ModuleGroups]\nMaxGroupNumber=1\nLid=1,0,50\nLock=1,50,100\n");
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

    Scene walker = WalkerModel();
    files.emplace_back("Models/Characters/Walker/Walker.M3D", Write(walker, binary));
    files.emplace_back("Models/Characters/Walker/Walker.INI", "[Model]\nModelGroup=CHARACTER\nTexturePath=bmp/\n");
    files.emplace_back("Models/Characters/Walker/Idle.M3D",
                       Write(AnimationOf(walker, 50,
                                         [](Object* o) {
                                             if (o->name == "Bip01 Spine")
                                                 for (int f = 0; f < 50; ++f)
                                                     o->transform[2].values[size_t(f)] =
                                                         120 + std::sin(6.2831853f * float(f) / 50);
                                         }),
                             binary));
    files.emplace_back("Models/Characters/Walker/Walk.M3D",
                       Write(AnimationOf(walker, 25,
                                         [](Object* o) {
                                             // root motion: the root bone walks 100 units forward
                                             if (o->name == "Bip01")
                                                 for (int f = 0; f < 25; ++f)
                                                     o->transform[1].values[size_t(f)] = 100.0f * float(f) / 24;
                                             if (o->name == "Bip01 Head")
                                                 for (int f = 0; f < 25; ++f)
                                                     o->transform[2].values[size_t(f)] =
                                                         160 + 2 * std::fabs(std::sin(6.2831853f * float(f) / 24));
                                         }),
                             binary));
    files.emplace_back("Levels/Menu/Map/Map3D.m3d", Write(LevelMap(), binary));
    // Skies: the fallback and the night sky, each turning once in its "Anim00".
    for (const char* sky : {"Unknown", "Night"}) {
        const std::string folder = std::string("Models/Skies/") + sky + "/";
        Scene model = SkyModel(std::string(sky) == "Night" ? "rgb_black.tga" : "rgb_grey.tga");
        files.emplace_back(folder + "Sky.M3D", Write(model, binary));
        files.emplace_back(folder + "Sky.INI", "[Model]\nTexturePath=bmp/\n");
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
    files.emplace_back("Models/Cameras/CameraRig/CameraRig.M3D", Write(CameraRig(), binary));
    files.emplace_back("Models/Props/Cloth/Cloth.M3D", Write(ClothModel(), binary));
    files.emplace_back("Models/Props/Cloth/Cloth.INI", "[Model]\nTexturePath=bmp/\n");
    // the banner's cloth (300 high, centred) hangs from its top edge
    files.emplace_back("Models/Props/Banner/Banner0.m3d", Write(BannerModel(150), binary));
    files.emplace_back("Models/Props/Banner/Banner0.INI", "[Model]\nTexturePath=bmp/\n");

    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(Save(folder, f.first, f.second) ? f.first : std::string());
    return names;
}

} // namespace m3dw
