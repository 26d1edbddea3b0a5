// The ".M3D" writer: one emitter for both encodings, then the scene grammar
// written field by field with the same version gates as the reader.
#include "Engine3d/Engine/tools/M3DWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace m3dw {

// Turns a Scene into one string of bytes, as text or binary, and can store it in a file. Write
// creates a single Emitter, which holds the growing output and the two flags that decide how each
// value looks, and passes it by reference to the helpers for materials, objects and tracks. They
// append as they go, so the order of calls is the file layout. Optional parts are announced first
// by a flag, a count or a kind, or are tied to the scene's version. SetStaticTracks is separate:
// it prepares an object's tracks before Write is called.
std::string EncodeInt(int32_t value) {
    std::string out;
    if (value >= 0 && value < 64) {
        out.push_back(char(value));
        return out;
    }
    bool negative = value < 0;
    // The complement maps -1 to 0 and the lowest int32_t to 0x7FFFFFFF, so no negation can
    // overflow.
    uint32_t u = negative ? ~uint32_t(value) : uint32_t(value);
    // The first byte carries the low six bits, the sign in 0x40 and a "more follows" mark in 0x80.
    // So -1 is the single byte 0x40.
    uint8_t first = uint8_t((u & 63) | (negative ? 0x40 : 0));
    u >>= 6;
    if (u)
        first |= 0x80;
    out.push_back(char(first));
    // Later bytes carry seven bits each, lowest first, with 0x80 on all but the last. 300 becomes
    // 0xAC 0x04: its low six bits are 44, plus 0x80, and 300 >> 6 is 4. The longest result is five
    // bytes.
    while (u) {
        uint8_t b = uint8_t(u & 127);
        u >>= 7;
        if (u)
            b |= 0x80;
        out.push_back(char(b));
    }
    return out;
}

namespace {

// Hides the encoding from the scene code. In text, a field starts with its own line break and ends
// with none; binary has no separators, so values are told apart only by their order and by the
// length stored before each string.
class Emitter {
public:
    Emitter(const Options& o) : m_binary(o.binary), m_labelled(o.labelled) {}

    std::string bytes;

    // A new field; "" for an unlabelled field on a line of its own.
    void Field(const char* label) {
        // An unlabelled binary field leaves no trace at all, which is why fields must be written
        // in a fixed order.
        if (m_binary) {
            if (m_labelled && *label)
                Text(label);
            return;
        }
        bytes += '\n';
        if (m_labelled && *label) {
            bytes += label;
            bytes += ' ';
        }
    }
    // The trailing space in text lets several numbers share a line.
    void Int(int v) {
        if (m_binary)
            bytes += EncodeInt(v);
        else
            bytes += std::to_string(v) + ' ';
    }
    void Float(float v) {
        if (m_binary) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            // Shifting puts the lowest byte first whatever the byte order of the machine.
            for (int i = 0; i < 4; ++i)
                bytes += char((u >> (8 * i)) & 0xFF);
        } else {
            char buffer[32];
            // Nine significant digits are enough for any finite float to be read back exactly.
            std::snprintf(buffer, sizeof(buffer), "%.9g ", double(v));
            bytes += buffer;
        }
    }
    void Name(const std::string& s) {
        if (m_binary)
            Text(s);
        else
            bytes += "\"" + s + "\" ";
    }
    // Text gets neither quotes nor a trailing space, so whatever comes next has to begin with a
    // line break of its own, as Field, FBool and Index do.
    void Word(const std::string& s) {
        if (m_binary)
            Text(s);
        else
            bytes += s;
    }
    // Fields of one value.
    void FInt(const char* label, int v) {
        Field(label);
        Int(v);
    }
    void FFloat(const char* label, float v) {
        Field(label);
        Float(v);
    }
    void FVec(const char* label, const Vec3& v) {
        Field(label);
        for (float x : v)
            Float(x);
    }
    void FName(const char* label, const std::string& s) {
        Field(label);
        Name(s);
    }
    void FWord(const char* label, const std::string& s) {
        Field(label);
        Word(s);
    }
    void FBool(const char* label, bool v) {
        if (m_binary) {
            Field(label);
            Int(v ? 1 : 0);
        } else {
            // the label is always written in text
            bytes += '\n';
            bytes += label;
            bytes += v ? " si" : " no";
        }
    }
    // Starts a numbered row: "3: " on a new line in text, the bare number in binary. The values
    // that follow belong to that row.
    void Index(int i) {
        if (m_binary) {
            Int(i);
        } else {
            bytes += '\n' + std::to_string(i) + ": ";
        }
    }
    // A value of a track run: text runs keep 19 values on the count's line
    // and 20 on each following line.
    void RunBreak(int position) {
        if (!m_binary && position >= 19 && (position - 19) % 20 == 0)
            bytes += '\n';
    }
    bool Labelled() const { return m_labelled; }
    bool Binary() const { return m_binary; }
    void Text(const std::string& s) {
        // The length counts bytes, not characters, and there is no terminator.
        bytes += EncodeInt(int32_t(s.size()));
        bytes += s;
    }

private:
    bool m_binary;
    bool m_labelled;
};

