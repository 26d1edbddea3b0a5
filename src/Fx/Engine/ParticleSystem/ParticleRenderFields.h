// The own editor properties of a renderer kind as a table of rows (name,
// type name, field, byte size): lookup by index and by exact name, and the
// byte-wise copy of a value (booleans travel as one byte).
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace PS {

struct RenderFieldRow {
    const char* name;
    const char* typeName;
    void* field;
    size_t size;
};

// Row index (from the renderer's first own property) -> name and type name.
inline void RenderFieldInfo(const RenderFieldRow* rows, int count, int index, char* name, char* typeName) {
    if (index < 0 || index >= count)
        return;
    if (name)
        std::snprintf(name, PSI::IParticleRenderProperties::kPropertyNameSize, "%s", rows[index].name);
    if (typeName)
        std::snprintf(typeName, PSI::IParticleRenderProperties::kPropertyNameSize, "%s", rows[index].typeName);
}

// False when no row has that name.
inline bool RenderFieldSet(const RenderFieldRow* rows, int count, const char* name, const void* value) {
    for (const RenderFieldRow* r = rows; r != rows + count; ++r)
        if (std::strcmp(r->name, name) == 0) {
            if (std::strcmp(r->typeName, "bool") == 0)
                *static_cast<bool*>(r->field) = *static_cast<const uint8_t*>(value) != 0;
            else
                std::memcpy(r->field, value, r->size);
            return true;
        }
    return false;
}

inline bool RenderFieldGet(const RenderFieldRow* rows, int count, const char* name, void* value) {
    for (const RenderFieldRow* r = rows; r != rows + count; ++r)
        if (std::strcmp(r->name, name) == 0) {
            if (std::strcmp(r->typeName, "bool") == 0)
                *static_cast<uint8_t*>(value) = *static_cast<const bool*>(r->field) ? 1 : 0;
            else
                std::memcpy(value, r->field, r->size);
            return true;
        }
    return false;
}

} // namespace PS
