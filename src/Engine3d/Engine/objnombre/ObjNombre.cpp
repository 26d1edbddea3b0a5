// Owned names of the 3D layer's objects.
#include "Engine3d/Engine/objnombre/ObjNombre.h"

#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Malloc2/Malloc2.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Keeps a name either in a heap block this object frees or in a buffer its owner lends. A nonzero
// m_bufferSize marks the lent case, so each free tests it first. The formatting and reading
// methods build the text in a local buffer and pass it to SetName.
CObjNombre::~CObjNombre() {
    if (!m_bufferSize)
        MemFree(m_name);
}

void CObjNombre::SetName(const char* text) {
    size_t n = text ? std::strlen(text) + 1 : 0;
    if (m_bufferSize && n && n <= m_bufferSize) {
        std::memmove(m_name, text, n);
        return;
    }
    // The text may be our own name: copy before freeing.
    char* copy = nullptr;
    if (text) {
        copy = static_cast<char*>(MEM_ALLOC(n, MEMORY_TYPE_ObjNombre));
        if (copy)
            std::memcpy(copy, text, n);
    }
    if (!m_bufferSize)
        MemFree(m_name);
    // From here the name is a heap block or null, so a lent buffer is not used again until
    // SetNameInto supplies one.
    m_bufferSize = 0;
    m_name = copy;
}

void CObjNombre::SetNameInto(const char* text, char* buffer, size_t size) {
    size_t n = text ? std::strlen(text) + 1 : 0;
    // The size must fit the uint8_t m_bufferSize, hence the limit of 255.
    if (!buffer || !n || n > size || size > 255) {
        SetName(text);
        return;
    }
    // the text may be our own name, in the buffer or in a block
    std::memmove(buffer, text, n);
    if (!m_bufferSize)
        MemFree(m_name);
    m_bufferSize = uint8_t(size);
    m_name = buffer;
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
    // A failed read returns before SetName, so the old name stays.
    if (stream->ReadStringOrNull(buffer, sizeof buffer, &wasNull) != 0)
        return -1;
    SetName(wasNull ? nullptr : buffer);
    return 0;
}
