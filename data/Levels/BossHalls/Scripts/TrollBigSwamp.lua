-- The swamp troll's hook module in the boss halls: its hooks are logged as
-- the arena logs them. Its class is the big troll's with the obstacle
-- attack; breakable crates stand on the troll's straight run at Kestrel, a
-- club lies by the troll's place, and Kestrel carries the second chain, with
-- which the crystal can drive the troll crazy. The troll's probe finds a
-- crate ahead and leaves it the obstacle life; its obstacle attack's blow
-- takes that life, and the broken crate goes.
local dummyAt = init.ArenaDummyAt
-- Where the crates stand, as fractions of the way from the troll to Kestrel.
local CRATES = { 0.3, 0.5, 0.7 }
-- A crate reaches up into the probe ahead of the troll's middle, and is
-- heavy enough not to be shouldered off its run.
local CRATE_SIZE = 100
local CRATE_MASS = 200
-- The blow lands this far ahead of the troll, reaching this far round.
local BLOW_AHEAD = 150
local BLOW_REACH = 100
local BLOW_DAMAGE = 1

function BossTrollBigSwamp.SetUpHall(at)
    Game.Set("ChainModelInUse", 2)
    local start = dummyAt("DM_Kestrel_TrollBigSwamp")
    if at == nil or start == nil then
        print("BossHalls: no swamp troll's hall")
        return
    end
    local placed = 0
    for i, f in ipairs(CRATES) do
        local crate = Game.CreateEntity(string.format("SwampCrate%02d", i), "PxBoxPhysics",
                                        V3D(at.x + (start.x - at.x) * f, at.y + CRATE_SIZE / 2,
                                            at.z + (start.z - at.z) * f))
        if crate ~= nil then
            crate.BoxDimensions = V3D(CRATE_SIZE, CRATE_SIZE, CRATE_SIZE)
            crate.Mesh = "Models/Props/Chest/Chest.M3D"
            crate.Mass = CRATE_MASS
            crate.Life = 50
            crate.OnDeath = "BossTrollBigSwamp.OnCrateBroken"
            crate.Enable = 1
            placed = placed + 1
        end
    end
    local club = Game.CreateEntity("SwampClub", "Obj", V3D(at.x + 300, at.y + 30, at.z))
    if club ~= nil then
        club.Mesh = "Models/Props/Pillar/Pillar.M3D"
    end
    print(string.format("BossHalls: %d crates in the swamp troll's way", placed))
end

-- The obstacle attack's blow: the first physics body in reach ahead of the
-- troll is struck by it.
function BossTrollBigSwamp.ObstacleBlow(name)
    local troll = Game.GetEntity(name)
    if troll == nil then
        return
    end
    local p, yaw = troll.Pos, math.rad(troll.Ang.y)
    local ahead = V3D(p.x - math.sin(yaw) * BLOW_AHEAD, p.y, p.z - math.cos(yaw) * BLOW_AHEAD)
    local struck = Game.TestSphere(ahead, BLOW_REACH, "P", name)
    local body = struck ~= nil and struck ~= "" and Game.GetEntity(struck) or nil
    if body == nil or body.Life <= 0 then
        return
    end
    body.oWeapHit.Attacker = name
    body.Life = body.Life - BLOW_DAMAGE
end

function BossTrollBigSwamp.OnCrateBroken(crate, attacker)
    print(string.format("BossHalls: %s breaks %s", attacker ~= "" and attacker or "something", crate))
    local e = Game.GetEntity(crate)
    if e ~= nil then
        e:Del()
    end
end

function BossTrollBigSwamp.main()
    local cls = Trolls.BuildClass("TrollBigSwamp")
    -- both obstacle attacks, empty-handed and with the club, strike at their middle
    for _, action in ipairs({ "ObstacleBreaker", "PickAttack" }) do
        local act = cls ~= nil and cls:GetAct(action) or nil
        if act ~= nil then
            local e = act:NewEvent(0.5)
            e.Name = "ObstacleBlow"
            e.Func = "BossTrollBigSwamp.ObstacleBlow"
        end
    end
end
