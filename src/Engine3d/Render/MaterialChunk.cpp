// The "MAT" chunk: one material inside scene, mesh and map files.
//
// Version 8: name, the colour and mode fields as raw little-endian words,
// shader type and preset, three optional shader textures and seven optional
// maps. Texts hold at most 255 characters. A damaged chunk (a long text, a
// count other than 3 or 7, an unknown record version, a short body) fails the
// read with a log line and leaves the material as it was.
#include "Engine3d/Render/Material.h"

#include "Engine3d/Render/MaterialShaderTypes.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Writes one material as a chunk and reads it back in the same field order, so a change to one
// method needs the matching change in the other. Reading goes through ChunkReader, which remembers
// the first failure and from then on hands out zeros without touching the stream, so the long run
// of field reads needs no checks in between. The fields land in a scratch CMaterial, and CopyFrom
// brings them into the real one at the end. The shader type number is not stored but worked out
// again from its name.
constexpr int kVersion = 8;
constexpr int kFieldBytes = 28;
// One more than the longest text, for the closing zero.
constexpr int kTextBuffer = 256;

// Low byte first whatever the machine's own order: 0x1234 goes out as 0x34, 0x12, and Read joins
// the two with a shift.
int WriteU16(cChunkStream* s, uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return s->WriteBytes(b, 2);
}

// Reads fields into a scratch material; the first failure is remembered.
struct ChunkReader {
    cChunkStream* s;
    const char* why = nullptr;

    // Keeps the first reason, since later ones tend to follow from it: after a short chunk Int
    // gives 0, the count check in Read fails as well, and the log still says "short chunk".
    bool Fail(const char* what) {
        if (!why)
            why = what;
        return false;
    }
    // Looks at the stream's own status too, so an error noted there stops the loops in Read even
    // when no call here failed.
    bool Ok() const { return !why && s->GetStatus() == 0; }
    int32_t Int() {
        int32_t v = 0;
        if (!why && s->ReadIntTo(&v) != 0)
            Fail("short chunk");
        return why ? 0 : v;
    }
    float Float() {
        float v = 0;
        if (!why && s->Read4(&v) != 0)
            Fail("short chunk");
        return why ? 0 : v;
    }
    void Bytes(void* out, int n) {
        if (!why && s->ReadBytes(out, n) != 0)
            Fail("short chunk");
    }
    uint8_t Byte() {
        uint8_t b = 0;
        Bytes(&b, 1);
        return b;
    }
    // A null text gives a null name rather than an empty one. After a failure the target keeps
    // what it held.
    void Text(CName* out) {
        if (why)
            return;
        char buffer[kTextBuffer];
        bool wasNull = false;
        if (s->ReadStringOrNull(buffer, kTextBuffer, &wasNull) != 0) {
            Fail("text of more than 255 characters, or a short chunk");
            return;
        }
        *out = wasNull ? nullptr : buffer;
    }
};

} // namespace

// The results of the single calls are not looked at; the stream's status at the end stands for all
// of them.
int CMaterial::Write(cChunkStream* s) const {
    if (!s)
        return -1;
    s->BeginUnsizedChunk("MAT");
    s->WriteInt(kVersion);
    s->WriteString(name.c_str());
    s->WriteInt(kFieldBytes);
    s->WriteBytes(ambient, 4);
    s->WriteBytes(diffuse, 4);
    s->WriteBytes(specular, 4);
    s->WriteBytes(selfIllum, 4);
    s->WriteFloat(glossiness);
    s->WriteFloat(specularLevel);
    s->WriteInt(materialClass);
    s->WriteInt(srcBlend);
    s->WriteInt(dstBlend);
    s->WriteInt(int32_t(flags));
    WriteU16(s, reserved16);
    s->WriteBytes(&qualityClass, 1);
    s->WriteBytes(&depthWrite, 1);
    s->WriteInt(depthFunc);
    s->WriteInt(reserved32);
    s->WriteString(shaderTypeName.c_str());
    s->WriteString(presetName.c_str());
    s->WriteInt(3);
    for (const CShaderTexture& t : shaderTextures) {
        // Each slot is a 0 or 1, followed by its record only after a 1. A texture without a name
        // is stored as 0, so its tiling, offsets and other settings are not kept.
        if (!t.name.c_str()) {
            s->WriteInt(0);
            continue;
        }
        s->WriteInt(1);
        // The record version: 2 has the effect kind as a third byte, which version 1 lacks.
        s->WriteInt(2);
        s->WriteString(t.name.c_str());
        uint8_t bytes[3] = {t.tiling, t.mirroring, t.effectKind};
        s->WriteBytes(bytes, 3);
        s->WriteFloat(t.offsetU);
        s->WriteFloat(t.offsetV);
        s->WriteFloat(t.scaleU);
        s->WriteFloat(t.scaleV);
        s->WriteFloat(t.angle);
    }
    s->WriteInt(MAT_SLOT_COUNT);
    for (const CMapaMat* m : maps) {
        if (!m) {
            s->WriteInt(0);
            continue;
        }
        s->WriteInt(1);
        s->WriteInt(3);
        s->WriteString(m->name.c_str());
        uint8_t bytes[7] = {m->filter, m->deviceGated, m->flag128, m->lightmapNumber, m->tiling, m->mirroring, m->effectKind};
        s->WriteBytes(bytes, 7);
        s->WriteFloat(m->offsetU);
        s->WriteFloat(m->offsetV);
        s->WriteFloat(m->scaleU);
        s->WriteFloat(m->scaleV);
        // From here the order differs from the shader textures above. Read takes these by
        // position: amount is values[4], the extras are 5 and 6, the angle is 7.
        s->WriteFloat(m->amount);
        s->WriteFloat(m->extra[0]);
        s->WriteFloat(m->extra[1]);
        s->WriteFloat(m->angle);
    }
    s->EndChunk("MAT");
    return s->GetStatus();
}

