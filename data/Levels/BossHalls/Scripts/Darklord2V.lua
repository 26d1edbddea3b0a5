-- The vampire dark lord's hook module in the boss halls: the warriors it
-- summons ("VW<n>") join the watched fighters as they appear, and once its
-- first crazy period is over the hall moves its fight to wave 2, as a level
-- script would after its scene.
local WATCH_EVERY = 0.25
-- boss name -> whether its first crazy period has begun
local crazed = {}

local function watchSummoned()
    for i = 0, 9 do
        local name = "VW" .. i
        local e = Game.GetEntity(name)
        if e ~= nil and init.arena.kinds[name] == nil then
            init.BossHallsWatch(name, "VampireWarrior")
            init.ArenaPlays(name)
        end
    end
end

-- The summoning's frame event: the warriors come, then are watched at once.
function init.ArenaOnInvoke(name)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil then
        local ai = e.oAI
        pcall(function() ai:OnInvoke() end)
    end
    watchSummoned()
end

function init.BossDarklord2VWatch()
    if init.arena.over then
        return
    end
    watchSummoned()
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "Darklord2V" and e ~= nil and e.oAI ~= nil and e.Life > 0 then
            local ai = e.oAI
            if ai.bIsCrazy then
                crazed[name] = true
            elseif crazed[name] and ai.iWave == 1 then
                crazed[name] = nil
                pcall(function() ai:StartWave2() end)
                print("BossHalls: " .. name .. " moves to wave 2")
            end
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + WATCH_EVERY, "bossdarklord2v", "init.BossDarklord2VWatch")
end

-- The hall's watch starts with the fighters.
local after = init.arena.afterFighters
init.arena.afterFighters = function(behaviours)
    if after ~= nil then
        after(behaviours)
    end
    Game.AddScheduledFunc(Game.GetTime() + WATCH_EVERY, "bossdarklord2v", "init.BossDarklord2VWatch")
end

function BossDarklord2V.main()
end
