// Named, reference-counted objects of the 3D layer.
//
// CObjRef only holds the count: whoever keeps a counted link adds one while it
// points at the object. Who deletes at zero is the holder's rule, not the
// object's (scene list links only decrement; outside holders delete).
// CObjNombre adds an owned name, allocated as "MEMORY_TYPE_ObjNombre" and
// written to chunk streams as a string (a null name as length 0).
#pragma once

#include <cstdint>

class cChunkStream;

class CObjRef {
public:
    int32_t refCount = 0;

    void AddRef() { ++refCount; }
    // The count after the decrement.
    int32_t DecRef() { return --refCount; }
};

class CObjNombre : public CObjRef {
public:
    CObjNombre() = default;
    ~CObjNombre();
    CObjNombre(const CObjNombre&) = delete;
    CObjNombre& operator=(const CObjNombre&) = delete;

    void SetName(const char* text);
    void SetNameF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* GetName() const { return m_name; }
    int WriteName(cChunkStream* stream) const;
    // At most 255 characters; a stored length 0 gives a null name.
    int ReadName(cChunkStream* stream);

private:
    char* m_name = nullptr;
};
