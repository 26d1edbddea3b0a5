// Material and texture-map blocks of the scene files, the table that faces
// find their material in, merging of equal materials and the hand-over of
// used materials to the scene. The table and the scene's array have fixed
// capacities: entries beyond them are refused with a log line.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DLoad.h"
#include "Engine3d/Engine/TextureEffects.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/EngineError.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Reads a material block, with its texture maps and nested sub-materials, into a CMaterial and
// enters each kept one in the load context's table under its material and sub-material index.
// Faces then look their material up by that pair, through a one-entry cache that is reset whenever
// the table's pointers change. Merging redirects table entries to an equal material, so only
// lookups made after it get the shared one. Marks set for used materials decide what the final
// step moves into the global list and the scene. That step empties the table and deletes the
// load's list, so lookups, merging and marking must come before it.
struct sTag {
    const char* text;
    uint32_t flag;
};
// Tags are matched as substrings of the material name, so several can add up. "(+area_light:" has
// no closing bracket, so whatever text follows the colon still matches. "(+glowflick)" also
// carries the 0x400 bit of "(+glow)".
const sTag kTags[] = {
    {"(+no_collide)", 0x1},     {"(+sort_zbias)", 0x10},     {"(+transp_before)", 0x10}, {"(+alpha_test)", 0x20},
    {"(+decal)", 0x80},         {"(+area_light:", 0x100},    {"(+env)", 0x200},          {"(+glow)", 0x400},
    {"(+scat)", 0x800},         {"(+zbias)", 0x1000},        {"(+xshadow)", 0x4000},     {"(+trans)", 0x8000},
    {"(+subsurface)", 0x80000}, {"(+glowflick)", 0x4000400}, {"(+no_wet)", 0x8000000},   {"(+dry)", 0x10000000},
};

// Rounds to the nearest step and clamps to 0..255: 0.5 gives floor(128.0) = 128, 1.2 gives 255 and
// a negative value 0. The clamp comes before the narrowing, which would otherwise wrap.
uint8_t ColourByte(float v) {
    float r = std::floor(v * 255.0f + 0.5f);
    return uint8_t(r >= 255.0f ? 255 : (r > 0.0f ? int(r) : 0));
}

void PackBytes(uint8_t out[4], const V3D& swapped) {
    // colours are read as vectors; undo the axis swap
    out[0] = ColourByte(swapped.x);
    // M3DReadVector swaps the last two components, so the file's second value is found in z and
    // its third in y.
    out[1] = ColourByte(swapped.z);
    out[2] = ColourByte(swapped.y);
    // The fourth byte starts at 0; for diffuse, M3DReadMaterial writes the opacity there only when
    // it is below 255.
    out[3] = 0;
}

// The comparison is exact and case-sensitive. The numbers select the case in ReadTextureMap, and
// 400 to 402 must stay consecutive because it subtracts 400 to index shaderTextures.
int MapClassNumber(const char* word) {
    static const struct {
        const char* name;
        int number;
    } kClasses[] = {{"diffuse", 100},   {"opacity", 101},   {"reflection", 102}, {"bump", 103},
                    {"selfillum", 104}, {"speclevel", 105}, {"NormalMap", 300},  {"HeightMap", 320},
                    {"Texture1", 400},  {"Texture2", 401},  {"Texture3", 402}};
    for (const auto& k : kClasses)
        if (!std::strcmp(word, k.name))
            return k.number;
    return -1;
}

// The defaults are what a map keeps when its block has no UVGen part: no offset, scale 1, angle 0.
// In tiling and mirroring, bit 1 is U and bit 2 is V, so 3 means both axes.
struct sMapCoords {
    uint8_t tiling = 0;
    uint8_t mirroring = 0;
    float offsetU = 0, offsetV = 0, scaleU = 1, scaleV = 1, angle = 0;
    bool filter = true;
};

