// Entity lists: membership, floor-weighted nearest member, named members,
// callbacks and the all-dead notice, and the lists' life with the world.
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/EntityList.h"
#include "World/MapElements.h"
#include "WorldTestUtil.h"

#include <map>

namespace {

// Every native callback call as "name:arg,arg" (texts and integers).
std::vector<std::string>& Calls() {
    // The callbacks are plain functions without a user pointer, so their record is shared and
    // static. SetUp empties it, or one test's calls would show up in the next.
    static std::vector<std::string> calls;
    return calls;
}

// Reads one argument per letter, in the order the list wrote them: "si" with A and 0 gives "A,0".
// An empty text after the first argument still gets its comma, which is how "Death:B," arises.
std::string ReadAll(cAbstractFile* args, const char* letters) {
    std::string out;
    for (const char* c = letters; *c; ++c) {
        if (!out.empty())
            out += ",";
        if (*c == 's') {
            char text[256];
            args->ReadString(text, sizeof(text));
            out += text;
        } else if (*c == 'i') {
            int32_t v = 0;
            args->ReadInt32(&v);
            out += std::to_string(v);
        } else if (*c == 'f') {
            float v = 0;
            args->ReadFloat(&v);
            out += std::to_string(int(v));
        }
    }
    return out;
}

void OnDeath(cAbstractFile* a) {
    Calls().push_back("Death:" + ReadAll(a, "ss"));
}
void OnAll(cAbstractFile* a) {
    Calls().push_back("All:" + ReadAll(a, "s"));
}
void OnSwitch(cAbstractFile* a) {
    Calls().push_back("Switch:" + ReadAll(a, "si"));
}
// The arguments arrive as member, attacker, amount, although OnMemberDamage takes the amount
// before the attacker.
void OnDamage(cAbstractFile* a) {
    Calls().push_back("Damage:" + ReadAll(a, "ssi"));
}

// SetUp calls this before each test, but the names are registered once per process. The entries
// are static so that they live as long as the registration.
void RegisterCallbacks() {
    static NativeScriptFuncEntry entries[4];
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterNativeScriptFunc(&entries[0], "ListDeath", &OnDeath);
    RegisterNativeScriptFunc(&entries[1], "ListAll", &OnAll);
    RegisterNativeScriptFunc(&entries[2], "ListSwitch", &OnSwitch);
    RegisterNativeScriptFunc(&entries[3], "ListDamage", &OnDamage);
}

// A living entity for the list's life counts.
class LivingEntity : public TestEntity {
public:
    using TestEntity::TestEntity;
    // The list's living count goes by this answer. A plain TestEntity does not give it and so is a
    // member that is not counted.
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WithLife || TestEntity::IsTypeHash(hash);
    }
    float life = 10.0f;
};

// The cast is unchecked and holds only for a LivingEntity, so the hook may be asked only about
// entities that answer to WithLife.
float LifeOf(cEntity* e) {
    return static_cast<LivingEntity*>(e)->life;
}

class EntityListTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterCallbacks();
        Calls().clear();
        // The list reads life through this hook, so a test can kill a member by setting its life
        // field.
        WorldServices().entityLife = &LifeOf;
        list = world->CreateEntityList("Squad");
    }
    // The nearest-member test adds a map dummy, and dummies are not part of the world, so they are
    // cleared here for all tests.
    void TearDown() override {
        ClearMapDummies();
        WorldTest::TearDown();
    }
    std::string Get(const char* member) {
        const char* text = nullptr;
        double number = 0;
        int integer = 0;
        switch (list->AccessAny(member, false, &text, &number, &integer)) {
        case 1:
            return text;
        case 3:
            return std::to_string(integer);
        default:
            return "<none>";
        }
    }
    bool Set(const char* member, const char* value) { return list->AccessAny(member, true, &value, nullptr, nullptr); }
    cEntityList* list = nullptr;
};

} // namespace

TEST_F(EntityListTest, MembersJoinNewestFirstAndLeave) {
    cEntity* a = Make("A");
    cEntity* b = Make("B");
    EXPECT_TRUE(a->SetEntityList("Squad"));
    EXPECT_TRUE(b->SetEntityList("Squad"));
    // An unknown list name is refused; the list is not created on the way.
    EXPECT_FALSE(Make("C")->SetEntityList("Nobody"));
    EXPECT_EQ(list->GetFirst(), b);
    EXPECT_EQ(Get("First"), "B");
    EXPECT_EQ(Get("num"), "2");
    // An empty name takes the entity out of its list, and the member that joined before it becomes
    // the first again.
    b->SetEntityList("");
    EXPECT_EQ(Get("First"), "A");
    EXPECT_EQ(Get("Num"), "1");
    EXPECT_STREQ(list->GetTypeName(), "EList");
    EXPECT_STREQ(list->GetDescription(), "Entity list 'Squad'");
}

