-- The besieged village's timeline: loaded by the level start module
-- (Scripts/init.lua) when the village starts. Kestrel stands at "DM_Start"
-- before the raised fountain with two villagers (behaviours "Villager01" and
-- "Villager02"), his friends; the great warg "WargGreat01" comes at them.
-- A second in, Kestrel's blow takes it under its retreat threshold: it calls
-- for its cinematic, which answers after a moment, leaps onto the fountain,
-- waits there, and comes down again, by a leap at Kestrel or a jump, before
-- it fights on. The scene runs for 30 s of world time. Kestrel's blow is
-- the arena's (Scripts/ArenaFight.lua): his fists, aimed at the warg, land
-- through his weapon controller.
--
-- The log, as the arena's: "Arena: <entity> plays <action>" on each change
-- of the great warg's channel-0 action, "Arena: <entity> life <n>" on each
-- change of its life, and "Arena hook: <Library.Function>(<arguments>)" from
-- the hook modules its AI calls.
Game.PreloadLibrary("Scripts/ArenaFight.lua", "ArenaFight", true)

local WARG = "WargGreat01"
local SCENE_SECONDS = 30
local CINEMATIC_SECONDS = 1
-- The retreat's tuning: the blows stop at 40% of its life, the fountain gives back 60%.
local TUNING = { JumpFountainThresholdPercent = 40, JumpFountainRestorePercent = 60, MinTimeBetweenCatches = 8,
                 CrazyThresholdPercent = 20, TimeCrazyByPlayer = 3 }

init.village = { kinds = {}, last = {}, life = {}, over = false, cinematic = false }

