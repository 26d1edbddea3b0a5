// Material shader presets: enumeration over the global material list, the
// parameter reads and writes, and preset file save and reload.
#include "Engine3d/Engine/MaterialPresets.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Answers calls that name a preset by type index and number, walking the global material list
// afresh each time instead of keeping a table. ForEachPresetMaterial defines the numbering: the
// first material with a given block opens a preset, and later ones with an equal block join it.
// Reads go through FirstBlock; parameter writes and re-preparation go through Sharing, which
// collects the group before anything changes. The state kept here is the last selected block and
// its frame. A number holds only while the list and its blocks stay as they are.
constexpr int kTypeCount = 16;
const char* kPresetFolder = "bmp/mtl/";

// Borrowed from a material that may drop it: the pointer is compared and handed out here, never
// dereferenced.
const CMaterialShader* g_selected = nullptr;
uint32_t g_selectedFrame = 0;

// Needed because "%s" and std::string must not be given a null pointer.
const char* Or(const char* text) {
    return text ? text : "";
}

// Cuts text that is too long but still terminates it; a null buffer or a size below 1 is left
// untouched.
void CopyText(char* buffer, int size, const char* text) {
    if (buffer && size > 0)
        std::snprintf(buffer, size_t(size), "%s", Or(text));
}

// Counted: the type, a shader name and a parameter block.
bool Counts(const CMaterial* m, int type) {
    // A material that passes has a non-null shaderData, which is why the callers dereference it
    // without a test of their own.
    return m->shaderType == type && m->shaderTypeName.c_str() && m->shaderTypeName.c_str()[0] && m->shaderData;
}

// True when an earlier material already opened this preset. With blocks A, B, A in the list, only
// the third material is a repeat, so A is preset 0 and B is preset 1. The walk ends at m, so a
// material never matches itself.
bool IsRepeat(const CMaterial* m, int type) {
    for (const CMaterial* e = GetGlobalMaterialList().first; e && e != m; e = e->next)
        if (Counts(e, type) && e->shaderData->Equals(m->shaderData))
            return true;
    return false;
}

// The first material's block of preset n, or null.
CMaterialShader* FirstBlock(int typeIndex, int preset) {
    CMaterial* found = nullptr;
    auto first = [](CMaterial* m, int, void* user) {
        *static_cast<CMaterial**>(user) = m;
        // Stopping at the first material makes the walk answer 0.
        return true;
    };
    // A 0 also comes back for a bad type or an empty list, so the pointer has to be tested as
    // well.
    if (ForEachPresetMaterial(typeIndex, preset, first, &found) == 0 && found)
        return found->shaderData;
    return nullptr;
}

std::vector<CMaterial*> Sharing(int typeIndex, int preset) {
    std::vector<CMaterial*> list;
    auto collect = [](CMaterial* m, int, void* user) {
        static_cast<std::vector<CMaterial*>*>(user)->push_back(m);
        // False keeps the walk going through the whole group.
        return false;
    };
    // An unknown preset never reaches the callback, so the list stays empty.
    ForEachPresetMaterial(typeIndex, preset, collect, &list);
    return list;
}

Render::CMatParam* ParamOf(int typeIndex, int preset, int param) {
    CMaterialShader* block = FirstBlock(typeIndex, preset);
    return block ? block->GetParam(param) : nullptr;
}

// A full path with '/' separators and a trailing separator for folders.
std::string FullPath(const char* path, bool folder) {
    char full[FILE_PATH_SIZE] = "";
    MakeFullPath(full, Or(path), int(sizeof(full)));
    std::string s = full;
    for (char& c : s)
        if (c == '\\')
            c = '/';
    // The closing separator keeps a folder "a/mtl" from matching a path such as "a/mtl2/x.tga" in
    // the prefix test.
    if (folder && !s.empty() && s.back() != '/')
        s += '/';
    return s;
}

// The text must be strictly longer than the prefix, so what remains after cutting it is never
// empty.
bool HasPrefixNoCase(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.size() > prefix.size() &&
           strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Descriptor words carry the bit pattern of a float: 0x3F800000 reads as 1.0. Copying the bytes
// avoids an aliasing violation.
float WordFloat(uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof(f));
    return f;
}

const char* KindOf(Render::CMatParam* p) {
    return p ? p->GetTypeName() : "";
}

