// The imported actors' naming rules and Euler decomposition (see
// RagdollImportRules.h).
#include "Actions/RagdollImportRules.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Turns imported actor names into part names and model paths, and exported rotations into engine
// matrices. Both parsers split the name at '_', check the number of parts and let Join drop the
// tail and glue the rest together. The matrix is built from the angles that RotationToEulerXYZ
// finds.
const size_t kMaxPart = 255;

// Split at '_'; false when a part is longer than the rule allows.
bool Split(const char* name, std::vector<std::string>* parts) {
    parts->clear();
    std::string current;
    for (const char* p = name;; ++p) {
        // The terminator closes the last part too, and empty parts are kept, so "a__b" gives
        // three.
        if (*p == '_' || *p == '\0') {
            if (current.size() > kMaxPart)
                return false;
            parts->push_back(current);
            current.clear();
            if (*p == '\0')
                break;
        } else {
            current += *p;
        }
    }
    return true;
}

// Drops the trailing number and an "NC" before it; false when nothing is left from first on.
bool Join(std::vector<std::string>& parts, size_t first, sPartName* out) {
    // The last part goes without a check that it is a number. Callers must pass at least one part.
    // With first = 1, "RD_L_Arm_NC_3" becomes "L_Arm_" with noCollision set.
    parts.pop_back();
    out->noCollision = false;
    if (parts.size() > first && parts.back() == "NC") {
        parts.pop_back();
        out->noCollision = true;
    }
    out->name.clear();
    for (size_t i = first; i < parts.size(); ++i)
        out->name += parts[i] + "_";
    return !out->name.empty();
}

} // namespace

bool ParseRagdollPartName(const char* name, sPartName* out) {
    std::vector<std::string> parts;
    if (!name || std::strncmp(name, "RD_", 3) != 0 || !Split(name, &parts) || parts.size() <= 2)
        return false;
    if (!Join(parts, 1, out) || out->name.size() >= 256)
        return false;
    // Done after the split, so this byte can put an underscore inside a part without dividing it.
    // The cast is needed where char is signed.
    for (char& c : out->name)
        if (static_cast<unsigned char>(c) == 0xF1)
            c = '_';
    out->modelPath.clear();
    return true;
}

bool ParseObjectPartName(const char* name, sPartName* out) {
    std::vector<std::string> parts;
    // At least four parts are needed. The second one is required but not used: "OF_x_Box_2" gives
    // the stem "Box".
    if (!name || std::strncmp(name, "OF_", 3) != 0 || !Split(name, &parts) || parts.size() <= 3)
        return false;
    if (!Join(parts, 2, out))
        return false;
    const std::string stem = out->name.substr(0, out->name.size() - 1);
    out->modelPath = "Models/Physics/" + stem + "/" + stem + ".m3d";
    return out->modelPath.size() < 512;
}

NxVec3 RotationToEulerXYZ(const NxMat33& m) {
    const float kPi = 3.14159265358979323846f;
    float ax, ay, az;
    // h is the cosine of ay. Near 0 the arguments of az vanish as well, so ax alone takes the
    // remaining turn.
    const float h = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0]);
    if (h > 1.9073486e-6f) {
        ax = std::atan2(m.m[2][1], m.m[2][2]);
        ay = std::atan2(-m.m[2][0], h);
        az = std::atan2(m.m[1][0], m.m[0][0]);
    } else {
        ax = std::atan2(-m.m[1][2], m.m[1][1]);
        ay = std::atan2(-m.m[2][0], h);
        az = 0.0f;
    }
    // Shifting ax and az by pi and mirroring ay gives the same rotation. In degrees, (170, 10,
    // 170) becomes (-10, 170, -10).
    if (std::fabs(ax) > kPi / 2 && std::fabs(az) > kPi / 2) {
        ax = ax > 0 ? -(kPi - std::fabs(ax)) : (kPi - std::fabs(ax));
        ay = ay >= 0 ? (kPi - std::fabs(ay)) : -(kPi - std::fabs(ay));
        az = az > 0 ? -(kPi - std::fabs(az)) : (kPi - std::fabs(az));
    }
    return NxVec3(ax, ay, az);
}

M4D ExportRotationToEngine(const NxMat33& m) {
    const NxVec3 a = RotationToEulerXYZ(m);
    M4D rx, rz, ry, t, out;
    M4DRotationX(&rx, -a.x);
    M4DRotationZ(&rz, -a.y);
    M4DRotationY(&ry, -a.z);
    M4DMultiply(rx, &t, rz);
    M4DMultiply(t, &out, ry);
    return out;
}
