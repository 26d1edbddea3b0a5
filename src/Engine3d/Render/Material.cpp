// Materials, their maps and lists: sharing, render state, loading and sorting.
//
// Textures are reference-counted by the texture manager: a map that unloads
// gives its references back, and only while a list deletes a material are
// textures whose count reaches 0 deleted at once (otherwise the manager frees
// unreferenced textures later, in bulk).
#include "Engine3d/Render/Material.h"

#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/ImageRGBA.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace {

MaterialTextureHooks g_hooks;
// True only while CListaMat::Delete or DeleteAll destroys a material. ReleasePair reads it, so the
// choice reaches the maps of nested sub-materials without being passed through each destructor.
bool g_freeTexturesAtOnce = false;
std::vector<CName> g_templates;
std::vector<CName> g_searchDirs;
// One limit serves both the name templates and the search folders. The frame limit below matches
// the three digits of a frame name, 000 to 999.
constexpr size_t kMaxTemplates = 10;
constexpr int kMaxAnimatedFrames = 1000;

// The variables live in a function static, so they exist before the setting below binds to a field
// of them during static initialization. This reference has to stay above that setting.
MaterialVars& V = GetMaterialVars();
cFGvar MatEmissiveGvar("MatEmissive", &V.MatEmissive, 0, "Extra amount of emissive lighting");
cSGvar PxSkipMaterialCollisionGvar("PxSkipMaterialCollision", "11", 0,
                                   "No genera malla est\341tica de colisi\363n del PhysX para los materiales "
                                   "indicados (se dan en forma de lista, separados por ';')");

// Null equals only null here, so a missing name and an empty one count as different. CompareText,
// used for sorting, treats the two as the same.
bool SameText(const char* a, const char* b) {
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Empty for none; byte order as unsigned characters.
int CompareText(const char* a, const char* b) {
    // Unsigned bytes keep characters above 127 behind the ASCII ones whatever the sign of char.
    // The result is the difference at the first unequal byte: "ab" against "abc" gives 0 - 99 =
    // -99.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return int(*x) - int(*y);
}

// Gives back one reference, and deletes the texture only when that was the last one and a list is
// deleting a material. The pair is emptied in every case, so releasing it again does nothing more.
void ReleasePair(MaterialTexturePair& pair) {
    if (pair.texture && g_hooks.release) {
        int left = g_hooks.release(pair.texture);
        if (left == 0 && g_freeTexturesAtOnce && g_hooks.deleteTexture)
            g_hooks.deleteTexture(pair.texture);
    }
    pair = MaterialTexturePair();
}

// Creates (when missing) and takes one more reference on a texture object.
MaterialTexturePair AcquirePair(const char* path, const char* alpha, uint32_t flags) {
    MaterialTexturePair pair;
    if (!g_hooks.createTextureObject || !g_hooks.acquireTexture)
        return pair;
    // The create hook answers 0 on success. Any failure returns an empty pair, which ReleasePair
    // accepts, so callers can store the result unchecked.
    if (g_hooks.createTextureObject(path, alpha, 0, flags) != 0)
        return pair;
    // The texture can be held while its device texture is still null. CMapaMat::Load looks for
    // that state and asks for the device texture again.
    pair.texture = g_hooks.acquireTexture(path, alpha);
    if (pair.texture && g_hooks.getDeviceTexture)
        pair.device = g_hooks.getDeviceTexture(pair.texture);
    return pair;
}

// An installed hook replaces the default test completely; the state cache and the shader device
// are then not asked.
bool DeviceReady() {
    if (g_hooks.deviceReady)
        return g_hooks.deviceReady();
    return RenderStateCacheDeviceReady() && ShaderDevice() != nullptr;
}

// The file-name part of a path.
const char* FilePart(const char* path) {
    const char* a = std::strrchr(path, '/');
    const char* b = std::strrchr(path, '\\');
    // Paths may mix both separators, so the later of the two ends the folder part.
    const char* s = a > b ? a : b;
    return s ? s + 1 : path;
}

// The printf pattern of an animated map: "000" of ".000." becomes "%03d".
bool FramePattern(const char* path, CName* pattern) {
    const char* file = FilePart(path);
    // Only the file name is searched, so a folder with ".000." in its name does not make a map
    // animated.
    const char* at = std::strstr(file, ".000.");
    if (!at)
        return false;
    std::string out;
    for (const char* p = path; *p; ++p) {
        // The result is used as a printf format, so a percent sign in the path has to be doubled.
        // "a/50%.000.tga" becomes "a/50%%.%03d.tga", and FrameName with frame 7 turns that into
        // "a/50%.007.tga". Skipping two characters here and one in the loop header passes the
        // three zeros.
        if (p == at + 1) {
            out += "%03d";
            p += 2;
        } else if (*p == '%') {
            out += "%%";
        } else {
            out += *p;
        }
    }
    *pattern = out.c_str();
    return true;
}

std::string FrameName(const CName& pattern, int frame) {
    char out[FILE_PATH_SIZE * 2];
    std::snprintf(out, sizeof(out), pattern.c_str(), frame);
    return out;
}

} // namespace