void ReadMapCoords(sMapCoords* k) {
    k->tiling = uint8_t((M3DReadBool("TileU:") ? 1 : 0) | (M3DReadBool("TileV:") ? 2 : 0));
    k->mirroring = uint8_t((M3DReadBool("EspejoU:") ? 1 : 0) | (M3DReadBool("EspejoV:") ? 2 : 0));
    // The placement fields are in the file only when UVGen is true; reading them otherwise would
    // consume the fields that follow.
    if (M3DReadBool("UVGen:")) {
        char type[32];
        M3DReadWord("Tipo:", type, sizeof(type));
        k->offsetU = M3DReadFloat("DesplazU:");
        k->offsetV = M3DReadFloat("DesplazV:");
        k->scaleU = M3DReadFloat("EscalaU:");
        k->scaleV = M3DReadFloat("EscalaV:");
        k->angle = M3DReadFloat("Angulo:");
    }
    // The value is not used, but the field must be read to reach "Filter:".
    M3DReadBool("TexInvert:");
    char filter[32];
    M3DReadWord("Filter:", filter, sizeof(filter));
    // Only the exact word "no" turns filtering off; other text leaves it on.
    k->filter = std::strcmp(filter, "no") != 0;
}

// The texture file a "Bitmap:" value names; class may become 0 ("<disable>").
void BitmapFileName(const char* bitmap, char* out, int* mapClass) {
    M3DLoadContext& c = M3D();
    char name[PATH_PART_SIZE], ext[PATH_PART_SIZE];
    // The exported folder and extension are dropped: a bitmap "maps/wall.tga" is looked up as
    // "wall.bmp", both in the ini and on disk.
    SplitPath(bitmap, nullptr, nullptr, name, ext);
    char file[PATH_TEXT_SIZE];
    MakePath(file, nullptr, nullptr, name, ".bmp");
    // ReadString returns 0 when it found a value. The replacement may name another file, give a
    // folder, start with '$' or be one of the two bracketed words tested below.
    if (c.effIni) {
        char value[PATH_TEXT_SIZE];
        if (c.effIni->ReadString("Textures", file, value, sizeof(value)) == 0)
            std::snprintf(file, sizeof(file), "%s", value);
    }
    SplitPath(file, nullptr, nullptr, name, nullptr);
    if (!std::strcmp(name, "<default>"))
        std::snprintf(file, sizeof(file), "%s", "$envmap_generic.cube.bmp");
    else if (!std::strcmp(name, "<disable>"))
        *mapClass = 0;
    // A leading '$' selects the shared texture folder: the sign, any folder and the extension are
    // removed and ".bmp" is put back. This test follows the "<default>" one because that
    // replacement starts with '$' too.
    if (file[0] == '$') {
        char shared[PATH_TEXT_SIZE];
        SplitPath(file + 1, nullptr, nullptr, name, nullptr);
        MakePath(shared, nullptr, nullptr, name, ".bmp");
        char folder[PATH_TEXT_SIZE];
        // The added "x" gives SplitPath a file name to split off, so that only drive and folder
        // are used from the shared path.
        std::snprintf(folder, sizeof(folder), "%sx", GetM3DVars().SharedTexuresPath.c_str());
        char d[8], dir[PATH_PART_SIZE];
        SplitPath(folder, d, dir, nullptr, nullptr);
        MakePath(out, d, dir, name, ".bmp");
        return;
    }
    char d[8], dir[PATH_PART_SIZE];
    SplitPath(file, d, dir, name, ext);
    // A bare file name is placed in the load's texture folder; a name that brings its own drive or
    // folder is used as it stands.
    if (!d[0] && !dir[0]) {
        char td[8], tdir[PATH_PART_SIZE];
        SplitPath(c.texturePath, td, tdir, nullptr, nullptr);
        MakePath(out, td, tdir, name, ext);
    } else {
        std::snprintf(out, PATH_TEXT_SIZE, "%s", file);
    }
}

// Copies the map's settings into the stage that SetTexture returns. When it returns null, nothing
// is stored and the read goes on.
void SetStage(CMaterial* m, int slot, const char* file, float amount, int effect, const sMapCoords& k) {
    CMapaMat* map = m->SetTexture(slot, file);
    if (!map)
        return;
    map->amount = amount;
    map->effectKind = uint8_t(effect);
    map->tiling = k.tiling;
    map->mirroring = k.mirroring;
    map->offsetU = k.offsetU;
    map->offsetV = k.offsetV;
    map->scaleU = k.scaleU;
    map->scaleV = k.scaleV;
    map->extra[0] = map->extra[1] = 0;
    map->angle = k.angle;
    map->filter = k.filter ? 1 : 0;
}

