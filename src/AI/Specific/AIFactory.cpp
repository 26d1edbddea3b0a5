/*
 * Turns a behaviour name into an AI object attached to a walking character. One constant table
 * pairs each name with a class name and a maker function, and a few rows hold a second class
 * chosen by level or by the DLC flag. CreateAIFor looks the name up, picks the class, checks the
 * entity, then makes, attaches and enables the AI in that order. A second constant table lists
 * script getters with the names they yield; it is handed out whole and plays no part in the
 * lookup.
 */
#include "AI/Specific/AIFactory.h"

#include "AI/Specific/AIAnimArmour.h"
#include "AI/Specific/AIBats.h"
#include "AI/Specific/AIButcher.h"
#include "AI/Specific/AICrowA.h"
#include "AI/Specific/AICrowFlocks.h"
#include "AI/Specific/AIFairy.h"
#include "AI/Specific/AIFloatingHeads.h"
#include "AI/Specific/AIFriend.h"
#include "AI/Specific/AIGhoul.h"
#include "AI/Specific/AIGhoulDLC.h"
#include "AI/Specific/AIGoblin.h"
#include "AI/Specific/AIGremlin.h"
#include "AI/Specific/AIGroundCreatures.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AIMirela.h"
#include "AI/Specific/AIOgre.h"
#include "AI/Specific/AIScarecrow.h"
#include "AI/Specific/AISilverWarrior.h"
#include "AI/Specific/AISparrow.h"
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/AISwampThing.h"
#include "AI/Specific/AITarrin.h"
#include "AI/Specific/AIWarthog.h"
#include "AI/Specific/AILycanthropeGreater.h"
#include "AI/Specific/AIMechanicalM.h"
#include "AI/Specific/AIChupacabra.h"
#include "AI/Specific/AISpiderGiant.h"
#include "AI/Specific/AILycanthropeLesser.h"
#include "AI/Specific/AISwordMaster.h"
#include "AI/Specific/AIWarg.h"
#include "AI/Specific/AIWargGreat.h"
#include "AI/Specific/AIWitch.h"
#include "AI/Specific/AIWitchChild.h"
#include "AI/Specific/AITrollBig.h"
#include "AI/Specific/AITrollBigSwamp.h"
#include "AI/Specific/AITrollSmall.h"
#include "AI/Specific/AICreepingCoffin.h"
#include "AI/Specific/AICreepingCorpse.h"
#include "AI/Specific/AIGraveDigger.h"
#include "AI/Specific/AINecromancer.h"
#include "AI/Specific/AIReaper.h"
#include "AI/Specific/AIReaperDLC.h"
#include "AI/Specific/AISkeletonWarriorDLC.h"
#include "AI/Specific/AISwordMasterDLC.h"
#include "AI/Specific/AIZombie.h"
#include "AI/Specific/AIIceElemental.h"
#include "AI/Specific/AIMandrake.h"
#include "AI/Specific/AIStoneIdol.h"
#include "AI/Specific/AIVampireWarrior.h"
#include "AI/Specific/AIDarklord2V.h"
#include "AI/Specific/AIEliteVampA.h"
#include "AI/Specific/AIDarklord2.h"
#include "AI/Specific/AIDarklord1.h"
#include "AI/Specific/AIDarklord1L.h"
#include "AI/Specific/AILegion.h"
#include "AI/Specific/AIBlackKnight.h"
#include "AI/Specific/AIRagDoll.h"
#include "AI/Specific/AIRagDollBugs.h"
#include "AI/Specific/AISkeletonWarrior.h"
#include "Entities/CharacterNames.h"
#include "Entities/Entity.h"
#include "Main/Debug/DebugOutput.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

typedef cAI* (*MakeAI)(cEntity* entity, const char* behaviour);

// Hands the requested spelling on to the class: the lookup ignores case, so a script asking for
// "ghoul" finds the Ghoul row, and cAIGhoul is then built with "ghoul". A class that depends on
// one exact spelling needs MakeKind instead. The null argument is the creator.
template <class T> cAI* Make(cEntity* entity, const char* behaviour) { return new T(entity, nullptr, behaviour); }
// A kind whose tuning section and choice memory go by its own spelling, whatever the case asked.
template <class T> cAI* MakeKind(cEntity* entity, const char*) { return new T(entity, nullptr, T::kKind); }

