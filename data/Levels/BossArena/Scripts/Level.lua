-- The boss arena's timeline: the final boss's round yard (radius 3200 about
-- the world origin), loaded by the level start module (Scripts/init.lua).
-- The fight is the arena's (Scripts/ArenaFight.lua): the save variable
-- "ArenaFight" names "Archfiend", Kestrel starts at "DM_Kestrel_Archfiend"
-- and the boss stands at "DM_Archfiend". The yard's script drives both
-- phases: Kestrel's fists strike the boss below each life threshold, logs "Arena:
-- Archfiend01 rings up" once the rings stand, ends the crazy time with
-- "OnCrazyEnd" after the phase's crazy time, and then sets the second phase.
Game.PreloadLibrary("Scripts/ArenaFight.lua", "ArenaFight", true)
local dummyAt = init.ArenaDummyAt
local BOSS = "Archfiend01"
local CRAZY_TIME = 4
local FIRST_HIT = 6

init.arena.defaultFight = "Archfiend"
init.arena.fightSeconds = 40
-- His fists strike the boss only once it has come near: a blow announced from
-- across the yard would have it dodge on its way to him.
init.arena.reach = 400

init.arena.fighterAt = function(behaviour, index)
    return dummyAt("DM_" .. behaviour) or dummyAt("DM_Archfiend")
end

init.arena.beforeFighters = function(behaviours)
    -- the reapers it summons and the spheres it sends
    ArenaFighters.BuildClasses({ "Reaper" })
    Game.PreloadLibrary("Levels/Arena/Scripts/FloatingHeads.lua", "ArenaFloatingHeads", true)
    init.ArenaBuildFlyer("SwampThing")
    AISpec.CreateAIBehavSpec("SwampThing")
    for _, colour in ipairs({ "RedReaper", "BlueReaper" }) do
        if Act.GetClass(colour) == nil then
            ArenaFighters.BuildClass(colour)
        end
    end
    init.ArenaSetUpKind("Reaper", ArenaFighters.KINDS.Reaper)
    -- its first special comes at once (the kinds' values start at 0)
    AISpec.SetBehavParamValue("Archfiend", "TimeBetweenSpecial", -1, -1, 1000)
    local kestrel = Game.GetEntity("Kestrel")
    local start = dummyAt("DM_Kestrel_Archfiend")
    if kestrel ~= nil and start ~= nil then
        kestrel.Pos = V3D(start.x, start.y + kestrel.FloorDist + 50, start.z)
        print("BossArena: Kestrel in the yard")
    end
end

local phase = 0
local ringsSeen = false

local function boss()
    local e = Game.GetEntity(BOSS)
    if e == nil or e.oAI == nil or e.Life <= 0 then
        return nil, nil
    end
    return e, e.oAI
end

-- Kestrel's blow that takes the boss's life below the phase's threshold.
function init.BossArenaHit()
    local e, ai = boss()
    if e == nil then
        return
    end
    local tuning = ArenaFighters.KINDS.Archfiend.tuning
    local threshold = phase == 0 and tuning.Phase1CrazyLifeThreshold or tuning.Phase2CrazyLifeThreshold
    print(string.format("Arena: the yard hits %s below %d%%", BOSS, threshold))
    init.ArenaBlowBelow(BOSS, threshold)
end

function init.BossArenaCrazyEnd()
    local e, ai = boss()
    if e == nil then
        return
    end
    ai:OnCrazyEnd()
    print("Arena: " .. BOSS .. " crazy time over")
    if phase == 0 then
        phase = 1
        ai.CombatPhase = 1
        print("Arena: " .. BOSS .. " CombatPhase " .. ai.CombatPhase)
        Game.AddScheduledFunc(Game.GetTime() + 3, "bossarenahit", "init.BossArenaHit")
    end
end

-- Watches for the rings: the crazy time runs from the sequence's start, 1.5 s before them.
function init.BossArenaWatch()
    local e, ai = boss()
    if e == nil then
        return
    end
    if ai.bIsCatcheable and not ringsSeen then
        ringsSeen = true
        print("Arena: " .. BOSS .. " rings up")
        Game.AddScheduledFunc(Game.GetTime() + CRAZY_TIME - 1.5, "bossarenaend", "init.BossArenaCrazyEnd")
    elseif not ai.bIsCatcheable then
        ringsSeen = false
    end
    if phase == 1 and ringsSeen and ai.CombatPhase == 1 and e.Life <= 300 then
        -- the second phase's rings: seen once
        phase = 2
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "bossarenawatch", "init.BossArenaWatch")
end

init.arena.afterFighters = function(behaviours)
    -- the lunge that ends the trap game carries the boss along its animation
    local cls = Act.GetClass("Archfiend")
    local lunge = cls ~= nil and cls:GetAct("MoreAttack") or nil
    if lunge ~= nil then
        local d = lunge.Displacement
        print(string.format("BossArena: MoreAttack lunges %.0f", math.sqrt(d.x * d.x + d.y * d.y + d.z * d.z)))
    end
    Game.AddScheduledFunc(Game.GetTime() + FIRST_HIT, "bossarenahit", "init.BossArenaHit")
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "bossarenawatch", "init.BossArenaWatch")
end

function Level.main()
    print("BossArena: level " .. Game.GetLevelPath() .. " running")
end

function Level.KestrelArrives(kestrel)
    init.ArenaKestrelArrives(kestrel, "DM_Kestrel_Archfiend", "DM_Archfiend")
    print("Player: Kestrel in the boss arena")
end

function Level.Ready()
    Game.PreloadLibrary("Levels/BossArena/Scripts/Graphs.lua", "BossArenaGraphs", true)
end
