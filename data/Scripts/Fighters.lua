-- The arena fighters' action classes, "Warthog" and "Goblin", on the sample
-- models under Models/Chars/. A level loads this module
-- (Game.PreloadLibrary("Scripts/Fighters.lua", "Fighters", true)) and builds
-- the classes it needs before it makes their characters.

function Fighters.main()
end

-- A fighter's action class from the sample models under Models/Chars/<name>/:
-- locomotion moves the body, the rest play in place, and each named frame
-- event calls the AI's script method of the same name.
local function buildFighterClass(name, life, moves, still, events)
    local cls = Act.CreateClass(name)
    if cls == nil then
        return nil
    end
    local path = "Models/Chars/" .. name .. "/"
    Act.SetCls("ModelFilePath", path .. name .. ".M3D")
    Act.SetCls("Life", life)
    cls.bShowLifeBar = true
    for _, a in ipairs(moves) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. a[1] .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(0, 0, -a[2])
        act.EndVel = V3D(0, 0, -a[3])
    end
    for _, a in ipairs(still) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. a .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        if a:find("Attack") or a:find("Throw") or a:sub(1, 3) == "Hit" then
            Act.SetAct("PriorityLevel", 1)
            Act.SetAct("NextToLaunch", "RelaxCombat")
        end
    end
    for _, e in ipairs(events) do
        local event = cls:GetAct(e[1]):NewEvent(e[3])
        event.Name = e[2]
        event.Func = "Fighters.Event_" .. e[2]
    end
    Act.SetCls("MinTimeWalking", 0.3)
    Act.SetCls("DefAction", "RelaxCombat")
    return cls
end

-- The frame events: the named method of the entity's AI.
for _, method in ipairs({ "OnBeginSpecialAttack", "OnAfterSpecialAttack", "OnThrowGrenade", "OnAfterThrowGrenade",
                          "OnAfterAttack" }) do
    Fighters["Event_" .. method] = function(name)
        -- The level's "Goblin" module makes and launches the grenade itself.
        if method == "OnThrowGrenade" and Goblin ~= nil and Goblin.ThrowGrenade ~= nil then
            Goblin.ThrowGrenade(name)
        end
        local e = Game.GetEntity(name)
        if e ~= nil and e.oAI ~= nil then
            pcall(function() e.oAI[method](e.oAI) end)
        end
    end
end

local fighterMoves = { { "WalkInit", 0, 200 }, { "Walk", 200, 200 }, { "WalkEnd", 200, 0 },
                       { "RunInit", 0, 500 }, { "Run", 500, 500 }, { "RunEnd", 500, 0 } }

-- The warthog: it charges with "AttackSpecial" (the special-attack flag
-- spans the charge) and throws its rider's grenades with "ThrowGrenade".
function Fighters.BuildWarthogClass()
    local moves = {}
    for _, m in ipairs(fighterMoves) do
        moves[#moves + 1] = m
    end
    moves[#moves + 1] = { "AttackSpecial", 800, 800 }
    return buildFighterClass("Warthog", 200, moves,
        { "Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "TurnLeft", "TurnRight", "Turn180",
          "Turn90Left", "Turn90Right", "Attack1", "RunAttack", "RunAttack0", "ThrowGrenade", "Unmount",
          "HitSoft", "HitMed", "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath", "Crazy", "CrazyEnd",
          "WtRide", "WhipWtRideHitSoft", "WhipWtRideHitMed", "WhipWtRideEnd" },
        { { "AttackSpecial", "OnBeginSpecialAttack", 0.05 }, { "AttackSpecial", "OnAfterSpecialAttack", 0.96 },
          { "Attack1", "OnAfterAttack", 0.96 }, { "RunAttack", "OnAfterAttack", 0.96 },
          { "RunAttack0", "OnAfterAttack", 0.96 } })
end

-- The goblin: five melee attacks and two throws; "OnThrowGrenade" is the
-- moment the grenade leaves its hand.
function Fighters.BuildGoblinClass()
    return buildFighterClass("Goblin", 100, fighterMoves,
        { "Relax", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "StrLeft", "StrRight", "StrLeftEnd",
          "StrRightEnd", "TurnLeft", "TurnRight", "Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0",
          "ThrowGrenade", "ThrowGrenadeQuick", "MovingBack", "Jump", "WtRideCatchedInit", "WtRide", "WtRideEnd",
          "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath" },
        { { "ThrowGrenade", "OnThrowGrenade", 0.5 }, { "ThrowGrenade", "OnAfterThrowGrenade", 0.96 },
          { "ThrowGrenadeQuick", "OnThrowGrenade", 0.5 }, { "ThrowGrenadeQuick", "OnAfterThrowGrenade", 0.96 },
          { "Attack", "OnAfterAttack", 0.96 }, { "Attack0", "OnAfterAttack", 0.96 },
          { "Attack1", "OnAfterAttack", 0.96 }, { "RunAttack", "OnAfterAttack", 0.96 },
          { "RunAttack0", "OnAfterAttack", 0.96 } })
end
