-- The swamp troll's hook module in the boss halls: its hooks are logged as
-- the arena logs them. Its class is the big troll's with the obstacle
-- attack; breakable crates stand between Kestrel and the troll, a club lies
-- by the troll's place, and Kestrel carries the second chain, with which the
-- crystal can drive the troll crazy.
local dummyAt = init.ArenaDummyAt
local CRATES = { 0.3, 0.5, 0.7 }

function BossTrollBigSwamp.SetUpHall(at)
    Game.Set("ChainModelInUse", 2)
    local start = dummyAt("DM_Kestrel_TrollBigSwamp")
    if at == nil or start == nil then
        print("BossHalls: no swamp troll's hall")
        return
    end
    local placed = 0
    for i, f in ipairs(CRATES) do
        local side = (i % 2 == 0) and 60 or -60
        local crate = Game.CreateEntity(string.format("SwampCrate%02d", i), "PxBoxPhysics",
                                        V3D(at.x + (start.x - at.x) * f + side, at.y + 60,
                                            at.z + (start.z - at.z) * f))
        if crate ~= nil then
            crate.BoxDimensions = V3D(60, 40, 40)
            crate.Mesh = "Models/Props/Chest/Chest.M3D"
            crate.Mass = 20
            crate.Life = 50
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

function BossTrollBigSwamp.main()
    Trolls.BuildClass("TrollBigSwamp")
end