// The extra shader textures take no amount and no filter setting. n indexes shaderTextures
// directly; the caller passes 0 to 2.
void SetExtraTexture(CMaterial* m, int n, const char* file, int effect, const sMapCoords& k) {
    CShaderTexture& t = m->shaderTextures[n];
    t.name = file;
    t.effectKind = uint8_t(effect);
    t.tiling = k.tiling;
    t.mirroring = k.mirroring;
    t.offsetU = k.offsetU;
    t.offsetV = k.offsetV;
    t.scaleU = k.scaleU;
    t.scaleV = k.scaleV;
    t.angle = k.angle;
}

// Reads one map block and, recursively, its sub-maps. The fields are consumed even when m is null
// or the class is switched off, since the next block starts where this one ends. position is the
// map's index among its siblings, and inherited is the class of the enclosing map, 0 at the top.
void ReadTextureMap(CMaterial* m, int position, int inherited, int depth) {
    if (depth > M3D_MAX_MATERIAL_DEPTH) {
        M3DFail("Mapa:", "sub-maps nested too deep");
        return;
    }
    M3DLoadContext& c = M3D();
    char word[256];
    M3DReadWord("Mapa:", word, sizeof(word));
    // A "nulo" or "otro" map consists of this word alone, so nothing more may be read for it.
    if (!M3DOk() || !std::strcmp(word, "nulo") || !std::strcmp(word, "otro"))
        return;
    int mapClass = MapClassNumber(word);
    if (mapClass < 0) {
        ReportEngineErrorText(1, "Invalid texture map class: '%s'", word);
        // An unknown class is reported and the map takes its parent's: inside a "bump" map it
        // counts as 103. At the top the inherited 0 matches no case, so the map is read and not
        // stored.
        mapClass = inherited;
    }
    char name[256], type[256];
    M3DReadName("Nombre:", name, sizeof(name));
    int effect = GetTextureEffectKind(name);
    M3DReadName("Clase:", type, sizeof(type));
    float amount = M3DReadFloat("Cantidad:");
    bool bitmap = !std::strcmp(type, "Bitmap");
    char file[PATH_TEXT_SIZE] = {};
    sMapCoords k;
    if (bitmap) {
        char raw[1024];
        M3DReadName("Bitmap:", raw, sizeof(raw));
        ReadMapCoords(&k);
        // "<disable>" turns mapClass into 0 here, so this map reaches no slot, and sub-maps of an
        // unknown class inherit that 0.
        BitmapFileName(raw, file, &mapClass);
    }
    int subs = M3DReadCount("NumSubTexmaps:", 4, 1000);
    // The map is stored before its sub-maps are read, so a sub-map that goes to the same slot
    // replaces its parent's texture.
    if (bitmap && M3DOk() && m) {
        switch (mapClass) {
        case 100:
            SetStage(m, MAT_SLOT_DIFFUSE, file, amount, effect, k);
            break;
        case 101:
            if (c.useOpacity)
                SetStage(m, MAT_SLOT_OPACITY, file, amount, effect, k);
            break;
        case 103:
            if (c.useBumpmap)
                SetStage(m, MAT_SLOT_BUMP, file, amount, effect, k);
            break;
        case 104:
            if (c.useGlowmap)
                SetStage(m, MAT_SLOT_GLOW, file, amount, effect, k);
            break;
        case 105:
            SetStage(m, MAT_SLOT_SPECULAR, file, amount, effect, k);
            break;
        case 300:
            // A normal map shares the bump slot and the bump switch, and counts only as the first
            // of its siblings. The flag is set along with it.
            if (c.useBumpmap && position == 0) {
                SetStage(m, MAT_SLOT_BUMP, file, amount, effect, k);
                m->flags |= MATF_NORMAL_MAP;
            }
            break;
        case 400:
        case 401:
        case 402:
            SetExtraTexture(m, mapClass - 400, file, effect, k);
            break;
        default: // reflection and height maps are read but go nowhere
            break;
        }
    }
    for (int i = 0; i < subs && M3DOk(); ++i)
        ReadTextureMap(m, i, mapClass, depth + 1);
}

