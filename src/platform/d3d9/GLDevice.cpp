// The OpenGL backend: context, Direct3D object and device.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/d3d9/GLDevice.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/d3d9/D3DX.h"
#include "platform/d3d9/DeviceCommon.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/RecordingDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#define GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX 0x9047
#define GL_TEXTURE_FREE_MEMORY_ATI 0x87FC

namespace {

// The write masks of render targets 1 to 3.
constexpr uint32_t kColorWriteEnable1 = 190;

// Context -------------------------------------------------------------------

struct GLContext {
    // Set by the first context that starts and not cleared afterwards; CreateGLDirect3D returns
    // null until then.
    bool started = false;
    // Decides where depth is converted: with it the device constructor switches GL to a 0 to 1
    // clip range, without it CompileVertexShader rescales z. Both must see the same value, or
    // depth is converted twice or not at all.
    bool clipControl = false;
    bool s3tc = false;
    bool software = false;
    // StartSdl sets the window and its context together and then destroys the EGL pair, so after
    // it only one context is alive.
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string description;
    D3DADAPTER_IDENTIFIER9 identifier;
    // 256 MB, which stands until a driver reports a figure of its own; devices and adapters are
    // given this number.
    uint32_t textureMemory = 256u << 20;
    // 0 means that no context is known to be current, and MakeCurrent then binds one again.
    int current = 0; // 1 the EGL context, 2 the SDL one
};
// One context for the whole process. Devices and Direct3D objects use it without owning it, so it
// outlives each of them.
GLContext g_gl;

// A core profile has no single extension string, so the names are fetched one by one and compared
// whole. A context must be current.
bool HasExtension(const char* name) {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (e && std::strcmp(e, name) == 0)
            return true;
    }
    return false;
}

// Mesa's software rasterizer hands its tiles out from one queue to one thread
// per core. When the scheduler stacks two of them on one core, the other core
// idles until one is moved: a frame 12 ms longer in one of five on two cores.
// One thread more than the cores keeps every core fed. Set before the driver
// starts, which reads it once; a player's own count stands.
void ChooseSoftwareRasterizerThreads(int cores) {
    // With one core there is no second one to run dry, so the driver's own choice stands. Four
    // cores give "5"; the final 0 keeps a value already in the environment.
    if (cores >= 2)
        setenv("LP_NUM_THREADS", std::to_string(cores + 1).c_str(), 0);
}

// Starts a 3.3 core context that needs no window. g_gl is written only after every step has
// worked, so a failed start leaves the previous state in force.
bool StartEgl() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return false;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return false;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // Without a matching config a null one is passed, which works where the driver allows contexts
    // without a config. No surface is needed because the device draws into framebuffer objects.
    EGLContext context = eglCreateContext(display, count ? config : EGLConfig(nullptr), EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    g_gl.display = display;
    g_gl.context = context;
    g_gl.current = 1;
    return true;
}

// The attributes affect only contexts created after them, so they are set first.
// SDL_GL_MakeCurrent reports success as 0, the opposite of eglMakeCurrent.
bool StartSdl(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return false;
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        return false;
    }
    g_gl.window = window;
    g_gl.sdlContext = context;
    g_gl.current = 2;
    // The probe's offscreen context holds no object by now (its device was
    // released), and the window's serves from here on.
    if (g_gl.context != EGL_NO_CONTEXT) {
        // By now the SDL context is current, so the EGL one is no longer in use when it is
        // destroyed.
        eglDestroyContext(g_gl.display, g_gl.context);
        eglTerminate(g_gl.display);
        g_gl.context = EGL_NO_CONTEXT;
        g_gl.display = EGL_NO_DISPLAY;
    }
    return true;
}

// Only this layer makes contexts current, so it remembers which one is;
// asking EGL every call costs a system call per draw.
void MakeCurrent() {
    // The window's context wins whenever there is one. If binding fails, the remembered value
    // stays as it was and the next call tries again.
    bool sdl = g_gl.sdlContext != nullptr;
    if (g_gl.current == (sdl ? 2 : 1))
        return;
    if (sdl && SDL_GL_MakeCurrent(g_gl.window, g_gl.sdlContext) == 0)
        g_gl.current = 2;
    else if (!sdl && g_gl.context != EGL_NO_CONTEXT &&
             eglMakeCurrent(g_gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_gl.context))
        g_gl.current = 1;
}

// Must run with the new context current, and again after a change of context, since these facts
// belong to the driver behind it. The texture memory is replaced only when a figure is found.
void ReadContextFacts() {
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A null string would be undefined behaviour in the std::string built below, so it becomes an
    // empty one.
    vendor = vendor ? vendor : "";
    renderer = renderer ? renderer : "";
    version = version ? version : "";
    g_gl.description = std::string(vendor) + " | " + renderer + " | " + version;
    GLint major = 3, minor = 3;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Clip control is core from OpenGL 4.5 on; older contexts may still offer it as an extension.
    g_gl.clipControl = major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control");
    g_gl.s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
    std::string r = renderer;
    g_gl.software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                    r.find("swrast") != std::string::npos;

    D3DADAPTER_IDENTIFIER9& id = g_gl.identifier;
    id = D3DADAPTER_IDENTIFIER9{};
    std::snprintf(id.Driver, sizeof(id.Driver), "%s", version);
    std::snprintf(id.Description, sizeof(id.Description), "%s", renderer);
    std::snprintf(id.DeviceName, sizeof(id.DeviceName), "%s", g_gl.window ? "SDL" : "EGL");
    // The tests run in order and the first match wins; without a match the vendor number stays as
    // the reset above left it.
    std::string v = vendor;
    if (v.find("NVIDIA") != std::string::npos)
        id.VendorId = 0x10DE;
    else if (v.find("AMD") != std::string::npos || v.find("ATI") != std::string::npos ||
             r.find("Radeon") != std::string::npos)
        id.VendorId = 0x1002;
    else if (v.find("Intel") != std::string::npos || r.find("Intel") != std::string::npos)
        id.VendorId = 0x8086;
    // Errors left by earlier calls are drained here, and those of the memory queries after them,
    // so neither is blamed on a later call.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint kb = 0;
    if (HasExtension("GL_NVX_gpu_memory_info"))
        glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kb);
    else if (HasExtension("GL_ATI_meminfo")) {
        // This query writes four integers, so the array must hold four even though only the first,
        // the total free memory in KB, is used.
        GLint info[4] = {};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, info);
        kb = info[0];
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    id.DedicatedVideoMemory = uint64_t(kb > 0 ? kb : 0) * 1024;
    // The capped value fits 32 bits: 8 GB is 8589934592 bytes and becomes 0xFFF00000, just under 4
    // GB, where a plain cast would give 0.
    if (kb > 0)
        g_gl.textureMemory = uint32_t(std::min<uint64_t>(id.DedicatedVideoMemory, 0xFFF00000u));
}

// Conversions -----------------------------------------------------------

GLenum CompareFunc(uint32_t f) {
    static const GLenum map[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? map[f] : GL_ALWAYS;
}

// Factors not listed, the plain ONE among them, come out as GL_ONE.
GLenum BlendFactor(uint32_t b) {
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendOp(uint32_t op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The names cross over: GL_INCR and GL_DECR clamp and so serve Direct3D's saturating operations 4
// and 5, while its plain increment and decrement, 7 and 8, are the WRAP forms.
GLenum StencilOp(uint32_t op) {
    static const GLenum map[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? map[op] : GL_KEEP;
}

GLenum AddressMode(uint32_t a) {
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// How a Direct3D format is stored and uploaded. The swizzle makes a sampled texel return the
// channels Direct3D would return where GL's storage arranges them differently.
struct TexFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
    GLint swizzle[4];
    bool compressed;
    // Uploaded as RGBA8 after our own conversion (formats OpenGL lacks, and
    // DXT where the driver has no S3TC).
    bool expand = false;
};

// Forces DXT through our own decoder even when the driver could take the blocks.
bool g_decodeCompressed = false;

bool DriverTakesDxt() {
    return g_gl.s3tc && !g_decodeCompressed;
}

// The one table from Direct3D formats to GL, used for creation, upload, read-back and
// CheckDeviceFormat. False means there is no colour mapping, which includes the depth formats;
// *out is then left alone.
bool TextureFormat(D3DFORMAT f, TexFormat* out) {
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    auto set = [&](GLenum i, GLenum fo, GLenum t, GLint r, GLint g, GLint b, GLint a, bool c = false) {
        *out = TexFormat{i, fo, t, {r, g, b, a}, c, false};
        return true;
    };
    // These formats are described as the RGBA8 they become. Code that uploads the raw bytes must
    // therefore test expand first.
    auto expanded = [&]() {
        *out = TexFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false, true};
        return true;
    };
    switch (f) {
    case D3DFMT_A8R8G8B8:
        // A 32-bit ARGB value lies in little-endian memory as B, G, R, A, hence GL_BGRA.
        return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba[0], rgba[1], rgba[2], rgba[3]);
    case D3DFMT_X8R8G8B8:
        // The X byte holds no promised value, so alpha is read as the constant 1 in place of the
        // stored byte.
        return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_R5G6B5:
        return set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A1R5G5B5:
        // The REV types put the first component in the lowest bits; with GL_BGRA that makes blue
        // lowest and alpha the top bit, as in A1R5G5B5.
        return set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X1R5G5B5:
        return set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A4R4G4B4:
        return set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgba[0], rgba[1], rgba[2], rgba[3]);
    case D3DFMT_X4R4G4B4:
        return set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A8L8:
        // The bytes are luminance, then alpha: red feeds all three colours and green the alpha.
        return set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_GREEN);
    case D3DFMT_V8U8:
        return set(GL_RG8_SNORM, GL_RG, GL_BYTE, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case D3DFMT_Q8W8V8U8:
        return set(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, rgba[0], rgba[1], rgba[2], rgba[3]);
    case D3DFMT_X8L8V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_P8:
        return expanded();
    case D3DFMT_L8:
        return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
    case D3DFMT_A8:
        return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    case D3DFMT_R32F:
        // Channels that a float format lacks read as 1, as Direct3D 9 gives them; GL would return
        // 0 for green and blue.
        return set(GL_R32F, GL_RED, GL_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
    case D3DFMT_G32R32F:
        return set(GL_RG32F, GL_RG, GL_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case D3DFMT_A16B16G16R16F:
        return set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, rgba[0], rgba[1], rgba[2], rgba[3]);
    case D3DFMT_A32B32G32R32F:
        return set(GL_RGBA32F, GL_RGBA, GL_FLOAT, rgba[0], rgba[1], rgba[2], rgba[3]);
    case D3DFMT_DXT1:
        // DXT stays available without driver support, at the cost of memory: DXT1 takes half a
        // byte a texel and its RGBA8 form four.
        if (!DriverTakesDxt())
            return expanded();
        return set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, rgba[0], rgba[1], rgba[2], rgba[3], true);
    case D3DFMT_DXT3:
        if (!DriverTakesDxt())
            return expanded();
        return set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, rgba[0], rgba[1], rgba[2], rgba[3], true);
    case D3DFMT_DXT5:
        if (!DriverTakesDxt())
            return expanded();
        return set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, rgba[0], rgba[1], rgba[2], rgba[3], true);
    default:
        return false;
    }
}

