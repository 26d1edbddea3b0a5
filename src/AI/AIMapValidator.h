// cAIMapValidator: the AI map validator's list of excluded names per level
// and the warnings it collects.
//
// Minimal until the enemy bases are built: the exclusion list is empty and
// warnings are only kept in a list.
#pragma once

#include "Global/Math/Vector.h"

#include <string>
#include <vector>

class cAIMapValidator {
public:
    struct sWarning {
        int kind = 0;
        std::string text;
        V3D position;
        bool hasPosition = false;
    };

    static cAIMapValidator* GetInstance();
    static void ReleaseInstance();

    bool IsInExclusionList(const char* level, const char* name) const;
    sWarning* AddWarning(int kind, const char* text);
    const std::vector<sWarning>& GetWarnings() const { return m_warnings; }

private:
    std::vector<sWarning> m_warnings;
};
