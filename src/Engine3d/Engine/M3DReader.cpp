// LoadM3DScene: the header, the scene and object grammar, and the animation
// channels of each object. The kind blocks and the materials have their own
// files; the load context (M3DLoad.h) is module state, one load at a time.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LeeDatos/LeeDatos.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/M3DLoad.h"
#include "Engine3d/Engine/M3DPostLoad.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/ArchDat.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Arch_dat/TypedFields.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/PackColor/PackColor.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

CEscena* g_animationModel = nullptr;
CEscena* g_mainLod = nullptr;

// Frames times objects held at once by an animation load.
constexpr long kMaxAnimationCells = 16L * 1024 * 1024;

void PackColour(sColorIntensity* out, const float rgb[3], float intensity) {
    uint8_t bytes[8];
    PackColorRGB8(bytes, rgb, intensity);
    std::memcpy(out->rgba, bytes, 4);
    std::memcpy(&out->intensity, bytes + 4, 4);
}

bool IniBool(CIniFile* ini, const char* section, const char* key, bool value) {
    return ini ? ini->GetBool(section, key, value) : value;
}

// Reads the header bytes and chooses the encoding; false on a header that
// does not give both fields.
bool ReadHeader(M3DLoadContext& c) {
    int n = 0;
    for (;;) {
        int b = LeeDatosGetByte();
        if (b < 0 || n >= 31)
            break;
        c.header[n++] = char(b);
        if (b == ']')
            break;
    }
    c.header[n] = 0;
    char kind[16] = {};
    int32_t labels = 0;
    if (ReadFieldsV(c.header, "[M3D,&.*t,ETIQ:&(tipo_si_no)l]", 15, kind, &labels) != 2) {
        ReportEngineError(50, 1, "\narchivo: '%s'", c.path);
        return false;
    }
    c.labelled = labels != 0;
    c.binary = !std::strcmp(kind, "BIN");
    if (c.binary && c.labelled)
        ReportEngineErrorText(0, "File exported in text mode:\nM3D: %s\ncab: %s", c.path, c.header);
    if (!c.binary) {
        LeeDatosClose();
        LeeDatosOpen(nullptr, c.path, false);
        for (int i = 0; i < 64; ++i) {
            int b = LeeDatosGetByte();
            if (b < 0 || b == ']')
                break;
        }
        ReportEngineErrorText(0, "File exported in text mode:\nM3D: %s\ncab: %s", c.path, c.header);
    }
    return true;
}

void ReadIniSwitches(M3DLoadContext& c) {
    CIniFile* own = c.ownIni;
    c.useOpacity = IniBool(own, "Model", "UseOpacity", true);
    c.useEnvmap = IniBool(own, "Model", "UseEnvmap", true);
    c.useBumpmap = IniBool(own, "Model", "UseBumpmap", true);
    c.useGlowmap = IniBool(own, "Model", "UseGlowmap", true);
    c.preScaleU = own ? own->GetFloat("Model", "PreScaleU", 1.0f) : 1.0f;
    c.preScaleV = own ? own->GetFloat("Model", "PreScaleV", 1.0f) : 1.0f;
    if (c.mainScene)
        c.effIni = c.mainScene->properties;
    else if (c.modelScene)
        c.effIni = c.modelScene->properties;
    else
        c.effIni = own;
    CIniFile* e = c.effIni;
    if (e) {
        char text[260];
        if (e->ReadString("Model", "TexturePath", text, sizeof(text)) == 0)
            std::snprintf(c.texturePath, sizeof(c.texturePath), "%s", text);
    }
    c.castShadows = IniBool(e, "Model", "CastShadows", true);
    c.rcvShadows = IniBool(e, "Model", "RcvShadows", true);
    c.meshScale = e ? e->GetFloat("Model", "MeshScale", 1.0f) : 1.0f;
    if (!std::isfinite(c.meshScale))
        c.meshScale = 1.0f;
    c.inheritVis = IniBool(e, "Model", "InheritVis", true);
    if (c.mainScene) {
        size_t n = std::strlen(c.baseName);
        char section[32];
        std::snprintf(section, sizeof(section), "Model_%s", c.baseName + (n > 4 ? n - 4 : 0));
        c.castShadows = IniBool(e, section, "CastShadows", c.castShadows);
        c.rcvShadows = IniBool(e, section, "RcvShadows", c.rcvShadows);
    }
}