// Formats not listed get 24 bits of depth with stencil, so a format for which FormatHasStencil is
// true has a stencil part to attach.
GLenum DepthFormat(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_D16:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D32:
        return GL_DEPTH_COMPONENT32F;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    default:
        return GL_DEPTH24_STENCIL8;
    }
}

struct AttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// False makes ApplyAttributes skip the element. The float types are numbered from 0, so their
// component count is the type plus one.
bool AttributeFormat(uint8_t t, AttribFormat* out) {
    switch (t) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
        *out = AttribFormat{GLint(t) + 1, GL_FLOAT, GL_FALSE};
        return true;
    // GL_BGRA as the size reads the bytes B, G, R, A into r, g, b, a; GL accepts it only for
    // normalized data.
    case D3DDECLTYPE_D3DCOLOR:
        *out = AttribFormat{GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        return true;
    case D3DDECLTYPE_UBYTE4:
        *out = AttribFormat{4, GL_UNSIGNED_BYTE, GL_FALSE};
        return true;
    case D3DDECLTYPE_UBYTE4N:
        *out = AttribFormat{4, GL_UNSIGNED_BYTE, GL_TRUE};
        return true;
    case D3DDECLTYPE_SHORT2:
        *out = AttribFormat{2, GL_SHORT, GL_FALSE};
        return true;
    case D3DDECLTYPE_SHORT4:
        *out = AttribFormat{4, GL_SHORT, GL_FALSE};
        return true;
    case D3DDECLTYPE_SHORT2N:
        *out = AttribFormat{2, GL_SHORT, GL_TRUE};
        return true;
    case D3DDECLTYPE_SHORT4N:
        *out = AttribFormat{4, GL_SHORT, GL_TRUE};
        return true;
    case D3DDECLTYPE_FLOAT16_2:
        *out = AttribFormat{2, GL_HALF_FLOAT, GL_FALSE};
        return true;
    case D3DDECLTYPE_FLOAT16_4:
        *out = AttribFormat{4, GL_HALF_FLOAT, GL_FALSE};
        return true;
    default:
        return false;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Returns 0 on failure, after logging the compiler's message and deleting the shader, so the
// caller has nothing to release.
GLuint CompileStage(GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : shader does not compile: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The device ------------------------------------------------------------

struct LinkedProgram {
    // The two shader names are the key Program searches by; the linked program is the result.
    GLuint vs = 0, ps = 0, program = 0;
    // One entry for each constant of the shader, in the same order; -1 marks a constant the linker
    // dropped, which ApplyConstants passes over.
    std::vector<GLint> vsLocations;
    std::vector<GLint> psLocations;
    GLint posFix = -1, alphaFunc = -1, alphaRef = -1;
    // Uniform values live in the program object, so each program remembers which constants it was
    // last sent. A program unused for a while catches up on its next draw.
    uint32_t vsGeneration = 0, psGeneration = 0;
    // The cached values start where no real value can be: a viewport never gives 0 here, and -1 is
    // neither a compare function nor a reference. The first use therefore sends them.
    float posFixValue[2] = {0, 0};
    int alphaFuncValue = -1;
    float alphaRefValue = -1;
};

// Identifies a set of attachments by GL names and mip levels. Since GL may hand out a deleted name
// again, entries must go when their texture or renderbuffer does; ForgetFramebuffers sees to that.
struct FramebufferKey {
    GLuint color[4];
    GLuint colorLevel[4];
    bool colorIsTexture[4];
    GLuint depth;
    // A byte comparison works because Framebuffer clears the whole key first, so unused slots are
    // equal too.
    bool operator==(const FramebufferKey& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

// Carries the state kept by CommonDevice over to GL as late as possible. DoDraw compares the
// generation counters with the m_applied... copies and sends only the groups that differ. Code
// that changes GL state outside that path must mark the matching copy as stale, or later draws run
// with the wrong state.
class GLDeviceImpl final : public CommonDevice {
public:
    GLDeviceImpl(bool extended, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps)
        : CommonDevice(extended, params, caps, g_gl.textureMemory) {
        // The GL calls that follow, here and in the other entry points, need the context to be
        // current.
        MakeCurrent();
        glGenVertexArrays(1, &m_vao);
        // A core profile draws only with a vertex array bound. This one stays bound, so attribute
        // settings last from draw to draw and ApplyAttributes can skip them.
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_upBuffer);
        glGenSamplers(kMaxSamplers, m_samplers);
        // Rows are tightly packed in memory. With GL's default alignment of 4, a row of three
        // 16-bit pixels would count as 8 bytes in place of 6.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glFrontFace(GL_CCW);
        // Direct3D clip space has z from 0 to 1 and GL's default is -1 to 1; this call adopts the
        // Direct3D range.
        if (g_gl.clipControl)
            glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        GLint timerBits = 0;
        // A context may report 0 bits for the counter, which means it has no usable timestamps.
        glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &timerBits);
        // A software renderer stamps when its binned work runs, long after
        // the pass that issued it: no use for timing passes.
        m_timestamps = timerBits > 0 && !g_gl.software;
        // From here a virtual hook such as OnSurfaceCreated reaches this class's override; during
        // the base constructor it would not.
        CreateSwapSurfaces();
        // Also gives m_boundTextures its first values, as that array has no initializer.
        InvalidateApplied();
        if (g_gl.window)
            SDL_GL_SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
    }

    // The bindings go first, while the program and framebuffer lists that OnChildDestroyed
    // searches still exist.
    ~GLDeviceImpl() override {
        MakeCurrent();
        ReleaseBindings();
        for (auto& p : m_programs)
            glDeleteProgram(p.program);
        for (auto& f : m_framebuffers)
            glDeleteFramebuffers(1, &f.second);
        if (m_keptFramebuffer) {
            glDeleteFramebuffers(1, &m_keptFramebuffer);
            glDeleteRenderbuffers(1, &m_keptColor);
        }
        glDeleteSamplers(kMaxSamplers, m_samplers);
        glDeleteBuffers(1, &m_upBuffer);
        glDeleteVertexArrays(1, &m_vao);
    }

    // To be called after each bind on unit 0 outside ApplyTextures. Otherwise the cache would
    // believe the old texture is still there and the next draw would sample the wrong one.
    void TextureUnitZeroChanged() {
        m_boundTextures[0] = ~0u;
        m_appliedTexturesGeneration = 0;
    }

    // Forgets what GL is thought to hold, so that the next draw sends it again; no GL object is
    // deleted. The code treats generation 0 and the name ~0u as values that match nothing real.
    void InvalidateApplied() {
        m_appliedStatesGeneration = m_appliedTexturesGeneration = 0;
        m_appliedStreamsGeneration = m_appliedTargetsGeneration = 0;
        m_appliedValid = false;
        m_boundProgram = nullptr;
        m_boundFramebuffer = ~0u;
        m_attribsValid = false;
        for (auto& t : m_boundTextures)
            t = ~0u;
        m_samplersValid = false;
    }

    // Resources ---------------------------------------------------------

    // A surface's storage, like a target texture's, waits for its first use:
    // a depth surface of an effect that is off, or the swap chain of the
    // start-up's probing device, never costs the driver's fill.
    void OnSurfaceCreated(SurfaceImpl& s) override {
        MakeCurrent();
        // Only the name is made here; EnsureSurfaceStorage allocates the pixels. A plain surface
        // gets no GL object at all.
        if (s.kind == SURFACE_BACKBUFFER || s.kind == SURFACE_RENDERTARGET) {
            glGenTextures(1, &s.glName);
            s.storagePending = true;
        } else if (s.kind == SURFACE_DEPTH) {
            glGenRenderbuffers(1, &s.glName);
            s.storagePending = true;
        }
    }

    // Does nothing for null or for a surface that already has storage, so callers can use it
    // freely before attaching. It binds on unit 0.
    void EnsureSurfaceStorage(SurfaceImpl* s) {
        if (!s || !s->storagePending)
            return;
        s->storagePending = false;
        const PixelStore& p = s->store;
        if (s->kind == SURFACE_DEPTH) {
            glBindRenderbuffer(GL_RENDERBUFFER, s->glName);
            glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(p.format), GLsizei(p.width), GLsizei(p.height));
            return;
        }
        // A back buffer format without a mapping falls back to A8R8G8B8, so the surface still gets
        // storage that can be drawn to.
        TexFormat tf;
        if (!TextureFormat(p.format, &tf))
            TextureFormat(D3DFMT_A8R8G8B8, &tf);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s->glName);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(tf.internal), GLsizei(p.width), GLsizei(p.height), 0, tf.format,
                     tf.type, nullptr);
        // GL expects a long mip chain by default; limiting it to level 0 makes this single level a
        // complete texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, tf.swizzle);
        TextureUnitZeroChanged();
    }

    static GLenum Target(const TextureImpl& t) {
        return t.type == D3DRTYPE_CUBETEXTURE     ? GL_TEXTURE_CUBE_MAP
               : t.type == D3DRTYPE_VOLUMETEXTURE ? GL_TEXTURE_3D
                                                  : GL_TEXTURE_2D;
    }

    // Makes the name and the fixed parameters only. A format without a mapping is logged and gets
    // no GL name, which OnTextureUnlocked and OnTextureLODChanged check for.
    void OnTextureCreated(TextureImpl& t) override {
        MakeCurrent();
        TexFormat tf;
        D3DFORMAT f = t.levels[0].format;
        if (!TextureFormat(f, &tf)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture format %u not available in OpenGL\n", unsigned(f));
            return;
        }
        const GLenum target = Target(t);
        glGenTextures(1, &t.glName);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(target, t.glName);
        TextureUnitZeroChanged();
        // The last level index is set because a chain may stop early: with 3 levels GL must not
        // look for a level 3.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(t.levelCount - 1));
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, tf.swizzle);
        // The storage waits for the first use or write: the frame makes
        // targets some settings never draw to, each a screen's worth of
        // memory the driver would fill, and a texture's fresh levels are
        // zeros its first write would send up again.
        t.storagePending = true;
    }

    void OnTextureLODChanged(TextureImpl& t) override {
        if (!t.glName)
            return;
        MakeCurrent();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(Target(t), t.glName);
        TextureUnitZeroChanged();
        // Raising the base level hides the finer levels while their storage stays in place.
        glTexParameteri(Target(t), GL_TEXTURE_BASE_LEVEL, GLint(t.lod));
    }

    void OnTexturePreLoad(TextureImpl& t) override {
        MakeCurrent();
        EnsureStorage(&t);
    }

    // Uploads every level as it is now and then clears the pending mark, so repeated calls cost
    // only a test. It binds on unit 0 and must therefore run before ApplyTextures binds the units.
    void EnsureStorage(TextureImpl* t) {
        TexFormat tf;
        if (!t || !t->storagePending || !TextureFormat(t->levels[0].format, &tf))
            return;
        t->storagePending = false;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(Target(*t), t->glName);
        TextureUnitZeroChanged();
        for (uint32_t index = 0; index < t->levels.size(); ++index)
            Upload(*t, index, tf);
    }

    // index: a store of the texture (a cube's faces one chain after the other).
    void Upload(TextureImpl& t, uint32_t index, const TexFormat& tf) {
        const PixelStore& p = t.levels[index];
        // A cube with 5 levels has store 12 at level 12 % 5 = 2 of face 12 / 5 = 2, which is +Y;
        // GL numbers the faces in the same order as Direct3D.
        const GLint level = GLint(index % t.levelCount);
        const uint32_t depth = t.depths[uint32_t(level)];
        GLenum target = GL_TEXTURE_2D;
        if (t.type == D3DRTYPE_CUBETEXTURE)
            target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + index / t.levelCount);
        if (p.bytes.empty()) { // a target: its pixels start undefined, as in Direct3D
            glTexImage2D(target, level, tf.expand ? GL_RGBA8 : GLint(tf.internal), GLsizei(p.width),
                         GLsizei(p.height), 0, tf.expand ? GL_RGBA : tf.format, tf.expand ? GL_UNSIGNED_BYTE : tf.type,
                         nullptr);
            return;
        }
        std::unique_ptr<uint8_t[]> rgba; // written whole by the conversion: no zeroing first
        const void* bytes = p.bytes.data();
        GLint internal = GLint(tf.internal);
        GLenum format = tf.format, type = tf.type;
        if (tf.expand) {
            // The slices of a volume are converted as one tall picture of height * depth rows, so
            // one call covers them all.
            const size_t n = size_t(p.width) * p.height * depth * 4;
            rgba.reset(new uint8_t[n]);
            if (!ConvertLevelToRGBA(p.format, p.width, p.height * depth, p.bytes.data(), p.bytes.size(), p.pitch,
                                    rgba.get()))
                std::memset(rgba.get(), 0, n); // a level that does not convert shows black, not stale memory
            bytes = rgba.get();
            internal = GL_RGBA8;
            format = GL_RGBA;
            type = GL_UNSIGNED_BYTE;
        }
        if (t.type == D3DRTYPE_VOLUMETEXTURE)
            glTexImage3D(GL_TEXTURE_3D, level, internal, GLsizei(p.width), GLsizei(p.height), GLsizei(depth), 0,
                         format, type, bytes);
        else if (tf.compressed && !tf.expand)
            glCompressedTexImage2D(target, level, tf.internal, GLsizei(p.width), GLsizei(p.height), 0,
                                   GLsizei(p.bytes.size()), bytes);
        else
            glTexImage2D(target, level, internal, GLsizei(p.width), GLsizei(p.height), 0, format, type, bytes);
    }

    // Receives a store index: for a cube it names both face and level, and it goes on to Upload
    // unchanged.
    void OnTextureUnlocked(TextureImpl& t, uint32_t level) override {
        TexFormat tf;
        if (!t.glName || !TextureFormat(t.levels[0].format, &tf))
            return;
        MakeCurrent();
        if (t.storagePending) { // the storage is made from the levels as they are now, this write's too
            EnsureStorage(&t);
            return;
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(Target(t), t.glName);
        TextureUnitZeroChanged();
        if (t.type != D3DRTYPE_TEXTURE) {
            Upload(t, level, tf);
            return;
        }
        // A lock of part of an uncompressed level sends up only that part.
        const PixelStore& p = t.levels[level];
        const D3DRECT& r = t.lockedRects[level];
        uint32_t bpp = FormatBytesPerPixel(p.format);
        // The part upload needs a non-empty rectangle smaller than the level in at least one
        // direction; otherwise the whole level is sent.
        bool part = r.x2 > r.x1 && r.y2 > r.y1 && (uint32_t(r.x2 - r.x1) < p.width || uint32_t(r.y2 - r.y1) < p.height);
        // The row length is counted in pixels, so the pitch must be a multiple of the pixel size.
        // With a pitch of 1024 and 4 bytes a pixel it is 256, and a rectangle at (16, 8) starts at
        // byte 8 * 1024 + 64 = 8256.
        if (part && !tf.expand && !tf.compressed && bpp && p.pitch % bpp == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(p.pitch / bpp));
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, tf.format, tf.type,
                            p.bytes.data() + size_t(r.y1) * p.pitch + size_t(r.x1) * bpp);
            // Put back to 0 at once, because other uploads rely on tightly packed rows.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            return;
        }
        Upload(t, level, tf);
    }

    // Copies the written range from the buffer's memory to GL. The memory copy remains the full
    // content, so the GL storage can be remade from it whenever needed.
    void OnBufferUnlocked(BufferCore& b, uint32_t offset, uint32_t size, bool discard) override {
        MakeCurrent();
        GLenum usage = (b.desc.Usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        if (!b.glName)
            glGenBuffers(1, &b.glName);
        // The copy target is used because binding an index buffer to its own target would alter
        // the vertex array that is bound.
        glBindBuffer(GL_COPY_WRITE_BUFFER, b.glName);
        if (!b.glName2) { // storage not made yet: the whole buffer goes up
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(b.desc.Size), b.bytes.data(), usage);
            // For buffers the second name is only a mark that the storage exists; it is not a GL
            // object.
            b.glName2 = 1;
            return;
        }
        if (discard && offset == 0 && size == b.desc.Size) {
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(b.desc.Size), b.bytes.data(), usage);
            return;
        }
        if (discard) // orphan the old storage; the copy in memory keeps the rest
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(b.desc.Size), b.bytes.data(), usage);
        else
            glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(size), b.bytes.data() + offset);
    }

    // A stage is compiled when a draw first uses it: the engine makes far
    // more variants at its start than its first frames draw.
    bool OnShaderCreated(ShaderImpl&) override { return true; }

    // Wraps the shader's own main: the macro renames it, and the added main calls it and then
    // adjusts the position. The version line must come first in GLSL, so the source handed in may
    // not carry one.
    static GLuint CompileVertexShader(const ShaderImpl& s) {
        std::string source = "#version 330 core\n";
        source += "uniform vec4 dx_PosFix;\n#define main dx_user_main\n";
        source += s.source;
        // The offset is multiplied by w so that it survives the perspective divide unchanged.
        // Flipping y puts the top of the picture in row 0 of the target, as Direct3D has it, so
        // viewports, scissors and read-backs need no flip.
        source += "\n#undef main\nvoid main() {\n    dx_user_main();\n"
                  "    gl_Position.xy += dx_PosFix.xy * gl_Position.w;\n    gl_Position.y = -gl_Position.y;\n";
        // Maps z / w from 0..1 to -1..1: z = 0 gives -w and z = w gives w. It must be left out
        // when the clip range was already changed by glClipControl.
        if (!g_gl.clipControl)
            source += "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
        source += "}\n";
        return CompileStage(GL_VERTEX_SHADER, source);
    }

    // The stage's GL shader, compiled on first use; 0 when it does not compile
    // (tried once, the error logged).
    static GLuint StageShader(ShaderImpl& s) {
        if (!s.glName && !s.compileFailed) {
            // The alpha-tested pixel variant is made when a draw first needs
            // it: a shader that may discard is slower for every pixel it covers.
            s.glName = s.pixel ? CompilePixelShader(s, false) : CompileVertexShader(s);
            s.compileFailed = s.glName == 0;
        }
        return s.glName;
    }

    // Wraps the pixel shader in the same way as the vertex shader; the test runs last, on the
    // final colour.
    static GLuint CompilePixelShader(const ShaderImpl& s, bool alphaTest) {
        std::string source = "#version 330 core\nlayout(location = 0) out vec4 dx_FragColor;\n";
        if (alphaTest)
            source += "uniform int dx_AlphaFunc;\nuniform float dx_AlphaRef;\n";
        source += "#define main dx_user_main\n";
        source += s.source;
        source += "\n#undef main\nvoid main() {\n    dx_user_main();\n";
        // Alpha is rounded to a whole number from 0 to 255, the scale of the reference, so
        // equality can hold exactly: 0.5 becomes 128. The numbers are Direct3D's compare
        // functions; any not listed lets the pixel pass.
        if (alphaTest)
            source += "    float a = floor(clamp(dx_FragColor.a, 0.0, 1.0) * 255.0 + 0.5);\n"
                      "    float r = dx_AlphaRef;\n    bool pass = true;\n"
                      "    if (dx_AlphaFunc == 1) pass = false;\n"
                      "    else if (dx_AlphaFunc == 2) pass = a < r;\n"
                      "    else if (dx_AlphaFunc == 3) pass = a == r;\n"
                      "    else if (dx_AlphaFunc == 4) pass = a <= r;\n"
                      "    else if (dx_AlphaFunc == 5) pass = a > r;\n"
                      "    else if (dx_AlphaFunc == 6) pass = a != r;\n"
                      "    else if (dx_AlphaFunc == 7) pass = a >= r;\n"
                      "    if (!pass) discard;\n";
        source += "}\n";
        return CompileStage(GL_FRAGMENT_SHADER, source);
    }

    HRESULT OnQueryIssue(QueryImpl& q, uint32_t flags) override {
        MakeCurrent();
        // Starts the clock for the time limit in OnQueryGetData.
        q.issueTime = Now();
        if (q.type == D3DQUERYTYPE_EVENT) {
            // A fence signals only once, so each issue needs a new one; the old one is deleted
            // here or it would leak.
            if (q.fence)
                glDeleteSync(static_cast<GLsync>(q.fence));
            q.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            return D3D_OK;
        }
        if (q.type == D3DQUERYTYPE_TIMESTAMPFREQ)
            return D3D_OK;
        if (!q.glName)
            glGenQueries(1, &q.glName);
        if (q.type == D3DQUERYTYPE_TIMESTAMP) {
            // The time is taken when the GPU reaches this command, so no begin and end pair is
            // needed.
            glQueryCounter(q.glName, GL_TIMESTAMP);
            return D3D_OK;
        }
        // GL counts samples between the two calls, so an occlusion query has to be issued once
        // with each flag, begin first.
        if (flags & D3DISSUE_BEGIN)
            glBeginQuery(GL_SAMPLES_PASSED, q.glName);
        else if (flags & D3DISSUE_END)
            glEndQuery(GL_SAMPLES_PASSED);
        return D3D_OK;
    }

    HRESULT OnQueryGetData(QueryImpl& q, void* data, uint32_t size, uint32_t flags) override {
        if (!q.issued)
            return D3DERR_INVALIDCALL;
        MakeCurrent();
        // Every wait is bounded: a query the GPU has not answered after
        // kQueryTimeout counts as answered, so no caller can spin forever.
        const double kQueryTimeout = 0.25;
        bool late = Now() - q.issueTime > kQueryTimeout;
        if (q.type == D3DQUERYTYPE_EVENT) {
            // Waits up to 1000000 ns, one millisecond. Without the flush flag the fence may still
            // sit in the driver's queue, which is why callers that poll pass it. No fence counts
            // as already reached.
            GLenum r = q.fence ? glClientWaitSync(static_cast<GLsync>(q.fence),
                                                  (flags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 1000000)
                               : GL_ALREADY_SIGNALED;
            bool done = r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
            if (!done && !late)
                return S_FALSE;
            if (!done)
                DebugPrintfCh(DEBUG_CH_WARNING, "WARNING : GPU fence timed out\n");
            if (data && size >= 4) {
                uint32_t one = 1;
                std::memcpy(data, &one, 4);
            }
            return D3D_OK;
        }
        if (q.type == D3DQUERYTYPE_TIMESTAMPFREQ) {
            // GL timestamps are in nanoseconds, so the frequency is fixed.
            const uint64_t nanoseconds = 1000000000u;
            if (data && size >= 8)
                std::memcpy(data, &nanoseconds, 8);
            return D3D_OK;
        }
        GLuint available = 0;
        glGetQueryObjectuiv(q.glName, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available && !late) {
            if (flags & D3DGETDATA_FLUSH)
                glFlush();
            return S_FALSE;
        }
        if (q.type == D3DQUERYTYPE_TIMESTAMP) {
            // A timestamp that ran out of time is returned as 0 with success, so the caller stops
            // polling but should expect a zero.
            GLuint64 tick = 0;
            if (available)
                glGetQueryObjectui64v(q.glName, GL_QUERY_RESULT, &tick);
            if (data && size >= 8)
                std::memcpy(data, &tick, 8);
            return D3D_OK;
        }
        GLuint samples = 0;
        glGetQueryObjectuiv(q.glName, GL_QUERY_RESULT, &samples);
        if (data && size >= 4)
            std::memcpy(data, &samples, 4);
        return D3D_OK;
    }

    bool HasTimestamps() const override { return m_timestamps; }
    bool KeepsTargetPixels() const override { return false; }

    // The cached references are dropped together with each GL object, because GL may give its name
    // to the next object, and a cache entry comparing by name would then match the wrong one.
    void OnChildDestroyed(DeviceChild& c) override {
        MakeCurrent();
        if (auto* t = dynamic_cast<TextureImpl*>(&c)) {
            ForgetFramebuffers(t->glName, false);
            ForgetTexture(t->glName);
            glDeleteTextures(1, &t->glName);
        } else if (auto* s = dynamic_cast<SurfaceImpl*>(&c)) {
            if (s->kind == SURFACE_DEPTH) {
                ForgetFramebuffers(s->glName, true);
                glDeleteRenderbuffers(1, &s->glName);
            } else if (s->glName) {
                ForgetFramebuffers(s->glName, false);
                ForgetTexture(s->glName);
                glDeleteTextures(1, &s->glName);
            }
        } else if (auto* b = dynamic_cast<BufferCore*>(&c)) {
            if (b->glName) {
                glDeleteBuffers(1, &b->glName);
                // The vertex array still points at the deleted buffer, and a new buffer under the
                // same name would pass the comparison in ApplyAttributes.
                m_attribsValid = false;
            }
        } else if (auto* sh = dynamic_cast<ShaderImpl*>(&c)) {
            for (size_t i = 0; i < m_programs.size();) {
                GLuint a = sh->glName, b = sh->glName2;
                // The alpha-test name is compared only when it exists. Vertex and pixel shaders
                // share one range of GL names, so a match cannot mix up the two kinds.
                if (m_programs[i].vs == a || m_programs[i].ps == a || (b && m_programs[i].ps == b)) {
                    glDeleteProgram(m_programs[i].program);
                    m_programs.erase(m_programs.begin() + long(i));
                } else {
                    ++i;
                }
            }
            // Erasing moves the later programs in the vector, so the pointer may no longer be
            // valid; Program finds the entry again.
            m_boundProgram = nullptr;
            glDeleteShader(sh->glName);
            if (sh->glName2)
                glDeleteShader(sh->glName2);
        } else if (auto* q = dynamic_cast<QueryImpl*>(&c)) {
            if (q->fence)
                glDeleteSync(static_cast<GLsync>(q->fence));
            if (q->glName)
                glDeleteQueries(1, &q->glName);
        }
    }

    void ForgetTexture(GLuint name) {
        for (auto& t : m_boundTextures)
            if (t == name)
                t = ~0u;
        m_appliedTexturesGeneration = 0;
    }

    // Deletes the cached framebuffers that use this name, as a depth renderbuffer or as a colour
    // texture according to the flag. The index moves on only when nothing was erased.
    void ForgetFramebuffers(GLuint name, bool depth) {
        for (size_t i = 0; i < m_framebuffers.size();) {
            const FramebufferKey& k = m_framebuffers[i].first;
            bool uses = depth ? k.depth == name
                              : (k.color[0] == name || k.color[1] == name || k.color[2] == name || k.color[3] == name);
            if (uses) {
                if (m_boundFramebuffer == m_framebuffers[i].second)
                    m_boundFramebuffer = ~0u;
                m_appliedTargetsGeneration = 0;
                glDeleteFramebuffers(1, &m_framebuffers[i].second);
                m_framebuffers.erase(m_framebuffers.begin() + long(i));
            } else {
                ++i;
            }
        }
    }

    // Targets -----------------------------------------------------------

    GLuint ColorName(SurfaceImpl* s, GLuint* level) {
        *level = 0;
        // An empty slot gives name 0, which Framebuffer leaves unattached.
        if (!s)
            return 0;
        if (s->texture) {
            *level = s->level;
            // A texture with no storage yet would make the framebuffer incomplete, so it is
            // allocated before the name is handed out.
            EnsureStorage(s->texture);
            return s->texture->glName;
        }
        EnsureSurfaceStorage(s);
        return s->glName;
    }

    // Finds or builds the framebuffer for a set of targets. A new one is left bound for reading
    // and drawing, a cached one is not bound at all, so callers bind the result themselves.
    GLuint Framebuffer(SurfaceImpl* const* colors, int count, SurfaceImpl* depth) {
        FramebufferKey key;
        // Slots beyond count must be zero, since the key is compared as bytes.
        std::memset(&key, 0, sizeof(key));
        for (int i = 0; i < count; ++i) {
            key.color[i] = ColorName(colors[i], &key.colorLevel[i]);
            key.colorIsTexture[i] = colors[i] != nullptr;
        }
        EnsureSurfaceStorage(depth);
        key.depth = depth ? depth->glName : 0;
        for (auto& f : m_framebuffers)
            if (f.first == key)
                return f.second;
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        GLenum buffers[4];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            if (key.color[i]) {
                glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, key.color[i],
                                       GLint(key.colorLevel[i]));
                buffers[n++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
            }
        }
        if (key.depth) {
            // The attachment point has to match the stencil part of the storage; a renderbuffer
            // without stencil does not fit the combined point.
            GLenum attachment =
                FormatHasStencil(depth->store.format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, key.depth);
        }
        glDrawBuffers(n, buffers);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : render targets do not fit together (0x%X)\n", status);
        // Kept even when the check failed, so a combination that does not fit is logged once and
        // not at every draw.
        m_framebuffers.emplace_back(key, fbo);
        m_boundFramebuffer = fbo;
        return fbo;
    }

    void BindTargets() {
        // A depth surface smaller than the colour target cannot be attached.
        SurfaceImpl* depth = m_depth;
        if (depth && m_targets[0] &&
            (depth->store.width < m_targets[0]->Store().width || depth->store.height < m_targets[0]->Store().height))
            depth = nullptr;
        GLuint fbo = Framebuffer(m_targets, 4, depth);
        // A framebuffer built just now has already set m_boundFramebuffer, so this binds only a
        // cached one.
        if (fbo != m_boundFramebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            m_boundFramebuffer = fbo;
        }
        // Records what is attached, which can differ from the depth surface the program set.
        // DoClear and ApplyStates go by this flag.
        m_hasDepth = depth != nullptr;
    }

    // Clears and copies -------------------------------------------------

    HRESULT DoClear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
        MakeCurrent();
        BindTargets();
        glViewport(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
        // glClear ignores the viewport but obeys the scissor, so the viewport's rectangle is used
        // as the scissor to limit the clear to it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            // glClear also obeys the write masks, so each is opened before its buffer is cleared.
            // The colour is ARGB: 0x80FF0000 clears to red 1 with alpha 128 / 255.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                         float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if ((flags & D3DCLEAR_ZBUFFER) && m_hasDepth) {
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if ((flags & D3DCLEAR_STENCIL) && m_hasDepth) {
            glStencilMask(0xFF);
            glClearStencil(GLint(stencil));
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(mask);
        // The masks and the scissor no longer match the render states, so the next draw must send
        // all of them again.
        m_appliedValid = false;
        return D3D_OK;
    }

    HRESULT DoStretchRect(SurfaceImpl& s, const D3DRECT& sr, SurfaceImpl& d, const D3DRECT& dr,
                          uint32_t filter) override {
        // Depth and plain surfaces are left to the common implementation; what follows copies
        // colour between GL textures only.
        if (s.kind == SURFACE_PLAIN || d.kind == SURFACE_PLAIN || s.kind == SURFACE_DEPTH || d.kind == SURFACE_DEPTH)
            return CommonDevice::DoStretchRect(s, sr, d, dr, filter);
        MakeCurrent();
        SurfaceImpl* src[4] = {&s, nullptr, nullptr, nullptr};
        SurfaceImpl* dst[4] = {&d, nullptr, nullptr, nullptr};
        // Both framebuffers are fetched before either is bound, because building one changes both
        // bindings.
        GLuint read = Framebuffer(src, 1, nullptr);
        GLuint draw = Framebuffer(dst, 1, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
        // A blit is clipped by the scissor test of the last draw unless it is turned off; the
        // reset of m_appliedValid below brings the test back.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(sr.x1, sr.y1, sr.x2, sr.y2, dr.x1, dr.y1, dr.x2, dr.y2, GL_COLOR_BUFFER_BIT,
                          filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        m_boundFramebuffer = ~0u;
        m_appliedValid = false;
        return D3D_OK;
    }

    // Reads the first colour attachment of a framebuffer into out's bytes.
    bool ReadFramebuffer(GLuint framebuffer, D3DFORMAT format, uint32_t width, uint32_t height, PixelStore& out) {
        TexFormat tf;
        if (!TextureFormat(format, &tf) || tf.compressed)
            return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        out.uniform = false;
        // Sized for rows without padding, which holds because the constructor set the pack
        // alignment to 1.
        out.bytes.resize(FormatLevelBytes(format, width, height));
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), tf.format, tf.type, out.bytes.data());
        // Only the read binding changed, but one number stands for both, so it is marked unknown.
        m_boundFramebuffer = ~0u;
        return true;
    }

    bool ReadPixels(SurfaceImpl& target, PixelStore& out) {
        TexFormat tf;
        if (!TextureFormat(target.Store().format, &tf) || tf.compressed)
            return false;
        SurfaceImpl* src[4] = {&target, nullptr, nullptr, nullptr};
        const PixelStore& store = target.Store();
        return ReadFramebuffer(Framebuffer(src, 1, nullptr), store.format, store.width, store.height, out);
    }

    HRESULT DoReadTarget(SurfaceImpl& target, SurfaceImpl& dest) override {
        MakeCurrent();
        return ReadPixels(target, dest.store) ? D3D_OK : D3DERR_INVALIDCALL;
    }

    // Draws -------------------------------------------------------------

    LinkedProgram* Program() {
        // A test that lets everything pass needs no discard, so it uses the plain variant and the
        // GPU can keep its early depth rejection.
        bool alphaTest = m_renderStates[D3DRS_ALPHATESTENABLE] && m_renderStates[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
        if (alphaTest && !m_pixelShader->glName2)
            m_pixelShader->glName2 = CompilePixelShader(*m_pixelShader, true);
        GLuint vs = StageShader(*m_vertexShader), ps = alphaTest ? m_pixelShader->glName2 : StageShader(*m_pixelShader);
        if (!vs || !ps)
            return nullptr;
        // Most draws in a row may share their shaders, so the bound program is tried before the
        // list is searched.
        if (m_boundProgram && m_boundProgram->vs == vs && m_boundProgram->ps == ps)
            return m_boundProgram;
        for (auto& p : m_programs)
            if (p.vs == vs && p.ps == ps) {
                glUseProgram(p.program);
                m_boundProgram = &p;
                return &p;
            }
        LinkedProgram p;
        p.vs = vs;
        p.ps = ps;
        p.program = glCreateProgram();
        glAttachShader(p.program, vs);
        glAttachShader(p.program, ps);
        glLinkProgram(p.program);
        GLint ok = 0;
        glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
        // A failed link is not remembered: DoDraw gets null, reports an invalid call, and the next
        // draw with this pair links again.
        if (!ok) {
            char log[1024] = "";
            glGetProgramInfoLog(p.program, sizeof(log), nullptr, log);
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : shaders do not link: %s\n", log);
            glDeleteProgram(p.program);
            return nullptr;
        }
        glUseProgram(p.program);
        // Stored in the order of the constants, which is how ApplyConstants pairs each location
        // with its register.
        for (const ShaderConstant& c : m_vertexShader->constants)
            p.vsLocations.push_back(glGetUniformLocation(p.program, c.Name));
        for (const ShaderConstant& c : m_pixelShader->constants)
            p.psLocations.push_back(glGetUniformLocation(p.program, c.Name));
        p.posFix = glGetUniformLocation(p.program, "dx_PosFix");
        p.alphaFunc = glGetUniformLocation(p.program, "dx_AlphaFunc");
        p.alphaRef = glGetUniformLocation(p.program, "dx_AlphaRef");
        // Samplers are named by number, so s3 is tied to texture unit 3 once and for all.
        // glUniform1i acts on the program in use, hence the glUseProgram above.
        for (int i = 0; i < kMaxSamplers; ++i) {
            char name[8];
            std::snprintf(name, sizeof(name), "s%d", i);
            GLint loc = glGetUniformLocation(p.program, name);
            if (loc >= 0)
                glUniform1i(loc, i);
        }
        // Program objects move when the vector grows: bound pointers are re-found.
        m_programs.push_back(p);
        m_boundProgram = &m_programs.back();
        return m_boundProgram;
    }

    // Expects p to be the program in use, since the uniform calls write to that one.
    void ApplyConstants(LinkedProgram& p) {
        if (p.vsGeneration != m_vsConstantsGeneration) {
            for (size_t i = 0; i < p.vsLocations.size(); ++i)
                if (p.vsLocations[i] >= 0) {
                    const ShaderConstant& c = m_vertexShader->constants[i];
                    glUniform4fv(p.vsLocations[i], c.Count, m_vsConstants[c.Register]);
                }
            p.vsGeneration = m_vsConstantsGeneration;
        }
        if (p.psGeneration != m_psConstantsGeneration) {
            for (size_t i = 0; i < p.psLocations.size(); ++i)
                if (p.psLocations[i] >= 0) {
                    const ShaderConstant& c = m_pixelShader->constants[i];
                    glUniform4fv(p.psLocations[i], c.Count, m_psConstants[c.Register]);
                }
            p.psGeneration = m_psConstantsGeneration;
        }
        // Half a pixel in clip units. Direct3D 9 has pixel centres at whole coordinates and GL at
        // halves: at width 1024, x = -1 moves by 1 / 1024 to window position 0.5, the centre of
        // pixel 0. The y term is negative because the shader flips y after adding it.
        float fx = 1.0f / float(m_viewport.Width), fy = -1.0f / float(m_viewport.Height);
        if (fx != p.posFixValue[0] || fy != p.posFixValue[1]) {
            glUniform4f(p.posFix, fx, fy, 0, 0);
            p.posFixValue[0] = fx;
            p.posFixValue[1] = fy;
        }
        int func = m_renderStates[D3DRS_ALPHATESTENABLE] ? int(m_renderStates[D3DRS_ALPHAFUNC]) : int(D3DCMP_ALWAYS);
        float ref = float(m_renderStates[D3DRS_ALPHAREF] & 0xFF);
        // The plain variant has no such uniform and its location is -1, so the whole step is
        // passed over.
        if (p.alphaFunc >= 0 && (func != p.alphaFuncValue || ref != p.alphaRefValue)) {
            glUniform1i(p.alphaFunc, func);
            glUniform1f(p.alphaRef, ref);
            p.alphaFuncValue = func;
            p.alphaRefValue = ref;
        }
    }

    // Sends the render states that differ from the copy of the last ones sent, or all of them when
    // that copy is not valid. The copy is taken at the end, after every comparison has been made.
    void ApplyStates() {
        const uint32_t* rs = m_renderStates;
        uint32_t* ap = m_appliedStates;
        bool all = !m_appliedValid;
        auto changed = [&](D3DRENDERSTATETYPE s) { return all || rs[s] != ap[s]; };
        // The test depends on the attachment as well as the state, so a change of targets alone
        // can switch it.
        if (changed(D3DRS_ZENABLE) || m_appliedHasDepth != m_hasDepth || all) {
            if (rs[D3DRS_ZENABLE] && m_hasDepth)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            m_appliedHasDepth = m_hasDepth;
        }
        if (changed(D3DRS_ZWRITEENABLE))
            glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        if (changed(D3DRS_ZFUNC))
            glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
        if (changed(D3DRS_CULLMODE)) {
            if (rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
                glEnable(GL_CULL_FACE);
                // The flip of y in the vertex shader turns Direct3D's clockwise triangles into
                // counter-clockwise ones, which are GL's front faces. Culling the
                // counter-clockwise ones therefore removes GL's back faces.
                glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
            } else {
                glDisable(GL_CULL_FACE);
            }
        }
        if (changed(D3DRS_FILLMODE))
            glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                             : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                     : GL_FILL);
        if (changed(D3DRS_ALPHABLENDENABLE)) {
            if (rs[D3DRS_ALPHABLENDENABLE])
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        if (changed(D3DRS_SRCBLEND) || changed(D3DRS_DESTBLEND) || changed(D3DRS_SEPARATEALPHABLENDENABLE) ||
            changed(D3DRS_SRCBLENDALPHA) || changed(D3DRS_DESTBLENDALPHA) || changed(D3DRS_BLENDOP) ||
            changed(D3DRS_BLENDOPALPHA)) {
            // Without separate alpha blending the alpha channel follows the colour factors and
            // operation.
            bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
            glBlendFuncSeparate(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]),
                                BlendFactor(separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND]),
                                BlendFactor(separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND]));
            glBlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]),
                                    BlendOp(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
        }
        // Target 0 has its own write mask, targets 1 to 3 theirs (states 190 to 192).
        if (changed(D3DRS_COLORWRITEENABLE)) {
            uint32_t m = rs[D3DRS_COLORWRITEENABLE];
            glColorMaski(0, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
        }
        for (uint32_t t = 1; t < 4; ++t) {
            const D3DRENDERSTATETYPE state = D3DRENDERSTATETYPE(kColorWriteEnable1 + t - 1);
            if (changed(state)) {
                uint32_t m = rs[state];
                glColorMaski(t, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
            }
        }
        bool stencilChanged = false;
        // The stencil states form two runs of consecutive numbers. GL takes several of them in one
        // call, so a change to one resends the group.
        for (uint32_t s = D3DRS_STENCILENABLE; s <= D3DRS_STENCILWRITEMASK; ++s)
            stencilChanged = stencilChanged || changed(D3DRENDERSTATETYPE(s));
        for (uint32_t s = D3DRS_TWOSIDEDSTENCILMODE; s <= D3DRS_CCW_STENCILFUNC; ++s)
            stencilChanged = stencilChanged || changed(D3DRENDERSTATETYPE(s));
        if (stencilChanged) {
            if (rs[D3DRS_STENCILENABLE])
                glEnable(GL_STENCIL_TEST);
            else
                glDisable(GL_STENCIL_TEST);
            bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
            GLint ref = GLint(rs[D3DRS_STENCILREF]);
            GLuint mask = rs[D3DRS_STENCILMASK];
            // Clockwise triangles are GL's front faces here.
            glStencilFuncSeparate(GL_FRONT, CompareFunc(rs[D3DRS_STENCILFUNC]), ref, mask);
            glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                                StencilOp(rs[D3DRS_STENCILPASS]));
            // Counter-clockwise triangles have their own function and operations only in two-sided
            // mode; reference and mask are shared by both sides.
            D3DRENDERSTATETYPE f = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
            glStencilFuncSeparate(GL_BACK, CompareFunc(rs[f]), ref, mask);
            glStencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                                StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                                StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
            glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
        }
        if (changed(D3DRS_DEPTHBIAS) || changed(D3DRS_SLOPESCALEDEPTHBIAS)) {
            // Render states are 32-bit integers, and these two carry the bits of a float, so they
            // are copied as bytes and not converted.
            float bias, slope;
            std::memcpy(&bias, &rs[D3DRS_DEPTHBIAS], 4);
            std::memcpy(&slope, &rs[D3DRS_SLOPESCALEDEPTHBIAS], 4);
            if (bias != 0.0f || slope != 0.0f) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Direct3D gives the bias as a fraction of the depth range and GL in depth steps;
                // 16777215 is 2^24 - 1, so a bias of 0.00001 becomes about 168 steps.
                glPolygonOffset(slope, bias * 16777215.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        // A new rectangle while the test stays on must reach GL too, or the
        // next draw is clipped to the rectangle of an earlier one.
        const bool rectChanged = m_scissor.x1 != m_appliedScissor.x1 || m_scissor.y1 != m_appliedScissor.y1 ||
                                 m_scissor.x2 != m_appliedScissor.x2 || m_scissor.y2 != m_appliedScissor.y2;
        if (changed(D3DRS_SCISSORTESTENABLE) || all || m_scissorDirty || (rs[D3DRS_SCISSORTESTENABLE] && rectChanged)) {
            if (rs[D3DRS_SCISSORTESTENABLE]) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(m_scissor.x1, m_scissor.y1, m_scissor.x2 - m_scissor.x1, m_scissor.y2 - m_scissor.y1);
                m_appliedScissor = m_scissor;
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            m_scissorDirty = false;
        }
        std::memcpy(m_appliedStates, m_renderStates, sizeof(m_appliedStates));
        D3DVIEWPORT9& v = m_appliedViewport;
        // The viewport is no render state, so it has a comparison of its own. Its depth range is
        // sent along with it.
        if (all || std::memcmp(&v, &m_viewport, sizeof(v)) != 0) {
            glViewport(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
            glDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
            v = m_viewport;
        }
        m_appliedValid = true;
    }

    void ApplyTextures() {
        // Storage first: making it binds on unit 0, before any unit is bound here.
        for (int i = 0; i < kMaxSamplers; ++i)
            EnsureStorage(dynamic_cast<TextureImpl*>(m_textures[i]));
        for (int i = 0; i < kMaxSamplers; ++i) {
            auto* t = dynamic_cast<TextureImpl*>(m_textures[i]);
            GLuint name = t ? t->glName : 0;
            // Names are compared, not objects; ~0u stands for an unknown binding and forces the
            // bind. An empty unit is bound to 0.
            if (name != m_boundTextures[i]) {
                glActiveTexture(GLenum(GL_TEXTURE0 + i));
                glBindTexture(t ? Target(*t) : GL_TEXTURE_2D, name);
                m_boundTextures[i] = name;
            }
            if (!t)
                continue;
            uint32_t* s = m_samplerStates[i];
            // Filtering and addressing live in sampler objects, one for each unit, so changing the
            // texture alone does not send them again.
            if (m_samplersValid && std::memcmp(s, m_appliedSamplers[i], sizeof(m_appliedSamplers[i])) == 0)
                continue;
            GLuint sm = m_samplers[i];
            glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, GLint(AddressMode(s[D3DSAMP_ADDRESSU])));
            glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, GLint(AddressMode(s[D3DSAMP_ADDRESSV])));
            glSamplerParameteri(sm, GL_TEXTURE_WRAP_R, GLint(AddressMode(s[D3DSAMP_ADDRESSW])));
            // The border colour is packed as ARGB, while GL wants four floats in the order R, G,
            // B, A.
            uint32_t b = s[D3DSAMP_BORDERCOLOR];
            float border[4] = {float((b >> 16) & 0xFF) / 255.0f, float((b >> 8) & 0xFF) / 255.0f,
                               float(b & 0xFF) / 255.0f, float(b >> 24) / 255.0f};
            glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
            // Filter numbers above linear, such as anisotropic, are treated as linear too.
            bool linearMag = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
            bool linearMin = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
            // With no mip filter only the base level is sampled; the two tests below replace this
            // choice when mips are in use.
            GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
            if (s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
                minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else if (s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
                minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
            glBindSampler(GLuint(i), sm);
            std::memcpy(m_appliedSamplers[i], s, sizeof(m_appliedSamplers[i]));
        }
        m_samplersValid = true;
    }

    // Points the shader's attributes at the vertex data. With upData the vertices come from the
    // caller's memory through m_upBuffer as stream 0; otherwise they come from the bound streams.
    void ApplyAttributes(const void* upData, uint32_t upStride, uint32_t upBytes) {
        const std::vector<D3DVERTEXELEMENT9>& elements = CurrentElements();
        GLuint buffers[kMaxStreams];
        for (int i = 0; i < kMaxStreams; ++i) {
            auto* vb = static_cast<VertexBufferImpl*>(m_streams[i].buffer);
            buffers[i] = vb ? vb->glName : 0;
        }
        if (upData) {
            glBindBuffer(GL_ARRAY_BUFFER, m_upBuffer);
            // New storage each time lets the driver finish earlier draws from the old data without
            // making this one wait.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upBytes), upData, GL_STREAM_DRAW);
            buffers[0] = m_upBuffer;
        }
        // Everything that shapes the attribute setup has to match, the vertex layout as well as
        // the GL buffers; strides and offsets are compared next. Caller memory never counts as the
        // same.
        bool same = m_attribsValid && !upData && &elements == m_appliedElements &&
                    elements.size() == m_appliedElementCount && m_appliedDeclaration == m_declaration &&
                    m_appliedFvf == m_fvf && std::memcmp(buffers, m_appliedBuffers, sizeof(buffers)) == 0;
        for (int i = 0; same && i < kMaxStreams; ++i)
            same =
                m_streams[i].offset == m_appliedStreams[i].offset && m_streams[i].stride == m_appliedStreams[i].stride;
        if (same)
            return;
        uint32_t enabled = 0;
        for (const D3DVERTEXELEMENT9& e : elements) {
            int loc = VertexElementLocation(e);
            AttribFormat af;
            // An element without a slot, a known type or a buffer is passed over, and its
            // attribute is then disabled below.
            if (loc < 0 || e.Stream >= kMaxStreams || !AttributeFormat(e.Type, &af) || !buffers[e.Stream])
                continue;
            uint32_t stride = upData ? upStride : m_streams[e.Stream].stride;
            uint32_t offset = upData ? e.Offset : m_streams[e.Stream].offset + e.Offset;
            // glVertexAttribPointer records the buffer bound at the moment of the call, so the
            // bind comes first for each element.
            glBindBuffer(GL_ARRAY_BUFFER, buffers[e.Stream]);
            glVertexAttribPointer(GLuint(loc), af.size, af.type, af.normalized, GLsizei(stride),
                                  reinterpret_cast<const void*>(uintptr_t(offset)));
            glEnableVertexAttribArray(GLuint(loc));
            enabled |= 1u << loc;
        }
        // Slots left on from an earlier layout would go on reading their old buffers, possibly
        // past the end.
        for (int loc = 0; loc < 16; ++loc)
            if (!(enabled & (1u << loc)))
                glDisableVertexAttribArray(GLuint(loc));
        // A vertex without a diffuse colour is white, as Direct3D gives it;
        // GL's own default would be black.
        if (!(enabled & (1u << 2)))
            glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
        m_appliedElements = &elements;
        m_appliedElementCount = elements.size();
        m_appliedDeclaration = m_declaration;
        m_appliedFvf = m_fvf;
        std::memcpy(m_appliedBuffers, buffers, sizeof(buffers));
        // Only offset and stride are kept here; the buffers are compared by GL name in
        // m_appliedBuffers.
        for (int i = 0; i < kMaxStreams; ++i)
            m_appliedStreams[i] = StreamBinding{nullptr, m_streams[i].offset, m_streams[i].stride};
        // After a draw from caller memory the attributes point into m_upBuffer, so the next draw
        // must set them again.
        m_attribsValid = !upData;
    }

    HRESULT DoDraw(int kind, D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t start, uint32_t numVertices,
                   uint32_t primCount, const void* upData, uint32_t upStride) override {
        (void)numVertices;
        if (!m_vertexShader || !m_pixelShader)
            return Invalid("draw without both shaders");
        MakeCurrent();
        // Each group is applied only when something in it changed since the last draw.
        bool targetsChanged = m_appliedTargetsGeneration != m_targetsGeneration || m_boundFramebuffer == ~0u;
        if (targetsChanged) {
            // Targets come before states, because ApplyStates reads the m_hasDepth set here.
            BindTargets();
            m_appliedTargetsGeneration = m_targetsGeneration;
        }
        LinkedProgram* p = Program();
        if (!p)
            return D3DERR_INVALIDCALL;
        if (targetsChanged || !m_appliedValid || m_appliedStatesGeneration != m_statesGeneration) {
            ApplyStates();
            m_appliedStatesGeneration = m_statesGeneration;
        }
        // Needs the program that Program has just put in use, and checks its own counters, so it
        // runs at every draw.
        ApplyConstants(*p);
        if (m_appliedTexturesGeneration != m_texturesGeneration || !m_samplersValid) {
            ApplyTextures();
            m_appliedTexturesGeneration = m_texturesGeneration;
        }
        // The vertex or index count; times the stride it is also the number of bytes taken from
        // caller memory.
        uint32_t count = PrimitiveVertexCount(type, primCount);
        if (upData || !m_attribsValid || m_appliedStreamsGeneration != m_streamsGeneration) {
            ApplyAttributes(upData, upStride, count * upStride);
            m_appliedStreamsGeneration = upData ? 0 : m_streamsGeneration;
        }
        GLenum mode = PrimitiveMode(type);
        if (kind == 1) {
            auto* ib = static_cast<IndexBufferImpl*>(m_indices);
            if (ib->glName != m_appliedIndexBuffer) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->glName);
                m_appliedIndexBuffer = ib->glName;
            }
            bool wide = ib->desc.Format == D3DFMT_INDEX32;
            // The start is an index number and GL wants a byte offset: start 6 is byte 12 with
            // 16-bit indices and byte 24 with 32-bit ones. The base vertex is added to each index
            // by GL.
            glDrawElementsBaseVertex(mode, GLsizei(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(uintptr_t(start) * (wide ? 4 : 2)), baseVertex);
        } else {
            // Kind 0 starts at the given vertex. Caller memory was copied to the front of
            // m_upBuffer, so there the draw starts at 0.
            glDrawArrays(mode, kind == 0 ? GLint(start) : 0, GLsizei(count));
        }
        return D3D_OK;
    }

    // The presented frame is copied on the device and read back only when
    // asked for: a read-back at every present would wait for the frame's
    // drawing to finish and cost a frame-sized copy each time.
    void KeepPresentedOnDevice() {
        const PixelStore& bb = m_backBuffer->store;
        TexFormat tf;
        if (!TextureFormat(bb.format, &tf) || tf.compressed)
            return;
        // The copy's storage is remade only when the size or format changes; the names are made
        // once and live until the destructor.
        if (!m_keptFramebuffer || m_keptWidth != bb.width || m_keptHeight != bb.height || m_keptFormat != bb.format) {
            if (!m_keptFramebuffer) {
                glGenFramebuffers(1, &m_keptFramebuffer);
                glGenRenderbuffers(1, &m_keptColor);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, m_keptColor);
            glRenderbufferStorage(GL_RENDERBUFFER, tf.internal, GLsizei(bb.width), GLsizei(bb.height));
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_keptFramebuffer);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_keptColor);
            m_keptWidth = bb.width;
            m_keptHeight = bb.height;
            m_keptFormat = bb.format;
        }
        SurfaceImpl* src[4] = {m_backBuffer, nullptr, nullptr, nullptr};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(src, 1, nullptr));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_keptFramebuffer);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, GLint(bb.width), GLint(bb.height), 0, 0, GLint(bb.width), GLint(bb.height),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_boundFramebuffer = ~0u;
        m_appliedValid = false;
        // Only the latest frame is kept: a second present before anyone asks overwrites the copy.
        m_keptPending = true;
    }

    bool GetPresentedFrame(uint32_t* width, uint32_t* height, const uint32_t** pixels) override {
        // The first request after a present pays for the read-back; further ones return the frame
        // CommonDevice already holds.
        if (m_keptPending) {
            MakeCurrent();
            PixelStore copy;
            copy.format = m_keptFormat;
            copy.width = m_keptWidth;
            copy.height = m_keptHeight;
            copy.pitch = copy.width * 4;
            // KeepPresentedFrame gets the pixels only when the read worked; the mark is cleared
            // either way, so a format that cannot be read is not tried again.
            if (ReadFramebuffer(m_keptFramebuffer, m_keptFormat, m_keptWidth, m_keptHeight, copy))
                KeepPresentedFrame(copy);
            m_keptPending = false;
        }
        return CommonDevice::GetPresentedFrame(width, height, pixels);
    }

    HRESULT DoPresent() override {
        MakeCurrent();
        if (m_keepPresented && m_backBuffer)
            KeepPresentedOnDevice();
        // Offscreen there is nothing to show, so the other branch only flushes the commands to the
        // driver.
        if (g_gl.window && m_backBuffer) {
            SurfaceImpl* src[4] = {m_backBuffer, nullptr, nullptr, nullptr};
            glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(src, 1, nullptr));
            // Framebuffer 0 is the window. The source framebuffer is fetched first, since building
            // it would change this binding.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            int w = 0, h = 0;
            // The drawable can differ in pixels from the back buffer, in which case the blit
            // scales. Its destination runs from h to 0 because the window's row 0 is at the
            // bottom.
            SDL_GL_GetDrawableSize(g_gl.window, &w, &h);
            const PixelStore& bb = m_backBuffer->store;
            // Row 0 of the back buffer is the top of the picture.
            glBlitFramebuffer(0, 0, GLint(bb.width), GLint(bb.height), 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            if (std::memcmp(&m_gamma, &m_appliedGamma, sizeof(m_gamma)) != 0) {
                // The ramp goes to the display; offscreen it is only kept.
                SDL_SetWindowGammaRamp(g_gl.window, m_gamma.red, m_gamma.green, m_gamma.blue);
                m_appliedGamma = m_gamma;
            }
            SDL_GL_SwapWindow(g_gl.window);
            // Window framebuffer and scissor test now differ from what the caches say, so both are
            // marked for the next draw.
            m_boundFramebuffer = ~0u;
            m_appliedValid = false;
        } else {
            glFlush();
        }
        return D3D_OK;
    }

    // The interval is 1 only when the parameters ask for exactly one; other values switch the wait
    // off. The caches are dropped so that the next draw sends its state in full.
    HRESULT DoReset(const D3DPRESENT_PARAMETERS& params) override {
        MakeCurrent();
        if (g_gl.window)
            SDL_GL_SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
        InvalidateApplied();
        return D3D_OK;
    }

    // A steady clock, so changing the system time cannot stretch or cut short a query's time
    // limit.
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    GLuint m_vao = 0;
    // Receives the vertices of draws from caller memory and is refilled for each of them.
    GLuint m_upBuffer = 0;
    GLuint m_keptFramebuffer = 0;
    GLuint m_keptColor = 0;
    uint32_t m_keptWidth = 0, m_keptHeight = 0;
    D3DFORMAT m_keptFormat = D3DFMT_UNKNOWN;
    // True while the kept copy on the device is newer than the frame held in memory.
    bool m_keptPending = false;
    bool m_timestamps = false;
    GLuint m_samplers[kMaxSamplers] = {};
    // The bound program is a pointer into this vector, so it has to be set again whenever the
    // vector grows or loses an entry.
    std::vector<LinkedProgram> m_programs;
    std::vector<std::pair<FramebufferKey, GLuint>> m_framebuffers;
    LinkedProgram* m_boundProgram = nullptr;
    GLuint m_boundFramebuffer = ~0u;
    bool m_hasDepth = false;
    bool m_appliedHasDepth = false;
    bool m_appliedValid = false;
    // Starts true so that the first pass through ApplyStates sets the scissor test even if the
    // states look unchanged.
    bool m_scissorDirty = true;
    D3DRECT m_appliedScissor = {0, 0, 0, 0};
    uint32_t m_appliedStates[kMaxRenderStates] = {};
    D3DVIEWPORT9 m_appliedViewport;
    GLuint m_boundTextures[kMaxSamplers];
    uint32_t m_appliedSamplers[kMaxSamplers][kMaxSamplerStates] = {};
    bool m_samplersValid = false;
    bool m_attribsValid = false;
    const std::vector<D3DVERTEXELEMENT9>* m_appliedElements = nullptr;
    size_t m_appliedElementCount = 0;
    DeclarationImpl* m_appliedDeclaration = nullptr;
    uint32_t m_appliedFvf = 0;
    GLuint m_appliedBuffers[kMaxStreams] = {};
    StreamBinding m_appliedStreams[kMaxStreams];
    GLuint m_appliedIndexBuffer = ~0u;
    // Starts equal to the device's ramp, so the display is left alone until the program sets a
    // different one.
    D3DGAMMARAMP m_appliedGamma = m_gamma;
    // The generation last sent for each group. A value equal to the device's counter lets DoDraw
    // skip that group.
    uint32_t m_appliedStatesGeneration = 0;
    uint32_t m_appliedTexturesGeneration = 0;
    uint32_t m_appliedStreamsGeneration = 0;
    uint32_t m_appliedTargetsGeneration = 0;
};

