// sTgtData: the parameters of a target search that every weapon type carries
// twice (ranged and melee), copied by value by callers that adjust them.
//
// A fresh record takes the player character's lock-on settings ("CharLock…")
// at the moment it is made; the angles are kept in radians and shown to
// scripts in degrees.
#pragma once

struct sTgtData {
    sTgtData();

    // Number members by exact name; false for an unknown name.
    bool AccessFloat(const char* name, double* value, bool set);
    // No integer members: mode and the flags are set by code only.
    bool AccessInt(const char* name, int* value, bool set) const;

    int mode;
    float MinorDistance;
    float NearDist;
    float nearAngle;
    float FarDist;
    float farAngle;
    bool pressed;
    float aimingPress;
    float aimingRelease;
    bool throughWalls;
};