void ApplyUserProps(M3DLoadContext& c, CNodo3D* node) {
    if (!c.ownIni || !node->GetName())
        return;
    char section[300];
    std::snprintf(section, sizeof(section), "UserProp:%s", node->GetName());
    ArchDat* triples = ArchDatCreate();
    if (ArchDatCollectValues(c.ownIni->GetStore(), section, "prop", triples) == 0 && ArchDatLineCount(triples) > 1) {
        // a node without property lines gets its property file here
        if (!node->properties)
            node->properties = new CIniFile();
        node->properties->MergeTriples(triples);
    }
    ArchDatDestroy(triples);
}

// The previous object's tracks are dropped; their storage is kept for the next.
void ForgetTracks(M3DObjectTracks& r) {
    auto forget = [](auto& t) {
        t.present = t.constant = false;
        t.values.clear();
    };
    for (auto& t : r.transform)
        forget(t);
    forget(r.visibility);
    for (auto& t : r.user)
        forget(t);
    r.userMask = 0;
    for (auto& t : r.colour)
        forget(t);
    forget(r.intensity);
    forget(r.fov);
}

void ReadTransformTracks(M3DObjectTracks& r, int frames) {
    for (int i = 0; i < M3D_TRANSFORM_TRACKS && M3DOk(); ++i)
        M3DReadTrack(&r.transform[i], frames);
}

float TrackAt(const M3DTrack& t, int frame, float fallback) {
    return t.present && size_t(frame) < t.values.size() ? t.values[size_t(frame)] : fallback;
}

// Swapped vector of three consecutive tracks (file x, y, z) at a frame.
V3D TrackVector(const M3DObjectTracks& r, int first, int frame, float fallback) {
    return V3D(TrackAt(r.transform[first], frame, fallback), TrackAt(r.transform[first + 2], frame, fallback),
               TrackAt(r.transform[first + 1], frame, fallback));
}

V4D TrackQuaternion(const M3DObjectTracks& r, int first, int frame) {
    return M3DQuaternionFromFile(TrackAt(r.transform[first], frame, 0), TrackAt(r.transform[first + 1], frame, 0),
                                 TrackAt(r.transform[first + 2], frame, 1), TrackAt(r.transform[first + 3], frame, 0));
}

M3DTransformParts PartsAtFrame(const M3DObjectTracks& r, int frame) {
    M3DTransformParts p;
    p.position = TrackVector(r, 0, frame, 0);
    p.sign = TrackAt(r.transform[3], frame, 1);
    p.rotation = TrackQuaternion(r, 4, frame);
    p.stretchRotation = TrackQuaternion(r, 8, frame);
    p.scale = TrackVector(r, 12, frame, 1);
    return p;
}

void ReadVertexAnimation(M3DLoadContext& c, M3DObjectRecord& record, const M3DObjectTracks& r, CNodo3D* node) {
    M4D local = record.localToPivot;
    if (c.version >= 10) {
        M3DTransformParts parts;
        M3DReadTransformParts("local_a_pivote", &parts);
        local = ComposeTransformParts(parts);
    }
    int n = M3DReadCount("NumVerts:", 3, 1 << 20);
    if (!M3DOk())
        return;
    if (long(n) * c.frameCount > kMaxAnimationCells) {
        M3DFail("NumVerts:", "vertex animation too large");
        return;
    }
    M4D V;
    M4DMultiply(local, &V, ComposeStretchMatrix(PartsAtFrame(r, 0)));
    CAnimNodo* a = record.tracks;
    if (a) {
        a->Reset(c.frameCount, c.firstFrame, 0);
        a->NewVertexAnim(n);
    }
    M3DTrack xyz[3];
    for (int i = 0; i < n && M3DOk(); ++i) {
        M3DReadInt("Vertice:");
        for (auto& t : xyz)
            M3DReadTrack(&t, c.frameCount);
        sVertexTrack* vt = a ? a->GetVertexTrack(i) : nullptr;
        if (!vt || !M3DOk())
            continue;
        vt->frameCount = uint32_t(c.frameCount);
        vt->raw = new V3D[size_t(c.frameCount ? c.frameCount : 1)]();
        for (int f = 0; f < c.frameCount && vt->raw; ++f) {
            V3D p(TrackAt(xyz[0], f, 0), TrackAt(xyz[2], f, 0), TrackAt(xyz[1], f, 0));
            M4DTransformPoint(&vt->raw[f], p, V);
        }
    }
    (void)node;
}