// The Direct3D object: one adapter, the context's ----------------------

class GLDirect3D final : public IDirect3D9 {
public:
    // Starts from the recording adapter's description and replaces what the context knows better,
    // so modes and the remaining caps come from that standard adapter. g_gl must be filled in by
    // now.
    explicit GLDirect3D(bool extended) : m_extended(extended), m_adapter(MakeStandardRecordingAdapter()) {
        m_adapter.identifier = g_gl.identifier;
        m_adapter.hasRef = false;
        m_adapter.depthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D16};
        m_adapter.halCaps.MaxTextureWidth = m_adapter.halCaps.MaxTextureHeight = 8192;
        m_adapter.textureMemory = g_gl.textureMemory;
    }
    bool IsExtended() override { return m_extended; }
    uint32_t GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* id) override {
        if (adapter != 0 || !id)
            return D3DERR_INVALIDCALL;
        *id = m_adapter.identifier;
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != 0 || !mode)
            return D3DERR_INVALIDCALL;
        *mode = m_adapter.desktop;
        return D3D_OK;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override {
        uint32_t n = 0;
        // The comparison adds 0 or 1, so an adapter other than 0 gives a count of 0.
        for (const D3DDISPLAYMODE& m : m_adapter.modes)
            n += adapter == 0 && m.Format == format;
        return n;
    }
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* out) override {
        if (adapter != 0 || !out)
            return D3DERR_INVALIDCALL;
        for (const D3DDISPLAYMODE& m : m_adapter.modes)
            if (m.Format == format && index-- == 0) {
                *out = m;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }
    HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT, bool) override {
        return adapter == 0 && type == D3DDEVTYPE_HAL &&
                       (display == D3DFMT_X8R8G8B8 || display == D3DFMT_A8R8G8B8 || display == D3DFMT_R5G6B5)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, uint32_t usage, D3DRESOURCETYPE,
                              D3DFORMAT check) override {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        // Depth use is answered separately, since TextureFormat knows no depth format and would
        // refuse them all.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return IsDepthFormat(check) && check != D3DFMT_D15S1 && check != D3DFMT_D24X4S4 ? D3D_OK
                                                                                            : D3DERR_NOTAVAILABLE;
        // DXT and the other converted formats are reported as available even when the driver lacks
        // them, because Upload can expand them.
        TexFormat tf;
        if (!TextureFormat(check, &tf))
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override {
        return adapter == 0 && type == D3DDEVTYPE_HAL && IsDepthFormat(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps)
            return D3DERR_NOTAVAILABLE;
        *caps = m_adapter.halCaps;
        caps->DeviceType = D3DDEVTYPE_HAL;
        return D3D_OK;
    }
    // The focus window and the flags are not used: the context already belongs to its window, if
    // there is one.
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** device) override {
        return Create(adapter, type, params, false, device);
    }
    HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t, D3DPRESENT_PARAMETERS* params,
                           D3DDISPLAYMODEEX*, IDirect3DDevice9Ex** device) override {
        if (!m_extended)
            return D3DERR_NOTAVAILABLE;
        return Create(adapter, type, params, true, device);
    }

