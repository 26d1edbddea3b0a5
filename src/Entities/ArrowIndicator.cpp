// The arrow indicator of living entities (see ArrowIndicator.h).
#include "Entities/ArrowIndicator.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// A function-local static is built on the first call, so the reference and the gvars below can
// bind to its fields during static initialisation, whichever source file is initialised first.
sArrowVars& ArrowVars() {
    static sArrowVars v;
    return v;
}

namespace {

const float kPi = 3.14159265358979323846f;
const double kDegToRad = 0.017453292519943295;

// The order of these globals matters: within a file they are initialised from top to bottom, and
// the gvars below take addresses inside A and of the default strings.
sArrowVars& A = ArrowVars();
const sArrowVars AD;
// Copied from a fresh sArrowVars rather than from the live one, so a later change to a live string
// leaves its default as it was.
std::string g_useFileDefault = AD.ArrowUseFile, g_missionFileDefault = AD.ArrowMissionFile,
            g_targetFileDefault = AD.ArrowTargetFile, g_usableDefault = AD.IsActionCurrentlyUsabe;
cIGvar UseArrowModelGvar("UseArrowModel", &A.UseArrowModel, 0, "true if the game uses arrow models.");
cSGvar ArrowUseFileGvar("ArrowUseFile", &A.ArrowUseFile, &g_useFileDefault, 0, "This file is the floating use arrow.");
cSGvar ArrowMissionFileGvar("ArrowMissionFile", &A.ArrowMissionFile, &g_missionFileDefault, 0,
                            "This file is the floating arrow.");
cSGvar ArrowTargetFileGvar("ArrowTargetFile", &A.ArrowTargetFile, &g_targetFileDefault, 0,
                           "This file is the floating arrow.");
cFGvar ArrowViewRadiusGvar("ArrowViewRadius", &A.ArrowViewRadius, 0,
                           "Indicates the radius between entities to view the indicator");
cFGvar ArrowActiveRadiusGvar("ArrowActiveRadius", &A.ArrowActiveRadius, 0,
                             "Indicates the radius between entities to start actions");
cFGvar ArrowDeactivationRadiusGvar("ArrowDeactivationRadius", &A.ArrowDeactivationRadius, 0,
                                   "Indicates the radius between entities to start actions");
cFGvar ArrowActiveHorizontalGvar("ArrowActiveHorizontal", &A.ArrowActiveHorizontal, 0,
                                 "The Horizontal distance betweem the both spheres");
cIGvar PlayerInCatchGvar("PlayerInCatch", &A.PlayerInCatch, 0, "1 if the player is implied in a catch.");
cIGvar VialProtectionGvar("VialProtection", &A.VialProtection, 0,
                          "true if the player is under the holy vial protection.");
cSGvar IsActionCurrentlyUsabeGvar("IsActionCurrentlyUsabe", &A.IsActionCurrentlyUsabe, &g_usableDefault, 0,
                                  "(In: actionName Out: 0 or 1) Checks if an action has been bought or acquired by "
                                  "collecting relics");

// The position of a word is the number AccessString stores, in TgType for teams and ConeStatus for
// cones, so reordering a table changes what stored values mean.
const char* const kTeams[] = {"red", "blue", "green", "none", "killer"};
const char* const kCones[] = {"off", "relax", "alert", "danger"};

// May stay null; ArrowChooseTarget then settles equal priorities by list order. A lower score is
// the better one.
ArrowTargetScoreFunc g_score = nullptr;
// Hidden handles that no indicator holds. The pool owns them until ArrowModelTake hands one out,
// and it holds at most POOL_SIZE.
std::vector<CModeloHandle*> g_pool;
// Every indicator, for the reload of mission arrows.
std::vector<cArrowIndicator*> g_indicators;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// The cast is valid only after the type check, so a null entity or one of another type gives null
// and callers test for that.
cArrowIndicator* IndicatorOf(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WithLife) ? &static_cast<cWithLifeEntity*>(e)->GetArrowIndicator() : nullptr;
}

