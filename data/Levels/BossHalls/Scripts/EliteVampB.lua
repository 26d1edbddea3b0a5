-- The second elite vampire's hook module in the boss halls: every call is
-- logged as the arena logs its hooks ("Arena hook: EliteVampB.<hook>(...)").
-- Its hall holds its two boomerangs ("LeftBoom", "RightBoom"), its iron
-- maiden and, beside it, the greater lycanthropes that fight as its allies.
-- The hooks answer as the level's script would: "UpdateAliveLycans" writes
-- the count of living allies, "MakeLycanVulnerable" lets the fight kill
-- one, "TeleportToLycanPos" moves the vampire beside one. Its arena's
-- centre is its hall's middle, the player's fixed spot just before it.
local HOP_EVERY = 0.4
-- In the fight's first part Kestrel keeps away from the vampire now and then,
-- as a player who would rather not close in: its boomerangs and hops answer.
local KEEP_AWAY_EVERY = 1
local KEEP_AWAY_UNTIL = 20

local function log(module, fn, ...)
    init.ArenaRecordCall(module, fn, ...)
end

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

-- The living allies, in the arena's order.
local function lycans()
    local alive = {}
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "LycanthropeGreater" and e ~= nil and e.Life > 0 then
            alive[#alive + 1] = e
        end
    end
    return alive
end

local hall = nil

-- Its lycanthropes are its drain: Kestrel's blows spare them while it stands,
-- until "MakeLycanVulnerable" opens one to them.
local opened = {}
init.arena.spare = function(name)
    if init.arena.kinds[name] ~= "LycanthropeGreater" or opened[name] then
        return false
    end
    for _, other in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(other)
        if init.arena.kinds[other] == "EliteVampB" and e ~= nil and e.Life > 0 then
            return true
        end
    end
    return false
end

function BossEliteVampB.SetUpHall(at)
    if at == nil then
        return
    end
    hall = at
    Game.CreateEntity("LeftBoom", "Obj", V3D(at.x - 60, at.y + 150, at.z))
    Game.CreateEntity("RightBoom", "Obj", V3D(at.x + 60, at.y + 150, at.z))
    Game.CreateEntity("IronMaiden", "Obj", V3D(at.x + 900, at.y, at.z + 600))
    -- The arena's camera stands back: its hops need their whole rings in view.
    Act.GetClass("Kestrel")
    Act.SetCls("CamDist", 1500)
    print("BossHalls: the elite hall has its boomerangs and its iron maiden")
end

-- The vampire's arena is its hall: the centre 400 before its dummy, the player's spot 225 before that.
local after = init.arena.afterFighters
init.arena.afterFighters = function(behaviours)
    if after ~= nil then
        after(behaviours)
    end
    if hall == nil then
        return
    end
    for _, name in ipairs(init.arena.fighters) do
        local ai = aiOf(name)
        if init.arena.kinds[name] == "EliteVampB" and ai ~= nil then
            ai:SetArenaCentre(hall.x, hall.y + 40, hall.z - 400)
            ai:SetPlayerSpot(hall.x + 12, hall.y, hall.z - 175)
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + KEEP_AWAY_EVERY, "elitevampbaway", "init.EliteVampBKeepAway")
end

function init.EliteVampBKeepAway()
    if init.arena.over or hall == nil or Game.GetTime() - init.arena.start > KEEP_AWAY_UNTIL then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + KEEP_AWAY_EVERY, "elitevampbaway", "init.EliteVampBKeepAway")
    local kestrel = Game.GetEntity("Kestrel")
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "EliteVampB" and e ~= nil and e.Life > 0 and e.Active ~= 0 and kestrel ~= nil then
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
                local kx, kz = cx + ax / len * 700, cz + az / len * 700
                kestrel.Pos = V3D(kx, k.y, kz)
                -- facing the vampire, so the camera behind him shows the arena
                local yaw = math.deg((math.atan2 or math.atan)(-(v.x - kx), -(v.z - kz)))
                kestrel.Ang = V3D(0, yaw, 0)
                kestrel.ViewAng = V3D(0, yaw, 0)
                print("BossHalls: Kestrel keeps away from " .. name)
            end
        end
    end
end

