// Node objects: whatever a scene node carries (mesh, device mesh, light,
// camera, portal, cloth, or nothing but a placement).
//
// The node owns its object and drives it through eight virtual operations, in
// this slot order: destroy, update, render, restore and invalidate device
// objects, draw debug, save chunk, load chunk. The type code tells callers
// what a node carries; tests compare the whole code. Saved objects write their
// own unsized chunk inside the scene's node record, so a body cannot be
// skipped by a reader that does not know it.
#pragma once

#include <cstdint>

class cChunkStream;
class CMaterial;
class CNodo3D;
class CNodoR;

enum : uint32_t {
    OBJ3D_NONE = 0,
    OBJ3D_MALLATRI = 0xA1000001,
    OBJ3D_MALLAD3D = 0xA1000002,
    OBJ3D_CAMARA = 0xA2000004,
    OBJ3D_LUZ = 0xA3000008,
    OBJ3D_PORTAL = 0xA7000100,
    OBJ3D_CLOTH = 0xA8000200,
};

// A colour as scenes and lights store it: red, green, blue, a fourth byte, then
// a float intensity.
struct sColorIntensity {
    uint8_t rgba[4];
    float intensity;
};

// What an object's save and load see of the scene around it.
struct sChunkContext {
    int32_t* materialCount; // the scene's material count
    CMaterial*** materials; // and its material array: meshes store indices into it
    CNodo3D* node;          // the node being written or read
};

class IObjeto3D {
public:
    explicit IObjeto3D(uint32_t type = OBJ3D_NONE) : typeCode(type) {}
    virtual ~IObjeto3D() { typeCode = OBJ3D_NONE; }
    IObjeto3D(const IObjeto3D&) = delete;
    IObjeto3D& operator=(const IObjeto3D&) = delete;

    virtual void Update(CNodoR* entry) = 0;
    virtual void Render(CNodoR* entry) = 0;
    virtual void RestoreDeviceObjects() = 0;
    virtual void InvalidateDeviceObjects() = 0;
    virtual void DrawDebug(CNodoR* entry) { (void)entry; }
    virtual bool Save(cChunkStream* stream, sChunkContext* context) {
        (void)stream;
        (void)context;
        return false;
    }
    virtual bool Load(cChunkStream* stream, sChunkContext* context) {
        (void)stream;
        (void)context;
        return false;
    }

    uint32_t typeCode;
};

// The plain object: a counted reference on its node and nothing else.
class CObjBase3D : public IObjeto3D {
public:
    explicit CObjBase3D(uint32_t type = OBJ3D_NONE) : IObjeto3D(type) {}
    ~CObjBase3D() override;

    void Update(CNodoR*) override {}
    void Render(CNodoR*) override {}
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}

    // Counts the new node up before the old one down (deleted at 0).
    void SetNode(CNodo3D* node);
    CNodo3D* GetNode() const { return m_node; }

protected:
    CNodo3D* m_node = nullptr;
};

// Replaces a counted node link held outside a scene list: the new node is
// counted up first, the old one down and deleted when nothing holds it.
void SetCountedNode(CNodo3D** link, CNodo3D* node);
