// Material shader parameter blocks: presets, standard maps, the effect dispatch.
#include "Engine3d/Render/MaterialShader.h"

#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Util/Arch_dat/ArchDat.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Holds the parameter blocks of material shaders and the settings that steer them. A block is
// built from a table of descriptions, filled from one section of a ".mtl" preset file, and can
// write its changed values back. BuildTextureNames derives the names of the standard maps from one
// base texture and loads them through SetMapParam and CMapaMat::Configure, which report what was
// found as bits. Loading goes through a single cached preset file, which saving drops.
// CreateShaderData and ReleaseShaderData hand a material to the functions registered for its
// effect type.
MaterialShaderVars& SV = GetMaterialShaderVars();
// Each use makes one configuration variable: R_Gloss gives an object R_GlossGvar, known by the
// text "R_Gloss" and bound to SV.R_Gloss. The name must therefore match a field of
// MaterialShaderVars. SV has to stand above these lines, because objects in one source file are
// initialised from top to bottom.
#define SHADER_FLOAT(name, text) cFGvar name##Gvar(#name, &SV.name, 0, text)
cIGvar R_LoadStandarMapsGvar("R_LoadStandarMaps", &SV.R_LoadStandarMaps, 0, "Render Load Standar Maps Textures");
cSGvar R_OverrideStandarMapsGvar("R_OverrideStandarMaps", "", 0, "Render Override Standar Maps Textures");
SHADER_FLOAT(R_Scattering, "Scattering scale");
SHADER_FLOAT(R_Subsurface, "Subsurface scale");
SHADER_FLOAT(R_Parallax, "Parallax scale");
SHADER_FLOAT(R_ParallaxLimit, "Parallax limit");
SHADER_FLOAT(R_Env, "Env scale");
SHADER_FLOAT(R_EnvLimit, "Env limit");
SHADER_FLOAT(R_Gloss, "Gloss scale");
SHADER_FLOAT(R_GlossLimit, "Gloss limit");
SHADER_FLOAT(R_Specular, "Specular scale");
SHADER_FLOAT(R_SpecularLimit, "Specular limit");
SHADER_FLOAT(R_Glow, "Glow scale");
SHADER_FLOAT(R_GlowLimit, "Glow limit");
SHADER_FLOAT(R_Lightmap, "Lightmap scale");
SHADER_FLOAT(R_LightAO, "LightAO scale");
SHADER_FLOAT(R_LightAOAmbient, "LightAO scale Ambient");
SHADER_FLOAT(R_LightAODirect, "LightAO scale Direct");
SHADER_FLOAT(R_ModelAO, "ModelAO scale");
SHADER_FLOAT(R_Dualmap, "Dualmap scale");
#undef SHADER_FLOAT

// A leading '$' in preset and map names stands for this folder. The closing slash is needed, as
// names are appended directly.
const char* kPresetFolder = "bmp/mtl/";
constexpr int kMapNameSize = 128;

// The one cached preset file.
struct PresetCache {
    // Null means nothing is cached; path and time count only while this is set.
    CIniFile* ini = nullptr;
    std::string path;
    uint32_t time = 0;
} g_cache;

// Indexed by effect type. Entry 0 stays empty, since SetMaterialShaderEffect takes only types from
// 1 to 63.
struct EffectEntry {
    CreateEffectShaderDataFn create = nullptr;
    ReleaseEffectShaderDataFn release = nullptr;
} g_effects[64];

// Not owned. Clear resets it when the highlighted block goes away, so it does not point at a
// deleted one.
CMaterialShader* g_highlighted = nullptr;

