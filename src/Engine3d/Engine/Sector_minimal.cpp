// The sector records' clear, release and fill operations.
#include "Engine3d/Engine/Sector.h"

#include "Engine3d/Engine/Nodo3D.h"

#include <cstring>

namespace {

// Drops one counted reference; the last one deletes the object.
void DropReference(CNodo3D* object) {
    // DecRef gives the number of references left, so zero means this was the last one.
    if (object && object->DecRef() <= 0)
        delete object;
}

} // namespace

// Overwrites the pointers without dropping their references; a record that holds any needs Release
// first.
void CSector::Clear() {
    id = -1;
    spare = 0;
    nameNode = nullptr;
    for (CNodo3D*& o : objects)
        o = nullptr;
    objectCount = 0;
    std::memset(flags, 0, sizeof(flags));
}

void CSector::Release() {
    DropReference(nameNode);
    nameNode = nullptr;
    // Holds the count to 0..kSectorObjects so the loop stays inside the array. Dropped pointers
    // become null, so a second Release drops nothing twice.
    int n = objectCount < 0 ? 0 : (objectCount > kSectorObjects ? kSectorObjects : objectCount);
    for (int i = 0; i < n; ++i) {
        DropReference(objects[i]);
        objects[i] = nullptr;
    }
}

void CSectorVisibility::Clear() {
    id = -1;
    for (float& n : numbers)
        n = 0;
    flag1 = flag2 = 0;
    std::memset(visible, 0, sizeof(visible));
    count = 0;
}

void CSectorVisibility::SetAll(bool on) {
    // Fills list with each sector's own number, so its first count entries are right in both
    // cases.
    for (int i = 0; i < kVisibilitySectors; ++i) {
        visible[i] = on ? 1 : 0;
        entries[i].sector = i;
        entries[i].boxMin = V3D(-1, -1, 0);
        entries[i].boxMax = V3D(1, 1, 1);
        entries[i].visible = on ? 1 : 0;
        list[i] = uint16_t(i);
    }
    count = on ? kVisibilitySectors : 0;
}
