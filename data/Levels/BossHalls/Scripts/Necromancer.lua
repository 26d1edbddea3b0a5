-- The necromancer's hook module in the boss halls: every call is logged as
-- the arena logs its hooks ("Arena hook: Necromancer.<hook>(<arguments>)");
-- a ball flies to a raised creature, which a moment later shows its root and
-- comes to life (a zombie rises where it stands).
local BALL_FLIGHT = 1.0
-- creature name -> its behaviour, while its ball flies
local flying = {}

local function text(v)
    return init.ArenaText(v)
end

local function log(fn, ...)
    init.ArenaRecordCall("Necromancer", fn, ...)
end

function init.BossBallArrives(name)
    local behaviour = flying[name]
    flying[name] = nil
    local e = Game.GetEntity(name)
    if e == nil or e.Life <= 0 then
        return
    end
    init.BossHallsWatch(name, behaviour)
    e:SetNodeVisibility("DC_Root", 1)
    local ai = e.oAI
    if ai ~= nil then
        if behaviour == "Zombie" then
            pcall(function() ai:OnAppear() end)
        end
        ai.bEnable = true
    end
end

local function ball(fn, behaviour)
    return function(necromancer, creature)
        log(fn, necromancer, creature)
        local name = text(creature)
        flying[name] = behaviour
        Game.AddScheduledFunc(Game.GetTime() + BALL_FLIGHT, "bossball" .. name, "init.BossBallArrives", name)
    end
end

Necromancer = Necromancer or {}
Necromancer.CreateBall = ball("CreateBall", "Zombie")
Necromancer.CreateReaperBall = ball("CreateReaperBall", "Reaper")
for _, fn in ipairs({ "CreateLeechBall", "CreateLeechReaperBall", "EndChargeFX", "DoHitCenter" }) do
    Necromancer[fn] = function(...)
        log(fn, ...)
    end
end

function BossNecromancer.main()
end
