// cAISteeringControlDLC ("AI STEERING CONTROL DLC"): the later content's
// steering control, the framework's own under a text of its own, so the
// later kinds' controls answer both.
#pragma once

#include "AI/Generic/AISteeringControl.h"

class cAISteeringControlDLC : public cAISteeringControl {
public:
    static constexpr const char* kDesc = "AI STEERING CONTROL DLC";
    cAISteeringControlDLC(cEntity* entity, cAIComponent* creator) : cAISteeringControl(entity, creator) {}
    ~cAISteeringControlDLC() override = default;
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
};