// A digit after a prefix and nothing else: 0..4, else -1.
int OptionDigit(const char* name, const char* prefix) {
    // Two failures are kept apart: -2 means the name is not the prefix plus exactly one character,
    // so AccessString goes on to other names, while -1 means the right shape with a bad digit,
    // which it refuses. With "ArrOpt", "ArrOpt3" gives 3, "ArrOpt7" gives -1 and "ArrOpt12" gives
    // -2.
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) || !name[n] || name[n + 1])
        return -2;
    const char c = name[n];
    return c >= '0' && c <= '4' ? c - '0' : -1;
}

// Pairs a script name with a pointer to member, so one row makes a flag reachable through both
// AccessBool and AccessInt.
struct FlagMember {
    const char* name;
    bool cArrowIndicator::*field;
};
const FlagMember kFlags[] = {{"ArrowCanTeam", &cArrowIndicator::bArrowCanTeam},
                             {"ArrowCanUse", &cArrowIndicator::bArrowCanUse},
                             {"ArrowCanView", &cArrowIndicator::bArrowCanView},
                             {"ArrowCanMission", &cArrowIndicator::bArrowCanMission},
                             {"AlwaysUse", &cArrowIndicator::bAlwaysUse},
                             {"CanPhoto", &cArrowIndicator::bCanPhoto},
                             {"UseAngSel", &cArrowIndicator::bUseAngSel},
                             {"UseAbsAngSel", &cArrowIndicator::bUseAbsAngSel},
                             {"UseMapCheck", &cArrowIndicator::bUseMapCheck},
                             {"PuzzleClean", &cArrowIndicator::bPuzzleClean},
                             {"AstralPuzzleUsable", &cArrowIndicator::bAstralPuzzleUsable},
                             {"UseOnTK", &cArrowIndicator::bUseOnTK},
                             {"CanBurn", &cArrowIndicator::bCanBurn},
                             {"CanGoCrazy", &cArrowIndicator::bCanGoCrazy},
                             {"CanBeAttackedWithKatana", &cArrowIndicator::bCanBeAttackedWithKatana},
                             {"CanAstralProject", &cArrowIndicator::bCanAstralProject},
                             {"OpenColl", &cArrowIndicator::bOpenColl}};

// AccessBool asks with the prefix ("bArrowCanUse"), AccessInt without it ("ArrowCanUse"). The
// result points into the indicator itself, so callers read and write the flag through it; null
// means the name is not a flag.
bool* Flag(cArrowIndicator* a, const char* name, bool prefixed) {
    if (prefixed) {
        if (name[0] != 'b')
            return nullptr;
        ++name;
    }
    for (const FlagMember& f : kFlags)
        if (Is(name, f.name))
            return &(a->*f.field);
    return nullptr;
}

} // namespace

void SetArrowTargetScore(ArrowTargetScoreFunc score) {
    g_score = score;
}

// Pool.

bool LoadArrowModel(CModeloHandle* handle, const char* file) {
    if (!handle || !file || !*file)
        return false;
    char path[300];
    // The file is given without extension: "arrow" loads "arrow.M3D" and then looks for
    // "arrow.anim.M3D". A path that does not fit the buffer is cut short by snprintf.
    std::snprintf(path, sizeof path, "%s.M3D", file);
    handle->Load(path);
    if (!handle->IsLoaded())
        return false;
    handle->SetPivotNode("DC_Root");
    std::snprintf(path, sizeof path, "%s.anim.M3D", file);
    const int anim = handle->AddAnimation(path);
    // A negative index means there is no animation to play; the model still counts as loaded.
    if (anim >= 0)
        handle->PlayAnimation(anim, 0);
    return true;
}

