// The ragdoll damage part's script members (see RagDollDamagePart.h).
#include "Actions/RagDollDamagePart.h"

#include <cstring>

namespace {

// Gives scripts access to a damage part's fields by name and translates its surface between index
// and name. Each access method picks the field, reads or writes it, and leaves unknown names to
// the base class. The lookup functions held here are shared by all parts and must be installed
// before a script writes "SurfaceStr", because the name is resolved at once and not kept.
sRagDollSurfaceNames g_surfaces;

bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

} // namespace

void SetRagDollSurfaceNames(const sRagDollSurfaceNames& names) {
    g_surfaces = names;
}

// The copy constructor uses this as well, so a field left out here would fall back to its default
// in new parts.
void cRagDollDamagePart::CopyFrom(const cRagDollDamagePart& other) {
    Name = other.Name;
    Damage = other.Damage;
    Surface = other.Surface;
    FXUsed = other.FXUsed;
    ShieldBreaker = other.ShieldBreaker;
    ImpulseMultiplier = other.ImpulseMultiplier;
}

bool cRagDollDamagePart::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Is(name, "FXUsed") ? &FXUsed : Is(name, "ShieldBreaker") ? &ShieldBreaker : nullptr;
    if (!field)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cRagDollDamagePart::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "Surface"))
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        Surface = *value;
    else
        *value = Surface;
    return true;
}

bool cRagDollDamagePart::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "Damage") ? &Damage : Is(name, "ImpulseMultiplier") ? &ImpulseMultiplier : nullptr;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool cRagDollDamagePart::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Name")) {
        // A null string is stored as an empty name.
        if (set)
            Name = *value ? *value : "";
        else
            *value = GetName();
        return true;
    }
    if (Is(name, "SurfaceStr")) {
        if (set) {
            // A null name or a missing lookup gives -1, the same as an unknown surface.
            Surface = *value && g_surfaces.indexOf ? g_surfaces.indexOf(*value) : -1;
        } else {
            const char* text = g_surfaces.nameOf ? g_surfaces.nameOf(Surface) : nullptr;
            *value = text ? text : "";
        }
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}
