-- The fight both the arena and the boss halls run: the fighters named by the
-- save variable "ArenaFight" (behaviour names, comma-separated) stand where
-- the level puts them, each with the AI of its kind, and fight Kestrel for
-- 30 s of world time while he strikes them now and then. The start line
-- hands the variable over through InitLuaLine (a level load deletes every
-- save variable), which runs after the level module's main: it is read at
-- the fight's first step.
--
-- The log: "Arena: <fighter> plays <action>" on each change of its channel-0
-- action, "Arena: <entity> life <n>" on each hit, and "Arena hook: <Library.
-- Function>(<arguments>)" from the hook modules the fighters' AI calls.
local FIGHT_VAR = "ArenaFight"
local FIGHT_SECONDS = 30
local BLOW_EVERY = 1.5
local MAX_WAIT = 5
local BLOW_DAMAGE = 25
-- The crystal's blow is lighter: it drives a fighter crazy rather than down.
local CRYSTAL_DAMAGE = 10

-- A level sets its default fight, where each fighter stands
-- (fighterAt(behaviour, index, count)) and what it adds before and after the
-- fighters come (beforeFighters, afterFighters, each given the behaviours).
init.arena = { fighters = {}, kinds = {}, last = {}, life = {}, crystal = {}, attacked = {}, blown = {}, next = 1,
               over = false, defaultFight = "WargGreat,SwordMaster" }

Game.PreloadLibrary("Levels/Arena/Scripts/Fighters.lua", "ArenaFighters", true)

-- An argument as the log shows it: an object by its name.
local function text(v)
    if type(v) == "string" or type(v) == "number" or type(v) == "boolean" then
        return tostring(v)
    end
    local ok, name = pcall(function() return v.Name end)
    return (ok and type(name) == "string") and name or type(v)
end