// The caller holds the handle until it passes it to ArrowModelRelease. The file matters only when
// the pool is empty, since a pooled handle comes back with the model it already carries. The
// result of loading is not reported, so a handle is returned even when the file fails.
CModeloHandle* ArrowModelTake(const char* file) {
    if (!g_pool.empty()) {
        CModeloHandle* h = g_pool.back();
        g_pool.pop_back();
        h->Show();
        return h;
    }
    CModeloHandle* h = new CModeloHandle;
    LoadArrowModel(h, file);
    return h;
}

// Takes the handle over whatever happens, so the caller must drop its pointer: it is either hidden
// and pooled for the next taker, or destroyed when the pool is full.
void ArrowModelRelease(CModeloHandle* handle) {
    if (!handle)
        return;
    // A handle given back twice must not serve two owners.
    for (CModeloHandle* h : g_pool)
        if (h == handle)
            return;
    if (int(g_pool.size()) < cArrowIndicator::POOL_SIZE) {
        handle->Hide();
        g_pool.push_back(handle);
        return;
    }
    handle->Release(true);
    delete handle;
}

int ArrowModelPoolCount() {
    return int(g_pool.size());
}

// Frees just the idle handles. Those lent to indicators stay valid and can enter the emptied pool
// later.
void ArrowModelPoolFree() {
    for (CModeloHandle* h : g_pool) {
        h->Release(true);
        delete h;
    }
    g_pool.clear();
}

// Indicator.

cArrowIndicator::cArrowIndicator(cEntity* owner) : m_owner(owner) {
    // The list keeps the object's address, which is why the destructor has to take it out again.
    g_indicators.push_back(this);
}

cArrowIndicator::~cArrowIndicator() {
    ReleaseModels();
    CanUseFunc.Clear();
    UseFunc.Clear();
    ViewFunc.Clear();
    // The last entry fills the gap, so removal moves nothing else but does not keep the order; the
    // reload in ArrowSetModelFiles does not depend on it.
    for (size_t i = 0; i < g_indicators.size(); ++i)
        if (g_indicators[i] == this) {
            g_indicators[i] = g_indicators.back();
            g_indicators.pop_back();
            break;
        }
}

// The two models are owned differently: the use model goes back to the shared pool, while the
// mission model belongs to this indicator alone and is deleted. Both pointers are nulled, so
// repeated calls do nothing more.
void cArrowIndicator::ReleaseModels() {
    ArrowModelRelease(m_useModel);
    m_useModel = nullptr;
    if (m_missionModel) {
        m_missionModel->Release(true);
        delete m_missionModel;
        m_missionModel = nullptr;
    }
}

// An option is one string, "key:description", split at its first colon when it is used. The text
// is copied into the next free slot; a missing colon or a full list is logged and refused.
bool cArrowIndicator::AddOption(const char* text) {
    if (!text || !std::strchr(text, ':')) {
        DebugPrintf("ERROR : '%s' option '%s' without ':'\n", m_owner ? m_owner->GetName() : "", text ? text : "");
        return false;
    }
    if (m_optionCount >= MAX_OPTIONS) {
        DebugPrintf("ERROR : '%s' has %d options already\n", m_owner ? m_owner->GetName() : "", MAX_OPTIONS);
        return false;
    }
    m_options[m_optionCount++] = text;
    return true;
}

void cArrowIndicator::NextOption() {
    if (m_optionCount >= 2)
        m_currentOption = (m_currentOption + 1) % m_optionCount;
}

void cArrowIndicator::PreviousOption() {
    // The count is added before subtracting so the index never goes negative: with three options,
    // 0 becomes (0 + 3 - 1) % 3 = 2.
    if (m_optionCount >= 2)
        m_currentOption = (m_currentOption + m_optionCount - 1) % m_optionCount;
}

bool cArrowIndicator::IsUsableBy(const char* name) const {
    // An empty name or "All" admits everyone; otherwise the match is exact and case matters. A
    // null name passes only in the first two cases.
    return UseJustEntity.empty() || UseJustEntity == "All" || (name && UseJustEntity == name);
}

