// The cloth banner's model: a root, the cloth node whose device mesh the
// simulated cloth replaces, and the "DC_Dummy_Tela" node that marks where
// the banner hangs from (the cloth is placed so that node lies on the
// entity's position).
#include "Engine3d/Engine/tools/M3DSamples.h"

namespace m3dw {

Scene BannerModel(float dummyHeight) {
    Scene s;
    s.sceneName = "banner.max";
    Material cloth;
    cloth.name = "Banner";
    cloth.twoSided = true;
    Map d;
    d.bitmap = "rgb_grey.tga";
    cloth.maps.push_back(d);
    s.materials = {cloth};
    Object root;
    root.name = "DC_Root";
    s.objects.push_back(root);
    // A quad stands in for the cloth until the simulated mesh takes its place.
    Object tela;
    tela.name = "Tela";
    tela.parent = "DC_Root";
    tela.kind = "Geometria";
    tela.mesh.vertices = {{-100, 0, 0}, {100, 0, 0}, {100, 0, dummyHeight}, {-100, 0, dummyHeight}};
    tela.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    tela.mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    tela.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    tela.mesh.normals = {{Vec3{0, -1, 0}, Vec3{0, -1, 0}, Vec3{0, -1, 0}},
                         {Vec3{0, -1, 0}, Vec3{0, -1, 0}, Vec3{0, -1, 0}}};
    s.objects.push_back(tela);
    Object dummy;
    dummy.name = "DC_Dummy_Tela";
    dummy.parent = "DC_Root";
    dummy.pivot.position = {0, 0, dummyHeight};
    s.objects.push_back(dummy);
    return s;
}

} // namespace m3dw