int CMaterial::Read(cChunkStream* s) {
    if (!s)
        return -1;
    ChunkReader r{s};
    CMaterial m; // filled first, taken over only when the whole chunk reads
    if (s->ReadChunkHeader("MAT") != 0)
        r.Fail("no chunk header");
    r.Int(); // version
    r.Text(&m.name);
    r.Int(); // field bytes, always 28
    r.Bytes(m.ambient, 4);
    r.Bytes(m.diffuse, 4);
    r.Bytes(m.specular, 4);
    r.Bytes(m.selfIllum, 4);
    m.glossiness = r.Float();
    m.specularLevel = r.Float();
    m.materialClass = r.Int();
    m.srcBlend = r.Int();
    m.dstBlend = r.Int();
    m.flags = uint32_t(r.Int());
    uint8_t word[2] = {0, 0};
    r.Bytes(word, 2);
    m.reserved16 = uint16_t(word[0] | word[1] << 8);
    m.qualityClass = r.Byte();
    m.depthWrite = r.Byte();
    m.depthFunc = r.Int();
    m.reserved32 = r.Int();
    r.Text(&m.shaderTypeName);
    r.Text(&m.presetName);
    if (r.Int() != 3)
        r.Fail("shader texture count other than 3");
    for (int i = 0; i < 3 && r.Ok(); ++i) {
        if (r.Int() == 0)
            continue;
        CShaderTexture& t = m.shaderTextures[i];
        int version = r.Int();
        if (version != 1 && version != 2) {
            r.Fail("unknown shader texture version");
            break;
        }
        r.Text(&t.name);
        t.tiling = r.Byte();
        t.mirroring = r.Byte();
        // A version 1 record has only two bytes here, and effectKind keeps its default 0. Reading
        // a third would shift every float after it by one byte.
        if (version >= 2)
            t.effectKind = r.Byte();
        t.offsetU = r.Float();
        t.offsetV = r.Float();
        t.scaleU = r.Float();
        t.scaleV = r.Float();
        t.angle = r.Float();
    }
    if (r.Ok() && r.Int() != MAT_SLOT_COUNT)
        r.Fail("map count other than 7");
    for (int slot = 0; slot < MAT_SLOT_COUNT && r.Ok(); ++slot) {
        if (r.Int() == 0)
            continue;
        if (r.Int() != 3) {
            r.Fail("unknown map version");
            break;
        }
        CName mapName;
        r.Text(&mapName);
        uint8_t bytes[7] = {};
        r.Bytes(bytes, 7);
        float values[8] = {};
        for (float& v : values)
            v = r.Float();
        // The map is made only once its whole record has been read, so a record cut short leaves
        // the slot null.
        if (!r.Ok())
            break;
        CMapaMat* map = new CMapaMat;
        m.maps[slot] = map;
        map->name = mapName;
        map->filter = bytes[0];
        map->deviceGated = bytes[1];
        map->flag128 = bytes[2];
        map->lightmapNumber = bytes[3];
        map->tiling = bytes[4];
        map->mirroring = bytes[5];
        map->effectKind = bytes[6];
        map->offsetU = values[0];
        map->offsetV = values[1];
        map->scaleU = values[2];
        map->scaleV = values[3];
        map->amount = values[4];
        map->extra[0] = values[5];
        map->extra[1] = values[6];
        map->angle = values[7];
    }
    if (!r.Ok()) {
        DebugPrintf("ERROR : MAT chunk: %s\n", r.why ? r.why : "read error");
        // Bad content, such as a map count of 6, leaves the stream itself without an error.
        // Setting one lets a caller that tests only the stream see the failure.
        if (s->GetStatus() == 0)
            s->SetError();
        return -1;
    }
    m.poolKey = 0;
    m.reprepare = 0;
    // An unknown type name only warns: the material still loads, with type 0 and the name kept.
    m.shaderType = ShaderTypeFromName(m.shaderTypeName.c_str());
    if (m.shaderTypeName.c_str() && !m.shaderType)
        DebugPrintf("WARN: Invalid shader type: %s\n", m.shaderTypeName.c_str());
    // The keep flag belongs to the material being filled and not to the chunk, so it is carried
    // across CopyFrom.
    uint8_t keepFlag = keep;
    CopyFrom(m);
    poolKey = 0;
    reprepare = 0;
    keep = keepFlag;
    return s->GetStatus();
}
