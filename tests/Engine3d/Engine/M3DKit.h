// Helpers of the scene-file tests: engine reports captured, files written by
// our writer into a loose folder, and a text dump of everything a loaded
// scene holds, so two loads can be compared as wholes.
#pragma once

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/EngineError.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Records engine reports, puts described scenes on disk, loads them and turns the result into
// comparable text. The capture installs a static handler for its lifetime and reaches itself
// through one static pointer, so only one may be alive at a time: its destructor sets the pointer
// to null, not to an earlier capture. WriteAndLoad chains the writer, WriteDataFile and LoadM3D,
// and the ScenePtr it returns owns the scene. Node and NodeObject hand out borrowed pointers that
// must not outlive that scene.
struct ReportCapture {
    std::vector<std::pair<int, std::string>> reports;
    EngineReportHandler old;
    // A static inside an inline member function exists once in the program, so the header needs no
    // source file to define it.
    static ReportCapture*& Current() {
        static ReportCapture* c = nullptr;
        return c;
    }
    // The handler is in place before the pointer is set. A report arriving in between finds null
    // and is dropped, which is one reason Handler tests the pointer.
    ReportCapture() : old(SetEngineReportHandler(&Handler)) { Current() = this; }
    ~ReportCapture() {
        SetEngineReportHandler(old);
        Current() = nullptr;
    }
    // Static because the engine takes a plain function pointer. The severity is stored first in
    // the pair and the message is copied, so its buffer need not live on.
    static int Handler(const char* message, int severity) {
        if (Current())
            Current()->reports.emplace_back(severity, message);
        return 0;
    }
    // Counts reports that contain the text, not occurrences: a report that has it twice adds 1.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& r : reports)
            n += r.second.find(part) != std::string::npos;
        return n;
    }
};

// unique_ptr calls this for non-null pointers only, so a failed load is simply an empty ScenePtr.
struct SceneDeleter {
    void operator()(CEscena* s) const { delete s; }
};
using ScenePtr = std::unique_ptr<CEscena, SceneDeleter>;

inline ScenePtr LoadM3D(const std::string& path) {
    return ScenePtr(LoadM3DScene(path.c_str()));
}

// Overwrites an existing file. A bare file name has no parent path, and create_directories is
// skipped because it has nothing to create.
inline void WriteDataFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    WriteFileBytes(path, bytes);
}

// Repeated calls with the default path replace the same file. Tests that need two scenes or an ini
// file side by side pass their own path.
inline ScenePtr WriteAndLoad(const m3dw::Scene& scene, const m3dw::Options& options,
                             const std::string& path = "Models/Test/test.M3D") {
    WriteDataFile(path, m3dw::Write(scene, options));
    return LoadM3D(path);
}

// Accepts a null scene, so a failed load shows up as a missing node in the test instead of a
// crash.
inline CNodo3D* Node(CEscena* s, const char* name) {
    return s ? s->FindNode(name) : nullptr;
}

// Null stands for four cases alike: no scene, no such node, a node without an object, and an
// object of another type.
template <class T> inline T* NodeObject(CEscena* s, const char* name) {
    CNodo3D* n = Node(s, name);
    return n ? dynamic_cast<T*>(n->object) : nullptr;
}