TEST_F(EntityListTest, NearestWeighsFloorsAndKeepsTheEarlierMemberOnATie) {
    // The dummy marks the upper floor at y = 500 and must exist before the map is built from it.
    AddMapDummy("DM_2DMapSwitchUpper", V3D(0, 500, 0), V3D(), true);
    Build2DMap();
    const float y = 499.99f; // just below the upper floor
    // Joined in this order, so the ring runs far, tie, above.
    cEntity* above = Make("Above", 0, 500, 0);
    cEntity* tie = Make("Tie", 20000, y, 0);
    cEntity* far = Make("Far", 10000, y, 0);
    above->SetEntityList("Squad");
    tie->SetEntityList("Squad");
    far->SetEntityList("Squad");
    float distance = 0;
    // 10,000 units on the same floor (1e8) beats next to it one floor up (4e8).
    EXPECT_EQ(list->FindNearest(V3D(0, y, 0), nullptr, &distance), far);
    // The distance is the root of the winning weight: the root of 1e8 is 10,000.
    EXPECT_FLOAT_EQ(distance, 10000.0f);
    // 20,000 units on the floor ties the member one floor up: the one nearer the head stays.
    far->SetEntityList("");
    // Tie weighs 20,000 squared = 4e8, the same as one floor up. The 0.01 in height between Above
    // and the point is lost, as floats near 4e8 are 32 apart. Tie comes first in the ring, so an
    // equal weight must not replace it.
    EXPECT_EQ(list->FindNearest(V3D(0, y, 0), nullptr, nullptr), tie);
    // The second argument leaves one member out, so an entity can ask for its nearest neighbour
    // without finding itself.
    EXPECT_EQ(list->FindNearest(V3D(0, y, 0), tie, nullptr), above);

    // From x = 1 Tie is 19,999 away, just under 4e8 when squared, so no tie is left to break.
    Make("Probe", 1, y, 0);
    EXPECT_EQ(Get("NearProbe"), "Tie");
    EXPECT_EQ(Get("nearTie"), "Above");
    EXPECT_EQ(Get("NearNobody"), "");
    cEntityList* empty = world->CreateEntityList("Empty");
    EXPECT_EQ(empty->FindNearest(V3D(), nullptr, &distance), nullptr);
    // With no candidate the weight stays at the largest float, about 3.4e38, whose root is about
    // 1.84e19.
    EXPECT_GT(distance, 1.8e19f);
}

TEST_F(EntityListTest, CallbacksAndTheOneShotAllDeadNotice) {
    // The "!" marks a native function; the rest is the name it was registered under.
    EXPECT_TRUE(Set("OnDeath", "!ListDeath"));
    EXPECT_TRUE(Set("onalldeath", "!ListAll"));
    EXPECT_TRUE(Set("OnSwitchActive", "!ListSwitch"));
    EXPECT_TRUE(Set("OnDamage", "!ListDamage"));
    // Num can be read but not written, and an unknown member is refused.
    EXPECT_FALSE(Set("Num", "3"));
    EXPECT_FALSE(Set("Other", "x"));
    EXPECT_EQ(Get("OnDeath"), "!ListDeath");
    EXPECT_EQ(Get("Other"), "<none>");

    auto* a = new LivingEntity("A");
    auto* b = new LivingEntity("B");
    cEntity* prop = Make("Prop");
    for (cEntity* e : {static_cast<cEntity*>(a), static_cast<cEntity*>(b), prop})
        e->SetEntityList("Squad");
    // Three entities joined, but Prop has no life and is not counted.
    EXPECT_EQ(list->GetEntitiesLeft(), 2);

    a->SetActive(false);
    a->SetActive(false); // no change: nothing to tell
    list->OnMemberDamage(b, 7, "A");
    // Life has to be zero before the death is reported, since the list looks at it again to see
    // who is left.
    a->life = 0;
    list->OnMemberDeath(a, "B");
    EXPECT_EQ(list->GetEntitiesLeft(), 1);
    b->life = 0;
    // B was the last one alive, so its own death is reported first and the notice for the whole
    // list follows.
    list->OnMemberDeath(b, "");
    // Bound again by nobody: the second death of everyone says nothing more.
    list->OnMemberDeath(b, "");
    const std::vector<std::string> expected = {"Switch:A,0", "Damage:B,A,7", "Death:A,B",
                                               "Death:B,",   "All:Squad",    "Death:B,"};
    EXPECT_EQ(Calls(), expected);
    // Firing the notice empties the member, and that is what limits it to one call until a script
    // sets it again.
    EXPECT_EQ(Get("OnAllDeath"), "");
}

// No member of this list can be counted as alive, so without a rule for this case the first
// reported death would look like the end of the whole list.
TEST_F(EntityListTest, NoLivingMembersNeverFireTheAllDeadNotice) {
    Set("OnAllDeath", "!ListAll");
    cEntity* prop = Make("Prop");
    prop->SetEntityList("Squad");
    list->OnMemberDeath(prop, "");
    EXPECT_TRUE(Calls().empty());
}

// The second list gets an object of its own, but the name still leads to the first. Lookup by name
// cannot reach the second one, so the world has to keep track of it in another way to destroy it.
TEST_F(EntityListTest, AListUnderATakenNameIsTheWorldsToDestroy) {
    cEntityList* shadow = world->CreateEntityList("Squad");
    ASSERT_NE(shadow, list);
    EXPECT_EQ(world->GetEntityList("Squad"), list);
    // The weak reference tells whether the list still exists without touching freed memory.
    cWeakRef watch(shadow);
    world->ClearAll();
    EXPECT_FALSE(watch.IsAlive());
}