void SetMaterialTextureHooks(const MaterialTextureHooks& hooks) {
    // The whole set is replaced, so a hook left null in the new set switches that step off.
    // References taken through the old hooks will be given back through the new ones.
    g_hooks = hooks;
}

const MaterialTextureHooks& GetMaterialTextureHooks() {
    return g_hooks;
}

MaterialVars& GetMaterialVars() {
    static MaterialVars vars;
    return vars;
}

const char* GetPxSkipMaterialCollision() {
    return PxSkipMaterialCollisionGvar.GetValue();
}

// ---------------------------------------------------------------- maps

CMapaMat::~CMapaMat() {
    Unload();
}

void CMapaMat::CopySettings(const CMapaMat& o) {
    // Copies only what describes the map. Textures, frames, animation and lookup state stay
    // behind, so the copy holds no references of the source and has to be loaded by itself. A new
    // setting belongs here and in SettingsEqual, otherwise sharing would mix up maps that differ
    // in it.
    name = o.name;
    filter = o.filter;
    deviceGated = o.deviceGated;
    flag128 = o.flag128;
    lightmapNumber = o.lightmapNumber;
    tiling = o.tiling;
    mirroring = o.mirroring;
    effectKind = o.effectKind;
    offsetU = o.offsetU;
    offsetV = o.offsetV;
    scaleU = o.scaleU;
    scaleV = o.scaleV;
    extra[0] = o.extra[0];
    extra[1] = o.extra[1];
    angle = o.angle;
    amount = o.amount;
}

bool CMapaMat::SettingsEqual(const CMapaMat& o) const {
    return SameText(name.c_str(), o.name.c_str()) && filter == o.filter && deviceGated == o.deviceGated &&
           flag128 == o.flag128 && lightmapNumber == o.lightmapNumber && tiling == o.tiling && mirroring == o.mirroring &&
           effectKind == o.effectKind && offsetU == o.offsetU && offsetV == o.offsetV && scaleU == o.scaleU &&
           scaleV == o.scaleV && extra[0] == o.extra[0] && extra[1] == o.extra[1] && angle == o.angle &&
           amount == o.amount;
}

// Gives back each frame's reference and the one held by own, then drops what was built on them.
// The name, the settings and state remain: a map can be loaded again, but one marked as not found
// stays marked. The image pointer is only forgotten, not deleted.
void CMapaMat::Unload() {
    for (MaterialTexturePair& f : frames)
        ReleasePair(f);
    frames.clear();
    ReleasePair(own);
    current = nullptr;
    delete animation;
    animation = nullptr;
    if (textureEffect && g_hooks.deleteTextureEffect)
        g_hooks.deleteTextureEffect(textureEffect);
    textureEffect = nullptr;
    image = nullptr;
}

// Turns the map's name into the path of an existing data file, or sets STATE_NOT_FOUND and returns
// null. Load resolves the main map with useRules set, which adds the compressed-texture lookup,
// the warnings and the replacement texture. It resolves the opacity or height map without them, so
// a miss there is silent at this point.
const char* CMapaMat::Resolve(bool useRules, CMapaMat*, int qualityClass) {
    state = 0;
    path = nullptr;
    animated = 0;
    frameCount = 0;
    const char* given = name.c_str();
    if (!given || !*given || !CheckDataName(given)) {
        state = STATE_NOT_FOUND;
        return nullptr;
    }
    std::string p = given;
    if (useRules && g_hooks.findCompressedTexture) {
        char found[FILE_PATH_SIZE * 2];
        // A negative answer means not found and ends the search. Zero keeps the given name, and a
        // positive one offers another name, which is taken only if it passes the name check.
        int r = g_hooks.findCompressedTexture(p.c_str(), nullptr, qualityClass, found, int(sizeof(found)));
        if (r < 0) {
            DebugPrintf("WARN: Referred texture not found: '%s'\n", given);
            state = STATE_NOT_FOUND;
            return nullptr;
        }
        if (r > 0 && CheckDataName(found))
            p = found;
    }
    if (!DataFileExists(p.c_str())) {
        char inBmp[FILE_PATH_SIZE * 2];
        // The second attempt puts a "bmp/" folder between the folder and the name parts of the
        // path.
        ExpandFileNameTemplate(inBmp, p.c_str(), "&U&Dbmp/&N&E", int(sizeof(inBmp)));
        if (DataFileExists(inBmp)) {
            p = inBmp;
        } else if (useRules) {
            DebugPrintf("WARN: Texture not found: '%s'\n", given);
            // The replacement texture is offered only when bit 8 of the quality class is set. An
            // answer equal to the name just tried is no help, since that file was already missed,
            // so it counts as not found.
            const char* answer = CheckPackFile(p.c_str(), (qualityClass & 8) ? kUnknownTexture : nullptr);
            if (answer && *answer && p != answer) {
                p = answer;
            } else {
                state = STATE_NOT_FOUND;
                return nullptr;
            }
        } else {
            state = STATE_NOT_FOUND;
            return nullptr;
        }
    }
    // Tested on the final path, because the compressed lookup or the replacement may have changed
    // the name from animated to plain or the reverse.
    if (FramePattern(p.c_str(), &framePattern))
        animated = 1;
    path = p.c_str();
    return path.c_str();
}