// Drive and directory of a path, with its separator.
std::string FolderOf(const char* path) {
    // The later of the two kinds of slash wins, and a colon counts only when there is no slash:
    // "tex/rock.dds" gives "tex/", "C:rock.dds" gives "C:", and "rock.dds" gives an empty text.
    // Keeping the separator lets callers append a file name directly.
    if (!path)
        return "";
    const char* a = std::strrchr(path, '/');
    const char* b = std::strrchr(path, '\\');
    const char* s = a > b ? a : b;
    if (!s)
        s = std::strchr(path, ':');
    return s ? std::string(path, size_t(s - path + 1)) : "";
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return text && strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// An unknown kind gives null, and the null is stored in the block so that the other parameters
// keep their index. Code that walks params has to test for it.
Render::CMatParam* MakeParam(const Render::MatParamDesc* d) {
    using namespace Render;
    switch (d->kind) {
    case MATPARAM_BOOL:
        return new CMatParamBool(d);
    case MATPARAM_INT:
        return new CMatParamInt(d);
    case MATPARAM_FLOAT:
        return new CMatParamFloat(d);
    case MATPARAM_V2D:
        return new CMatParamV2D(d);
    case MATPARAM_V3D:
        return new CMatParamV3D(d);
    case MATPARAM_FLOAT4:
        return new CMatParamFloat4(d);
    case MATPARAM_COLOR:
        return new CMatParamColor(d);
    case MATPARAM_STRING:
        return new CMatParamString(d);
    case MATPARAM_MAPAMAT:
        return new CMatParamMapaMat(d);
    case MATPARAM_SHADERCONSTANT:
        return new CMatParamShaderConstant(d);
    default:
        return nullptr;
    }
}

// Reads n numbers separated by white space and ignores what follows them. With too few it returns
// false, but the first ones are already in out: "1 0.5" with n = 3 fills two. Callers therefore
// read into a scratch array and copy only on success.
bool ReadFloats(const char* text, float* out, int n) {
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p)
            return false;
        out[i] = v;
        p = end;
    }
    return true;
}

} // namespace

namespace Render {

void CMatParamFloat4::Set(float x, float y, float z, float w) {
    value[0] = x;
    value[1] = y;
    value[2] = z;
    value[3] = w;
}

void CMatParamColor::Set(float r, float g, float b, float a) {
    value[0] = r;
    value[1] = g;
    value[2] = b;
    value[3] = a;
}

void CMatParamShaderConstant::Set(float x, float y, float z, float w) {
    value[0] = x;
    value[1] = y;
    value[2] = z;
    value[3] = w;
}

// The parameter owns its copy of the text. Null clears it, and a failed allocation also leaves it
// null.
void CMatParamString::SetText(const char* t) {
    if (text)
        MemFree(text);
    text = nullptr;
    if (t) {
        size_t n = std::strlen(t) + 1;
        text = static_cast<char*>(MEM_ALLOC(n, MEMORY_TYPE_CMatParams));
        if (text)
            std::memcpy(text, t, n);
    }
}

// The buffer is shared by all map parameters, so the result lasts only until the next call on any
// of them. It is empty unless the map has both a path and a name, and a name is cut to 127
// characters.
void* CMatParamMapaMat::GetData() {
    static char buffer[kMapNameSize];
    buffer[0] = 0;
    if (map.path.c_str() && map.name.c_str())
        std::snprintf(buffer, sizeof(buffer), "%s", map.name.c_str()); // cut to fit, never past the buffer
    return buffer;
}

} // namespace Render

// The object is made on the first call, so it exists in time for the variables above, which bind
// to its fields during start-up.
MaterialShaderVars& GetMaterialShaderVars() {
    static MaterialShaderVars vars;
    return vars;
}

const char* GetOverrideStandarMaps() {
    return R_OverrideStandarMapsGvar.GetValue();
}

// Null is stored as an empty text, which BuildTextureNames treats as no override.
bool SetOverrideStandarMaps(const char* text) {
    return R_OverrideStandarMapsGvar.SetValue(text ? text : "");
}

CMaterialShader*& HighlightedMaterialShader() {
    return g_highlighted;
}

// The table ends at the first entry without a name. Without a table the block has no parameters.
CMaterialShader::CMaterialShader(const Render::MatParamDesc* descriptions) {
    if (!descriptions)
        return;
    while (descriptions[count].name)
        ++count;
    // At least one element is allocated, and the trailing brackets set every pointer to null.
    params = new Render::CMatParam*[size_t(count ? count : 1)]();
    for (int i = 0; i < count; ++i)
        params[i] = MakeParam(&descriptions[i]);
}

CMaterialShader::~CMaterialShader() {
    Clear();
}

// Leaves an empty block with a count of 0, so the destructor can run after an explicit call
// without deleting anything twice.
void CMaterialShader::Clear() {
    folder = nullptr;
    file = nullptr;
    preset = nullptr;
    for (int i = 0; i < count; ++i)
        delete params[i];
    delete[] params;
    params = nullptr;
    count = 0;
    if (g_highlighted == this)
        g_highlighted = nullptr;
}

// The comparison is exact, including case. A null name finds nothing, as the loop condition fails
// at once.
Render::CMatParam* CMaterialShader::FindParam(const char* name) const {
    for (int i = 0; name && i < count; ++i)
        if (params[i] && params[i]->desc->name && std::strcmp(params[i]->desc->name, name) == 0)
            return params[i];
    return nullptr;
}