// The scene must not be null. Materials follow the array and nodes the list, so the same content
// in another order gives another text. Numbers have six significant digits: 1 and 1.0000001 print
// alike. Normals and channel entries come from a triangle's first corner and skin data from the
// first two influences, so equal dumps say nothing about the rest.
inline std::string DumpScene(CEscena* s) {
    std::ostringstream o;
    o.precision(6);
    auto v3 = [&](const V3D& v) { o << "(" << v.x << "," << v.y << "," << v.z << ")"; };
    o << "ambient " << int(s->ambient.rgba[0]) << " " << int(s->ambient.rgba[1]) << " " << int(s->ambient.rgba[2])
      << " background " << int(s->background.rgba[0]) << " " << int(s->background.rgba[1]) << "\n";
    for (int i = 0; i < s->materialCount; ++i) {
        CMaterial* m = s->materials[i];
        o << "material " << m->GetName() << " class " << m->materialClass << " flags " << m->flags << " d "
          << int(m->diffuse[0]) << " " << int(m->diffuse[3]) << " blend " << m->srcBlend << m->dstBlend;
        for (int k = 0; k < MAT_SLOT_COUNT; ++k)
            if (m->GetTextureName(k))
                o << " t" << k << "=" << m->GetTextureName(k);
        o << "\n";
    }
    for (CNodo3D* n = s->first; n; n = n->next) {
        // A node without a name prints an empty one; "-" stands both for no parent and for a
        // parent without a name.
        o << "node " << (n->GetName() ? n->GetName() : "") << " parent "
          << (n->parent && n->parent->GetName() ? n->parent->GetName() : "-") << " id " << n->id << " flags "
          << n->flags << " vis " << n->visibility << " pos ";
        v3(n->position);
        o << " rot " << n->rotation.x << "," << n->rotation.y << "," << n->rotation.z << "," << n->rotation.w
          << " scale ";
        v3(n->scale);
        if (n->properties)
            o << " props " << n->properties->GetEntryCount();
        o << "\n";
        if (auto* m = dynamic_cast<CMallaTri*>(n->object)) {
            o << " mesh v" << m->GetVertexCount() << " uv" << m->GetUVCount() << " t" << m->GetTriangleCount();
            for (int i = 0; i < m->GetVertexCount(); ++i)
                v3(m->GetVertex(i));
            for (int t = 0; t < m->GetTriangleCount(); ++t) {
                const TriangleRecord& r = m->GetTriangle(t);
                o << " [" << r.vertices[0] << r.vertices[1] << r.vertices[2] << " uv" << r.uvs[0] << r.uvs[1]
                  << r.uvs[2] << " " << (r.material ? r.material->GetName() : "null") << " f" << r.flags;
                v3(r.normals[0]);
                o << "]";
            }
            if (m->skin)
                for (int i = 0; i < m->GetVertexCount(); ++i) {
                    const SkinRecord& k = m->GetSkinRecord(i);
                    o << " s" << int(k.influenceCount) << ":" << k.bones[0] << "/" << k.weights[0] << "," << k.bones[1]
                      << "/" << k.weights[1];
                }
            for (int c = 0; c < MALLATRI_CHANNELS; ++c)
                if (const CornerChannel* ch = m->GetChannel(c))
                    for (int t = 0; t < m->GetTriangleCount(); ++t) {
                        o << " c" << c << ":";
                        v3(ch->entries[t][0]);
                    }
            o << "\n";
        }
        if (auto* c = dynamic_cast<CCamara*>(n->object))
            o << " camera fov " << c->fov << " near " << c->nearPlane << " far " << c->farPlane << "\n";
        if (auto* l = dynamic_cast<CLuz*>(n->object))
            o << " light " << l->kind << " colour " << int(l->colour.rgba[0]) << " range " << l->range << " mult "
              << l->multiplier << "\n";
        if (auto* p = dynamic_cast<CPortal*>(n->object))
            o << " portal " << p->width << "x" << p->height << "\n";
    }
    if (CAnimacion* a = s->animation) {
        o << "animation frames " << a->frameCount << " first " << a->firstFrame << " fps " << a->frameRate << "\n";
        for (int i = 0; i < a->TrackCount(); ++i) {
            CAnimNodo* t = a->GetTrack(i);
            o << " track " << i << " mask " << t->GetChannelMask();
            // sampled, since a written track may hold constants or packed blocks
            for (int f = 0; f < t->frameCount; ++f) {
                // Values are printed only when the sampling call succeeds, so a channel present in
                // one scene and absent in the other also changes the text.
                V3D p;
                V4D q;
                if (t->SamplePosRot(&p, &q, t->firstFrame + f, 0.0f)) {
                    v3(p);
                    o << " q" << q.x << "," << q.y << "," << q.z << "," << q.w;
                }
                // Printed through int() because a stream writes a uint8_t as a character, not as a
                // number.
                uint8_t vis = 0;
                if (t->SampleVisibility(&vis, t->firstFrame + f, 0.0f))
                    o << " v" << int(vis);
            }
            o << "\n";
        }
    }
    return o.str();
}