// One behaviour name and what can be made for it. otherClassName and makeOther belong together:
// the second maker is reached only when otherClassName is set, and a second name without a maker
// ends in CREATE_AI_NOT_BUILT.
struct sFactoryRow {
    // Points at the global name object rather than holding a copy, which lets CreateAIFor tell the
    // warg and Kestrel rows by address instead of comparing text again.
    const CName* name;
    // Reported through className and in the debug lines. It does not drive construction, so it has
    // to be kept in step with make by hand.
    const char* className;
    // The second class: chosen by the DLC flag, or by the level name for the warg.
    const char* otherClassName;
    MakeAI make;
    MakeAI makeOther;
};

// Classes not built yet have no maker.
const sFactoryRow kRows[] = {
    {&CN_Kestrel, "cAIKestrel", nullptr, &Make<cAIKestrel>, nullptr},
    {&CN_Villager01, "cAIVillager", nullptr, &Make<cAIVillager>, nullptr},
    {&CN_Villager02, "cAIVillager", nullptr, &Make<cAIVillager>, nullptr},
    {&CN_Villager03, "cAIVillager", nullptr, &Make<cAIVillager>, nullptr},
    {&CN_TrollSmall, "cAITrollSmall", nullptr, &Make<cAITrollSmall>, nullptr},
    {&CN_TrollBig, "cAITrollBig", nullptr, &Make<cAITrollBig>, nullptr},
    {&CN_TrollBigSwamp, "cAITrollBigSwamp", nullptr, &Make<cAITrollBigSwamp>, nullptr},
    {&CN_SwordMaster, "cAISwordMaster", "cAISwordMasterDLC", &MakeKind<cAISwordMaster>,
     &MakeKind<cAISwordMasterDLC>},
    {&CN_WitchChild, "cAIWitchChild", nullptr, &MakeKind<cAIWitchChild>, nullptr},
    {&CN_Fairy, "cAIFairy", nullptr, &Make<cAIFairy>, nullptr},
    {&CN_CrowA, "cAICrowA", nullptr, &Make<cAICrowA>, nullptr},
    {&CN_CrowB, "cAICrowB", nullptr, &Make<cAICrowB>, nullptr},
    {&CN_CrowE, "cAICrowE", nullptr, &Make<cAICrowE>, nullptr},
    {&CN_CrowF, "cAICrowF", nullptr, &Make<cAICrowF>, nullptr},
    {&CN_WargGreat, "cAIWarg", "cAIWargGreat", &MakeKind<cAIWarg>, &MakeKind<cAIWargGreat>},
    {&CN_Warthog, "cAIWarthog", nullptr, &MakeKind<cAIWarthog>, nullptr},
    {&CN_Ogre, "cAIOgre", nullptr, &MakeKind<cAIOgre>, nullptr},
    {&CN_Witch, "cAIWitch", nullptr, &MakeKind<cAIWitch>, nullptr},
    {&CN_Chupacabra, "cAIChupacabra", nullptr, &MakeKind<cAIChupacabra>, nullptr},
    {&CN_Goblin, "cAIGoblin", nullptr, &MakeKind<cAIGoblin>, nullptr},
    {&CN_SpiderGiant, "cAISpiderGiant", nullptr, &MakeKind<cAISpiderGiant>, nullptr},
    {&CN_LycanthropeLesser, "cAILycanthropeLesser", nullptr, &Make<cAILycanthropeLesser>, nullptr},
    {&CN_Ghoul, "cAIGhoul", nullptr, &Make<cAIGhoul>, nullptr},
    {&CN_GhoulDLC, "cAIGhoulDLC", nullptr, &Make<cAIGhoulDLC>, nullptr},
    {&CN_VampireWarrior, "cAIVampireWarrior", nullptr, &Make<cAIVampireWarrior>, nullptr},
    {&CN_Darklord1, "cAIDarklord1", nullptr, &Make<cAIDarklord1>, nullptr},
    {&CN_Darklord1L, "cAIDarklord1L", nullptr, &Make<cAIDarklord1L>, nullptr},
    {&CN_LycanthropeGreater, "cAILycanthropeGreater", nullptr, &Make<cAILycanthropeGreater>, nullptr},
    {&CN_Gremlin, "cAIGremlin", nullptr, &Make<cAIGremlin>, nullptr},
    {&CN_BlackKnight, "cAIBlackKnight", nullptr, &MakeKind<cAIBlackKnight>, nullptr},
    {&CN_SwampThing, "cAISwampThing", nullptr, &MakeKind<cAISwampThing>, nullptr},
    {&CN_IceElemental, "cAIIceElemental", nullptr, &Make<cAIIceElemental>, nullptr},
    {&CN_Tarrin, "cAITarrin", nullptr, &Make<cAITarrin>, nullptr},
    {&CN_AnimArmour, "cAIAnimArmour", nullptr, &Make<cAIAnimArmour>, nullptr},
    {&CN_EliteVampA, "cAIEliteVampA", nullptr, &Make<cAIEliteVampA>, nullptr},
    {&CN_EliteVampB, "cAIEliteVampB", nullptr, &Make<cAIEliteVampB>, nullptr},
    {&CN_Mandrake, "cAIMandrake", nullptr, &Make<cAIMandrake>, nullptr},
    {&CN_Butcher, "cAIButcher", nullptr, &Make<cAIButcher>, nullptr},
    {&CN_Bat, "cAIBat", nullptr, &Make<cAIBat>, nullptr},
    {&CN_BatB, "cAIBatB", nullptr, &Make<cAIBatB>, nullptr},
    {&CN_BatC, "cAIBatC", nullptr, &Make<cAIBatC>, nullptr},
    {&CN_MechanicalM, "cAIMechanicalM", nullptr, &Make<cAIMechanicalM>, nullptr},
    {&CN_StoneIdol, "cAIStoneIdol", nullptr, &Make<cAIStoneIdol>, nullptr},
    {&CN_RagDoll, "cAIRagDoll", nullptr, &MakeKind<cAIRagDoll>, nullptr},
    {&CN_RagDollBugs, "cAIRagDollBugs", nullptr, &MakeKind<cAIRagDollBugs>, nullptr},
    {&CN_Zombie, "cAIZombie", nullptr, &Make<cAIZombie>, nullptr},
    {&CN_Darklord2, "cAIDarklord2", nullptr, &Make<cAIDarklord2>, nullptr},
    {&CN_Darklord2V, "cAIDarklord2V", nullptr, &Make<cAIDarklord2V>, nullptr},
    {&CN_GraveDigger, "cAIGraveDigger", nullptr, &Make<cAIGraveDigger>, nullptr},
    {&CN_Reaper, "cAIReaper", "cAIReaperDLC", &Make<cAIReaper>, &Make<cAIReaperDLC>},
    {&CN_SilverWarrior, "cAISilverWarrior", nullptr, &Make<cAISilverWarrior>, nullptr},
    {&CN_Scarecrow, "cAIScarecrow", nullptr, &Make<cAIScarecrow>, nullptr},
    {&CN_CreepingCoffin, "cAICreepingCoffin", nullptr, &Make<cAICreepingCoffin>, nullptr},
    {&CN_CreepingCorpse, "cAICreepingCorpse", nullptr, &Make<cAICreepingCorpse>, nullptr},
    {&CN_Heads, "cAIHeads", nullptr, &MakeKind<cAIHeads>, nullptr},
    {&CN_FloatingHeads, "cAIFloatingHeads", nullptr, &MakeKind<cAIFloatingHeads>, nullptr},
    {&CN_Necromancer, "cAINecromancer", nullptr, &Make<cAINecromancer>, nullptr},
    {&CN_Archfiend, "cAIArchfiend", nullptr, &MakeKind<cAIArchfiend>, nullptr},
    {&CN_Rat, "cAIRat", nullptr, &Make<cAIRat>, nullptr},
    {&CN_Sapo, "cAISapo", nullptr, &Make<cAISapo>, nullptr},
    {&CN_Partridge, "cAIPartridge", nullptr, &Make<cAIPartridge>, nullptr},
    {&CN_Sparrow, "cAISparrow", nullptr, &Make<cAISparrow>, nullptr},
    {&CN_SparrowB, "cAISparrowB", nullptr, &Make<cAISparrowB>, nullptr},
    {&CN_SkeletonWarrior, "cAISkeletonWarrior", "cAISkeletonWarriorDLC", &Make<cAISkeletonWarrior>,
     &Make<cAISkeletonWarriorDLC>},
    {&CN_SkeletonFlame, "cAISkeletonFlame", nullptr, &Make<cAISkeletonFlame>, nullptr},
    {&CN_Mirela, "cAIMirela", nullptr, &Make<cAIMirela>, nullptr},
    {&CN_Vizavo, "cAILegion", nullptr, &Make<cAILegion>, nullptr},
};