// Loads the map once and returns at once on later calls, which lets Prepare run repeatedly. A map
// marked as not found is not tried again, so its warning appears only once.
void CMapaMat::Load(CMapaMat* alphaSource, uint32_t creationFlags, int qualityClass) {
    if (own.device || state == STATE_NOT_FOUND)
        return;
    // The texture is held but had no device texture so far. For a plain map asking again is
    // enough; an animated map or one with an effect goes on and is rebuilt, since its frames or
    // effect depend on device textures too.
    if (own.texture) {
        if (g_hooks.getDeviceTexture)
            own.device = g_hooks.getDeviceTexture(own.texture);
        current = &own;
        if (!animated && !effectKind)
            return;
    }
    Unload();
    const char* alphaPath = nullptr;
    CName alphaKeep;
    if (alphaSource && alphaSource->state != STATE_NOT_FOUND) {
        // This also refreshes the alpha map's animated flag and frame pattern, which the frame
        // loop below reads. The alpha map itself is not loaded; its file is passed along as the
        // alpha part of this map's texture.
        alphaPath = alphaSource->Resolve(false, nullptr, qualityClass);
        alphaKeep = alphaPath;
        alphaPath = alphaKeep.c_str();
    }
    const char* found = Resolve(true, alphaSource, qualityClass);
    if (!found)
        return;
    // The file is resolved before this test, so a missing one is recorded even without a device.
    // Returning here leaves state clear, and the next Load tries again.
    if (deviceGated && !DeviceReady())
        return;
    // An effect turns on bits 32 and 128 whatever the map's own settings say. With creationFlags
    // 0, filter 0, flag128 unset and deviceGated set, the sum is 256 + 32 + 64 = 352.
    uint32_t flags = creationFlags | 0x100;
    if (filter == 0 || effectKind)
        flags |= 32;
    if (flag128 || effectKind)
        flags |= 128;
    if (deviceGated)
        flags |= 64;

    if (animated) {
        int count = 0;
        // Frames are counted from 000 up to the first gap: with 000, 001 and 003 present, the
        // strip has 2 frames.
        while (count < kMaxAnimatedFrames && DataFileExists(FrameName(framePattern, count).c_str()))
            ++count;
        if (count == kMaxAnimatedFrames)
            DebugPrintf("WARN: Animated texture '%s': frames stop at %d\n", path.c_str(), kMaxAnimatedFrames);
        frameCount = count;
        // An animated alpha map supplies its own frame for each colour frame, while a still one is
        // reused for them all. The colour strip alone decides the number of frames.
        bool alphaAnimated = alphaSource && alphaSource->animated && alphaPath;
        for (int i = 0; i < count; ++i) {
            std::string frame = FrameName(framePattern, i);
            std::string alphaFrame = alphaAnimated ? FrameName(alphaSource->framePattern, i) : "";
            frames.push_back(AcquirePair(frame.c_str(), alphaAnimated ? alphaFrame.c_str() : alphaPath, flags));
        }
        char settings[FILE_PATH_SIZE * 2];
        // The settings file is looked up from the given name, not from the path that was found, so
        // a compressed replacement elsewhere keeps the same settings. Without the file the
        // defaults hold: 25 frames per second, loop frame 0, no random start.
        ExpandFileNameTemplate(settings, name.c_str(), "&U&D&N.txa", int(sizeof(settings)));
        CIniFile ini;
        if (DataFileExists(settings))
            ini.Load(settings, nullptr, true);
        float fps = ini.GetFloat("anim", "fps", 25);
        int loop = ini.GetInt("anim", "ciclo", 0);
        bool random = ini.GetBool("anim", "random", false);
        // Values outside the strip would hand out frames that are not there.
        if (loop >= count) {
            DebugPrintf("WARN: Animated texture '%s': loop frame %d beyond its %d frames; it stops on the last\n",
                        path.c_str(), loop, count);
            loop = -1;
        }
        // Written as a negation so that a value that is not a number is caught together with the
        // negative ones.
        if (!(fps >= 0)) {
            DebugPrintf("WARN: Animated texture '%s': speed %g read as 0\n", path.c_str(), double(fps));
            fps = 0;
        }
        animation = new CTextureFrameAnim();
        animation->frameCount = count;
        animation->SetSpeedAndLoop(fps, loop);
        animation->Start();
        // Maps that share a strip can start at different frames. The remainder keeps the frame
        // inside the strip: 21 with 8 frames gives frame 5. The count test prevents a division by
        // zero.
        if (random && count > 0)
            animation->SetFrame(int(Rand() % uint32_t(count)));
    }

    // For an animated map this path is the 000 frame, so own takes a further reference to the
    // first frame's texture. That gives current a valid target and lets the device test at the top
    // of Load serve both kinds of map. Unload gives this reference back separately from the
    // frames.
    own = AcquirePair(path.c_str(), alphaPath, flags);
    current = &own;
    if (own.device && effectKind && g_hooks.createTextureEffect)
        textureEffect = g_hooks.createTextureEffect(effectKind, this);

    MaterialTextureInfo info;
    if (own.texture && g_hooks.getInfo && g_hooks.getInfo(own.texture, &info) == 0) {
        hasAlpha = info.hasAlpha;
        info2 = info.extra[0];
    }
    // Reported only when the colour texture brings no alpha of its own, since otherwise the
    // missing opacity file makes no difference.
    if (alphaSource && !alphaPath && !hasAlpha)
        DebugPrintf("INFO: Opacity map not found: '%s'\n", alphaSource->name.c_str() ? alphaSource->name.c_str() : "");
}