// Writes a track as run-length groups. A negative count means one value repeated that many times,
// a positive count means that many separate values follow. With five frames, 1 2 2 2 5 becomes "1:
// 1", "-3: 2", "1: 5" in count and value pairs. The put callback writes one value, so float and
// int tracks share this code.
template <class V, class Put>
void WriteRuns(Emitter& e, bool present, const std::vector<V>& values, int frames, Put put) {
    if (!present) {
        e.FWord("Animacion:", "-");
        return;
    }
    e.FWord("Animacion:", "si");
    e.FInt("Tabla:", 0);
    // The groups must add up to exactly the frame count, so a copy is cut or padded: a short track
    // holds its last value, an empty one is filled with zeros, and no frames means no groups.
    std::vector<V> v = values;
    v.resize(size_t(frames > 0 ? frames : 0), v.empty() ? V() : v.back());
    int n = int(v.size());
    int i = 0;
    while (i < n) {
        int j = i;
        while (j + 1 < n && v[size_t(j + 1)] == v[size_t(i)])
            ++j;
        // Two equal values are already enough for a repeat group.
        if (j > i) {
            e.Field("");
            e.Int(-(j - i + 1));
            put(v[size_t(i)]);
            i = j + 1;
            continue;
        }
        // Collects separate values and stops at the first one that equals its successor, leaving
        // that pair for a repeat group. The value at i is known to differ from the next, so k
        // moves at least once and the loop always advances.
        int k = i;
        while (k < n && !(k + 1 < n && v[size_t(k + 1)] == v[size_t(k)]))
            ++k;
        e.Field("");
        e.Int(k - i);
        for (int p = i; p < k; ++p) {
            // The position is counted within this group, so the line breaks start afresh with each
            // one: before values 19, 39 and so on, counted from 0.
            e.RunBreak(p - i);
            put(v[size_t(p)]);
        }
        i = k;
    }
}

void WriteTrack(Emitter& e, const Track& t, int frames) {
    WriteRuns(e, t.present, t.values, frames, [&](float x) { e.Float(x); });
}

void WriteIntTrack(Emitter& e, const IntTrack& t, int frames) {
    WriteRuns(e, t.present, t.values, frames, [&](int x) { e.Int(x); });
}

// The order of position, sign, rotation, stretch rotation and scale is the same one
// SetStaticTracks uses for its fifteen tracks, so keep the two in step.
void WriteParts(Emitter& e, const char* name, const Parts& p) {
    // The name is a help for labelled output only; without labels the block is known by its place.
    if (e.Labelled())
        e.FWord("MT:", name);
    e.FVec("MT_Pos:", p.position);
    e.FFloat("MT_Signo:", p.sign);
    e.Field("MT_Rot:");
    for (float x : p.rotation)
        e.Float(x);
    e.Field("MT_RotEsc:");
    for (float x : p.stretchRotation)
        e.Float(x);
    e.FVec("MT_Esc:", p.scale);
}

