// Target-search record and the lock-on settings its defaults come from.
#include "character/WeaponType/TgtData.h"

#include "Global/Gvar/Gvar.h"

#include <cstring>

namespace {

// Binds the lock-on settings to configuration variables and builds each sTgtData from their values
// at that moment, so a later change reaches only records made afterwards. The settings hold angles
// in degrees; the constructor turns them into radians, and AccessFloat converts again in both
// directions when members are reached by name.
const float kDegToRad = 3.14159265358979323846f / 180.0f;

// Constant initialisers put these values in place before any constructor runs, so a record built
// during static start-up still reads the defaults.
float g_lockNearAngle = 10.0f, g_lockFarAngle = 0.0f, g_lockDist = 5000.0f, g_lockNDist = 200.0f, g_lockMinor = 0.0f,
      g_lockDistV = 0.5f, g_aimLockDistV = 0.0f;

cFGvar CharLockNearAngleGvar("CharLockNearAngle", &g_lockNearAngle, 0, "Lock enemy nearest factor");
cFGvar CharLockFarAngleGvar("CharLockFarAngle", &g_lockFarAngle, 0, "Lock enemy farest factor");
cFGvar CharLockDistGvar("CharLockDist", &g_lockDist, 0, "Lock enemy factor Far Distance");
cFGvar CharLockNDistGvar("CharLockNDist", &g_lockNDist, 0, "Lock enemy factor Near Distance");
cFGvar CharLockMinorGvar("CharLockMinor", &g_lockMinor, 0, "Lock enemy Minor distance 360 (every weapon)\n");
cFGvar CharLockDistVGvar("CharLockDistV", &g_lockDistV, 0,
                         "Importance of the distance in the auto-target desition 1 = all, 0 = none. (automatic shoot)");
cFGvar CharAimLockDistVGvar("CharAimLockDistV", &g_aimLockDistV, 0,
                            "Importance of the distance in the auto-target desition 1 = all, 0 = none. (if aiming)");

} // namespace

sTgtData::sTgtData()
    : mode(1), MinorDistance(g_lockMinor), NearDist(g_lockNDist), nearAngle(g_lockNearAngle * kDegToRad),
      FarDist(g_lockDist), farAngle(g_lockFarAngle * kDegToRad), pressed(false), aimingPress(g_lockDistV),
      aimingRelease(g_aimLockDistV), throughWalls(false) {}

// Names must match exactly, case included. An unknown name returns false with nothing touched,
// which lets cWeaponType try its base class next.
bool sTgtData::AccessFloat(const char* name, double* value, bool set) {
    if (!name || !value)
        return false;
    float* field = nullptr;
    bool angle = false;
    if (!std::strcmp(name, "nearAngle")) {
        field = &nearAngle;
        angle = true;
    } else if (!std::strcmp(name, "farAngle")) {
        field = &farAngle;
        angle = true;
    } else if (!std::strcmp(name, "aimingRelease")) {
        field = &aimingRelease;
    } else if (!std::strcmp(name, "aimingPress")) {
        field = &aimingPress;
    } else if (!std::strcmp(name, "FarDist")) {
        field = &FarDist;
    } else if (!std::strcmp(name, "NearDist")) {
        field = &NearDist;
    } else if (!std::strcmp(name, "MinorDistance")) {
        field = &MinorDistance;
    } else {
        return false;
    }
    // Writing 90 to nearAngle stores about 1.5708, and reading divides by the same factor to give
    // about 90 again; other members use 1.
    const double scale = angle ? kDegToRad : 1.0;
    if (set)
        *field = float(*value * scale);
    else
        *value = *field / scale;
    return true;
}

bool sTgtData::AccessInt(const char*, int*, bool) const {
    return false;
}