void cArrowIndicator::CallUseFunc(cEntity* user) {
    if (!user || !IsUsableBy(user->GetName()))
        return;
    // The use function wins when the entity can be used; in every other case the view function is
    // called, even if bArrowCanView is off.
    cPy_Function& f = bArrowCanUse ? UseFunc : ViewFunc;
    if (!f.IsSet())
        return;
    std::string key, description;
    // The option "open:Open the door" gives the key "open" and the description "Open the door".
    // Without options both stay empty, but the function is still called with four arguments.
    if (m_optionCount > 0 && m_currentOption < m_optionCount) {
        const std::string& o = m_options[m_currentOption];
        const size_t colon = o.find(':');
        key = o.substr(0, colon);
        description = colon == std::string::npos ? "" : o.substr(colon + 1);
    }
    f.PushObject(user);
    f.PushObject(m_owner);
    f.PushString(key.c_str());
    f.PushString(description.c_str());
    f.Call(false);
}

uint32_t cArrowIndicator::GetTeamColour() const {
    // TgType can be set to an arbitrary number through AccessInt, so values without a case of
    // their own fall back to white.
    switch (TgType) {
    case TEAM_RED:
        return 0xFFC4C4;
    case TEAM_BLUE:
        return 0xC4C4FF;
    case TEAM_GREEN:
        return 0xC4FFC4;
    case TEAM_KILLER:
        return 0xFFA4A4;
    default:
        return 0xFFFFFF;
    }
}

void cArrowIndicator::SetMissionModel(const char* file) {
    if (!file)
        return;
    // Remembers only whether the file is the current mission arrow. Any other file counts as the
    // target arrow, and that decides which name ArrowSetModelFiles and ShowModels load later.
    m_missionFile = A.ArrowMissionFile == file;
    if (!m_missionModel)
        m_missionModel = new CModeloHandle;
    LoadArrowModel(m_missionModel, file);
}

void cArrowIndicator::SetUseModel(const char* file) {
    // Does nothing while a use model is held; the present one has to be released before another
    // can be taken.
    if (!m_useModel)
        m_useModel = ArrowModelTake(file);
}

void ArrowSetModelFiles(const char* missionFile, const char* targetFile) {
    A.ArrowMissionFile = missionFile ? missionFile : "";
    A.ArrowTargetFile = targetFile ? targetFile : "";
    // Indicators without a mission model need no work here: ShowModels reads the new names when it
    // next creates one.
    for (cArrowIndicator* a : g_indicators)
        if (a->GetMissionModel())
            LoadArrowModel(a->GetMissionModel(), (a->IsMissionFile() ? A.ArrowMissionFile : A.ArrowTargetFile).c_str());
}

void cArrowIndicator::ShowModels(bool show) {
    // Keeps at most one of the two models, with the mission arrow taking precedence over use and
    // view. Showing at zero fade releases both, just as hiding does.
    if (show && m_fade > 0.0f) {
        if (bArrowCanMission) {
            if (!m_missionModel) {
                m_missionModel = new CModeloHandle;
                LoadArrowModel(m_missionModel, (m_missionFile ? A.ArrowMissionFile : A.ArrowTargetFile).c_str());
            }
            ArrowModelRelease(m_useModel);
            m_useModel = nullptr;
        } else if (bArrowCanUse || bArrowCanView) {
            if (!m_useModel)
                m_useModel = ArrowModelTake(A.ArrowUseFile.c_str());
            if (m_missionModel) {
                m_missionModel->Release(true);
                delete m_missionModel;
                m_missionModel = nullptr;
            }
        } else {
            ReleaseModels();
        }
        return;
    }
    ReleaseModels();
}