local function log(module, fn, ...)
    local args = {}
    for i = 1, select("#", ...) do
        args[#args + 1] = tostring((select(i, ...)))
    end
    print(string.format("Arena hook: %s.%s(%s)", module, fn, table.concat(args, ", ")))
end

local function callAI(name, method)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil then
        local ai = e.oAI
        local ok, err = pcall(function() ai[method](ai) end)
        if not ok then
            print("Arena: " .. name .. " " .. method .. " failed: " .. tostring(err))
        end
    end
end

-- The hook modules the great warg's AI calls: each logs its calls.
WargGreat = WargGreat or {}
MapTutorials = MapTutorials or {}
MapScenes = MapScenes or {}
for _, fn in ipairs({ "CatchPlayer", "PerformDamageOnSeekingSmartObject", "TweakCam" }) do
    WargGreat[fn] = function(...) log("WargGreat", fn, ...) end
end
for _, fn in ipairs({ "NewBlockTutorialBegin", "NewBlockTutorialEnd" }) do
    MapTutorials[fn] = function(...) log("MapTutorials", fn, ...) end
end
MapScenes.PreloadTorch = function(...) log("MapScenes", "PreloadTorch", ...) end
-- The cinematic is asked for on each step until it ends: the first ask of a
-- retreat plays it, and a moment later it ends on the fountain.
function WargGreat.JumpFountainCinematic(name)
    if init.village.cinematic then
        return
    end
    init.village.cinematic = true
    log("WargGreat", "JumpFountainCinematic", name)
    Game.AddScheduledFunc(Game.GetTime() + CINEMATIC_SECONDS, "villagecinematic", "init.VillageCinematicEnd", name)
end
function init.VillageCinematicEnd(name)
    init.village.cinematic = false
    print("Arena: " .. name .. " reaches the fountain")
    callAI(name, "OnAfterJumpFountain")
end
FXDamage = FXDamage or {}
for _, fn in ipairs({ "OnDamage", "StartCrazyFX", "StopCrazyFX" }) do
    FXDamage[fn] = function() end
end
AIEnemy = AIEnemy or {}
function AIEnemy.ObtainEnemyLevelFor(name)
    log("AIEnemy", "ObtainEnemyLevelFor", name)
end

local function dummyAt(name)
    Game.StartDummySearch(name)
    local _, at = Game.NextDummySearch()
    return at
end

-- The villagers' class on the walker model.
local function loadVillagerClass()
    if Act.GetClass("Villager") ~= nil then
        return
    end
    local cls = Act.CreateClass("Villager")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Walker/"
    Act.SetCls("ModelFilePath", path .. "Walker.M3D")
    Act.SetCls("Life", 100)
    for _, name in ipairs({ "Relax", "Walk", "Run", "Attack", "Attack0", "Attack1", "HitSoftFront", "HitMedFront",
                            "HitHardFront" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. (name == "Walk" and "Walk" or "Idle") .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
    end
    Act.GetAction("Relax")
    Act.SetAct("isLoop", 1)
    Act.SetCls("DefAction", "Relax")
end

-- The great warg's class: its moves, attacks, dodges and the fountain's
-- actions; the ends of its attacks, leaps and relax call its AI.
local WARG_ACTIONS = { "Relax", "RelaxCombat", "RelaxCombat1", "RelaxCombat2", "TurnLeft", "TurnRight",
                       "Turn90Left", "Turn90Right", "Attack", "Attack1", "Attack2", "AttackFail", "DodgeRight",
                       "DodgeLeft", "DodgeBack", "HitSoftFront", "HitMedFront", "HitHardFront", "HitHardBack",
                       "HitHardLeft", "HitHardRight", "HitDeath", "Crazy", "CrazyEnd", "HitGoToFontain",
                       "HitGoToFontain0", "JumpFontainEnd", "JumpAttack", "JumpAttackShort" }
local WARG_LOOPS = { Relax = true, RelaxCombat = true, RelaxCombat1 = true, Crazy = true }
local WARG_EVENTS = { { "Attack", "OnAfterAttack" }, { "Attack1", "OnAfterAttack" }, { "Attack2", "OnAfterAttack" },
                      { "JumpFontainEnd", "OnAfterJumpAttack" }, { "JumpAttack", "OnAfterJumpAttack" },
                      { "JumpAttackShort", "OnAfterJumpAttack" }, { "RelaxCombat2", "OnAfterRelaxCombat2" },
                      { "CrazyEnd", "OnCrazyEnd" } }

local function loadWargClass()
    if Act.GetClass("WargGreat") ~= nil then
        return
    end
    local cls = Act.CreateClass("WargGreat")
    if cls == nil then
        return
    end
    local path = "Models/Chars/WargGreat/"
    Act.SetCls("ModelFilePath", path .. "WargGreat.M3D")
    Act.SetCls("Life", 1000)
    Act.SetCls("Radius", 100)
    cls.bShowLifeBar = true
    for _, a in ipairs({ { "WalkInit", 0, 300 }, { "Walk", 300, 300 }, { "WalkEnd", 300, 0 }, { "RunInit", 0, 700 },
                         { "Run", 700, 700 }, { "RunEnd", 700, 0 }, { "StrLeft", 300, 300 },
                         { "StrRight", 300, 300 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. a[1] .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        local side = a[1] == "StrLeft" and 1 or (a[1] == "StrRight" and -1 or 0)
        act.InitVel = side ~= 0 and V3D(side * a[2], 0, 0) or V3D(0, 0, -a[2])
        act.EndVel = side ~= 0 and V3D(side * a[3], 0, 0) or V3D(0, 0, -a[3])
    end
    for _, n in ipairs(WARG_ACTIONS) do
        Act.CreateAction(n)
        Act.SetAct("AnmFilePath", path .. n .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("isLoop", WARG_LOOPS[n] and 1 or 0)
        if not WARG_LOOPS[n] and n ~= "HitDeath" then
            Act.SetAct("PriorityLevel", 1)
            Act.SetAct("NextToLaunch", "RelaxCombat")
        end
    end
    local a = cls.oFirstAction
    while a ~= nil do
        local event = a:NewEvent(0.01)
        if event ~= nil then
            event.Name = "Plays"
            event.Func = "init.VillagePlays"
        end
        a = a.oNext
    end
    -- its attacks lunge: no turn on the spot cuts into them
    for _, n in ipairs({ "Attack", "Attack1", "Attack2" }) do
        cls:GetAct(n).oAI.bDisplacement = true
    end
    for _, e in ipairs(WARG_EVENTS) do
        local event = cls:GetAct(e[1]):NewEvent(0.95)
        if event ~= nil then
            event.Name = e[2]
            event.Func = "init.Village" .. e[2]
        end
    end
    Act.SetCls("MinTimeWalking", 0.3)
    Act.SetCls("DefAction", "RelaxCombat")
end

for _, e in ipairs(WARG_EVENTS) do
    init["Village" .. e[2]] = function(name)
        callAI(name, e[2])
    end
end

function init.VillagePlays(name)
    local e = Game.GetEntity(name)
    if e == nil or e.oActCtrl == nil or init.village.kinds[name] == nil or init.village.over then
        return
    end
    local action = e.oActCtrl.Action or ""
    if action ~= "" and init.village.last[name] ~= action then
        init.village.last[name] = action
        print("Arena: " .. name .. " plays " .. action)
    end
end

function init.VillageHurt(name)
    local e = Game.GetEntity(name)
    if e ~= nil and e.Life ~= init.village.life[name] then
        init.village.life[name] = e.Life
        print(string.format("Arena: %s life %d", name, e.Life))
    end
end

-- A smart object of one use point at a dummy.
local function smartObject(name, type, dummy, yaw)
    local at = dummyAt(dummy)
    if at == nil then
        print("Arena: the village has no " .. dummy)
        return
    end
    local object = AISpec.CreateSmartObject()
    object.Name = name
    object.RawType = type
    local point = object:CreateSmartData()
    point.UsableBy = "WargGreat"
    point.Pos = at
    point.Ang = V3D(0, yaw or 0, 0)
    AISpec.ActivateSmartObject(name)
end

local function placeVillager(name, behaviour, dummy)
    local at = dummyAt(dummy)
    local e = Game.CreateEntity(name, "WalkChar", V3D(at.x, at.y + 100, at.z))
    e.ActCtrl = "Villager"
    AISpec.CreateAIBehavSpec(behaviour)
    if AISpec.CreateAI(name, 1, behaviour) == nil then
        print("Arena: " .. name .. " has no AI of its kind")
        return
    end
    e.oAI.MaxVelRot = 3
    print(string.format("Arena: %s (%s) joins Kestrel", name, behaviour))
end

-- The scene's first step: the friends, the square's marks and the great warg.
function init.VillageFirstStep()
    for name, value in pairs(TUNING) do
        AISpec.SetBehavParamValue("WargGreat", name, value, 0, 1000)
    end
    AISpec.CreateAIBehavSpec("WargGreat")
    for name, value in pairs(TUNING) do
        AISpec.SetBehavParamValue("WargGreat", name, value, 0, 1000)
    end
    AISpec.SetupEnemy("WargGreat", 1, 1, 3, 4, 1.5)
    AISpec.CreateAI("Kestrel", 0, "Kestrel")
    loadVillagerClass()
    loadWargClass()
    placeVillager("Villager01", "Villager01", "DM_Villager01")
    placeVillager("Villager02", "Villager02", "DM_Villager02")
    local o8 = dummyAt("DM_o8")
    if o8 ~= nil then
        Game.CreateEntity("o8", "Entity", o8)
    end
    -- the orient helper faces the square's east side, away from the fountain
    smartObject("Smart_orientHelper", "orienthelper", "DM_OrientHelper", -1.1 + 3.14159)
    smartObject("WargStake01", "wg_point2", "DM_Stake01")
    smartObject("WargStake02", "wg_point2", "DM_Stake02")
    local at = dummyAt("DM_WargGreat")
    Game.CreateEntityList("Village")
    local e = Game.CreateEntity(WARG, "WalkChar", V3D(at.x, at.y + 150, at.z))
    e.ActCtrl = "WargGreat"
    e.VRadius = 100
    e.OnDamage = "init.VillageHurt"
    e.EntityList = "Village"
    init.village.kinds[WARG] = "WargGreat"
    if AISpec.CreateAI(WARG, 1, "WargGreat") == nil then
        print("Arena: " .. WARG .. " has no AI of its kind")
    else
        e.oAI.MaxVelRot = 3
        AITeamList.InsertMember("Village", "ENEMIES", WARG)
    end
    init.village.life[WARG] = e.Life
    -- the shared blow knows the warg as one of its fighters
    init.arena.kinds[WARG] = "WargGreat"
    init.arena.fighters = { WARG }
    print(string.format("Arena: %s (WargGreat) enters, life %d", WARG, e.Life))
    AISpec.RestoreAllAttackers()
    init.village.start = Game.GetTime()
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "villagewatch", "init.VillageWatch")
    Game.AddScheduledFunc(Game.GetTime() + 1, "villageblow", "init.VillageBlow")
end

-- Kestrel's blow takes the warg below its retreat threshold; a blow that
-- misses is struck again until it lands.
function init.VillageBlow()
    init.ArenaBlowBelow(WARG, TUNING.JumpFountainThresholdPercent)
end

function init.VillageWatch()
    if init.village.over then
        return
    end
    init.VillagePlays(WARG)
    init.VillageHurt(WARG)
    if Game.GetTime() - init.village.start >= SCENE_SECONDS then
        init.village.over = true
        AISpec.StopAllAttackers()
        print(string.format("Arena: village over after %.0f s", Game.GetTime() - init.village.start))
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "villagewatch", "init.VillageWatch")
end

function Level.main()
    print("Arena: level " .. Game.GetLevelPath() .. " running")
end

-- Kestrel stands at the start facing the fountain; the scene's first step follows.
function Level.KestrelArrives(kestrel)
    init.LoadKestrelClass()
    kestrel.ActCtrl = "Kestrel"
    init.ArenaArmKestrel(kestrel)
    local start = dummyAt("DM_Start")
    if start ~= nil then
        kestrel.Pos = V3D(start.x, start.y + kestrel.FloorDist + 50, start.z)
        -- facing back along the warg's facing on the fountain
        local yaw = math.deg(-1.1 + 3.14159)
        kestrel.Ang = V3D(0, yaw, 0)
        kestrel.ViewAng = V3D(0, yaw, 0)
    end
    kestrel.UsrControl = 0
    Input.SetActionSet("Walk")
    print("Player: Kestrel in the village")
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "villagefirst", "init.VillageFirstStep")
end

-- The other walker of the village's floor graph, the great warg: its class
-- made for the build to measure and for the graph's reading to find. The
-- villagers' walker figure stands its root on the floor, so its body's
-- sphere meets the floor at every cell and no graph can be measured for it.
function init.LoadVillageWalkers()
    loadWargClass()
    return { "WargGreat" }
end

-- After the shared libraries: the village's navigation graphs.
function Level.Ready()
    Game.PreloadLibrary("Levels/1_1_Besieged_Village/Scripts/Graphs.lua", "VillageGraphs", true)
end
