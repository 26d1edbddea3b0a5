// Cache lookup over the data files and the in-process cache build.
#include "Engine3d/Engine/TextureCache.h"

#include "Engine3d/Render/DdsReadSettings.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/PackSettings.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/DxtCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Extra cache name templates in search order, kept as given; FindCachedTexture converts them at
// each lookup and skips empty slots.
std::string g_templates[4];

// The name check runs first, so a refused name never reaches the file layer.
bool Exists(const char* name) {
    return IsAcceptableTextureName(name) && DataFileExists(name);
}

// Every out buffer passed here must hold PATH_TEXT_SIZE bytes; longer text is cut, not refused.
void Copy(char* out, const char* s) {
    snprintf(out, PATH_TEXT_SIZE, "%s", s);
}

// The value of the first "Path" line of a redirection file, sections aside.
bool ReadRedirection(const char* ddr, char* value) {
    void* data = nullptr;
    uint32_t size = 0;
    if (!LoadFileToMemory(ddr, &data, &size, 1))
        return false;
    char* text = static_cast<char*>(data);
    // Writes one byte past the file's data, so the buffer must hold size + 1 bytes. strtok below
    // needs the terminator and overwrites the line ends in place.
    text[size] = 0;
    bool found = false;
    for (char* line = strtok(text, "\r\n"); line && !found; line = strtok(nullptr, "\r\n")) {
        while (*line == ' ' || *line == '\t')
            ++line;
        if (strncasecmp(line, "Path", 4) != 0)
            continue;
        // Whatever follows the four letters must be blanks and then '=', so a line such as
        // "Pathname = x" is passed over.
        char* p = line + 4;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != '=')
            continue;
        ++p;
        while (*p == ' ' || *p == '\t' || *p == '"')
            ++p;
        // The value ends at a closing quote or a ';' comment, and blanks before that are trimmed:
        // both Path = "a/b.tga" and Path = a/b.tga ; note give a/b.tga.
        size_t n = strcspn(p, "\";");
        while (n && (p[n - 1] == ' ' || p[n - 1] == '\t'))
            --n;
        if (n >= PATH_TEXT_SIZE)
            break;
        memcpy(value, p, n);
        value[n] = 0;
        // An empty value does not count as found, so the search goes on to a later Path line. An
        // overlong one ends the search with value untouched.
        found = n > 0;
    }
    MemFree(data);
    return found;
}

// Where a data name lies on disk (the loose-file form the readers use).
std::string FullPath(const char* dataPath) {
    char prefixed[PATH_TEXT_SIZE * 2], disk[PATH_TEXT_SIZE * 2];
    snprintf(prefixed, sizeof(prefixed), "%s%s", GetPathInPackFile(), dataPath);
    // Without a resolved disk path the prefixed name itself is returned, so callers get a usable
    // string either way.
    if (!ResolveDiskPath(prefixed, disk, sizeof(disk)))
        return prefixed;
    return disk;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may fail to reach the disk until the close, so its result counts too. fclose
    // stands first in the condition so that the file is closed even after a short write.
    ok = fclose(f) == 0 && ok;
    return ok;
}

} // namespace

// Turns a configured template into the '&' form ExpandFileNameTemplate takes. Text without '<' is
// just an extension: "dds" becomes "&u&d&n.dds". Otherwise each '<' before a letter becomes '&':
// "<U<Dddx/<N.dds" gives "&U&Dddx/&N.dds". Ampersands already in the text are doubled.
void ConvertNameTemplate(const char* text, char* out, int outSize) {
    std::string r;
    bool angled = strchr(text, '<') != nullptr;
    if (!angled)
        r = "&u&d&n.";
    for (const char* p = text; *p; ++p) {
        if (*p == '&')
            r += "&&";
        else if (angled && *p == '<' && isalpha((unsigned char)p[1]))
            r += '&', r += *++p;
        else
            r += *p;
    }
    snprintf(out, size_t(outSize), "%s", r.c_str());
}

// Replaces all four slots; a null array or a null entry empties the slots concerned.
void SetTextureNameTemplates(const char* const templates[4]) {
    for (int i = 0; i < 4; ++i)
        g_templates[i] = templates && templates[i] ? templates[i] : "";
}

