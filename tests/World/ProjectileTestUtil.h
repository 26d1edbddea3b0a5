// Shared pieces of the projectile and steering tests: a level made of
// planes for the physics segment test, a recorder of script callbacks, and a
// physics body that lines strike within a radius of its position.
#pragma once

#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Geometry.h"
#include "PhysX/PhysicsScene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The surface table with the scene materials of a started SDK, some
// surfaces given their restitution; Stop takes it all down again.
struct PhysicalSurfaces {
    void Start(std::initializer_list<std::pair<int, float>> restitutions) {
        InitPhysics();
        CreateSurfaceTable();
        for (int i = 0; i < SURFACE_COUNT; ++i)
            GetSurfaceData(i)->ResetForScene(GetPhysicsScene());
        for (const auto& r : restitutions) {
            double v = r.second;
            GetSurfaceData(r.first)->AccessFloat("Restitution", &v, true);
        }
    }
    void Stop() {
        for (int i = 0; i < SURFACE_COUNT; ++i)
            GetSurfaceData(i)->ResetForScene(nullptr);
        DestroySurfaceTable();
        ShutdownPhysics();
    }
};

// n·p = d, struck from either side; material index and owning entity of the struck shape.
struct TestPlane {
    V3D normal;
    float d;
    int material;
    cEntity* entity;
};

inline std::vector<TestPlane>& TestPlanes() {
    static std::vector<TestPlane> planes;
    return planes;
}

// The nearest plane the segment crosses; the normal faces the start.
inline bool PlaneLevel(const V3D& start, const V3D& end, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    float best = 2.0f;
    for (const TestPlane& p : TestPlanes()) {
        const float a = V3DDot(p.normal, start) - p.d, b = V3DDot(p.normal, end) - p.d;
        if (a * b > 0.0f || a == b)
            continue;
        const float t = a / (a - b);
        if (t >= best)
            continue;
        best = t;
        *point = start + (end - start) * t;
        const V3D n = a >= 0.0f ? p.normal : -p.normal;
        hit->plane = V4D(n, -V3DDot(n, *point));
        hit->point = *point;
        hit->material = p.material;
        hit->entity = p.entity;
    }
    if (best > 1.0f)
        *point = end;
    return best <= 1.0f;
}

inline std::vector<std::string>& Callbacks() {
    static std::vector<std::string> calls;
    return calls;
}

// Reads the arguments by letters: o (entity name or "none"), f (%g), s.
inline std::string ReadArgs(cAbstractFile* a, const char* letters) {
    std::string out;
    for (const char* c = letters; *c; ++c) {
        if (a->Tell() >= a->GetSize())
            break;
        if (!out.empty())
            out += ",";
        if (*c == 's') {
            char text[256];
            a->ReadString(text, sizeof(text));
            out += text;
        } else if (*c == 'o') {
            int32_t id = 0;
            a->ReadInt32(&id);
            cBaseScriptType* o = cBaseScriptType::FindScriptObject(uint32_t(id));
            cEntity* e = o ? dynamic_cast<cEntity*>(o) : nullptr;
            out += e ? e->GetName() : "none";
        } else if (*c == 'f') {
            float v = 0;
            a->ReadFloat(&v);
            char text[32];
            std::snprintf(text, sizeof(text), "%g", std::fabs(v) < 1e-4f ? 0.0f : v);
            out += text;
        }
    }
    return out;
}

// A physics body (the type lines treat as one) struck within 30 units of its position.
class StruckBody : public cObjEntity {
public:
    StruckBody(const char* name, float x, float y, float z) : cObjEntity(name, x, y, z) { SetCollisionMask(8); }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxBodyPhysics || cObjEntity::IsTypeHash(hash);
    }
    bool IsHittable() const override { return true; }
    bool CollideSegment(const V3D& start, V3D* end) override {
        V3D p;
        GetPosition(&p);
        V3D closest;
        if (PointToSegmentDistanceSq(start, *end, p, &closest) > 900.0f)
            return false;
        *end = closest;
        return true;
    }
};
