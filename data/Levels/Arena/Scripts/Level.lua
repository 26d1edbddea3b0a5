-- The arena's timeline: loaded by the level start module (Scripts/init.lua)
-- when the arena starts. Kestrel stands at "DM_Start" as the player; the
-- fighters stand before him at "DM_Fighter01" on and fight him as the
-- shared fight (Scripts/ArenaFight.lua) runs it. The arena adds the sword
-- master's pool, the trolls' objects, the second set's spots and the
-- zombies' zone before its fighters come and the pack's moves after.
Game.PreloadLibrary("Scripts/ArenaFight.lua", "ArenaFight", true)
local dummyAt = init.ArenaDummyAt

-- The pool's edge: the point the sword master walks to for its ground strike.
local function placePool()
    local at = dummyAt("DM_Pool")
    if at == nil then
        return
    end
    local pool = AISpec.CreateSmartObject()
    pool.Name = "ArenaPool"
    pool.RawType = "water_pool"
    local point = pool:CreateSmartData()
    point.UsableBy = "SwordMaster"
    point.PickAction = "AttackGround"
    point.Pos = at
    AISpec.ActivateSmartObject("ArenaPool")
    print(string.format("Arena: pool at (%.0f, %.0f, %.0f) for SwordMaster", at.x, at.y, at.z))
end

-- The trolls' smart objects: rocks on the fighters' side of the courtyard
-- (x, z) that the small trolls pick up and throw, and a club the big troll
-- carries. Each stands over a floor point of the graph (a "graphsupport"
-- object at the same place), so they are made before the graph script runs
-- and a graph built then has them in place. The marks those objects stand on
-- live only while the graph script builds (init.PlaceGraphMarks and
-- init.ClearGraphMarks): a fight never meets them. The points lie a body's
-- hip above DM_Start's floor, where the walk to them finds the floor below.
local ABOVE_FLOOR = 60
local graphMarks = {}
local TROLL_WAY_EVERY = 2
local TROLL_WAY_AHEAD = 150
local TROLL_ROCKS = { { -900, -250 }, { -350, -150 }, { 350, -150 }, { 900, -250 } }
local TROLL_CLUB = { 1300, -700 }

