-- The ledge and the rune: the jump to the ossuary's ledge, the hang on the
-- chapel's wall line and the rune struck from it.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local lookAt = CryptScenes.lookAt

-- A rune of the chapel's wall line struck from the hang.
function init.RuneStruck(character, number)
    print(string.format("Rune %d struck by %s", number, character.Name))
end

-- After the ledge: Kestrel dropped just below the chapel's wall line, facing
-- the north wall; the ledge test turns the fall into a hang on the line.
function init.KestrelToWallLine()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    print("Player: Kestrel goes to the wall line")
    kestrel.oActCtrl.DefLoop = "Relax"
    kestrel.Pos = V3D(2440, 160, 920)
    kestrel.Ang = V3D(0, 180, 0)
    kestrel.ViewAng = V3D(0, 180, 0)
    kestrel.isFalling = 1
    kestrel.oActCtrl:SetAction("Fall")
    -- Close behind him the view would hold only the wall: while he hangs and
    -- strikes it stands back in the chapel, the wall, the beam and the floor
    -- in sight, and hands the view back before the run along the beam, whose
    -- stick goes by the view.
    local cam = Game.GetEntity("PlayerCam")
    if cam ~= nil then
        lookAt(cam, V3D(2850, 330, 450), V3D(2440, 200, 960), 60, 4.5, 0.4, 1)
    end
end

-- The "Jump" button's press: a hop off the floor.
function init.KestrelJump(name)
    local kestrel = Game.GetEntity(name)
    if kestrel == nil or kestrel.isFalling ~= 0 then
        return
    end
    -- An upward velocity starts the fall; the run's own speed is kept.
    local v = kestrel.Vel
    kestrel.Vel = V3D(v.x, 700, v.z)
    kestrel.oActCtrl:SetAction("Jump")
    print("Player: Kestrel jumps")
end

-- After the whip's blow: Kestrel in the nave, facing its north wall 120 away,
-- for the recording's run into it.
function init.KestrelToNorthWall()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    print("Player: Kestrel goes to the north wall")
    kestrel.Pos = V3D(-500, kestrel.Pos.y, 880)
    kestrel.Ang = V3D(0, 180, 0)
    kestrel.ViewAng = V3D(0, 180, 0)
end

-- After the weapon demo: Kestrel in the ossuary, facing the ledge 55 away.
function init.KestrelToLedge()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    print("Player: Kestrel goes to the ledge")
    kestrel.Pos = V3D(3500, kestrel.Pos.y, 745)
    kestrel.Ang = V3D(0, 180, 0)
    kestrel.ViewAng = V3D(0, 180, 0)
end

-- The whip attack's sweeps: three hit checks along its swing.
