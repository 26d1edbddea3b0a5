// The final boss: its thresholds, crazy sequences and script methods, its
// magic, camera and attack choice, the geometry of its rain, traps, reapers
// and rings, the traps' catch and crawl, the rings' and rain balls' tests,
// and that nothing scheduled reaches a boss or ring that has gone.
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/AIArchfiendTrap.h"
#include "AI/Specific/AIReaper.h"
#include "AI/Specific/ArchfiendRing.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AITeamManager.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Gvar/Gvar.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "HeadsArena.h"

#include <cmath>
#include <limits>

namespace {

// A round yard of radius 3200 with its floor at y = 100; NoFloor takes the
// floor away, and every line is blocked while "Reaper5" waits for room.
constexpr float kFloor = 100.0f;
struct Yard {
    static bool& NoFloor() {
        static bool on = false;
        return on;
    }
    static cWorld*& World() {
        static cWorld* w = nullptr;
        return w;
    }
    static bool Line(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
        cEntity* r5 = World() ? World()->FindEntity("Reaper5") : nullptr;
        cAITeam* crew = r5 ? cAITeamList::GetInstance()->FindTeam("reapercrew") : nullptr;
        if (r5 && !(crew && crew->Find("Reaper5"))) {
            if (point)
                *point = start;
            return true;
        }
        if (start.y >= kFloor && end.y < kFloor && !NoFloor()) {
            const float t = (start.y - kFloor) / (start.y - end.y);
            if (point)
                *point = start + (end - start) * t;
            return true;
        }
        const float rs = std::hypot(start.x, start.z), re = std::hypot(end.x, end.z);
        if (rs < 3200.0f && re > 3200.0f) {
            const float t = (3200.0f - rs) / (re - rs);
            if (point)
                *point = start + (end - start) * t;
            return true;
        }
        if (point)
            *point = end;
        return false;
    }
};

struct RingHooks {
    static std::vector<std::string>& Log() {
        static std::vector<std::string> l;
        return l;
    }
    static bool Begin(const char* key, const char* name) {
        Log().push_back(std::string("begin ") + key + " " + name);
        return true;
    }
    static bool Bind(const char* name, CArchfiendRing*) {
        Log().push_back(std::string("bind ") + name);
        return true;
    }
    static void End(const char*, const char* name, CArchfiendRing*) { Log().push_back(std::string("end ") + name); }
};

class AIArchfiendTest : public HeadsArena {
protected:
    static void SetBossInt(const char* name, int value) {
        if (!FindGvar(name)) {
            CreateGvar(name, "INT", "", 0);
            BuildGvarIndex();
        }
        auto* v = dynamic_cast<cIGvar*>(FindGvar(name));
        ASSERT_NE(v, nullptr) << name;
        // Another test may have left it read-only.
        v->SetFlag(GV_READONLY, false);
        ASSERT_TRUE(v->SetValue(value)) << name;
    }
    static int BossInt(const char* name) { return AIGvarInt(name, -1000); }
    void SetUp() override {
        HeadsArena::SetUp();
        Yard::NoFloor() = false;
        Yard::World() = world;
        SetWorldLine3DTestHook(&Yard::Line);
        InstallArchfiendTrapClass();
        sArchfiendRingEffectHooks hooks;
        hooks.begin = &RingHooks::Begin;
        hooks.bind = &RingHooks::Bind;
        hooks.end = &RingHooks::End;
        SetArchfiendRingEffectHooks(hooks);
        RingHooks::Log().clear();
        Lua("MapInit = {}\nAIEnemy = {}\nTeamTalk = {}\n"
            "local function rec(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do\n"
            "    if type(v) == 'userdata' then local ok, nm = pcall(function() return v.Name end); v = ok and nm or 'object' end\n"
            "    if type(v) == 'number' then v = string.format('%g', v) end\n"
            "    parts[#parts + 1] = tostring(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'OnChangeMagic', 'OnCreateArchfiendTrap', 'OnDestroyArchfiendTrap',\n"
            "  'OnDestinyArchfiendTrap', 'LaunchTrapGame', 'CreateReaperBall', 'ResolvePlayerRingDamage',\n"
            "  'FXRingFadeInit', 'OnCreateRainBall', 'RainFallBegin', 'RainBallExplode',\n"
            "  'ResolvePlayerRainDamage', 'FXRedRainBallOff', 'FXRedRainBallFloorOff'}) do\n"
            "  Archfiend[n] = rec('Archfiend', n) end\n"
            "for _, n in ipairs({'OnSpecialAttackCam', 'OnFlyingSpheresCam', 'OnMeleeCam'}) do\n"
            "  MapInit[n] = rec('MapInit', n) end\n"
            "AIEnemy.Say = rec('AIEnemy', 'Say')\nTeamTalk.AbortInGameVoice = rec('TeamTalk', 'AbortInGameVoice')\n");
        cActClass* c = RegisterActClass("Archfiend");
        for (const char* a : {"CrazyInit", "MoreAttack", "DodgeBackTakeDistance", "DodgeUpAttack", "DodgeLeftAttack",
                              "DodgeRightAttack", "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "AttackRain",
                              "AttackTrap", "InvokeReapers", "AttackWave"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->FindAction("MoreAttack")->Displacement = V3D(0, 0, 120);
        c->Life = 1000;
        c->Radius = 90.0f;
        for (const char* r : {"RedReaper", "BlueReaper"})
            Class(r, {});
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Reaper");
        for (auto p : {std::make_pair("MaxRainBalls", 5.0f), std::make_pair("MagicCheckFrequency", 100.0f),
                       std::make_pair("RainBallRadius", 200.0f), std::make_pair("Phase1CrazyLifeThreshold", 60.0f),
                       std::make_pair("Phase2CrazyLifeThreshold", 30.0f), std::make_pair("Phase1CrazyTime", 4.0f),
                       std::make_pair("Phase2CrazyTime", 4.0f), std::make_pair("Phase1RestorePercent", 80.0f),
                       std::make_pair("Phase2RestorePercent", 50.0f), std::make_pair("TimeBetweenSpecial", 5.0f),
                       std::make_pair("TimeBetweenSpheres", 5.0f), std::make_pair("TimeBetweenReapers", 5.0f),
                       std::make_pair("ForcedFarAttackFrequency", 10.0f), std::make_pair("MaxSpheres", 2.0f)})
            Param("Archfiend", p.first, p.second);
        for (const char* g : {"ScorerDarkPowerUse", "ScorerLightPowerUse"})
            SetBossInt(g, -1);
        SetBossInt("ScorerBossInvulnerable", 0);
        player->SetPosition(V3D(0, kFloor, 1500));
        CArchfiendTrap::TrapHoldsPlayer = false;
    }
    void TearDown() override {
        SetArchfiendRingEffectHooks(sArchfiendRingEffectHooks());
        Yard::World() = nullptr;
        HeadsArena::TearDown();
        CArchfiendTrap::TrapHoldsPlayer = false;
    }
    cAIArchfiend* Boss(float x = 0, float z = 0) {
        cAIArchfiend* b = Enemy<cAIArchfiend>("Archfiend01", "Archfiend", x, z);
        b->GetWalkChar()->SetLife(1000);
        b->GetEntity()->SetPosition(V3D(x, kFloor, z));
        return b;
    }
    int Method(cAIEnemy* ai, const char* name) {
        sArgCollection none;
        cScriptArgsWriter w(&none);
        return ai->CallFunction(name, &none, nullptr);
    }
    static int Life(cAIEnemy* e) { return e->GetWalkChar()->GetLife(); }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    CArchfiendTrap* Trap(cAIArchfiend* boss, const V3D& at) {
        CArchfiendTrap* t = boss->CreateTrap(at + V3D(0, kFloor + 100, 0), V3D(1, 0, 0), 0.0f);
        EXPECT_NE(t, nullptr);
        t->OnPathEnd();
        return t;
    }
};

// The edge cases of the boss, one row each.
TEST_F(AIArchfiendTest, ThresholdsCrazyEndPhaseAndMethods) {
    cAIArchfiend* b = Boss(300, 0);
    // Methods: no record answers 1, empty letters run, other letters go to the enemy base.
    EXPECT_EQ(b->CallFunction("AttackRain", nullptr, nullptr), 1);
    sArgCollection one;
    cScriptArgsWriter(&one).WriteInt(3);
    EXPECT_EQ(b->CallFunction("OnCrazyEnd", &one, nullptr), b->cAIEnemy::CallFunction("OnCrazyEnd", &one, nullptr));
    // Life below the phase-1 threshold: raised to exactly it, then the sequence.
    b->GetWalkChar()->SetLife(500);
    b->OnDamage(100, "Kestrel");
    EXPECT_EQ(Life(b), 600);
    EXPECT_EQ(b->iCrazyState, 0);
    EXPECT_TRUE(b->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 1);
    const float speed = b->GetWalkChar()->GetClock().GetSpeed();
    EXPECT_GE(speed, 0.7f);
    EXPECT_LE(speed, 1.3f);
    // Both fighters at ±1200 on the line through the origin, facing each other.
    const V3D bp = EnemyEntityPosition(b->GetEntity()), pp = EnemyEntityPosition(player);
    EXPECT_NEAR(bp.x, -1200.0f, 0.5f);
    EXPECT_NEAR(pp.x, 1200.0f, 0.5f);
    EXPECT_NEAR(std::fabs(std::remainder(player->GetAngles().y - b->GetWalkChar()->GetAngles().y, 6.2832f)), 3.1416f,
                0.01f);
    EXPECT_NE(Calls().find("AIEnemy.Say(Archfiend_Taunt_7);"), std::string::npos);
    EXPECT_TRUE(player->GetControl().IgnoreUserControl);
    // Damage during the crazy time does not start it again.
    const float elapsedBefore = b->specialElapsed = 2.0f;
    b->GetWalkChar()->SetInvulnerable(false);
    b->GetWalkChar()->SetLife(100);
    b->OnDamage(500, "Kestrel");
    EXPECT_EQ(Life(b), 100);
    EXPECT_EQ(b->specialElapsed, elapsedBefore);
    b->GetWalkChar()->SetInvulnerable(true);
    // Four rings 1.5 s later, colours alternating, control back.
    EXPECT_TRUE(b->Rings().empty());
    Steps(95);
    ASSERT_EQ(b->Rings().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b->Rings()[i]->targetRadius, 500.0f + 300.0f * float(i));
        if (i) {
            EXPECT_NE(b->Rings()[i]->DarkRing, b->Rings()[i - 1]->DarkRing);
        }
    }
    EXPECT_TRUE(b->bIsCatcheable);
    EXPECT_FALSE(player->GetControl().IgnoreUserControl);
    // "OnCrazyEnd": fades, restores life to the percent, deletes the rings 1.0 s later.
    Calls();
    EXPECT_EQ(Method(b, "OnCrazyEnd"), 0);
    EXPECT_EQ(Count(Calls(), "Archfiend.FXRingFadeInit(object,1,ArchfiendRing_ "), 4u);
    EXPECT_EQ(Life(b), 800);
    EXPECT_FALSE(b->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 0);
    Steps(50);
    EXPECT_EQ(b->Rings().size(), 4u);
    Steps(15);
    EXPECT_TRUE(b->Rings().empty());
    EXPECT_EQ(CArchfiendRing::LiveCount(), 0);
    // Without recovery the life stays, and the flag comes back.
    b->bRecoverLifeAfterCrazy = false;
    b->GetWalkChar()->SetLife(300);
    b->OnCrazyEnd();
    EXPECT_EQ(Life(b), 300);
    EXPECT_TRUE(b->bRecoverLifeAfterCrazy);
    // "CombatPhase" 1 sets the life to the phase-1 threshold and the phase's taunts.
    b->SetSpecialState(false, 0);
    int phase = 1;
    EXPECT_TRUE(b->AccessInt("CombatPhase", &phase, true));
    EXPECT_EQ(Life(b), 600);
    EXPECT_EQ(b->phrases.size(), 4u);
    // Phase 2 below its threshold: five orbiting rings, three about the boss and two about the player.
    b->GetWalkChar()->SetLife(200);
    b->OnDamage(10, "Kestrel");
    EXPECT_EQ(Life(b), 300);
    EXPECT_NE(Calls().find("AIEnemy.Say(Archfiend_Taunt_12"), std::string::npos);
    Steps(95);
    ASSERT_EQ(b->Rings().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const CArchfiendRing* r = b->Rings()[i];
        EXPECT_TRUE(r->orbiting);
        EXPECT_EQ(r->targetRadius, 1000.0f + 100.0f * float(i));
        const V3D about = EnemyEntityPosition(i < 3 ? b->GetEntity() : player);
        EXPECT_NEAR(r->orbitCentre.x, about.x, 1.0f) << i;
        EXPECT_NEAR(r->orbitCentre.z, about.z, 1.0f) << i;
    }
    // In crazy cause 0 a script's phase change keeps the life.
    phase = 1;
    b->AccessInt("CombatPhase", &phase, true);
    EXPECT_EQ(Life(b), 300);
}

TEST_F(AIArchfiendTest, MagicCameraAndDefence) {
    cAIArchfiend* b = Boss(0, 0);
    // Deciders by the player's power state and the held-back flag.
    struct Row {
        int state;
        bool combo, held;
        int magic;
    } rows[] = {{0, false, true, 1}, {0, false, false, 0}, {1, false, true, 0},
                {1, false, false, 1}, {0, true, false, 0},  {1, true, true, 1}};
    RegisterActClass("Kestrel")->CreateAction("WhipComboA");
    for (const Row& r : rows) {
        if (r.combo && !EnemyNameIs(EnemyChannel0(player), "WhipComboA"))
            Play(player, "WhipComboA");
        b->attackMode = r.held;
        EXPECT_EQ(b->DecideMagic(r.state), r.magic) << r.state << r.combo << r.held;
    }
    SetBossInt("ScorerDarkPowerUse", 1);
    EXPECT_EQ(cAIArchfiend::PlayerPowerState(), 0);
    SetBossInt("ScorerDarkPowerUse", 0);
    SetBossInt("ScorerLightPowerUse", 1);
    EXPECT_EQ(cAIArchfiend::PlayerPowerState(), 1);
    // A change calls the hook first; the same magic calls nothing.
    Calls();
    b->SetMagicPower(0);
    b->SetMagicPower(0);
    EXPECT_EQ(Calls(), "Archfiend.OnChangeMagic(0,Archfiend01);");
    // Cameras: melee at first, special while a trap lives, spheres once they fly.
    b->CameraControlUpdate();
    EXPECT_EQ(Calls(), "MapInit.OnMeleeCam();");
    b->CameraControlUpdate();
    EXPECT_EQ(Calls(), "");
    Trap(b, V3D(0, 0, -500));
    b->CameraControlUpdate();
    EXPECT_EQ(Calls().find("MapInit.OnSpecialAttackCam();") != std::string::npos, true);
    b->ClearTraps();
    Steps(1);
    Calls();
    b->liveSpheres = 1;
    b->CameraControlUpdate();
    EXPECT_EQ(Calls(), "MapInit.OnFlyingSpheresCam();");
    b->liveSpheres = 0;
    // Far past 700 cm, not inside; no player, no far attack; another phase chooses none.
    Param("Archfiend", "TimeBetweenSpecial", 1e9f);
    Param("Archfiend", "TimeBetweenReapers", 1e9f);
    for (auto k : {std::make_pair(699.0f, false), std::make_pair(701.0f, true)}) {
        player->SetPosition(V3D(0, kFloor, k.first));
        EXPECT_EQ(b->WantsFarAttack(), k.second) << k.first;
    }
    b->CombatPhase = 5;
    EXPECT_FALSE(b->WantsFarAttack());
    b->CombatPhase = 0;
    // Melee only in forced-far mode and within 500 cm; the attack permission likewise.
    b->forcedFarMode = false;
    player->SetPosition(V3D(0, kFloor, 400));
    EXPECT_FALSE(b->TryMeleeAttack());
    EXPECT_FALSE(b->CanAttackNow());
    b->forcedFarMode = true;
    player->SetPosition(V3D(0, kFloor, 501));
    EXPECT_FALSE(b->TryMeleeAttack());
    player->SetPosition(V3D(0, kFloor, 450));
    EXPECT_TRUE(b->TryMeleeAttack());
    EXPECT_TRUE(b->attackMode);
    // The coin flip answers either way at any distance.
    int yes = 0;
    for (int i = 0; i < 64; ++i)
        yes += b->IsPlayerInAttackRange();
    EXPECT_GT(yes, 0);
    EXPECT_LT(yes, 64);
    // A dodge already playing: nothing more.
    Play(b->GetWalkChar(), "DodgeLeft");
    EXPECT_FALSE(b->Dodge(AI_SECTOR_FRONT, 0.1f, 1));
    EXPECT_STREQ(EnemyChannel0(b->GetEntity()), "DodgeLeft");
}

TEST_F(AIArchfiendTest, FarAttackChoiceAndForcedFarMode) {
    cAIArchfiend* b = Boss(0, 0);
    player->SetPosition(V3D(0, kFloor, 300));
    ASSERT_TRUE(b->StartChaseDoAction());
    // Phase 0 never rains: a drawn 0 is a trap or the reapers, even when reapers may not come.
    Param("Archfiend", "TimeBetweenSpecial", -1.0f);
    Param("Archfiend", "TimeBetweenReapers", 1e9f);
    int traps = 0, reapers = 0;
    for (int i = 0; i < 60; ++i) {
        b->ChooseAttackAgainstCover();
        const std::string a = b->GetDoActionParams()->action.c_str();
        EXPECT_NE(a, "AttackRain");
        traps += a == "AttackTrap";
        reapers += a == "InvokeReapers";
    }
    EXPECT_GT(traps, 0);
    EXPECT_GT(reapers, 0);
    EXPECT_EQ(b->GetDoActionParams()->distance, 1e8f);
    // No special allowed: the wave at 1500.
    Param("Archfiend", "TimeBetweenSpecial", 1e9f);
    b->ChooseAttackAgainstCover();
    EXPECT_STREQ(b->GetDoActionParams()->action.c_str(), "AttackWave");
    EXPECT_EQ(b->GetDoActionParams()->distance, 1500.0f);
    // The first forced far attack turns the mode on for good.
    player->SetPosition(V3D(0, kFloor, 3000));
    EXPECT_FALSE(b->forcedFarMode);
    EXPECT_TRUE(b->TryForcedFarAttack());
    EXPECT_TRUE(b->forcedFarMode);
    EXPECT_FALSE(b->TryForcedFarAttack()) << "the next waits ForcedFarAttackFrequency";
    EXPECT_TRUE(b->forcedFarMode);
}

TEST_F(AIArchfiendTest, RainGeometryMergeAndFalls) {
    struct Row {
        float balls;
        unsigned ring;
    } rows[] = {{1, 0}, {4, 2}, {5, 2}};
    for (const Row& r : rows) {
        Param("Archfiend", "MaxRainBalls", r.balls);
        cAIArchfiend* b = Boss(0, 0);
        Param("Archfiend", "RainBallRadius", 0.0f); // no merging here
        b->AttackRain();
        ASSERT_EQ(b->RainBallCount(), unsigned(r.balls));
        EXPECT_EQ(b->liveRainBalls, int(r.balls));
        for (unsigned i = 0; i < r.ring; ++i) {
            const V3D outer = b->RainBall(i)->start, inner = b->RainBall(r.ring + i)->start;
            const float ro = std::hypot(outer.x, outer.z), ri = std::hypot(inner.x, inner.z);
            EXPECT_GE(ro, 1300.0f);
            EXPECT_LE(ro, 1800.0f);
            EXPECT_GE(ri, 500.0f);
            EXPECT_LE(ri, 900.0f);
            EXPECT_NEAR(std::atan2(outer.z, outer.x), std::atan2(inner.z, inner.x), 1e-3f);
            EXPECT_EQ(outer.y, 4000.0f);
        }
        if (unsigned(r.balls) % 2 == 1) {
            const V3D last = b->RainBall(unsigned(r.balls) - 1)->start;
            EXPECT_EQ(last, V3D(0, 4000, 0)) << r.balls;
        }
        for (unsigned i = 0; i < b->RainBallCount(); ++i) {
            EXPECT_GE(b->RainBall(i)->delay, 1.0f);
            EXPECT_LE(b->RainBall(i)->delay, 4.0f);
        }
        b->GetEntity()->Delete();
        Steps(1);
        Param("Archfiend", "RainBallRadius", 200.0f);
    }
    // Two fresh balls on one spot keep one colour; stale ones merge into one.
    Param("Archfiend", "MaxRainBalls", 2.0f);
    cAIArchfiend* b = Boss(0, 0);
    CRainBall* x = b->RainBall(0);
    CRainBall* y = b->RainBall(1);
    b->liveRainBalls = 2;
    x->Launch(V3D(100, 4000, 0), 1.0f);
    y->Launch(V3D(150, 4000, 0), 1.2f);
    x->DarkRain = true;
    y->DarkRain = false;
    b->MergeRainBalls();
    EXPECT_EQ(x->DarkRain, y->DarkRain);
    EXPECT_FALSE(x->fresh || y->fresh);
    EXPECT_TRUE(x->active && y->active);
    y->DarkRain = !x->DarkRain;
    b->MergeRainBalls();
    EXPECT_TRUE(x->active);
    EXPECT_FALSE(y->active);
    EXPECT_EQ(b->liveRainBalls, 1);
    // A ball falls twice from the same start and delay, its floor circle from zero each time.
    Calls();
    x->Launch(V3D(100, 4000, 0), 0.5f);
    const float rate = x->floorGrowthRate;
    EXPECT_NEAR(rate, 200.0f / ((4000.0f - kFloor) / 4000.0f), 1e-3f);
    float firstFall = -1, secondFall = -1;
    float t = 0;
    for (int i = 0; i < 600 && x->active; ++i, t += 0.01f) {
        const bool wasSecond = x->secondFallDone;
        x->Update(0.01f);
        if (!wasSecond && x->secondFallDone) {
            EXPECT_EQ(x->position, x->start);
            EXPECT_EQ(x->floorRadius, 0.0f);
            EXPECT_EQ(x->delay, 0.5f);
        }
        if (x->exploded && !x->secondFallDone && firstFall < 0)
            firstFall = t;
        if (x->exploded && x->secondFallDone && secondFall < 0)
            secondFall = t;
    }
    EXPECT_FALSE(x->active);
    EXPECT_EQ(b->liveRainBalls, 0);
    const std::string c = Calls();
    EXPECT_EQ(Count(c, "Archfiend.RainFallBegin("), 2u);
    EXPECT_EQ(Count(c, "Archfiend.RainBallExplode("), 2u);
    EXPECT_EQ(Count(c, "Archfiend.OnCreateRainBall("), 1u) << "the second fall announces itself once";
    EXPECT_NEAR(secondFall - firstFall, 0.5f + 0.5f + (4000.0f - kFloor) / 4000.0f, 0.05f);
    // Ball indices only count up; a second boss's balls take new ones.
    const int before = b->RainBall(1)->index;
    Param("Archfiend", "MaxRainBalls", 1.0f);
    cAIArchfiend* other = Enemy<cAIArchfiend>("Archfiend02", "Archfiend", 0, 0);
    EXPECT_GT(other->RainBall(0)->index, before);
    // Fewer than two balls: the lone ball falls at the centre, no angle step.
    // Bad counts are clamped with a line.
    for (float bad : {-3.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        Param("Archfiend", "MaxRainBalls", bad);
        cAIArchfiend* c2 = Enemy<cAIArchfiend>("Archfiend03", "Archfiend", 0, 0);
        EXPECT_EQ(c2->RainBallCount(), bad > 64.0f ? 64u : 0u) << bad;
        c2->GetEntity()->Delete();
        Steps(1);
    }
}

TEST_F(AIArchfiendTest, TrapDirectionsPlacementAndReapers) {
    cAIArchfiend* b = Boss(0, 2000);
    b->GetWalkChar()->SetAngles(V3D(0, 0, 0));
    Calls();
    b->TrapAttack();
    ASSERT_EQ(b->Traps().size(), 5u);
    EXPECT_EQ(Count(Calls(), "Archfiend.OnCreateArchfiendTrap(Trap"), 5u);
    EXPECT_TRUE(cAITeamManager::GetInstance()->IsStopped());
    // Targets: the origin, then the four quarter turns at 1200 from the origin.
    const V3D expected[] = {V3D(0, kFloor, 0), V3D(0, kFloor, -1200), V3D(1200, kFloor, 0), V3D(0, kFloor, 1200),
                            V3D(-1200, kFloor, 0)};
    for (int i = 0; i < 5; ++i) {
        CArchfiendTrap* t = b->Traps()[i];
        for (int s = 0; s < 200 && t->flying; ++s)
            t->UpdateTimers(STEP);
        V3D at;
        t->GetPosition(&at);
        EXPECT_NEAR(at.x, expected[i].x, 10.0f) << i;
        EXPECT_NEAR(at.z, expected[i].z, 10.0f) << i;
        EXPECT_TRUE(t->landed);
    }
    // The last trap holding the player: both placed on its line to the origin, facing each other.
    CArchfiendTrap* holder = b->Traps()[1];
    holder->holdingPlayer = true;
    CArchfiendTrap::TrapHoldsPlayer = true;
    b->LaunchTrapSpecificAttack();
    for (CArchfiendTrap* t : b->Traps())
        EXPECT_EQ(t->destroyed, t != holder) << "the holding trap stays";
    const V3D pp = EnemyEntityPosition(player), bp = EnemyEntityPosition(b->GetEntity());
    V3D trapAt;
    holder->GetPosition(&trapAt);
    EXPECT_NEAR(pp.z, trapAt.z, 0.01f);
    const float reach = b->GetWalkChar()->GetRadius() > 0.0f ? b->GetWalkChar()->GetRadius() : 150.0f;
    EXPECT_NEAR(bp.z, trapAt.z + (reach + 120.0f), 0.01f);
    EXPECT_NEAR(bp.x, 0.0f, 1.0f);
    EXPECT_STREQ(EnemyChannel0(b->GetEntity()), "MoreAttack");
    EXPECT_NEAR(std::fabs(std::remainder(player->GetAngles().y - b->GetWalkChar()->GetAngles().y, 6.2832f)), 3.1416f,
                0.01f);
    // Six reapers round the player; the sixth finds no room and goes without a call.
    RegisterMemoryModel("Models/Reaper.m3d", {{"DC_Root", M4D()}});
    for (const char* r : {"RedReaper", "BlueReaper"})
        ASSERT_TRUE(FindActClass(r)->SetModelFilePath("Models/Reaper.m3d"));
    player->SetPosition(V3D(0, kFloor, 0));
    Calls();
    b->InvokeReapers();
    Steps(1);
    const std::string c = Calls();
    EXPECT_EQ(Count(c, "Archfiend.CreateReaperBall(Archfiend01,Reaper"), 5u) << c;
    EXPECT_EQ(world->FindEntity("Reaper5"), nullptr);
    for (const char* n : {"Reaper0", "Reaper1", "Reaper2", "Reaper3", "Reaper4"}) {
        cEntity* e = world->FindEntity(n);
        ASSERT_NE(e, nullptr) << n;
        EXPECT_NEAR((EnemyEntityPosition(e) - V3D(0, kFloor, 0)).Length(), 400.0f, 1.0f);
        auto* w = dynamic_cast<cWalkCharEntity*>(e);
        ASSERT_TRUE(w && w->GetModel().IsLoaded()) << n;
        EXPECT_FALSE(w->IsNodeVisibleByName("DC_Root")) << n << " waits hidden for its ball";
        EXPECT_FALSE(w->GetAIChar()->IsEnabled()) << n;
    }
    auto* red = dynamic_cast<cAIReaper*>(world->FindEntity("Reaper2")->GetAIChar());
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->iColor, 2);
    EXPECT_STREQ(dynamic_cast<cWalkCharEntity*>(world->FindEntity("Reaper1"))->GetActClass()->GetName(),
                 "BlueReaper");
    // Killing them takes every reaper's life.
    b->KillReapers();
    EXPECT_EQ(dynamic_cast<cWalkCharEntity*>(world->FindEntity("Reaper0"))->GetLife(), 0);
    ClearMemoryModels();
}

TEST_F(AIArchfiendTest, TrapCatchGrowthHoldingAndCrawl) {
    cAIArchfiend* b = Boss(0, 2500);
    // Catch by the two power values and the trap's colour.
    struct Row {
        int d, l;
        bool dark, catches;
    } rows[] = {{-1, -1, true, false}, {-1, -1, false, false}, {0, 0, true, true},   {0, 0, false, true},
                {0, 1, true, true},    {0, 1, false, false},   {1, 0, false, true},  {1, 0, true, false}};
    for (const Row& r : rows) {
        SetBossInt("ScorerDarkPowerUse", r.d);
        SetBossInt("ScorerLightPowerUse", r.l);
        CArchfiendTrap* t = Trap(b, V3D(0, 0, 0));
        t->DarkTrap = r.dark;
        t->radius = 200.0f;
        player->SetPosition(V3D(0, kFloor, 100));
        player->SetInvulnerable(false);
        t->CheckCatch();
        EXPECT_EQ(t->holdingPlayer, r.catches) << r.d << r.l << r.dark;
        EXPECT_EQ(player->IsInvulnerable(), r.catches);
        if (r.catches) {
            // Neither clears nor the lifetime end a holding trap; its life protection stays.
            b->ClearTraps();
            t->timeOnFloor = 100.0f;
            player->SetPosition(V3D(0, kFloor, 2000));
            t->UpdateTimers(STEP);
            EXPECT_FALSE(t->destroyed);
            EXPECT_TRUE(player->IsInvulnerable());
        }
        CArchfiendTrap::TrapHoldsPlayer = false;
        t->holdingPlayer = false;
        t->Delete();
        Steps(1);
    }
    // The radius grows at 333 cm/s until it passes 500.
    CArchfiendTrap* g = Trap(b, V3D(-1500, 0, 0));
    for (int i = 0; i < 60; ++i)
        g->UpdateTimers(0.01f);
    EXPECT_NEAR(g->radius, 199.8f, 0.5f);
    for (int i = 0; i < 200; ++i)
        g->UpdateTimers(0.01f);
    EXPECT_FALSE(g->growing);
    EXPECT_LT(g->radius, 510.0f);
    // A slow crawl jumps to the maximum speed, not the minimum.
    CArchfiendTrapSteerCtrl* s = g->GetSteering();
    ASSERT_NE(s, nullptr);
    player->SetPosition(V3D(0, kFloor, 3000));
    s->velocity = V3D(0.1f, 0, 0);
    s->Update(0.0f);
    EXPECT_NEAR(s->velocity.Length(), 5.0f, 1e-4f);
    // An ownerless trap crawls without the separation and tests the wall with its own mask.
    b->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(g->GetOwner(), nullptr);
    EXPECT_EQ(s->owner, nullptr);
    s->Update(STEP);
    g->Delete();
    Steps(1);
    // No floor under the target: the trap goes at once, after its hook.
    cAIArchfiend* b2 = Boss(0, 2500);
    Yard::NoFloor() = true;
    Calls();
    CArchfiendTrap* lost = b2->CreateTrap(V3D(0, kFloor + 100, 2000), V3D(0, 0, -1), 500.0f);
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->destroyed);
    const std::string c = Calls();
    EXPECT_LT(c.find("Archfiend.OnDestroyArchfiendTrap(Trap"), c.find("Archfiend.OnCreateArchfiendTrap(Trap"));
    Steps(1);
    EXPECT_TRUE(b2->Traps().empty());
    // Falling below 10 deletes even a holding trap.
    Yard::NoFloor() = false;
    CArchfiendTrap* h = Trap(b2, V3D(0, 0, 0));
    h->holdingPlayer = true;
    h->SetPosition(V3D(0, 5, 0));
    h->UpdateTimers(STEP);
    EXPECT_TRUE(h->destroyed);
}

TEST_F(AIArchfiendTest, RingNumbersOrbitAndDamageBand) {
    cAIArchfiend* b = Boss(0, 0);
    std::vector<CArchfiendRing*> rings;
    for (int i = 0; i < 4; ++i)
        rings.push_back(new CArchfiendRing(b, V3D(), 500, i % 2 == 0, 0, V3D(), false));
    auto* fifth = new CArchfiendRing(b, V3D(), 500, false, 0, V3D(), false);
    EXPECT_EQ(fifth->number, 4);
    EXPECT_STREQ(fifth->EffectName(), "ArchfiendRing_ 4");
    EXPECT_EQ(RingHooks::Log().back(), "bind ArchfiendRing_ 4");
    EXPECT_EQ(RingHooks::Log()[RingHooks::Log().size() - 2],
              std::string("begin EFFECT_ARCHFIEND_RING\xB7") + "BLUE ArchfiendRing_ 4");
    // Numbers are reused once rings go.
    delete fifth;
    delete rings.back();
    rings.pop_back();
    auto* again = new CArchfiendRing(b, V3D(), 500, true, 0, V3D(), false);
    EXPECT_EQ(again->number, 3);
    EXPECT_EQ(RingHooks::Log()[RingHooks::Log().size() - 2], "begin EFFECT_ARCHFIEND_RING\xB7RED ArchfiendRing_ 3");
    rings.push_back(again);
    for (CArchfiendRing* r : rings)
        delete r;
    // The first orbit step: angle ±dt·speed on the orbit circle, whatever the centre's start.
    Steps(1);
    const float dt = GetWorldTimer()->GetDelta();
    ASSERT_GT(dt, 0.0f);
    for (bool dir : {true, false}) {
        CArchfiendRing r(b, V3D(0, 0, 300), 100, false, 1, V3D(), dir);
        r.Update();
        const float a = (dir ? 1.0f : -1.0f) * dt * r.angularSpeed;
        EXPECT_NEAR(r.centre.x, 300.0f * std::cos(a), 0.01f);
        EXPECT_NEAR(r.centre.z, 300.0f * std::sin(a), 0.01f);
        EXPECT_GE(r.angularSpeed, 0.3f);
        EXPECT_LE(r.angularSpeed, 0.7f);
    }
    // The band hurts, inside and outside do not, a crossing does; fading stops it.
    CArchfiendRing r(b, V3D(0, kFloor, 0), 1000, true, 0, V3D(), false);
    r.radius = 1000;
    r.growing = false;
    struct Step {
        float z;
        bool hurts;
    } walk[] = {{500, false}, {600, false}, {990, true}, {1500, true}, {1600, false}, {500, true}};
    player->SetPosition(V3D(0, kFloor, 500));
    r.LastPlayerPos = V3D(0, kFloor, 500);
    for (const Step& s : walk) {
        player->SetPosition(V3D(0, kFloor, s.z));
        Calls();
        r.DamageTest();
        EXPECT_EQ(Calls().find("Archfiend.ResolvePlayerRingDamage(Archfiend01,object)") != std::string::npos, s.hurts)
            << s.z;
    }
    r.FadeInit(1.0f);
    player->SetPosition(V3D(0, kFloor, 1000));
    Calls();
    r.DamageTest();
    EXPECT_EQ(Calls(), "");
}

TEST_F(AIArchfiendTest, NothingReachesAGoneBossOrRing) {
    cAIArchfiend* b = Boss(0, 0);
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int before = sched->GetPendingCount();
    b->FadeRings();
    auto* ring = new CArchfiendRing(b, V3D(), 100, false, 0, V3D(), false);
    EXPECT_EQ(sched->GetPendingCount(), before + 2);
    delete ring;
    EXPECT_EQ(sched->GetPendingCount(), before + 1);
    EXPECT_EQ(RingHooks::Log().back(), "end ArchfiendRing_ 0");
    // The boss goes: its timers go with it, its traps and spheres keep no owner.
    CArchfiendTrap* t = Trap(b, V3D(0, 0, -800));
    const int live = sched->GetPendingCount();
    b->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(sched->GetPendingCount(), live - 3) << "both timers and the clearing of the rings";
    EXPECT_EQ(t->GetOwner(), nullptr);
    Steps(120);
    // A volley's spheres lose their owner with it.
    cAIArchfiend* b2 = Boss(0, 0);
    b2->SphereAttack();
    ASSERT_EQ(b2->liveSpheres, 2);
    cEntity* sphere = world->FindEntity("ArchfiendSphere");
    ASSERT_NE(sphere, nullptr);
    auto* s = dynamic_cast<cAISwampThing*>(sphere->GetAIChar());
    EXPECT_EQ(s->GetOwner(), b2);
    b2->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(s->GetOwner(), nullptr);
    Steps(60);
}

} // namespace