local function trollObject(name, rawType, x, y, z)
    local object = AISpec.CreateSmartObject()
    object.Name = name
    object.RawType = rawType
    -- the graph's floor point under it
    local support = AISpec.CreateSmartObject()
    support.Name = name .. "Graph"
    support.RawType = "graphsupport"
    graphMarks[#graphMarks + 1] = { support = support, at = V3D(x, y, z) }
    return object
end

local function placeTrollObjects()
    local start = dummyAt("DM_Start")
    if start == nil then
        return
    end
    local y = start.y + ABOVE_FLOOR
    for i, at in ipairs(TROLL_ROCKS) do
        local name = string.format("ArenaRock%02d", i)
        local rock = trollObject(name, "rock", at[1], y, at[2])
        local point = rock:CreateSmartData()
        point.UsableBy = "TrollSmall"
        point.PickAction = "PickRock"
        point.Pos = V3D(at[1], y, at[2])
        AISpec.ActivateSmartObject(name)
    end
    local club = trollObject("ArenaClub", "club", TROLL_CLUB[1], y, TROLL_CLUB[2])
    local point = club:CreateSmartData()
    point.UsableBy = "TrollBig"
    point.PickAction = "PickClub"
    -- carried, it swings and turns with the "Pick" actions
    point.AnimSet = "Pick"
    point.Pos = V3D(TROLL_CLUB[1], y, TROLL_CLUB[2])
    AISpec.ActivateSmartObject("ArenaClub")
    print(string.format("Arena: %d rocks for TrollSmall, a club for TrollBig", #TROLL_ROCKS))
end

function init.PlaceGraphMarks()
    for _, m in ipairs(graphMarks) do
        local mark = Game.CreateEntity(m.support.Name, "Obj", m.at)
        if mark ~= nil then
            m.support.oObj = mark
        end
    end
end

function init.ClearGraphMarks()
    for _, m in ipairs(graphMarks) do
        AISpec.DeleteSmartObjectAndEntity(m.support.Name)
    end
    graphMarks = {}
end

-- A smart object of one use point for a kind ("hungerpoint", "ghouldeath", "rock").
local function placeSpot(name, type, usableBy, action, at)
    local spot = AISpec.CreateSmartObject()
    spot.Name = name
    spot.RawType = type
    local point = spot:CreateSmartData()
    point.UsableBy = usableBy
    point.PickAction = action
    point.Pos = at
    AISpec.ActivateSmartObject(name)
    print(string.format("Arena: %s %s at (%.0f, %.0f, %.0f) for %s", type, name, at.x, at.y, at.z, usableBy))
end

-- The second set's spots, before its fighters come: two feeding spots for
-- the ghouls, two rocks for the gremlins.
local function placePackSpots(behaviours)
    local ghouls, gremlins = false, false
    for _, b in ipairs(behaviours) do
        ghouls = ghouls or b == "Ghoul"
        gremlins = gremlins or b == "Gremlin"
    end
    local at = dummyAt("DM_Fighter02")
    if at == nil then
        return
    end
    -- a hip above the floor, where the walk to them finds the floor below
    local y = at.y + 60
    if ghouls then
        placeSpot("ArenaHunger01", "hungerpoint", "Ghoul", "EatCorpse0", V3D(at.x - 300, y, at.z))
        placeSpot("ArenaHunger02", "hungerpoint", "Ghoul", "EatCorpse0", V3D(at.x + 300, y, at.z))
    end
    if gremlins then
        placeSpot("ArenaGremlinRock01", "rock", "Gremlin", "PickRock", V3D(at.x + 700, y, at.z))
        placeSpot("ArenaGremlinRock02", "rock", "Gremlin", "PickRock", V3D(at.x - 700, y, at.z))
    end
    for _, b in ipairs(behaviours) do
        if b == "Zombie" then
            init.PlaceZombieZone(dummyAt("DM_Start"))
            break
        end
    end
end

-- The zombies rise only inside the "ZOMBIE_ZONE": a wide box round Kestrel's
-- start, a convex trigger whose body neither shows nor collides.
function init.PlaceZombieZone(at)
    if at == nil or AISpec.GetConvexTriggerByName("ZOMBIE_ZONE") ~= nil then
        return
    end
    local e = Game.CreateEntity("ZOMBIE_ZONE", "Obj", at)
    if e == nil then
        return
    end
    e.Mesh = "Models/Physics/COL_ZombieZone/COL_ZombieZone.m3d"
    local zone = AISpec.CreateConvexTrigger(e)
    e.bIgnoreCollision = true
    e.bActive = false
    if zone ~= nil then
        zone.Name = "ZOMBIE_ZONE"
        print(string.format("Arena: ZOMBIE_ZONE at (%.0f, %.0f, %.0f)", at.x, at.y, at.z))
    end
end

-- A fallen ghoul leaves its corpse beside its body for the hungry ones.
function init.ArenaGhoulCorpse(name)
    local e = Game.GetEntity(name)
    if e == nil then
        return
    end
    local p = e.Pos
    placeSpot("ArenaCorpse_" .. name, "ghouldeath", "Ghoul", "EatCorpse", V3D(p.x + 150, p.y, p.z))
end

-- With the save variable "ArenaShowCatch" at "1" the enemies' view of
-- Kestrel as catchable shows for a few seconds: he stands, walks a step,
-- stands again.
local CATCH_WALK_AT, CATCH_STAND_AT, CATCH_SHOWN = 2, 3, 5

local function showCatchInfo()
    if Game.GetSaveVar("ArenaShowCatch") ~= "1" then
        return
    end
    Game.Set("ShowInfoCatchPlayerAI", 1)
    print("Arena: catch info shown")
    local now = Game.GetTime()
    Game.AddScheduledFunc(now + CATCH_WALK_AT, "arenacatchwalk", "init.ArenaKestrelPlays", "Walk")
    Game.AddScheduledFunc(now + CATCH_STAND_AT, "arenacatchstand", "init.ArenaKestrelPlays", "Relax")
    Game.AddScheduledFunc(now + CATCH_SHOWN, "arenacatchoff", "init.ArenaHideCatchInfo")
end

function init.ArenaKestrelPlays(action)
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel ~= nil and kestrel.oActCtrl ~= nil then
        kestrel.oActCtrl:SetAction(action)
        print("Arena: Kestrel plays " .. action)
    end
end

function init.ArenaHideCatchInfo()
    Game.Set("ShowInfoCatchPlayerAI", 0)
    print("Arena: catch info hidden")
end

-- The second set's fight: the greater lycanthropes stand round Kestrel and
-- the first is sent to howl beside him; of the ghouls the first falls and
-- the second is hurt below its dinner threshold.
local function packStep(behaviours)
    showCatchInfo()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    local k = kestrel.Pos
    local lycans = {}
    for _, name in ipairs(init.arena.fighters) do
        if init.arena.kinds[name] == "LycanthropeGreater" then
            lycans[#lycans + 1] = name
        end
    end
    for i, name in ipairs(lycans) do
        local a = 2 * math.pi * (i - 1) / #lycans
        Game.GetEntity(name).Pos = V3D(k.x + 700 * math.sin(a), k.y + 100, k.z + 700 * math.cos(a))
    end
    if #lycans > 0 then
        Game.AddScheduledFunc(Game.GetTime() + 1, "arenahowl", "init.ArenaHowl", lycans[1])
    end
    for _, b in ipairs(behaviours) do
        if b == "Ghoul" then
            Game.AddScheduledFunc(Game.GetTime() + 2, "arenaghouls", "init.ArenaGhoulsFall")
            break
        end
    end
    if Game.GetEntity("TrollBig01") ~= nil and Game.GetEntity("TrollSmall01") ~= nil then
        Game.AddScheduledFunc(Game.GetTime() + TROLL_WAY_EVERY, "arenatrollway", "init.ArenaTrollInTheWay")
    end
end

-- The big troll's blows knock aside small trolls in its way, but on the
-- arena's open ground the small ones keep off, throwing from afar: every few
-- seconds, while the big one strikes at Kestrel and none has been knocked
-- aside yet, a small one is caught between them.
function init.ArenaTrollInTheWay()
    local big, kestrel = Game.GetEntity("TrollBig01"), Game.GetEntity("Kestrel")
    if init.arena.over or big == nil or kestrel == nil or big.Life <= 0 then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + TROLL_WAY_EVERY, "arenatrollway", "init.ArenaTrollInTheWay")
    local small = {}
    for _, name in ipairs({ "TrollSmall01", "TrollSmall02" }) do
        local e = Game.GetEntity(name)
        if e ~= nil and e.Life > 0 then
            local action = e.oActCtrl ~= nil and e.oActCtrl.Action or ""
            if string.find(action, "HitTrollBig", 1, true) == 1 then
                init.arena.trollPushed = true
            end
            small[#small + 1] = e
        end
    end
    local action = big.oActCtrl ~= nil and big.oActCtrl.Action or ""
    if init.arena.trollPushed or #small == 0 or string.find(action, "Attack", 1, true) == nil then
        return
    end
    local b, k = big.Pos, kestrel.Pos
    local dx, dz = k.x - b.x, k.z - b.z
    local d = math.max(1, math.sqrt(dx * dx + dz * dz))
    small[1].Pos = V3D(b.x + dx / d * TROLL_WAY_AHEAD, small[1].Pos.y, b.z + dz / d * TROLL_WAY_AHEAD)
    print(string.format("Arena: %s is caught in TrollBig01's way", small[1].Name))
end

function init.ArenaHowl(name)
    local e = Game.GetEntity(name)
    local kestrel = Game.GetEntity("Kestrel")
    if e == nil or e.oAI == nil or kestrel == nil or e.Life <= 0 then
        return
    end
    local p = e.Pos
    print("Arena: " .. name .. " goes to howl")
    local ai = e.oAI
    pcall(function() ai:GoAndAction(p.x + 200, p.y, p.z, 0, 0, 0, "Howl", 0) end)
end

-- The pack feeds at its hungerpoints first: the fall waits until every
-- ghoul eats there, standing (or GHOUL_FEED_WAIT seconds have passed).
local GHOUL_FEED_WAIT = 8

function init.ArenaGhoulsFall()
    local ghouls = {}
    local feeding = true
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "Ghoul" and e ~= nil and e.Life > 0 then
            ghouls[#ghouls + 1] = e
            feeding = feeding and e.oActCtrl ~= nil and e.oActCtrl.Action == "EatCorpse0"
        end
    end
    if #ghouls < 2 or init.arena.over then
        return
    end
    if not feeding and Game.GetTime() - init.arena.start < GHOUL_FEED_WAIT then
        Game.AddScheduledFunc(Game.GetTime() + 0.2, "arenaghouls", "init.ArenaGhoulsFall")
        return
    end
    local ai = ghouls[1].oAI
    pcall(function() ai:ForceAllGhoulsToAttack() end)
    print("Arena: " .. ghouls[1].Name .. " falls, " .. ghouls[2].Name .. " is hurt")
    ghouls[2].Life = 150
    ghouls[1].Life = 0
end

init.arena.fighterAt = function(behaviour, index)
    return dummyAt(string.format("DM_Fighter%02d", index)) or dummyAt("DM_Fighter01")
end
init.arena.beforeFighters = function(behaviours)
    placePool()
    placePackSpots(behaviours)
end
init.arena.afterFighters = packStep

-- The arena's start, before the shared scene is built.
function Level.main()
    print("Arena: level " .. Game.GetLevelPath() .. " running")
end

-- Kestrel stands at the start facing the fighters' ground.
function Level.KestrelArrives(kestrel)
    init.ArenaKestrelArrives(kestrel, "DM_Start", "DM_Fighter01")
    print("Player: Kestrel in the arena")
end

-- After the shared libraries: the trolls' smart objects, then the arena's
-- navigation graphs built or read with them in place.
function Level.Ready()
    placeTrollObjects()
    Game.PreloadLibrary("Levels/Arena/Scripts/Graphs.lua", "ArenaGraphs", true)
end
