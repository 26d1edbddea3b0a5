// Tracked allocation entry points and the global operator new and delete.
//
// Every entry point goes to the one CMemPool. A failed allocation raises the
// debug level to at least 1; the caller gets null and decides. Global new and
// delete use memory type 0. Under AddressSanitizer the global operators are
// left to the sanitizer so that every C++ object keeps its own checked heap
// block; MemAlloc and the pools still use the arena there.
#include "Global/Malloc2/Malloc2.h"

#include "Global/Malloc2/CMemPool.h"
#include "Global/Malloc2/MemAllocCounter.h"
#include "Main/Debug/DebugVars.h"

#include <cstring>
#include <new>

namespace {

const char* const kTypeNames[] = {
    "MEMORY_TYPE_Unknown",     "MEMORY_TYPE_Temporary",       "MEMORY_TYPE_ObjNombre",      "MEMORY_TYPE_CNodo3D",
    "MEMORY_TYPE_CNodoR",      "MEMORY_TYPE_CMaterial",       "MEMORY_TYPE_CMapaMat",       "MEMORY_TYPE_CMatParams",
    "MEMORY_TYPE_CMallaD3D",   "MEMORY_TYPE_CModelo",         "MEMORY_TYPE_CEscena",        "MEMORY_TYPE_CAnimNodo",
    "MEMORY_TYPE_AnimBlock",   "MEMORY_TYPE_AnimData",        "MEMORY_TYPE_RenderResource", "MEMORY_TYPE_RenderShader",
    "MEMORY_TYPE_Name",        "MEMORY_TYPE_cBaseScriptType", "MEMORY_TYPE_PyFunction",     "MEMORY_TYPE_PhysX",
    "MEMORY_TYPE_FixMemBlock", "MEMORY_TYPE_LuaPoolAlloc",    "MEMORY_TYPE_HashPoolAlloc",  "MEMORY_TYPE_GenPoolAlloc",
    "MEMORY_TYPE_PS_vMemPool", "MEMORY_TYPE_PS_vMemAlloc",    "MEMORY_TYPE_PS_Systems",     "MEMORY_TYPE_PS_SystemsDyn",
    "MEMORY_TYPE_FX",
};

thread_local int32_t* t_counter = nullptr;

} // namespace

void SetMemAllocCounter(int32_t* counter) {
    t_counter = counter;
}

int32_t* GetMemAllocCounter() {
    return t_counter;
}

void* MemAlloc(size_t size, const char* file, int line, int type) {
    void* p = GetMemPool()->Alloc(size, file, line, type);
    if (!p)
        RaiseDebugLevel(1);
    else if (t_counter)
        *t_counter += int32_t(size);
    return p;
}

void* MemAllocZero(size_t size, const char* file, int line, int type) {
    void* p = MemAlloc(size, file, line, type);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void* MemRealloc(void* block, size_t size, const char* file, int line, int type) {
    void* p = GetMemPool()->Realloc(block, size, file, line, type);
    if (!p && size)
        RaiseDebugLevel(1);
    return p;
}

void MemFree(void* block) {
    if (block)
        GetMemPool()->Free(block);
}

const char* MemoryTypeName(int type) {
    if (type < 0 || type >= int(sizeof(kTypeNames) / sizeof(kTypeNames[0])))
        return nullptr;
    return kTypeNames[type];
}

#if defined(__SANITIZE_ADDRESS__)
#define MALLOC2_KEEP_SANITIZER_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MALLOC2_KEEP_SANITIZER_NEW 1
#endif
#endif

#ifndef MALLOC2_KEEP_SANITIZER_NEW

void* operator new(size_t size) {
    void* p = MemAlloc(size, "Global/Malloc2", __LINE__, MEMORY_TYPE_Unknown);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t size) {
    void* p = MemAlloc(size, "Global/Malloc2", __LINE__, MEMORY_TYPE_Unknown);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return MemAlloc(size, "Global/Malloc2", __LINE__, MEMORY_TYPE_Unknown);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return MemAlloc(size, "Global/Malloc2", __LINE__, MEMORY_TYPE_Unknown);
}

void operator delete(void* p) noexcept {
    MemFree(p);
}
void operator delete[](void* p) noexcept {
    MemFree(p);
}
void operator delete(void* p, size_t) noexcept {
    MemFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    MemFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    MemFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    MemFree(p);
}

#endif