void cArrowIndicator::Update() {
    // An inactive owner loses its models at once, without fading; m_fade keeps its value for when
    // the owner is active again.
    if (!m_owner || !m_owner->IsActive()) {
        ReleaseModels();
        return;
    }
    // A mission arrow is forced visible on each update, whatever ArrowChooseTarget or
    // ArrowClearTargets set. With use or view alone, their choice stands.
    if (bArrowCanMission)
        m_visible = true;
    else if (!bArrowCanUse && !bArrowCanView)
        m_visible = false;
    // The cast is unchecked, so an indicator's owner has to be a cObjEntity.
    cObjEntity* owner = static_cast<cObjEntity*>(m_owner);
    const float t = owner->GetClock().GetTime();
    const float dt = owner->GetClock().GetDelta();
    // With no time passed the fade cannot move, so models and position stay as they were. Written
    // as a negated test, it also stops on a NaN delta.
    if (!(dt > 0.000001f))
        return;
    if (m_visible) {
        // A full fade takes a quarter of a clock unit: steps of 0.1 give 0.4, 0.8 and then 1.0,
        // where it is capped. Fading out runs at the same rate, and the models are released on the
        // update after it reaches zero.
        m_fade = std::fmin(1.0f, m_fade + 4.0f * dt);
    } else if (m_fade <= 0.0f) {
        ReleaseModels();
        m_fade = 0.0f;
        return;
    } else {
        m_fade = std::fmax(0.0f, m_fade - 4.0f * dt);
    }
    if (!(m_fade > 0.0f) || !A.UseArrowModel)
        return;
    ShowModels(true);
    // Can still be null: if the flags were cleared while the arrow was fading, ShowModels has just
    // released both models. The arrow position is updated even then.
    CModeloHandle* model = m_missionModel ? m_missionModel : m_useModel;
    // The camera node's offset turned by the owner's angles, over the interpolated position.
    V3D offset;
    V3DRotateEuler(&offset, owner->GetCameraOffset(), owner->GetAngles());
    const V3D base = owner->GetDrawPosition();
    V3D p(base.x + offset.x, base.y + offset.y, base.z + offset.z);
    // The arrow drops into place as it fades in and rises as it fades out. The easing is applied
    // twice: at a fade of 0.5, k is 0.5, e is 0.375 and f about 0.229, which lifts it about 69
    // units; at 0 the lift is the full 300.
    if (m_fade < 1.0f) {
        const float k = 1.0f - m_fade;
        const float e = k * k * (2.0f - k);
        const float f = e * e * (2.0f - e);
        p.y += 300.0f * f;
    }
    // A slow bob of 5 units up and down, driven by the owner's clock, so it stops when that clock
    // does.
    p.y += 5.0f * std::sin(3.0f * t);
    m_arrowPosition = p;
    if (!model)
        return;
    cWorld* world = GetWorld();
    const V3D view = world ? world->GetViewPosition(0) : V3D();
    model->SetPosition(p);
    // The yaw follows the horizontal direction from the view to the arrow, so the model keeps the
    // same side towards the viewer. An arrow 10 units along both x and z from the view gets 45
    // degrees.
    model->SetRotation(V3D(0.0f, std::atan2(p.x - view.x, p.z - view.z), 0.0f));
    // Arrows other than the chosen target's animate at an eighth of the speed, which makes the
    // target stand out.
    model->UpdateAnimation(m_currentTarget ? dt : dt / 8.0f);
}

void cArrowIndicator::DebugRender() {
    if (!(ArrRadius > 0.0f) || (!bArrowCanUse && !bArrowCanView) || !m_owner)
        return;
    // The priority's base-3 digits make the colour.
    int p = ArrPriority < 0 ? -ArrPriority : ArrPriority;
    uint32_t colour = 0xFF000000u;
    // The lowest digit goes to red, the next to green, the third to blue, each as 0, 127 or 254.
    // Priority 5 is 012 in base 3, giving 0xFFFE7F00; colours repeat every 27 priorities, and the
    // sign is ignored.
    for (int shift = 16; shift >= 0; shift -= 8) {
        colour |= uint32_t((p % 3) * 127) << shift;
        p /= 3;
    }
    DrawDebugSphere(static_cast<cObjEntity*>(m_owner)->GetLogicPosition(), ArrRadius, colour, 8, 8);
}