// The shader type names the file and the preset names the section in it. For type "Skin" and
// texture "tex/rock.dds", preset "wet" means section "wet" of "tex/Skin.mtl", while "$wet" means
// the same section of "bmp/mtl/Skin.mtl". The three names stay set when loading fails, so a later
// Reload can try again.
bool CMaterialShader::LoadPreset(const char* textureName, const char* shaderTypeName, const char* presetName) {
    const char* name = presetName ? presetName : "";
    if (name[0] == '$') {
        folder = kPresetFolder;
        ++name;
    } else {
        folder = FolderOf(textureName).c_str();
    }
    preset = name;
    file = (std::string(shaderTypeName ? shaderTypeName : "") + ".mtl").c_str();
    if (!Load()) {
        DebugPrintf("Material Shader Preset not found. (Path: %s) (File: %s) (Preset: %s)\n",
                    folder.c_str() ? folder.c_str() : "", file.c_str() ? file.c_str() : "", name);
        return false;
    }
    return true;
}

bool CMaterialShader::Reload() {
    if (!folder.c_str() || !file.c_str() || !preset.c_str())
        return false;
    return Load();
}

// Fills the parameters from the preset's section. A parameter without an entry there, or whose
// numbers cannot be read, keeps its present value, so loading a second preset does not first
// return the block to defaults.
bool CMaterialShader::Load() {
    std::string path = std::string(folder.c_str() ? folder.c_str() : "") + (file.c_str() ? file.c_str() : "");
    if (!CheckDataName(path.c_str()))
        return false;
    // The file time is compared on each load, so a preset file edited while the program runs is
    // read again.
    if (g_cache.ini && g_cache.path == path && !FileTimeDiffers(g_cache.time, path.c_str())) {
        DebugPrintf("MatParams: File Cache hit. (%s)\n", path.c_str());
    } else {
        // Emptied before the new file is tried, so a missing or unreadable file leaves no cache
        // rather than the old file.
        FreePresetCache();
        if (!DataFileExists(path.c_str()))
            return false;
        g_cache.ini = new CIniFile;
        if (g_cache.ini->Load(path.c_str(), nullptr, true) != 0) {
            FreePresetCache();
            return false;
        }
        g_cache.path = path;
        g_cache.time = FileModifiedTime(path.c_str());
        DebugPrintf("MatParams: File Cache not hit. (%s)\n", path.c_str());
    }
    CIniFile* ini = g_cache.ini;
    const char* section = preset.c_str() ? preset.c_str() : "";
    // The file stays cached even when the section is missing, ready for another preset of the same
    // shader type.
    if (ini->FindSection(section, 1) <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        Render::CMatParam* p = params[i];
        char text[ARCHDAT_VALUE_SIZE];
        if (!p || !p->desc->name || !ArchDatGetValueText(ini->GetStore(), section, p->desc->name, text))
            continue;
        void* data = p->GetData();
        switch (p->GetType()) {
        case Render::MATPARAM_BOOL:
            static_cast<Render::CMatParamBool*>(p)->value[0] =
                ini->GetBool(section, p->desc->name, static_cast<Render::CMatParamBool*>(p)->value[0] != 0);
            break;
        case Render::MATPARAM_INT: {
            int32_t& v = static_cast<Render::CMatParamInt*>(p)->value[0];
            // Named values need both converters, the same condition SavePreset uses before it
            // writes a name.
            if (p->desc->textToValue && p->desc->valueToText)
                v = p->desc->textToValue(text);
            else
                v = ini->GetInt(section, p->desc->name, v);
            break;
        }
        case Render::MATPARAM_FLOAT:
        case Render::MATPARAM_V2D:
        case Render::MATPARAM_V3D:
        case Render::MATPARAM_FLOAT4:
        case Render::MATPARAM_COLOR: {
            float values[4];
            // The size is in bytes, so 12 means three floats. The scratch array holds four, the
            // most a kind handled here may have.
            int n = p->GetSize() / 4;
            if (ReadFloats(text, values, n))
                std::memcpy(data, values, size_t(n) * 4);
            break;
        }
        case Render::MATPARAM_SHADERCONSTANT: {
            float values[4];
            // SavePreset writes constants as empty text, which fails here and so leaves the value
            // alone.
            if (ReadFloats(text, values, 4))
                std::memcpy(static_cast<Render::CMatParamShaderConstant*>(p)->value, values, 16);
            break;
        }
        case Render::MATPARAM_STRING:
            static_cast<Render::CMatParamString*>(p)->SetText(text);
            break;
        case Render::MATPARAM_MAPAMAT: {
            // "$a.dds" becomes "bmp/mtl/a.dds"; other names are relative to the folder of the
            // preset file.
            std::string mapPath = text[0] == '$' ? std::string(kPresetFolder) + (text + 1)
                                                 : std::string(folder.c_str() ? folder.c_str() : "") + text;
            // An empty entry means no map. Without this the path would be the bare folder.
            if (!text[0])
                mapPath.clear();
            if (!mapPath.empty() && !CheckDataName(mapPath.c_str()))
                break;
            CMapaMat& map = static_cast<Render::CMatParamMapaMat*>(p)->map;
            // The old textures are let go before the name changes, and a "not found" from the old
            // name is cleared. Nothing is loaded here; that happens in Configure.
            map.Unload();
            map.state = 0;
            map.name = mapPath.empty() ? nullptr : mapPath.c_str();
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Writes only the parameters marked as changed. The cache is dropped first, since the file is
// about to differ from it and the next Load must read it anew.
bool CMaterialShader::SavePreset() {
    FreePresetCache();
    std::string path = std::string(folder.c_str() ? folder.c_str() : "") + (file.c_str() ? file.c_str() : "");
    const char* section = preset.c_str();
    if (!section || !*section || !file.c_str() || !CheckDataName(path.c_str()))
        return false;
    CIniFile ini;
    // An existing file is read first so that its other sections and entries survive the save. If
    // it cannot be read, saving stops instead of replacing it with this section alone.
    if (DataFileExists(path.c_str()) && ini.Load(path.c_str(), nullptr, false) != 0)
        return false;
    std::string folderText = folder.c_str() ? folder.c_str() : "";
    for (int i = 0; i < count; ++i) {
        Render::CMatParam* p = params[i];
        if (!p || !p->changed || !p->desc->name)
            continue;
        char text[ARCHDAT_VALUE_SIZE] = "";
        const float* f = static_cast<const float*>(p->GetData());
        switch (p->GetType()) {
        case Render::MATPARAM_BOOL:
            std::snprintf(text, sizeof(text), "%s",
                          static_cast<Render::CMatParamBool*>(p)->value[0] ? "true" : "false");
            break;
        case Render::MATPARAM_INT: {
            int v = static_cast<Render::CMatParamInt*>(p)->value[0];
            const char* named = p->desc->textToValue && p->desc->valueToText ? p->desc->valueToText(v) : nullptr;
            if (named)
                std::snprintf(text, sizeof(text), "%s", named);
            else
                std::snprintf(text, sizeof(text), "%d", v);
            break;
        }
        case Render::MATPARAM_FLOAT:
            // Six decimals are kept, so 0.1234567 is written as 0.123457.
            std::snprintf(text, sizeof(text), "%f", double(f[0]));
            break;
        case Render::MATPARAM_V2D:
            std::snprintf(text, sizeof(text), "%f %f", double(f[0]), double(f[1]));
            break;
        case Render::MATPARAM_V3D:
            std::snprintf(text, sizeof(text), "%f %f %f", double(f[0]), double(f[1]), double(f[2]));
            break;
        case Render::MATPARAM_FLOAT4:
        case Render::MATPARAM_COLOR:
            std::snprintf(text, sizeof(text), "%f %f %f %f", double(f[0]), double(f[1]), double(f[2]), double(f[3]));
            break;
        case Render::MATPARAM_STRING: {
            const char* t = static_cast<Render::CMatParamString*>(p)->text;
            std::snprintf(text, sizeof(text), "%s", t ? t : "");
            break;
        }
        case Render::MATPARAM_MAPAMAT: {
            // Takes the name from the map itself, because GetData gives an empty text while the
            // map has no path and cuts long names.
            const char* n = static_cast<Render::CMatParamMapaMat*>(p)->map.name.c_str();
            n = n ? n : "";
            // Undoes what Load adds. With folder "tex/", "tex/rock.dds" is written as "rock.dds"
            // and "bmp/mtl/a.dds" as "$a.dds". When the folder is "bmp/mtl/" itself, the first
            // step already removes it and no '$' is written.
            if (!folderText.empty() && std::strncmp(n, folderText.c_str(), folderText.size()) == 0)
                n += folderText.size();
            if (StartsWithNoCase(n, kPresetFolder))
                std::snprintf(text, sizeof(text), "$%s", n + std::strlen(kPresetFolder));
            else
                std::snprintf(text, sizeof(text), "%s", n);
            break;
        }
        default: // shader constants are written empty
            break;
        }
        ini.SetString(section, p->desc->name, text);
    }
    if (ini.Save(path.c_str(), nullptr, false, true) != 0)
        return false;
    // The marks are cleared only after the file was saved, so a failed save can be repeated with
    // the same changes.
    for (int i = 0; i < count; ++i)
        if (params[i])
            params[i]->changed = 0;
    return true;
}

// Compares where the presets come from and not the parameter values, so two blocks of one preset
// are equal even after one was changed. A block lacking any of the three names equals nothing, not
// even itself.
bool CMaterialShader::Equals(const CMaterialShader* o) const {
    if (!o || !folder.c_str() || !file.c_str() || !preset.c_str() || !o->folder.c_str() || !o->file.c_str() ||
        !o->preset.c_str())
        return false;
    return strcasecmp(folder.c_str(), o->folder.c_str()) == 0 && strcasecmp(file.c_str(), o->file.c_str()) == 0 &&
           strcasecmp(preset.c_str(), o->preset.c_str()) == 0;
}

// Returns one bit for each kind that was found. For kinds 1 and 2 the result is 6 with both, 2
// when the picture has no alpha, and 0 when index is not a map parameter.
uint32_t CMaterialShader::SetMapParam(int index, const CShaderTexture* st, const char* fileName, int kind,
                                      const char* alphaFileName, int alphaKind) {
    Render::CMatParam* p = GetParam(index);
    if (!p || p->GetType() != Render::MATPARAM_MAPAMAT)
        return 0;
    CMapaMat& map = static_cast<Render::CMatParamMapaMat*>(p)->map;
    if (st) {
        map.tiling = st->tiling;
        map.mirroring = st->mirroring;
        // Tiling and mirroring go to every map, but the effect kind only to the diffuse map.
        if (kind == 1)
            map.effectKind = st->effectKind;
    }
    // Configure changes both local numbers, setting a kind to 0 when it was not found; the bits
    // below depend on that.
    map.Configure(fileName, &kind, alphaFileName, &alphaKind, 1);
    uint32_t bits = 0;
    if (kind > 0)
        bits |= 1u << kind;
    if (alphaKind > 0)
        bits |= 1u << alphaKind;
    return bits;
}

// Derives the map names from one base: the override text if set, else the diffuse parameter's
// name, else the name in st. "tex/rock.dds" gives "tex/rock-D.dds" with alpha "tex/rock-O.dds",
// and "tex/rock-R.cube.dds" for the environment. A negative index skips its map. The result joins
// the bits of SetMapParam; with all nine kinds found it is 0x3FE.
uint32_t CMaterialShader::BuildTextureNames(const CShaderTexture* st, int idxDiffuse, int idxBump, int idxSpecular,
                                            int idxEnv, int idxGlow, int idxScatter) {
    int level = GetMaterialShaderVars().R_LoadStandarMaps;
    if (level == 0)
        return 0;
    std::string base;
    const char* over = GetOverrideStandarMaps();
    if (over && *over) {
        base = over;
    } else {
        Render::CMatParam* d = GetParam(idxDiffuse);
        const char* dn = d && d->GetType() == Render::MATPARAM_MAPAMAT
                             ? static_cast<Render::CMatParamMapaMat*>(d)->map.name.c_str()
                             : nullptr;
        // The name is copied because SetMapParam renames the diffuse map below, while the later
        // names still need the original.
        if (dn && *dn)
            base = dn;
        else if (st && st->name.c_str())
            base = st->name.c_str();
    }
    if (base.empty())
        return 0;
    // The folder is split off first, so a dot in a folder name is not taken for the start of the
    // extension.
    std::string dir = FolderOf(base.c_str());
    std::string rest = base.substr(dir.size());
    // The suffix goes before the first dot of the name: "rock.wet.dds" -> "rock-D.wet.dds".
    size_t dot = rest.find('.');
    std::string stem = dot == std::string::npos ? rest : rest.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : rest.substr(dot);
    auto named = [&](const char* suffix) { return dir + stem + suffix + ext; };
    uint32_t bits = 0;
    if (idxDiffuse >= 0)
        bits |= SetMapParam(idxDiffuse, st, named("-D").c_str(), 1, named("-O").c_str(), 2);
    // At level 2 and above the bump and specular maps are left out, along with their alpha
    // partners.
    if (level < 2) {
        if (idxBump >= 0)
            bits |= SetMapParam(idxBump, st, named("-B").c_str(), 3, named("-H").c_str(), 4);
        if (idxSpecular >= 0)
            bits |= SetMapParam(idxSpecular, st, named("-S").c_str(), 5, named("-G").c_str(), 6);
    }
    if (idxEnv >= 0)
        bits |= SetMapParam(idxEnv, st, named("-R.cube").c_str(), 7, nullptr, 0);
    if (idxGlow >= 0)
        bits |= SetMapParam(idxGlow, st, named("-A").c_str(), 8, nullptr, 0);
    if (idxScatter >= 0)
        bits |= SetMapParam(idxScatter, st, named("-K").c_str(), 9, nullptr, 0);
    return bits;
}

void CMaterialShader::ReleaseMap(int index) {
    Render::CMatParam* p = GetParam(index);
    if (p && p->GetType() == Render::MATPARAM_MAPAMAT)
        static_cast<Render::CMatParamMapaMat*>(p)->map.Unload();
}

void CMaterialShader::ReleaseMaps(int i1, int i2, int i3, int i4, int i5, int i6) {
    for (int i : {i1, i2, i3, i4, i5, i6})
        ReleaseMap(i);
}

// The two kinds are both input and output: they say what to load and come back as 0 for what was
// not found. Kinds 1, 3 and 5 can take an alpha file, 7 to 9 cannot, and any other kind loads
// nothing and only clears alphaKind.
void CMapaMat::Configure(const char* fileName, int* kind, const char* alphaFileName, int* alphaKind, int qualityClass) {
    // A map that already has this name keeps its textures and state, so repeated calls do not
    // unload it.
    if (fileName && *fileName && !(name.c_str() && std::strcmp(name.c_str(), fileName) == 0)) {
        Unload();
        state = 0;
        name = fileName;
    }
    int k = kind ? *kind : 0;
    if (k == 1 || k == 3 || k == 5) {
        // Only carries the alpha file's name into Load and is gone when this block ends.
        CMapaMat alpha;
        bool withAlpha = alphaFileName && *alphaFileName && alphaKind && *alphaKind != 0;
        if (withAlpha)
            alpha.name = alphaFileName;
        Load(withAlpha ? &alpha : nullptr, k == 3 ? 0x10000u : (k == 5 ? 0x20000u : 0u), qualityClass);
        // Alpha can be missing although the picture was found, so the two results are cleared
        // separately.
        if (!hasAlpha && alphaKind)
            *alphaKind = 0;
        if (state == STATE_NOT_FOUND && kind)
            *kind = 0;
    } else if (k >= 7 && k <= 9) {
        Load(nullptr, 0, qualityClass);
        if (state == STATE_NOT_FOUND && kind)
            *kind = 0;
        if (alphaKind)
            *alphaKind = 0;
    } else {
        if (alphaKind)
            *alphaKind = 0;
    }
}

void FreePresetCache() {
    delete g_cache.ini;
    g_cache.ini = nullptr;
    g_cache.path.clear();
    g_cache.time = 0;
}

// Types outside 1 to 63 are ignored. A second call for a type replaces its functions, and null
// ones switch it off.
void SetMaterialShaderEffect(int effectType, CreateEffectShaderDataFn create, ReleaseEffectShaderDataFn release) {
    if (effectType > 0 && effectType < int(sizeof(g_effects) / sizeof(g_effects[0])))
        g_effects[effectType] = {create, release};
}

// Does nothing for a material without a shader type name or with a block already in place. Without
// a registered create function shaderData stays null.
void CreateShaderData(CMaterial* m) {
    if (!m || !m->shaderTypeName.c_str() || m->shaderData)
        return;
    int effect = GetShaderTypeEffect(m->shaderType);
    if (effect > 0 && g_effects[effect].create)
        g_effects[effect].create(m);
}

// The effect is looked up from the material's present shaderType, so the type must not change
// between creating and releasing, or another effect's function gets the block.
void ReleaseShaderData(CMaterial* m) {
    if (!m || !m->shaderData)
        return;
    int effect = GetShaderTypeEffect(m->shaderType);
    if (effect > 0 && g_effects[effect].release)
        g_effects[effect].release(m);
    // A release function that deletes the block itself must also set shaderData to null, or it
    // would be deleted twice here.
    delete m->shaderData; // an effect that went away leaves its block to us
    m->shaderData = nullptr;
}
