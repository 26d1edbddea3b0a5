// Gone entities and distance ranges.
#include "AI/Generic/AIEntityQueries.h"
#include "AITestUtil.h"
#include "Entities/WithLifeEntity.h"

namespace {

class AIEntityQueries : public AITest {};

TEST_F(AIEntityQueries, GoneWhenMissingInactiveOrLifeless) {
    EXPECT_TRUE(IsEntityGone(nullptr));
    EXPECT_FALSE(IsEntityGone(entity));
    entity->SetActive(false);
    EXPECT_TRUE(IsEntityGone(entity));

    cWithLifeEntity living("Living", 0, 0, 0);
    living.SetActive(true);
    living.SetLife(1);
    EXPECT_FALSE(IsEntityGone(&living));
    living.SetLife(0);
    EXPECT_TRUE(IsEntityGone(&living));
}

TEST_F(AIEntityQueries, DistanceRangeIncludesBothLimits) {
    cEntity other("Other", 30, 0, 40);
    struct Case {
        float min, max;
        bool inside;
    } cases[] = {{0, 100, true}, {50, 50, true}, {50.1f, 100, false}, {0, 49.9f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, AIIsWithinDistanceRange(entity, &other, c.min, c.max)) << c.min << ".." << c.max;
    EXPECT_FALSE(AIIsWithinDistanceRange(entity, nullptr, 0, 100));
}

} // namespace
