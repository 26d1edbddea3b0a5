-- The squad areas over the halls and the guard who patrols them.
-- Loaded by the crypt's Level.lua, in its order of scenes.

-- The crypt's squad areas: one per hall, boxes over the nave, the aisle and
-- the chapel, chained by their links; three helper points from the area
-- manager in the aisle and the chapel form a patrol route for a guard.
function init.MainAreaSwitched(flag)
    if flag == 1 then
        print("Areas: main area " .. Game.GetAreaManager().Actual)
    end
end

-- The crypt's guard: a walking character with its basic AI and the script
-- behaviour "CryptGuard", in the team "Guards" of "ENEMIES". It walks the
-- patrol route with go-to-orient states; each arrival's end event sends it
-- on. From its first arrival it looks for Kestrel every 0.25 s and chases
-- him at first sight; the guard is then set for two seconds where the floor
-- graph does not reach, so the chase loses its path (Kestrel, whose walk
-- other runs follow, stays where he is).
init.guardRoute = {}
init.guardLeg = 0

local function guardWalkTo(index)
    local at = init.guardRoute[index]
    AI.SetStateChar(3, "CryptGuard", at.x, at.y, at.z, at.x, at.y, at.z - 1000, 1)
end

function init.CryptGuardArrived(name)
    if init.guardChasing then
        return
    end
    local index = (init.guardLeg % #init.guardRoute) + 1
    print("Guard: CryptGuard at P" .. index)
    init.guardLeg = init.guardLeg + 1
    if init.guardLeg == 1 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "guardlook", "init.CryptGuardLooks")
    end
    guardWalkTo((init.guardLeg % #init.guardRoute) + 1)
end

function init.CryptGuardLooks()
    if init.guardChasing then
        return
    end
    if AI.IsVisibleEntityChar("CryptGuard", "Kestrel", 3.1416, 5000) then
        init.guardChasing = true
        print("Guard: CryptGuard sees Kestrel")
        AI.SetStateChar(2, "CryptGuard", "Kestrel", 50, 100, 1, 1)
        Game.AddScheduledFunc(Game.GetTime() + 1, "guardlose", "init.CryptGuardLosesKestrel")
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "guardlook", "init.CryptGuardLooks")
end

function init.CryptGuardLosesKestrel()
    local guard = Game.GetEntity("CryptGuard")
    if guard ~= nil then
        init.guardBeforeLoss = guard.Pos
        guard.Pos = V3D(-20000, 5000, -20000)
        Game.AddScheduledFunc(Game.GetTime() + 2, "guardback", "init.CryptGuardBackFromLoss")
    end
end

function init.CryptGuardBackFromLoss()
    local guard = Game.GetEntity("CryptGuard")
    if guard ~= nil and init.guardBeforeLoss ~= nil then
        guard.Pos = init.guardBeforeLoss
    end
end

local function placeCryptGuard(route)
    init.guardRoute = route
    local guard = Game.CreateEntity("CryptGuard", "WalkChar", V3D(route[1].x - 100, route[1].y, route[1].z))
    guard.ActCtrl = "Kestrel"
    -- The class's gaits carry no turn rate; the guard's controller gets one
    -- (degrees a second), so its body follows the turns its AI asks for.
    guard.oActCtrl.RotSpeed = 360
    local behaviour = AIBehav.CreateAIBehav("CryptGuard")
    if behaviour ~= nil then
        behaviour.OnGoToEndEvent = "init.CryptGuardArrived"
    end
    AI.EnableAIChar("CryptGuard", 1, "CryptGuard")
    AITeamList.InsertMember("Guards", "ENEMIES", "CryptGuard")
    print("Teams: ENEMIES " .. AITeamList.GetNumMetaTeam("ENEMIES") .. " team(s)")
    guardWalkTo(1)
end

local function placeAreas(start)
    local halls = { { "Nave", 0, 1000 }, { "Aisle", 1500, 500 }, { "Chapel", 2500, 500 } }
    for _, h in ipairs(halls) do
        local area = Game.CreateEntity(h[1], "Area", V3D(h[2], 200, 0))
        area.Boxes = string.format("%d,200,0#0,0,0#%d,300,1000", h[2], h[3])
    end
    local nave, aisle, chapel = Game.GetEntity("Nave"), Game.GetEntity("Aisle"), Game.GetEntity("Chapel")
    nave.Links = "Aisle"
    aisle.Links = "Nave\nChapel"
    chapel.Links = "Aisle"
    print("Areas: Nave links " .. nave.Links)
    local manager = Game.GetAreaManager()
    local route = { V3D(1300, 60, 0), V3D(1700, 60, 300), V3D(2500, 60, 400) }
    local points = {}
    for i, at in ipairs(route) do
        local point = manager.oNewHelper
        point.Pos = at
        point.bIsPatrolPoint = true
        point.timeToStay = 3
        points[i] = point
    end
    points[1].oNextPatrolPoint = points[2]
    points[2].oNextPatrolPoint = points[3]
    print("Helpers: P1 in " .. points[1].oArea.Name)
    local guarded, guardFailure = pcall(placeCryptGuard, route)
    if not guarded then
        print("Guard: not placed: " .. tostring(guardFailure))
    end
    if start ~= nil then
        local area = Game.GetArea(start)
        print("Areas: DM_Start lies in " .. (area and area.Name or "nil"))
    end
    manager.onSwitchActual = "init.MainAreaSwitched"
    manager:SetActual(1500, 200, 0)
end

-- shared with the scenes after this one
CryptScenes.placeAreas = placeAreas
