// The HUD settings the bosses read and write. The HUD declares them; a test
// program without the HUD declares its own on first use.
#pragma once

#include "Global/Gvar/Gvar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline cIGvar* BossIntGvar(const char* name) {
    if (!FindGvar(name)) {
        // One per name for the program's life: gvars register themselves by name.
        static std::vector<cIGvar*> own;
        own.push_back(new cIGvar(name, 0, 0, "boss setting (test)"));
    }
    return dynamic_cast<cIGvar*>(FindGvar(name));
}

inline void SetBossInt(const char* name, int value) {
    cIGvar* v = BossIntGvar(name);
    ASSERT_NE(v, nullptr) << name;
    v->SetValue(value);
}

inline int BossInt(const char* name) {
    cIGvar* v = BossIntGvar(name);
    return v ? v->GetValue() : -1;
}

inline std::string BossNameShown() {
    if (!FindGvar("ScorerBossName"))
        static cSGvar own("ScorerBossName", "", 0, "boss name (test)");
    auto* v = dynamic_cast<cSGvar*>(FindGvar("ScorerBossName"));
    return v && v->GetValue() ? v->GetValue() : std::string("?");
}
