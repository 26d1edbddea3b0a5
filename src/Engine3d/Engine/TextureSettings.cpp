// The texture manager's configuration variables, over its own storage.
// MaxMipCount keeps the render settings' storage, which the video-card
// presets write, and is read-only for everyone else.
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"

// Binds named settings to the fields of one shared TextureVars, so that code reading the struct
// sees the values set by name. The struct is a function-local static, built on the first call, so
// static initialisers can use it whatever order they run in.
TextureVars& GetTextureVars() {
    static TextureVars vars;
    return vars;
}

int TextureMaxMipCount() {
    return GetRenderVars().MaxMipCount;
}

namespace {

// Must stay above the registrations: initialisers within a file run from top to bottom, and each
// one takes an address through T.
TextureVars& T = GetTextureVars();
// The field name is also the setting's name: BumpDDS yields the object BumpDDSGvar, the string
// "BumpDDS" and the address of T.BumpDDS.
#define TEXTURE_INT(name, flags, text) cIGvar name##Gvar(#name, &T.name, flags, text)
TEXTURE_INT(BuildDDS, 0, "Build DDS Textures (0/1)\n");
TEXTURE_INT(BumpMipmap, 0, "Allow mipmapping for bump textures (0/1)");
TEXTURE_INT(DUDVMipmap, 0, "Allow mipmapping for DUDV textures (0/1)");
TEXTURE_INT(TextureLOD, GV_PRG_CFG, "Most detailed mipmap level used (0=disable)");
TEXTURE_INT(MipmapFade, 0, "Fadeout each mipmap level (0/1)");
TEXTURE_INT(MipmapColor, 0, "Colorize each mipmap level (0/1)");
TEXTURE_INT(MipAutogen, 0, "Use autogen mipmap feature (bmp) (0/1)");
TEXTURE_INT(CachedTex, 0, "Max. cached textures");
TEXTURE_INT(BumpDDS, 0, "Allow compression of bump textures (0/1)");
TEXTURE_INT(SaveDXT5, 0, "Save DXT5 textures (0/1)");
TEXTURE_INT(NormalDXT, 0, "Use DXT5 for normal map textures (0/1)");
TEXTURE_INT(R_Tex_Count, 0, "Texture counter");
TEXTURE_INT(TexFakeLoad, 0, "Texture fake Load");
#undef TEXTURE_INT
cIGvar MaxMipCountGvar("MaxMipCount", &GetRenderVars().MaxMipCount, &GetRenderVarDefaults().MaxMipCount, GV_READONLY,
                       "Maximum mip count to load");

} // namespace
