// The AI's kind and team names: the seventy shared texts, in their order.
#include "Entities/CharacterNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each row stands alone: it pairs the address of one shared name object with the exact text that
// object must hold. A text that is misspelt, or swapped with another, therefore fails at its own
// row and leaves the rest unaffected.
TEST(AIKindNames, TheSeventySharedTextsInTheirOrder) {
    const struct {
        // Held as a pointer, so the test reads the shared object itself and not a copy made for
        // the table.
        const CName* name;
        const char* text;
    } names[] = {
        {&CN_PLAYER_METATEAM, "PLAYER_METATEAM"},
        {&CN_Kestrel, "Kestrel"},
        {&CN_Fairy, "Fairy"},
        {&CN_Villager01, "Villager01"},
        {&CN_Villager02, "Villager02"},
        {&CN_Villager03, "Villager03"},
        {&CN_Tarrin, "Tarrin"},
        {&CN_ENEMIES, "ENEMIES"},
        {&CN_TrollSmall, "TrollSmall"},
        {&CN_TrollBig, "TrollBig"},
        {&CN_TrollBigSwamp, "TrollBigSwamp"},
        {&CN_SwordMaster, "SwordMaster"},
        {&CN_WitchChild, "WitchChild"},
        {&CN_CrowA, "CrowA"},
        {&CN_CrowB, "CrowB"},
        {&CN_CrowE, "CrowE"},
        {&CN_CrowF, "CrowF"},
        {&CN_WargGreat, "WargGreat"},
        {&CN_Warthog, "Warthog"},
        {&CN_Ogre, "Ogre"},
        {&CN_Witch, "Witch"},
        {&CN_Chupacabra, "Chupacabra"},
        {&CN_Goblin, "Goblin"},
        {&CN_SpiderGiant, "SpiderGiant"},
        {&CN_LycanthropeLesser, "LycanthropeLesser"},
        {&CN_LycanthropeGreater, "LycanthropeGreater"},
        {&CN_Ghoul, "Ghoul"},
        {&CN_GhoulDLC, "GhoulDLC"},
        {&CN_VampireWarrior, "VampireWarrior"},
        {&CN_Darklord1, "Darklord1"},
        {&CN_Darklord1L, "Darklord1L"},
        {&CN_Gremlin, "Gremlin"},
        {&CN_BlackKnight, "BlackKnight"},
        {&CN_SwampThing, "SwampThing"},
        {&CN_IceElemental, "IceElemental"},
        {&CN_AnimArmour, "AnimArmour"},
        {&CN_EliteVampA, "EliteVampA"},
        {&CN_EliteVampB, "EliteVampB"},
        {&CN_Mandrake, "Mandrake"},
        {&CN_Butcher, "Butcher"},
        {&CN_Bat, "Bat"},
        {&CN_BatB, "BatB"},
        {&CN_BatC, "BatC"},
        {&CN_MechanicalM, "MechanicalM"},
        {&CN_StoneIdol, "StoneIdol"},
        {&CN_RagDoll, "RagDoll"},
        {&CN_RagDollBugs, "RagDollBugs"},
        {&CN_Zombie, "Zombie"},
        {&CN_Darklord2, "Darklord2"},
        {&CN_Darklord2V, "Darklord2V"},
        {&CN_GraveDigger, "GraveDigger"},
        {&CN_Reaper, "Reaper"},
        {&CN_SilverWarrior, "SilverWarrior"},
        {&CN_Scarecrow, "Scarecrow"},
        {&CN_CreepingCoffin, "CreepingCoffin"},
        {&CN_CreepingCorpse, "CreepingCorpse"},
        {&CN_Heads, "Heads"},
        {&CN_FloatingHeads, "FloatingHeads"},
        {&CN_Necromancer, "Necromancer"},
        {&CN_Archfiend, "Archfiend"},
        {&CN_Rat, "Rat"},
        {&CN_Sapo, "Sapo"},
        {&CN_Partridge, "Partridge"},
        {&CN_Sparrow, "Sparrow"},
        {&CN_SparrowB, "SparrowB"},
        {&CN_SkeletonWarrior, "SkeletonWarrior"},
        {&CN_SkeletonFlame, "SkeletonFlame"},
        {&CN_Mirela, "Mirela"},
        {&CN_Vizavo, "Vizavo"},
        {&CN_TeamPrevented, "TeamPrevented"},
    };
    // Dividing the table's size by the size of one row gives the number of rows, so a new name
    // needs both its row above and a new count here. The loop alone would still pass if a row were
    // dropped. ASSERT ends the test before the loop when the count is off.
    ASSERT_EQ(sizeof(names) / sizeof(names[0]), 70u);
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong text. The
    // comparison is by characters and minds case: "Crowa" would not pass for "CrowA".
    for (const auto& n : names)
        EXPECT_STREQ(n.name->c_str(), n.text);
}

} // namespace