void StoreChannels(M3DLoadContext& c, CAnimNodo* a, const M3DObjectTracks& r, CNodo3D* node, uint32_t objectType,
                   bool exported) {
    if (!a)
        return;
    uint32_t mask = ANIMCH_POS | ANIMCH_ROT;
    if (objectType == OBJ3D_CAMARA)
        mask |= ANIMCH_FOV;
    if (objectType == OBJ3D_LUZ)
        mask |= ANIMCH_COLOR | ANIMCH_INTENSITY;
    const M3DTrack& vis = r.visibility;
    if (vis.present && (!vis.constant || (!vis.values.empty() && vis.values[0] != 1.0f)))
        mask |= ANIMCH_VIS;
    if (r.userMask)
        mask |= ANIMCH_USERPARAMS;
    if (c.effIni && node->GetName()) {
        int v = c.effIni->GetInt("UseAnimVis", node->GetName(), -1);
        if (v == 1)
            mask |= ANIMCH_VIS;
        else if (v == 0)
            mask &= ~uint32_t(ANIMCH_VIS);
    }
    if (!exported)
        mask = 0;
    if (mask && c.modelScene && !c.model) {
        CNodo3D* m = node->GetName() ? c.modelScene->FindNode(node->GetName()) : nullptr;
        // the model node keeps the channels its animations may not drive
        mask = m ? mask & ~uint32_t(m->animationMask) : 0;
    }
    a->Reset(c.frameCount, c.firstFrame, mask);
    for (int i = 0; i < c.frameCount; ++i) {
        int f = a->FrameOffset(c.firstFrame + i);
        if (f < 0 || f >= c.frameCount)
            continue;
        if (a->Positions())
            a->Positions()[f] = TrackVector(r, 0, i, 0);
        if (a->Rotations())
            a->Rotations()[f] = TrackQuaternion(r, 4, i);
        if (a->Visibility()) {
            float v = vis.present ? TrackAt(vis, i, 1) * 255.0f : 255.0f;
            v = std::floor(v + 0.5f);
            a->Visibility()[f] = uint8_t(v < 1 ? 0 : (v > 254 ? 255 : int(v)));
        }
        if (a->UserParams())
            for (int k = 0; k < M3D_USER_TRACKS; ++k)
                a->UserParams()[f * M3D_USER_TRACKS + k] = TrackAt(r.user[k], i, 0);
        if (a->Colours())
            for (int k = 0; k < 3; ++k) {
                int v =
                    r.colour[k].present && size_t(i) < r.colour[k].values.size() ? r.colour[k].values[size_t(i)] : 255;
                a->Colours()[f * 4 + k] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
                a->Colours()[f * 4 + 3] = 0;
            }
        if (a->Intensities())
            a->Intensities()[f] = TrackAt(r.intensity, i, 1);
        if (a->Fovs())
            a->Fovs()[f] = TrackAt(r.fov, i, 0);
    }
}

void ReadObjectAnimation(M3DLoadContext& c, int i, CNodo3D* node, const char* kind, bool exported) {
    M3DObjectRecord& record = c.records[size_t(i)];
    record.tracks = c.scene->animation ? c.scene->animation->GetTrack(i) : nullptr;
    M3DObjectTracks& r = c.objectTracks;
    ForgetTracks(r);
    int frames = c.frameCount;
    ReadTransformTracks(r, frames);
    if (c.version < 15) {
        M3DObjectTracks discard;
        ReadTransformTracks(discard, frames);
    }
    M3DReadTrack(&r.visibility, frames);
    if (c.version > 16)
        for (int k = 0; k < M3D_USER_TRACKS && M3DOk(); ++k) {
            M3DReadTrack(&r.user[k], frames);
            if (r.user[k].present)
                r.userMask |= 1u << k;
        }
    uint32_t type = 0;
    if (exported && !std::strcmp(kind, "Camara")) {
        type = OBJ3D_CAMARA;
        M3DReadTrack(&r.fov, frames);
    } else if (exported && !std::strcmp(kind, "Luz")) {
        type = OBJ3D_LUZ;
        for (auto& t : r.colour)
            M3DReadIntTrack(&t, frames);
        M3DReadTrack(&r.intensity, frames);
    }
    if (!M3DOk())
        return;
    bool vertexAnim = c.version > 8 && M3DReadBool("DefMalla:");
    if (!M3DOk())
        return;
    if (vertexAnim)
        ReadVertexAnimation(c, record, r, node);
    else
        StoreChannels(c, record.tracks, r, node, type, exported);
}

