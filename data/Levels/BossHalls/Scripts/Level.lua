-- The boss halls' timeline: loaded by the level start module (Scripts/init.lua)
-- when the halls start. Each boss of the third group has a walled hall with
-- its dummies "DM_Kestrel_<Boss>" (Kestrel's start) and "DM_<Boss>". The
-- fight is the arena's (Scripts/ArenaFight.lua): the save variable
-- "ArenaFight" names the fighters, the first named boss's hall receives
-- Kestrel, and each fighter stands at its "DM_<Behaviour>". The log is the
-- arena's, creatures a boss raises included.
Game.PreloadLibrary("Scripts/ArenaFight.lua", "ArenaFight", true)
local dummyAt = init.ArenaDummyAt
-- The hall Kestrel waits in until the fight's first step reads the variable.
local FIRST_HALL = "Necromancer"

init.arena.defaultFight = FIRST_HALL
-- A boss's cycle needs its time: the necromancer's second special attack
-- (its first invocation) comes some 25 s in, 10 s after its charge ends.
init.arena.fightSeconds = 45

-- A fighter without a dummy of its own stands beside the first named boss.
init.arena.fighterAt = function(behaviour, index)
    local at = dummyAt("DM_" .. behaviour)
    if at ~= nil or init.arena.firstBoss == nil then
        return at
    end
    local boss = dummyAt("DM_" .. init.arena.firstBoss)
    return boss ~= nil and V3D(boss.x + 300 * (index - 1), boss.y, boss.z - 300) or nil
end

-- A raised creature joins the watched fighters: its actions and life are logged.
function init.BossHallsWatch(name, behaviour)
    if init.arena.kinds[name] ~= nil then
        return
    end
    local e = Game.GetEntity(name)
    init.arena.kinds[name] = behaviour
    init.arena.fighters[#init.arena.fighters + 1] = name
    init.arena.life[name] = e ~= nil and e.Life or 0
end

-- Kestrel goes to the first named boss's hall; a necromancer's crews need
-- their kinds' classes and values before it makes its pool.
init.arena.beforeFighters = function(behaviours)
    local kestrel = Game.GetEntity("Kestrel")
    init.arena.firstBoss = behaviours[1] or FIRST_HALL
    local start = dummyAt("DM_Kestrel_" .. (behaviours[1] or FIRST_HALL))
    if kestrel ~= nil and start ~= nil then
        kestrel.Pos = V3D(start.x, start.y + kestrel.FloorDist + 50, start.z)
        print("BossHalls: Kestrel in the " .. (behaviours[1] or FIRST_HALL) .. " hall")
    end
    for _, b in ipairs(behaviours) do
        -- a boss's hall module sets up its hall's objects
        local hall = _G["Boss" .. b]
        if hall ~= nil and hall.SetUpHall ~= nil then
            hall.SetUpHall(dummyAt("DM_" .. b))
        end
        if b == "Necromancer" then
            ArenaFighters.BuildClasses({ "Zombie", "Reaper" })
            for _, crew in ipairs({ "Zombie", "Reaper" }) do
                init.ArenaSetUpKind(crew, ArenaFighters.KINDS[crew])
            end
            -- raised zombies rise where the necromancer's ring puts them
            AISpec.SetBehavParamValue("Zombie", "AppearOnlyInConvexTriggers", 0, 0, 1)
        elseif b == "Darklord2V" then
            -- the warriors it summons
            ArenaFighters.BuildClasses({ "VampireWarrior" })
            init.ArenaSetUpKind("VampireWarrior", ArenaFighters.KINDS.VampireWarrior)
        end
    end
end

function Level.main()
    print("BossHalls: level " .. Game.GetLevelPath() .. " running")
end

function Level.KestrelArrives(kestrel)
    init.ArenaKestrelArrives(kestrel, "DM_Kestrel_" .. FIRST_HALL, "DM_" .. FIRST_HALL)
    print("Player: Kestrel in the boss halls")
end

function Level.Ready()
    Game.PreloadLibrary("Levels/BossHalls/Scripts/Graphs.lua", "BossHallsGraphs", true)
end