// A shader type of 0 after SetShaderType is taken as an unknown name and logged.
void ApplyShaderType(CMaterial* m, const char* name) {
    if (!m)
        return;
    m->SetShaderType(name);
    if (m->shaderType == 0)
        DebugPrintf("WARN: Invalid shader type: %s\n", name);
    if (m->shaderType != SHADER_TYPE_SELFILUM)
        m->flags |= MATF_NORMAL_MAP;
}

// Reads key and value pairs until "none" or a failed read; the guard bounds the loop at 4096 keys.
// m may be null, in which case values are read and dropped.
void ReadExtendedMaterial(CMaterial* m, int depth) {
    for (int guard = 0; guard < 4096 && M3DOk(); ++guard) {
        char key[64];
        M3DReadWord("VAV_Mat_data:", key, sizeof(key));
        if (!M3DOk() || !std::strcmp(key, "none"))
            return;
        if (!std::strcmp(key, "HeightMap") || !std::strcmp(key, "Texture1") || !std::strcmp(key, "Texture2") ||
            !std::strcmp(key, "Texture3")) {
            // These keys are followed by an ordinary map block, whose own "Mapa:" word chooses the
            // slot; the key only tells that a map comes next.
            ReadTextureMap(m, 0, 0, depth + 1);
        } else if (!std::strcmp(key, "ShaderType")) {
            char name[32];
            M3DReadName("Type:", name, sizeof(name));
            ApplyShaderType(m, name);
        } else if (!std::strcmp(key, "ShaderPreset")) {
            char name[32];
            M3DReadName("Type:", name, sizeof(name));
            if (m)
                m->presetName = name;
        } else if (!std::strcmp(key, "SurfaceType")) {
            char name[32];
            M3DReadName("Type:", name, sizeof(name));
            M3DSurfaceLookup lookup = GetM3DSurfaceLookup();
            // Without a lookup function the result is -1, which the next test turns into surface
            // 0, as it does for a name the lookup gives a value below 1.
            int surface = lookup ? lookup(name) : -1;
            if (surface < 1) {
                surface = 0;
                DebugPrintf("WARN: Invalid surface type: %s\n", name);
            }
            if (m)
                m->reserved16 = uint16_t(surface); // the material's surface type
        } else {
            // No value is read for an unknown key; the loop takes the next "VAV_Mat_data:" line as
            // a new key.
            ReportEngineErrorText(1, "Invalid extended material data: '%s'", key);
        }
    }
}

// Overrides shader type, preset and extra textures from the section "Material:" plus the
// material's name. It runs after the file's own data, so ini values win, and keys that are absent
// leave the file's values alone.
void ApplyMaterialIni(CMaterial* m) {
    M3DLoadContext& c = M3D();
    if (!m || !c.effIni || !m->GetName())
        return;
    char section[300];
    std::snprintf(section, sizeof(section), "Material:%s", m->GetName());
    if (c.effIni->FindSection(section, 1) <= 0)
        return;
    char text[PATH_TEXT_SIZE];
    if (c.effIni->ReadString(section, "ShaderType", text, 32) == 0)
        ApplyShaderType(m, text);
    if (c.effIni->ReadString(section, "ShaderPreset", text, 32) == 0)
        m->presetName = text;
    for (int n = 1; n <= 3; ++n) {
        char key[32];
        std::snprintf(key, sizeof(key), "Texture%d", n);
        CShaderTexture& t = m->shaderTextures[n - 1];
        if (c.effIni->ReadString(section, key, text, sizeof(text)) == 0) {
            char full[PATH_TEXT_SIZE];
            CombinePath(full, text, c.texturePath);
            // The old name must be tested before it is replaced: a texture the file did not have
            // starts tiled in U and V (3), while one it had keeps its tiling. A TileUV key below
            // overrides either.
            if (!t.name.c_str() || !*t.name.c_str())
                t.tiling = 3;
            t.name = full;
        }
        std::snprintf(key, sizeof(key), "Texture%d_TileUV", n);
        int32_t tile = 0;
        if (c.effIni->ReadBool(section, key, &tile) == 0)
            t.tiling = tile ? 3 : 0;
    }
}

} // namespace

