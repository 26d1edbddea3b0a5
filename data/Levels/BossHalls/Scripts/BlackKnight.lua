-- The black knight's hall: the knight's armour phases follow the fight
-- ("ActualPhaseWhip": the first seal at once, then one phase every
-- PHASE_EVERY seconds up to the helmet's), each "BugAttack" makes a bug
-- "BlackNightBug<n>" in front of it, and its camera calls ("MapInit.OnBugCam",
-- "MapInit.OnMeleeCam") are logged as the arena logs its hooks.
local PHASE_EVERY = 8
local count = 0
local knight = nil

MapInit = MapInit or {}
for _, fn in ipairs({ "OnBugCam", "OnMeleeCam" }) do
    MapInit[fn] = function(...)
        init.ArenaRecordCall("MapInit", fn, ...)
    end
end

-- The crazy ends and catches its frame events report.
for _, method in ipairs({ "RecoverFromCatchWin", "RecoverFromCatchLose" }) do
    init["Arena" .. method] = init["Arena" .. method] or function(name)
        local e = Game.GetEntity(name)
        if e ~= nil and e.oAI ~= nil then
            local ai = e.oAI
            pcall(function() ai[method](ai) end)
        end
    end
end

local nextPhase = 1

function init.BossKnightPhase()
    local phase = nextPhase
    local e = knight ~= nil and Game.GetEntity(knight) or nil
    if e == nil or e.oAI == nil or e.Life <= 0 then
        return
    end
    e.oAI.ActualPhaseWhip = phase
    print(string.format("BossHalls: %s in phase %d", knight, phase))
    if phase < 4 then
        nextPhase = phase + 1
        Game.AddScheduledFunc(Game.GetTime() + PHASE_EVERY, "bossknightphase" .. nextPhase, "init.BossKnightPhase")
    end
end

function init.ArenaBlackKnightBugs(name)
    local e = Game.GetEntity(name)
    if e == nil then
        return
    end
    count = count + 1
    local bug = "BlackNightBug" .. count
    local p = e.Pos
    local b = Game.CreateEntity(bug, "WalkChar", V3D(p.x + 100 * (count % 3 - 1), p.y + 50, p.z - 250))
    if b == nil then
        return
    end
    b.ActCtrl = "RagDollBugs"
    b.VRadius = 15
    b.OnDamage = "init.ArenaHurt"
    b.OnDeath = "init.ArenaDied"
    b.EntityList = "Arena"
    if AISpec.CreateAI(bug, 1, "RagDollBugs") == nil then
        print("BossHalls: " .. bug .. " has no AI of its kind")
        return
    end
    AITeamList.InsertMember("Arena", "ENEMIES", bug)
    pcall(function() b.oAI:SetParent(e) end)
    init.BossHallsWatch(bug, "RagDollBugs")
    print(string.format("Arena: %s (RagDollBugs) enters, life %d", bug, b.Life))
end

-- The bugs' class and values; the phases start once the knight stands.
function BossBlackKnight.SetUpHall(at)
    ArenaFighters.BuildClass("RagDollBugs")
    init.ArenaSetUpKind("RagDollBugs", ArenaFighters.KINDS.RagDollBugs)
    knight = "BlackKnight01"
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "bossknightphase1", "init.BossKnightPhase")
end

function BossBlackKnight.main()
end
