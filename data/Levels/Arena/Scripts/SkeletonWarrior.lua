-- The skeleton warriors' arena module: their AI's script methods at their
-- actions' moments ("StartTwister" as "TwisterInit" ends, "OnAfterDash",
-- "OnFakeDeathEnd"), the damage effects' calls logged as "Arena hook:
-- FXDamage.<call>(...)", and, in a fight of two, the second warrior's shield
-- broken 5 s in. "SkeletonWarrior.TwisterHit" is logged by the fight.
-- their fights run 40 s
init.arena.fightSeconds = 40

local function ai(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

for _, method in ipairs({ "StartTwister", "OnAfterDash", "OnFakeDeathEnd" }) do
    init["Arena" .. method] = function(name)
        local a = ai(name)
        if a ~= nil then
            pcall(function() a[method](a) end)
        end
    end
end

-- The special state's effects start once each time its action is restarted;
-- the stop is logged once after each start (it is asked on every step).
FXDamage = FXDamage or {}
local started = {}
function FXDamage.StartCrazyFX(name, cause)
    started[name] = true
    init.ArenaRecordCall("FXDamage", "StartCrazyFX", name, cause)
end
function FXDamage.StopCrazyFX(name)
    if started[name] then
        started[name] = false
        init.ArenaRecordCall("FXDamage", "StopCrazyFX", name)
    end
end

local SHIELD_AFTER = 5
function init.ArenaLoseShield()
    local a = ai("SkeletonWarrior02")
    if a ~= nil then
        print("Arena: SkeletonWarrior02 loses its shield")
        pcall(function() a:LoseShield() end)
    end
end
Game.AddScheduledFunc(Game.GetTime() + SHIELD_AFTER, "arenaloseshield", "init.ArenaLoseShield")

-- The dash and the twister start only against a Kestrel 700 or more away,
-- but the arena's Kestrel fights up close: every few seconds he steps back
-- from the first warrior.
local STEP_BACK_EVERY = 4
local STEP_BACK_TO = 900
function init.ArenaStepBackFromWarrior()
    if init.arena.over then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + STEP_BACK_EVERY, "arenastepback", "init.ArenaStepBackFromWarrior")
    if init.ArenaKestrelKeepsDistance("SkeletonWarrior01", 600, math.huge, STEP_BACK_TO) then
        print("Arena: Kestrel steps back from SkeletonWarrior01")
    end
end
Game.AddScheduledFunc(Game.GetTime() + STEP_BACK_EVERY, "arenastepback", "init.ArenaStepBackFromWarrior")

function ArenaSkeletonWarrior.main()
end