// Members.

bool cArrowIndicator::AccessBool(const char* name, bool* value, bool set) {
    bool* f = Flag(this, name, true);
    if (!f)
        return false;
    if (set)
        *f = *value;
    else
        *value = *f;
    return true;
}

bool cArrowIndicator::AccessInt(const char* name, int* value, bool set) {
    // Any non-zero number switches a flag on, and reading gives back 1 or 0.
    if (bool* f = Flag(this, name, false)) {
        if (set)
            *f = *value != 0;
        else
            *value = *f ? 1 : 0;
        return true;
    }
    int* field = Is(name, "ArrPriority")         ? &ArrPriority
                 : Is(name, "ActionRepetitions") ? &ActionRepetitions
                 : Is(name, "TgType")            ? &TgType
                                                 : nullptr;
    if (field) {
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    // The count reads normally, but the only number that can be written is 0, which empties the
    // list. The current index is reset with it so that it cannot point past the end.
    if (Is(name, "ArrnOpt")) {
        if (!set) {
            *value = m_optionCount;
            return true;
        }
        if (*value != 0)
            return false;
        for (std::string& o : m_options)
            o.clear();
        m_optionCount = m_currentOption = 0;
        return true;
    }
    if (Is(name, "ArriOpt")) {
        if (!set) {
            *value = m_currentOption;
            return true;
        }
        // With no options every index is refused, 0 included.
        if (*value < 0 || *value >= m_optionCount)
            return false;
        m_currentOption = *value;
        return true;
    }
    return false;
}

bool cArrowIndicator::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "ArrRadius")             ? &ArrRadius
                   : Is(name, "ConeDist")            ? &ConeDist
                   : Is(name, "AimScoreBonus")       ? &AimScoreBonus
                   : Is(name, "AimScoreBonusRanged") ? &AimScoreBonusRanged
                   : Is(name, "BlockTimeStamp")      ? &BlockTimeStamp
                                                     : nullptr;
    // Angles are in degrees for the caller and in radians in the fields: writing 90 to AngUse
    // stores about 1.5708, and reading divides it back. The other floats pass unscaled.
    const bool angle = !field && (Is(name, "ConeFOV") || Is(name, "AngUse"));
    if (angle)
        field = Is(name, "ConeFOV") ? &ConeFOV : &AngUse;
    if (!field)
        return false;
    const double scale = angle ? kDegToRad : 1.0;
    if (set) {
        // Infinity and NaN are refused before they reach a field, leaving the old value in place.
        if (!std::isfinite(*value))
            return false;
        *field = float(*value * scale);
    } else {
        *value = *field / scale;
    }
    return true;
}

