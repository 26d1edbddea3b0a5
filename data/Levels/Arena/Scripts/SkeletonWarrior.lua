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
-- from the first warrior, towards the open middle of the arena (DM_Start),
-- where the twister's walk to him is clear.
local STEP_BACK_EVERY = 3
local STEP_BACK_NEAR = 700
local STEP_BACK_TO = 1000
function init.ArenaStepBackFromWarrior()
    if init.arena.over then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + STEP_BACK_EVERY, "arenastepback", "init.ArenaStepBackFromWarrior")
    local warrior, kestrel = Game.GetEntity("SkeletonWarrior01"), Game.GetEntity("Kestrel")
    local home = init.ArenaDummyAt("DM_Start")
    if warrior == nil or kestrel == nil or home == nil or warrior.Life <= 0 then
        return
    end
    local w, k = warrior.Pos, kestrel.Pos
    if (k.x - w.x) ^ 2 + (k.z - w.z) ^ 2 >= STEP_BACK_NEAR ^ 2 then
        return
    end
    local dx, dz = home.x - w.x, home.z - w.z
    local d = math.sqrt(dx * dx + dz * dz)
    if d >= STEP_BACK_TO then
        kestrel.Pos = V3D(home.x, k.y, home.z)
    else
        if d < 1 then
            dx, dz, d = 0, 1, 1
        end
        kestrel.Pos = V3D(w.x + dx / d * STEP_BACK_TO, k.y, w.z + dz / d * STEP_BACK_TO)
    end
    print("Arena: Kestrel steps back from SkeletonWarrior01")
end
Game.AddScheduledFunc(Game.GetTime() + STEP_BACK_EVERY, "arenastepback", "init.ArenaStepBackFromWarrior")

function ArenaSkeletonWarrior.main()
end