bool CMapaMat::GetSize(int* width, int* height) {
    // Measures the current frame, or own when nothing has been selected. On failure the outputs
    // keep their old values, and either pointer may be null.
    MaterialTexturePair* pair = current ? current : &own;
    MaterialTextureInfo info;
    if (!pair->texture || !g_hooks.getInfo || g_hooks.getInfo(pair->texture, &info) != 0)
        return false;
    if (width)
        *width = int(info.width);
    if (height)
        *height = int(info.height);
    return true;
}

const CImageRGBA* CMapaMat::GetImage() {
    // The image is fetched on first use and kept until Unload. It comes from own, so an animated
    // map gives its first frame; a null answer is not remembered and the next call asks again.
    if (!image && own.texture && g_hooks.getImage)
        image = g_hooks.getImage(own.texture, path.c_str());
    return image;
}

// ---------------------------------------------------------------- shader textures

void CShaderTexture::CopyFrom(const CShaderTexture& o) {
    // The fields here and in Equals have to match, since CreateMaterial relies on a copy being
    // equal to its template.
    name = o.name;
    tiling = o.tiling;
    mirroring = o.mirroring;
    effectKind = o.effectKind;
    offsetU = o.offsetU;
    offsetV = o.offsetV;
    scaleU = o.scaleU;
    scaleV = o.scaleV;
    angle = o.angle;
}

bool CShaderTexture::Equals(const CShaderTexture& o) const {
    return SameText(name.c_str(), o.name.c_str()) && tiling == o.tiling && mirroring == o.mirroring &&
           effectKind == o.effectKind && offsetU == o.offsetU && offsetV == o.offsetV && scaleU == o.scaleU &&
           scaleV == o.scaleV && angle == o.angle;
}

// ---------------------------------------------------------------- materials

CMaterial::~CMaterial() {
    // Textures and shader data go first, while the maps and sub-materials that hold them still
    // exist. Deleting the sub-list afterwards deletes the materials in it.
    ReleaseTextures();
    for (CMapaMat*& m : maps) {
        delete m;
        m = nullptr;
    }
    delete subMaterials;
    subMaterials = nullptr;
}

// Copies the description only. List links, reference count, render state, shader data and
// sub-materials are not taken over, so the result belongs to no list and needs Prepare before it
// has textures. The maps are new objects made by SetTextureFrom.
void CMaterial::CopyFrom(const CMaterial& o) {
    name = o.name;
    std::memcpy(ambient, o.ambient, 4);
    std::memcpy(diffuse, o.diffuse, 4);
    std::memcpy(specular, o.specular, 4);
    std::memcpy(selfIllum, o.selfIllum, 4);
    glossiness = o.glossiness;
    specularLevel = o.specularLevel;
    materialClass = o.materialClass;
    srcBlend = o.srcBlend;
    dstBlend = o.dstBlend;
    flags = o.flags;
    reserved16 = o.reserved16;
    qualityClass = o.qualityClass;
    depthWrite = o.depthWrite;
    depthFunc = o.depthFunc;
    reserved32 = o.reserved32;
    poolKey = o.poolKey;
    reprepare = o.reprepare;
    keep = o.keep;
    shaderTypeName = o.shaderTypeName;
    shaderType = o.shaderType;
    presetName = o.presetName;
    for (int i = 0; i < 3; ++i)
        shaderTextures[i].CopyFrom(o.shaderTextures[i]);
    for (int s = 0; s < MAT_SLOT_COUNT; ++s)
        SetTextureFrom(s, o.maps[s]);
}

