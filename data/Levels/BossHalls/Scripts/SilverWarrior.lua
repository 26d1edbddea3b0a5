-- The silver warrior's hall module: its hooks are logged by the fight
-- ("Arena hook: SilverWarrior.<hook>(...)"). The hall raises its wave every
-- few seconds up to the third (the fourth is the warrior's own), switches
-- the chain's collision on for its combos, ends each catch after a while and
-- lends Kestrel his light power now and then, so the warrior answers it.
-- their fights run 40 s
init.arena.fightSeconds = 40

local WAVE_EVERY = 8
local LIGHT_EVERY = 6

local function ai(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

local warrior = nil

function init.ArenaSilverWarriorWave()
    local a = warrior ~= nil and ai(warrior) or nil
    if a == nil or init.arena.over then
        return
    end
    local wave = a.iWave
    if wave ~= nil and wave < 3 then
        a.iWave = wave + 1
        print(string.format("BossHalls: %s reaches wave %d", warrior, wave + 1))
    end
    Game.AddScheduledFunc(Game.GetTime() + WAVE_EVERY, "silverwave", "init.ArenaSilverWarriorWave")
end

-- Kestrel's light power, on and off in turn.
function init.ArenaSilverWarriorLight(on)
    if init.arena.over then
        return
    end
    Game.Set("ScorerLightPowerUse", on and 1 or 0)
    Game.AddScheduledFunc(Game.GetTime() + LIGHT_EVERY, "silverlight", "init.ArenaSilverWarriorLight", not on)
end

-- A catch is won by the warrior after a moment.
function init.ArenaSilverWarriorRecover()
    local a = warrior ~= nil and ai(warrior) or nil
    if a ~= nil and a.bIsCrazy then
        pcall(function() a:RecoverFromCatch() end)
    end
    Game.AddScheduledFunc(Game.GetTime() + 2, "silverrecover", "init.ArenaSilverWarriorRecover")
end

function BossSilverWarrior.SetUpHall(at)
    warrior = nil
    Game.AddScheduledFunc(Game.GetTime() + 1, "silverfind", "init.ArenaSilverWarriorFind")
    print("BossHalls: the silver warrior's hall is ready")
end

function init.ArenaSilverWarriorFind()
    for _, name in ipairs(init.arena.fighters) do
        if init.arena.kinds[name] == "SilverWarrior" then
            warrior = name
        end
    end
    if warrior == nil then
        Game.AddScheduledFunc(Game.GetTime() + 1, "silverfind", "init.ArenaSilverWarriorFind")
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + WAVE_EVERY, "silverwave", "init.ArenaSilverWarriorWave")
    Game.AddScheduledFunc(Game.GetTime() + 2, "silverlight", "init.ArenaSilverWarriorLight", true)
    Game.AddScheduledFunc(Game.GetTime() + 2, "silverrecover", "init.ArenaSilverWarriorRecover")
end

for _, method in ipairs({ "OnAfterBlock", "CreateHitWindow", "OnAttackFail" }) do
    init["Arena" .. method] = function(name)
        local a = ai(name)
        if a ~= nil then
            pcall(function() a[method](a) end)
        end
    end
end

-- The chain swings with its combos.
function init.ArenaChainOn(name)
    local a = ai(name)
    if a ~= nil then
        a.bEnableChainCollision = true
    end
end

function init.ArenaChainOff(name)
    local a = ai(name)
    if a ~= nil then
        a.bEnableChainCollision = false
    end
end

function BossSilverWarrior.main()
end