EliteVampB = EliteVampB or {}
for _, fn in ipairs({ "PutBoomerangInHand", "DeleteBoomerangsInHand", "SetupOurMomentCam", "CloseIronMaiden" }) do
    EliteVampB[fn] = function(...)
        log("EliteVampB", fn, ...)
    end
end

-- The leech held Kestrel out of play; with the free camera back after the
-- vampire's return he plays again (the fight's turns wait for him).
function EliteVampB.RestoreFreeCam(...)
    log("EliteVampB", "RestoreFreeCam", ...)
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel ~= nil and kestrel.Active == 0 then
        kestrel.Active = 1
        print("BossHalls: Kestrel is back in play")
    end
end

function EliteVampB.UpdateAliveLycans(name)
    local ai = aiOf(name)
    local n = #lycans()
    log("EliteVampB", "UpdateAliveLycans", name, n)
    if ai ~= nil then
        ai.AliveLycans = n
    end
end

function EliteVampB.MakeLycanVulnerable(name)
    log("EliteVampB", "MakeLycanVulnerable", name)
    -- the lycanthrope is open to Kestrel's blows: his next one kills it
    local alive = lycans()
    if #alive > 0 then
        opened[alive[1].Name] = true
        init.ArenaBlowBelow(alive[1].Name, 0, 0, "EliteVampBLycanKilled")
    end
end

function init.EliteVampBLycanKilled(name)
    print("BossHalls: Kestrel kills " .. name)
end

function EliteVampB.TeleportToLycanPos(name)
    log("EliteVampB", "TeleportToLycanPos", name)
    local e = Game.GetEntity(name)
    local alive = lycans()
    if e ~= nil and #alive > 0 then
        local p = alive[1].Pos
        e.Pos = V3D(p.x + 150, p.y, p.z)
        local v = e.Pos
        print(string.format("BossHalls: %s stands %.0f from %s", name,
                            math.sqrt((v.x - p.x) ^ 2 + (v.z - p.z) ^ 2), alive[1].Name))
    end
end

Kestrel = Kestrel or {}
function Kestrel.IgnoreUsrControl(...)
    log("Kestrel", "IgnoreUsrControl", ...)
end

-- The frame events of its actions.
local function call(method, ...)
    local args = { ... }
    return function(name)
        local ai = aiOf(name)
        if ai ~= nil and init.arena.kinds[name] == "EliteVampB" then
            pcall(function() ai[method](ai, unpack(args)) end)
        end
    end
end

for _, method in ipairs({ "OnAfterBoomAttack", "OnAfterDodge", "OnAfterLeech", "OnLeechingDisappear",
                          "RecoverFromCatch", "OnCenterAppear" }) do
    local previous = init["Arena" .. method]
    local own = call(method)
    init["Arena" .. method] = function(name)
        if init.arena.kinds[name] == "EliteVampB" then
            own(name)
        elseif previous ~= nil then
            previous(name)
        end
    end
end

-- Both hands throw at once.
local throwA = init.ArenaOnThrowBoomerang
function init.ArenaOnThrowBoomerang(name)
    if init.arena.kinds[name] ~= "EliteVampB" then
        if throwA ~= nil then
            throwA(name)
        end
        return
    end
    call("OnThrowBoomerang", 0)(name)
    call("OnThrowBoomerang", 1)(name)
end

-- The teleport's three hops: it vanishes, then shows at each hop point in turn.
function init.ArenaOnEliteVampBHop(name)
    local e = Game.GetEntity(name)
    if e == nil or init.arena.over then
        return
    end
    e.Active = 0
    for i = 0, 2 do
        Game.AddScheduledFunc(Game.GetTime() + HOP_EVERY * (i + 1), "elitevampbhop" .. i, "init.EliteVampBHopAt",
                              name, i)
    end
end

function init.EliteVampBHopAt(name, count)
    local ai = aiOf(name)
    local e = Game.GetEntity(name)
    if ai == nil or e == nil or e.Life <= 0 then
        return
    end
    ai.iDisappearCount = count
    ai:OnAppear()
    if e.oActCtrl ~= nil then
        e.oActCtrl.ForceAction = "Appear"
    end
    print("BossHalls: " .. name .. " appears at hop " .. (count + 1))
end

function BossEliteVampB.main()
end