// Looks for the terminator within size bytes only, so text without an end is never read past its
// buffer.
bool ValueTextFits(const void* value, int size) {
    return value && size > 0 && std::memchr(value, 0, size_t(size)) != nullptr;
}

} // namespace

int GetMaterialShaderTypeCount() {
    return kTypeCount;
}

int GetBlendPairFirst(int kind) {
    if (kind < 0 || kind > 6) {
        DebugPrintf("WARNING : unknown blend kind %d\n", kind);
        return 0;
    }
    return SpriteBlendPairs[kind][0];
}

int GetBlendPairSecond(int kind) {
    if (kind < 0 || kind > 6) {
        DebugPrintf("WARNING : unknown blend kind %d\n", kind);
        return 0;
    }
    return SpriteBlendPairs[kind][1];
}

void CopyMaterialShaderTypeName(int typeIndex, char* buffer, int size) {
    // Index 0 is shader type 1 and index 15 is type 16; an index outside the range gives empty
    // text.
    const char* name = typeIndex >= 0 && typeIndex < kTypeCount ? GetMaterialShaderTypeName(typeIndex + 1) : "";
    CopyText(buffer, size, name);
}

int ForEachPresetMaterial(int typeIndex, int preset, PresetMaterialCallback callback, void* user) {
    if (typeIndex < 0 || typeIndex >= kTypeCount)
        return 0; // no such type (nor an index past the int range)
    const int type = typeIndex + 1;
    int count = 0;
    for (CMaterial* m = GetGlobalMaterialList().first; m; m = m->next) {
        if (!Counts(m, type) || IsRepeat(m, type))
            continue;
        // Here count is the number of presets opened before m, so it equals m's own number. A
        // negative preset never matches and the whole list is counted.
        if (callback && count == preset) {
            int index = 0;
            for (CMaterial* s = GetGlobalMaterialList().first; s; s = s->next)
                if (Counts(s, type) && s->shaderData->Equals(m->shaderData) && callback(s, index++, user))
                    return 0;
            // This result alone does not prove that the preset exists: with three presets, preset
            // 2 answers 3, and so does a missing preset 7, through the count below.
            return preset + 1;
        }
        ++count;
    }
    return count;
}

int CountPresets(int typeIndex) {
    return ForEachPresetMaterial(typeIndex, -1, nullptr);
}

void GetPresetName(int typeIndex, int preset, char* buffer, int size) {
    CMaterialShader* b = FirstBlock(typeIndex, preset);
    if (!buffer || size <= 0)
        return;
    if (!b) {
        buffer[0] = 0;
        return;
    }
    // Folder and file are joined as stored, with no separator added; only the preset name is set
    // off, by "#".
    std::snprintf(buffer, size_t(size), "%s%s#%s", Or(b->folder.c_str()), Or(b->file.c_str()), Or(b->preset.c_str()));
}

bool SavePreset(int typeIndex, int preset) {
    CMaterialShader* b = FirstBlock(typeIndex, preset);
    if (!b)
        return false;
    // Only the first material's block is written out.
    if (!b->SavePreset()) {
        DebugPrintf("Material Shader Preset can't be saved. (Path: %s) (File: %s) (Preset: %s)\n",
                    Or(b->folder.c_str()), Or(b->file.c_str()), Or(b->preset.c_str()));
        return false;
    }
    return true;
}

bool ReloadPreset(int typeIndex, int preset) {
    CMaterialShader* b = FirstBlock(typeIndex, preset);
    if (!b)
        return false;
    // Reload is called on the first material's block alone; preparing the sharing materials again
    // is a separate call.
    if (!b->Reload()) {
        DebugPrintf("Material Shader Preset can't be reloaded. (Path: %s) (File: %s) (Preset: %s)\n",
                    Or(b->folder.c_str()), Or(b->file.c_str()), Or(b->preset.c_str()));
        return false;
    }
    return true;
}

bool ReprepareSharingMaterials(int typeIndex, int preset) {
    // Collected first: a release drops the blocks the enumeration compares.
    for (CMaterial* m : Sharing(typeIndex, preset)) {
        m->ReleaseTextures();
        m->Prepare();
    }
    // Also the answer for an unknown preset, whose group is empty.
    return true;
}

void ReprepareAllPresets() {
    for (int t = 0; t < kTypeCount; ++t) {
        // Each preset is collected before any is prepared again, so the numbering holds.
        std::vector<std::vector<CMaterial*>> presets;
        // The count is taken once per type, before any material of that type is released.
        for (int p = 0, n = CountPresets(t); p < n; ++p)
            presets.push_back(Sharing(t, p));
        for (auto& list : presets)
            for (CMaterial* m : list) {
                m->ReleaseTextures();
                m->Prepare();
            }
    }
}