// Decides whether two materials can be shared, comparing settings rather than loaded state. Floats
// have to match exactly. Sub-materials are not compared, just as CopyFrom does not copy them.
bool CMaterial::Equals(const CMaterial& o) const {
    if (std::memcmp(ambient, o.ambient, 4) || std::memcmp(diffuse, o.diffuse, 4) ||
        std::memcmp(specular, o.specular, 4) || std::memcmp(selfIllum, o.selfIllum, 4))
        return false;
    if (glossiness != o.glossiness || specularLevel != o.specularLevel)
        return false;
    if (materialClass != o.materialClass || srcBlend != o.srcBlend || dstBlend != o.dstBlend || flags != o.flags ||
        reserved16 != o.reserved16 || qualityClass != o.qualityClass || depthWrite != o.depthWrite ||
        depthFunc != o.depthFunc || reserved32 != o.reserved32)
        return false;
    if (poolKey != o.poolKey || reprepare != o.reprepare || keep != o.keep)
        return false;
    if (!SameText(shaderTypeName.c_str(), o.shaderTypeName.c_str()) ||
        !SameText(presetName.c_str(), o.presetName.c_str()))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!shaderTextures[i].Equals(o.shaderTextures[i]))
            return false;
    for (int s = 0; s < MAT_SLOT_COUNT; ++s) {
        // The same pointer, which includes two empty slots, is equal without a closer look. A slot
        // filled on one side only makes the materials different.
        if (maps[s] == o.maps[s])
            continue;
        if (!maps[s] || !o.maps[s] || !maps[s]->SettingsEqual(*o.maps[s]))
            return false;
    }
    // Names normally do not prevent sharing, so equal materials under different names become one.
    // If either is an area light, the name has to match as well.
    if (((flags | o.flags) & MATF_AREA_LIGHT) && !SameText(name.c_str(), o.name.c_str()))
        return false;
    return true;
}

void CMaterial::FillRenderState(MaterialRenderState* r) const {
    if (!r)
        return;
    float d[3] = {1, 1, 1}, a[3] = {1, 1, 1};
    if (!maps[MAT_SLOT_DIFFUSE]) {
        for (int c = 0; c < 3; ++c) {
            d[c] = diffuse[c] / 255.0f;
            a[c] = ambient[c] / 255.0f;
        }
    }
    float emissiveScale = GetMaterialVars().MatEmissive;
    for (int c = 0; c < 3; ++c) {
        float s = selfIllum[c] / 255.0f;
        r->specular[c] = specular[c] / 255.0f * specularLevel;
        r->emissive[c] = s * d[c] + (1 - s) * d[c] * emissiveScale;
        r->diffuse[c] = (1 - s) * d[c];
        r->ambient[c] = (1 - s) * a[c];
    }
    r->specular[3] = 1;
    r->emissive[3] = 1;
    r->ambient[3] = 0;
    // The alpha comes from the material colour even when a diffuse map has replaced the other
    // three channels.
    r->diffuse[3] = diffuse[3] / 255.0f;
    r->power = glossiness * 255.0f;
}

// The order matters: alpha testing wins over the always-transparent flag, so such a material sorts
// with the opaque ones even if it has an opacity map.
bool CMaterial::IsTransparent() const {
    if (flags & MATF_ALPHA_TEST)
        return false;
    if (flags & MATF_ALWAYS_TRANSPARENT)
        return true;
    return IsTransparentShaderType(shaderType) || maps[MAT_SLOT_OPACITY] != nullptr;
}

bool CMaterial::IsSeeThrough() const {
    return (flags & MATF_ALPHA_TEST) || IsTransparentShaderType(shaderType);
}

// Brings the material into a drawable state, sub-materials included. Maps already loaded and
// existing shader data are left alone, so a repeated call mainly refreshes the render state and
// retries what was not ready.
void CMaterial::Prepare() {
    FillRenderState(&renderState);
    for (CMaterial* m = subMaterials ? subMaterials->first : nullptr; m; m = m->next)
        m->Prepare();
    uint32_t own = flags & MATF_TEXTURE_BITS;
    // The opacity map is not loaded as a texture of its own; it becomes the alpha of the diffuse
    // texture. The height map is joined to the bump map in the same way. Without a diffuse map,
    // the opacity map is therefore not read here.
    if (maps[MAT_SLOT_DIFFUSE])
        maps[MAT_SLOT_DIFFUSE]->Load(maps[MAT_SLOT_OPACITY], own, qualityClass);
    if (maps[MAT_SLOT_ENV])
        maps[MAT_SLOT_ENV]->Load(nullptr, own, qualityClass);
    if (maps[MAT_SLOT_BUMP])
        maps[MAT_SLOT_BUMP]->Load(maps[MAT_SLOT_HEIGHT], own | ((flags & MATF_NORMAL_MAP) ? 0x10000u : 0u),
                                  qualityClass);
    if (maps[MAT_SLOT_GLOW])
        maps[MAT_SLOT_GLOW]->Load(nullptr, own, qualityClass);
    if (maps[MAT_SLOT_SPECULAR])
        maps[MAT_SLOT_SPECULAR]->Load(nullptr, own | 0x20000u, qualityClass);
    if (shaderTypeName.c_str() && !shaderData)
        CreateShaderData(this);
}

// Undoes the loading part of Prepare but keeps the maps and their settings, so a later Prepare can
// load everything again.
void CMaterial::ReleaseTextures() {
    for (CMaterial* m = subMaterials ? subMaterials->first : nullptr; m; m = m->next)
        m->ReleaseTextures();
    for (CMapaMat* map : maps)
        if (map)
            map->Unload();
    if (shaderData)
        ReleaseShaderData(this);
}