// Reads one material block and then its sub-materials by recursion. Each valid block is entered in
// the table before its children, so parents come first, an order FindFaceMaterial depends on.
void M3DReadMaterial(CListaMat* list, int materialIndex, int subIndex, int depth) {
    if (depth > M3D_MAX_MATERIAL_DEPTH) {
        M3DFail("Submaterial:", "sub-materials nested too deep");
        return;
    }
    M3DLoadContext& c = M3D();
    M3DReadInt(depth == 0 ? "Material:" : "Submaterial:");
    // An invalid block ends here, with no material and no table entry, so its sub index has no
    // entry of its own.
    if (!M3DReadBool("Valido:") || !M3DOk())
        return;
    // Past the table's end the block is still read, into a material nobody keeps.
    CMaterial* m = new CMaterial();
    // The table does not shrink during the recursion, so the sub-materials of a material that was
    // not kept are not kept either.
    bool kept = c.table.size() < size_t(M3D_MAX_MATERIAL_TABLE);
    if (kept) {
        list->Add(m);
        c.table.push_back({materialIndex, subIndex, m, 0});
    } else if (!c.tableFull) {
        c.tableFull = true;
        DebugPrintf("WARNING : M3D '%s': more than %d materials; the rest are left out\n", c.path,
                    int(M3D_MAX_MATERIAL_TABLE));
    }
    char name[256];
    M3DReadName("Nombre:", name, sizeof(name));
    // The ini can rename the material. This comes before the tag search, so the tags of the new
    // name count and those of the old one do not.
    if (c.effIni) {
        char value[256];
        if (c.effIni->ReadString("Materials", name, value, sizeof(value)) == 0)
            std::snprintf(name, sizeof(name), "%s", value);
    }
    m->SetName(name);
    for (const sTag& t : kTags)
        if (std::strstr(name, t.text))
            m->flags |= t.flag;
    int transpMode = std::strstr(name, "(+transp:oneone)")    ? 3
                     : std::strstr(name, "(+transp:premult)") ? 2
                     : std::strstr(name, "(+transp:filter)")  ? 1
                                                              : 0;
    bool zwriteTransp = std::strstr(name, "(+zwritetransp)") != nullptr;
    char cls[256];
    M3DReadName("Clase:", cls, sizeof(cls));
    m->materialClass = !std::strcmp(cls, "Multi/Sub-Object")                                        ? 1
                       : (!std::strcmp(cls, "VAV_Material") || !std::strcmp(cls, "VAV_Material_2")) ? 2
                                                                                                    : 0;
    PackBytes(m->ambient, M3DReadVector("Ambient:"));
    PackBytes(m->diffuse, M3DReadVector("Diffuse:"));
    PackBytes(m->specular, M3DReadVector("Specular:"));
    m->glossiness = M3DReadFloat("Shine:");
    m->specularLevel = M3DReadFloat("ShineStrength:");
    float t = M3DReadFloat("Transparency:");
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Transparency 0.25 gives floor(191.75) = 191. At 0 the result is 255, so neither the opacity
    // byte nor the transparency flag is set.
    int opacity = int(std::floor((1.0f - t) * 255.0f + 0.5f));
    if (opacity < 0)
        opacity = 0;
    if (opacity < 255) {
        m->diffuse[3] = uint8_t(opacity);
        m->flags |= MATF_ALWAYS_TRANSPARENT;
    }
    char word[256];
    M3DReadWord("Shading:", word, sizeof(word));
    float s = M3DReadFloat("SelfIllum:");
    bool twoSided = M3DReadBool("TwoSided:");
    M3DReadBool("FaceMap:");
    // This overwrites the "Shading:" word in the same buffer; the "Additive" test below is on the
    // transparency type.
    M3DReadWord("TransparencyType:", word, sizeof(word));
    // A multi/sub-object is a container whose parts carry their own settings, so these fields are
    // read for it but not applied.
    if (m->materialClass != 1) {
        uint8_t g = ColourByte(s);
        m->selfIllum[0] = m->selfIllum[1] = m->selfIllum[2] = g;
        if (twoSided)
            m->flags |= MATF_TWO_SIDED;
        if (!std::strcmp(word, "Additive")) {
            m->srcBlend = 4;
            m->dstBlend = 1;
        }
    }
    // A transparency tag in the name comes after the "Additive" setting and replaces its blend
    // factors.
    switch (transpMode) {
    case 1:
        m->srcBlend = 0;
        m->dstBlend = 2;
        break;
    case 2:
        m->srcBlend = 1;
        m->dstBlend = 5;
        break;
    case 3:
        m->srcBlend = 1;
        m->dstBlend = 1;
        m->diffuse[3] = 0;
        break;
    default:
        break;
    }
    int maps = M3DReadCount("Mapas:", 4, 1000);
    for (int i = 0; i < maps && M3DOk(); ++i)
        ReadTextureMap(m, i, 0, 0);
    // Only class 2 has the extended block in the file. The ini overrides follow it so that they
    // have the last word.
    if (m->materialClass == 2 && M3DOk()) {
        ReadExtendedMaterial(m, depth);
        ApplyMaterialIni(m);
    }
    int subs = M3DReadCount("Submateriales:", 4, 65535);
    if (subs > 0 && !m->subMaterials)
        m->subMaterials = new CListaMat();
    // The first level numbers its children 0, 1, 2; deeper levels pass on the index they were
    // given. Under material 5, the third sub-material is (5, 2), and so are all materials nested
    // in it.
    for (int j = 0; j < subs && M3DOk(); ++j)
        M3DReadMaterial(m->subMaterials, materialIndex, depth == 0 ? j : subIndex, depth + 1);
    // Tested last because tags, opacity, blend factors and maps have all been set by then. Depth
    // writing goes off for a transparent material unless its name has "(+zwritetransp)".
    if (m->IsTransparent()) {
        m->depthWrite = zwriteTransp ? 1 : 0;
        if (m->flags & MATF_NORMAL_MAP)
            DebugPrintf("WARN: Material with alpha blending and normal map [%s] [%s]\n", name, c.path);
    }
    if (!kept)
        delete m;
}