bool cArrowIndicator::AccessString(const char* name, const char** value, bool set) {
    // When setting, a null string counts as empty. When reading, option texts and UseJustEntity
    // are returned as pointers into this indicator's own strings, so they hold only until that
    // string changes.
    const char* text = set && *value ? *value : "";
    const char* owner = m_owner ? m_owner->GetName() : "";
    if (Is(name, "AddArrOpt"))
        return set && AddOption(text);
    int n = OptionDigit(name, "ArrOpt");
    if (n != -2) {
        if (n < 0)
            return false;
        if (!set) {
            *value = n < m_optionCount ? m_options[n].c_str() : "";
            return true;
        }
        // Writing must not leave gaps. With two options, ArrOpt1 replaces the second, ArrOpt2
        // appends a third and ArrOpt3 is refused. Reading past the end succeeds with an empty
        // text.
        if (n < m_optionCount) {
            if (!std::strchr(text, ':'))
                return AddOption(text); // refused with its line
            m_options[n] = text;
            return true;
        }
        return n == m_optionCount && AddOption(text);
    }
    // The description is the part of an option after its first colon and cannot be written alone;
    // the whole option has to be replaced through ArrOpt.
    n = OptionDigit(name, "ArrDes");
    if (n != -2) {
        if (n < 0 || set)
            return false;
        const char* colon = n < m_optionCount ? std::strchr(m_options[n].c_str(), ':') : nullptr;
        *value = colon ? colon + 1 : "";
        return true;
    }
    struct Named {
        const char* name;
        int* field;
        const char* const* texts;
        int count;
    };
    const Named named[] = {{"TgType", &TgType, kTeams, 5}, {"ConeStatus", &ConeStatus, kCones, 4}};
    for (const Named& m : named) {
        if (!Is(name, m.name))
            continue;
        if (!set) {
            *value = *m.field >= 0 && *m.field < m.count ? m.texts[*m.field] : "<unknow>";
            return true;
        }
        // Words are matched without regard to case, and the index of the match is stored.
        for (int i = 0; i < m.count; ++i)
            if (!strcasecmp(text, m.texts[i])) {
                *m.field = i;
                return true;
            }
        // An unknown word is logged and the field keeps its value, yet the result is true because
        // the member name itself was recognised.
        DebugPrintf("ERROR : '%s' invalid value for %s.%s \n", text, owner, m.name);
        return true;
    }
    if (Is(name, "UseJustEntity")) {
        if (set)
            UseJustEntity = text;
        else
            *value = UseJustEntity.c_str();
        return true;
    }
    cPy_Function* f = Is(name, "CanUseFunc") ? &CanUseFunc
                      : Is(name, "UseFunc")  ? &UseFunc
                      : Is(name, "ViewFunc") ? &ViewFunc
                                             : nullptr;
    if (f) {
        if (set)
            return f->SetFunc(text);
        *value = f->GetName();
        return true;
    }
    // The two model names can only be set; reading them falls through to false.
    if (Is(name, "ArrowModMission") && set) {
        SetMissionModel(text);
        return true;
    }
    if (Is(name, "ArrowModUse") && set) {
        SetUseModel(text);
        return true;
    }
    return false;
}

// Target choice.

bool ArrowTestUse(cEntity* user, cEntity* target, float userYaw, float radius, float* distance, bool updateView) {
    cArrowIndicator* u = IndicatorOf(user);
    cArrowIndicator* t = IndicatorOf(target);
    if (!u || !t || user == target || !user->IsActive() || !target->IsActive() ||
        (!t->bArrowCanUse && !t->bArrowCanView))
        return false;
    const V3D up = static_cast<cObjEntity*>(user)->GetLogicPosition();
    const V3D tp = static_cast<cObjEntity*>(target)->GetLogicPosition();
    const V3D D(tp.x - up.x, tp.y - up.y, tp.z - up.z);
    // Distances are measured between the two spheres' surfaces: centres 300 apart with radii of
    // 100 and 50 give d = 150. Overlapping spheres give a negative d, which still passes.
    const float radii = u->ArrRadius + t->ArrRadius;
    const float d = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z) - radii;
    // Set before the stricter tests, so an arrow can show from afar, or from a bad angle, while
    // the target cannot yet be used.
    if (updateView && A.UseArrowModel)
        t->SetVisible(d < A.ArrowViewRadius);
    // The second test limits the difference in height, D.y, to the summed radii plus
    // ArrowActiveHorizontal.
    if (!(d < radius) || !(std::fabs(D.y) < radii + A.ArrowActiveHorizontal))
        return false;
    float c1 = 1.0f, c2 = 1.0f;
    if (t->bUseAbsAngSel)
        c1 = std::cos(userYaw - static_cast<cObjEntity*>(target)->GetAngles().y + kPi);
    if (t->bUseAngSel) {
        // The cosine between the user's facing and the horizontal offset to the target.
        V3D forward;
        V3DRotateEuler(&forward, V3D(0.0f, 0.0f, 1.0f), V3D(0.0f, userYaw, 0.0f));
        const float len = std::sqrt(D.x * D.x + D.z * D.z);
        // Directly above or below the target there is no horizontal direction, so the angle test
        // passes instead of dividing by zero.
        c2 = len > 0.0f ? (D.x * forward.x + D.z * forward.z) / len : 1.0f;
    }
    // AngUse is the largest deviation to either side: 60 degrees gives a limit of 0.5. A test that
    // is switched off leaves its cosine at 1 and so cannot fail.
    const float limit = std::cos(t->AngUse);
    if (c1 < limit || c2 < limit)
        return false;
    // Both sides must ask for the map check; a hit on the line between their positions then rules
    // the target out.
    if (u->bUseMapCheck && t->bUseMapCheck) {
        V3D point;
        if (WorldLine3DTest(up, tp, &point, nullptr, 0x40A))
            return false;
    }
    // Written before the script functions are asked, so it can be filled in even when the result
    // is false.
    if (distance)
        *distance = d;
    // Scripts come last, after the geometric tests have passed. The target's function is asked
    // first, then the user's, with the same four arguments in the same order, and a 0 from either
    // refuses.
    if (t->CanUseFunc.IsSet()) {
        t->CanUseFunc.PushObject(user);
        t->CanUseFunc.PushObject(target);
        t->CanUseFunc.PushFloat(userYaw);
        t->CanUseFunc.PushFloat(radius);
        if (t->CanUseFunc.Call(false) == 0)
            return false;
    }
    if (u->CanUseFunc.IsSet()) {
        u->CanUseFunc.PushObject(user);
        u->CanUseFunc.PushObject(target);
        u->CanUseFunc.PushFloat(userYaw);
        u->CanUseFunc.PushFloat(radius);
        return u->CanUseFunc.Call(false) != 0;
    }
    return true;
}