int GetPresetParamCount(int typeIndex, int preset) {
    CMaterialShader* b = FirstBlock(typeIndex, preset);
    if (!b)
        return 0;
    // Both pointers are set together because GetSelectedPreset treats a difference between them as
    // a lost selection. An unknown preset returns earlier and leaves the former selection in
    // place.
    g_selected = b;
    g_selectedFrame = RenderFrameCounter();
    HighlightedMaterialShader() = b;
    return b->count;
}

const void* GetSelectedPreset(uint32_t* frame) {
    // The block may have gone since; the materials clear the highlight with it.
    if (HighlightedMaterialShader() != g_selected)
        g_selected = nullptr;
    if (frame)
        *frame = g_selectedFrame;
    // The frame still reports the last selection when the block is gone, so a null result is what
    // tells the caller that nothing is selected.
    return g_selected;
}

void GetPresetParamInfo(int typeIndex, int preset, int param, char* name, int nameSize, char* kind, int kindSize) {
    Render::CMatParam* p = ParamOf(typeIndex, preset, param);
    CopyText(name, nameSize, p ? p->desc->name : "");
    const char* k = KindOf(p);
    if (std::strncmp(k, "MATPARAM_", 9) == 0)
        k += 9;
    // A type name "MATPARAM_INT" arrives as "INT"; a name without the prefix is passed on whole.
    CopyText(kind, kindSize, k);
}

int GetPresetParamChoiceCount(int typeIndex, int preset, int param) {
    Render::CMatParam* p = ParamOf(typeIndex, preset, param);
    if (!p || p->GetType() != Render::MATPARAM_INT)
        return 0;
    float minimum = WordFloat(p->desc->words[1]), maximum = WordFloat(p->desc->words[2]);
    // Equal bounds mean there is no list of choices; the negated comparison also turns away NaN
    // bounds.
    if (minimum == maximum || !(minimum < maximum))
        return 0;
    // Both ends count: bounds 0 and 3 give 4 choices.
    return int(maximum) - int(minimum) + 1;
}

void GetPresetParamChoiceText(int typeIndex, int preset, int param, int value, char* buffer, int size) {
    Render::CMatParam* p = ParamOf(typeIndex, preset, param);
    const char* text =
        p && p->GetType() == Render::MATPARAM_INT && p->desc->valueToText ? p->desc->valueToText(value) : nullptr;
    // Stays empty when the parameter is missing, is not an integer or has no text function. The
    // value itself is not checked against the bounds here.
    CopyText(buffer, size, text);
}

bool GetPresetParamValue(int typeIndex, int preset, int param, void* buffer, int bufferSize, float* description,
                         float* range) {
    Render::CMatParam* p = ParamOf(typeIndex, preset, param);
    if (!p)
        return false;
    if (description)
        *description = WordFloat(p->desc->words[0]);
    if (range)
        for (int i = 0; i < 3; ++i)
            range[i] = WordFloat(p->desc->words[1 + i]);
    // The description and range are already filled, so a null buffer serves to query just those.
    if (!buffer)
        return true;
    if (p->GetType() == Render::MATPARAM_STRING) {
        const char* text = Or(static_cast<Render::CMatParamString*>(p)->text);
        // The terminator needs a byte too: 7 characters fit an 8-byte buffer, 8 do not.
        if (int(std::strlen(text)) >= bufferSize) {
            DebugPrintf("WARNING : preset parameter '%s' does not fit a %d-byte buffer\n", p->desc->name, bufferSize);
            return false;
        }
        std::memcpy(buffer, text, std::strlen(text) + 1);
        return true;
    }
    const int size = p->GetSize();
    if (size <= 0 || bufferSize < size) {
        DebugPrintf("WARNING : preset parameter '%s' needs %d bytes, got %d\n", p->desc->name, size, bufferSize);
        return false;
    }
    if (p->GetType() != Render::MATPARAM_MAPAMAT) {
        std::memcpy(buffer, p->GetData(), size_t(size));
    } else {
        // The map's name as set, whether or not its file was found yet.
        char* text = static_cast<char*>(buffer);
        std::snprintf(text, size_t(size), "%s", Or(static_cast<Render::CMatParamMapaMat*>(p)->map.name.c_str()));
        char relative[128];
        // The result goes to a separate array because text is also the input. If no relative form
        // exists, the name stays as set.
        if (text[0] && MakePresetTexturePath(typeIndex, preset, text, relative, int(sizeof(relative))))
            std::snprintf(text, size_t(size), "%s", relative);
    }
    return true;
}

