-- The arena's fighters: for each behaviour name the action class its body
-- plays, its size, its tuning values (the behaviour's section of the
-- parameter containers), its attack parameters and the hooks its AI calls.
-- The preload builds the classes once at start-up, as it builds "Walker";
-- the arena builds them again in its own machine (each level starts with no
-- classes) and reads the rest. A new kind adds a row to KINDS and, when its
-- class is new, a row to CLASSES; its model lives in Models/Chars/<Class>/.

-- Every enemy's values where its own section has none.
ArenaFighters.ALL_ENEMIES = {
    CrazyThresholdPercent = 30,
    TimeCrazyByPlayer = 3,
    AfterCrazyRestorePercent = 40,
    AfterCatchRestorePercent = 40,
    MinTimeBetweenBlock = 2,
}

-- Behaviour name -> class, body radius, tuning values, attack parameters
-- (most attackers, weight, longest run of attacks, big-group threshold,
-- seconds between attacks) and the script hooks its AI calls.
ArenaFighters.KINDS = {
    WargGreat = {
        class = "Warg",
        radius = 60,
        tuning = { Asshole = 0, MinTimeBetweenCatches = 8, CrazyThresholdPercent = 30, TimeCrazyByPlayer = 3,
                   AfterCrazyRestorePercent = 50, AfterCatchRestorePercent = 40 },
        attack = { 2, 2, 3, 3, 1.5 },
        hooks = { "CatchPlayer" },
    },
    SwordMaster = {
        class = "SwordMaster",
        radius = 45,
        tuning = { MinTimeBetweenCharges = 6, MinTimeBetweenPoolAttacks = 10, TimeBetweenWaterAttacks = 4,
                   ReactTimeIfPlayerCovering = 1.5, CrazyThresholdPercent = 35, TimeCrazyByPlayer = 3,
                   AfterCrazyRestorePercent = 50, AfterCatchRestorePercent = 40 },
        attack = { 2, 2, 3, 2, 1.5 },
        hooks = {},
    },
    LycanthropeLesser = {
        class = "LycanthropeLesser",
        radius = 60,
        tuning = {},
        attack = { 2, 1, 3, 3, 2.0 },
        hooks = { "ShowPelboCatchTuto", "SchedulePelboSyncBlockTuto", "MakeIntangible" },
    },
    -- The trolls' classes come from their own module (library); the big
    -- troll weighs three small ones and rages early so a 30 s fight shows it.
    TrollSmall = {
        class = "TrollSmall",
        libraries = { { "Scripts/Trolls.lua", "Trolls" } },
        life = 100,
        radius = 35,
        -- lighter blows keep them standing to be pushed by the big one
        blow = 10,
        -- they fetch the arena's rocks and throw them from afar: Kestrel's
        -- look reaches them far enough to make them run off now and then
        tuning = { EscapeDistance = 900, MinThrowRockDist = 300, MaxThrowRockDist = 1500 },
        -- three trolls are no big group: the small ones still escape
        attack = { 5, 1, 3, 4, 1.5 },
        hooks = {},
    },
    TrollBig = {
        class = "TrollBig",
        libraries = { { "Scripts/Trolls.lua", "Trolls" } },
        life = 1000,
        radius = 70,
        tuning = { AttackBackProb = 50, AttackBackFreq = 3, RageThresholdPercent = 95, TimeBetweenCatches = 8,
                   PickSmartObjectProbability = 0, ReactTimeIfPlayerNotAttacked = 10, CrazyThresholdPercent = 20,
                   TimeCrazyByPlayer = 3, AfterCrazyRestorePercent = 40, AfterCatchRestorePercent = 40,
                   MinTimeBetweenBlock = 4, MaxTimeWithoutHit = 3, MinTimeWithoutHit = 1, MaxTimeBlocking = 2,
                   MinTimeBlocking = 1 },
        -- it leaves the arena's club lying (carrying, it would neither rage
        -- nor push) and strikes the ground only after a long wait, so its
        -- turns go to close and run attacks, which take it among the small ones
        attack = { 5, 3, 3, 4, 1.5 },
        -- behind its front block (channel 0 plays a "Block" action) it
        -- takes Kestrel's blow on its guard
        blocks = function(e)
            local ok, action = pcall(function() return e.oActCtrl.Action end)
            return ok and type(action) == "string" and string.find(action, "Block", 1, true) ~= nil
        end,
        hooks = { "OnStartRageFX" },
    },
    -- The goblins and the warthog: their classes from the shared fighters'
    -- module, their hooks from their own modules, which log each call.
    Goblin = {
        class = "Goblin",
        libraries = { { "Scripts/Fighters.lua", "Fighters" }, { "Scripts/GoblinHooks.lua", "Goblin" },
                      { "Scripts/WarthogHooks.lua", "Warthog" },
                      { "Levels/Arena/Scripts/Grenades.lua", "ArenaGrenades" } },
        build = "BuildGoblinClass",
        life = 100,
        radius = 40,
        tuning = { GrenadeTimeOut = 4, ThrowGrenadeProbability = 50, PickGrenades = 1, PickGrenadeProb = 50,
                   MinDistToPlayer = 300, MaxDistToPlayer = 700, PlusMaxDistToPlayer = 200,
                   MinThrowGrenadeDist = 300, MaxThrowGrenadeDist = 1500, TimeToExplodeInPanic = 2,
                   GrenadeDetectionRadius = 400 },
        attack = { 2, 1, 3, 3, 1.5 },
        -- small blows, so that they last until the warthog offers its back
        blow = 5,
        hooks = {},
    },
    Warthog = {
        class = "Warthog",
        -- Kestrel's footwork brings it to charge and to offer its back
        libraries = { { "Scripts/Fighters.lua", "Fighters" }, { "Scripts/GoblinHooks.lua", "Goblin" },
                      { "Scripts/WarthogHooks.lua", "Warthog" }, { "Levels/Arena/Scripts/Warthog.lua", "ArenaWarthog" } },
        build = "BuildWarthogClass",
        life = 200,
        radius = 60,
        tuning = { MinTimeBetweenCharges = 0, CrazyThresholdPercent = 30, TimeCrazyByPlayer = 3,
                   UnMountLifeThreshold = 50, OnMountLifeRestorePerc = 50, AfterCrazyRestorePercent = 40,
                   AfterCatchRestorePercent = 40 },
        -- one attack at a time and a long wait: it stands off between its
        -- turns, far enough to charge or to offer its back
        attack = { 2, 2, 1, 4, 5 },
        hooks = {},
        checkCharge = true,
    },
    -- The witch flies over the fight and hatches her children from eggs;
    -- the arena's witch module places her and answers her hooks.
    Witch = {
        class = "Witch",
        name = "Witchie",
        libraries = { { "Levels/Arena/Scripts/Witch.lua", "ArenaWitch" } },
        place = "Place",
        life = 1000,
        radius = 60,
        -- heavier blows: she is open to them only while an attack of hers runs
        blow = 50,
        -- she recovers above her next crazy threshold
        tuning = { FirstCrazyThreshold = 90, CrazyThreshold = 60, TimeCrazy = 2, FirstStunnedThreshold = 80,
                   TimeStunned = 1, AfterCrazyRecoverPerc = 70 },
        attack = { 3, 2, 1, 4, 0.5 },
        hooks = {},
    },
    -- The giant spider and the chupacabra: their module adds their classes,
    -- places them (the chupacabra with its chain of points) and answers their hooks.
    SpiderGiant = {
        class = "SpiderGiant",
        name = "SpiderGiant01",
        libraries = { { "Levels/Arena/Scripts/Spider.lua", "ArenaSpider" } },
        place = "PlaceSpider",
        life = 1000,
        radius = 90,
        tuning = { MinTimeBetweenSpitAttacks = 0, MinTimeBetweenCatchAttacks = 8, MinTimeBetweenAirAttacks = 6,
                   CheckPlayerJumpTime = 10, PlayerJumpRatioToAttack = 50, CrazyThresholdPercent = 20,
                   TimeCrazyByPlayer = 3, AfterCrazyRestorePercent = 40, AfterCatchRestorePercent = 40,
                   NumSpiderHitsForCrazy = 3, TimeCrazyBySpiderWeb = 3 },
        -- one attack a turn and a turn each second: many decisions, several
        -- made at spitting distance (a spit decided up close is redecided at
        -- each step of its retreat, and a bite soon wins), a spit possible from
        -- the first
        attack = { 2, 2, 1, 3, 1 },
        -- Kestrel's blows wait while it spits: each spit throws its web ball
        spared = { "SpitInit", "SpitLoop" },
        hooks = {},
    },
    Chupacabra = {
        class = "Chupacabra",
        name = "Chupacabra01",
        libraries = { { "Levels/Arena/Scripts/Spider.lua", "ArenaSpider" } },
        place = "PlaceChupacabra",
        life = 300,
        radius = 40,
        blow = 5,
        -- lines every few seconds once it hides, more often as time goes by
        tuning = { HitsToCatch = 3, TimeCrazyByPlayer = 3, HookDistance = 200, SecureThreshold = 600,
                   FrightenedDistance = 300, LEVEL_1_THRESHOLD = 4, LEVEL_2_THRESHOLD = 8, LEVEL_0_FRECUENCY = 3,
                   LEVEL_1_FRECUENCY = 2, LEVEL_2_FRECUENCY = 1 },
        attack = { 1, 1, 1, 4, 5 },
        hooks = {},
    },
    -- The ogre stands where it enters and fights in waves; its module makes
    -- it, builds its class and switches its waves from the values it offers.
    Ogre = {
        class = "Ogre",
        name = "Ogre01",
        libraries = { { "Levels/Arena/Scripts/Ogre.lua", "ArenaOgre" } },
        place = "Place",
        life = 200,
        radius = 150,
        tuning = {},
        attack = { 1, 1, 3, 4, 1.5 },
        hooks = {},
    },
    WitchChild = {
        class = "WitchChild",
        life = 100,
        radius = 30,
        tuning = { CrazyThresholdPercent = 30, AfterCrazyRestorePercent = 40, TimeCrazyByPlayer = 3,
                   CheckPlayerJumpTime = 1, PlayerJumpRatioToAttack = 50, MinTimeBetweenCharges = 4 },
        attack = { 3, 1, 3, 4, 1.5 },
        hooks = {},
    },
    -- The second set's pack fighters. The ghouls feed at the arena's
    -- "hungerpoint" spots until woken and eat their dead ("ghouldeath",
    -- placed where one fell); a ghoul below its dinner threshold eats at once.
    Ghoul = {
        class = "Ghoul",
        radius = 50,
        tuning = { MaxBerserkGhouls = 2, BerserkLife = 100, LifeThresholdForDinner = 50, TimeBetweenDinner = 0,
                   DistanceToForceDinner = 0 },
        attack = { 3, 1, 3, 4, 1.5 },
        hooks = { "OnEnterBerserker", "OnExitBerserker", "OnStopEating" },
    },
    -- The gremlin keeps 400 to 800 away until its turn and fetches the rocks.
    -- It enters on the raised ledge, higher above Kestrel than it chases, and
    -- sinks towards his height.
    Gremlin = {
        class = "Gremlin",
        radius = 30,
        dummy = "DM_Ledge",
        tuning = { MaxHeightChase = 300, MinDistNotAttack = 400, MaxDistNotAttack = 700,
                   RandOffsetMaxDistNotAttack = 100, FrictionDodge = 5 },
        attack = { 3, 1, 3, 4, 1.5 },
        hooks = {},
    },
    -- A pack of three is a big group only at two: the first death shouts.
    LycanthropeGreater = {
        class = "LycanthropeGreater",
        radius = 60,
        tuning = { RageThresholdPercent = 50, ReactTimeIfPlayerCovering = 1.5, CrazyThresholdPercent = 30,
                   TimeCrazyByPlayer = 3, AfterCrazyRestorePercent = 40, AfterCatchRestorePercent = 40 },
        attack = { 3, 1, 3, 2, 1.0 },
        hooks = { "OnStartRageFX", "ScheduleShout" },
    },
    -- The third set. A zombie far from Kestrel (beyond TooFarDist) rises near
    -- him inside the level's "ZOMBIE_ZONE" after a second; close by it lunges.
    Zombie = {
        class = "Zombie",
        radius = 50,
        tuning = { MinTimeToDisappear = 1, MaxTimeToDisappear = 1, DisappearProbability = 100, MedFarDist = 0,
                   TooFarDist = 700, AppearMaxDist = 900, AppearOnlyInConvexTriggers = 1,
                   CheckCollisionsToAppear = 0, CheckCollisionsToAttack = 0 },
        attack = { 3, 1, 3, 4, 1.5 },
        hooks = {},
    },
    -- With "ArenaDLC" at "1" the reaper is the later content's.
    Reaper = {
        class = "Reaper",
        libraries = { { "Levels/Arena/Scripts/LaterPack.lua", "ArenaLaterPack" } },
        radius = 50,
        tuning = {},
        attack = { 3, 1, 1, 4, 1.0 },
        hooks = {},
    },
    -- The later ghoul feeds at its own "hungerpoint" spots (LaterPack.lua)
    -- until a blow or Kestrel's coming ends the meal in berserker mode.
    GhoulDLC = {
        class = "GhoulDLC",
        libraries = { { "Levels/Arena/Scripts/LaterPack.lua", "ArenaLaterPack" } },
        radius = 50,
        tuning = { MaxBerserkGhouls = 2, BerserkLife = 100, LifeThresholdForDinner = 50, TimeBetweenDinner = 0,
                   DistanceToForceDinner = 0, CrazyThresholdPercent = 20, TimeCrazyByPlayer = 2,
                   AfterCrazyRestorePercent = 30 },
        attack = { 3, 1, 3, 4, 1.5 },
        hooks = { "OnEnterBerserker", "OnExitBerserker", "OnStopEating" },
    },
    -- The necromancer's summoning values: a type-1 necromancer raises up to
    -- six zombies at 2 % of its life each. Its re-evaluation waits longer
    -- than a fight: only the web attack, which type 1 never plays, stamps it
    -- again, and once due it replaces every other choice.
    Necromancer = {
        class = "Necromancer",
        radius = 60,
        tuning = { MaxZombiesAtATimeNecro1 = 6, MaxZombiesAtATimeNecro2 = 6, ZombieCostPercent = 2,
                   MaxReapersAtATimeNecro2 = 3, ReaperCostPercent = 5, MinTimeBetweenAirAttacks = 5,
                   CheckPlayerJumpTime = 20, PlayerJumpRatioToAttack = 50, AttackRevaluationTime = 60,
                   CrazyThresholdPercent = 20, TimeCrazyByPlayer = 3, AfterCrazyRestorePercent = 30,
                   AfterCatchRestorePercent = 30 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 1000,
        -- its ball hooks bring the raised creatures to life
        libraries = { { "Levels/BossHalls/Scripts/Necromancer.lua", "BossNecromancer" } },
        hooks = { "CreateBall", "CreateReaperBall", "CreateLeechBall", "CreateLeechReaperBall", "EndChargeFX",
                  "DoHitCenter" },
    },
    -- Four life segments; heavy blows reach its boundaries soon, a short
    -- recharge ends them, and in its second phase it always pulls pieces.
    MechanicalM = {
        class = "MechanicalM",
        radius = 70,
        blow = 100,
        tuning = { NumRestEnergyElectPhase = 4, PercRestEnergyElectPhase = 50, PercDamageEnergyElectPhase = 50,
                   TimeRestEnergyElectPhase = 0.5, CrazyPercTelekPhase = 20, TimeCrazyTelekPhase = 3,
                   AfterCrazyPercTelekPhase = 30, PercSpecialAttackElectPhase = 50,
                   PercSpecialAttackTelekPhase = 100, PercElectVSTelekAttackTelekPhase = 0, DistObjToMagnet = 1500,
                   MaxNumObjToMagnet = 4, CheckPlayerJumpTime = 20, PlayerJumpRatioToAttack = 50 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 1000,
        libraries = { { "Levels/BossHalls/Scripts/MechanicalM.lua", "BossMechanicalM" } },
        hooks = { "LaunchFirstRechargeScene", "OnGoToRechargeElectPhase", "PerformDamageOnSeekingSmartObject",
                  "HasTelekObjAbove", "OnMagnetObject", "OnThrowObject", "OnUnmagnetObject" },
    },
    -- Its kitchen's bottles and knives draw it whenever it is admitted to
    -- attack (after each attack) and is not reeling from a blow: its wait
    -- between turns outlasts the hit Kestrel answers each attack with.
    -- Heavy blows bring its helmet on well within the fight.
    Butcher = {
        class = "Butcher",
        radius = 70,
        blow = 120,
        tuning = { AttackBackProb = 0.5, AttackBackFreq = 3, CheckPlayerJumpTime = 20, PlayerJumpRatioToAttack = 50,
                   NumDrinkBottle = 3, WithHelmetThresholdPerc = 40, WithHelmetMaxSeqAttacks = 2,
                   WithHelmetTimeWaitNextAttack = 1, WithHelmetTimeCrazyByPlayer = 3, TauntWithHelmetTime = 4,
                   ReactionReleaseJam = 3, EatJamMinThresholdPerc = 20, EatJamMaxThresholdPerc = 60,
                   ProbNumHitsEatJamPerc = 3, EatJamPercRestore = 2, PercPieceCauldronProtect = 50,
                   LifePieceCauldron = 100 },
        attack = { 1, 3, 1, 1, 2.5 },
        life = 1000,
        libraries = { { "Levels/BossHalls/Scripts/Butcher.lua", "BossButcher" } },
        hooks = { "CreateBottle", "CreateKnife", "CreateJam", "OnWithHelmet" },
    },
    -- Rag dolls vomit bugs ("RagDollBugs", made by the arena's rag doll
    -- module on each "Vomit") and one turns into a rolling ball a while in.
    RagDoll = {
        class = "RagDoll",
        radius = 40,
        blow = 20,
        tuning = { TimeBetweenBugGeneration = 4, CheckPlayerJumpTime = 5, PlayerJumpRatioToAttack = 50,
                   CrazyThresholdPercent = 20, TimeCrazyByPlayer = 3, AfterCatchRestorePercent = 40,
                   AfterCrazyRestorePercent = 40 },
        attack = { 3, 1, 3, 4, 1.5 },
        libraries = { { "Levels/Arena/Scripts/RagDoll.lua", "ArenaRagDoll" } },
        hooks = { "DoBallDamage", "HitBallFX" },
    },
    RagDollBugs = {
        class = "RagDollBugs",
        radius = 15,
        tuning = {},
        attack = { 3, 1, 3, 4, 1.5 },
        hooks = { "TimeDeath" },
    },
    -- Floating heads appear one after another, wander round Kestrel and,
    -- while he keeps still, one flies at him and catches; their module
    -- answers the catch. Heads wait for their turn and burn themselves on him.
    FloatingHeads = {
        class = "FloatingHeads",
        radius = 30,
        libraries = { { "Levels/Arena/Scripts/FloatingHeads.lua", "ArenaFloatingHeads" } },
        tuning = { MinTimeBetwCreateHead = 1, MaxTimeBetwCreateHead = 3, NumTotalHeads = 4,
                   TimePlayerInPlaceToCatch = 2, TimeInSignalToCatch = 1, TimeCrazyByPlayer = 3,
                   CrazyThresholdPerc = 30, AfterCrazyRestPerc = 50 },
        attack = { 2, 1, 3, 3, 1.5 },
        hooks = { "OnSelectToAttack" },
    },
    Heads = {
        class = "Heads",
        radius = 30,
        libraries = { { "Levels/Arena/Scripts/FloatingHeads.lua", "ArenaFloatingHeads" } },
        tuning = {},
        attack = { 2, 1, 3, 3, 1.5 },
        hooks = { "OnOrderToAttack", "OnOrderNotToAttack" },
    },
    -- The archfiend stands far off and sends volleys of swamp spheres at
    -- Kestrel; its module places it and calls its volleys.
    SwampThing = {
        class = "Archfiend",
        name = "Archfiend01",
        libraries = { { "Levels/Arena/Scripts/Archfiend.lua", "ArenaArchfiend" } },
        place = "Place",
        life = 1000,
        radius = 90,
        tuning = {},
        attack = { 1, 1, 1, 1, 5 },
        hooks = {},
    },
    -- The final boss in its own round yard (Levels/BossArena): its yard's
    -- script drives both phases; its hook module logs every hook it calls.
    Archfiend = {
        class = "Archfiend",
        name = "Archfiend01",
        libraries = { { "Levels/BossArena/Scripts/Archfiend.lua", "BossArenaArchfiend" } },
        life = 1000,
        radius = 90,
        tuning = { MaxRainBalls = 8, MagicCheckFrequency = 2, MaxSpheres = 3, SphereLife = 12,
                   TimeBetweenSpecial = 0.5, TimeBetweenSpheres = 8, TimeBetweenReapers = 1000,
                   ForcedFarAttackFrequency = 2, RainBallRadius = 150, Phase1CrazyLifeThreshold = 60,
                   Phase2CrazyLifeThreshold = 30, Phase1CrazyTime = 4, Phase2CrazyTime = 4,
                   Phase1RestorePercent = 70, Phase2RestorePercent = 40 },
        attack = { 1, 1, 1, 1, 2 },
        hooks = {},
    },
    -- Its hall's script sets its armour phases as the fight goes on and
    -- makes its bugs on each "BugAttack".
    BlackKnight = {
        class = "BlackKnight",
        radius = 70,
        blow = 60,
        life = 1000,
        tuning = { AttackBackProb = 0.5, AttackBackFreq = 3, FarAttackMinFreq = 6, TimeBetweenBugGeneration = 3,
                   Phase1Bugs = 1, Phase2Bugs = 2, Phase3Bugs = 3,
                   CrazyThresholdPercFirstSeal = 80, CrazyThresholdPercSecSeal = 60,
                   CrazyThresholdPercBreastplate = 40, CrazyThresholdPercHelmet = 20,
                   TimeCrazyByPlayerFirstSeal = 2, TimeCrazyByPlayerSecSeal = 2, TimeCrazyByPlayerBreastplate = 2,
                   TimeCrazyByPlayerHelmet = 2, AfterCrazyRestPercFirstSeal = 80, AfterCrazyRestPercSecSeal = 60,
                   AfterCrazyRestPercBreastplate = 40, AfterCrazyRestPercHelmet = 20,
                   AfterCatchRestPercFirstSeal = 70, AfterCatchRestPercSecSeal = 50,
                   AfterCatchRestPercBreastplate = 30, AfterCatchRestPercHelmet = 10 },
        attack = { 1, 3, 1, 1, 1.0 },
        libraries = { { "Levels/BossHalls/Scripts/BlackKnight.lua", "BossBlackKnight" } },
        hooks = {},
    },
    -- The crawlers: short-lived corpses (11 to 21 s, lighter blows keep them
    -- that long) that catch close by and crawl into the arena's coffins, and
    -- coffins that lose their legs to Kestrel's blows, collapse and grow them back.
    CreepingCorpse = {
        class = "CreepingCorpse",
        radius = 40,
        blow = 10,
        tuning = { LifeTime = 16, FXBeforeDeathAdvise = 3, MinTimeBetweenCatch = 6, TimeBetweenCoffinCheck = 3 },
        attack = { 1, 1, 3, 4, 1.5 },
        libraries = { { "Levels/Arena/Scripts/Creeping.lua", "ArenaCreeping" } },
        hooks = { "FXBeforeDeathAdvise" },
    },
    CreepingCoffin = {
        class = "CreepingCoffin",
        radius = 50,
        tuning = { AttackRevaluationTime = 3, TimeWaitingForCatch = 6, OnRegrowthLifePercentage = 70 },
        attack = { 3, 1, 3, 4, 1.5 },
        libraries = { { "Levels/Arena/Scripts/Creeping.lua", "ArenaCreeping" } },
        hooks = { "FakeGlow", "CrazySwitch" },
    },
    -- The grave digger's hall module places the oven, the key and the
    -- platforms, hurts the boss into its crazy phase and answers its hooks.
    GraveDigger = {
        class = "GraveDigger",
        radius = 70,
        tuning = { AttackBackProb = 0.3, AttackBackFreq = 4, FarAttackDistance = 500, AttackRevaluationTime = 3,
                   InvokeFrequency = 5, DoorTime = 3, BerserkLifeThreshold = 20, FirstCrazyThreshold = 50,
                   FirstCrazyTime = 4, FirstCrazyRecoverLife = 60, CrazyThresholdPercent = 10 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 1000,
        libraries = { { "Levels/BossHalls/Scripts/GraveDigger.lua", "BossGraveDigger" } },
        hooks = {},
    },
    -- The vampires. A warrior burns in the light its module lights round its
    -- start, heals out of it, and flees to the secure spots while the module
    -- hands it the refuge's trigger; one catch per 10 s for all of them.
    VampireWarrior = {
        class = "VampireWarrior",
        radius = 50,
        tuning = { LightDamage = 2, ShadowRecovery = 4, MinTimeBetweenCatches = 10, CheckPlayerJumpTime = 20,
                   PlayerJumpRatioToAttack = 50, ReactTimeIfPlayerCovering = 1.5, CrazyThresholdPercent = 30,
                   TimeCrazyByPlayer = 3, AfterCatchRestorePercent = 40, AfterCrazyRestorePercent = 40 },
        attack = { 2, 1, 2, 4, 1.5 },
        libraries = { { "Levels/Arena/Scripts/Vampires.lua", "ArenaVampires" } },
        hooks = { "EndBurningFX" },
    },
    -- Its waves come quickly in a fight: crazy below 80 %, the final grip at 60 %.
    Darklord2V = {
        class = "Darklord2V",
        radius = 60,
        tuning = { CrazyThresholdPercentWave1 = 80, CrazyThresholdPercentWave2 = 60, TimeCrazyWave1 = 3,
                   RecoverPercentWave1 = 80, RecoverPercentWave2 = 60, MinTimeBetweenInvocations = 5,
                   MinTimeBetweenCatches = 12, MaxVampWarriorsWave1 = 3, MaxVampWarriorsWave2 = 3 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 400,
        libraries = { { "Levels/Arena/Scripts/Vampires.lua", "ArenaVampires" },
                      { "Levels/BossHalls/Scripts/Darklord2V.lua", "BossDarklord2V" } },
        hooks = {},
    },
    -- The flying dark lord: it fires its ray for 3 s.
    Darklord2 = {
        class = "Darklord2",
        radius = 60,
        tuning = { MaxTimeWithRay = 3 },
        attack = { 1, 3, 1, 1, 1.0 },
        life = 600,
        libraries = { { "Levels/Arena/Scripts/Vampires.lua", "ArenaVampires" } },
        hooks = { "SetPrepareAttackCamera", "SetStandardCamera", "SetAttackCamera" },
        -- its module keeps it out of reach of Kestrel's blows while it hovers
        spared = { "Fly", "Invoke", "ThrowRayInit" },
    },
    -- The elite vampires in their halls, their thresholds close together so
    -- a fight shows them: the first's waves at 80 % and 40 %, the second's
    -- leech at 75 % and its final hit at 40 %.
    EliteVampA = {
        class = "EliteVampA",
        radius = 55,
        tuning = { ToWave2ThresholdPercent = 80, ToKillThresholdPercent = 40, AfterCrazyRestorePercent = 50,
                   AfterCrazyRestoreWave2 = 40, MinTimeBetweenBoomerang = 3, MinTimeBetweenJumpBoom = 5,
                   MinTimeBetweenAirAttacks = 5, ReactTimeIfPlayerCovering = 1.5, CheckPlayerJumpTime = 20,
                   PlayerJumpRatioToAttack = 50, TimeCrazyByPlayer = 3 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 300,
        libraries = { { "Levels/BossHalls/Scripts/EliteVampA.lua", "BossEliteVampA" } },
        hooks = {},
    },
    EliteVampB = {
        class = "EliteVampB",
        radius = 55,
        tuning = { NeedToDrainThresholdPercent = 75, CrazyThresholdPercent = 40, LeechDamageTolerance = 10,
                   TimeCrazyByPlayer = 3, AfterCrazyRestorePercent = 40, MinTimeBetweenBoomerang = 2,
                   MinTimeBetweenCatch = 8, ReactTimeIfPlayerCovering = 1.5, CheckPlayerJumpTime = 20,
                   PlayerJumpRatioToAttack = 50 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 600,
        libraries = { { "Levels/BossHalls/Scripts/EliteVampB.lua", "BossEliteVampB" } },
        hooks = {},
        -- its leech goes to one of the lycanthropes that fight beside it
        allies = { "LycanthropeGreater", "LycanthropeGreater" },
    },
    -- The animated armour takes Kestrel's blows on its shield while it holds
    -- (reported to its AI as blocked blows); four strong blows break it.
    AnimArmour = {
        class = "AnimArmour",
        radius = 70,
        blow = 25,
        blocks = function(e)
            local ok, shield = pcall(function() return e.oAI.bHasShield end)
            return ok and shield == true
        end,
        tuning = { ShieldLife = 100, CanCatchForShieldLifeThreshold = 50, AttackBackProb = 0.5, AttackBackFreq = 3,
                   AttackRevaluationTime = 2, CrazyThresholdPercent = 30, TimeCrazyByPlayer = 3,
                   AfterCatchRestorePercent = 40, AfterCrazyRestorePercent = 40, MinTimeBetweenBlock = 2,
                   MinTimeBetweenAirAttacks = 5, CheckPlayerJumpTime = 20, PlayerJumpRatioToAttack = 50,
                   ReactionAgainstHitProb = 0.5, NSReactionAgainstHitProb = 0.3, BlockAgainstDodgeProb = 0.5 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 1000,
        libraries = { { "Levels/Arena/Scripts/Knights.lua", "ArenaKnights" } },
        hooks = { "OnCanCatchForShieldSwitch" },
    },
    -- The skeleton warrior: short pauses between dashes and twisters so a
    -- fight shows both; its module answers the actions' script calls and
    -- breaks the second warrior's shield.
    SkeletonWarrior = {
        class = "SkeletonWarrior",
        radius = 50,
        tuning = { ShieldLife = 100, MinTimeBetweenAirAttacks = 5, CheckPlayerJumpTime = 20,
                   PlayerJumpRatioToAttack = 50, TimeBetweenDashes = 4, TimeBetweenTwisters = 4,
                   MaxTimeDoingTwister = 6,
                   ReactionAgainstHitProb = 0.8, BlockAgainstDodgeProb = 0.5, FakeDeathRecoverPerc = 40,
                   MinTimeBetweenBlock = 2 },
        attack = { 2, 1, 3, 3, 1.0 },
        life = 1000,
        -- with "ArenaDLC" at "1" the warrior is the later content's
        libraries = { { "Levels/Arena/Scripts/SkeletonWarrior.lua", "ArenaSkeletonWarrior" },
                      { "Levels/Arena/Scripts/LaterPack.lua", "ArenaLaterPack" } },
        hooks = { "TwisterHit" },
    },
    -- The flame skeleton: the later warrior without the twister, in flames.
    SkeletonFlame = {
        class = "SkeletonFlame",
        radius = 50,
        tuning = { ShieldLife = 100, MinTimeBetweenAirAttacks = 5, CheckPlayerJumpTime = 20,
                   PlayerJumpRatioToAttack = 50, TimeBetweenDashes = 4, TimeBetweenTwisters = 6,
                   ReactionAgainstHitProb = 0.8, BlockAgainstDodgeProb = 0.5, FakeDeathRecoverPerc = 40,
                   MinTimeBetweenBlock = 2 },
        attack = { 2, 1, 3, 3, 1.0 },
        life = 1000,
        libraries = { { "Levels/Arena/Scripts/SkeletonWarrior.lua", "ArenaSkeletonWarrior" },
                      { "Levels/Arena/Scripts/LaterPack.lua", "ArenaLaterPack" } },
        hooks = { "TwisterHit" },
    },
    -- The scarecrow: its wheel's and dash's damage and its stakes are the
    -- module's (hooks of "Scarecrow" and "ScareCrowStakes").
    Scarecrow = {
        class = "Scarecrow",
        radius = 45,
        tuning = { CrazyThresholdPerc = 30, TimeCrazyByPlayer = 3, AfterCrazyRestPerc = 40,
                   ReactTimeIfPlayerNotAttacked = 8, CheckPlayerJumpTime = 20, PlayerJumpRatioToAttack = 50 },
        attack = { 1, 3, 3, 1, 3.0 },
        life = 1000,
        libraries = { { "Levels/Arena/Scripts/Knights.lua", "ArenaKnights" } },
        hooks = { "PerformDamageOnAttackDash", "PerformDamageOnAttackWheel" },
        -- Kestrel's blows glance off the spinning wheel
        spared = { "AttackWheelWalkInit", "AttackWheelWalk", "AttackWheelWalkEnd", "AttackWheelRunInit",
                   "AttackWheelRun", "AttackWheelRunEnd", "AttackWheelStrLeft", "AttackWheelStrRight",
                   "AttackWheelTurnLeft", "AttackWheelTurnRight", "AttackWheelRelax", "AttackWheelRelaxCombat",
                   "AttackWheel" },
    },
    -- The silver warrior's hall module raises its waves and lends Kestrel
    -- his light power now and then.
    SilverWarrior = {
        class = "SilverWarrior",
        radius = 60,
        tuning = { Wave1To2ThresholdPercent = 70, Wave2To3ThresholdPercent = 45, Wave3To4ThresholdPercent = 20,
                   Wave1To2RestorePercent = 75, Wave2To3RestorePercent = 50, Wave3To4RestorePercent = 25,
                   MinTimeBetweenSwitches = 3, MinTimeBetweenSpecialAttack = 6, CheckPlayerJumpTime = 20,
                   PlayerJumpRatioToAttack = 50 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 1000,
        libraries = { { "Levels/BossHalls/Scripts/SilverWarrior.lua", "BossSilverWarrior" } },
        hooks = { "StartWave1", "StartWave4", "MagicChangeFX", "PerformDamage" },
    },
    -- The mandrake sinks when Kestrel, turned away, is more than 700 from it
    -- and rises in front of him; its module deals the attack's damage.
    Mandrake = {
        class = "Mandrake",
        radius = 40,
        tuning = { MaxDistAttack = 200 },
        attack = { 3, 1, 3, 4, 1.5 },
        libraries = { { "Levels/Arena/Scripts/Mandrake.lua", "ArenaMandrake" } },
        hooks = { "MandrakeJokerCreated" },
    },
    -- The stone idol stomps close by and throws from 600 on, with a pause of 3 s.
    StoneIdol = {
        class = "StoneIdol",
        radius = 70,
        tuning = { MinDistToStomp = 0, MaxDistToStomp = 250, MinDistToThrowRock = 600, MaxDistToThrowRock = 1000,
                   DoNothingRadius = 150, MinTimeBetweenThrowRocks = 3, MinTimeBetweenAttacks = 2,
                   MinStopFrame = 2, MaxStopFrame = 8 },
        attack = { 1, 3, 1, 1, 1.0 },
        libraries = { { "Levels/Arena/Scripts/Mandrake.lua", "ArenaMandrake" } },
        hooks = {},
    },
    -- The ice elemental's hall module makes a hole at each punch and deletes
    -- the oldest when asked; at most three stay.
    IceElemental = {
        class = "IceElemental",
        radius = 80,
        tuning = { HoleRadius = 150, MaxHolesAtATime = 3 },
        attack = { 1, 3, 1, 1, 1.0 },
        life = 1000,
        libraries = { { "Levels/BossHalls/Scripts/IceElemental.lua", "BossIceElemental" } },
        hooks = {},
    },
    -- The lycan dark lord stops at 90 % of its life while its monoliths
    -- stand, so a fight reaches its invocation; its hall module raises the
    -- monoliths and logs its hooks.
    Darklord1L = {
        class = "Darklord1L",
        radius = 60,
        tuning = { AttackBackProb = 30, AttackBackFreq = 4, InvokeThresholdPercent = 90, MinTimeBetweenDashes = 6,
                   CheckPlayerJumpTime = 20, PlayerJumpRatioToAttack = 50, MonolithLifeIncrement = 50 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 400,
        libraries = { { "Levels/BossHalls/Scripts/Darklord1L.lua", "BossDarklord1L" } },
        hooks = { "SetupMonoliths", "OnMonolithChosen" },
    },
    -- Its human form charges soon after each chase starts again.
    Darklord1 = {
        class = "Darklord1",
        radius = 55,
        tuning = { MinTimeBetweenCharges = 4, MinTimeBetweenDashes = 3, MaxTimeCharged = 8 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 400,
        libraries = { { "Levels/BossHalls/Scripts/Darklord1.lua", "BossDarklord1" } },
        hooks = { "EndChargeFX" },
    },
    -- The swamp troll: the big troll's body; its hall's crates stand in its
    -- way and the second chain lets the crystal drive it crazy.
    TrollBigSwamp = {
        class = "TrollBigSwamp",
        libraries = { { "Scripts/Trolls.lua", "Trolls" },
                      { "Levels/BossHalls/Scripts/TrollBigSwamp.lua", "BossTrollBigSwamp" } },
        life = 1000,
        radius = 70,
        tuning = { AttackBackProb = 50, AttackBackFreq = 3, RageThresholdPercent = 95, TimeBetweenCatches = 8,
                   PickSmartObjectProbability = 0, ReactTimeIfPlayerNotAttacked = 10, CrazyThresholdPercent = 20,
                   TimeCrazyByPlayer = 3, AfterCrazyRestorePercent = 40, AfterCatchRestorePercent = 40,
                   MinTimeBetweenBlock = 4, MaxTimeWithoutHit = 3, MinTimeWithoutHit = 1, MaxTimeBlocking = 2,
                   MinTimeBlocking = 1 },
        attack = { 5, 3, 3, 4, 1.5 },
        hooks = { "OnStartRageFX", "CrashIntoPieces" },
    },
}

-- The moves every fighter class has besides its own actions; the falls
-- hold the idle pose.
local MOVES = { "Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "StrLeft", "StrRight", "TurnLeft",
                "TurnRight", "Back", "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath", "DodgeRight",
                "DodgeLeft", "DodgeBack", "AttackFail", "Crazy", "CrazyInit", "CrazyEnd", "Blind", "BlindInit",
                "BlindEnd" }

-- Class -> life, radius, its own actions and the AI script methods its
-- actions' frame events call ({ action, method, moment }). Actions a class
-- lacks a file for play the nearest it has (files).
ArenaFighters.CLASSES = {
    Warg = {
        life = 120, radius = 60, speed = { 250, 600 },
        actions = { "Block", "Attack", "Attack1", "Attack2", "HitCrazy", "HitHardBack", "HitHardLeft",
                    "HitHardRight", "WhipWgRideHitSoft", "WhipWgRideHitMed", "WhipWgRideHitDeath" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    SwordMaster = {
        life = 150, radius = 45, speed = { 200, 450 },
        actions = { "Charge", "HitCrazy", "Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack1b",
                    "AttackThrust", "AttackWave", "AttackAir", "AttackGround", "BlockBreaker", "BlockAttack",
                    "DodgeRightAttack", "DodgeLeftAttack", "DodgeUpAttack", "HitHardBack", "HitHardLeft",
                    "HitHardRight" },
        -- The charge lights the sword and then asks for a turn; the burning
        -- attacks count towards the phase's end; the pool's strike frees it.
        events = { { "Charge", "OnCharge", 0.2 }, { "Charge", "OnAfterCharge", 0.95 },
                   { "AttackWave", "OnAfterSpecialAttack", 0.95 }, { "Attackb", "OnAfterSpecialAttack", 0.95 },
                   { "Attack1b", "OnAfterSpecialAttack", 0.95 }, { "AttackThrust", "OnAfterSpecialAttack", 0.95 },
                   { "AttackGround", "OnAfterGroundAttack", 0.95 }, { "Attack", "OnAfterAttack", 0.95 },
                   { "Attack0", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "AttackAir", "OnAfterAttack", 0.95 },
                   { "BlockBreaker", "OnAfterAttack", 0.95 }, { "DodgeRightAttack", "OnAfterAttack", 0.95 },
                   { "DodgeLeftAttack", "OnAfterAttack", 0.95 }, { "DodgeUpAttack", "OnAfterAttack", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    LycanthropeLesser = {
        life = 100, radius = 60, speed = { 200, 500 },
        actions = { "Attack", "Attack0", "Attack1", "RunAttack", "Jump" },
        files = { RelaxCombat0 = "RelaxCombat", HitCrazy = "HitHardFront", Back = "DodgeBack",
                  HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  Crazy = "HitHardFront", CrazyInit = "HitHardFront", CrazyEnd = "Relax", Blind = "HitHardFront",
                  BlindInit = "HitHardFront", BlindEnd = "Relax" },
        events = { { "Attack", "OnAfterAttack", 0.96 }, { "Attack0", "OnAfterAttack", 0.96 },
                   { "Attack1", "OnAfterAttack", 0.96 }, { "RunAttack", "OnAfterAttack", 0.96 } },
    },
    Ghoul = {
        life = 400, radius = 50, speed = { 200, 450 },
        actions = { "Attack", "Attack0", "Attack1", "Vomit", "EatCorpse", "EatCorpse0", "EatCorpseEnd" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        -- A corpse is picked as the meal starts and given up as it ends.
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Vomit", "OnAfterVomit", 0.95 },
                   { "EatCorpse", "OnSmartObjectPicked", 0.1 }, { "EatCorpse", "CancelSmartObjectPick", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    GhoulDLC = {
        life = 400, radius = 50, speed = { 200, 450 },
        actions = { "Attack", "Attack0", "Attack1", "Vomit", "EatCorpse", "EatCorpse0", "EatCorpseEnd",
                    "Electrocute_init", "Electrocute_end" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Vomit", "OnAfterVomit", 0.95 },
                   { "EatCorpse", "OnSmartObjectPicked", 0.1 }, { "CrazyEnd", "OnCrazyEnd", 0.02 } },
        loops = { "EatCorpse" },
        runsOut = { Vomit = true, EatCorpseEnd = true, Electrocute_init = true, Electrocute_end = true },
    },
    Gremlin = {
        life = 300, radius = 30, speed = { 250, 550 },
        actions = { "Attack", "Attack0", "Spit", "Throw", "PickRock" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Spit", "OnAfterAttack", 0.95 }, { "PickRock", "OnSmartObjectPicked", 0.5 },
                   { "Throw", "OnAfterThrowRock", 0.9 }, { "Throw", "OnDeleteRock", 0.95 } },
    },
    LycanthropeGreater = {
        life = 80, radius = 60, speed = { 200, 500 },
        -- Its crazy state by the player ends without the restore: the next
        -- blows bring it down.
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "AttackSlap", "AttackAir", "RunAttack", "BlockBreaker",
                    "Shout", "Howl" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack2", "OnAfterAttack", 0.95 },
                   { "AttackSlap", "OnAfterAttack", 0.95 }, { "AttackAir", "OnAfterAttack", 0.95 },
                   { "RunAttack", "OnAfterAttack", 0.95 }, { "BlockBreaker", "OnAfterAttack", 0.95 },
                   { "Howl", "DoShout", 0.9 } },
    },
    -- A "Disappear" ends where its vanish check put the rising point.
    Zombie = {
        life = 100, radius = 50, speed = { 150, 300 },
        actions = { "Attack", "Attackb", "Attack1", "Attack1b", "Attack3", "Attack3b", "Appear", "Disappear",
                    "DeathDisappear" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attackb", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack1b", "OnAfterAttack", 0.95 },
                   { "Attack3", "OnAfterAttack", 0.95 }, { "Attack3b", "OnAfterAttack", 0.95 },
                   { "Disappear", "OnAppear", 0.95 } },
    },
    Reaper = {
        life = 100, radius = 50, speed = { 250, 550 },
        actions = { "Attack", "Attackb" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attackb", "OnAfterAttack", 0.95 } },
    },
    -- The charge asks for a turn at its end; an invocation raises its crew
    -- half-way and closes the special attack.
    Necromancer = {
        life = 1000, radius = 60, speed = { 200, 450 },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack0b", "Attack1b", "Attack2b",
                    "AttackAir", "AttackAirb", "AttackWeb", "BlockBreaker", "BlockBreakerb", "BlockAttack",
                    "BlockAttackb", "Charge", "HitCenter", "InvokeZombies", "InvokeReapers", "Leech",
                    "DodgeRightAttack", "DodgeLeftAttack" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Charge", "OnAfterCharge", 0.95 }, { "InvokeZombies", "OnInvokeZombies", 0.5 },
                   { "InvokeZombies", "OnAfterWave", 0.95 }, { "InvokeReapers", "OnInvokeReapers", 0.5 },
                   { "InvokeReapers", "OnAfterWave", 0.95 }, { "AttackWeb", "OnAfterAttackWeb", 0.95 },
                   { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack2", "OnAfterAttack", 0.95 },
                   { "Attackb", "OnAfterAttack", 0.95 }, { "Attack0b", "OnAfterAttack", 0.95 },
                   { "Attack1b", "OnAfterAttack", 0.95 }, { "Attack2b", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 }, { "AttackAirb", "OnAfterAttack", 0.95 },
                   { "BlockBreaker", "OnAfterAttack", 0.95 }, { "BlockBreakerb", "OnAfterAttack", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- Its recharge's end is answered by its hall module; the throw's wind-up
    -- leads into the throw.
    MechanicalM = {
        life = 1000, radius = 70, speed = { 200, 450 },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "AttackAir", "AttackMagnet", "AttackThrowInit",
                    "AttackThrow", "AttackThrowEnd", "Block", "BlockInit", "BlockEnd", "Recharge", "RechargeEnd",
                    "RechargeRelax", "RechargeWalk", "RechargeWalkInit", "RechargeWalkEnd", "RechargeRun",
                    "RechargeRunInit", "RechargeRunEnd", "RechargeTurnLeft", "RechargeTurnRight",
                    "RechargeRelaxCombat", "Electrocuted", "HitCrazyInit", "HitCrazyEnd", "Death" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack2", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 }, { "AttackMagnet", "OnAfterAttack", 0.95 },
                   { "AttackThrowInit", "MechThrowInit", 0.95 }, { "AttackThrowEnd", "OnAfterAttack", 0.95 },
                   { "RechargeEnd", "MechRechargeEnd", 0.9 }, { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- Its picks report the object picked, its throws make the thrown object.
    -- Its drinks, throws and meals run out before its chase walks it on, and
    -- its cauldron pick-ups before a block breaks them off.
    Butcher = {
        life = 1000, radius = 70, speed = { 200, 450 },
        runsOut = { BottleDrink = true, BottleThrow = true, KnifeThrow = true, JamThrow = true, JamEat = true,
                    JamEatCam = true, PickCauldronLeft = true, PickCauldronCenter = true, PickCauldronRight = true },
        actions = { "Attack", "Attack0", "Attack1", "Attack3", "AttackBack", "BlockAttack", "Block", "BlockInit",
                    "BlockEnd", "BottleDrink", "BottleThrow", "KnifeThrow", "JamEat", "JamThrow", "JamEatCam",
                    "SmartAttack", "Taunt", "HitCam", "StunnedEnd", "PickBottle", "PickKnife", "PickJam",
                    "PickCauldronLeft", "PickCauldronCenter", "PickCauldronRight", "Helmet" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack3", "OnAfterAttack", 0.95 },
                   { "BottleDrink", "OnAfterAttack", 0.95 }, { "BottleThrow", "ButcherThrow", 0.5 },
                   { "KnifeThrow", "ButcherThrow", 0.5 }, { "JamThrow", "ButcherThrow", 0.5 },
                   { "JamEat", "OnEatJam", 0.5 }, { "JamEat", "OnAfterEatJam", 0.95 },
                   { "PickBottle", "ButcherPick", 0.5 }, { "PickKnife", "ButcherPick", 0.5 },
                   { "PickJam", "ButcherPick", 0.5 }, { "PickCauldronLeft", "ButcherPick", 0.5 },
                   { "PickCauldronCenter", "ButcherPick", 0.5 }, { "PickCauldronRight", "ButcherPick", 0.5 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- The rag doll's own model is its ball's too.
    RagDoll = {
        life = 200, radius = 40, speed = { 200, 450 }, model = "RagDoll.m3d",
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Vomit" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        -- the bug comes out before the chase moves it on
        runsOut = { Vomit = true },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack2", "OnAfterAttack", 0.95 },
                   { "Attack3", "OnAfterAttack", 0.95 }, { "Vomit", "RagDollVomit", 0.1 },
                   { "Vomit", "OnAfterAttack", 0.95 }, { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    RagDollBugs = {
        life = 20, radius = 15, speed = { 300, 700 },
        actions = { "Attack" },
        events = {},
    },
    -- The floating heads idle in "Relax" (the pose their selection and
    -- appearances wait for); an appearance makes the head count as active.
    -- Their module builds their class as a flyer's (flyer), as the final
    -- boss's module builds the swamp thing's.
    FloatingHeads = {
        life = 100, radius = 30, speed = { 100, 200 }, idle = "Relax", flyer = true,
        actions = { "Appear", "Appear0", "Disappear", "WhipFhCatchWin", "WhipFhCatchLoseEnd",
                    "WhipFhCatchLoseEndHit" },
        runsOut = { Appear = true, Appear0 = true, WhipFhCatchLoseEnd = true, WhipFhCatchLoseEndHit = true },
        events = { { "Appear", "OnInitAppear", 0.5 }, { "Appear0", "OnInitAppear", 0.5 } },
    },
    Heads = {
        life = 100, radius = 30, speed = { 150, 300 },
        actions = { "Inmolation", "Attack", "Howl" },
        events = { { "Inmolation", "OnAfterAttack", 0.95 }, { "Attack", "OnAfterAttack", 0.95 } },
    },
    SwampThing = {
        life = 10, radius = 20, speed = { 100, 200 }, idle = "Relax", flyer = true,
        actions = {},
        events = {},
    },
    -- The final boss: its specials start from their actions' events; the
    -- wave sends the spheres in the second phase.
    Archfiend = {
        life = 1000, radius = 90, speed = { 150, 300 },
        actions = { "SphereAttack", "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "AttackAir", "AttackRain",
                    "AttackTrap", "AttackWave", "InvokeReapers", "MoreAttack", "DodgeBackTakeDistance",
                    "DodgeUpAttack", "DodgeLeftAttack", "DodgeRightAttack" },
        -- the dodge that takes distance leaps back from a player too near
        moves = { DodgeBackTakeDistance = -600 },
        -- the end of a rain or a wave, the attacks it makes from afar, hands
        -- the boss back to its chase
        events = { { "AttackRain", "ArchfiendAttackRain", 0.5 }, { "AttackTrap", "ArchfiendTrapAttack", 0.5 },
                   { "InvokeReapers", "ArchfiendInvokeReapers", 0.5 }, { "AttackWave", "ArchfiendWave", 0.5 },
                   { "AttackRain", "OnAfterAttack", 0.95 }, { "AttackWave", "OnAfterAttack", 0.95 } },
    },
    BlackKnight = {
        life = 1000, radius = 70, speed = { 200, 450 },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "AttackAir", "AttackBack",
                    "BlockAttack", "BugAttack", "HitCrazyInit", "HitCrazyHardInit", "HitCrazyEnd", "HitCrazyHardEnd" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "Attack3", "OnAfterAttack", 0.95 },
                   { "Attack4", "OnAfterAttack", 0.95 }, { "BugAttack", "BlackKnightBugs", 0.1 },
                   { "BugAttack", "OnAfterAttack", 0.95 }, { "HitCrazyEnd", "OnCrazyEnd", 0.9 },
                   { "HitCrazyHardEnd", "RecoverFromCatchLose", 0.9 },
                   { "HitCrazyHardInit", "RecoverFromCatchWin", 0.95 } },
    },
    -- A catch ends with its time stamp; "JumpInside" brings the corpse into its
    -- coffin; once "DeathTime" starts its time is up (an attack would cut it short).
    CreepingCorpse = {
        life = 100, radius = 40, speed = { 120, 250 },
        actions = { "Attack", "WhipCoCatchedInit", "JumpInside", "DeathTime", "HitSoftBack", "HitMedBack",
                    "HitSoftLeft", "HitMedLeft", "HitSoftRight", "HitMedRight", "HitUp" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "WhipCoCatchedInit", "OnAfterCatch", 0.95 },
                   { "JumpInside", "OnJumpInside", 0.95 }, { "DeathTime", "OnDeathTime", 0.05 } },
    },
    -- Its crazy-state handler reports the collapse and the regrowth.
    CreepingCoffin = {
        life = 100, radius = 50, speed = { 150, 350 },
        crazySwitch = "CreepingCoffin.CrazySwitch",
        actions = { "Attack", "Attack1", "Attack2", "AttackBack", "AttackAir", "BlockAttack", "HitDeathLoop",
                    "Appear", "HitHardFR", "HitHardFL", "HitHardRL", "HitHardRR" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "AttackBack", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 } },
    },
    -- "FirstAttack3" breaks the hall's platforms; the crazy phase ends with "OnCrazyEnd".
    GraveDigger = {
        life = 1000, radius = 70, speed = { 150, 350 },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "FastAttack4", "FirstAttack3",
                    "Invoke", "BlockAttack", "AttackBack", "CrazyWalk", "WhipGdCatchWin2" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack2", "OnAfterAttack", 0.95 },
                   { "Attack3", "OnAfterAttack", 0.95 }, { "Attack4", "OnAfterAttack", 0.95 },
                   { "Invoke", "OnAfterAttack", 0.95 }, { "FirstAttack3", "OnBrokePlatforms", 0.5 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- The grave digger's oven: its door opens ("NotifyDoorOpening") and closes.
    Horno = {
        life = 1000, radius = 100, speed = { 0, 0 },
        actions = { "Open", "Close" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        events = { { "Open", "NotifyDoorOpening", 0.95 } },
    },
    -- A flee dodge sends it on to its spot; a catch ends by itself.
    VampireWarrior = {
        life = 100, radius = 50, speed = { 200, 500 },
        actions = { "Attack", "Attack0", "Attack1", "RunAttack", "AttackAir", "AttackLight", "BlockBreaker",
                    "RecoverInit", "RecoverEnd", "FleeDodgeBack", "FleeDodgeLeft", "FleeDodgeRight",
                    "DodgeRightAttack", "DodgeLeftAttack", "WhipVwCatchedInit", "HitUp", "HitDeathSun", "Appear",
                    "Hide" },
        files = { HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "RunAttack", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 }, { "AttackLight", "OnAfterAttack", 0.95 },
                   { "BlockBreaker", "OnAfterAttack", 0.95 }, { "FleeDodgeBack", "OnAfterDodge", 0.95 },
                   { "FleeDodgeLeft", "OnAfterDodge", 0.95 }, { "FleeDodgeRight", "OnAfterDodge", 0.95 },
                   { "WhipVwCatchedInit", "RecoverFromCatch", 0.9 }, { "WhipVwCatchedInit", "OnAfterCatch", 0.95 },
                   { "Hide", "OnSmartObjectPicked", 0.5 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- Its invocation summons half-way; its grips end by themselves.
    Darklord2V = {
        life = 400, radius = 60, speed = { 200, 450 },
        actions = { "Attack", "Attack0", "Attack1", "ThrowBats", "DarkJump", "Invoke", "BlockBreaker",
                    "WhipDL2CatchedInit", "WhipDl2Catched2Init", "Appear", "Stunned", "StunnedEnd" },
        files = { HitCrazy = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "ThrowBats", "OnAfterAttack", 0.95 },
                   { "DarkJump", "OnAfterAttack", 0.95 }, { "BlockBreaker", "OnAfterAttack", 0.95 },
                   { "Invoke", "OnInvoke", 0.5 }, { "Invoke", "OnAfterAttack", 0.95 },
                   { "WhipDL2CatchedInit", "RecoverFromCatch", 0.95 },
                   { "WhipDl2Catched2Init", "RecoverFromFinalGrip", 0.95 } },
    },
    -- It flies: every action holds it in the air.
    Darklord2 = {
        life = 600, radius = 60, speed = { 200, 450 }, fly = true,
        actions = { "Fly", "Invoke", "ThrowRayInit", "ThrowRayEnd" },
        files = { HitCrazy = "HitHardFront" },
        events = {},
    },
    -- Its boomerang is the hall module's to throw and catch; a dodge may end
    -- in a jump boomerang; the second wave starts from the module.
    EliteVampA = {
        life = 300, radius = 55, speed = { 200, 500 },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "AttackAir", "AttackBat", "AttackDash",
                    "AttackBoomInit", "AttackBoom", "AttackBoomEnd", "AttackJumpBoomInit", "AttackJumpBoom",
                    "AttackJumpBoomEnd", "BlockBreaker", "BlockAttack", "Block", "BlockEnd", "HitCrazy", "HitBoom",
                    "HitSoftThrow", "WhipEvaCatchedInit" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 }, { "AttackBat", "OnAfterAttack", 0.95 },
                   { "AttackDash", "OnAfterAttack", 0.95 }, { "BlockBreaker", "OnAfterAttack", 0.95 },
                   { "AttackBoomInit", "OnBeforeThrowBoom", 0.3 }, { "AttackBoomInit", "OnThrowBoomerang", 0.5 },
                   { "AttackBoomInit", "OnAfterBoomAttack", 0.95 }, { "AttackJumpBoomInit", "OnThrowBoomerang", 0.5 },
                   { "AttackJumpBoomInit", "OnAfterBoomAttack", 0.95 }, { "DodgeRight", "OnDuringDodge", 0.5 },
                   { "DodgeLeft", "OnDuringDodge", 0.5 }, { "DodgeBack", "OnAfterDodge", 0.95 },
                   { "DodgeRight", "OnAfterDodge", 0.95 }, { "DodgeLeft", "OnAfterDodge", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- Its boomerangs fly on their own curves; its vanishing, hops, leech and
    -- comebacks are driven by these events and the hall module.
    EliteVampB = {
        life = 600, radius = 55, speed = { 200, 500 },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "AttackBoomInit", "AttackBoom", "AttackBoomEnd",
                    "AttackDash", "BlockBreaker", "BlockAttack", "Disappear", "Appear", "Appear2", "HitCrazy",
                    "WhipEvbCatchedInit", "FirstLeech", "LeechDisappear", "LeechHit", "FinalHit",
                    "IronMaidenDisappear", "IronMaidenAppear", "OpenIronMaiden" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "BlockBreaker", "OnAfterAttack", 0.95 }, { "AttackBoomInit", "OnThrowBoomerang", 0.6 },
                   { "AttackBoomEnd", "OnAfterBoomAttack", 0.9 }, { "Disappear", "OnEliteVampBHop", 0.9 },
                   { "DodgeBack", "OnAfterDodge", 0.95 }, { "DodgeRight", "OnAfterDodge", 0.95 },
                   { "DodgeLeft", "OnAfterDodge", 0.95 }, { "FirstLeech", "OnAfterLeech", 0.95 },
                   { "LeechDisappear", "OnLeechingDisappear", 0.95 }, { "LeechHit", "OnLeechingDisappear", 0.95 },
                   { "Appear2", "OnAfterLeech", 0.95 }, { "WhipEvbCatchedInit", "RecoverFromCatch", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- Without its shield every action has its "Ns" form.
    AnimArmour = {
        life = 1000, radius = 70, speed = { 200, 450 },
        sets = { "Ns" },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "AttackAir", "AttackBack", "AttackFailSoft",
                    "ObstacleBreaker", "Block", "BlockInit", "BlockEnd", "BlockHit", "BlockAttack", "ShieldBroken",
                    "HitMedBack", "HitMedLeft", "HitMedRight", "HitUp", "WhipAaCatchShieldWin" },
        files = { HitCrazy = "HitHardFront" },
        -- the break plays out before the chase moves it on
        runsOut = { ShieldBroken = true },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "Attack3", "OnAfterAttack", 0.95 },
                   { "NsAttack", "OnAfterAttack", 0.95 }, { "NsAttack1", "OnAfterAttack", 0.95 },
                   { "NsAttack2", "OnAfterAttack", 0.95 }, { "NsAttack3", "OnAfterAttack", 0.95 },
                   { "ShieldBroken", "SetAttack0", 0.95 }, { "HitUp", "RecoverFromCatch", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- Without its shield every action has its "Ns" form; the twister's spin
    -- lasts until its steering ends it.
    SkeletonWarrior = {
        life = 1000, radius = 50, speed = { 200, 450 },
        sets = { "Ns" },
        actions = { "Attack", "Attack1", "AttackDash", "AttackAir", "BlockBreaker", "TwisterInit", "Twister",
                    "TwisterEnd", "AttackFailSoft", "ShieldBroken", "Block", "BlockInit", "BlockEnd", "BlockHit",
                    "HitSoftBack", "HitMedBack", "HitSoftLeft", "HitMedLeft", "HitSoftRight", "HitMedRight", "HitUp",
                    "DodgeRightAttack", "DodgeLeftAttack", "FakeDeathInit", "FakeDeath", "FakeDeathEnd",
                    "FakeDeathDeath", "Disappear", "Appear", "StaticLoop", "ObstacleBreaker" },
        loops = { "Twister", "FakeDeath", "StaticLoop" },
        -- the spin holds against the walk its steering asks for
        runsOut = { ShieldBroken = true, TwisterInit = true, Twister = true, TwisterEnd = true, FakeDeathInit = true,
                    FakeDeathEnd = true },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 }, { "BlockBreaker", "OnAfterAttack", 0.95 },
                   { "NsAttack", "OnAfterAttack", 0.95 }, { "NsAttack1", "OnAfterAttack", 0.95 },
                   { "NsAttackAir", "OnAfterAttack", 0.95 }, { "NsBlockBreaker", "OnAfterAttack", 0.95 },
                   { "AttackDash", "OnAfterDash", 0.95 }, { "NsAttackDash", "OnAfterDash", 0.95 },
                   { "TwisterInit", "StartTwister", 0.9 }, { "NsTwisterInit", "StartTwister", 0.9 },
                   { "FakeDeathEnd", "OnFakeDeathEnd", 0.9 }, { "NsFakeDeathEnd", "OnFakeDeathEnd", 0.9 } },
    },
    -- Its combos swing the chain (on at their start, off at their end).
    SilverWarrior = {
        life = 1000, radius = 60, speed = { 220, 500 },
        actions = { "Attack", "ComboA", "ComboAA", "ComboAAA", "ComboD", "ComboDD", "ComboDDD", "BlockBreaker",
                    "DodgeBreaker", "AttackEagle", "AttackHorse", "DodgeLeftAttack", "DodgeRightAttack",
                    "DodgeUpAttack", "BlockAttack", "Block", "BlockInit", "BlockEnd", "HitCrazy" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "ComboA", "ChainOn", 0.1 }, { "ComboA", "ChainOff", 0.9 },
                   { "ComboA", "OnAfterAttack", 0.95 }, { "ComboD", "ChainOn", 0.1 }, { "ComboD", "ChainOff", 0.9 },
                   { "ComboD", "OnAfterAttack", 0.95 }, { "BlockBreaker", "OnAfterAttack", 0.95 },
                   { "DodgeBreaker", "OnAfterAttack", 0.95 }, { "AttackEagle", "OnAfterAttack", 0.95 },
                   { "AttackHorse", "OnAfterAttack", 0.95 }, { "BlockEnd", "OnAfterBlock", 0.5 },
                   { "BlockBreaker", "CreateHitWindow", 0.5 }, { "AttackFail", "OnAttackFail", 0.95 },
                   { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- The wheel rolls in its own action set (its "AttackWheelRelax" and
    -- "AttackWheelAttackBlock" among them); a catch ends by itself.
    Scarecrow = {
        life = 1000, radius = 45, speed = { 250, 550 },
        sets = { "AttackWheel" },
        actions = { "Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "AttackAir", "AttackDash",
                    "AttackWheel", "AttackBlock", "BlockBreaker",
                    "DodgeBreaker", "WhipScCatchedInit", "DodgeDown", "HitCrazy" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront",
                  HitCrazy = "HitHardFront" },
        -- the wheel and the dash roll on into Kestrel; a dodge back leaps away
        -- and Kestrel's blows knock it back
        moves = { AttackWheel = 450, AttackDash = 600, DodgeBack = -700, HitSoftFront = -700, HitMedFront = -700 },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "Attack3", "OnAfterAttack", 0.95 },
                   { "Attack4", "CreateStakes", 0.5 }, { "Attack4", "OnAfterAttack", 0.95 },
                   { "AttackAir", "OnAfterAttack", 0.95 }, { "AttackWheel", "OnAfterAttack", 0.95 },
                   { "BlockBreaker", "OnAfterAttack", 0.95 }, { "DodgeBreaker", "OnAfterAttack", 0.95 },
                   { "WhipScCatchedInit", "OnWhipScCatchedInit", 0.1 },
                   { "WhipScCatchedInit", "OnWhipScCatchedEnd", 0.95 }, { "CrazyEnd", "OnCrazyEnd", 0.02 } },
    },
    -- It sinks and rises at the ends of "Disappear" and "Appear".
    Mandrake = {
        life = 150, radius = 40, speed = { 150, 300 },
        actions = { "Appear", "Disappear", "AttackInit", "Attack", "AttackEnd", "FairyAttack", "HitCrazy" },
        files = { HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront", HitHardRight = "HitHardFront" },
        events = { { "Disappear", "AfterDisappear", 0.95 }, { "Appear", "AfterAppear", 0.95 },
                   { "Attack", "OnAfterAttack", 0.95 } },
    },
    -- A 25-frame walk cycle; its stomp and throw switch its mode, a hard hit
    -- recovers it, and its turns on the spot turn it as they start.
    StoneIdol = {
        life = 600, radius = 70, speed = { 120, 200 }, idle = "Relax",
        actions = { "Stomp", "Throw", "Turn45Left", "Turn45Right", "Turn90Left", "Turn90Right", "Turn180" },
        -- its attacks and turns play out (another kind's turns stay open to its chase)
        runsOut = { Stomp = true, Throw = true, Turn45Left = true, Turn45Right = true, Turn90Left = true,
                    Turn90Right = true, Turn180 = true },
        files = { HitCrazy = "HitHardFront", HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront",
                  HitHardRight = "HitHardFront" },
        events = { { "Stomp", "OnAfterStomp", 0.95 }, { "Throw", "OnAfterThrow", 0.95 },
                   { "HitHardFront", "Recover", 0.95 }, { "Turn45Left", "IdolTurned", 0.05 },
                   { "Turn45Right", "IdolTurned", 0.05 }, { "Turn90Left", "IdolTurned", 0.05 },
                   { "Turn90Right", "IdolTurned", 0.05 }, { "Turn180", "IdolTurned", 0.05 } },
    },
    -- Each punch reports its hole half-way.
    IceElemental = {
        life = 1000, radius = 80, speed = { 150, 300 },
        actions = { "AttackClose", "AttackMid", "AttackFar", "AttackStuckInit", "AttackStuck", "AttackStuckClimb",
                    "AttackStuckEnd", "AttackStuckShake" },
        files = { HitCrazy = "HitHardFront", HitHardBack = "HitHardFront", HitHardLeft = "HitHardFront",
                  HitHardRight = "HitHardFront" },
        events = { { "AttackClose", "IcePunch", 0.5 }, { "AttackMid", "IcePunch", 0.5 },
                   { "AttackFar", "IcePunch", 0.5 }, { "AttackClose", "OnAfterAttack", 0.95 },
                   { "AttackMid", "OnAfterAttack", 0.95 }, { "AttackFar", "OnAfterAttack", 0.95 },
                   { "AttackStuckInit", "OnAfterAttack", 0.95 } },
    },
    -- The monolith lord invokes protected at its threshold; its invocation's
    -- middle announces the monoliths.
    Darklord1L = {
        life = 400, radius = 60, speed = { 200, 500 },
        actions = { "Invoke", "Attack", "Attack0", "Attack1", "Attack2", "RunAttack", "AttackDash", "AttackBack",
                    "BlockEnd", "HitVoodoo", "HitVoodoo0", "RelaxCombat2" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
                   { "Attack1", "OnAfterAttack", 0.95 }, { "Attack2", "OnAfterAttack", 0.95 },
                   { "RunAttack", "OnAfterAttack", 0.95 }, { "AttackDash", "OnAfterAttack", 0.95 },
                   { "Invoke", "OnInvoke", 0.5 }, { "BlockEnd", "OnAfterBlock", 0.5 } },
    },
    -- The human form's charge makes it charged at its end.
    Darklord1 = {
        life = 400, radius = 55, speed = { 200, 500 },
        actions = { "Charge", "Attack", "Attack1", "Attack2", "Attackb", "Attack1b", "Attack2b", "AttackAir",
                    "DashFront", "DashFront2", "DashLeft", "DashRight" },
        events = { { "Attack", "OnAfterAttack", 0.95 }, { "Attack1", "OnAfterAttack", 0.95 },
                   { "Attack2", "OnAfterAttack", 0.95 }, { "Attackb", "OnAfterAttack", 0.95 },
                   { "Attack1b", "OnAfterAttack", 0.95 }, { "Attack2b", "OnAfterAttack", 0.95 },
                   { "Attack", "CreateHitWindow", 0.1 }, { "Charge", "OnAfterCharge", 0.95 } },
    },
}

-- The later content's boss: its range-table attacks with their sides and
-- turned variants, the jump and the specials in sequence (each end starts
-- the next step), the pustule hits, regeneration, taunts and air attacks.
do
    local actions, events, runs = {}, {}, {}
    local function add(name, ...)
        actions[#actions + 1] = name
        runs[name] = true
        for _, e in ipairs({ ... }) do
            events[#events + 1] = { name, e[1], e[2] }
        end
    end
    local after = { "OnAfterAttack", 0.95 }
    for _, w in ipairs({ "CrusherShort", "StompShort", "SpearShort" }) do
        for _, s in ipairs({ "L", "R", "L180", "R180" }) do
            add(w .. s, after)
        end
    end
    for _, w in ipairs({ "BladeMid", "SwingMid", "DoubleSwingMid", "SpearLong", "FrontFlailLong", "DeathArcLong",
                         "SpearXL", "FrontFlailXL", "DeathArcXL", "DashMove", "JumpInitMove", "ClawAir",
                         "SwingAir" }) do
        for _, s in ipairs({ "L", "R" }) do
            add(w .. s, after)
        end
    end
    for _, n in ipairs({ "SwingMidL180", "SwingMidR180", "DoubleSwingMidL180", "DoubleSwingMidR180",
                         "DeathArcLongL140", "DeathArcLongR140", "DeathArcXLL130", "DeathArcXLR130",
                         "SwingAirL180", "SwingAirR180" }) do
        add(n, after)
    end
    for _, s in ipairs({ "L", "R" }) do
        add("SpecialJumpInit" .. s, { "OnJumpInit", 0.9 })
        add("JumpEndMove" .. s, { "OnLaunchSpecialJumpAppear", 0.95 })
        add("SpecialCenterAppear" .. s, { "StartSpecialAttack", 0.95 })
        add("TauntAttack" .. s)
        add("TauntDodge" .. s)
        add("BlindInit" .. s)
        add("BlindEnd" .. s)
    end
    for _, n in ipairs({ "SpecialBlindInit", "SpecialRocksInit", "SpecialMonolithInit", "SpecialSpearsInit" }) do
        add(n, { "EndSpecialAttack", 0.95 })
    end
    for _, n in ipairs({ "SpecialBlindHit", "PustuleHitFirst", "PustuleHit1", "PustuleHit2", "PustuleHit3",
                         "PustuleHit4", "PustuleHit5" }) do
        add(n)
    end
    add("PustuleRegeneration", { "DoEffectivePustuleRegeneration", 0.2 })
    actions[#actions + 1] = "RelaxL"
    actions[#actions + 1] = "RelaxR"
    actions[#actions + 1] = "BlindL"
    actions[#actions + 1] = "BlindR"
    ArenaFighters.CLASSES.Vizavo = {
        life = 1000, radius = 120, speed = { 250, 500 }, idle = "RelaxL", actions = actions, events = events,
        runsOut = runs, loops = { "RelaxL", "RelaxR", "BlindL", "BlindR" },
    }
    -- Its pustules' floors are shares of its full life; its jump lasts 3 s.
    ArenaFighters.KINDS.Vizavo = {
        class = "Vizavo",
        radius = 120,
        tuning = { Pustule1Perc = 0.9, Pustule2Perc = 0.75, Pustule3Perc = 0.55, Pustule4Perc = 0.35,
                   Pustule5Perc = 0.15, PustuleRegenerationPerc = 0.5, JumpingTime = 3, LastPhaseSpeed = 1.3,
                   MaxTimeWithoutTaunt1 = 12, MaxTimeWithoutTaunt2 = 8, NumDodgesToTaunt1 = 6,
                   NumDodgesToTaunt2 = 4, NumDamagesToTaunt1 = 3, NumDamagesToTaunt2 = 2,
                   SameAttackDistanceLimit = 4, TimeBetweenApproach = 15, EnableRangeCheck = 1,
                   MaxDashAngleDiff = 30, MinDistanceToDash = 600, AirAttackProb = 0.5,
                   CrazyThresholdPercent = 0,
                   AttDistMin_CrusherShort = 0, AttDistMax_CrusherShort = 800,
                   AttDistMin_StompShort = 0, AttDistMax_StompShort = 800,
                   AttDistMin_SpearShort = 300, AttDistMax_SpearShort = 800,
                   AttDistMin_BladeMid = 800, AttDistMax_BladeMid = 1750,
                   AttDistMin_SwingMid = 800, AttDistMax_SwingMid = 1750,
                   AttDistMin_DoubleSwingMid = 800, AttDistMax_DoubleSwingMid = 1750,
                   AttDistMin_SpearLong = 1750, AttDistMax_SpearLong = 2500,
                   AttDistMin_FrontFlailLong = 1750, AttDistMax_FrontFlailLong = 2500,
                   AttDistMin_DeathArcLong = 1750, AttDistMax_DeathArcLong = 2500,
                   AttDistMin_SpearXL = 2500, AttDistMax_SpearXL = 3000,
                   AttDistMin_FrontFlailXL = 2500, AttDistMax_FrontFlailXL = 3000,
                   AttDistMin_DeathArcXL = 2500, AttDistMax_DeathArcXL = 3000,
                   AttDistMin_DashMove = 3000, AttDistMax_DashMove = 10000,
                   AttDistMin_JumpInitMove = 3000, AttDistMax_JumpInitMove = 10000 },
        attack = { 1, 3, 3, 1, 1.0 },
        life = 1000,
        blow = 40,
        libraries = { { "Levels/BossHalls/Scripts/Vizavo.lua", "BossVizavo" } },
        hooks = { "SwitchVulnerableStage", "OnInitChocoPlastasCamera", "OnInitCylinderCamera", "FirstTauntCamOn" },
    }
end

-- The frame event that reports each action as it starts.
-- The giant spider and the chupacabra ({ action, AI method, moment }).
ArenaFighters.CLASSES.SpiderGiant = {
    life = 1000, radius = 90, speed = { 250, 500 },
    actions = { "Attack", "Attack0", "SpitInit", "SpitLoop", "SpitEnd", "AirSpitInit", "AirSpitEnd",
                "WhipSgCatchedInit", "WhipSgRideHitSoft", "WhipSgRideHitMed", "WhipSgRideHitDeath" },
    files = { Back = "Walk", AttackFail = "Relax", CrazyInit = "Crazy", Blind = "Crazy", BlindInit = "Crazy",
              BlindEnd = "CrazyEnd" },
    events = { { "Attack", "CreateHitWindow", 0.2 }, { "Attack0", "CreateHitWindow", 0.2 },
               { "Attack", "OnAfterAttack", 0.95 }, { "Attack0", "OnAfterAttack", 0.95 },
               -- the spit's turn ends with its first part; the loop and the end follow by themselves
               { "SpitInit", "OnPrepareSpit", 0.1 }, { "SpitInit", "OnAfterAttack", 0.9 },
               { "SpitLoop", "SpitWeb", 0.5 }, { "SpitEnd", "OnEndSpit", 0.9 },
               { "AirSpitInit", "SpitWeb", 0.5 }, { "AirSpitInit", "OnAfterAttack", 0.9 }, { "WhipSgCatchedInit", "RecoverFromCatch", 0.95 },
               { "CrazyEnd", "OnCrazyEnd", 0.02 } },
}
ArenaFighters.CLASSES.Chupacabra = {
    life = 300, radius = 40, speed = { 200, 400 },
    actions = { "Appear", "Disappear", "Attack0", "StopDagger", "StopDagger1", "StopDagger2", "StopDagger3",
                "StopDagger4", "PanicLoop", "PanicHit", "PanicHit0", "PanicHit1", "FairyAttack" },
    files = { WalkInit = "Walk", WalkEnd = "Walk", Run = "Walk", RunInit = "Walk", RunEnd = "Walk",
              RelaxCombat0 = "RelaxCombat", RelaxCombat1 = "RelaxCombat", StrLeft = "Walk", StrRight = "Walk",
              TurnLeft = "Relax", TurnRight = "Relax", Back = "Walk", HitSoftFront = "PanicHit0",
              HitMedFront = "PanicHit0", HitHardFront = "PanicHit1", DodgeRight = "Disappear",
              DodgeLeft = "Disappear", DodgeBack = "Disappear", AttackFail = "Relax", CrazyInit = "Crazy",
              BlindInit = "Blind", BlindEnd = "CrazyEnd" },
    -- the vanishing ends by showing itself again, one point on when moving on
    events = { { "Disappear", "OnAppear", 0.95 }, { "CrazyEnd", "OnCrazyEnd", 0.02 } },
}
-- The flame skeleton plays the skeleton warrior's actions from its own model.
ArenaFighters.CLASSES.SkeletonFlame = ArenaFighters.CLASSES.SkeletonWarrior
-- The final boss's summons: reapers of its two colours in the reaper's figure.
for _, colour in ipairs({ "RedReaper", "BlueReaper" }) do
    local reaper = ArenaFighters.CLASSES.Reaper
    ArenaFighters.CLASSES[colour] = { life = reaper.life, radius = reaper.radius, speed = reaper.speed,
                                      actions = reaper.actions, files = reaper.files, events = reaper.events,
                                      folder = "Reaper" }
end

ArenaFighters.PLAYS_EVENT = "init.ArenaPlays"

local function isAttack(name)
    return string.find(name, "Attack") ~= nil or name == "BlockBreaker" or name == "Charge"
end

-- Actions that run out whole like attacks: a boss's invocations and leech,
-- a zombie's rising and vanishing.
local function runsOut(name)
    return isAttack(name) or name:sub(1, 6) == "Invoke" or name == "Leech" or name == "Appear" or
        name == "Disappear" or name == "DeathDisappear" or name == "JumpInside" or name == "Open" or
        name == "Close" or name == "CrazyWalk" or name:sub(1, 9) == "FleeDodge" or name:sub(1, 7) == "Recover" or
        name:sub(1, 4) == "Whip" or name == "ThrowBats" or name == "DarkJump" or name == "ThrowRayEnd" or
        string.find(name, "Leech") ~= nil or string.find(name, "IronMaiden") ~= nil or name == "Appear2" or
        name == "FinalHit"
end

-- Builds one fighter class with the Act library; nil when it cannot.
function ArenaFighters.BuildClass(name)
    local def = ArenaFighters.CLASSES[name]
    if def == nil then
        return nil
    end
    local cls = Act.CreateClass(name)
    if cls == nil then
        return nil
    end
    -- a class may wear another's figure (the final boss's red and blue reapers)
    local path = "Models/Chars/" .. (def.folder or name) .. "/"
    local files = def.files or {}
    Act.SetCls("ModelFilePath", path .. (def.model or ((def.folder or name) .. ".M3D")))
    Act.SetCls("Life", def.life)
    Act.SetCls("Radius", def.radius)
    if def.crazySwitch ~= nil then
        Act.SetCls("OnCrazySwitch", def.crazySwitch)
    end
    cls.bShowLifeBar = true
    local walk, run = def.speed[1], def.speed[2]
    -- The plain actions, then those of each action set the class has (the
    -- armour's "Ns", the scarecrow's "AttackWheel"): a set's actions play the
    -- plain ones' files.
    local function build(set)
        for _, a in ipairs({ { "WalkInit", 0, walk }, { "Walk", walk, walk }, { "WalkEnd", walk, 0 },
                             { "RunInit", 0, run }, { "Run", run, run }, { "RunEnd", run, 0 },
                             { "StrLeft", walk, walk }, { "StrRight", walk, walk }, { "Back", 150, 150 } }) do
            Act.CreateAction(set .. a[1])
            Act.SetAct("AnmFilePath", path .. (files[a[1]] or a[1]) .. ".M3D")
            Act.SetAct("UseUserControl", 1)
            Act.SetAct("RotSpeed", 360)
            Act.SetAct("UseDisp", 1)
            Act.SetAct("DispType", 1)
            -- forward is -z of its own frame, its left +x
            local act = cls:GetAct(set .. a[1])
            local function along(speed)
                if a[1] == "StrLeft" then
                    return V3D(speed, 0, 0)
                elseif a[1] == "StrRight" then
                    return V3D(-speed, 0, 0)
                elseif a[1] == "Back" then
                    return V3D(0, 0, speed)
                end
                return V3D(0, 0, -speed)
            end
            act.InitVel = along(a[2])
            act.EndVel = along(a[3])
        end
        local others = {}
        for _, n in ipairs(MOVES) do
            others[#others + 1] = n
        end
        for _, n in ipairs(def.actions) do
            -- a set's own actions are named with it already
            if set == "" or n:sub(1, #set) ~= set then
                others[#others + 1] = n
            end
        end
        for _, n in ipairs({ "Fall", "FallInit", "FallEnd" }) do
            others[#others + 1] = n
        end
        for _, plain in ipairs(others) do
            local n = set .. plain
            if Act.GetAction(n) ~= 1 then
                Act.CreateAction(n)
                local file = files[plain] or (plain:sub(1, 4) == "Fall" and "Relax") or plain
                Act.SetAct("AnmFilePath", path .. file .. ".M3D")
                Act.SetAct("UseUserControl", 1)
                Act.SetAct("RotSpeed", 360)
            end
            local ending = plain == "CrazyInit" or plain == "CrazyEnd" or plain == "BlindInit" or plain == "BlindEnd"
            if runsOut(plain) or (def.runsOut or {})[plain] or plain:sub(1, 3) == "Hit" or plain:sub(1, 5) == "Dodge" or
                plain == "Block" or ending or plain:find("RideHit") ~= nil then
                -- they run out before the chase moves it again
                Act.SetAct("PriorityLevel", 1)
                if plain ~= "HitDeath" and plain ~= "WhipWgRideHitDeath" then
                    Act.SetAct("NextToLaunch", set .. (def.idle or "RelaxCombat"))
                end
            end
        end
        for _, n in ipairs({ "Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "Crazy", "Blind" }) do
            Act.GetAction(set .. n)
            Act.SetAct("isLoop", 1)
        end
        -- a class may loop more (the later ghoul's meal lasts until a blow ends it)
        for _, n in ipairs(def.loops or {}) do
            Act.GetAction(set .. n)
            Act.SetAct("isLoop", 1)
        end
    end
    build("")
    for _, set in ipairs(def.sets or {}) do
        build(set)
    end
    -- Actions that carry the body along their own frame (forward is -z), at
    -- a steady speed: a wheel rolling on, a dodge leaping back.
    for name, speed in pairs(def.moves or {}) do
        local act = cls:GetAct(name)
        if act ~= nil then
            Act.GetAction(name)
            Act.SetAct("UseDisp", 1)
            Act.SetAct("DispType", 1)
            act.InitVel = V3D(0, 0, -speed)
            act.EndVel = V3D(0, 0, -speed)
        end
    end
    -- Each action reports its start; the AI's script methods at their moments.
    local a = cls.oFirstAction
    while a ~= nil do
        local event = a:NewEvent(0.01)
        if event ~= nil then
            event.Name = "Plays"
            event.Func = ArenaFighters.PLAYS_EVENT
        end
        a = a.oNext
    end
    for _, e in ipairs(def.events) do
        local act = cls:GetAct(e[1])
        local event = act ~= nil and act:NewEvent(e[3]) or nil
        if event ~= nil then
            event.Name = e[2]
            event.Func = "init.Arena" .. e[2]
        end
    end
    if def.fly then
        Act.SetCls("CanFly", 1)
        Act.SetCls("FlyFallAccel", 0)
        local f = cls.oFirstAction
        while f ~= nil do
            f.CanFly = 1
            f = f.oNext
        end
        Act.GetAction("Fly")
        Act.SetAct("isLoop", 1)
        -- it rises playing "Invoke" until "Fly" takes over
        Act.GetAction("Invoke")
        Act.SetAct("PriorityLevel", 0)
        Act.SetAct("isLoop", 1)
    end
    Act.SetCls("MinTimeWalking", 0.3)
    -- a class may idle in another pose (the stone idol decides only in "Relax")
    Act.SetCls("DefAction", def.idle or "RelaxCombat")
    return cls
end

-- The classes of the named behaviours (every kind when none is named),
-- those the level's graph script built already among them.
function ArenaFighters.BuildClasses(behaviours)
    local built = {}
    local wanted = {}
    for _, b in ipairs(behaviours or {}) do
        local kind = ArenaFighters.KINDS[b]
        if kind ~= nil then
            wanted[kind.class] = true
        end
    end
    local names = {}
    for name, _ in pairs(ArenaFighters.CLASSES) do
        names[#names + 1] = name
    end
    table.sort(names)
    for _, name in ipairs(names) do
        if (behaviours == nil or wanted[name]) and
            (Act.GetClass(name) ~= nil or ArenaFighters.BuildClass(name) ~= nil) then
            built[#built + 1] = name
        end
    end
    return built
end

-- The classes that walk the arena's floor, built when missing: its floor
-- graph is measured for each, so that any of them can plan a way round what
-- stands between it and Kestrel (the flyers keep to the 3D graph, and those
-- their modules build are left for them). The goblin's and the warthog's
-- come from the shared fighters' module. A class
-- whose body is wider than its root stands high (the giant spider, the
-- warthog, the creeping ones, the heads, the bugs, the swamp thing) is left
-- out: its body's sphere at its root meets the floor, so no cell would pass
-- its test and the graph would not be built for the others either.
function ArenaFighters.FloorWalkers()
    local names = {}
    for name, def in pairs(ArenaFighters.CLASSES) do
        if not def.fly and not def.flyer then
            names[#names + 1] = name
        end
    end
    table.sort(names)
    local built = {}
    for _, name in ipairs(names) do
        if Act.GetClass(name) ~= nil or ArenaFighters.BuildClass(name) ~= nil then
            built[#built + 1] = name
        end
    end
    Game.PreloadLibrary("Scripts/Fighters.lua", "Fighters", true)
    for _, k in ipairs({ { "Goblin", "BuildGoblinClass" }, { "Warthog", "BuildWarthogClass" } }) do
        if Act.GetClass(k[1]) ~= nil or Fighters[k[2]]() ~= nil then
            built[#built + 1] = k[1]
        end
    end
    local walkers = {}
    for _, name in ipairs(built) do
        local root = AISpec.CalculateFloorDist(name)
        if root ~= nil and Act.GetClass(name).Radius <= root then
            walkers[#walkers + 1] = name
        end
    end
    return walkers
end

function ArenaFighters.main()
end