CMapaMat* CMaterial::SetTexture(int slot, const char* fileName) {
    if (slot < 0 || slot >= MAT_SLOT_COUNT)
        return nullptr;
    // The old map is deleted even when the new name is empty, which is how a slot is cleared.
    // Pointers to the old map become invalid, and the new one stays unloaded until Prepare.
    delete maps[slot];
    maps[slot] = nullptr;
    if (fileName && *fileName) {
        maps[slot] = new CMapaMat;
        maps[slot]->name = fileName;
    }
    return maps[slot];
}

CMapaMat* CMaterial::SetTextureFrom(int slot, const CMapaMat* map) {
    if (slot < 0 || slot >= MAT_SLOT_COUNT)
        return nullptr;
    delete maps[slot];
    maps[slot] = nullptr;
    if (map) {
        maps[slot] = new CMapaMat;
        maps[slot]->CopySettings(*map);
    }
    return maps[slot];
}

const char* CMaterial::GetTextureName(int slot) const {
    return slot >= 0 && slot < MAT_SLOT_COUNT && maps[slot] ? maps[slot]->name.c_str() : nullptr;
}

const CImageRGBA* CMaterial::GetTextureObject(int slot) {
    return slot >= 0 && slot < MAT_SLOT_COUNT && maps[slot] ? maps[slot]->GetImage() : nullptr;
}

void CMaterial::SetShaderType(const char* typeName) {
    // The name and the type derived from it are set together. Equals compares only the name while
    // sorting and transparency use the type, so they must not drift apart.
    shaderTypeName = typeName;
    shaderType = ShaderTypeFromName(typeName);
}

const char* CMaterial::Describe(const CMaterial* m) {
    // The text stays valid until the next call, which overwrites the same buffer. DescribeShort
    // has its own buffer, so one result of each can be used together.
    static char buffer[1024];
    if (!m)
        return "(null material)";
    const char* transp = m->IsTransparent() ? "Transp  " : "";
    const char* vistrp = m->IsSeeThrough() ? "Vistrp  " : "";
    auto text = [](const char* t) { return t ? t : ""; };
    if (m->shaderTypeName.c_str()) {
        std::snprintf(buffer, sizeof(buffer), "%-20s  %-16s  %-16s  %04X  %s  %s  %s  %s%s", text(m->GetName()),
                      text(m->shaderTypeName.c_str()), text(m->presetName.c_str()), m->flags,
                      text(m->shaderTextures[0].name.c_str()), text(m->shaderTextures[1].name.c_str()),
                      text(m->shaderTextures[2].name.c_str()), transp, vistrp);
    } else {
        // One letter stands for each slot in order, with a dot for an empty one: a material with
        // only slots 0 and 1 filled shows "DO.....".
        const char* letters = "DOEBGSH";
        char slot[MAT_SLOT_COUNT][2];
        for (int s = 0; s < MAT_SLOT_COUNT; ++s) {
            slot[s][0] = m->maps[s] ? letters[s] : '.';
            slot[s][1] = 0;
        }
        std::snprintf(buffer, sizeof(buffer), "%-40s  %-60s  %04X  %s%s%s%s%s%s%s  %s%s", text(m->GetName()),
                      text(m->GetTextureName(MAT_SLOT_DIFFUSE)), m->flags, slot[0], slot[1], slot[2], slot[3], slot[4],
                      slot[5], slot[6], transp, vistrp);
    }
    return buffer;
}

const char* CMaterial::DescribeShort(const CMaterial* m) {
    static char buffer[256];
    if (!m)
        return "(null material)";
    auto text = [](const char* t) { return t ? t : ""; };
    if (m->shaderTypeName.c_str())
        std::snprintf(buffer, sizeof(buffer), "%s [%s] [%s]", text(m->GetName()), text(m->shaderTypeName.c_str()),
                      text(m->presetName.c_str()));
    else
        std::snprintf(buffer, sizeof(buffer), "%s [%s]", text(m->GetName()), text(m->GetTextureName(0)));
    return buffer;
}

// ---------------------------------------------------------------- lists

CListaMat::~CListaMat() {
    // Deletes each material whatever its reference count. The next pointer is read first, since it
    // goes away with the material.
    while (first) {
        CMaterial* m = first;
        first = m->next;
        delete m;
    }
    last = nullptr;
}

// The links are stored in the material itself, so it can be in one list at a time. The list takes
// one reference, which Unlink gives back.
void CListaMat::Add(CMaterial* m) {
    if (!m)
        return;
    m->prev = last;
    m->next = nullptr;
    if (last)
        last->next = m;
    else
        first = m;
    last = m;
    ++m->refCount;
}

CMaterial* CListaMat::Unlink(CMaterial* m, bool searchSubLists) {
    // Searches depth first, looking into a material's sub-list before its next neighbour. The
    // caller owns the unlinked material, as nothing is deleted here; null means it was not found.
    for (CMaterial* x = first; x; x = x->next) {
        if (x == m) {
            if (m->prev)
                m->prev->next = m->next;
            else
                first = m->next;
            if (m->next)
                m->next->prev = m->prev;
            else
                last = m->prev;
            m->next = m->prev = nullptr;
            --m->refCount;
            return m;
        }
        if (searchSubLists && x->subMaterials)
            if (CMaterial* found = x->subMaterials->Unlink(m, true))
                return found;
    }
    return nullptr;
}

