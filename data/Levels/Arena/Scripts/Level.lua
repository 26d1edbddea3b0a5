-- The arena's timeline: loaded by the level start module (Scripts/init.lua)
-- when the arena starts. Kestrel stands at "DM_Start" as the player; the
-- fighters named by the save variable "ArenaFight" (behaviour names,
-- comma-separated) stand before him at "DM_Fighter01" on, each with the AI
-- of its kind, and fight him for 30 s of world time while he strikes them
-- now and then. The start line hands the variable over through InitLuaLine
-- (a level load deletes every save variable), which runs after this
-- module's main: it is read at the fight's first step.
--
-- The log: "Arena: <fighter> plays <action>" on each change of its channel-0
-- action, "Arena: <entity> life <n>" on each hit, and "Arena hook: <Library.
-- Function>(<arguments>)" from the hook modules the fighters' AI calls.
local FIGHT_VAR = "ArenaFight"
local DEFAULT_FIGHT = "WargGreat,SwordMaster"
local FIGHT_SECONDS = 30
local BLOW_EVERY = 1.5
local MAX_WAIT = 5
local BLOW_DAMAGE = 25
-- The crystal's blow is lighter: it drives a fighter crazy rather than down.
local CRYSTAL_DAMAGE = 10

init.arena = { fighters = {}, kinds = {}, last = {}, life = {}, crystal = {}, attacked = {}, blown = {}, next = 1,
               over = false }

Game.PreloadLibrary("Levels/Arena/Scripts/Fighters.lua", "ArenaFighters", true)

