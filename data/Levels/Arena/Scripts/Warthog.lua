-- Kestrel's footwork in a fight with a warthog. Standing still he keeps the
-- warthog at the near end of its chase, under 500 units: too near for it to
-- charge ("AttackSpecial" wants 500 to 1500 units and a free lane) or to
-- offer its back to a goblin (the player must be 500 units away). So once
-- the warthog has come within STEP_WHEN of him, he steps STEP_TO away from
-- it, towards the middle of the courtyard where its lane is free, and then
-- holds his ground for STEP_EVERY seconds; the goblins follow him and stay
-- near enough to the warthog to climb on its back.
local STEP_WHEN = 600
local STEP_TO = 900
local STEP_EVERY = 5
-- the middle of the fighters' ground, and how far from it he stays
local MIDDLE = V3D(0, 0, -750)
local ROOM = 2000
local FIRST_STEP_AFTER = 8
local lastStep = nil

local function warthogNear(kestrel)
    local k = kestrel.Pos
    for name, behaviour in pairs(init.arena.kinds) do
        local e = Game.GetEntity(name)
        if behaviour == "Warthog" and e ~= nil and e.Life > 0 then
            local p = e.Pos
            local dx, dz = k.x - p.x, k.z - p.z
            if dx * dx + dz * dz < STEP_WHEN * STEP_WHEN then
                return e
            end
        end
    end
    return nil
end

function init.ArenaKestrelSteps()
    if init.arena.over then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "arenasteps", "init.ArenaKestrelSteps")
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil or Game.GetTime() - lastStep < STEP_EVERY then
        return
    end
    local warthog = warthogNear(kestrel)
    if warthog == nil then
        return
    end
    local w, k = warthog.Pos, kestrel.Pos
    local dx, dz = MIDDLE.x - w.x, MIDDLE.z - w.z
    if dx * dx + dz * dz < 100 * 100 then
        dx, dz = k.x - w.x, k.z - w.z
    end
    local d = math.sqrt(dx * dx + dz * dz)
    if d < 1 then
        dx, dz, d = 0, 1, 1
    end
    local x = math.max(MIDDLE.x - ROOM, math.min(MIDDLE.x + ROOM, w.x + dx / d * STEP_TO))
    local z = math.max(MIDDLE.z - ROOM, math.min(MIDDLE.z + ROOM, w.z + dz / d * STEP_TO))
    kestrel.Pos = V3D(x, k.y, z)
    lastStep = Game.GetTime()
    print(string.format("Arena: Kestrel steps away from %s to (%.0f, %.0f)", warthog.Name, x, z))
    -- the goblins keep to the warthog's sides, where its back is in reach:
    -- near enough to ask for it, yet farther than a goblin's shortest walk
    -- (200 units) from the mount point, which lies on one of those sides
    local side = 0
    for name, behaviour in pairs(init.arena.kinds) do
        local g = Game.GetEntity(name)
        if behaviour == "Goblin" and g ~= nil and g.Life > 0 then
            side = side + 1
            local off = side % 2 == 0 and -400 or 400
            g.Pos = V3D(w.x - dz / d * off, g.Pos.y, w.z + dx / d * off)
        end
    end
end

-- Loaded at the fight's first step, before the fighters stand.
function ArenaWarthog.main()
    lastStep = Game.GetTime() + FIRST_STEP_AFTER - STEP_EVERY
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "arenasteps", "init.ArenaKestrelSteps")
end
