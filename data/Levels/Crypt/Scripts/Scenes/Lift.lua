-- The ossuary's lift with its rider, and the crypt's lines.
-- Loaded by the crypt's Level.lua, in its order of scenes.

-- The ossuary's lift: a kinematic slab raised 200 and lowered again once, a
-- little each logic slot (its physics actor takes each pose in the next
-- simulation), with a walker riding it.
local cryptLift = { t = 0 }

local function cryptRiderHeight(lift)
    local rider = Game.GetEntity("LiftRider")
    return rider ~= nil and rider.Pos.y - lift.Pos.y or 0
end

function init.CryptLiftSlot(name, step)
    local lift = Game.GetEntity(name)
    local s = cryptLift
    if s.down then
        return
    end
    -- the rider settles on the slab first; each end is measured once the slab has stood still a while
    s.t = s.t + step
    local t = s.t - 1
    local y = 0
    if t >= 0 and t < 2 then
        y = 100 * t
        s.start = s.start or cryptRiderHeight(lift)
    elseif t >= 2 and t < 2.5 then
        y = 200
        if t >= 2.25 and not s.up then
            s.up = true
            print(string.format("Crypt lift: up, the rider %.0f above it (%.0f before it rose)",
                                cryptRiderHeight(lift), s.start or 0))
        end
    elseif t >= 2.5 and t < 4.5 then
        y = 200 - 100 * (t - 2.5)
    elseif t >= 4.75 then
        s.down = true
        print(string.format("Crypt lift: down, the rider %.0f above it", cryptRiderHeight(lift)))
        return
    end
    lift.Pos = V3D(3500, y, 0)
end

local function buildCryptLift()
    local lift = Game.CreateEntity("CryptLift", "PxDynamicElement", V3D(3500, 0, 0))
    if lift == nil then
        return
    end
    lift.Mesh = "Models/Props/CryptLift.m3d"
    lift.TriangleMesh = "Models/Props/CryptLift.pxs"
    lift.OnObjSlot = "init.CryptLiftSlot"
    -- the rider comes once the level's own characters are made and named
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "cryptrider", "init.CryptLiftRider")
end

function init.CryptLiftRider()
    local rider = Game.CreateEntity("LiftRider", "WalkChar", V3D(3500, 150, 0))
    if rider ~= nil then
        rider.UsrControl = -1 -- no player steers it
        rider.ActCtrl = "Walker"
    end
end

-- The crypt's traversal lines along the chapel's north wall, run from east
-- to west so that a hang on them faces the wall: the wall line, its rune
-- segment further east, a balance beam above the rune (over the same span,
-- so a climb keeps its place along the line) and a jump line off the beam's
-- west end.
local function buildCryptLines()
    local lines = Game.GetLineHelperManager()
    lines.oNodes.n = 1
    local nodes = lines.oNodes["1"]
    nodes.n = 6
    nodes["1"].Pos = V3D(2500, 220, 980)
    nodes["2"].Pos = V3D(2100, 220, 980)
    nodes["3"].Pos = V3D(2900, 220, 980)
    nodes["4"].Pos = V3D(2900, 330, 930)
    nodes["5"].Pos = V3D(2500, 330, 930)
    nodes["6"].Pos = V3D(2300, 330, 930)
    lines.oSegment.n = 4
    local kinds = { { "1", "2", 0, "chapel wall" }, { "3", "1", 0, "RUNE=12" }, { "4", "5", 1, "beam" },
                    { "5", "6", 2, "jump" } }
    for i, k in ipairs(kinds) do
        local segment = lines.oSegment[tostring(i)]
        segment.oP1, segment.oP2 = nodes[k[1]], nodes[k[2]]
        segment.Type = k[3]
        segment.Info = k[4]
    end
    -- Up from the rune onto the beam.
    lines.oSegment["2"].NextLine = 2
    print(string.format("Lines: %d segments", lines.oSegment.n))
end

-- shared with the scenes after this one
CryptScenes.buildCryptLift = buildCryptLift
CryptScenes.buildCryptLines = buildCryptLines
