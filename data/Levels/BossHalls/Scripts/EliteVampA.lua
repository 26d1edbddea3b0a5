-- The first elite vampire's hook module in the boss halls: every call is
-- logged as the arena logs its hooks ("Arena hook: EliteVampA.<hook>(...)").
-- As the level's script would, it throws and catches the boomerang (the
-- vampire's "bBoomThrown" while it flies, "bHasUsedBoomerang" once one came
-- back) and, after the first wave's scene, starts the second wave.
local BOOMERANG_SECONDS = 1.2
local SCENE_SECONDS = 2
-- Now and then Kestrel keeps away, as a player who would rather not close
-- in: its far attacks answer.
local KEEP_AWAY_EVERY = 3
local KEEP_AWAY_DISTANCE = 1100

local function log(fn, ...)
    init.ArenaRecordCall("EliteVampA", fn, ...)
end

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

local hall = nil

function BossEliteVampA.SetUpHall(at)
    hall = at
    -- The arena's camera stands back: the whole arena is in view.
    Act.GetClass("Kestrel")
    Act.SetCls("CamDist", 1500)
end

function init.EliteVampAKeepAway()
    if init.arena.over or hall == nil then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + KEEP_AWAY_EVERY, "elitevampaaway", "init.EliteVampAKeepAway")
    local kestrel = Game.GetEntity("Kestrel")
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "EliteVampA" and e ~= nil and e.Life > 0 and kestrel ~= nil then
            local v, k = e.Pos, kestrel.Pos
            local dx, dz = k.x - v.x, k.z - v.z
            if dx * dx + dz * dz < 700 * 700 then
                -- to the hall's side away from the vampire
                local cx, cz = hall.x, hall.z - 400
                local ax, az = cx - v.x, cz - v.z
                local len = math.sqrt(ax * ax + az * az)
                if len < 1 then
                    ax, az, len = 0, -1, 1
                end
                local kx, kz = v.x + ax / len * KEEP_AWAY_DISTANCE, v.z + az / len * KEEP_AWAY_DISTANCE
                kestrel.Pos = V3D(kx, k.y, kz)
                -- facing the vampire: its far attacks are made in view
                local yaw = math.deg((math.atan2 or math.atan)(-(v.x - kx), -(v.z - kz)))
                kestrel.Ang = V3D(0, yaw, 0)
                kestrel.ViewAng = V3D(0, yaw, 0)
                print("BossHalls: Kestrel keeps away from " .. name)
            end
        end
    end
end

local after = init.arena.afterFighters
init.arena.afterFighters = function(behaviours)
    if after ~= nil then
        after(behaviours)
    end
    Game.AddScheduledFunc(Game.GetTime() + KEEP_AWAY_EVERY, "elitevampaaway", "init.EliteVampAKeepAway")
end

EliteVampA = EliteVampA or {}

function EliteVampA.LaunchWave1Morematic(name)
    log("LaunchWave1Morematic", name)
    Game.AddScheduledFunc(Game.GetTime() + SCENE_SECONDS, "elitevampawave", "init.EliteVampAWave2", name)
end

function EliteVampA.LaunchWave2Morematic(name)
    log("LaunchWave2Morematic", name)
end

-- The first wave's scene is over: the second wave, and blows reach it again.
function init.EliteVampAWave2(name)
    local e = Game.GetEntity(name)
    local ai = aiOf(name)
    if e == nil or ai == nil or e.Life <= 0 then
        return
    end
    ai:StartWave2()
    e.Invulnerable = 0
    print("BossHalls: " .. name .. " starts wave 2")
end

-- The frame events of its actions.
local function own(method)
    local previous = init["Arena" .. method]
    init["Arena" .. method] = function(name)
        if init.arena.kinds[name] ~= "EliteVampA" then
            if previous ~= nil then
                previous(name)
            end
            return
        end
        local ai = aiOf(name)
        if ai ~= nil then
            pcall(function() ai[method](ai) end)
        end
    end
end
for _, method in ipairs({ "OnBeforeThrowBoom", "OnAfterBoomAttack", "OnDuringDodge", "OnAfterDodge" }) do
    own(method)
end

-- The throw: the boomerang flies from its hand and comes back after a while.
local throwB = init.ArenaOnThrowBoomerang
function init.ArenaOnThrowBoomerang(name)
    if init.arena.kinds[name] ~= "EliteVampA" then
        if throwB ~= nil then
            throwB(name)
        end
        return
    end
    local e = Game.GetEntity(name)
    local ai = aiOf(name)
    if e == nil or ai == nil then
        return
    end
    local p = e.Pos
    ai.bBoomThrown = true
    pcall(function() ai:OnThrowBoomerang(p.x, p.y, p.z) end)
    print("BossHalls: " .. name .. " throws its boomerang")
    Game.AddScheduledFunc(Game.GetTime() + BOOMERANG_SECONDS, "elitevampaboom", "init.EliteVampACatch", name)
end

function init.EliteVampACatch(name)
    local ai = aiOf(name)
    if ai ~= nil then
        ai.bBoomThrown = false
        ai.bHasUsedBoomerang = true
    end
end

function BossEliteVampA.main()
end