int SetPresetParamValue(int typeIndex, int preset, int param, const void* value, int size) {
    Render::CMatParam* p = ParamOf(typeIndex, preset, param);
    // A missing parameter is not reported as -1: the answer is the type's preset count, and
    // nothing is written.
    if (!p)
        return ForEachPresetMaterial(typeIndex, preset, nullptr);
    const int type = p->GetType();
    std::string mapName;
    if (type == Render::MATPARAM_STRING) {
        if (!ValueTextFits(value, size)) {
            DebugPrintf("WARNING : preset parameter '%s': text without an end in %d bytes\n", p->desc->name, size);
            return -1;
        }
    } else if (size != p->GetSize() || size <= 0 || !value) {
        DebugPrintf("WARNING : preset parameter '%s' takes %d bytes, got %d\n", p->desc->name, p->GetSize(), size);
        return -1;
    } else if (type == Render::MATPARAM_MAPAMAT) {
        // The right size does not guarantee a terminator, and the text is read as a C string
        // below.
        if (!ValueTextFits(value, size)) {
            DebugPrintf("WARNING : preset parameter '%s': path without an end\n", p->desc->name);
            return -1;
        }
        const char* text = static_cast<const char*>(value);
        if (text[0]) {
            CMaterialShader* b = FirstBlock(typeIndex, preset);
            // "$wood/b.tga" becomes "bmp/mtl/wood/b.tga"; without "$" the text is appended to the
            // preset's folder. This undoes MakePresetTexturePath.
            mapName =
                text[0] == '$' ? std::string(kPresetFolder) + (text + 1) : std::string(Or(b->folder.c_str())) + text;
            // Checked on the joined name and before any material is touched, so a refusal leaves
            // the whole group unchanged. Empty text skips this and clears the map.
            if (!CheckDataName(mapName.c_str()))
                return -1;
        }
    }
    std::vector<CMaterial*> list = Sharing(typeIndex, preset);
    for (CMaterial* m : list) {
        Render::CMatParam* q = m->shaderData->GetParam(param);
        // The type was established on the first block only; the casts and the raw copy below
        // depend on this one matching.
        if (!q || q->GetType() != type)
            continue;
        if (type == Render::MATPARAM_STRING) {
            static_cast<Render::CMatParamString*>(q)->SetText(static_cast<const char*>(value));
        } else if (type == Render::MATPARAM_MAPAMAT) {
            CMapaMat& map = static_cast<Render::CMatParamMapaMat*>(q)->map;
            // The old texture is let go before the name is replaced; a new one is loaded only if
            // there is a name, at the quality class of each material.
            map.Unload();
            map.state = 0;
            map.name = mapName.empty() ? nullptr : mapName.c_str();
            if (!mapName.empty())
                map.Load(nullptr, 0, m->qualityClass);
        } else {
            std::memcpy(q->GetData(), value, size_t(size));
        }
        q->changed = 1;
    }
    return preset + 1;
}

bool MakePresetTexturePath(int typeIndex, int preset, const char* texturePath, char* buffer, int size) {
    CMaterialShader* b = FirstBlock(typeIndex, preset);
    if (!b || !texturePath || !buffer || size <= 0)
        return false;
    const std::string path = FullPath(texturePath, false);
    const std::string folder = FullPath(b->folder.c_str(), true);
    const std::string presets = FullPath(kPresetFolder, true);
    int n;
    // The preset's own folder is tried first, since a folder below "bmp/mtl/" matches both
    // prefixes. For folder "bmp/mtl/stone/", "bmp/mtl/stone/a.tga" gives "a.tga" and
    // "bmp/mtl/wood/b.tga" gives "$wood/b.tga".
    if (b->folder.c_str() && b->folder.c_str()[0] && HasPrefixNoCase(path, folder))
        n = std::snprintf(buffer, size_t(size), "%s", path.c_str() + folder.size());
    else if (HasPrefixNoCase(path, presets))
        n = std::snprintf(buffer, size_t(size), "$%s", path.c_str() + presets.size());
    else
        return false;
    // A cut path would name another file.
    return n >= 0 && n < size;
}