// Returns the material for a face's index pair, or null. A subIndex of -1 asks for the top
// material itself, which is returned even when it is a multi/sub-object.
CMaterial* FindFaceMaterial(int materialIndex, int subIndex) {
    M3DLoadContext& c = M3D();
    // Consecutive faces often share a material, so the last answer is kept, null included. Code
    // that changes the table must set the cached indices back to -2.
    if (materialIndex == c.lastFaceMaterial && subIndex == c.lastFaceSub)
        return c.lastFaceResult;
    CMaterial* result = nullptr;
    const M3DMaterialEntry* found = nullptr;
    for (const M3DMaterialEntry& e : c.table)
        if (e.materialIndex == materialIndex && e.subIndex == subIndex) {
            // The first match is the outermost, since nested materials share its pair but were
            // entered later.
            found = &e;
            break;
        }
    if (found) {
        result = found->material;
        // A face needs a material that can be drawn, so a nested multi/sub-object is followed
        // through its first child down to another class. An empty list on the way gives null.
        if (subIndex != -1)
            while (result && result->materialClass == 1 && result->subMaterials)
                result = result->subMaterials->first;
    } else if (subIndex != -1) {
        const M3DMaterialEntry* top = nullptr;
        for (const M3DMaterialEntry& e : c.table)
            if (e.materialIndex == materialIndex && e.subIndex == -1) {
                top = &e;
                break;
            }
        if (top) {
            CMaterial* m = top->material;
            if (m->subMaterials) {
                int count = m->subMaterials->Count(false);
                // Indices past the end wrap around: with 3 sub-materials, index 7 becomes 1, the
                // second in the list. An index below the count with no table entry yields null.
                if (count > 0 && subIndex >= count) {
                    int k = subIndex % count;
                    result = m->subMaterials->first;
                    while (result && k-- > 0)
                        result = result->next;
                }
            } else {
                // A top material without a sub-material list serves every sub index.
                result = m;
            }
        }
    }
    c.lastFaceMaterial = materialIndex;
    c.lastFaceSub = subIndex;
    c.lastFaceResult = result;
    return result;
}

