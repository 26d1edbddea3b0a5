-- The small and the big troll's action classes ("TrollSmall", "TrollBig"):
-- every action their AIs play, on the scene writer's models, with the frame
-- events of their pick-ups, throws, pushes, blocks and attacks. A level that fights
-- trolls loads this module (Game.PreloadLibrary("Scripts/Trolls.lua",
-- "Trolls", true)), whose main builds both; the frame events call
-- Trolls.<method> with the entity's name, which runs the AI's script method.

local METHODS = { "PushEvent", "OnAfterBlock", "CreateHitWindow", "OnAfterThrowRock", "OnThrowRock", "OnAfterEscape",
                  "OnAfterPush", "OnAfterAttack", "OnSmartObjectPicked" }

for _, method in ipairs(METHODS) do
    Trolls[method] = function(name)
        local e = Game.GetEntity(name)
        if e ~= nil and e.oAI ~= nil then
            pcall(function() e.oAI[method](e.oAI) end)
        end
    end
end

local COMMON = { "Relax", "RelaxCombat", "RelaxCombat0", "StrLeftEnd", "StrRightEnd", "BackEnd", "WalkEnd", "RunEnd",
                 "TurnLeft", "TurnRight", "Turn90Left", "Turn90Right", "Turn180", "Attack", "Attack1",
                 "AttackTrollBig", "RunAttack", "RunAttack0", "HitSoftFront", "HitMedFront", "HitHardFront",
                 "HitSoftBack", "HitMedBack", "HitHardBack", "HitSoftLeft", "HitMedLeft", "HitHardLeft",
                 "HitSoftRight", "HitMedRight", "HitHardRight", "HitDeath", "HitFall", "Crazy", "CrazyEnd", "Jump",
                 "Fall" }
