// The compressed-texture cache: where DDS copies of a texture lie beside
// it, in which order a name is looked up among them, and their build.
//
// For a source D/N.E the lookup reads D/ddu/N.dds, the quality-level copies
// D/dds/N.dds<digit> and D/dds/N.dds, the name templates of the engine
// settings, a redirection D/ddr/N.ddr and the fall-back D/bmp/N.E. With an
// opacity map each probe tries the ".alpha" name first. The build runs in
// process: our block encoder and DDS writer make D/_dds/N[.alpha].dds (the
// whole chain) and the reduced copies .dds1, .dds2 …, each written under a
// temporary name and renamed over any older copy. No program is started.
// Names that climb out of the data folder are refused.
#pragma once

#include "Engine3d/Engine/Texture.h"

#include <cstdint>

enum {
    TEXCLASS_MODEL = 1,
    TEXCLASS_LEVEL = 2,
    TEXCLASS_SKY = 4,
    TEXCLASS_PLACEHOLDER = 8,
};

// out has room for 260 characters; false when nothing was found.
bool ProbeTextureTemplate(const char* templ, const char* path, bool withOpacity, char* out);
bool FindCachedTexture(const char* path, bool withOpacity, uint32_t classFlags, char* out);
// The compressed copy of a texture, following its redirection file when
// there is one: 1 found (out filled), 0 nothing, -1 a redirection whose
// texture is missing (referred, when given, then holds the name it points to).
// out and referred have room for 260 characters.
int FindCompressedTexture(const char* path, bool withOpacity, uint32_t classFlags, char* out, char* referred);
// The name a material texture slot loads; false when the slot is missing
// (out then holds the slot name). Logs "WARN: Texture not found: '%s'\n".
bool ResolveTextureFile(const char* slotName, bool useCache, bool withOpacity, uint32_t classFlags, char* out);

// The alternative name templates ("extens1".."extens4" of the engine
// settings' section "texturas"), as written there; empty entries are skipped.
void SetTextureNameTemplates(const char* const templates[4]);
// Reads them from the engine settings file (section "texturas").
void LoadEngineTexturePaths(const char* iniPath);
// "<n" style entry -> file-name template.
void ConvertNameTemplate(const char* text, char* out, int outSize);

// "&U&D_dds/_dds_tmp" + suffix (formatted with the number) against the
// texture's name; '/' is kept.
void CacheTempPath(char* out, const CTextura* texture, const char* suffixFormat, int number);
// Moves D/_dds/_dds_tmp.dds to D/_dds/N[.alpha].<extension>, replacing an
// older copy; 0 on success.
int CacheRenameResult(const CTextura* texture, const char* opacityName, const char* extension);
int BuildCompressedTexture(CTextura* texture, const CImageRGBA* image, int level);
void BuildCompressedCubeMap(const char* path, const CImageRGBA* image, bool withMipmaps, bool withAlpha,
                            bool compressed);