uint32_t NameHash(const char* name) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

} // namespace

void M3DNodeNames::Reset(size_t expected) {
    size_t size = 16;
    while (size < expected * 2)
        size *= 2;
    m_slots.assign(expected ? size : 0, Slot{nullptr, 0});
    m_used = 0;
}

void M3DNodeNames::Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{nullptr, 0});
    m_used = 0;
    for (const Slot& s : old)
        if (s.node)
            Place(s.node, s.hash);
}

void M3DNodeNames::Set(CNodo3D* node) {
    const char* name = node ? node->GetName() : nullptr;
    if (!name)
        return;
    if ((m_used + 1) * 2 > m_slots.size())
        Grow();
    Place(node, NameHash(name));
}

void M3DNodeNames::Place(CNodo3D* node, uint32_t hash) {
    const char* name = node->GetName();
    size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (!slot.node) {
            slot = Slot{node, hash};
            ++m_used;
            return;
        }
        if (slot.hash == hash && !std::strcmp(slot.node->GetName(), name)) {
            slot.node = node;
            return;
        }
    }
}

CNodo3D* M3DNodeNames::Find(const char* name) const {
    if (!name || m_slots.empty())
        return nullptr;
    const uint32_t hash = NameHash(name);
    size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask; m_slots[i].node; i = (i + 1) & mask)
        if (m_slots[i].hash == hash && !std::strcmp(m_slots[i].node->GetName(), name))
            return m_slots[i].node;
    return nullptr;
}

