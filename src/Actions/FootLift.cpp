// The foot lift tables of an action class: for each whole unit of foot
// height, the time of the foot-row modifier that lifts the foot that high.
// They are measured once per class by sweeping both foot rows from 0 to 1
// over the class model standing in the first frame of "Relax"; heights the
// sweep never reached above the highest one repeat its value.
#include "Actions/ActClass.h"

#include "Global/Math/Matrix.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

namespace {
// Whole units above the floor, clamped to the table.
int LiftIndex(float height, int n) {
    if (!(height > 0.0f))
        return 0;
    if (height >= float(n - 1))
        return n - 1;
    return int(height);
}
} // namespace

float cActClass::FootLift(int side, float height) const {
    if (side < 0 || side > 1 || m_footLift[side].empty())
        return 0.0f;
    return m_footLift[side][size_t(LiftIndex(height, int(m_footLift[side].size())))];
}

void cActClass::PrecalcFK() {
    if (!(FootCheck > 0.0f))
        return;
    const int n = FootCheck >= float(kMaxScriptArrayCount) ? kMaxScriptArrayCount + 1 : int(FootCheck);
    if (n < 1)
        return;
    if (!CheckScriptArrayCount("PrecalcFK FootCheck", n))
        return;
    cActionMove* relax = FindAction("Relax");
    const int root = m_model.FindNode("DC_Root"), floorNode = m_model.FindNode("DC_Floor");
    const char* missing = !m_model.IsLoaded()                     ? "a model"
                          : !relax                                ? "a \"Relax\" action"
                          : LeftFootNode < 0 || RightFootNode < 0 ? "its foot nodes"
                          : root < 0 || floorNode < 0             ? "DC_Root and DC_Floor"
                                                                  : nullptr;
    if (missing) {
        DebugPrintf("WARNING : PrecalcFK: class '%s' lacks %s: no foot lift tables\n", GetName(), missing);
        return;
    }
    for (std::vector<float>& t : m_footLift)
        t.assign(size_t(n), 0.0f);

    cNodeModifier mods[4];
    for (cNodeModifier& m : mods)
        m.owner = this;
    for (int r = 2; r < 4; ++r) {
        mods[r].speed = 1.0f;
        mods[r].centre = 1.0f;
    }
    const float floorY = m_model.GetPosition().y -
                         (m_model.GetNodePosition(root, false).y - m_model.GetNodePosition(floorNode, false).y);

    m_model.StopAllAnimations();
    m_model.PlayAnimation(relax->animation, 0);
    m_model.UpdateAnimation(0.0f);

    float a = 0.0f, b = 0.0f;
    int i = 0, j = 0;
    while (a < 1.0f || b < 1.0f) {
        mods[2].time = a;
        mods[3].time = b;
        a += 0.005f;
        b += 0.005f;
        M4D left, right;
        left.SetIdentity();
        right.SetIdentity();
        m_model.GetNodeMatrix(&left, LeftFootNode, nullptr);
        m_model.GetNodeMatrix(&right, RightFootNode, nullptr);
        i = LiftIndex(left.GetTranslation().y - FootNodeDist - floorY, n);
        j = LiftIndex(right.GetTranslation().y - FootNodeDist - floorY, n);
        m_footLift[0][size_t(i)] = a;
        m_footLift[1][size_t(j)] = b;
        mods[2].Apply(2, &m_model, this, 0.01f);
        mods[3].Apply(3, &m_model, this, 0.01f);
    }
    for (int k = i + 1; k < n; ++k)
        m_footLift[0][size_t(k)] = m_footLift[0][size_t(i)];
    for (int k = j + 1; k < n; ++k)
        m_footLift[1][size_t(k)] = m_footLift[1][size_t(j)];
}

int cActClass::ScriptPrecalcFK(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (cScriptArgs(args).Match(""))
        PrecalcFK();
    return 0;
}
