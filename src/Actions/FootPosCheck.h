// cFootPosCheck: where a character's feet stand for each stance.
//
// A table of named entries, each with a left and a right pair: the foot's
// place on the ground plane in the character's own frame. The leg
// adjustment turns a pair by the character's heading and probes the ground
// there. Scripts add entries with AddFootPosCheck and reach them as vector
// members "<name>_Left" / "<name>_Right"; the name ends at the first "_",
// so an entry whose own name holds one is reachable only through the
// methods. Names are case-sensitive and at most 127 characters.
#pragma once

#include "Global/HashTable3.h"
#include "Global/Name.h"
#include "Global/Script/ScriptMembers.h"

class cFootPosCheck : public cBaseScriptType {
public:
    enum { LEFT = 0, RIGHT = 1, MAX_NAME = 127 };

    cFootPosCheck();
    ~cFootPosCheck() override;
    cFootPosCheck(const cFootPosCheck&) = delete;
    cFootPosCheck& operator=(const cFootPosCheck&) = delete;

    const char* GetTypeName() const override { return "FootPosCheck"; }
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Creates the entry, or overwrites the values of an existing one. False for a bad name.
    bool Add(const char* name, float leftA, float leftB, float rightA, float rightB);
    // The pair of a side (0 left, 1 right); false and zeros when the entry or side does not exist.
    bool Get(const char* name, int side, float* first, float* second) const;
    bool Set(const char* name, int side, float first, float second);

private:
    struct Entry {
        CName name;
        float pair[2][2];
    };
    Entry* Find(const char* name) const;

    CHashTable3 m_table;
};