void WriteMap(Emitter& e, const Map& m) {
    e.FWord("Mapa:", m.mapClass);
    // These two classes stand for a map without details, so nothing more may follow the class.
    if (m.mapClass == "nulo" || m.mapClass == "otro")
        return;
    e.FName("Nombre:", m.name);
    e.FName("Clase:", m.type);
    e.FFloat("Cantidad:", m.amount);
    if (m.type == "Bitmap") {
        e.FName("Bitmap:", m.bitmap);
        e.FBool("TileU:", m.tileU);
        e.FBool("TileV:", m.tileV);
        e.FBool("EspejoU:", m.mirrorU);
        e.FBool("EspejoV:", m.mirrorV);
        e.FBool("UVGen:", m.uvGen);
        // The placement fields exist only when the flag just written is true.
        if (m.uvGen) {
            e.FWord("Tipo:", m.uvType);
            e.FFloat("DesplazU:", m.offsetU);
            e.FFloat("DesplazV:", m.offsetV);
            e.FFloat("EscalaU:", m.scaleU);
            e.FFloat("EscalaV:", m.scaleV);
            e.FFloat("Angulo:", m.angle);
        }
        e.FBool("TexInvert:", m.invert);
        e.FWord("Filter:", m.filter);
    }
    e.FInt("NumSubTexmaps:", int(m.subMaps.size()));
    // Nested maps use the full layout again, to any depth; the count above tells where they end.
    for (const Map& s : m.subMaps)
        WriteMap(e, s);
}

// Serves both levels: sub-materials differ only in their label and are numbered from 0 within
// their parent.
void WriteMaterial(Emitter& e, const Material& m, int index, bool sub) {
    e.FInt(sub ? "Submaterial:" : "Material:", index);
    e.FBool("Valido:", m.valid);
    // An invalid material still takes up its index, so the numbering of the others is kept.
    if (!m.valid)
        return;
    e.FName("Nombre:", m.name);
    e.FName("Clase:", m.materialClass);
    e.FVec("Ambient:", m.ambient);
    e.FVec("Diffuse:", m.diffuse);
    e.FVec("Specular:", m.specular);
    e.FFloat("Shine:", m.shine);
    e.FFloat("ShineStrength:", m.shineStrength);
    e.FFloat("Transparency:", m.transparency);
    e.FWord("Shading:", m.shading);
    e.FFloat("SelfIllum:", m.selfIllum);
    e.FBool("TwoSided:", m.twoSided);
    e.FBool("FaceMap:", m.faceMap);
    e.FWord("TransparencyType:", m.transparencyType);
    e.FInt("Mapas:", int(m.maps.size()));
    for (const Map& map : m.maps)
        WriteMap(e, map);
    if (m.materialClass == "VAV_Material" || m.materialClass == "VAV_Material_2") {
        // No count is written for these entries. Each key decides what follows: a type name, a
        // whole map, or nothing for other keys.
        for (const ExtendedEntry& x : m.extended) {
            e.FWord("VAV_Mat_data:", x.key);
            if (x.key == "ShaderType" || x.key == "ShaderPreset" || x.key == "SurfaceType")
                e.FName("Type:", x.typeName);
            else if (x.key == "HeightMap" || x.key == "Texture1" || x.key == "Texture2" || x.key == "Texture3")
                WriteMap(e, x.map);
        }
        // Closes the list, and is needed even when there are no entries, as nothing else marks its
        // end.
        e.FWord("VAV_Mat_data:", "none");
    }
    e.FInt("Submateriales:", int(m.subMaterials.size()));
    for (size_t j = 0; j < m.subMaterials.size(); ++j)
        WriteMaterial(e, m.subMaterials[j], int(j), true);
}

// Writes the values, then one row of three indices for each face of the mesh. The row count comes
// from the mesh and not from the channel, since no separate face count is stored.
void WriteChannelBlock(Emitter& e, const Channel& c, size_t faces) {
    for (size_t i = 0; i < c.values.size(); ++i) {
        e.Index(int(i));
        for (float x : c.values[i])
            e.Float(x);
    }
    for (size_t f = 0; f < faces; ++f) {
        e.Index(int(f));
        // Faces the channel lacks point at value 0, and surplus channel faces are ignored, so the
        // block always has the expected number of rows.
        Tri t = f < c.faces.size() ? c.faces[f] : Tri{0, 0, 0};
        for (int x : t)
            e.Int(x);
    }
}

