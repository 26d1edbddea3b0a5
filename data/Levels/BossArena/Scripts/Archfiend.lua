-- The final boss's hook modules in its yard: "Archfiend", "MapInit",
-- "TeamTalk" and "AIEnemy" log each call as the arena logs its hooks
-- ("Arena hook: <Library.Function>(<arguments>)"). "FXRingFadeInit" sends
-- the ring's effect its fade ("FadeOut"); "LaunchTrapGame" frees the caught
-- player after 2 s. The boss's actions start its specials through their
-- frame events; the wave sends the spheres in the second phase.
local record = init.ArenaRecordCall
local RING_POOL = { [true] = "EFFECT_ARCHFIEND_RING\183RED", [false] = "EFFECT_ARCHFIEND_RING\183BLUE" }

local function logged(module, names)
    _G[module] = _G[module] or {}
    for _, fn in ipairs(names) do
        _G[module][fn] = function(...)
            record(module, fn, ...)
        end
    end
end

logged("Archfiend", { "OnChangeMagic", "OnCreateArchfiendTrap", "OnDestroyArchfiendTrap",
                      "OnDestinyArchfiendTrap", "ResolvePlayerRingDamage", "OnCreateRainBall",
                      "RainFallBegin", "RainBallExplode", "ResolvePlayerRainDamage", "FXRedRainBallOff",
                      "FXRedRainBallFloorOff", "ResolvePlayerSphereDamage" })
logged("MapInit", { "OnSpecialAttackCam", "OnFlyingSpheresCam", "OnMeleeCam" })
logged("TeamTalk", { "AbortInGameVoice" })
logged("AIEnemy", { "Say" })

-- A ring on the player's line calls on every tick: once a second per ring is logged.
local ringLogged = {}
function Archfiend.ResolvePlayerRingDamage(boss, ring)
    local key = tostring(ring.Number)
    local now = Game.GetTime()
    if ringLogged[key] == nil or now - ringLogged[key] >= 1 then
        ringLogged[key] = now
        record("Archfiend", "ResolvePlayerRingDamage", boss, ring.Number)
    end
end

-- The balls report each step of their fall: not logged.
function Archfiend.RainBallUpdate()
end

function Archfiend.FXRingFadeInit(ring, duration, effect)
    record("Archfiend", "FXRingFadeInit", ring.Number, duration, effect)
    FX.SetEffect(RING_POOL[ring.DarkRing == true], effect, string.format("FadeOut %g", 1 / duration))
end

function init.BossArenaFreePlayer()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel ~= nil then
        kestrel.IgnoreUsrControl = 0
        kestrel.Invulnerable = 0
        print("Arena: Kestrel breaks free")
    end
end

-- A summoned reaper waits hidden, its AI off, while its ball flies to it;
-- then it shows itself and fights.
local REAPER_BALL_FLIGHT = 1.0
function init.BossArenaReaperArrives(name)
    local e = Game.GetEntity(name)
    if e == nil or e.Life <= 0 then
        return
    end
    e:SetNodeVisibility("DC_Root", 1)
    if e.oAI ~= nil then
        e.oAI.bEnable = true
    end
    print("Arena: " .. name .. " arrives")
end

function Archfiend.CreateReaperBall(boss, reaper)
    record("Archfiend", "CreateReaperBall", boss, reaper)
    local name = init.ArenaText(reaper)
    local e = Game.GetEntity(name)
    if e ~= nil and not e:GetNodeVisibility("DC_Root") then
        print("Arena: " .. name .. " waits hidden for its ball")
    end
    Game.AddScheduledFunc(Game.GetTime() + REAPER_BALL_FLIGHT, "bossarenareaper" .. name, "init.BossArenaReaperArrives",
        name)
end

function Archfiend.LaunchTrapGame(trap, ...)
    record("Archfiend", "LaunchTrapGame", trap, ...)
    Game.AddScheduledFunc(Game.GetTime() + 2, "bossarenafree", "init.BossArenaFreePlayer")
end

local function method(name, fn)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil then
        local ai = e.oAI
        local ok, err = pcall(function() ai[fn](ai) end)
        if not ok then
            print("Arena: " .. fn .. " failed: " .. tostring(err))
        end
    end
end

function init.ArenaArchfiendAttackRain(name) method(name, "AttackRain") end
function init.ArenaArchfiendTrapAttack(name) method(name, "TrapAttack") end
function init.ArenaArchfiendInvokeReapers(name) method(name, "InvokeReapers") end
function init.ArenaArchfiendWave(name)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil and e.oAI.CombatPhase == 1 then
        method(name, "SphereAttack")
    end
end

function BossArenaArchfiend.main()
end