void CListaMat::Delete(CMaterial* m) {
    if (!m)
        return;
    // Sub-lists are not searched, so m has to be a direct member of this list; otherwise the list
    // that holds it would keep pointing at freed memory.
    Unlink(m, false);
    // The old value is restored rather than set to false, so a deletion started inside another one
    // does not end the outer one's mode.
    bool was = g_freeTexturesAtOnce;
    g_freeTexturesAtOnce = true;
    delete m;
    g_freeTexturesAtOnce = was;
}

CMaterial* CListaMat::FindEqual(const CMaterial* templ) {
    if (!templ)
        return nullptr;
    // Returns the first match, testing each material before its sub-list, so a sub-material can be
    // the one that is shared.
    for (CMaterial* m = first; m; m = m->next) {
        if (m->Equals(*templ))
            return m;
        if (m->subMaterials)
            if (CMaterial* found = m->subMaterials->FindEqual(templ))
                return found;
    }
    return nullptr;
}

int CListaMat::Count(bool withSubLists) const {
    int n = 0;
    for (CMaterial* m = first; m; m = m->next) {
        ++n;
        if (withSubLists && m->subMaterials)
            n += m->subMaterials->Count(true);
    }
    return n;
}

void CListaMat::PrepareAll() {
    for (CMaterial* m = first; m; m = m->next)
        m->Prepare();
}

void CListaMat::ReleaseTexturesAll() {
    for (CMaterial* m = first; m; m = m->next)
        m->ReleaseTextures();
}

void CListaMat::PrepareFlagged() {
    // Runs on flagged materials only and leaves the flag set, so they are prepared on each call.
    for (CMaterial* m = first; m; m = m->next)
        if (m->reprepare)
            m->Prepare();
}

void CListaMat::ReleaseUnused(int key) {
    for (CMaterial* m = first; m;) {
        CMaterial* next = m->next;
        // A count of 1 is the list's own reference, so nobody else has counted a use. The next
        // pointer was saved above because Delete frees m.
        if (m->poolKey == key && !m->reprepare && !m->keep && m->refCount <= 1)
            Delete(m);
        m = next;
    }
}

void CListaMat::DeleteAll() {
    // Unlike ReleaseUnused, this ignores reference counts and the keep flag, so pointers held
    // elsewhere become invalid. Unlinking moves first forward, which ends the loop.
    while (first) {
        CMaterial* m = first;
        Unlink(m, false);
        bool was = g_freeTexturesAtOnce;
        g_freeTexturesAtOnce = true;
        delete m;
        g_freeTexturesAtOnce = was;
    }
}

void CListaMat::ResetShaderParams() {
    for (CMaterial* m = first; m; m = m->next)
        if (m->shaderData)
            m->shaderData->Reload();
}

void CListaMat::Dump() const {
    DebugPrintf("Material list:\n");
    // Only the top level is printed, while the total includes sub-lists: two materials, one of
    // them with three sub-materials, give two lines and a total of 5.
    for (CMaterial* m = first; m; m = m->next)
        DebugPrintf(" %s\n", CMaterial::Describe(m));
    DebugPrintf("%d materials\n", Count(true));
}

CListaMat& GetGlobalMaterialList() {
    static CListaMat list;
    return list;
}

// Neither path counts the caller: a shared material comes back with its count unchanged, and a new
// one gets just the list's reference. A caller that wants it to survive ReleaseUnused has to hold
// a reference of its own or rely on the keep or reprepare flag.
CMaterial* CreateMaterial(const CMaterial* templ, bool share) {
    if (!templ)
        return nullptr;
    if (share)
        if (CMaterial* found = GetGlobalMaterialList().FindEqual(templ))
            return found;
    CMaterial* m = new CMaterial;
    m->CopyFrom(*templ);
    m->Prepare();
    GetGlobalMaterialList().Add(m);
    return m;
}

// Orders opaque materials before transparent ones, then groups by flags, shader type, preset and
// textures so that similar materials end up next to each other. The second pair decides only when
// everything else is equal, and a missing material sorts before an existing one.
int CompareMaterials(const CMaterial* a, const CMaterial* b, const CMaterial* secondA, const CMaterial* secondB) {
    if (a == b && secondA == secondB)
        return 0;
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    bool ta = a->IsTransparent(), tb = b->IsTransparent();
    if (ta != tb)
        return ta ? 1 : -1;
    // The list order is the priority: a difference in alpha testing decides before glow is looked
    // at. The material without the flag comes first.
    for (uint32_t flag : {uint32_t(MATF_ALPHA_TEST), uint32_t(MATF_GLOW), uint32_t(MATF_ENV), uint32_t(MATF_TRANS)}) {
        bool fa = (a->flags & flag) != 0, fb = (b->flags & flag) != 0;
        if (fa != fb)
            return fa ? 1 : -1;
    }
    if (a->shaderType != b->shaderType)
        return a->shaderType < b->shaderType ? -1 : 1;
    // Preset and shader texture names count only for a material with a shader type; without one
    // they compare as empty, whatever the fields contain.
    auto shaderName = [](const CMaterial* m, const char* t) { return m->shaderTypeName.c_str() ? t : nullptr; };
    if (int c = CompareText(shaderName(a, a->presetName.c_str()), shaderName(b, b->presetName.c_str())))
        return c;
    for (int i = 0; i < 3; ++i)
        if (int c = CompareText(shaderName(a, a->shaderTextures[i].name.c_str()),
                                shaderName(b, b->shaderTextures[i].name.c_str())))
            return c;
    if (int c = CompareText(a->GetTextureName(0), b->GetTextureName(0)))
        return c;
    return CompareText(secondA ? secondA->GetTextureName(0) : nullptr, secondB ? secondB->GetTextureName(0) : nullptr);
}