// The counts go first, because the vertex, face and texture rows further down carry no end mark.
// Meshes of another geometry type stop after the type word.
void WriteMesh(Emitter& e, const Mesh& m, int version) {
    e.FWord("TipoGeom:", m.geomType);
    if (m.geomType != "Malla")
        return;
    e.FInt("NumVerts:", int(m.vertices.size()));
    e.FInt("NumTVerts:", int(m.uvs.size()));
    e.FInt("NumCaras:", int(m.faces.size()));
    e.FBool("DefMalla:", false);
    WriteParts(e, "local_a_pivote", m.local);
    e.FInt("Material:", m.material);
    e.FVec("ColorMalla:", Vec3{0.5f, 0.5f, 0.5f});
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        e.Index(int(i));
        for (float x : m.vertices[i])
            e.Float(x);
    }
    if (version > 12) {
        e.FBool("Physique:", m.physique);
        if (m.physique) {
            e.FInt("Version:", 4);
            e.FInt("PhyVersion:", 1);
            int count = 0;
            // Vertices without influences are left out, so the count must skip them exactly as the
            // loop below does. Weights for vertices 0 and 2 only give a count of 2 and rows
            // numbered 0 and 2.
            for (const auto& w : m.weights)
                count += w.empty() ? 0 : 1;
            e.FInt("NumVert:", count);
            for (size_t v = 0; v < m.weights.size(); ++v) {
                if (m.weights[v].empty())
                    continue;
                e.Index(int(v));
                e.Int(int(m.weights[v].size()));
                for (const Influence& in : m.weights[v]) {
                    e.FName("Bone:", in.bone);
                    e.Float(in.weight);
                }
            }
        }
    }
    for (size_t f = 0; f < m.faces.size(); ++f) {
        e.Index(int(f));
        for (int x : m.faces[f])
            e.Int(x);
    }
    for (size_t i = 0; i < m.uvs.size(); ++i) {
        e.Index(int(i));
        e.Float(m.uvs[i][0]);
        e.Float(m.uvs[i][1]);
    }
    // Without texture coordinates the face rows would have nothing to point at, so the section is
    // dropped; the zero in NumTVerts already tells this.
    if (!m.uvs.empty())
        for (size_t f = 0; f < m.faces.size(); ++f) {
            e.Index(int(f));
            Tri t = f < m.uvFaces.size() ? m.uvFaces[f] : Tri{0, 0, 0};
            for (int x : t)
                e.Int(x);
        }
    if (version > 14) {
        // Each channel gives its number and count, but only 2, 10, 11 and 12 bring their data.
        // SampleSkinned covers both cases with channels 10 and 3.
        for (const Channel& c : m.channels) {
            e.FInt("MappingChannel:", c.number);
            e.FInt("NumTVerts:", int(c.values.size()));
            if (c.number == 2 || c.number == 10 || c.number == 11 || c.number == 12)
                WriteChannelBlock(e, c, m.faces.size());
        }
        // The number of channels is not stored, so -1 ends the list and must be written even for a
        // mesh with no channels.
        e.FInt("MappingChannel:", -1);
        e.FInt("VertexColors:", int(m.vertexColors.values.size()));
        if (!m.vertexColors.values.empty())
            WriteChannelBlock(e, m.vertexColors, m.faces.size());
    }
    // One normal for each corner of each face, so a box of 12 triangles has 36 rows and vertices
    // on an edge can have several normals.
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int j = 0; j < 3; ++j) {
            // The row number is the corner's vertex, not a running count, so the same number comes
            // up repeatedly.
            e.Index(m.faces[f][size_t(j)]);
            // Faces without normals get +z, which keeps the number of rows right.
            Vec3 n = f < m.normals.size() ? m.normals[f][size_t(j)] : Vec3{0, 0, 1};
            for (float x : n)
                e.Float(x);
        }
}

// The flag comes from the name itself: an empty target means there is none.
void WriteTarget(Emitter& e, const std::string& target) {
    e.FBool("TieneObjetivo:", !target.empty());
    if (!target.empty())
        e.FName("NombreObjetivo:", target);
}

void WriteCamera(Emitter& e, const Camera& c) {
    WriteTarget(e, c.target);
    e.FFloat("FOV:", c.fov);
    e.FBool("InfoRecorte:", c.clip);
    if (c.clip) {
        e.FFloat("RecorteCercano:", c.nearClip);
        e.FFloat("RecorteLejano:", c.farClip);
    }
    e.FFloat("RangoCerca:", c.rangeNear);
    e.FFloat("RangoLejos:", c.rangeFar);
    e.FFloat("DistObjetivo:", c.targetDistance);
}

bool SpotOrDirectional(const std::string& kind) {
    return kind == "spot" || kind == "tspot" || kind == "fspot" || kind == "dir" || kind == "tdir";
}

