-- The animated armour's and the scarecrow's arena module. Their AI's script
-- methods at their actions' moments, the scarecrow's attack wheel (its
-- handler starts the wheel) and the stakes that come out of the ground
-- ("ScareCrowStakes.Create"). The hooks "AnimArmour.OnCanCatchForShieldSwitch",
-- "Scarecrow.PerformDamageOnAttackDash" and "Scarecrow.PerformDamageOnAttackWheel"
-- are logged by the fight.
-- their fights run 40 s
init.arena.fightSeconds = 40

local function ai(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

for _, method in ipairs({ "SetAttack0", "RecoverFromCatch", "CreateStakes", "OnWhipScCatchedInit",
                          "OnWhipScCatchedEnd" }) do
    init["Arena" .. method] = function(name)
        local a = ai(name)
        if a ~= nil then
            pcall(function() a[method](a) end)
        end
    end
end

local function text(v)
    if type(v) == "string" or type(v) == "number" then
        return tostring(v)
    end
    local ok, name = pcall(function() return v.Name end)
    return (ok and type(name) == "string") and name or type(v)
end

Scarecrow = Scarecrow or {}
-- The wheel's do-action hands over the scarecrow and its target: the wheel starts.
function Scarecrow.OnAttackWheel(scarecrow, target)
    init.ArenaRecordCall("Scarecrow", "OnAttackWheel", text(scarecrow), text(target))
    local ok, ctrl = pcall(function() return scarecrow.oActCtrl end)
    if ok and ctrl ~= nil then
        ctrl.ForceAction = "AttackWheel"
    end
end

ScareCrowStakes = ScareCrowStakes or {}
function ScareCrowStakes.Create(x, y, z)
    init.ArenaRecordCall("ScareCrowStakes", "Create", string.format("%.0f", x), string.format("%.0f", y),
        string.format("%.0f", z))
end

-- The scarecrow rolls its wheel at a Kestrel who keeps his distance, but the
-- arena's Kestrel fights up close: every few seconds he steps back from it.
local STEP_BACK_EVERY = 3
local STEP_BACK_TO = 800
function init.ArenaStepBackFromScarecrow()
    if init.arena.over then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + STEP_BACK_EVERY, "arenastepback", "init.ArenaStepBackFromScarecrow")
    if init.ArenaKestrelKeepsDistance("Scarecrow01", 500, math.huge, STEP_BACK_TO) then
        print("Arena: Kestrel steps back from Scarecrow01")
    end
end
Game.AddScheduledFunc(Game.GetTime() + STEP_BACK_EVERY, "arenastepback", "init.ArenaStepBackFromScarecrow")

function ArenaKnights.main()
end