-- Hook modules that record their calls; the enemy level keeps its effect.
local function recordCall(module, fn, ...)
    local args = {}
    for i = 1, select("#", ...) do
        args[#args + 1] = tostring((select(i, ...)))
    end
    print(string.format("Arena hook: %s.%s(%s)", module, fn, table.concat(args, ", ")))
end

local function recordHooks(module, names)
    _G[module] = _G[module] or {}
    for _, fn in ipairs(names) do
        _G[module][fn] = function(...)
            recordCall(module, fn, ...)
        end
    end
end

for behaviour, kind in pairs(ArenaFighters.KINDS) do
    recordHooks(behaviour, kind.hooks)
end
recordHooks("WeaponsAttacks", { "BlindEntityByBlock" })
-- The damage effects are shown, not studied: they run quietly.
FXDamage = FXDamage or {}
for _, fn in ipairs({ "OnDamage", "StartCrazyFX", "StopCrazyFX" }) do
    FXDamage[fn] = function() end
end
AIEnemy = AIEnemy or {}
function AIEnemy.ObtainEnemyLevelFor(name)
    recordCall("AIEnemy", "ObtainEnemyLevelFor", name)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil then
        pcall(function() e.oAI:SetEnemyLevel(2) end)
    end
end

-- The AI script methods the fighters' frame events call.
for _, method in ipairs({ "OnCharge", "OnAfterCharge", "OnAfterSpecialAttack", "OnAfterGroundAttack",
                          "OnAfterAttack", "OnCrazyEnd" }) do
    init["Arena" .. method] = function(name)
        local e = Game.GetEntity(name)
        if e ~= nil and e.oAI ~= nil then
            local ai = e.oAI
            pcall(function() ai[method](ai) end)
        end
    end
end

-- The second set's frame events: the ghoul's vomit and meals, the gremlin's
-- rocks and the greater lycanthrope's shout.
for _, method in ipairs({ "OnAfterVomit", "OnSmartObjectPicked", "CancelSmartObjectPick", "OnAfterThrowRock",
                          "OnDeleteRock", "DoShout", "OnAppear", "OnAfterWave", "OnInvokeZombies",
                          "OnInvokeReapers", "OnAfterAttackWeb" }) do
    init["Arena" .. method] = function(name)
        local e = Game.GetEntity(name)
        if e ~= nil and e.oAI ~= nil then
            local ai = e.oAI
            pcall(function() ai[method](ai) end)
        end
    end
end

-- Each change of a fighter's channel-0 action, from its actions' first
-- frame events and from the watch.
function init.ArenaPlays(name)
    local e = Game.GetEntity(name)
    if e == nil or e.oActCtrl == nil or init.arena.kinds[name] == nil or init.arena.over then
        return
    end
    local action = e.oActCtrl.Action or ""
    if action ~= "" and init.arena.last[name] ~= action then
        init.arena.last[name] = action
        print("Arena: " .. name .. " plays " .. action)
        if init.arena.kinds[name] == "Witch" then
            ArenaWitch.Watch(action)
        end
        if string.find(action, "Attack") ~= nil or action == "BlockBreaker" then
            init.arena.attacked[name] = true
        end
    end
end

function init.ArenaHurt(name, attacker, damage)
    local e = Game.GetEntity(name)
    if e ~= nil then
        init.arena.life[name] = e.Life
        print(string.format("Arena: %s life %d", name, e.Life))
    end
end

function init.ArenaDied(name, attacker)
    print("Arena: " .. name .. " dies")
    if init.arena.kinds[name] == "Ghoul" then
        init.ArenaGhoulCorpse(name)
    end
end

local function dummyAt(name)
    Game.StartDummySearch(name)
    local _, at = Game.NextDummySearch()
    return at
end

local function split(list)
    local names = {}
    for name in string.gmatch(list or "", "[^,]+") do
        name = name:match("^%s*(.-)%s*$")
        if name ~= "" then
            names[#names + 1] = name
        end
    end
    return names
end

-- The player's class: his figure standing, walking and running.
local function loadKestrelClass()
    if Act.GetClass("Kestrel") ~= nil then
        return
    end
    local cls = Act.CreateClass("Kestrel")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Kestrel/"
    Act.SetCls("ModelFilePath", path .. "Kestrel.m3d")
    Act.SetCls("Life", 1000)
    for _, a in ipairs({ { "Relax", "Relax" }, { "Walk", "Walk" }, { "Run", "Run" }, { "Fall", "Relax" },
                         { "FallInit", "Relax" }, { "FallEnd", "Relax" }, { "Punch", "Relax" } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. a[2] .. ".M3D")
        Act.SetAct("UseUserControl", 1)
    end
    for _, a in ipairs({ { "Walk", 200 }, { "Run", 500 } }) do
        Act.GetAction(a[1])
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        cls:GetAct(a[1]).InitVel = V3D(0, 0, -a[2])
        cls:GetAct(a[1]).EndVel = V3D(0, 0, -a[2])
    end
    Act.GetAction("Relax")
    Act.SetAct("isLoop", 1)
    Act.SetCls("CamNearDist", 500)
    Act.SetCls("CamDist", 500)
    Act.SetCls("CamFarDist", 500)
    Act.SetCls("DefAction", "Relax")
    cls.bShowLifeBar = true
end
init.LoadKestrelClass = loadKestrelClass

-- The tuning values every fighter reads, and its kind's own.
local function setUpKind(behaviour, kind)
    for name, value in pairs(ArenaFighters.ALL_ENEMIES) do
        AISpec.SetBehavParamValue("AllEnemies", name, value, 0, 1000)
    end
    AISpec.CreateAIBehavSpec(behaviour)
    for name, value in pairs(kind.tuning) do
        AISpec.SetBehavParamValue(behaviour, name, value, 0, 1000)
    end
    local p = kind.attack
    AISpec.SetupEnemy(behaviour, p[1], p[2], p[3], p[4], p[5])
end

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
    if ghouls then
        placeSpot("ArenaHunger01", "hungerpoint", "Ghoul", "EatCorpse0", V3D(at.x - 300, at.y, at.z))
        placeSpot("ArenaHunger02", "hungerpoint", "Ghoul", "EatCorpse0", V3D(at.x + 300, at.y, at.z))
    end
    if gremlins then
        placeSpot("ArenaGremlinRock01", "rock", "Gremlin", "PickRock", V3D(at.x + 700, at.y, at.z))
        placeSpot("ArenaGremlinRock02", "rock", "Gremlin", "PickRock", V3D(at.x - 700, at.y, at.z))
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

-- The second set's fight: the greater lycanthropes stand round Kestrel and
-- the first is sent to howl beside him; of the ghouls the first falls and
-- the second is hurt below its dinner threshold.
local function packStep(behaviours)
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

function init.ArenaGhoulsFall()
    local ghouls = {}
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "Ghoul" and e ~= nil and e.Life > 0 then
            ghouls[#ghouls + 1] = e
        end
    end
    if #ghouls < 2 or init.arena.over then
        return
    end
    local ai = ghouls[1].oAI
    pcall(function() ai:ForceAllGhoulsToAttack() end)
    print("Arena: " .. ghouls[1].Name .. " falls, " .. ghouls[2].Name .. " is hurt")
    ghouls[2].Life = 150
    ghouls[1].Life = 0
end

local function placeFighter(behaviour, index, count)
    local kind = ArenaFighters.KINDS[behaviour]
    if kind == nil then
        print("Arena: no fighter of kind " .. behaviour)
        return
    end
    local name = kind.name or string.format("%s%02d", behaviour, count)
    -- a kind may enter at its own dummy (the gremlin on the ledge)
    local at = (kind.dummy ~= nil and dummyAt(kind.dummy)) or dummyAt(string.format("DM_Fighter%02d", index)) or
                   dummyAt("DM_Fighter01")
    if at == nil then
        print("Arena: the level has no DM_Fighter dummy")
        return
    end
    if kind.place ~= nil then
        -- a kind whose own module makes it
        init.arena.kinds[name] = behaviour
        local e = _G[kind.libraries[1][2]][kind.place](at)
        init.arena.fighters[#init.arena.fighters + 1] = name
        init.arena.life[name] = e.Life
        print(string.format("Arena: %s (%s) enters, life %d", name, kind.class, e.Life))
        return
    end
    local e = Game.CreateEntity(name, "WalkChar", V3D(at.x, at.y + 150, at.z))
    e.ActCtrl = kind.class
    e.VRadius = kind.radius
    e.OnDamage = "init.ArenaHurt"
    e.OnDeath = "init.ArenaDied"
    e.EntityList = "Arena"
    init.arena.kinds[name] = behaviour
    if AISpec.CreateAI(name, 1, behaviour) == nil then
        print("Arena: " .. name .. " has no AI of its kind")
    else
        e.oAI.MaxVelRot = 3
        if kind.checkCharge then
            e.oAI.bCheckChargeEnabled = true
        end
        AITeamList.InsertMember("Arena", "ENEMIES", name)
    end
    init.arena.fighters[#init.arena.fighters + 1] = name
    init.arena.life[name] = e.Life
    print(string.format("Arena: %s (%s) enters, life %d", name, kind.class, e.Life))
end

-- The fight's first step: the fighters the save variable names.
function init.ArenaFirstStep()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    local list = Game.GetSaveVar(FIGHT_VAR) or DEFAULT_FIGHT
    local behaviours = split(list)
    print("Arena: fight " .. table.concat(behaviours, ", "))
    -- the crystal's crazy state waits for the ride tutorial
    Game.Set("RideTutorialPassed", 4)
    Game.CreateEntityList("Arena")
    -- kinds whose classes their own module builds
    local loaded = {}
    for _, behaviour in ipairs(behaviours) do
        local kind = ArenaFighters.KINDS[behaviour]
        for _, lib in ipairs(kind ~= nil and kind.libraries or {}) do
            if not loaded[lib[2]] then
                loaded[lib[2]] = true
                Game.PreloadLibrary(lib[1], lib[2], true)
            end
        end
    end
    local built = ArenaFighters.BuildClasses(behaviours)
    if loaded.ArenaWitch then
        for _, name in ipairs(ArenaWitch.BuildClasses()) do
            built[#built + 1] = name
        end
    end
    for _, behaviour in ipairs(behaviours) do
        local kind = ArenaFighters.KINDS[behaviour]
        if kind ~= nil and kind.build ~= nil and Act.GetClass(kind.class) == nil and
            Fighters[kind.build]() ~= nil then
            built[#built + 1] = kind.class
        end
    end
    if #built > 0 then
        print("Arena: classes " .. table.concat(built, ", "))
    end
    local kinds = {}
    for _, behaviour in ipairs(behaviours) do
        kinds[#kinds + 1] = behaviour
    end
    -- the witch's children hatch during the fight
    if loaded.ArenaWitch then
        kinds[#kinds + 1] = "WitchChild"
    end
    for _, behaviour in ipairs(kinds) do
        local kind = ArenaFighters.KINDS[behaviour]
        if kind ~= nil then
            setUpKind(behaviour, kind)
        end
    end
    AISpec.CreateAI("Kestrel", 0, "Kestrel")
    placePool()
    placePackSpots(behaviours)
    local counts = {}
    for i, behaviour in ipairs(behaviours) do
        counts[behaviour] = (counts[behaviour] or 0) + 1
        placeFighter(behaviour, i, counts[behaviour])
    end
    packStep(behaviours)
    AISpec.RestoreAllAttackers()
    init.arena.start = Game.GetTime()
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "arenawatch", "init.ArenaWatch")
    Game.AddScheduledFunc(Game.GetTime() + BLOW_EVERY, "arenastrike", "init.ArenaStrike")
end

local function standing()
    local names = {}
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if e ~= nil and e.Life > 0 then
            names[#names + 1] = name
        end
    end
    return names
end

function init.ArenaWatch()
    if init.arena.over then
        return
    end
    for _, name in ipairs(init.arena.fighters) do
        init.ArenaPlays(name)
        -- life its AI gave back (the crazy state's floor) shows as well
        local e = Game.GetEntity(name)
        if e ~= nil and e.Life ~= init.arena.life[name] then
            init.ArenaHurt(name)
        end
    end
    local left = standing()
    if #left == 0 or Game.GetTime() - init.arena.start >= FIGHT_SECONDS then
        init.arena.over = true
        AISpec.StopAllAttackers()
        print(string.format("Arena: fight over after %.0f s, standing: %s", Game.GetTime() - init.arena.start,
                            #left > 0 and table.concat(left, ", ") or "none"))
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "arenawatch", "init.ArenaWatch")
end

-- A kind may name actions during which it is spared (the spider's spit, so
-- that each spit it starts throws its web ball).
local function spared(name)
    local kind = ArenaFighters.KINDS[init.arena.kinds[name] or ""]
    local e = Game.GetEntity(name)
    local action = e ~= nil and e.oActCtrl ~= nil and e.oActCtrl.Action or ""
    for _, a in ipairs(kind ~= nil and kind.spared or {}) do
        if a == action then
            return true
        end
    end
    return false
end

-- Kestrel's blows, one fighter after another: a fighter is struck once it
-- has attacked since its last blow (or after MAX_WAIT seconds), never
-- sooner than BLOW_EVERY after the blow before. Each blow is announced to
-- its defence as his attacks' pre-hits are, then lands through his hit
-- record. The first blow that finds a fighter below its crazy threshold is
-- the crystal's.
local function ready(name, now)
    local last = init.arena.blown[name] or init.arena.start
    return (init.arena.attacked[name] or now - last >= MAX_WAIT) and not spared(name)
end

function init.ArenaStrike()
    if init.arena.over then
        return
    end
    local left = standing()
    local kestrel = Game.GetEntity("Kestrel")
    if #left == 0 or kestrel == nil then
        return
    end
    local now = Game.GetTime()
    local name = nil
    for i = 0, #left - 1 do
        local candidate = left[(init.arena.next - 1 + i) % #left + 1]
        if ready(candidate, now) then
            name = candidate
            init.arena.next = init.arena.next + i + 1
            break
        end
    end
    if name == nil then
        Game.AddScheduledFunc(now + 0.2, "arenastrike", "init.ArenaStrike")
        return
    end
    init.arena.attacked[name] = false
    init.arena.blown[name] = now
    local at = Game.GetEntity(name).Pos
    Act.GetClass("Kestrel")
    Act.SetCls("OnPreHit", "!PreHit")
    kestrel:CallPreHit("Kestrel", name, 0.3, at.x, at.y, at.z, 0, 0, 0, 1, 1, 1, 1, 0)
    Act.SetCls("OnPreHit", "")
    Game.AddScheduledFunc(now + 0.3, "arenablow", "init.ArenaBlow", name)
    Game.AddScheduledFunc(now + BLOW_EVERY, "arenastrike", "init.ArenaStrike")
end

local function crazyThreshold(name)
    local behaviour = init.arena.kinds[name]
    local kind = ArenaFighters.KINDS[behaviour]
    local class = ArenaFighters.CLASSES[kind.class]
    local percent = kind.tuning.CrazyThresholdPercent or ArenaFighters.ALL_ENEMIES.CrazyThresholdPercent
    return percent * 0.01 * (kind.life or class.life)
end

function init.ArenaBlow(name)
    local target = Game.GetEntity(name)
    if target == nil or target.Life <= 0 or init.arena.over then
        return
    end
    if spared(name) then
        print("Arena: Kestrel's blow misses " .. name)
        return
    end
    local crystal = not init.arena.crystal[name] and target.Life < crazyThreshold(name)
    local hit = target.oWeapHit
    hit.Attacker = "Kestrel"
    hit.Type = crystal and "Crystal" or "Fists"
    if crystal then
        init.arena.crystal[name] = true
        print("Arena: Kestrel strikes " .. name .. " with the crystal")
    else
        print("Arena: Kestrel strikes " .. name)
    end
    local kind = ArenaFighters.KINDS[init.arena.kinds[name]]
    target.Life = target.Life - (crystal and CRYSTAL_DAMAGE or kind.blow or BLOW_DAMAGE)
end

-- The arena's start, before the shared scene is built.
function Level.main()
    print("Arena: level " .. Game.GetLevelPath() .. " running")
end

-- Kestrel stands at the start facing the fighters' ground; the fight's
-- first step follows.
function Level.KestrelArrives(kestrel)
    loadKestrelClass()
    kestrel.ActCtrl = "Kestrel"
    kestrel.OnDamage = "init.ArenaHurt"
    local start, ahead = dummyAt("DM_Start"), dummyAt("DM_Fighter01")
    if start ~= nil then
        kestrel.Pos = V3D(start.x, start.y + kestrel.FloorDist + 50, start.z)
        if ahead ~= nil then
            local yaw = math.deg((math.atan2 or math.atan)(-(ahead.x - start.x), -(ahead.z - start.z)))
            kestrel.Ang = V3D(0, yaw, 0)
            kestrel.ViewAng = V3D(0, yaw, 0)
        end
    end
    kestrel.UsrControl = 0
    Input.SetActionSet("Walk")
    print("Player: Kestrel in the arena")
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "arenafirst", "init.ArenaFirstStep")
end

-- After the shared libraries: the trolls' smart objects, then the arena's
-- navigation graphs built or read with them in place.
function Level.Ready()
    placeTrollObjects()
    Game.PreloadLibrary("Levels/Arena/Scripts/Graphs.lua", "ArenaGraphs", true)
end