local OWN = {
    TrollSmall = { "RelaxCombat1", "RelaxCombat2", "Attack2", "RunAttack1", "ThrowRock", "ThrowRockLeft",
                   "ThrowRockRight", "ThrowRockBack", "ThrowRockNoneLeft", "ThrowRockNoneLeft0", "ThrowRockNoneRight",
                   "ThrowRockNoneRight0", "ThrowRockNoneBack", "ThrowRockNoneBack0", "Panic", "PanicInit",
                   "HitTrollBig", "HitTrollBig0", "HitTrollBig1", "HitTrollBigSoft", "EscapeRunEnd", "EscapeTurn180",
                   "EscapeTurn1800", "EscapeTurn90Left", "EscapeTurn90Right", "EscapeRelax", "PickRock" },
    TrollBig = { "Attack0", "AttackTrollBig0", "AttackAir", "AttackGround", "RunRage", "PickAttack", "PickAttack0",
                 "PickAttack1", "PickHit", "PickHitCounter", "PickTurnLeft", "PickTurnRight", "BlockFrontInit",
                 "BlockFront", "BlockFrontEnd", "BlockFrontAttack", "BlockFrontAttack0", "BlockTurnLeft",
                 "BlockTurnRight", "BlockRelax", "TbCatchedInit", "HitCrazy", "HitMedBackTurn180", "HitBackTurn180",
                 "WhipTbRideHitTb", "WhipTbRideHitSoft", "WhipTbRideHitTbDeath", "FairyAttack", "PickClub" },
}
-- The swamp troll is the big troll with an obstacle attack (its figure's
-- "PickAttack"), on the big troll's figure; both of its obstacle attacks,
-- "ObstacleBreaker" and "PickAttack", play on the second channel.
OWN.TrollBigSwamp = { "ObstacleBreaker" }
for _, action in ipairs(OWN.TrollBig) do
    OWN.TrollBigSwamp[#OWN.TrollBigSwamp + 1] = action
end
local FIGURE = { TrollBigSwamp = "TrollBig" }
-- The walk asks its gaits and idle with the action set as prefix: the big
-- troll's side steps and step back while it blocks, and the small troll's
-- side steps, step back and idle while it escapes, play the figure's own. A
-- fall (a fighter set down above the floor) holds the idle pose until it lands.
local FILES = { ObstacleBreaker = "PickAttack", BlockBack = "Back", BlockStrLeft = "StrLeft",
                BlockStrRight = "StrRight", EscapeStrLeft = "StrLeft", EscapeStrRight = "StrRight",
                EscapeBack = "Back", EscapeRelax = "Relax", Fall = "Relax" }
-- Per class: life, radius, capsule height, walking and running speeds.
local BODY = { TrollSmall = { 100, 35, 120, 180, 450 }, TrollBig = { 1000, 70, 240, 150, 500 },
               TrollBigSwamp = { 1000, 70, 240, 150, 500 } }
local ATTACKS = { "Attack", "Attack0", "Attack1", "Attack2", "AttackTrollBig", "AttackTrollBig0", "RunAttack",
                  "RunAttack0", "RunAttack1", "RunRage", "AttackAir", "AttackGround", "PickAttack", "PickAttack0",
                  "PickAttack1" }

local function event(cls, action, at, method)
    local act = cls:GetAct(action)
    if act ~= nil then
        local e = act:NewEvent(at)
        e.Name = method
        e.Func = "Trolls." .. method
    end
end

local function moving(cls, path, action, v)
    Act.CreateAction(action)
    Act.SetAct("AnmFilePath", path .. (FILES[action] or action) .. ".M3D")
    Act.SetAct("UseUserControl", 1)
    Act.SetAct("RotSpeed", 300)
    Act.SetAct("UseDisp", 1)
    Act.SetAct("DispType", 1)
    local act = cls:GetAct(action)
    act.InitVel = v
    act.EndVel = v
end

-- An action of the list that moves the body, from one velocity to another over its length.
local function carry(cls, action, from, to)
    Act.GetAction(action)
    Act.SetAct("UseDisp", 1)
    Act.SetAct("DispType", 1)
    local act = cls:GetAct(action)
    act.InitVel = from
    act.EndVel = to
end

function Trolls.BuildClass(name)
    local body = BODY[name]
    if body == nil or Act.GetClass(name) ~= nil then
        return Act.GetClass(name)
    end
    local cls = Act.CreateClass(name)
    if cls == nil then
        return nil
    end
    local figure = FIGURE[name] or name
    local path = "Models/Chars/" .. figure .. "/"
    Act.SetCls("ModelFilePath", path .. figure .. ".M3D")
    Act.SetCls("Life", body[1])
    Act.SetCls("Radius", body[2])
    Act.SetCls("HiCapsule", body[3])
    cls.bShowLifeBar = true
    -- Walking, running, the side steps and the step back carry the body
    -- (left is +x of its own frame); the small troll escapes on its own walk and
    -- run, and sidesteps and steps back on the plain ones.
    moving(cls, path, "Walk", V3D(0, 0, -body[4]))
    moving(cls, path, "Run", V3D(0, 0, -body[5]))
    moving(cls, path, "StrLeft", V3D(body[4], 0, 0))
    moving(cls, path, "StrRight", V3D(-body[4], 0, 0))
    moving(cls, path, "Back", V3D(0, 0, body[4]))
    if name ~= "TrollSmall" then
        moving(cls, path, "BlockBack", V3D(0, 0, body[4]))
        moving(cls, path, "BlockStrLeft", V3D(body[4], 0, 0))
        moving(cls, path, "BlockStrRight", V3D(-body[4], 0, 0))
    end
    if name == "TrollSmall" then
        moving(cls, path, "EscapeWalk", V3D(0, 0, -body[4]))
        moving(cls, path, "EscapeRun", V3D(0, 0, -body[5]))
        moving(cls, path, "EscapeStrLeft", V3D(body[4], 0, 0))
        moving(cls, path, "EscapeStrRight", V3D(-body[4], 0, 0))
        moving(cls, path, "EscapeBack", V3D(0, 0, body[4]))
    end
    for _, list in ipairs({ COMMON, OWN[name] }) do
        for _, action in ipairs(list) do
            Act.CreateAction(action)
            Act.SetAct("AnmFilePath", path .. (FILES[action] or action) .. ".M3D")
            Act.SetAct("UseUserControl", 1)
            Act.SetAct("RotSpeed", 300)
            if action == "ObstacleBreaker" or (name == "TrollBigSwamp" and action == "PickAttack") then
                Act.SetAct("Chanel", 1)
            end
            if action:find("Relax") ~= nil or action == "Panic" or action == "Fall" then
                Act.SetAct("isLoop", 1)
            else
                -- every other action hands back to the combat pose when it ends
                Act.SetAct("NextToLaunch", "RelaxCombat")
            end
            local steps = action:find("Turn") ~= nil or action:find("ThrowRockNone") ~= nil or action:sub(-3) == "End"
            if action:find("Relax") == nil and action ~= "Panic" and action ~= "Fall" and not steps then
                -- attacks, throws, blocks and hits run out before the chase moves it again
                Act.SetAct("PriorityLevel", 1)
            end
        end
    end
    for _, action in ipairs(ATTACKS) do
        event(cls, action, 0.96, "OnAfterAttack")
    end
    -- the pick-up of a level's rock or club (its smart data's action) takes the object in hand
    event(cls, name == "TrollSmall" and "PickRock" or "PickClub", 0.6, "OnSmartObjectPicked")
    if name ~= "TrollSmall" then
        -- its run attacks charge: they carry the body on from a run down to a walk,
        -- through whatever small troll stands in the way
        for _, action in ipairs({ "RunAttack", "RunAttack0", "RunRage" }) do
            carry(cls, action, V3D(0, 0, -body[5]), V3D(0, 0, -body[4]))
        end
    else
        -- a push throws it on, away from the big troll it was turned from
        for _, action in ipairs({ "HitTrollBig", "HitTrollBig0", "HitTrollBig1", "HitTrollBigSoft" }) do
            carry(cls, action, V3D(0, 0, -300), V3D(0, 0, 0))
        end
    end
    if name == "TrollSmall" then
        for _, action in ipairs({ "ThrowRock", "ThrowRockLeft", "ThrowRockRight", "ThrowRockBack" }) do
            event(cls, action, 0.5, "OnThrowRock")
            event(cls, action, 0.96, "OnAfterThrowRock")
        end
        for _, action in ipairs({ "HitTrollBig", "HitTrollBig0", "HitTrollBig1", "HitTrollBigSoft" }) do
            event(cls, action, 0.96, "OnAfterPush")
        end
        event(cls, "EscapeRunEnd", 0.9, "OnAfterEscape")
        Act.GetAction("PanicInit")
        Act.SetAct("NextToLaunch", "Panic")
    else
        for _, action in ipairs({ "Attack", "Attack0", "Attack1", "AttackTrollBig", "AttackTrollBig0", "PickAttack",
                                  "PickAttack0", "PickAttack1", "AttackGround" }) do
            event(cls, action, 0.1, "CreateHitWindow")
            event(cls, action, 0.5, "PushEvent")
        end
        for _, action in ipairs({ "BlockFrontEnd", "BlockFrontAttack", "BlockFrontAttack0" }) do
            event(cls, action, 0.96, "OnAfterBlock")
        end
        -- the block holds until its resolution ends it
        Act.GetAction("BlockFrontInit")
        Act.SetAct("NextToLaunch", "BlockFront")
        Act.GetAction("BlockFront")
        Act.SetAct("isLoop", 1)
        Act.SetAct("NextToLaunch", "BlockFront")
    end
    Act.SetCls("MinTimeWalking", 0.3)
    Act.SetCls("DefAction", "RelaxCombat")
    return cls
end

function Trolls.BuildClasses()
    local made = {}
    for _, name in ipairs({ "TrollSmall", "TrollBig" }) do
        if Trolls.BuildClass(name) ~= nil then
            made[#made + 1] = name
        end
    end
    print("Trolls: action classes " .. table.concat(made, ", "))
    return #made
end

function Trolls.main()
    Trolls.BuildClasses()
end
