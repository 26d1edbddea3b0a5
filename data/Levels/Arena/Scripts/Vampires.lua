-- The vampire warriors' surroundings in the arena: a shaft of light round
-- the first warrior's start for the fight's first seconds (a warrior
-- standing in it burns), two secure spots on the far side of the courtyard,
-- and a refuge's convex trigger that the second warrior holds for a while,
-- fleeing from Kestrel to the spots meanwhile. The AI methods the vampires'
-- frame events call are here too, for the arena and the boss halls.
local LIGHT_RADIUS = 350
local LIGHT_SECONDS = 4
local REFUGE_AT = 8
local REFUGE_SECONDS = 10
local SPOTS = { { -1600, 1200 }, { 1600, 1200 } }

for _, method in ipairs({ "OnAfterDodge", "RecoverFromCatch", "OnAfterCatch", "OnInvoke", "RecoverFromFinalGrip" }) do
    init["Arena" .. method] = init["Arena" .. method] or function(name)
        local e = Game.GetEntity(name)
        if e ~= nil and e.oAI ~= nil then
            local ai = e.oAI
            pcall(function() ai[method](ai) end)
        end
    end
end

local light = nil
-- the warrior holding the refuge
local holder = nil

local function warriors()
    local names = {}
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "VampireWarrior" and e ~= nil and e.Life > 0 and e.oAI ~= nil then
            names[#names + 1] = name
        end
    end
    return names
end

-- Every 0.25 s: a warrior in the light burns, one out of it does not.
function init.ArenaVampireLight()
    if init.arena.over then
        return
    end
    local on = light ~= nil and Game.GetTime() - init.arena.start < LIGHT_SECONDS
    for _, name in ipairs(warriors()) do
        local e = Game.GetEntity(name)
        local p = e.Pos
        local inside = on and (p.x - light.x) ^ 2 + (p.z - light.z) ^ 2 < LIGHT_RADIUS ^ 2
        local ai = e.oAI
        if ai.bIsBurning ~= inside then
            ai.bIsBurning = inside
            print("Arena: " .. name .. (inside and " burns in the light" or " stands in the shade"))
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "arenavampirelight", "init.ArenaVampireLight")
end

local function refuge(at)
    local e = Game.CreateEntity("VampireRefuge", "Obj", at)
    if e == nil then
        return nil
    end
    e.Mesh = "Models/Physics/COL_VampireRefuge/COL_VampireRefuge.m3d"
    local trigger = AISpec.CreateConvexTrigger(e)
    e.bIgnoreCollision = true
    e.bActive = false
    if trigger ~= nil then
        trigger.Name = "VampireRefuge"
    end
    return trigger
end

function init.ArenaVampireRefuge(give)
    local names = warriors()
    local name = give == 1 and (names[2] or names[1]) or holder
    local trigger = AISpec.GetConvexTriggerByName("VampireRefuge")
    local e = name ~= nil and Game.GetEntity(name) or nil
    if e == nil or e.oAI == nil or trigger == nil or init.arena.over then
        return
    end
    holder = name
    local ai = e.oAI
    if give == 1 then
        ai.oConvexTrigger = trigger
        print("Arena: " .. name .. " holds the refuge")
        Game.AddScheduledFunc(Game.GetTime() + REFUGE_SECONDS, "arenavampirerefuge", "init.ArenaVampireRefuge", 0)
    else
        ai.oConvexTrigger = nil
        print("Arena: " .. name .. " leaves the refuge")
    end
end

-- The flying dark lords: how high above their start each first hovers.
local flyers = {}

function init.ArenaVampireFlyers()
    if init.arena.over then
        return
    end
    local waiting = false
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        local f = flyers[name]
        if init.arena.kinds[name] == "Darklord2" and e ~= nil and e.oAI ~= nil then
            if f == nil then
                f = { start = e.Pos.y }
                flyers[name] = f
            end
            if not f.told and e.oAI.SteerState == 3 then
                f.told = true
                print(string.format("Arena: %s hovers %.0f above its start", name, e.Pos.y - f.start))
            end
            waiting = waiting or not f.told
        end
    end
    if waiting then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "arenavampireflyers", "init.ArenaVampireFlyers")
    end
end

local function setUp(behaviours)
    for _, b in ipairs(behaviours) do
        if b == "Darklord2" then
            init.ArenaVampireFlyers()
            break
        end
    end
    local vampires = false
    for _, b in ipairs(behaviours) do
        vampires = vampires or b == "VampireWarrior"
    end
    local first = init.ArenaDummyAt("DM_Fighter01")
    local start = init.ArenaDummyAt("DM_Start")
    if not vampires or first == nil or start == nil then
        return
    end
    -- the vampires' fight runs its 40 s
    init.arena.fightSeconds = 40
    light = V3D(first.x, first.y, first.z)
    print(string.format("Arena: light at (%.0f, %.0f, %.0f)", light.x, light.y, light.z))
    for i, s in ipairs(SPOTS) do
        local spot = AISpec.CreateSmartObject()
        spot.Name = string.format("ArenaSecure%02d", i)
        spot.RawType = "securespot"
        local point = spot:CreateSmartData()
        point.UsableBy = "VampireWarrior"
        point.PickAction = "Hide"
        point.Pos = V3D(s[1], start.y, s[2])
        AISpec.ActivateSmartObject(spot.Name)
        print(string.format("Arena: securespot %s at (%.0f, %.0f, %.0f) for VampireWarrior", spot.Name, s[1],
                            start.y, s[2]))
    end
    -- the refuge stands out of Kestrel's way: he is never inside it
    refuge(V3D(2400, start.y, 2400))
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "arenavampirelight", "init.ArenaVampireLight")
    Game.AddScheduledFunc(Game.GetTime() + REFUGE_AT, "arenavampirerefuge", "init.ArenaVampireRefuge", 1)
end

-- After the level's own additions.
local after = init.arena.afterFighters
init.arena.afterFighters = function(behaviours)
    if after ~= nil then
        after(behaviours)
    end
    setUp(behaviours)
end

function ArenaVampires.main()
end