-- Hook modules that record their calls; the enemy level keeps its effect.
local function recordCall(module, fn, ...)
    local args = {}
    for i = 1, select("#", ...) do
        args[#args + 1] = text((select(i, ...)))
    end
    print(string.format("Arena hook: %s.%s(%s)", module, fn, table.concat(args, ", ")))
end

init.ArenaRecordCall = recordCall
init.ArenaText = text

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
-- The bosses set their dark fairies' values here; the fight has none.
function AIEnemy.SetupDarkFairyValues(name)
    recordCall("AIEnemy", "SetupDarkFairyValues", name)
end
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
    -- a kind that leaves remains places them ("init.Arena<kind>Corpse")
    local corpse = init["Arena" .. (init.arena.kinds[name] or "") .. "Corpse"]
    if corpse ~= nil then
        corpse(name)
    end
end

local function dummyAt(name)
    Game.StartDummySearch(name)
    local _, at = Game.NextDummySearch()
    return at
end
init.ArenaDummyAt = dummyAt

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
    -- one slot: his fists
    Act.SetCls("WeaponSlots", 1)
    cls.bShowLifeBar = true
end
init.LoadKestrelClass = loadKestrelClass

-- Kestrel's fists, the weapon type his blows land through: a level that
-- made no weapon types gets this one alone.
local function fistsWeapon()
    for i = 0, 63 do
        local weapon = Game.GetWeapon(i)
        if weapon == nil then
            break
        end
        if weapon.Name == "Fists" then
            return i, weapon
        end
    end
    if Game.GetWeapon(0) ~= nil then
        return nil
    end
    Game.NumWeapons(1)
    local fists = Game.GetWeapon(0)
    if fists == nil then
        return nil
    end
    fists.Name = "Fists"
    fists.AmmoLoad = 0
    return 0, fists
end

local function armKestrel(kestrel)
    local index, fists = fistsWeapon()
    local weapons = kestrel.oWeapCtrl
    if index == nil or weapons == nil then
        print("Arena: Kestrel has no fists")
        return
    end
    fists.OnMeleeHit = "init.ArenaFistsHit"
    weapons.Slot00Id = index
end
init.ArenaArmKestrel = armKestrel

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
init.ArenaSetUpKind = setUpKind

-- The fists' trace meets a character at its class's selection box: a class
-- without one gets a body of the kind's radius about the fighter's middle
-- (given at each blow: a fighter may change its class in the fight).
local function giveSelectionBox(e, kind)
    pcall(function()
        local cls = e.oActCtrl.oActClass
        local box = cls.SelectionBox
        if box.x > 0 and box.y > 0 and box.z > 0 then
            return
        end
        local r = math.max(kind.radius or e.VRadius or 0, 40)
        cls.SelectionBox = V3D(r, math.max(r, 90), r)
    end)
end

local function placeFighter(behaviour, index, count)
    local kind = ArenaFighters.KINDS[behaviour]
    if kind == nil then
        print("Arena: no fighter of kind " .. behaviour)
        return
    end
    local name = kind.name or string.format("%s%02d", behaviour, count)
    -- a kind may enter at its own dummy (the gremlin on the ledge)
    local at = (kind.dummy ~= nil and dummyAt(kind.dummy)) or init.arena.fighterAt(behaviour, index, count)
    if at == nil then
        print("Arena: the level has no place for " .. name)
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
    local list = Game.GetSaveVar(FIGHT_VAR) or init.arena.defaultFight
    local behaviours = split(list)
    -- a kind that fights beside allies brings those the list leaves out
    local named = {}
    for _, behaviour in ipairs(behaviours) do
        named[behaviour] = true
    end
    for _, behaviour in ipairs(split(list)) do
        local kind = ArenaFighters.KINDS[behaviour]
        for _, ally in ipairs(kind ~= nil and kind.allies or {}) do
            if not named[ally] then
                behaviours[#behaviours + 1] = ally
            end
        end
    end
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
    if init.arena.beforeFighters ~= nil then
        init.arena.beforeFighters(behaviours)
    end
    local counts = {}
    for i, behaviour in ipairs(behaviours) do
        counts[behaviour] = (counts[behaviour] or 0) + 1
        placeFighter(behaviour, i, counts[behaviour])
    end
    if init.arena.afterFighters ~= nil then
        init.arena.afterFighters(behaviours)
    end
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

-- The yaw from Kestrel to a point, as his view counts it.
local function yawTo(k, p)
    return math.deg((math.atan2 or math.atan)(-(p.x - k.x), -(p.z - k.z)))
end

-- The follow camera on view 0 stands behind Kestrel along his view: each
-- watch step turns it, part of the way, to the standing fighter nearest
-- him (its added turn), so the picture holds him and the fight while his
-- own view stays his. It looks past his shoulder (FACE_ASIDE degrees off
-- the line to the fighter), where he would hide a fighter behind him.
local FACE_SHARE = 0.5
local FACE_ASIDE = 20

local function faceTheFight()
    local kestrel = Game.GetEntity("Kestrel")
    local cam = Game.GetEntity(Game.GetCam(0) or "")
    if kestrel == nil or cam == nil then
        return
    end
    local k = kestrel.Pos
    local nearest, least = nil, math.huge
    for _, name in ipairs(standing()) do
        local p = Game.GetEntity(name).Pos
        local d = (p.x - k.x) ^ 2 + (p.z - k.z) ^ 2
        if d < least then
            nearest, least = p, d
        end
    end
    if nearest == nil then
        return
    end
    pcall(function()
        local want = (yawTo(k, nearest) + FACE_ASIDE - kestrel.ViewAng.y + 180) % 360 - 180
        local turn = (want - cam.AddTurn + 180) % 360 - 180
        cam.AddTurn = cam.AddTurn + turn * FACE_SHARE
    end)
end

function init.ArenaWatch()
    if init.arena.over then
        return
    end
    faceTheFight()
    for _, name in ipairs(init.arena.fighters) do
        init.ArenaPlays(name)
        -- life its AI gave back (the crazy state's floor) shows as well
        local e = Game.GetEntity(name)
        if e ~= nil and e.Life ~= init.arena.life[name] then
            init.ArenaHurt(name)
        end
    end
    local left = standing()
    if #left == 0 or Game.GetTime() - init.arena.start >= (init.arena.fightSeconds or FIGHT_SECONDS) then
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
-- has attacked since its last blow (or after MAX_WAIT seconds) and is in his
-- reach, never
-- sooner than BLOW_EVERY after the blow before. Each blow is announced to
-- its defence as his attacks' pre-hits are, then lands through his fists.
-- The first blow that finds a fighter below its crazy threshold is the
-- crystal's.
-- A level may give his blows a reach (init.arena.reach): a fighter farther
-- off is not struck until it comes that near, as a player's punch would not.
local function withinReach(name)
    local reach = init.arena.reach
    local e, kestrel = Game.GetEntity(name), Game.GetEntity("Kestrel")
    if reach == nil or e == nil or kestrel == nil then
        return true
    end
    local dx, dz = e.Pos.x - kestrel.Pos.x, e.Pos.z - kestrel.Pos.z
    return dx * dx + dz * dz <= reach * reach
end

local function ready(name, now)
    local last = init.arena.blown[name] or init.arena.start
    -- a level may keep a fighter out of his blows for a while (init.arena.spare)
    local kept = init.arena.spare ~= nil and init.arena.spare(name)
    return (init.arena.attacked[name] or now - last >= MAX_WAIT) and not spared(name) and not kept and
        withinReach(name)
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

-- Kestrel's footwork against a fighter that acts only at some distance from
-- him: when he stands nearer than near or farther than far from the living
-- fighter, he is set down at distance to from it, on his side of it. True
-- when he moved.
function init.ArenaKestrelKeepsDistance(name, near, far, to)
    local fighter, kestrel = Game.GetEntity(name), Game.GetEntity("Kestrel")
    if fighter == nil or kestrel == nil or fighter.Life <= 0 then
        return false
    end
    local f, k = fighter.Pos, kestrel.Pos
    local dx, dz = k.x - f.x, k.z - f.z
    local d = math.sqrt(dx * dx + dz * dz)
    if d >= near and d <= far then
        return false
    end
    if d < 1 then
        dx, dz, d = 0, 1, 1
    end
    kestrel.Pos = V3D(f.x + dx / d * to, k.y, f.z + dz / d * to)
    return true
end

-- His view onto a fighter's middle, pitch and yaw: the fists' trace runs
-- along it.
local function aimAt(kestrel, target)
    local k, t = kestrel.Pos, target.Pos
    local dx, dy, dz = t.x - k.x, t.y - k.y, t.z - k.z
    local pitch = math.deg((math.atan2 or math.atan)(dy, math.sqrt(dx * dx + dz * dz)))
    kestrel.ViewAng = V3D(pitch, yawTo(k, t), 0)
end

-- The blow lands through his weapon controller, as a player's punch does:
-- its trace along his view finds the fighter and the fists' hit handler
-- (init.ArenaFistsHit) deals the blow. A trace that the yard stops, or
-- that finds no body there, misses. A given amount is a blow a scene needs:
-- it deals that much, never the crystal's. True when it landed.
local function strike(name, amount)
    local target = Game.GetEntity(name)
    local kestrel = Game.GetEntity("Kestrel")
    if target == nil or target.Life <= 0 or init.arena.over or kestrel == nil or spared(name) then
        return false
    end
    local weapons = kestrel.oWeapCtrl
    init.arena.landed = nil
    if weapons ~= nil then
        giveSelectionBox(target, ArenaFighters.KINDS[init.arena.kinds[name]] or {})
        aimAt(kestrel, target)
        -- The blow is his at this fighter: the other fighters, standing or
        -- fallen, are out of the trace's way (the fights keep the order of
        -- their blows); the yard and the fighter's body still decide.
        local aside = {}
        for _, other in ipairs(init.arena.fighters) do
            local e = Game.GetEntity(other)
            if other ~= name and e ~= nil and not e.bIgnoreCollision then
                e.bIgnoreCollision = true
                aside[#aside + 1] = e
            end
        end
        init.arena.amount = amount
        weapons:CheckMeleeTarget(0, 1)
        init.arena.amount = nil
        for _, e in ipairs(aside) do
            e.bIgnoreCollision = false
        end
    end
    return init.arena.landed == name
end

function init.ArenaBlow(name)
    local target = Game.GetEntity(name)
    if target == nil or target.Life <= 0 or init.arena.over or Game.GetEntity("Kestrel") == nil then
        return
    end
    if spared(name) then
        print("Arena: Kestrel's blow misses " .. name)
        return
    end
    if not strike(name) then
        print("Arena: Kestrel's blow misses " .. name)
        -- his next blow goes to it again, once
        if init.arena.missed ~= name then
            init.arena.missed = name
            for i, other in ipairs(standing()) do
                if other == name then
                    init.arena.next = i
                    init.arena.attacked[name] = true
                end
            end
            return
        end
    end
    init.arena.missed = nil
end

-- A scene's blow that takes a fighter below percent of its kind's full life
-- (by margin more), as the fight's own blows land; one that misses is tried
-- again until it lands. then(name) follows a blow that landed.
local SCENE_RETRY = 0.3
local SCENE_MARGIN = 50

function init.ArenaBlowBelow(name, percent, margin, thenCall)
    local e = Game.GetEntity(name)
    if e == nil or e.Life <= 0 or init.arena.over then
        return
    end
    local kind = ArenaFighters.KINDS[init.arena.kinds[name] or ""] or {}
    local class = ArenaFighters.CLASSES[kind.class or ""] or {}
    -- a level that builds its own class for a kind (the village's great
    -- warg) gives the fighter that class's life, not the roster's
    local ok, own = pcall(function() return e.oActCtrl.oActClass.Life end)
    own = ok and type(own) == "number" and own > 0 and own or nil
    local full = kind.life or own or class.life or e.Life
    local amount = e.Life - (math.floor(full * percent * 0.01) - (margin or SCENE_MARGIN))
    if amount <= 0 then
        return
    end
    if not strike(name, amount) then
        print("Arena: Kestrel's blow misses " .. name)
        Game.AddScheduledFunc(Game.GetTime() + SCENE_RETRY, "arenasceneblow" .. name, "init.ArenaBlowBelow", name,
                              percent, margin or SCENE_MARGIN, thenCall or "")
        return
    end
    local follow = thenCall ~= nil and thenCall ~= "" and init[thenCall] or nil
    if follow ~= nil then
        follow(name)
    end
end

-- What a blow does to the fighter it reaches: the hit record filled, then
-- the crystal's crazy blow, a guard that takes it or the life it costs.
local function land(target)
    local name = target.Name
    local scene = init.arena.amount
    local crystal = scene == nil and not init.arena.crystal[name] and target.Life < crazyThreshold(name)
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
    local amount = scene or (crystal and CRYSTAL_DAMAGE) or kind.blow or BLOW_DAMAGE
    -- A kind that blocks (the armour behind its shield) takes a strong blow
    -- on its guard: its AI is told the blow's amount, its life is spared.
    if scene == nil and not crystal and kind.blocks ~= nil and kind.blocks(target) then
        hit.Reaction = 2
        print("Arena: " .. name .. " blocks Kestrel's blow")
        local ai = target.oAI
        pcall(function() ai:OnBlocked("Kestrel", amount) end)
        return
    end
    target.Life = target.Life - amount
end

-- The fists' hit handler: what the trace struck (kind 1 a found target, 2 a
-- walking character, 3 another living entity, 0 nothing hittable) and where.
function init.ArenaFistsHit(owner, kind, target, x, y, z)
    if kind == 0 then
        return 0
    end
    local name = target.Name
    if init.arena.kinds[name] == nil or target.Life <= 0 or init.arena.over then
        return 0
    end
    print("Melee: Kestrel strikes " .. name)
    init.arena.landed = name
    land(target)
    return 0
end

-- Kestrel stands at the start dummy facing the ahead dummy; the fight's
-- first step follows.
function init.ArenaKestrelArrives(kestrel, startDummy, aheadDummy)
    loadKestrelClass()
    kestrel.ActCtrl = "Kestrel"
    armKestrel(kestrel)
    kestrel.OnDamage = "init.ArenaHurt"
    local start, ahead = dummyAt(startDummy), dummyAt(aheadDummy)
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
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "arenafirst", "init.ArenaFirstStep")
end

function ArenaFight.main()
end

