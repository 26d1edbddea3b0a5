-- The witch's fight in the arena: "Witchie" flies round a pivot over the
-- courtyard with her crows, throws eggs that hatch into her children, and is
-- stunned at her landing once her first crazy state is over. Her classes are
-- the preload's flying classes with the frame events it saved; her hooks log
-- their calls as "Arena hook: Witch.<hook>(...)".
local WITCH = "Witchie"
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

-- The preload's flying classes (it builds them in its own machine only),
-- with the frame events it saved beside the scripts.
local FLYERS = {
    Witch = { life = 1000, radius = 60,
              actions = { "Relax", "Fly", "FlyInitLeft", "FlyInitRight", "AttackCrow", "ScreamInit", "Scream",
                          "ThrowEgg", "CrazyInit", "Crazy", "CrazyEnd", "Stunned", "StunnedHit", "HitDeath" } },
    WitchChild = { life = 100, radius = 30,
                   actions = { "Relax", "Fly", "Walk", "Charge", "Attack", "Attack0", "Attack1", "AttackWing",
                               "AttackWing0", "AttackWing1", "Kamikaze", "Breath", "AttackAir", "DodgeBack",
                               "DodgeLeft", "DodgeRight", "CoverInit", "CoverCover", "CoverEnd", "Crazy", "CrazyEnd",
                               "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath" } },
}
local LOOPS = { Relax = true, Fly = true, Scream = true, Crazy = true, Stunned = true, CoverCover = true }

local function buildFlyer(name)
    if Act.GetClass(name) ~= nil then
        return Act.GetClass(name)
    end
    local flyer = FLYERS[name]
    local cls = flyer ~= nil and Act.CreateClass(name) or nil
    if cls == nil then
        return nil
    end
    local path = "Models/Chars/" .. name .. "/"
    Act.SetCls("ModelFilePath", path .. name .. ".M3D")
    Act.SetCls("Life", flyer.life)
    Act.SetCls("Radius", flyer.radius)
    Act.SetCls("CanFly", 1)
    for _, a in ipairs(flyer.actions) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. a .. ".M3D")
        Act.SetAct("Chanel", 0)
        Act.SetAct("isLoop", LOOPS[a] and 1 or 0)
    end
    Act.SetCls("DefAction", "Relax")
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

-- Witchie over the fighters' ground, her crows behind her.
function ArenaWitch.Place(at)
    local witch = Game.CreateEntity(WITCH, "WalkChar", V3D(at.x, at.y + 600, at.z))
    witch.ActCtrl = "Witch"
    witch.OnDamage = "init.ArenaHurt"
    witch.OnDeath = "init.ArenaDied"
    if AISpec.CreateAI(WITCH, 1, "Witch") == nil then
        print("Arena: " .. WITCH .. " has no AI of its kind")
        return witch
    end
    witch.oAI.v3PivotPos = V3D(at.x, at.y + 600, at.z)
    witch.oAI.fActionRadius = 1000
    crowClass()
    AISpec.CreateAIBehavSpec("CrowB")
    local crows = Game.CreateEntity("WitchCrows", "WalkChar", V3D(at.x, at.y + 700, at.z + 300))
    crows.ActCtrl = "CrowB"
    if AISpec.CreateAI("WitchCrows", 1, "CrowB") ~= nil then
        pcall(function() crows.oAI:CreateSons(2, 600, witch) end)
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
    Witch = Witch or {}
    WitchChild = WitchChild or {}
    for _, fn in ipairs({ "RestoreCam", "UpdateScorer", "OnPhase3StartHook", "SetKamikazeCamera",
                          "SetPrepareAttackCamera", "LaunchCrows" }) do
        Witch[fn] = function(...) log("Witch", fn, ...) end
    end
    -- the recover scene plays for a second, then she recovers
    -- (she asks on every update until she has recovered)
    function Witch.LaunchRecoverScene(...)
        if recovering then
            return
        end
        recovering = true
        log("Witch", "LaunchRecoverScene", ...)
        Game.AddScheduledFunc(Game.GetTime() + 1, "witchrecover", "init.ArenaWitchRecover")
    end
    function Witch.AfterWitchAttack(name)
        log("Witch", "AfterWitchAttack", name)
        callAI(name, "OnAfterWitchAttack")
    end
    function Witch.AfterHit(name)
        log("Witch", "AfterHit", name)
        callAI(name, "OnAfterHit")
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

function init.ArenaWitchRecover()
    print("Arena: " .. WITCH .. " recovers")
    callAI(WITCH, "Recover")
    recovering = false
end

-- Once her first crazy state has ended she is stunned at her landing.
local crazySeen, stunned = false, false
function ArenaWitch.Watch(action)
    if action == "Crazy" or action == "CrazyInit" then
        crazySeen = true
    elseif crazySeen and not stunned and action ~= "CrazyEnd" then
        stunned = true
        print("Arena: " .. WITCH .. " StartStunning")
        callAI(WITCH, "StartStunning")
    end
end