void WriteLight(Emitter& e, const Light& l) {
    e.FWord("TipoLuz:", l.kind);
    WriteTarget(e, l.target);
    e.FWord("Sombra:", l.shadow);
    e.FBool("Activa:", l.active);
    e.FBool("Rebasar:", false);
    e.FVec("Color:", l.colour);
    e.FFloat("Intens:", l.intensity);
    // Only omni and box lights go without a cone. A kind not listed here is written with hotspot
    // and falloff, like a spot.
    bool known = l.kind == "omni" || l.kind == "box" || SpotOrDirectional(l.kind);
    if (SpotOrDirectional(l.kind) || !known) {
        e.FFloat("Hotspot:", l.hotspot);
        e.FFloat("Falloff:", l.falloff);
    }
    e.FBool("Atenuacion:", l.attenuation);
    if (l.attenuation) {
        e.FFloat("AtenIni:", l.attStart);
        e.FFloat("AtenFin:", l.attEnd);
    }
    if (l.kind == "box") {
        e.FInt("BoxLight:", l.boxLight);
        e.FBool("UseBox:", l.useBox);
        e.FVec("BoxSize:", l.boxSize);
        e.FBool("UseProj:", l.useProj);
        e.FInt("ProjID:", l.projId);
    }
}

void WritePortal(Emitter& e, const Portal& p) {
    e.FInt("Version:", p.version);
    e.FFloat("Ancho:", p.width);
    e.FFloat("Alto:", p.height);
    e.FName("Lado1:", p.side1);
    e.FName("Lado2:", p.side2);
}

// One object: the common flags, then the static state if the scene is a model, then the tracks if
// it is an animation. A scene can have both parts.
void WriteObject(Emitter& e, const Scene& s, const Object& o, int frames) {
    e.FName("Objeto:", o.name);
    e.FName("Padre:", o.parent);
    e.FBool("Exportado:", o.exported);
    e.FBool("Grupo:", o.group);
    e.FBool("Seleccionado:", o.selected);
    e.FBool("Oculto:", o.hidden);
    e.FBool("HeredarVisible:", o.inheritVis);
    if (s.version > 11) {
        e.FBool("CastShadows:", o.castShadows);
        e.FBool("RcvShadows:", o.rcvShadows);
        e.FBool("Renderable:", o.renderable);
        e.FBool("BoxMode:", o.boxMode);
    }
    if (s.version > 13) {
        e.FInt("UserPropBufferLines:", int(o.propLines.size()));
        for (const std::string& line : o.propLines)
            e.FName("Line:", line);
    }
    // An object that is not exported has no kind, and so no body and no tracks that depend on the
    // kind. Its pivot and common tracks are still written.
    if (o.exported)
        e.FWord("Tipo:", o.kind);
    if (s.model) {
        WriteParts(e, "pivote_a_mundo", o.pivot);
        // Versions below 15 hold a second transform after the first; the same pivot is written in
        // both places.
        if (s.version < 15)
            WriteParts(e, "ObjTMAfterWSM", o.pivot);
        e.FFloat("Visible:", o.visible);
        if (o.exported) {
            if (o.kind == "Geometria")
                WriteMesh(e, o.mesh, s.version);
            else if (o.kind == "Camara")
                WriteCamera(e, o.camera);
            else if (o.kind == "Luz")
                WriteLight(e, o.light);
            else if (o.kind == "Portal")
                WritePortal(e, o.portal);
        }
    }
    if (s.animation) {
        for (const Track& t : o.transform)
            WriteTrack(e, t, frames);
        // The second transform has tracks as well in these versions, so the whole set is repeated,
        // not each track twice in a row.
        if (s.version < 15)
            for (const Track& t : o.transform)
                WriteTrack(e, t, frames);
        WriteTrack(e, o.visibility, frames);
        // These gates decide which tracks exist, and nothing in the output announces them, so a
        // changed limit shifts everything after it.
        if (s.version > 16)
            for (const Track& t : o.user)
                WriteTrack(e, t, frames);
        if (o.exported && o.kind == "Camara")
            WriteTrack(e, o.fov, frames);
        if (o.exported && o.kind == "Luz") {
            for (const IntTrack& t : o.lightColour)
                WriteIntTrack(e, t, frames);
            WriteTrack(e, o.lightIntensity, frames);
        }
        if (s.version > 8) {
            e.FBool("DefMalla:", o.hasVertexAnimation);
            if (o.hasVertexAnimation) {
                // Versions 9 and 10 differ here: both can hold vertex animation, but only from 10
                // on does it begin with a local transform.
                if (s.version >= 10)
                    WriteParts(e, "local_a_pivote", o.vertexAnimation.local);
                e.FInt("NumVerts:", int(o.vertexAnimation.vertices.size()));
                for (size_t v = 0; v < o.vertexAnimation.vertices.size(); ++v) {
                    e.FInt("Vertice:", int(v));
                    for (const Track& t : o.vertexAnimation.vertices[v])
                        WriteTrack(e, t, frames);
                }
            }
        }
    }
}

} // namespace

