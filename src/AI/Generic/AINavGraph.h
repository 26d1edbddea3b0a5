// The A* search objects as the AI character asks them: whether an entity's
// position is associated with the graph of its action class.
//
// Minimal until the navigation graphs are built: no position is on a graph.
#pragma once

class cEntity;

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
};

class CAStar2D : public CAStarSup {
public:
    static CAStar2D* GetInstance() {
        static CAStar2D search;
        return &search;
    }
};
