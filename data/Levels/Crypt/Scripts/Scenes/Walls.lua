-- The first hall's wall probes: physics and map collision, sight and a bolt.
-- Loaded by the crypt's Level.lua, in its order of scenes.

-- The crypt's first hall, aimed through its north wall (z 1000): a segment,
-- a sphere and a slide, first through the physics scene, then with the
-- physics switches off through the map collision; then a line of sight and
-- a bolt fired at the wall.
local physicsSwitches = {"PhysxTestLine3D", "PhysxTestSphere", "PhysxTestSlideSphere", "PhysxTestSlide2DSphere",
                         "PhysxTestBox"}

local function probeWall(kind)
    local from, to = V3D(-600, 100, 0), V3D(-600, 100, 1500)
    local point, normal, surface = Game.TestLine(from, to, "")
    if normal ~= nil then
        print(string.format("Walls: %s line hits at z %.0f, normal z %.0f, surface %d", kind, point.z, normal.z, surface))
    else
        print("Walls: " .. kind .. " line hits nothing")
    end
    local hit, stop = Game.WorldSphereCollisionTest(from, to, 20)
    print(string.format("Walls: %s sphere %s at z %.0f", kind, hit and "stops" or "passes", stop.z))
    local slid = Game.SafeSlide(from, to, 20)
    print(string.format("Walls: %s slide ends at z %.0f", kind, slid.z))
end

function init.WallBoltHit(bolt, x, y, z, struck, surface)
    print(string.format("Walls: bolt hit %s (%s) at z %.0f", struck and struck.Name or "the level", surface, z))
end

function init.WallBoltRests()
    local bolt = Game.GetEntity("WallBolt")
    if bolt ~= nil then
        print(string.format("Walls: bolt rests at z %.0f", bolt.Pos.z))
    end
end

function init.ProbeWalls()
    local point, normal, surface = Game.TestLine(V3D(-600, 100, 0), V3D(-600, 100, 1500), "", "", true)
    print(string.format("Walls: physics segment hits at z %.0f, surface %d", point.z, surface or -1))
    probeWall("physics")
    for _, name in ipairs(physicsSwitches) do
        Game.Set(name, 0)
    end
    probeWall("map")
    for _, name in ipairs(physicsSwitches) do
        Game.Set(name, 1)
    end
    local centre, size = Game.GetWorldCollisionBox()
    print(string.format("Walls: the world box is %.0f x %.0f x %.0f", size.x, size.y, size.z))

    -- Targeting's line of sight: the wall hides what lies beyond it.
    local warden = Game.CreateEntity("Warden", "WalkChar", V3D(-600, 100, 600))
    warden.UsrControl = 0
    local lurker = Game.CreateEntity("Lurker", "WithLife", V3D(-600, 100, 1300))
    lurker.Life = 100
    local behind = Game.GetAimEntity("Warden", 1000, 0)
    lurker.Pos = V3D(-600, 100, 900)
    local inside = Game.GetAimEntity("Warden", 1000, 0)
    print(string.format("Walls: the warden aims at '%s' behind the wall, '%s' in the hall", behind, inside))

    local bolt = Game.CreateEntity("WallBolt", "Missile", V3D(-600, 100, 500))
    bolt.TimeToExplode = 10
    -- head on, a bounce leaves it no speed: it stays where it struck
    bolt.bBounceOnHit = true
    bolt.OnHit = "init.WallBoltHit"
    bolt.Vel = V3D(0, 0, 1500)
    Game.AddScheduledFunc(Game.GetTime() + 1, "wallbolt", "init.WallBoltRests")
end
