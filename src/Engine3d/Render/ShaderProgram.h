// Shader programs: one vertex and one pixel shader with their constant tables.
//
// A program is built by name from "bmp/vsh/". The name's source path is only
// hashed; the text compiled is the variant source of one combination of entry
// points and defines, "bmp/vsh/<name>.<variant hash>.PC.vst", a GLSL file that
// holds both stages. Compiled stages are cached in "csh/" under the two hashes
// and compiled again only when the cache is missing or older than the variant
// source (in pack mode only when missing). A cache file holds a blob: magic,
// backend, stage, the stage text the device builds a shader from, and the
// constant table. Constants are reached through handles looked up once by name.
#pragma once

#include "Global/Malloc2/Malloc2.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>
#include <vector>

// Where the constant lives; from the constant table of the compiled code.
struct CShaderConstantDesc : public CMemAlloc<MEMORY_TYPE_RenderShader> {
    uint32_t registerSet = 0; // 1 bool, 2 int, 3 float, 0 other
    uint16_t rows = 0;
    uint16_t columns = 0;
    uint16_t elements = 0;
    uint16_t registerIndex = 0;
    uint16_t registerCount = 0;
};

// A handle on one constant: stage 0 not found, 1 vertex, 2 pixel.
struct CShaderConstant {
    int32_t stage = 0;
    CShaderConstantDesc* desc = nullptr;
    CShaderConstant() = default;
    ~CShaderConstant() { Clear(); }
    CShaderConstant(const CShaderConstant&) = delete;
    CShaderConstant& operator=(const CShaderConstant&) = delete;
    void Clear();
};

// One entry of a compiled stage's constant table.
struct ShaderConstantEntry {
    std::string name;
    CShaderConstantDesc desc;
};

// A compiled stage as stored in the cache files.
struct ShaderBlob {
    uint32_t backend = 0;
    uint32_t stage = 0; // 1 vertex, 2 pixel
    std::string text;
    std::vector<ShaderConstantEntry> constants;
};

constexpr uint32_t kShaderBlobMagic = 0x42534D44; // "DMSB"
constexpr uint32_t kShaderBlobBackendGLSL = 1;    // GLSL 3.30 stage text, built by the device
constexpr uint32_t kShaderSourceLimit = 64 * 1024;
constexpr uint32_t kShaderAbsentEntryHash = 341029;

std::vector<uint8_t> WriteShaderBlob(const ShaderBlob& blob);
// False (and a log line naming what) when the bytes are not a blob of our backend.
bool ReadShaderBlob(const void* data, size_t size, ShaderBlob* out, const char* what);

// Splits a define or option text at ';' and blanks; empty items are skipped.
std::vector<std::string> SplitShaderList(const char* text, size_t limit);
uint32_t ShaderVariantHash(const char* vertexEntry, const char* pixelEntry, const std::vector<std::string>& defines);
uint32_t ShaderPathHash(const char* name);
// The file names a program of this name and variant uses.
std::string ShaderVariantSourcePath(const char* name, uint32_t variantHash);
std::string ShaderCachePath(uint32_t pathHash, uint32_t variantHash, bool pixel);
// Compile flags: 8 always, 0x400 for "/Gfp", 4 for "/Od" (exact text).
uint32_t ShaderCompileFlags(const std::vector<std::string>& options);

class CShaderProgram {
public:
    CShaderProgram() = default;
    ~CShaderProgram() { Release(); }
    CShaderProgram(const CShaderProgram&) = delete;
    CShaderProgram& operator=(const CShaderProgram&) = delete;

    bool CreateShader(const char* name, const char* defines, const char* vertexEntry, const char* pixelEntry,
                      const char* vertexOptions, const char* pixelOptions);
    // The code block is new memory (type 15) the caller frees with MemFree.
    bool CompileShader(bool pixelStage, const char* text, uint32_t length, const char* entry,
                       const std::vector<std::string>& options, void** code, uint32_t* size);
    void Release();
    void ReleaseConstantTables();

    bool GetVSConstant(const char* name, CShaderConstant* handle);
    bool GetPSConstant(const char* name, CShaderConstant* handle);
    void Bind(bool vertex, bool pixel);
    void Unbind(bool vertex, bool pixel);
    void Hint(int) {}

    IDirect3DShader9* GetVertexShader() const { return m_vertexShader; }
    IDirect3DShader9* GetPixelShader() const { return m_pixelShader; }
    int32_t GetCodeBytes() const { return m_codeBytes; }
    // The flags of the last compilation (for the tools and tests).
    uint32_t GetLastCompileFlags() const { return m_lastFlags; }

private:
    bool BuildStage(bool pixel, bool mustCompile, const std::string& cachePath, const std::string& sourcePath,
                    const char* entry, const std::vector<std::string>& options, std::string* source, bool* sourceRead);

    IDirect3DShader9* m_pixelShader = nullptr;
    IDirect3DShader9* m_vertexShader = nullptr;
    std::vector<ShaderConstantEntry>* m_vertexConstants = nullptr;
    std::vector<ShaderConstantEntry>* m_pixelConstants = nullptr;
    int32_t m_codeBytes = 0;
    uint32_t m_lastFlags = 0;
};

// Constant writes; stage 0 does nothing.
void SetShaderConstantFloat(const CShaderConstant& handle, float value);
void SetShaderConstantVector(const CShaderConstant& handle, const float v[4]);
void SetShaderConstantVectors(const CShaderConstant& handle, const float* data, int n);
void SetShaderConstantMatrix(const CShaderConstant& handle, const float m[16]);
void SetShaderConstantArray(const CShaderConstant& handle, const float* data, int count, int columns, int rows);

// The device programs are created on and constants written to: the render
// application's, unless one is set here (tools and tests without a framework).
IDirect3DDevice9* ShaderDevice();
void SetShaderDevice(IDirect3DDevice9* device);

// Counts of variant-source reads and compilations (the cache's effect is observable).
struct ShaderCacheStats {
    int sourceReads = 0;
    int compiles = 0;
    int cacheLoads = 0;
};
ShaderCacheStats& GetShaderCacheStats();
// Forgets that the cache folder was made (a new data root).
void ResetShaderCacheFolder();