namespace {

void ReadObject(M3DLoadContext& c, int i, CNodo3D* node) {
    char name[256], parent[256];
    M3DReadName("Objeto:", name, sizeof(name));
    M3DMapNodeName(name, sizeof(name));
    node->SetName(name);
    M3DReadName("Padre:", parent, sizeof(parent));
    M3DMapNodeName(parent, sizeof(parent));
    node->SetParent(c.nodesByName.Find(parent));
    c.nodesByName.Set(node);
    bool exported = M3DReadBool("Exportado:");
    if (M3DReadBool("Grupo:"))
        node->flags |= NODO_GROUP;
    if (M3DReadBool("Seleccionado:"))
        node->flags |= NODO_SELECTED;
    if (M3DReadBool("Oculto:"))
        node->flags |= NODO_HIDDEN;
    if (M3DReadBool("HeredarVisible:"))
        node->flags |= NODO_INHERIT_VIS;
    if (c.version > 11) {
        if (!M3DReadBool("CastShadows:"))
            node->flags |= NODO_NO_CAST_SHADOWS;
        if (!M3DReadBool("RcvShadows:"))
            node->flags |= NODO_NO_RCV_SHADOWS;
        if (!M3DReadBool("Renderable:"))
            node->flags |= NODO_NO_RENDER;
        M3DReadBool("BoxMode:");
    }
    if (!c.castShadows)
        node->flags |= NODO_NO_CAST_SHADOWS;
    if (M3DIsBoneName(node->GetName()))
        node->flags |= NODO_BONE;
    if (!c.rcvShadows)
        node->flags |= NODO_NO_RCV_SHADOWS;
    if (c.version > 13) {
        int lines = M3DReadCount("UserPropBufferLines:", 1, 100000);
        for (int k = 0; k < lines && M3DOk(); ++k) {
            char line[1024];
            M3DReadName("Line:", line, sizeof(line));
            if (!M3DOk())
                break;
            if (!node->properties)
                node->properties = new CIniFile();
            node->properties->InsertLine(line, -1);
        }
    }
    if (!M3DOk())
        return;
    if (c.modelScene) {
        delete node->properties;
        node->properties = nullptr;
    } else {
        ApplyUserProps(c, node);
    }
    char kind[32] = {};
    if (exported)
        M3DReadWord("Tipo:", kind, sizeof(kind));
    M3DObjectRecord& r = c.records[size_t(i)];
    if (c.model && M3DOk()) {
        M3DReadTransformParts("pivote_a_mundo", &r.pivot);
        r.pivot.position = r.pivot.position * c.meshScale;
        r.pivot.scale = r.pivot.scale * c.meshScale;
        r.stretch = ComposeStretchMatrix(r.pivot);
        node->position = r.pivot.position;
        node->rotation = r.pivot.rotation;
        node->scale = r.pivot.scale;
        if (c.version < 15) {
            M3DTransformParts ignored;
            M3DReadTransformParts("ObjTMAfterWSM", &ignored);
        }
        node->visibility = M3DReadFloat("Visible:");
        if (!c.inheritVis) {
            node->flags &= ~uint32_t(NODO_INHERIT_VIS);
            node->visibility = 1.0f;
        }
        if (exported && M3DOk()) {
            if (!std::strcmp(kind, "Geometria"))
                M3DReadGeometry(node, &r);
            else if (!std::strcmp(kind, "Camara"))
                M3DReadCamera(node, &r);
            else if (!std::strcmp(kind, "Luz"))
                M3DReadLight(node, &r);
            else if (!std::strcmp(kind, "Portal"))
                M3DReadPortal(node, &r);
            else if (std::strcmp(kind, "Objetivo") != 0 && std::strcmp(kind, "Dummy") != 0)
                ReportEngineErrorText(1, "Tipo de nodo no válido: '%s'", kind);
        }
    }
    if (c.anim && M3DOk())
        ReadObjectAnimation(c, i, node, kind, exported);
}

void OpenDebugLog(M3DLoadContext& c) {
    if (!GetM3DVars().WriteDebugM3D)
        return;
    char name[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(name, c.path, "&U&D&N.LOG");
    c.log = OpenLocalFile(name, "w", 0);
    if (!c.log) {
        DebugPrintf("WARNING : M3D debug file '%s' not created\n", name);
        return;
    }
    std::setvbuf(c.log, nullptr, _IOFBF, 256 * 1024);
    std::fprintf(c.log, "%s", c.header);
}

// The scene's own append walks the whole list; a load appends in order.
void AppendNode(M3DLoadContext& c, CNodo3D* node) {
    if (!c.lastNode || !c.scene->first) {
        c.scene->AddNode(node);
    } else {
        c.lastNode->SetNext(node);
        node->SetPrev(c.lastNode);
        node->scene = c.scene;
    }
    c.lastNode = node;
}

void ReadSceneTracks(M3DLoadContext& c) {
    M3DIntTrack t;
    for (int k = 0; k < 3 && M3DOk(); ++k)
        M3DReadIntTrack(&t, c.frameCount);
}

void ReadBody(M3DLoadContext& c) {
    char word[260];
    M3DReadWord("Formato:", word, sizeof(word));
    c.version = M3DReadInt("Version:");
    M3DReadWord("Generado:", word, sizeof(word));
    M3DReadWord("Fecha:", word, sizeof(word));
    M3DReadWord("Hora:", word, sizeof(word));
    M3DReadWord("Escena:", c.sceneName, sizeof(c.sceneName));
    c.model = M3DReadBool("Estatica:");
    if (c.model)
        M3DReadInt("Frame:");
    c.anim = M3DReadBool("Animacion:");
    if (c.anim) {
        c.firstFrame = M3DReadInt("Primer_frame:");
        c.lastFrame = M3DReadInt("Ultimo_frame:");
        c.fps = M3DReadInt("Frames_por_segundo:");
        long frames = long(c.lastFrame) - long(c.firstFrame) + 1;
        if (M3DOk() && (frames < 1 || frames > M3D_MAX_FRAMES || c.firstFrame < 0 || c.firstFrame > M3D_MAX_FRAMES)) {
            M3DFail("Ultimo_frame:", "frame range out of bounds");
            c.anim = false;
        }
        c.frameCount = c.anim ? int(frames) : 0;
    }
    int objects = M3DReadCount("Num_objetos:", 4, 1 << 20);
    if (c.anim && long(objects) * c.frameCount > kMaxAnimationCells) {
        M3DFail("Num_objetos:", "animation too large");
        objects = 0;
    }
    if (c.modelScene) {
        if (c.model)
            ReportEngineErrorText(0, "Animation file with model information:\nM3D: %s\nMAX: %s", c.path, c.sceneName);
        if (!c.anim)
            ReportEngineErrorText(0, "Animation file without animation information:\nM3D: %s\nMAX: %s", c.path,
                                  c.sceneName);
    } else if (!c.model) {
        ReportEngineErrorText(0, "Model file without model information:\nM3D: %s\nMAX: %s", c.path, c.sceneName);
    }
    if (c.anim) {
        c.scene->animation = new CAnimacion();
        c.scene->animation->SetName(c.baseName);
        c.scene->animation->Init(objects, c.frameCount, c.firstFrame);
        c.scene->animation->frameRate = float(c.fps);
    }
    c.records.resize(size_t(objects));
    if (c.model) {
        V3D a = M3DReadVector("LuzAmbiente:");
        float rgb[3] = {a.x, a.z, a.y}; // colours are not swapped
        PackColour(&c.scene->ambient, rgb, 1.0f);
    }
    if (c.anim)
        ReadSceneTracks(c);
    if (c.version > 5) {
        M3DReadBool("MapaEntorno:");
        if (c.model) {
            V3D b = M3DReadVector("ColorFondo:");
            float rgb[3] = {b.x, b.z, b.y};
            PackColour(&c.scene->background, rgb, 1.0f);
        }
        if (c.anim)
            ReadSceneTracks(c);
    }
    int materials = M3DReadCount("Materiales:", 4, 65535);
    for (int m = 0; m < materials && M3DOk(); ++m)
        M3DReadMaterial(c.materials, m, -1, 0);
    if (!c.model)
        M3DDiscardMaterials();
    MergeEqualMaterials(c.materials);
    CNodo3D* root = new CNodo3D();
    root->SetName("_raiz_escena");
    root->flags |= NODO_ROOT;
    AppendNode(c, root);
    c.nodesByName.Reset(size_t(objects) + 1);
    c.nodesByName.Set(root);
    for (int i = 0; i < objects && M3DOk(); ++i) {
        CNodo3D* node = new CNodo3D();
        node->id = i;
        AppendNode(c, node);
        ReadObject(c, i, node);
    }
    c.nodesByName.Reset(0); // the passes below may rename or delete nodes
    if (M3DOk()) {
        // the closing field is never labelled
        if (c.binary) {
            bool was = c.labelled;
            c.labelled = false;
            M3DReadWord(nullptr, word, sizeof(word));
            c.labelled = was;
        } else {
            LeeDatosNextLine();
        }
    }
}

} // namespace

void SetM3DAnimationModelScene(CEscena* scene) {
    g_animationModel = scene;
}
CEscena* GetM3DAnimationModelScene() {
    return g_animationModel;
}
void SetM3DMainLodScene(CEscena* scene) {
    g_mainLod = scene;
}
CEscena* GetM3DMainLodScene() {
    return g_mainLod;
}

CEscena* LoadM3DScene(const char* path) {
    M3DLoadContext& c = M3D();
    c = M3DLoadContext();
    std::snprintf(c.path, sizeof(c.path), "%s", path ? path : "");
    char name[PATH_PART_SIZE], dir[PATH_PART_SIZE];
    SplitPath(c.path, c.drive, dir, name, nullptr);
    std::snprintf(c.dir, sizeof(c.dir), "%s", dir);
    std::snprintf(c.baseName, sizeof(c.baseName), "%s", name);
    MakePath(c.texturePath, c.drive, c.dir, nullptr, nullptr);
    c.modelScene = g_animationModel;
    c.mainScene = g_mainLod;
    if (c.modelScene && GetM3DVars().CM3_UseScenes == 1) {
        if (CEscena* cached = ReadCM3Cache(c.path)) {
            c = M3DLoadContext();
            return cached;
        }
    }

    char iniPath[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(iniPath, c.path, "&U&D&N.ini");
    if (DataFileExists(iniPath)) {
        c.ownIni = new CIniFile();
        if (c.ownIni->Load(iniPath, nullptr, true) != 0) {
            delete c.ownIni;
            c.ownIni = nullptr;
        }
    }
    ReadIniSwitches(c);

    c.scene = new CEscena();
    c.scene->SetName(c.path);
    c.scene->properties = c.ownIni;
    c.materials = new CListaMat();

    LeeDatosOpen(nullptr, c.path, true);
    if (!ReadHeader(c)) {
        // Not a scene (another kind of file beside one, or a damaged start):
        // a failure, so no empty scene is shown or cached in its place.
        LeeDatosClose();
        DebugPrintf("ERROR : '%s' is not a scene file; it is not loaded\n", c.path);
        M3DDiscardMaterials();
        delete c.materials;
        delete c.scene; // owns the ini
        c = M3DLoadContext();
        return nullptr;
    }
    OpenDebugLog(c);
    ReadBody(c);
    LeeDatosClose();
    RunM3DPostLoadPasses();
    if (c.log) {
        std::fclose(c.log);
        c.log = nullptr;
    }
    CEscena* scene = c.scene;
    c = M3DLoadContext();
    return scene;
}
