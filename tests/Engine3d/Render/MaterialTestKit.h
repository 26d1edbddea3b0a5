// A texture manager for the material tests, installed through the material
// texture hooks: texture objects by (name, alpha name) with reference counts,
// a has-alpha answer by name, and a log of creations and deletions.
#pragma once

#include "Engine3d/Render/Material.h"
#include "RenderDataKit.h"

#include <map>
#include <memory>
#include <string>

// Keeps fake textures in a map and lets material code reach them through hooks. Install publishes
// the manager in Current, because the hook lambdas capture nothing and find the map there.
// Creating makes a record without references, acquiring raises its count and hands out its address
// as a CTextura, releasing lowers the count but frees nothing, and deleting erases the record.
// MaterialTest deletes the global materials while this manager is still alive.
struct FakeTexture {
    std::string name, alpha;
    uint32_t flags = 0;
    int refs = 0;
};

struct FakeTextureManager {
    std::map<std::string, std::unique_ptr<FakeTexture>> textures;
    std::vector<std::string> deleted;
    int compressedAnswer = 0; // what the compressed search answers
    std::string compressedPath;

    static FakeTextureManager*& Current() {
        static FakeTextureManager* m = nullptr;
        return m;
    }
    // A null and an empty alpha name share a key: both give "stone|" for stone.
    static std::string Key(const char* name, const char* alpha) {
        return std::string(name ? name : "") + "|" + (alpha ? alpha : "");
    }
    // Valid just for pointers that acquireTexture handed out; no CTextura object stands behind
    // them.
    static FakeTexture* Of(CTextura* t) { return reinterpret_cast<FakeTexture*>(t); }

    void Install() {
        Current() = this;
        MaterialTextureHooks h;
        h.createTextureObject = [](const char* name, const char* alpha, int, uint32_t flags) {
            if (!name)
                return -1;
            // A second creation of the same pair keeps the first record, its flags and its count.
            auto& slot = Current()->textures[Key(name, alpha)];
            if (!slot) {
                slot.reset(new FakeTexture);
                slot->name = name;
                slot->alpha = alpha ? alpha : "";
                slot->flags = flags;
            }
            return 0;
        };
        h.acquireTexture = [](const char* name, const char* alpha) -> CTextura* {
            auto it = Current()->textures.find(Key(name, alpha));
            if (it == Current()->textures.end())
                return nullptr;
            ++it->second->refs;
            return reinterpret_cast<CTextura*>(it->second.get());
        };
        // The address of the record, not a COM object: a test may compare it but not call through
        // it.
        h.getDeviceTexture = [](CTextura* t) { return t ? reinterpret_cast<IDirect3DTexture9*>(t) : nullptr; };
        h.getInfo = [](CTextura* t, MaterialTextureInfo* info) {
            if (!t)
                return int(D3DERR_NOTFOUND);
            *info = MaterialTextureInfo();
            info->width = 64;
            info->height = 32;
            info->hasAlpha = (!Of(t)->alpha.empty() || Of(t)->name.find("alpha") != std::string::npos) ? 1 : 0;
            return 0;
        };
        h.release = [](CTextura* t) { return t ? --Of(t)->refs : -1; };
        h.deleteTexture = [](CTextura* t) {
            FakeTextureManager* m = Current();
            // The name is logged first, since the erase destroys the record t points to.
            m->deleted.push_back(Of(t)->name);
            m->textures.erase(Key(Of(t)->name.c_str(), Of(t)->alpha.c_str()));
        };
        h.findCompressedTexture = [](const char*, const char*, int, char* out, int size) {
            FakeTextureManager* m = Current();
            // With an answer of 0 or less, out stays unwritten.
            if (m->compressedAnswer > 0)
                std::snprintf(out, size_t(size), "%s", m->compressedPath.c_str());
            return m->compressedAnswer;
        };
        h.deviceReady = [] { return true; };
        SetMaterialTextureHooks(h);
    }
    ~FakeTextureManager() {
        // The hooks go before Current is cleared, as they follow it without a null check.
        SetMaterialTextureHooks(MaterialTextureHooks());
        Current() = nullptr;
    }
    int Refs(const char* name, const char* alpha = nullptr) {
        auto it = textures.find(Key(name, alpha));
        // -1 means no such texture, 0 one that nobody holds.
        return it == textures.end() ? -1 : it->second->refs;
    }
};

struct MaterialTest : RenderDataTest {
    FakeTextureManager textures;
    void SetUp() override {
        RenderDataTest::SetUp();
        textures.Install();
    }
    void TearDown() override {
        GetGlobalMaterialList().DeleteAll();
        RenderDataTest::TearDown();
    }
};
