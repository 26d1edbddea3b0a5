-- The witch's fight in the arena: "Witchie" flies round a pivot over the
-- courtyard with her crows, throws eggs that hatch into her children, and is
-- stunned at her landing once her first crazy state is over. Her classes are
-- the preload's flying classes with the frame events it saved; her hooks log
-- their calls as "Arena hook: Witch.<hook>(...)".
local WITCH = "Witchie"
local CROWS = "WitchCrows"
-- her flight circle's radius, and the seconds she circles before a prepared attack
local RADIUS = 1000
local PREPARE_SECONDS = 0.5
-- the recover scene's length
local RECOVER_SECONDS = 0.5
local SCREAM_SECONDS = 2
local children = 0
local recovering = false

local function log(module, fn, ...)
    local args = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        local ok, name = pcall(function() return v.Name end)
        args[#args + 1] = (type(v) ~= "string" and ok and type(name) == "string") and name or tostring(v)
    end
    print(string.format("Arena hook: %s.%s(%s)", module, fn, table.concat(args, ", ")))
end

local function callAI(name, method, ...)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil then
        local ai, args = e.oAI, { ... }
        local ok, err = pcall(function() ai[method](ai, (table.unpack or unpack)(args)) end)
        if not ok then
            print("Arena: " .. name .. " " .. method .. " failed: " .. tostring(err))
        end
    end
end

-- The preload's flying classes: it builds them in its own machine only, so
-- the arena loads its module without running it and builds them the same
-- way, then reads the frame events it saved beside the scripts.
local function buildFlyer(name)
    if Act.GetClass(name) ~= nil then
        return Act.GetClass(name)
    end
    if Preload == nil then
        -- a module loaded without its main gets no table of its own
        Preload = {}
        Game.PreloadLibrary("Scripts/Preload.lua", "Preload", false)
    end
    local cls = Preload ~= nil and Preload.BuildFlyerClass ~= nil and Preload.BuildFlyerClass(name) or nil
    if cls == nil then
        return nil
    end
    local stream = Game.GetSingleTable()
    stream.TargetFile = "Scripts/" .. name .. ".act"
    stream:Open()
    if stream.NextType == "begin" then
        cls:LoadPersistentEvents()
    end
    stream:Close()
    return cls
end

function ArenaWitch.BuildClasses()
    local made = {}
    for _, name in ipairs({ "Witch", "WitchChild" }) do
        if buildFlyer(name) ~= nil then
            made[#made + 1] = name
        end
    end
    return made
end

local function crowClass()
    if Act.GetClass("CrowB") ~= nil or Act.CreateClass("CrowB") == nil then
        return
    end
    local path = "Models/Chars/Crow/"
    Act.SetCls("ModelFilePath", path .. "Crow.M3D")
    Act.SetCls("Life", 10)
    Act.SetCls("FlyFallAccel", 0)
    -- as fast as their attack run steers them
    Act.SetCls("FlySpeed", 2500)
    for _, a in ipairs({ "FlyInit", "Fly", "FlyEnd", "Relax", "Fall" }) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. (a == "Fall" and "Fly" or a) .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        if a ~= "Relax" then
            Act.SetAct("CanFly", 1)
            Act.SetAct("UseFlyFall", 1)
        end
        if a == "Fly" or a == "Fall" then
            Act.SetAct("IsLoop", 1)
        end
    end
    Act.SetCls("DefAction", "Fly")
end

-- Witchie flies round a pivot over the fighters' ground, her crows behind
-- her. She starts on her circle: within 0.8 of its radius of the pivot she
-- takes no attack turn, and a launched attack holds her where she is.
function ArenaWitch.Place(at)
    local pivot = V3D(at.x, at.y + 600, at.z)
    local witch = Game.CreateEntity(WITCH, "WalkChar", V3D(pivot.x, pivot.y, pivot.z - RADIUS))
    witch.ActCtrl = "Witch"
    witch.OnDamage = "init.ArenaHurt"
    witch.OnDeath = "init.ArenaDied"
    if AISpec.CreateAI(WITCH, 1, "Witch") == nil then
        print("Arena: " .. WITCH .. " has no AI of its kind")
        return witch
    end
    witch.oAI.v3PivotPos = pivot
    witch.oAI.fActionRadius = RADIUS
    witch.oAI.fMaxTimePreparingAttack = PREPARE_SECONDS
    crowClass()
    AISpec.CreateAIBehavSpec("CrowB")
    local crows = Game.CreateEntity(CROWS, "WalkChar", V3D(at.x, at.y + 700, at.z + 300))
    crows.ActCtrl = "CrowB"
    if AISpec.CreateAI(CROWS, 1, "CrowB") ~= nil then
        -- no flight height to keep: they come down to Kestrel when they attack
        pcall(function() crows.oAI:CreateSons(2, 0, witch) end)
        witch.oAI.oCrowLeader = crows
    end
    AITeamList.InsertMember("Arena", "ENEMIES", WITCH)
    return witch
end

function ArenaWitch.main()
    -- the crows' sounds are not studied here
    CrowB = CrowB or {}
    CrowB.CatchSound = function() end
    CrowB.ReleaseSound = function() end
    function CrowB.DoDamage(...)
        log("CrowB", "DoDamage", ...)
    end
    Witch = Witch or {}
    WitchChild = WitchChild or {}
    for _, fn in ipairs({ "RestoreCam", "UpdateScorer", "OnPhase3StartHook", "SetKamikazeCamera",
                          "SetPrepareAttackCamera" }) do
        Witch[fn] = function(...) log("Witch", fn, ...) end
    end
    -- her crows fly at Kestrel and back to her: their return ends her crow attack
    function Witch.LaunchCrows(...)
        log("Witch", "LaunchCrows", ...)
        local crows, kestrel = Game.GetEntity(CROWS), Game.GetEntity("Kestrel")
        if crows ~= nil and crows.oAI ~= nil and kestrel ~= nil then
            local ok, err = pcall(function()
                crows.oAI:SetTarget(kestrel)
                crows.oAI:SetSteerState(1)
            end)
            if not ok then
                print("Arena: " .. CROWS .. " cannot attack: " .. tostring(err))
            end
        end
    end
    -- the recover scene plays for a moment, then she recovers
    -- (she asks on every update until she has recovered)
    function Witch.LaunchRecoverScene(...)
        if recovering then
            return
        end
        recovering = true
        log("Witch", "LaunchRecoverScene", ...)
        Game.AddScheduledFunc(Game.GetTime() + RECOVER_SECONDS, "witchrecover", "init.ArenaWitchRecover")
    end
    -- her scream rings on a while before her attack is over
    function Witch.AfterWitchAttack(name)
        log("Witch", "AfterWitchAttack", name)
        Game.AddScheduledFunc(Game.GetTime() + SCREAM_SECONDS, "witchafterattack", "init.ArenaWitchAfterAttack",
                              name)
    end
    -- the egg lands once the throw is over: her next throw can start then
    function Witch.AfterHit(name)
        log("Witch", "AfterHit", name)
        Game.AddScheduledFunc(Game.GetTime() + 0.2, "witchafterhit", "init.ArenaWitchAfterHit", name)
    end
    -- the egg hatches below her: a child joins her team
    function Witch.ThrowEgg(name)
        log("Witch", "ThrowEgg", name)
        local witch = Game.GetEntity(name)
        if witch == nil then
            return
        end
        children = children + 1
        local child = string.format("WitchChild%02d", children)
        local p = witch.Pos
        local e = Game.CreateEntity(child, "WalkChar", V3D(p.x, p.y - 200, p.z))
        e.ActCtrl = "WitchChild"
        e.OnDamage = "init.ArenaHurt"
        e.OnDeath = "init.ArenaDied"
        init.arena.kinds[child] = "WitchChild"
        if AISpec.CreateAI(child, 1, "WitchChild") ~= nil then
            AITeamList.InsertMember("Arena", "ENEMIES", child)
        end
        init.arena.fighters[#init.arena.fighters + 1] = child
        init.arena.life[child] = e.Life
        print(string.format("Arena: %s hatches, life %d", child, e.Life))
    end
    function WitchChild.AfterCharge(name)
        log("WitchChild", "AfterCharge", name)
        callAI(name, "OnAfterCharge")
    end
    function WitchChild.AfterSpecialAttack(name)
        log("WitchChild", "AfterSpecialAttack", name)
        callAI(name, "OnAfterSpecialAttack")
    end
end

function init.ArenaWitchAfterAttack(name)
    callAI(name, "OnAfterWitchAttack")
end

function init.ArenaWitchAfterHit(name)
    callAI(name, "OnAfterHit")
end

function init.ArenaWitchRecover()
    print("Arena: " .. WITCH .. " recovers")
    callAI(WITCH, "Recover")
    recovering = false
end

-- Her launches ready her for Kestrel's next blow (the arena counts only
-- actions named "Attack..." as attacks). Once her first crazy state has
-- ended she is stunned at her landing.
local crazySeen, stunned = false, false
local function isCrazy()
    local e = Game.GetEntity(WITCH)
    local ok, crazy = pcall(function() return e.oAI.bIsCrazy end)
    return ok and crazy == true
end
function ArenaWitch.Watch(action)
    if action == "ScreamInit" or action == "ThrowEgg" then
        init.arena.attacked[WITCH] = true
    end
    -- her scream turns Kestrel on her: his next blow is hers
    if action == "ScreamInit" then
        for i, name in ipairs(init.arena.fighters) do
            if name == WITCH then
                init.arena.next = i
            end
        end
    end
    if action == "Crazy" or action == "CrazyInit" then
        crazySeen = true
    elseif crazySeen and not stunned and action ~= "CrazyEnd" and not isCrazy() then
        stunned = true
        print("Arena: " .. WITCH .. " StartStunning")
        callAI(WITCH, "StartStunning")
    end
end