// The level path lower-cased into a buffer of its own size: a longer path is cut, never overrun.
bool LevelIsBesiegedVillage(const char* levelPath) {
    // snprintf writes at most 255 characters and the closing zero, so a path of 300 characters
    // keeps its first 255, and a level name beyond that point would not be found. A null path is
    // replaced before it can reach %s.
    char lower[256];
    std::snprintf(lower, sizeof(lower), "%s", levelPath ? levelPath : "");
    // tolower is defined for unsigned char values and EOF; without the cast a path byte above 127
    // could arrive as a negative number.
    for (char* c = lower; *c; ++c)
        *c = char(std::tolower(static_cast<unsigned char>(*c)));
    // A substring test, so folders before or after the level name do not matter:
    // "Maps/1_1_Besieged_Village/x" is lower-cased above and matches.
    return std::strstr(lower, "1_1_besieged_village") != nullptr;
}

// Getter name and the text it yields. For CreateAIFor to accept a kind's text, it has to agree,
// apart from case, with the name of a row in kRows. Getter and class names need not resemble the
// text: GetLegionNmBehavAI yields "Vizavo", and the CN_Vizavo row makes cAILegion.
const sAIKindName kNames[] = {
    {"GetPlayerMetaTeam", "PLAYER_METATEAM"},
    {"GetMetaTeamEnemies", "ENEMIES"},
    {"GetTeamPreventedNm", "TeamPrevented"},
    {"GetVillagerNmBehavAI", "Villager01"},
    {"GetVillager2NmBehavAI", "Villager02"},
    {"GetVillager3NmBehavAI", "Villager03"},
    {"GetKestrelNmBehavAI", "Kestrel"},
    {"GetFairyNmBehavAI", "Fairy"},
    {"GetTarrinNmBehavAI", "Tarrin"},
    {"GetTrollSmallNmBehavAI", "TrollSmall"},
    {"GetTrollBigNmBehavAI", "TrollBig"},
    {"GetTrollBigSwampNmBehavAI", "TrollBigSwamp"},
    {"GetSwordMasterNmBehavAI", "SwordMaster"},
    {"GetWitchChildNmBehavAI", "WitchChild"},
    {"GetCrowANmBehavAI", "CrowA"},
    {"GetCrowBNmBehavAI", "CrowB"},
    {"GetCrowENmBehavAI", "CrowE"},
    {"GetCrowFNmBehavAI", "CrowF"},
    {"GetWargGreatNmBehavAI", "WargGreat"},
    {"GetWarthogNmBehavAI", "Warthog"},
    {"GetOgreNmBehavAI", "Ogre"},
    {"GetWitchNmBehavAI", "Witch"},
    {"GetChupacabraNmBehavAI", "Chupacabra"},
    {"GetGoblinNmBehavAI", "Goblin"},
    {"GetSpiderGiantNmBehavAI", "SpiderGiant"},
    {"GetLycanthropeLesserNmBehavAI", "LycanthropeLesser"},
    {"GetGhoulNmBehavAI", "Ghoul"},
    {"GetGhoulDLCNmBehavAI", "GhoulDLC"},
    {"GetVampireWarriorNmBehavAI", "VampireWarrior"},
    {"GetDarklord1LNmBehavAI", "Darklord1L"},
    {"GetDarklord1NmBehavAI", "Darklord1"},
    {"GetLycanthropeGreaterNmBehavAI", "LycanthropeGreater"},
    {"GetGremlinNmBehavAI", "Gremlin"},
    {"GetBlackKnightNmBehavAI", "BlackKnight"},
    {"GetSwampThingNmBehavAI", "SwampThing"},
    {"GetIceElementalNmBehavAI", "IceElemental"},
    {"GetAnimArmourNmBehavAI", "AnimArmour"},
    {"GetEliteVampANmBehavAI", "EliteVampA"},
    {"GetEliteVampBNmBehavAI", "EliteVampB"},
    {"GetMandrakeNmBehavAI", "Mandrake"},
    {"GetButcherNmBehavAI", "Butcher"},
    {"GetBatNmBehavAI", "Bat"},
    {"GetBatBNmBehavAI", "BatB"},
    {"GetBatCNmBehavAI", "BatC"},
    {"GetMechanicalMNmBehavAI", "MechanicalM"},
    {"GetStoneIdolNmBehavAI", "StoneIdol"},
    {"GetRagDollNmBehavAI", "RagDoll"},
    {"GetRagDollBugsNmBehavAI", "RagDollBugs"},
    {"GetZombieNmBehavAI", "Zombie"},
    {"GetDarklord2NmBehavAI", "Darklord2"},
    {"GetDarklord2VNmBehavAI", "Darklord2V"},
    {"GetGraveDiggerNmBehavAI", "GraveDigger"},
    {"GetReaperNmBehavAI", "Reaper"},
    {"GetSilverWarriorNmBehavAI", "SilverWarrior"},
    {"GetScarecrowNmBehavAI", "Scarecrow"},
    {"GetCreepingCoffinNmBehavAI", "CreepingCoffin"},
    {"GetCreepingCorpseNmBehavAI", "CreepingCorpse"},
    {"GetHeadsNmBehavAI", "Heads"},
    {"GetFloatingHeadsNmBehavAI", "FloatingHeads"},
    {"GetNecromancerNmBehavAI", "Necromancer"},
    {"GetArchfiendNmBehavAI", "Archfiend"},
    {"GetRatNmBehavAI", "Rat"},
    {"GetSapoNmBehavAI", "Sapo"},
    {"GetPartridgeNmBehavAI", "Partridge"},
    {"GetSparrowNmBehavAI", "Sparrow"},
    {"GetSparrowBNmBehavAI", "SparrowB"},
    {"GetSkeletonWarriorNmBehavAI", "SkeletonWarrior"},
    {"GetSkeletonFlameNmBehavAI", "SkeletonFlame"},
    {"GetMirelaNmBehavAI", "Mirela"},
    {"GetLegionNmBehavAI", "Vizavo"},
};

} // namespace