bool CopyImageToTexture(CMapaMat* map, int x, int y, const CImageRGBA* image, int sx, int sy, int w, int h) {
    if (!map || !image || x < 0 || y < 0 || sx < 0 || sy < 0 || w <= 0 || h <= 0)
        return false;
    // Writes into the frame being shown if there is one, so for an animated map the other frames
    // keep their pixels.
    MaterialTexturePair* pair = map->current ? map->current : &map->own;
    IDirect3DTexture9* texture = pair->device;
    D3DSURFACE_DESC desc;
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)))
        return false;
    // The loop below can write only these layouts, two bytes per pixel for R5G6B5 and four for the
    // others.
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_R5G6B5)
        return false;
    // Clipping comes before the lock because the loops do no bounds checks. It may move both
    // corners and shrink w and h; a false result leaves the texture untouched.
    if (!ClipImageRect(&x, &y, int(desc.Width), int(desc.Height), &sx, &sy, image->GetWidth(), image->GetHeight(), &w,
                       &h))
        return false;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return false;
    const uint8_t* pixels = image->GetPixels();
    for (int row = 0; row < h; ++row) {
        // Texture rows are stepped by Pitch, which can be larger than the visible width, while
        // image rows are packed at four bytes per pixel.
        uint8_t* out = static_cast<uint8_t*>(locked.pBits) + size_t(y + row) * size_t(locked.Pitch);
        const uint8_t* in = pixels + (size_t(sy + row) * size_t(image->GetWidth()) + size_t(sx)) * 4;
        for (int col = 0; col < w; ++col, in += 4) {
            uint8_t r = in[0], g = in[1], b = in[2];
            if (desc.Format == D3DFMT_R5G6B5) {
                // Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 0 gives 31 << 11 | 32 <<
                // 5 = 0xFC00.
                uint16_t v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                std::memcpy(out + size_t(x + col) * 2, &v, 2);
            } else {
                uint32_t v = uint32_t(r) << 16 | uint32_t(g) << 8 | b; // alpha 0
                std::memcpy(out + size_t(x + col) * 4, &v, 4);
            }
        }
    }
    texture->UnlockRect(0);
    return true;
}

// ---------------------------------------------------------------- lookup settings

void AddTextureTemplate(const char* text) {
    if (!text || !*text)
        return;
    if (g_templates.size() >= kMaxTemplates) {
        DebugPrintf("WARNING : texture name template ignored (%d at most): %s\n", int(kMaxTemplates), text);
        return;
    }
    std::string out;
    // Text without '<' is taken as a plain extension, so "dds" becomes "&u&d&n.dds". Otherwise '<'
    // stands for the template mark: "<d<n.tga" becomes "&d&n.tga", and a real '&' is doubled to
    // stay literal. A '<' at the very end has no letter to mark and is kept as it is.
    if (!std::strchr(text, '<')) {
        out = std::string("&u&d&n.") + text;
    } else {
        for (const char* p = text; *p; ++p) {
            if (*p == '<' && p[1]) {
                out += '&';
                out += *++p;
            } else if (*p == '&') {
                out += "&&";
            } else {
                out += *p;
            }
        }
    }
    g_templates.push_back(CName(out.c_str()));
}

void ClearTextureTemplates() {
    g_templates.clear();
}

int GetTextureTemplateCount() {
    return int(g_templates.size());
}

const char* GetTextureTemplate(int index) {
    // An index outside the list gives null, so a caller may also walk the templates until null.
    return index >= 0 && index < int(g_templates.size()) ? g_templates[size_t(index)].c_str() : nullptr;
}

void AddTextureSearchDir(const char* folder) {
    if (!folder || !*folder)
        return;
    // Shares the template limit, so an eleventh folder is reported and dropped. The text is stored
    // as given, without the translation that templates get.
    if (g_searchDirs.size() >= kMaxTemplates) {
        DebugPrintf("WARNING : texture search folder ignored (%d at most): %s\n", int(kMaxTemplates), folder);
        return;
    }
    g_searchDirs.push_back(CName(folder));
}

void ClearTextureSearchDirs() {
    g_searchDirs.clear();
}

int GetTextureSearchDirCount() {
    return int(g_searchDirs.size());
}
