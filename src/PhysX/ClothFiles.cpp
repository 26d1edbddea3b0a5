// The cloth's ".tc" and state files (see ClothFiles.h). Lengths are checked
// against the count the cloth expects before anything is copied, so a short
// or padded file never reads past its bytes or fills a buffer past the cloth.
#include "PhysX/ClothFiles.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A cloth never has more vertices than 16-bit indices reach.
const uint32_t kMaxClothParticles = 65536;

bool ReadWhole(const char* name, size_t limit, std::vector<uint8_t>* out, bool* tooLong) {
    *tooLong = false;
    cFilePack file;
    if (!name || !CheckDataName(name) || file.Open(name, FILE_MODE_READ) != 1)
        return false;
    const int size = file.GetSize();
    if (size < 0)
        return false;
    if (size_t(size) > limit) {
        *tooLong = true;
        return false;
    }
    out->assign(size_t(size), 0);
    return size == 0 || file.Read(out->data(), size) == size;
}

} // namespace

bool ParseClothTexCoords(const uint8_t* data, size_t size, uint32_t vertexCount, std::vector<float>* uvs) {
    uvs->clear();
    if (size % 8 != 0 || size / 8 < vertexCount || (size != 0 && !data))
        return false;
    uvs->resize(size_t(vertexCount) * 2);
    if (vertexCount)
        std::memcpy(uvs->data(), data, size_t(vertexCount) * 8);
    return true;
}

std::string WriteClothTexCoords(const std::vector<float>& uvs) {
    std::string out(uvs.size() * 4, '\0');
    if (!uvs.empty())
        std::memcpy(&out[0], uvs.data(), out.size());
    return out;
}

bool ReadClothTexCoordsFile(const char* name, uint32_t vertexCount, std::vector<float>* uvs) {
    uvs->clear();
    std::vector<uint8_t> bytes;
    bool tooLong = false;
    // Only the entries of the mesh's vertices are used; a file too long to be one is damaged anyway.
    const size_t limit = size_t(kMaxClothParticles) * 8;
    if (!ReadWhole(name, limit, &bytes, &tooLong)) {
        DebugPrintf("WARNING : cloth texture coordinates '%s' %s; the cloth has no render mesh\n", name ? name : "",
                    tooLong ? "are too long" : "can not be read");
        return false;
    }
    if (!ParseClothTexCoords(bytes.data(), bytes.size(), vertexCount, uvs)) {
        DebugPrintf("WARNING : cloth texture coordinates '%s' hold %u bytes, not 8 for each of %u vertices; the "
                    "cloth has no render mesh\n",
                    name, unsigned(bytes.size()), unsigned(vertexCount));
        return false;
    }
    return true;
}

bool ParseClothState(const uint8_t* data, size_t size, uint32_t particles, std::vector<NxVec3>* positions,
                     std::vector<NxVec3>* velocities) {
    positions->clear();
    velocities->clear();
    if (size < 4 || !data)
        return false;
    uint32_t count;
    std::memcpy(&count, data, 4);
    if (count != particles || count > kMaxClothParticles || size != 4 + size_t(count) * 24)
        return false;
    std::vector<NxVec3> p(count), v(count);
    const uint8_t* at = data + 4;
    for (std::vector<NxVec3>* list : {&p, &v})
        for (NxVec3& e : *list) {
            float f[3];
            std::memcpy(f, at, 12);
            at += 12;
            if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2]))
                return false;
            e = NxVec3(f[0], f[1], f[2]);
        }
    positions->swap(p);
    velocities->swap(v);
    return true;
}

bool ReadClothStateFile(const char* name, uint32_t particles, std::vector<NxVec3>* positions,
                        std::vector<NxVec3>* velocities) {
    positions->clear();
    velocities->clear();
    std::vector<uint8_t> bytes;
    bool tooLong = false;
    const size_t expected = 4 + size_t(particles) * 24;
    if (!CheckWriteName(name, kClothStateKind)) {
        DebugPrintf("ERROR : cloth state '%s' can not be read\n", name ? name : "");
        return false;
    }
    if (!ReadWhole(name, expected, &bytes, &tooLong)) {
        DebugPrintf("ERROR : cloth state '%s' %s\n", name ? name : "",
                    tooLong ? "is longer than the cloth's state" : "can not be read");
        return false;
    }
    if (!ParseClothState(bytes.data(), bytes.size(), particles, positions, velocities)) {
        DebugPrintf("ERROR : cloth state '%s' is damaged or not for a cloth of %u particles; nothing is changed\n",
                    name, unsigned(particles));
        return false;
    }
    return true;
}

bool WriteClothStateFile(const char* name, const std::vector<NxVec3>& positions,
                         const std::vector<NxVec3>& velocities) {
    // A state file is only ever a ".cst": a script can not aim it at a scene,
    // a script or another file of the game.
    if (!CheckWriteName(name, kClothStateKind) || positions.size() != velocities.size()) {
        DebugPrintf("ERROR : cloth state '%s' is not written\n", name ? name : "");
        return false;
    }
    UserStream out(name, false);
    out.storeDword(NxU32(positions.size()));
    for (const std::vector<NxVec3>* list : {&positions, &velocities})
        for (const NxVec3& e : *list) {
            out.storeFloat(e.x);
            out.storeFloat(e.y);
            out.storeFloat(e.z);
        }
    return out.Close();
}
