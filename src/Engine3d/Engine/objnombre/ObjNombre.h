// Named, reference-counted objects of the 3D layer.
//
// CObjRef only holds the count: whoever keeps a counted link adds one while it
// points at the object. Who deletes at zero is the holder's rule, not the
// object's (scene list links only decrement; outside holders delete).
// CObjNombre adds an owned name, allocated as "MEMORY_TYPE_ObjNombre" and
// written to chunk streams as a string (a null name as length 0).
#pragma once

#include <cstddef>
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

protected:
    // The name goes into the owner's buffer of `size` bytes (at most 255)
    // when it fits, else into a block of its own; the buffer must outlive the
    // object. Later names that fit reuse it.
    void SetNameInto(const char* text, char* buffer, size_t size);

private:
    uint8_t m_bufferSize = 0; // nonzero: m_name is the owner's buffer, not ours to free
    char* m_name = nullptr;
};
