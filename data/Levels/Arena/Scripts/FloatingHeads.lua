-- The floating heads' and heads' arena module: the floating heads' class
-- flies (no fall, no walks), each appearance counts its head as active ("OnInitAppear"), and
-- the hook module "FloatingHeads" answers the whip catch: it logs the call
-- and a moment later reports the catch won, then ended. The module "Heads"
-- logs its calls (the fighters' rows name them). Kestrel keeps still
-- between his blows, so a selected head may catch.
local CATCH_ANSWER = 0.5

-- A flyer's class: its own actions and the plain poses, no walks or runs
-- (its steering carries it: the walking step keeps the velocity it is given
-- and it stays in its idle pose), never falling. Actions that run out lead
-- back to the idle pose.
function init.ArenaBuildFlyer(name)
    local def = ArenaFighters.CLASSES[name]
    if def == nil or Act.GetClass(name) ~= nil then
        return Act.GetClass(name)
    end
    local cls = Act.CreateClass(name)
    if cls == nil then
        return nil
    end
    local path = "Models/Chars/" .. name .. "/"
    local idle = def.idle or "Relax"
    Act.SetCls("ModelFilePath", path .. name .. ".M3D")
    Act.SetCls("Life", def.life)
    Act.SetCls("Radius", def.radius)
    Act.SetCls("CanFly", 1)
    Act.SetCls("FlyFallAccel", 0)
    Act.SetCls("FlySpeed", def.speed[2])
    cls.bShowLifeBar = true
    local names = { "Relax", "HitSoftFront", "HitMedFront", "HitHardFront", "HitDeath", "Crazy", "CrazyInit",
                    "CrazyEnd" }
    for _, n in ipairs(def.actions) do
        names[#names + 1] = n
    end
    for _, n in ipairs(names) do
        if Act.GetAction(n) ~= 1 then
            Act.CreateAction(n)
            Act.SetAct("AnmFilePath", path .. n .. ".M3D")
            Act.SetAct("UseUserControl", 1)
            Act.SetAct("RotSpeed", 360)
            Act.SetAct("UseFlyDisp", 1)
            if n ~= "Relax" and n ~= "Crazy" then
                Act.SetAct("PriorityLevel", 1)
                if n ~= "HitDeath" then
                    Act.SetAct("NextToLaunch", idle)
                end
            else
                Act.SetAct("isLoop", 1)
            end
        end
    end
    local a = cls.oFirstAction
    while a ~= nil do
        a.CanFly = 1
        local event = a:NewEvent(0.01)
        if event ~= nil then
            event.Name = "Plays"
            event.Func = ArenaFighters.PLAYS_EVENT
        end
        a = a.oNext
    end
    for _, e in ipairs(def.events) do
        local act = cls:GetAct(e[1])
        local event = act ~= nil and act:NewEvent(e[3]) or nil
        if event ~= nil then
            event.Name = e[2]
            event.Func = "init.Arena" .. e[2]
        end
    end
    Act.SetCls("DefAction", idle)
    return cls
end

local function callAI(name, method, ...)
    local e = Game.GetEntity(name)
    if e == nil or e.oAI == nil then
        return
    end
    local ai = e.oAI
    local args = { ... }
    local ok, err = pcall(function() ai[method](ai, (table.unpack or unpack)(args)) end)
    if not ok then
        print("Arena: " .. name .. " " .. method .. " failed: " .. tostring(err))
    end
end

function init.ArenaOnInitAppear(name)
    callAI(name, "OnInitAppear")
end

FloatingHeads = FloatingHeads or {}

function FloatingHeads.OnWhipFhCathInit(head)
    init.ArenaRecordCall("FloatingHeads", "OnWhipFhCathInit", head)
    local name = init.ArenaText(head)
    Game.AddScheduledFunc(Game.GetTime() + CATCH_ANSWER, "fhcatch" .. name, "init.ArenaFloatingHeadsCatchWon", name)
end

function init.ArenaFloatingHeadsCatchWon(name)
    callAI(name, "OnWhipFhCatchWin")
    callAI(name, "OnWhipFhCatchEnd")
    print("Arena: " .. name .. " wins its catch")
end

-- Built here: the arena then leaves the class be.
init.ArenaBuildFlyer("FloatingHeads")

function ArenaFloatingHeads.main()
end