// Hands out the constant table itself, so the pointer stays valid for the whole run and must not
// be freed. The array has no end marker; a caller that walks it needs count.
const sAIKindName* AIKindNames(int* count) {
    if (count)
        *count = int(sizeof(kNames) / sizeof(kNames[0]));
    return kNames;
}

// Works in a fixed order: find the row, choose between its two classes, check the entity, check
// the maker, then create. The entity's AI is set on the last path alone, so each failure result
// means this call attached nothing. With several faults at once the earliest check decides: an
// unknown name with a null entity gives CREATE_AI_UNKNOWN_KIND.
eCreateAIResult CreateAIFor(cEntity* entity, const sCreateAIRequest& request, const char** className) {
    const char* behaviour = request.behaviour ? request.behaviour : "";
    const sFactoryRow* row = nullptr;
    for (const sFactoryRow& r : kRows)
        if (r.name->CompareNoCase(behaviour) == 0) {
            row = &r;
            break;
        }
    // Cleared before the first return, so a caller never reads a stale class name after
    // CREATE_AI_UNKNOWN_KIND.
    if (className)
        *className = nullptr;
    if (!row) {
        DebugPrintf("CreateAI: BEHAVIOUR AI NOT DEFINED: %s.\n", behaviour);
        return CREATE_AI_UNKNOWN_KIND;
    }
    // Rows with one class skip the choice. The warg goes by the level alone: in the besieged
    // village it becomes cAIWargGreat and elsewhere cAIWarg, whatever playingDLC says. The other
    // two-class rows go by the flag alone, so SwordMaster with playingDLC set becomes
    // cAISwordMasterDLC.
    bool other = false;
    if (row->otherClassName)
        other = row->name == &CN_WargGreat ? LevelIsBesiegedVillage(request.levelPath) : request.playingDLC;
    // The name is stored before the entity and the maker are checked, so a caller still learns
    // which class was meant when either check fails.
    const char* cls = other ? row->otherClassName : row->className;
    if (className)
        *className = cls;
    MakeAI make = other ? row->makeOther : row->make;
    // The null test comes first because IsTypeHash needs an entity. This check stands ahead of the
    // maker check, which may then use GetName without testing the entity again.
    if (!entity || !entity->IsTypeHash(EntityType::WalkChar)) {
        DebugPrintf("CreateAI: %s is not a walking character: no %s\n", entity ? entity->GetName() : "(none)", cls);
        return CREATE_AI_NOT_WALKING;
    }
    if (!make) {
        DebugPrintf("CreateAI: %s for %s is not built: no AI\n", cls, entity->GetName());
        return CREATE_AI_NOT_BUILT;
    }
    cAI* ai = make(entity, behaviour);
    // Attach before enabling. An AI may look itself up through its entity: the fairy's steering
    // control, for one, finds its cAIFairy with GetAIChar when it binds, and stays unbound if the
    // entity has no AI yet.
    entity->SetAIChar(ai);
    // Exactly 1 enables; 0, 2 or -1 leave the AI made and attached but disabled. The Kestrel row
    // stays disabled even with 1, and the result is CREATE_AI_CREATED either way.
    ai->SetEnable(request.enable == 1 && row->name != &CN_Kestrel);
    return CREATE_AI_CREATED;
}
