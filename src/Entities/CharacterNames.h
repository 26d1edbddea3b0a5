// The names of the AI's teams and character kinds: the player's meta-team,
// the enemies' team, "TeamPrevented" and one name per kind of character.
//
// Each including source file gets its own copies, built at start-up in this
// order; code compares an entity's or a team's name with them (Kestrel is
// the player character's entity name; ENEMIES lists the enemies' team).
#pragma once

#include "Global/Name.h"

// Holds the fixed texts that code elsewhere compares with the names of entities and teams. Nothing
// is computed here; the constants are built once and never change afterwards. Because static gives
// every including source file separate objects, the address of a constant differs from file to
// file, so only the content can be compared. Each string repeats the part of its identifier after
// CN_ letter for letter, a match the compiler does not check.
static const CName CN_PLAYER_METATEAM("PLAYER_METATEAM");
// A second entity asking for this text while it is registered gets a number appended by
// cEntity::RegisterNameEntry, for example "Kestrel7" when the world's counter stands at 7, and its
// name then differs from this one.
static const CName CN_Kestrel("Kestrel");
static const CName CN_Fairy("Fairy");
// Trailing digits are not kept when an entity's name is already taken: "Villager01" is cut to
// "Villager" before the counter is added, giving "Villager7", which matches none of the three
// villager names.
static const CName CN_Villager01("Villager01");
static const CName CN_Villager02("Villager02");
static const CName CN_Villager03("Villager03");
static const CName CN_Tarrin("Tarrin");
static const CName CN_ENEMIES("ENEMIES");
static const CName CN_TrollSmall("TrollSmall");
static const CName CN_TrollBig("TrollBig");
static const CName CN_TrollBigSwamp("TrollBigSwamp");
static const CName CN_SwordMaster("SwordMaster");
static const CName CN_WitchChild("WitchChild");
static const CName CN_CrowA("CrowA");
static const CName CN_CrowB("CrowB");
static const CName CN_CrowE("CrowE");
static const CName CN_CrowF("CrowF");
static const CName CN_WargGreat("WargGreat");
static const CName CN_Warthog("Warthog");
static const CName CN_Ogre("Ogre");
static const CName CN_Witch("Witch");
static const CName CN_Chupacabra("Chupacabra");
static const CName CN_Goblin("Goblin");
static const CName CN_SpiderGiant("SpiderGiant");
static const CName CN_LycanthropeLesser("LycanthropeLesser");
static const CName CN_LycanthropeGreater("LycanthropeGreater");
static const CName CN_Ghoul("Ghoul");
static const CName CN_GhoulDLC("GhoulDLC");
static const CName CN_VampireWarrior("VampireWarrior");
// Shares the base "Darklord" with "Darklord2" once trailing digits are cut for a taken name.
// "Darklord1L" ends in a letter, so nothing is cut there and the counter follows the whole text,
// as in "Darklord1L7".
static const CName CN_Darklord1("Darklord1");
static const CName CN_Darklord1L("Darklord1L");
static const CName CN_Gremlin("Gremlin");
static const CName CN_BlackKnight("BlackKnight");
static const CName CN_SwampThing("SwampThing");
static const CName CN_IceElemental("IceElemental");
static const CName CN_AnimArmour("AnimArmour");
static const CName CN_EliteVampA("EliteVampA");
static const CName CN_EliteVampB("EliteVampB");
static const CName CN_Mandrake("Mandrake");
static const CName CN_Butcher("Butcher");
static const CName CN_Bat("Bat");
static const CName CN_BatB("BatB");
static const CName CN_BatC("BatC");
static const CName CN_MechanicalM("MechanicalM");
static const CName CN_StoneIdol("StoneIdol");
static const CName CN_RagDoll("RagDoll");
static const CName CN_RagDollBugs("RagDollBugs");
static const CName CN_Zombie("Zombie");
static const CName CN_Darklord2("Darklord2");
static const CName CN_Darklord2V("Darklord2V");
static const CName CN_GraveDigger("GraveDigger");
static const CName CN_Reaper("Reaper");
static const CName CN_SilverWarrior("SilverWarrior");
static const CName CN_Scarecrow("Scarecrow");
static const CName CN_CreepingCoffin("CreepingCoffin");
static const CName CN_CreepingCorpse("CreepingCorpse");
static const CName CN_Heads("Heads");
static const CName CN_FloatingHeads("FloatingHeads");
static const CName CN_Necromancer("Necromancer");
static const CName CN_Archfiend("Archfiend");
static const CName CN_Rat("Rat");
static const CName CN_Sapo("Sapo");
static const CName CN_Partridge("Partridge");
static const CName CN_Sparrow("Sparrow");
static const CName CN_SparrowB("SparrowB");
static const CName CN_SkeletonWarrior("SkeletonWarrior");
static const CName CN_SkeletonFlame("SkeletonFlame");
static const CName CN_Mirela("Mirela");
static const CName CN_Vizavo("Vizavo");
static const CName CN_TeamPrevented("TeamPrevented");