// Encodes the whole scene and returns the bytes.
std::string Write(const Scene& s, const Options& options) {
    Emitter e(options);
    // The header is appended directly and stays readable text in both encodings, without a length
    // before it. It names the encoding and tells whether labels are present.
    e.bytes = std::string("[M3D,") + (options.binary ? "BIN" : options.textKind) +
              (options.labelled ? ",ETIQ:SI]" : ",ETIQ:NO]");
    // Both end frames count, so 0 to 10 is 11. All tracks are fitted to this number.
    int frames = s.animation ? s.lastFrame - s.firstFrame + 1 : 0;
    e.FWord("Formato:", s.format);
    e.FInt("Version:", s.version);
    e.FWord("Generado:", s.generator);
    e.FWord("Fecha:", s.date);
    e.FWord("Hora:", s.time);
    e.FWord("Escena:", s.sceneName);
    e.FBool("Estatica:", s.model);
    if (s.model)
        e.FInt("Frame:", s.frame);
    e.FBool("Animacion:", s.animation);
    if (s.animation) {
        e.FInt("Primer_frame:", s.firstFrame);
        e.FInt("Ultimo_frame:", s.lastFrame);
        e.FInt("Frames_por_segundo:", s.fps);
    }
    e.FInt("Num_objetos:", int(s.objects.size()));
    if (s.model)
        e.FVec("LuzAmbiente:", s.ambient);
    // A model stores its ambient light as one fixed vector, an animation as integer tracks; a
    // scene that is both writes the vector and then the tracks.
    if (s.animation)
        for (const IntTrack& t : s.ambientTracks)
            WriteIntTrack(e, t, frames);
    if (s.version > 5) {
        e.FBool("MapaEntorno:", s.envMap);
        if (s.model)
            e.FVec("ColorFondo:", s.background);
        if (s.animation)
            for (const IntTrack& t : s.backgroundTracks)
                WriteIntTrack(e, t, frames);
    }
    e.FInt("Materiales:", int(s.materials.size()));
    for (size_t i = 0; i < s.materials.size(); ++i)
        WriteMaterial(e, s.materials[i], int(i), false);
    for (const Object& o : s.objects)
        WriteObject(e, s, o, frames);
    // The closing string follows the form of the body: length and bytes in binary, a line of its
    // own in text.
    if (options.binary) {
        e.Text(s.closing);
    } else {
        e.bytes += '\n' + s.closing + '\n';
    }
    return e.bytes;
}

bool WriteFile(const Scene& scene, const Options& options, const std::string& path) {
    // Encoding is finished before the file is opened, so an existing file is not emptied until the
    // new content is ready.
    std::string bytes = Write(scene, options);
    // Binary mode keeps line breaks from being translated, which would alter the bytes on some
    // platforms.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

// Holds the object's pivot still over all frames. Tracks 0 to 2 are position, 3 the sign, 4 to 7
// rotation, 8 to 11 stretch rotation and 12 to 14 scale. Earlier transform tracks are lost, while
// visibility, light and camera tracks are left alone. The frame count must not be negative, as it
// is converted to an unsigned size.
void SetStaticTracks(Object* o, int frames) {
    const Parts& p = o->pivot;
    float values[15] = {p.position[0],
                        p.position[1],
                        p.position[2],
                        p.sign,
                        p.rotation[0],
                        p.rotation[1],
                        p.rotation[2],
                        p.rotation[3],
                        p.stretchRotation[0],
                        p.stretchRotation[1],
                        p.stretchRotation[2],
                        p.stretchRotation[3],
                        p.scale[0],
                        p.scale[1],
                        p.scale[2]};
    for (int i = 0; i < 15; ++i) {
        o->transform[size_t(i)].present = true;
        o->transform[size_t(i)].values.assign(size_t(frames), values[i]);
    }
}

} // namespace m3dw