// All entries of the material are marked, as merging can leave several pointing at one. Bit 1
// means used by something renderable, bit 2 by something that is not; both can be set.
void M3DMarkMaterialUsed(CMaterial* material, bool renderable) {
    if (!material)
        return;
    for (M3DMaterialEntry& e : M3D().table)
        if (e.material == material)
            e.marks |= renderable ? 1 : 2;
}

void MergeEqualMaterials(CListaMat* list) {
    if (!list)
        return;
    for (M3DMaterialEntry& e : M3D().table) {
        // Containers are left out; their sub-materials have table entries of their own and are
        // compared one by one.
        if (e.material->materialClass == 1)
            continue;
        CMaterial* found = list->FindEqual(e.material);
        if (!found || found == e.material)
            continue;
        const char* a = e.material->GetName();
        const char* b = found->GetName();
        // The tag on either of the two is enough to keep them apart.
        if ((a && std::strstr(a, "(+notmerge)")) || (b && std::strstr(b, "(+notmerge)")))
            continue;
        e.material = found;
    }
    // The cached result may be a material that was just replaced, so the next lookup must search
    // again.
    M3D().lastFaceMaterial = M3D().lastFaceSub = -2;
}

// Drops the materials and every table pointer to them together; the emptied list object itself
// stays in the context.
void M3DDiscardMaterials() {
    M3DLoadContext& c = M3D();
    if (c.materials)
        c.materials->DeleteAll();
    c.table.clear();
    c.lastFaceMaterial = c.lastFaceSub = -2;
}

// Moves the marked materials from the load's list to the global list and gives the scene an array
// of them. It needs all marks set, and it ends the life of the table and the list.
void CollectSceneMaterials(CEscena* scene) {
    M3DLoadContext& c = M3D();
    if (!scene || !c.materials)
        return;
    int capacity = M3D_MAX_SCENE_MATERIALS;
    auto** array =
        static_cast<CMaterial**>(MEM_ALLOC_ZERO(sizeof(CMaterial*) * size_t(capacity), MEMORY_TYPE_CMaterial));
    int count = 0;
    bool refused = false;
    for (M3DMaterialEntry& e : c.table) {
        if (!e.marks)
            continue;
        CMaterial* m = e.material;
        // Entries merged into one material meet it again here; it has already left the list, so
        // Unlink fails and it is neither added nor counted twice.
        if (!c.materials->Unlink(m, true))
            continue;
        m->flags |= 0xC;
        GetGlobalMaterialList().Add(m);
        if (count < capacity) {
            array[count++] = m;
            // Only the scene array's pointers are counted as references here; materials beyond the
            // capacity get none from it.
            ++m->refCount;
        } else if (!refused) {
            // faces still point at it, so it lives on in the global list
            refused = true;
            DebugPrintf("WARNING : M3D '%s': more than %d materials in use; the rest are left out of the scene\n",
                        c.path, capacity);
        }
        // Marks of exactly 2 mean that nothing renderable uses the material, so its shader type,
        // preset and extra textures are cleared. Grass keeps them.
        if (e.marks == 2 && m->shaderType != SHADER_TYPE_GRASS) {
            m->shaderTypeName = CName();
            m->shaderType = 0;
            m->presetName = CName();
            for (CShaderTexture& t : m->shaderTextures)
                t = CShaderTexture();
        }
    }
    // The scene's previous array is released and replaced by one of the exact size; with no
    // material in use the pointer stays null and the count 0.
    MemFree(scene->materials);
    scene->materials = nullptr;
    scene->materialCount = count;
    if (count > 0) {
        scene->materials =
            static_cast<CMaterial**>(MEM_ALLOC(sizeof(CMaterial*) * size_t(count), MEMORY_TYPE_CMaterial));
        std::memcpy(scene->materials, array, sizeof(CMaterial*) * size_t(count));
    }
    MemFree(array);
    // The table is cleared along with the list because its entries would otherwise keep pointers
    // to materials the load no longer holds.
    c.table.clear();
    delete c.materials;
    c.materials = nullptr;
}
