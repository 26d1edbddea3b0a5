// AI hearing: level scripts tell the enemies that something could be heard.
// A notice reaches, as EVENT_SOUND, every enabled AI of the meta-team whose
// hearing radius (the "HearingDetectionRadius" of the parameter section
// named after its behaviour) reaches the point; sounds are throttled by
// group so that a burst does not flood the AIs. Made on first use, gone at
// the level reset.
#pragma once

#include "Global/Math/Vector.h"

class cAIHearingManager {
public:
    enum { NUM_GROUPS = 3 };

    static cAIHearingManager* GetInstance();
    static bool Exists();
    static void Destroy();

    // Against the world's game clock.
    bool CanNotify(int group, bool force);
    void NotifySound(const V3D& point, float extraRadius, int group, bool force, const char* metaTeam);
    // The source point is carried along; the AIs do not use it.
    void NotifyImpact(const V3D& point, float extraRadius, const V3D& source, bool force, const char* metaTeam);

    // The same at a given clock value.
    bool CanNotifyAt(int group, bool force, float now);
    void NotifySoundAt(const V3D& point, float extraRadius, int group, bool force, const char* metaTeam, float now);
    void NotifyImpactAt(const V3D& point, float extraRadius, const V3D& source, bool force, const char* metaTeam,
                        float now);

    float GetLastTime(int group) const { return group >= 0 && group < NUM_GROUPS ? m_lastTime[group] : 0.0f; }

private:
    cAIHearingManager() : m_lastTime{0.0f, 0.0f, 0.0f} {}
    void TellHearingMembers(const V3D& point, float extraRadius, const char* metaTeam);

    float m_lastTime[NUM_GROUPS];
};
