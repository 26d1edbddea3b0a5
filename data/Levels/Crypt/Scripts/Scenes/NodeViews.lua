-- The looks at the node effects, the ossuary and the tomb that start-up
-- console lines ask for.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local dummyAt, lookAt = CryptScenes.dummyAt, CryptScenes.lookAt

-- A look at the node effects (start-up console line, NodeFXView = true): the
-- view follows the bench while the carrier moves it and once it rests, its
-- wheels' turn read from their node angles, then the exit's swinging sign.
local nodeFX = { rest = 0, samples = 0 }

local function forceView(eye, at)
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return false
    end
    lookAt(cam, eye, at, 60, 10, 0, 0)
    return true
end

local function turnBetween(a, b)
    return math.abs(a.x - b.x) + math.abs(a.y - b.y) + math.abs(a.z - b.z)
end

function init.NodeFXBenchView()
    if forceView(V3D(300, 350, -300), V3D(-180, 80, 360)) then
        print("Camera: bench view")
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "nodefxwheel", "init.NodeFXWheelCheck")
end

function init.NodeFXWheelCheck()
    local bench = Game.GetEntity("Bench")
    local a = bench and bench["NodeAng_Wheel_L"]
    if a == nil then
        print("Bench: no wheel to watch")
        return
    end
    local moving = Game.GetEntity("Carrier") ~= nil
    local last = nodeFX.wheel
    nodeFX.wheel = a
    if last ~= nil and moving and not nodeFX.turned and turnBetween(a, last) > 0.5 then
        nodeFX.turned = true
        print(string.format("Bench: the wheels turn as the carrier moves it (%.0f degrees)", turnBetween(a, last)))
    end
    if not moving then
        nodeFX.rest = nodeFX.rest + 1
        if nodeFX.rest == 3 then
            nodeFX.restAngles = a
        elseif nodeFX.rest == 6 then
            local turn = turnBetween(a, nodeFX.restAngles)
            print(turn < 0.01 and "Bench: the wheels stand while it rests"
                or string.format("Bench: the wheels still turn at rest (%.2f degrees)", turn))
            init.NodeFXSignView()
            return
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "nodefxwheel", "init.NodeFXWheelCheck")
end

function init.NodeFXSignView()
    local at = dummyAt("DM_Exit")
    if at == nil then
        return
    end
    if forceView(V3D(at.x - 350, 220, at.z - 350), V3D(at.x + 60, 170, at.z)) then
        print("Camera: exit sign view")
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "nodefxsign", "init.NodeFXSignCheck")
end

function init.NodeFXSignCheck()
    local sign = Game.GetEntity("ExitSign")
    local p = sign and sign["NodePos_Board"]
    if p == nil then
        print("Sign: no board to watch")
        return
    end
    nodeFX.board = nodeFX.board or p
    nodeFX.samples = nodeFX.samples + 1
    local moved = turnBetween(p, nodeFX.board)
    if moved > 0.5 then
        print(string.format("Sign: the exit's sign swings (%.1f from where it first hung)", moved))
        return
    end
    if nodeFX.samples >= 40 then
        print("Sign: the exit's sign hangs still")
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "nodefxsign", "init.NodeFXSignCheck")
end

-- A view over the ossuary's props (start-up console line, OssuaryView = true).
function init.ForceOssuaryView()
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    local eye, at = V3D(3500, 200, 250), V3D(3550, 80, -600)
    lookAt(cam, eye, at, 60, 10, 0.3, 0.3)
    print("Camera: ossuary view")
end

-- The chapel's tomb under its spot light, seen from the aisle: the light's
-- shafts in the dusty air, cut by its shadow map. Asked for by a start-up
-- console line (TombView = true); the view stays.
function init.ForceTombView()
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    local eye, tomb = V3D(1900, 300, 0), V3D(2500, 100, 0)
    lookAt(cam, eye, tomb, 60, 10, 0.3, 0.3)
    print("Camera: tomb view")
end
