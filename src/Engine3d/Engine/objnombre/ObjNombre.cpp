// Owned names of the 3D layer's objects.
#include "Engine3d/Engine/objnombre/ObjNombre.h"

#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Malloc2/Malloc2.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CObjNombre::~CObjNombre() {
    MemFree(m_name);
}

void CObjNombre::SetName(const char* text) {
    // The text may be our own name: copy before freeing.
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(MEM_ALLOC(n, MEMORY_TYPE_ObjNombre));
        if (copy)
            std::memcpy(copy, text, n);
    }
    MemFree(m_name);
    m_name = copy;
}

void CObjNombre::SetNameF(const char* format, ...) {
    if (!format) {
        SetName(nullptr);
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    SetName(buffer);
}

int CObjNombre::WriteName(cChunkStream* stream) const {
    return stream->WriteString(m_name);
}

int CObjNombre::ReadName(cChunkStream* stream) {
    char buffer[256];
    bool wasNull = false;
    if (stream->ReadStringOrNull(buffer, sizeof buffer, &wasNull) != 0)
        return -1;
    SetName(wasNull ? nullptr : buffer);
    return 0;
}