void LoadEngineTexturePaths(const char* iniPath) {
    CIniFile ini;
    ini.Load(iniPath, nullptr, true);
    for (int i = 0; i < 4; ++i) {
        char key[16], value[PATH_TEXT_SIZE] = "";
        snprintf(key, sizeof(key), "extens%d", i + 1);
        // Keys extens1 to extens4 fill slots 0 to 3. A missing key yields an empty template, so a
        // reload also clears what was set before.
        ini.GetStringCopy("texturas", key, value, sizeof(value), "");
        g_templates[i] = value;
    }
}

// Expands the template for path and tests the result. With opacity the ".alpha" sibling is tried
// first: tex/wall.tga with "&U&Dddu/&N.dds" tries tex/ddu/wall.alpha.dds, then tex/ddu/wall.dds.
// True therefore does not prove that the alpha variant was found; out is written only on success.
bool ProbeTextureTemplate(const char* templ, const char* path, bool withOpacity, char* out) {
    char name[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(name, path, templ);
    if (withOpacity) {
        char alpha[PATH_TEXT_SIZE];
        ExpandFileNameTemplate(alpha, name, "&U&D&N.alpha&E");
        if (Exists(alpha)) {
            Copy(out, alpha);
            return true;
        }
    }
    if (Exists(name)) {
        Copy(out, name);
        return true;
    }
    return false;
}

// Search order decides which copy wins: the ddu folder, then the numbered and plain copies in dds,
// then the configured templates. out is left alone when nothing is found.
bool FindCachedTexture(const char* path, bool withOpacity, uint32_t classFlags, char* out) {
    if (!IsAcceptableTextureName(path))
        return false;
    if (ProbeTextureTemplate("&U&Dddu/&N.dds", path, withOpacity, out))
        return true;
    const DdsReadVars& v = GetDdsReadVars();
    int n = v.DDS_UseTextures + v.DDS_IncDefault;
    // Each class replaces n rather than adding to it, so with several flags set sky beats level
    // and level beats model.
    if (classFlags & TEXCLASS_MODEL)
        n = v.DDS_UseTextures + v.DDS_IncModel;
    if (classFlags & TEXCLASS_LEVEL)
        n = v.DDS_UseTextures + v.DDS_IncLevel;
    if (classFlags & TEXCLASS_SKY)
        n = v.DDS_UseTextures + v.DDS_IncSky;
    // A negative n skips the dds folder altogether. With n = 2 the order is .dds2, .dds1, .dds;
    // with n = 0 only .dds is tried. The cap of 9 keeps the suffix to one digit.
    if (n >= 0) {
        for (int d = std::min(n, 9); d >= 1; --d) {
            char templ[32];
            snprintf(templ, sizeof(templ), "&U&Ddds/&N.dds%d", d);
            if (ProbeTextureTemplate(templ, path, withOpacity, out))
                return true;
        }
        if (ProbeTextureTemplate("&U&Ddds/&N.dds", path, withOpacity, out))
            return true;
    }
    for (const std::string& t : g_templates) {
        if (t.empty())
            continue;
        char templ[PATH_TEXT_SIZE];
        ConvertNameTemplate(t.c_str(), templ, sizeof(templ));
        if (ProbeTextureTemplate(templ, path, withOpacity, out))
            return true;
    }
    return false;
}

// Returns 1 when a copy is found, 0 when there is none, and -1 when a .ddr redirection exists but
// its target has no cached copy. referred, if given, is empty unless a redirection was met.
int FindCompressedTexture(const char* path, bool withOpacity, uint32_t classFlags, char* out, char* referred) {
    char ddr[PATH_TEXT_SIZE], target[PATH_TEXT_SIZE];
    if (referred)
        *referred = 0;
    if (!IsAcceptableTextureName(path))
        return 0;
    ExpandFileNameTemplate(ddr, path, "&U&Dddr/&N.ddr");
    if (Exists(ddr)) {
        char value[PATH_TEXT_SIZE] = "";
        ReadRedirection(ddr, value);
        CombinePath(target, value, path);
        if (referred)
            Copy(referred, target);
        // The target goes straight to the cache lookup, so a redirection of the target itself is
        // not followed.
        return FindCachedTexture(target, withOpacity, classFlags, out) ? 1 : -1;
    }
    return FindCachedTexture(path, withOpacity, classFlags, out) ? 1 : 0;
}

// Tries the cached copy, the name itself, its bmp subfolder and last the placeholder. On failure
// out still holds the slot name. out must not overlap slotName, which is copied into it first.
bool ResolveTextureFile(const char* slotName, bool useCache, bool withOpacity, uint32_t classFlags, char* out) {
    Copy(out, slotName ? slotName : "");
    if (!slotName || !*slotName || !IsAcceptableTextureName(slotName)) {
        DebugPrintf("WARN: Texture not found: '%s'\n", slotName ? slotName : "");
        return false;
    }
    char name[PATH_TEXT_SIZE];
    Copy(name, slotName);
    if (useCache) {
        char found[PATH_TEXT_SIZE], target[PATH_TEXT_SIZE];
        int r = FindCompressedTexture(slotName, withOpacity, classFlags, found, target);
        // A broken redirection is final: the original file is not tried, even if it exists.
        if (r < 0) {
            DebugPrintf("WARN: Referred texture not found: '%s'\n", target);
            return false;
        }
        if (r > 0)
            Copy(name, found);
    }
    if (!Exists(name)) {
        char found[PATH_TEXT_SIZE];
        if (ProbeTextureTemplate("&U&Dbmp/&N&E", name, withOpacity, found)) {
            Copy(name, found);
        } else {
            const char* placeholder = "2D/Unknown/dds/Unknown.alpha.dds";
            const char* r = useCache && (classFlags & TEXCLASS_PLACEHOLDER) ? CheckPackFile(name, placeholder) : name;
            // Getting the same name back, by pointer or by text, means that no placeholder took
            // its place.
            if (r == name || strcmp(r, name) == 0) {
                DebugPrintf("WARN: Texture not found: '%s'\n", name);
                return false;
            }
            Copy(name, r);
        }
    }
    Copy(out, name);
    return true;
}

// Builds a numbered temporary name in the texture's _dds folder: tex/wall.tga with suffix "%d.dds"
// and number 2 gives tex/_dds/_dds_tmp2.dds. The conversion in the suffix must take an int.
void CacheTempPath(char* out, const CTextura* texture, const char* suffixFormat, int number) {
    char templ[PATH_TEXT_SIZE], formatted[PATH_TEXT_SIZE];
    snprintf(templ, sizeof(templ), "%s%s%s", "&U&D", "_dds/_dds_tmp", suffixFormat);
    ExpandFileNameTemplate(formatted, texture->fileName, templ);
    std::string f = formatted;
    char result[PATH_TEXT_SIZE];
    // The suffix holds the number's one conversion; the rest is literal.
    size_t pos = f.find('%');
    if (pos != std::string::npos) {
        // Only the part from '%' on is used as a format; the path before it is copied as text.
        std::string head = f.substr(0, pos), tail = f.substr(pos);
        char num[64];
        snprintf(num, sizeof(num), tail.c_str(), number);
        snprintf(result, sizeof(result), "%s%s", head.c_str(), num);
    } else {
        snprintf(result, sizeof(result), "%s", f.c_str());
    }
    Copy(out, result);
}

// Returns rename's result, 0 on success. The temporary name is the same for every texture in a
// folder, so each written copy must be renamed before the next is written.
int CacheRenameResult(const CTextura* texture, const char* opacityName, const char* extension) {
    char from[PATH_TEXT_SIZE], templ[PATH_TEXT_SIZE], to[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(from, texture->fileName, "&U&D_dds/_dds_tmp.dds");
    snprintf(templ, sizeof(templ), "&U&D_dds/&N%s.%s", opacityName && *opacityName ? ".alpha" : "", extension);
    ExpandFileNameTemplate(to, texture->fileName, templ);
    // rename replaces an older built copy in one step.
    return rename(FullPath(from).c_str(), FullPath(to).c_str());
}

// Returns 0 whether or not anything was written; failed writes and renames show only in the log.
int BuildCompressedTexture(CTextura* t, const CImageRGBA* image, int level) {
    const TextureVars& v = GetTextureVars();
    if (!t || !image || !image->GetPixels())
        return 0;
    if ((t->bump && !v.BumpDDS) || !(t->flags & TEX_CACHE) || (t->flags & (TEX_NO_MIPMAPS_24BIT | TEX_NO_CACHE)))
        return 0;
    char folder[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(folder, t->fileName, "&U&D_dds");
    // The _dds folder is never created here, so its presence beside the texture is what enables
    // the build.
    if (FileAccessLocal(FullPath(folder).c_str(), 0) != 0)
        return 0;
    D3DFORMAT format = t->hasAlpha ? (v.SaveDXT5 ? D3DFMT_DXT5 : D3DFMT_DXT3) : D3DFMT_DXT1;
    int w = image->GetWidth(), h = image->GetHeight();
    std::vector<std::vector<uint8_t>> levels;
    int topW = w, topH = h;
    for (int n = level;; ++n) {
        CImageRGBA work;
        if (!work.Resize(w, h))
            return 0;
        // Each level is scaled from the full source image, not from the level above; all but the
        // first are then sharpened.
        work.CopyFrom(*image, 15);
        if (n > level)
            work.Sharpen();
        if (t->bump) {
            uint8_t* p = work.GetPixels();
            for (int i = 0; i < w * h; ++i, p += 4) {
                // Shifts red and green down by 64 and limits them to 0..120: 30 becomes 0, 100
                // becomes 36, 200 becomes 120. Blue then repeats red and alpha is cleared.
                int r = std::clamp(p[0] - 64, 0, 120), g = std::clamp(p[1] - 64, 0, 120);
                p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = 0;
            }
        }
        std::vector<uint8_t> blocks(DxtLevelBytes(format, uint32_t(w), uint32_t(h)));
        EncodeDxtLevel(format, uint32_t(w), uint32_t(h), work.GetPixels(), blocks.data());
        levels.push_back(std::move(blocks));
        if (!t->wantsMipmaps || (w == 1 && h == 1))
            break;
        // Halves round down but stop at 1, so a 4x1 image gives 4x1, 2x1, 1x1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    char tmp[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(tmp, t->fileName, "&U&D_dds/_dds_tmp.dds");
    // Writes the levels from first on as a file of their own, with the top size shifted to match.
    // Going through the temporary file keeps a partly written copy from ever bearing the final
    // name.
    auto writeChain = [&](size_t first, const char* extension) {
        std::vector<std::vector<uint8_t>> chain(levels.begin() + long(first), levels.end());
        std::vector<uint8_t> file;
        if (!WriteDds(&file, format, uint32_t(std::max(1, topW >> first)), uint32_t(std::max(1, topH >> first)),
                      chain) ||
            !CheckDataName(tmp) || !WriteWholeFile(FullPath(tmp), file)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : cache copy of '%s' not written\n", t->fileName);
            return false;
        }
        if (CacheRenameResult(t, t->opacityName, extension) != 0) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : cache copy of '%s' not moved to its name\n", t->fileName);
            remove(FullPath(tmp).c_str());
            return false;
        }
        return true;
    };
    if (!writeChain(0, "dds"))
        return 0;
    int last = level + int(levels.size()) - 1;
    size_t first = 0;
    // Adds up to BuildDDS - 1 smaller copies, each dropping one more top level. With level 0,
    // BuildDDS 3 and a full chain, a 1024 texture (last = 10) gets dds1 at 512 and dds2 at 256; a
    // 256 texture (last = 8) gets none.
    for (int k = v.BuildDDS; k > 1 && last > 8;) {
        --last;
        --k;
        ++first;
        char ext[16];
        snprintf(ext, sizeof(ext), "dds%d", v.BuildDDS - k);
        // A failure ends the series but leaves the copies already renamed in place.
        if (!writeChain(first, ext))
            break;
    }
    return 0;
}

void BuildCompressedCubeMap(const char* path, const CImageRGBA*, bool, bool, bool) {
    DebugPrintf("Cube map '%s' not built: cube maps are not built on this platform\n", path ? path : "");
}
