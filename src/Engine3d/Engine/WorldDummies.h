// World dummies: named points of the level (position, rotation, optional
// settings) taken out of the level scene's empty "DM_" nodes, kept beside
// the level in "&U&D&N.dum" so a level loaded from its compiled cache gets
// them back, and added by hand in "MoreDummies.ini".
//
// The world search walks the current world's dummies and then its level
// scene's nodes by name or pattern; one search runs at a time.
#pragma once

#include "Engine3d/Engine/objnombre/ObjNombre.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstring>
#include <strings.h>

class CIniFile;
class CNodo3D;

class CWorldDummy : public CObjNombre {
public:
    // Takes the node's name, world placement and settings (the node keeps none).
    explicit CWorldDummy(CNodo3D* node);
    // An empty dummy for a reader to fill.
    CWorldDummy() = default;
    CWorldDummy(const char* name, const V3D& position, const V3D& rotation);
    ~CWorldDummy();
    CWorldDummy(const CWorldDummy&) = delete;
    CWorldDummy& operator=(const CWorldDummy&) = delete;

    M4D GetMatrix() const;

    CWorldDummy* next = nullptr;
    V3D position;
    V3D rotation; // radians: x pitch, y yaw, z roll
    CIniFile* settings = nullptr;
};

// The ".dum" file of a level path. Reading returns -1 (list untouched) when
// the file is missing or damaged; a damaged file ends at its first failed
// read with a log line.
int WriteDummyFile(const char* levelPath, CWorldDummy* list);
int ReadDummyFile(const char* levelPath, CWorldDummy** list);
void FreeDummyList(CWorldDummy** list);

// The first record of a next-linked named list at (or strictly after) the
// given one whose name equals the text, exactly or without regard to case.
template <class T> T* FindInNamedList(T* record, const char* name, bool fromThis, bool exact) {
    if (!record || !name)
        return nullptr;
    for (T* r = fromThis ? record : record->next; r; r = r->next) {
        const char* n = r->GetName();
        if (n && (exact ? std::strcmp(n, name) == 0 : strcasecmp(n, name) == 0))
            return r;
    }
    return nullptr;
}

struct sWorldSearchResult {
    char name[64];
    V3D position;
    M4D matrix;
    uint8_t dummy; // 1 for a world dummy and for a node without an object
};

void BeginWorldSearch(const char* pattern, bool wildcard);
bool NextWorldSearchResult(sWorldSearchResult* result);
// Clears the search and tells cached sector records the world changed.
void ResetWorldSearch();