private:
    // Shared by both creation calls; a null argument, another adapter or a device type other than
    // HAL is refused before anything is made.
    HRESULT Create(uint32_t adapter, D3DDEVTYPE type, D3DPRESENT_PARAMETERS* params, bool extended,
                   IDirect3DDevice9** device) {
        if (!device || !params || adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        D3DCAPS9 caps;
        GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
        auto* d = new GLDeviceImpl(extended, *params, caps);
        // Writes the parameters the device settled on back to the caller, as Direct3D does.
        d->GetPresentParameters(params);
        *device = d;
        return D3D_OK;
    }
    bool m_extended;
    RecordingAdapter m_adapter;
};

// The factory InstallGLBackend registers. It returns null while no context has started; otherwise
// the caller receives the new object.
IDirect3D9* CreateGLDirect3D(bool extended) {
    if (!g_gl.started)
        return nullptr;
    MakeCurrent();
    return new GLDirect3D(extended);
}

} // namespace

// May be called again: once the window has its context, a further call only registers the backend
// anew. False means that nothing was registered by this call.
bool InstallGLBackend(void* window) {
    // An offscreen context made first (the start-up probe) gives way to the
    // window's once there is one.
    bool needWindow = window && !g_gl.sdlContext;
    if (!g_gl.started || needWindow) {
        bool ok = false;
        {
            // The driver's threads start with the cores of the thread that
            // starts them: all of the process's, whatever the main thread's.
            const ProcessProcessorsWhileStarting cores;
            // Must come before either start function, since the driver reads the variable only
            // once.
            ChooseSoftwareRasterizerThreads(cores.Count());
            ok = window ? StartSdl(static_cast<SDL_Window*>(window)) : StartEgl();
        }
        if (!ok) {
            if (window)
                DebugPrintf("OpenGL 3.3 core context could not be started (SDL window: %s)\n", SDL_GetError());
            else
                DebugPrintf("OpenGL 3.3 core context could not be started (EGL)\n");
            // The offscreen context draws nothing into a window: a window
            // without its own context falls back to the recording device.
            if (!g_gl.started || window)
                return false;
        } else {
            g_gl.started = true;
            // Read again after a change of context, as the window's driver may differ from the
            // offscreen one.
            ReadContextFacts();
            DebugPrintf("OpenGL %s: %s\n", window ? "in the window" : "offscreen", g_gl.description.c_str());
        }
    }
    Direct3DBackend b;
    b.kind = RENDER_BACKEND_GL;
    b.offersExtended = true;
    b.create = &CreateGLDirect3D;
    SetDirect3DBackend(b);
    return true;
}

// A context can be current on only one thread at a time, so this frees the offscreen one for
// another. MakeCurrent sees the 0 and binds it again on the thread that calls next; a window's
// context is left as it is.
void ReleaseGLOffscreenContext() {
    if (g_gl.current != 1)
        return;
    eglMakeCurrent(g_gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
    g_gl.current = 0;
}

bool GLContextStarted() {
    return g_gl.started;
}

const char* GLContextDescription() {
    return g_gl.description.c_str();
}

// The interval applies to the window's context that is current, and offscreen the call does
// nothing. The next device or reset sets it again from its own parameters.
void GLSetSwapInterval(bool vsync) {
    if (g_gl.window && g_gl.sdlContext)
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

bool GLIsSoftwareRenderer() {
    return g_gl.software;
}

// Reflects both the driver's support and the switch below, so the answer can change after
// SetGLDecodeCompressedTextures.
bool GLUsesCompressedTextures() {
    return DriverTakesDxt();
}

// Read at each format lookup and not stored with a texture: levels already uploaded stay as they
// are, and later uploads follow the new setting.
void SetGLDecodeCompressedTextures(bool decode) {
    g_decodeCompressed = decode;
}
