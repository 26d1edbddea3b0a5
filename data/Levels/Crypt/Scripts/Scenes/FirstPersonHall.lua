-- The first-person hall: Kestrel's hands, armed, on and off.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local sceneArea = CryptScenes.sceneArea

-- Kestrel's first-person hands: the hands class (two forearms) whose name
-- both weapon types give as "FPName", and the hands entity of player 0.
-- After the crypt's demo the view goes to first person for a few seconds;
-- the switch back to the bolt then shows the weapon in the hands.
function init.HandsEvent(entity, name, time)
    print("Hands: " .. name)
    if name == "Show" and not init.handsArmSeen then
        -- The arms rise through the show: their reach from the root is read
        -- twice on the drawn animation's clock.
        init.handsArmSeen = true
        Game.AddScheduledFunc(Game.GetTime() + 0.15, "handsarm1", "init.HandsArm")
        Game.AddScheduledFunc(Game.GetTime() + 0.35, "handsarm2", "init.HandsArm")
    end
end

function init.HandsArm()
    local hands = Game.GetEntity("0Hands")
    local arm, root = hands and hands["NodePos_ArmR"], hands and hands["NodePos_DC_Root"]
    if arm == nil or root == nil then
        print("Hands: no arm to watch")
        return
    end
    local dx, dy, dz = arm.x - root.x, arm.y - root.y, arm.z - root.z
    local reach = math.sqrt(dx * dx + dy * dy + dz * dz)
    if init.handsReach == nil then
        init.handsReach = reach
    else
        print(string.format("Hands: the arm rose by %.1f", init.handsReach - reach))
    end
end

local function readyHands(kestrel)
    if Act.CreateClass("Hands") ~= nil then
        Act.SetCls("ModelFilePath", "Models/Chars/Hands/Hands.M3D")
        for _, name in ipairs({ "Relax", "Show", "Hide" }) do
            Act.CreateAction(name)
            Act.SetAct("AnmFilePath", "Models/Chars/Hands/" .. name .. ".M3D")
        end
    end
    Game.GetWeapon(0).FPName = "Hands"
    Game.GetWeapon(1).FPName = "Hands"
    local hands = Game.CreateEntity("0Hands", "FP", kestrel.Pos)
    hands.ActCtrl = "Hands"
    hands.id = 0
    local cls = hands.oActCtrl.oActClass
    for _, name in ipairs({ "Relax", "Show", "Hide" }) do
        local event = cls:GetAct(name):NewEvent(0.1)
        event.Name = name
        event.Func = "init.HandsEvent"
    end
    -- After the demo's walk, or where a person plays, once Kestrel walks
    -- into the aisle.
    if init.personPlays then
        sceneArea("FirstPersonHall", V3D(1500, 200, 0), V3D(500, 300, 1000), init.HandsScene)
    else
        init.HandsScene(37)
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "handscheck", "init.HandsCheck")
end

-- The first-person scene, delay seconds from now: the hands on, the bolt
-- back a second later and the view behind him again three seconds after.
function init.HandsScene(delay)
    local now, d = Game.GetTime(), delay or 0
    Game.AddScheduledFunc(now + d, "handson", "init.HandsOn")
    Game.AddScheduledFunc(now + (d + 1), "handsswitch", "init.HandsSwitch")
    Game.AddScheduledFunc(now + (d + 4), "handsoff", "init.HandsOff")
    init.handsUntil = now + (d + 7)
end

-- First person: the view switches when the camera is within "FPSCamDist";
-- the sample widens that distance to the player camera's for the window.
function init.HandsOn()
    local kestrel = Game.GetEntity("Kestrel")
    -- The walls' warden borrowed player slot 0; Kestrel takes it back.
    local warden = Game.GetEntity("Warden")
    if warden ~= nil then
        warden.UsrControl = -1
    end
    kestrel.UsrControl = 0
    init.handsCamDist = Game.Get("FPSCamDist")
    Game.Set("FPSCamDist", 1000)
    kestrel.bCheckFPSVisible = true
    kestrel.owc.UseFPS = 1
end

-- Back to the bolt: the fists go at once and the bolt is shown in the hands.
function init.HandsSwitch()
    local weapons = Game.GetEntity("Kestrel").oWeapCtrl
    Game.GetWeapon(1).InstantChange = 1
    Game.GetWeapon(0).InstantChange = 0
    weapons.iDesiredSlot = 0
end

function init.HandsOff()
    Game.GetEntity("Kestrel").owc.UseFPS = 0
    Game.Set("FPSCamDist", init.handsCamDist or 20)
end

-- The hands' activity, read four times a second, follows the view flag.
function init.HandsCheck()
    local hands = Game.GetEntity("0Hands")
    if hands == nil then
        return
    end
    local on = hands.Active == true or hands.Active == 1
    if on ~= (init.handsOn or false) then
        init.handsOn = on
        print(on and "Hands: on" or "Hands: off")
    end
    local watching
    if init.personPlays then
        -- a person's scene comes when he gets there
        watching = init.handsUntil == nil or Game.GetTime() < init.handsUntil
    else
        watching = Game.GetTime() - (init.kestrelBorn or Game.GetTime()) < 44
    end
    if watching then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "handscheck", "init.HandsCheck")
    end
end

-- shared with the scenes after this one
CryptScenes.readyHands = readyHands
