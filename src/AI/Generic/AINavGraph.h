// The A* search objects as the AI character asks them: whether an entity's
// position is associated with the graph of its action class.
//
// Minimal until the navigation graphs are built: no position is on a graph
// and no path is found.
#pragma once

#include "Global/Math/Vector.h"

#include <vector>

class cEntity;

// A search's parameters after its name: the largest turn between legs
// (degrees) and the most points it may visit per step.
struct sAStarParams {
    char name[32] = "";
    float maxTurn = 45.0f;
    int stepPoints = 14;
};

class CAStarSup {
public:
    virtual ~CAStarSup() = default;
    bool IsPositionOnGraph(const cEntity* entity) const {
        (void)entity;
        return false;
    }
};

class CAStar : public CAStarSup {
public:
    static CAStar* GetInstance() {
        static CAStar search;
        return &search;
    }
    // The points of a path from start to end over the 3D graph (the ends left out).
    bool FindPath(const V3D& start, const V3D& end, const sAStarParams& params, std::vector<V3D>* points) {
        (void)start;
        (void)end;
        (void)params;
        (void)points;
        return false;
    }
};

class CAStar2D : public CAStarSup {
public:
    static CAStar2D* GetInstance() {
        static CAStar2D search;
        return &search;
    }
};
