// Tracked memory.
//
// Every engine allocation names its source file, line and memory type.
// CMemPool serves blocks from one 0x12C00000-byte arena, reserved lazily at
// the first allocation; memory type 15 and whatever the full arena cannot
// serve come from the process heap. Classes take their memory type from the
// base CMemAlloc<N>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

enum MemoryType {
    MEMORY_TYPE_Unknown = 0,
    MEMORY_TYPE_Temporary = 1,
    MEMORY_TYPE_ObjNombre = 2,
    MEMORY_TYPE_CNodo3D = 3,
    MEMORY_TYPE_CNodoR = 4,
    MEMORY_TYPE_CMaterial = 5,
    MEMORY_TYPE_CMapaMat = 6,
    MEMORY_TYPE_CMatParams = 7,
    MEMORY_TYPE_CMallaD3D = 8,
    MEMORY_TYPE_CModelo = 9,
    MEMORY_TYPE_CEscena = 10,
    MEMORY_TYPE_CAnimNodo = 11,
    MEMORY_TYPE_AnimBlock = 12,
    MEMORY_TYPE_AnimData = 13,
    MEMORY_TYPE_RenderResource = 14,
    MEMORY_TYPE_RenderShader = 15,
    MEMORY_TYPE_Name = 16,
    MEMORY_TYPE_cBaseScriptType = 17,
    MEMORY_TYPE_PyFunction = 18,
    MEMORY_TYPE_PhysX = 19,
    MEMORY_TYPE_FixMemBlock = 20,
    MEMORY_TYPE_LuaPoolAlloc = 21,
    MEMORY_TYPE_HashPoolAlloc = 22,
    MEMORY_TYPE_GenPoolAlloc = 23,
    MEMORY_TYPE_PS_vMemPool = 24,
    MEMORY_TYPE_PS_vMemAlloc = 25,
    MEMORY_TYPE_PS_Systems = 26,
    MEMORY_TYPE_PS_SystemsDyn = 27,
    MEMORY_TYPE_FX = 28,
};

void* MemAlloc(size_t size, const char* file, int line, int type);
void* MemAllocZero(size_t size, const char* file, int line, int type);
void* MemRealloc(void* block, size_t size, const char* file, int line, int type);
void MemFree(void* block);
const char* MemoryTypeName(int type);

#define MEM_ALLOC(size, type) MemAlloc((size), __FILE__, __LINE__, (type))
#define MEM_ALLOC_ZERO(size, type) MemAllocZero((size), __FILE__, __LINE__, (type))
#define MEM_REALLOC(block, size, type) MemRealloc((block), (size), __FILE__, __LINE__, (type))

// Gives a class its allocation and release through MemAlloc/MemFree.
template <int N> class CMemAlloc {
public:
    static void* operator new(size_t size) {
        void* p = MemAlloc(size, "Global/Malloc2", 146, N);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {
        return MemAlloc(size, "Global/Malloc2", 147, N);
    }
    static void* operator new[](size_t size) {
        void* p = MemAlloc(size, "Global/Malloc2", 148, N);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p) noexcept { MemFree(p); }
    static void operator delete[](void* p) noexcept { MemFree(p); }
};