cEntity* ArrowChooseTarget(cEntity* user, float userYaw, cEntity* excluded) {
    cArrowIndicator* u = IndicatorOf(user);
    if (u) {
        u->SetVisible(false);
        u->SetCurrentTarget(false);
    }
    cWorld* world = GetWorld();
    cEntity* best = nullptr;
    int bestPriority = INT_MIN + 1;
    float bestScore = 0.0f;
    for (cEntity* e = world ? world->GetFirstWithLifeEntity() : nullptr; e;
         e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        cArrowIndicator& a = static_cast<cWithLifeEntity*>(e)->GetArrowIndicator();
        a.SetCurrentTarget(false);
        // Exclusion lowers the priority to -1 rather than skipping the entity, so it can still be
        // chosen when nothing of higher priority passes.
        const int priority = e == excluded ? -1 : a.ArrPriority;
        float score = 0.0f;
        bool consider = priority > bestPriority;
        if (!consider && priority == bestPriority) {
            // Only a walking character's score breaks the tie; others take the later one.
            if (!best || !g_score || !user || !user->IsTypeHash(EntityType::WalkChar)) {
                consider = true;
            } else {
                score = g_score(user, e);
                consider = score < bestScore;
            }
        }
        // The priority check comes first, so script functions run only for entities that could
        // become the best. A candidate that fails the use test leaves the earlier best standing:
        // after a usable priority 3, an unusable 5 changes nothing.
        if (!consider || !ArrowTestUse(user, e, userYaw, A.ArrowActiveRadius, nullptr, true))
            continue;
        best = e;
        bestPriority = priority;
        // Kept for later ties with this entity; a lower score then takes its place.
        bestScore = g_score && user ? g_score(user, e) : 0.0f;
    }
    if (cArrowIndicator* b = IndicatorOf(best))
        b->SetCurrentTarget(true);
    return best;
}

void ArrowClearTargets() {
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstWithLifeEntity() : nullptr; e;
         e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        // Inactive entities keep their marks. For the others the arrow fades out through Update,
        // except mission arrows, which Update makes visible again.
        if (!e->IsActive())
            continue;
        cArrowIndicator& a = static_cast<cWithLifeEntity*>(e)->GetArrowIndicator();
        a.SetVisible(false);
        a.SetCurrentTarget(false);
    }
}
