-- The crypt's timeline: loaded by the level start module (Scripts/init.lua)
-- when the crypt starts. Kestrel arrives as the player and walks the
-- recorded input through the halls, with the crypt's enemies, friends,
-- creatures, lines, lift and views. Its functions join the start module's
-- table (init), by whose names the scheduled calls and the console reach
-- them; Level.<Name> are the hooks the shared start-up calls.
local placeProp = init.PlaceProp

-- Holds the camera at eye, looking at the point at.
local function lookAt(cam, eye, at, fov, far, a, b)
    local dx, dy, dz = at.x - eye.x, at.y - eye.y, at.z - eye.z
    local yaw = math.deg(math.atan2(dx, dz))
    local pitch = math.deg(math.atan2(-dy, math.sqrt(dx * dx + dz * dz)))
    cam:ForceCameraParams(eye.x, eye.y, eye.z, pitch, yaw, 0, fov, far, a, b)
end

-- The player's action class: the walker rig with its floor and camera dummies.
local function loadKestrelClass()
    local cls = Act.CreateClass("Kestrel")
    if cls == nil then
        return
    end
    Act.SetCls("ModelFilePath", "Models/Chars/Kestrel/Kestrel.m3d")
    for _, name in ipairs({ "Relax", "Walk", "Run" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/" .. name .. ".M3D")
        Act.SetAct("UseUserControl", 1)
    end
    -- The gaits move him at set speeds along his facing (walk 200, run 500),
    -- easing in through their starts and out through their ends; the turns on
    -- the spot and the numbered idles borrow the idle animation.
    for _, a in ipairs({ { "WalkInit", "Walk", 0, 200 }, { "Walk", "Walk", 200, 200 }, { "WalkEnd", "Walk", 200, 0 },
                         { "RunInit", "Run", 0, 500 }, { "Run", "Run", 500, 500 }, { "RunEnd", "Run", 500, 0 } }) do
        if Act.GetAction(a[1]) ~= 1 then
            Act.CreateAction(a[1])
            Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/" .. a[2] .. ".M3D")
            Act.SetAct("UseUserControl", 1)
        end
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(0, 0, -a[3])
        act.EndVel = V3D(0, 0, -a[4])
        if a[1] ~= a[2] then
            -- a third of a second, so a short push still reaches the gait
            Act.SetAct("MinSpeed", 3)
            Act.SetAct("MaxSpeed", 3)
        end
    end
    -- Stepping aside and back while he faces the view (and the guard, who
    -- shares the class, in its chase) walk at 150 a second; left is +x of
    -- his own frame.
    for _, a in ipairs({ { "StrLeft", 150, 0 }, { "StrRight", -150, 0 }, { "Back", 0, 150 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/Walk.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(a[2], 0, a[3])
        act.EndVel = V3D(a[2], 0, a[3])
    end
    for _, name in ipairs({ "TurnLeft", "TurnRight", "Relax1", "Relax2" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/Relax.M3D")
        Act.SetAct("UseUserControl", 1)
    end
    Act.SetCls("MinTimeWalking", 0.3)
    Act.SetCls("bStopOnWall", 1)
    -- the HUD's gauges stand over Kestrel and the crypt's guard, who shares the class
    cls.bShowLifeBar = true
    -- The weapon actions borrow the idle animation.
    for _, name in ipairs({ "Shot", "Reload", "Punch" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/Relax.M3D")
        Act.SetAct("UseUserControl", 1)
    end
    -- The fall and its landing hold the idle pose.
    for _, name in ipairs({ "Fall", "FallInit", "FallEnd" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/Relax.M3D")
        Act.SetAct("UseUserControl", 1)
    end
    -- Hanging from the ossuary's ledge: the entries, the hang loop, the
    -- shuffles, the drop and the climb, each with its own animation, and the
    -- jump that reaches the ledge. These actions hold Kestrel off the floor
    -- (the hang ones through the level too) and move him by their root
    -- motion; the hang event decides at their frame events.
    for _, name in ipairs({ "Hang", "HangInit", "HangMid", "HangLeft", "HangRight", "HangClimb", "HangFallInit",
                            "Jump" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/" .. name .. ".M3D")
        Act.SetAct("IgnoreFloor", 1)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("UseAnmDispInFly", 1)
        Act.SetAct("UseFlyDisp", 0)
        Act.SetAct("CheckClimb", (name ~= "HangClimb" and name ~= "HangFallInit") and 1 or 0)
        Act.SetAct("IgnoreCollision", name ~= "Jump" and 1 or 0)
    end
    Act.GetAction("Hang")
    Act.SetAct("isLoop", 1)
    Act.GetAction("HangClimb")
    Act.SetAct("NextToLaunch", "Fall")
    Act.GetAction("HangFallInit")
    Act.SetAct("NextToLaunch", "Fall")
    -- The jump rises by its root motion, looking for holds, and falls after.
    Act.GetAction("Jump")
    Act.SetAct("NextToLaunch", "Fall")
    Act.SetAct("CheckClimb", 1)
    -- A fall looks for holds; the ledge test's reach fits the 230-high ledge.
    for _, name in ipairs({ "Fall", "FallInit" }) do
        Act.GetAction(name)
        Act.SetAct("CheckClimb", 1)
    end
    Act.SetCls("ClimbY", 90)
    Act.SetCls("ClimbFloorDist", 100)
    Act.SetCls("ClimbWallFoot", 160)
    Act.SetCls("OnClimb", "!VazuruClimbWall")
    Act.SetCls("JumpPress", "init.KestrelJump")
    -- His follow camera stays 500 behind him, walking, crouched or falling.
    Act.SetCls("CamNearDist", 500)
    Act.SetCls("CamDist", 500)
    Act.SetCls("CamFarDist", 500)
    Act.SetCls("DefAction", "Relax")
    Act.SetCls("UserSlotFPS", 60)
    Act.SetCls("ClimbType", "Six")
    Act.SetCls("WeaponSlots", 2)
    -- The chapel's wall line and beam: the hang loop, the shuffles, the rune
    -- strike, the climb onto the beam and the beam's stand and run. They
    -- borrow the ledge's animations, the run has its own; on a line the line
    -- linker moves Kestrel by their root motion.
    for _, a in ipairs({ { "HangWall", "Hang" }, { "HangWallLeft", "HangLeft" }, { "HangWallRight", "HangRight" },
                         { "HangWallAttackInit", "Hang" }, { "BalanceFromHangWall", "Hang" },
                         { "Balance", "Relax" }, { "BalanceRunInit", "BalanceRun" },
                         { "BalanceRun", "BalanceRun" } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/" .. a[2] .. ".M3D")
        Act.SetAct("IgnoreFloor", 1)
        Act.SetAct("IgnoreCollision", 1)
        Act.SetAct("UseDisp", 1)
    end
    for _, name in ipairs({ "HangWall", "Balance", "BalanceRun" }) do
        Act.GetAction(name)
        Act.SetAct("isLoop", 1)
    end
    Act.GetAction("BalanceRunInit")
    Act.SetAct("NextToLaunch", "BalanceRun")
    -- The whip: four chain nodes along the right arm and one sweeping attack.
    Act.SetCls("UseWhip", 1)
    for k = 1, 4 do
        Act.SetCls("WhipNode" .. k, "DC_Whip" .. k)
    end
    Act.SetCls("OnPreHit", "init.WhipPreHit")
    Act.SetCls("HitPress", "init.KestrelWhips")
    -- a player's directional attack (J, the right mouse button, the pad's X);
    -- the demo's recording keeps to its own presses
    if tonumber(Game.Get("PlayInWindow")) == 1 then
        Act.SetCls("DirectionalAttackPress", "init.KestrelWhips")
    end
    Act.CreateAction("WhipAttack")
    Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/WhipAttack.M3D")
    Act.SetAct("IsWhip", 1)
    Act.SetAct("WhipControlPoints", 4)
    Act.SetAct("WhipWallHitAdapt", 1)
end

-- The hang actions' frame events: the entry's first decision forces the
-- hold test ("I"), the loop and the moves decide twice a cycle.
local function addHangEvents(kestrel)
    local cls = kestrel.oActCtrl.oActClass
    local events = { HangInit = { { 0.8, "I" } }, HangMid = { { 0.8, "I" } }, Hang = { { 0.1, "" }, { 0.5, "" } },
                     HangWall = { { 0.1, "" }, { 0.5, "" } }, Balance = { { 0.1, "" }, { 0.5, "" } },
                     BalanceRun = { { 0.1, "" }, { 0.5, "" } } }
    for name, list in pairs(events) do
        local act = cls:GetAct(name)
        for _, e in ipairs(list) do
            local event = act:NewEvent(e[1])
            event.Name = e[2]
            event.Func = "!VazuruHangEvent"
        end
    end
    -- The rune strike hurts the rune it hangs on.
    local strike = cls:GetAct("HangWallAttackInit"):NewEvent(0.2)
    strike.Name = "init.RuneStruck"
    strike.Func = "!HangRuneDamage"
end

-- Foot steps: each walk and run cycle sets down both feet, and the floor's
-- surface chooses the sound ("StepStone" on the crypt's stone).
local function addStepEvents(kestrel)
    local cls = kestrel.oActCtrl.oActClass
    for _, name in ipairs({ "Walk", "Run" }) do
        local act = cls:GetAct(name)
        for foot, t in ipairs({ 0.1, 0.45 }) do
            local event = act:NewEvent(t)
            event.Name = foot .. ":0;2!FLOOR"
            event.Func = "!AnmStepEvent"
        end
    end
end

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
local function addWhipHitChecks(kestrel)
    local attack = kestrel.oActCtrl.oActClass:GetAct("WhipAttack")
    if attack ~= nil then
        attack:AddHitCheck(0.1, 10)
        attack:AddHitCheck(0.5, 20)
        attack:AddHitCheck(0.9, 30)
    end
end

function init.WhipHit(owner, hit, time, vx, vy, vz, x, y, z, tested)
    print(string.format("Whip: Kestrel hits %s at (%.0f, %.0f, %.0f)", hit.Name, x, y, z))
    init.WhipSpark()
    -- the blow in the player's hands: both motors, a fifth of a second
    Input.Rumble(0, 0.8, 0.8, 0.2)
    return 0
end

-- The spark at the whip's tip: its sparks keep coming, so it is put out
-- after half a second.
local SPARK_KEY = "EFFECT_WHIPIMPACT\183Spark"

function init.WhipSpark()
    if FX.IsEffectID("WhipSpark") then
        FX.EndEffect(SPARK_KEY, "WhipSpark")
    end
    if FX.BeginEffect(SPARK_KEY, "WhipSpark", "") then
        print("FX: whip spark at the tip")
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "whipspark", "init.WhipSparkOut")
    end
end

function init.WhipSparkOut()
    if FX.IsEffectID("WhipSpark") then
        FX.EndEffect(SPARK_KEY, "WhipSpark")
    end
end

-- The "Hit" button's press: the whip attack.
function init.KestrelWhips(name)
    local kestrel = Game.GetEntity(name)
    if kestrel ~= nil then
        print("Whip: Kestrel swings")
        kestrel.oActCtrl:SetAction("WhipAttack")
        if WhipView then
            init.ForceWhipView(kestrel)
        end
    end
end

-- The whip's chain up close, asked for by a start-up console line (WhipView
-- = true): as the attack starts the view turns onto the ground before Kestrel
-- from above, in front of him and to one side, where the chain sweeps over the
-- floor, the HUD layers hidden, and says when, so a picture can be taken
-- mid-swing.
function init.ForceWhipView(kestrel)
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    local p = kestrel.Pos
    local eye = WhipEye or V3D(p.x - 200, p.y + 260, p.z - 195)
    local at = V3D(p.x, p.y + 40, p.z - 35)
    lookAt(cam, eye, at, 60, 1000, 0, 0)
    print(string.format("Camera: whip view at %.2f s", Game.GetTime()))
end

function init.WhipPreHit(owner, hit, time)
    print(string.format("Whip: %s would hit %s at %.1f s", owner, hit, time))
    return 0
end

-- The statue's class: a walking figure on Kestrel's rig and idle pose.
local function statueClass()
    if Act.GetClass("Statue") == nil and Act.CreateClass("Statue") ~= nil then
        -- The statues' own figure: Kestrel's, with the eye the nave's beam leaves from.
        Act.SetCls("ModelFilePath", "Models/Chars/Statue/Statue.M3D")
        Act.CreateAction("Relax")
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/Relax.M3D")
        -- a raised statue drops onto the floor in its pose
        Act.CreateAction("Fall")
        Act.SetAct("AnmFilePath", "Models/Chars/Kestrel/Relax.M3D")
        Act.SetCls("DefAction", "Relax")
    end
end

-- A statue by Kestrel, standing where the whip swings; the attack's sweeps
-- are tested in advance.
local function readyWhip(kestrel)
    statueClass()
    local p = kestrel.Pos
    local statue = Game.CreateEntity("Statue", "WalkChar", V3D(p.x, p.y, p.z + 150))
    statue.ActCtrl = "Statue"
    statue.oActCtrl.oActClass.SelectionBox = V3D(40, 100, 40)
    addWhipHitChecks(kestrel)
    kestrel.oWhip.OnHit = "init.WhipHit"
    kestrel.oActCtrl:SetAction("WhipAttack")
    kestrel.oWhip:TestPreHits()
    kestrel.oActCtrl:SetAction("Relax")
end

-- The crypt's weapon types: a bolt thrower of five rounds and the fists,
-- then the squad's shotgun and machinegun (Scripts/Squad.lua).
local function defineWeapons()
    Game.NumWeapons(4)
    local bolt = Game.GetWeapon(0)
    bolt.Name = "Bolt"
    bolt.AmmoLoad = 5
    bolt.hasSemiautomatic = 1
    bolt.InstantChange = 1
    bolt.OnShot = "init.KestrelShot"
    bolt.OnReload = "init.KestrelReload"
    local fists = Game.GetWeapon(1)
    fists.Name = "Fists"
    fists.AmmoLoad = 0
    fists.OnMeleeHit = "init.KestrelStrikes"
    local shotgun = Game.GetWeapon(2)
    shotgun.Name = "Shotgun"
    shotgun.AmmoLoad = 6
    local machinegun = Game.GetWeapon(3)
    machinegun.Name = "Machinegun"
    machinegun.AmmoLoad = 31
end

local function armKestrel(kestrel)
    local weapons = kestrel.oWeapCtrl
    weapons.Slot00Id = 0
    weapons.Slot01Id = 1
    weapons.Slot00AmmoLoaded = 5
    weapons.Ammo00 = 10
    print(string.format("Weapons: Kestrel carries %s and %s (%d rounds, %d spare)",
                        Game.GetWeapon(weapons.Slot00Id).Name, Game.GetWeapon(weapons.Slot01Id).Name,
                        weapons.Slot00AmmoLoaded, weapons.Ammo00))
end

-- Each shot looses a bolt that flies from Kestrel's chest to where the ray
-- ended, carrying a smoke trail; it is gone when it arrives.
local BOLT_KEY = "EFFECT_MISSILETRAIL\183Bolt"

local function looseBolt(x, y, z)
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    init.boltCount = (init.boltCount or 0) + 1
    local name = "KestrelBolt" .. init.boltCount
    local from = V3D(kestrel.Pos.x, kestrel.Pos.y + 140, kestrel.Pos.z)
    local dx, dy, dz = x - from.x, y - from.y, z - from.z
    local d = math.max(math.sqrt(dx * dx + dy * dy + dz * dz), 1)
    local bolt = Game.CreateEntity(name, "Missile", from)
    bolt.CharColMode = 0
    bolt.TimeToExplode = d / 3000
    bolt.OnExplode = "init.BoltArrived"
    bolt.Vel = V3D(dx / d * 3000, dy / d * 3000, dz / d * 3000)
    if FX.BeginEffect(BOLT_KEY, name .. "Trail", "0.02#" .. name) then
        print("FX: missile trail on " .. name)
    end
end

function init.BoltArrived(bolt, x, y, z)
    bolt:Del()
end

function init.KestrelShot(owner, target, x, y, z, ray)
    looseBolt(x, y, z)
    -- A bolt that passes through the window's glass breaks it there.
    local shooter = Game.GetEntity(owner)
    if shooter ~= nil and x ~= nil and init.BreakGlass ~= nil then
        local p = shooter.Pos
        init.BreakGlass(V3D(p.x, p.y + 150, p.z), V3D(x, y, z))
    end
    if target ~= "" then
        print(string.format("Shot: Kestrel hits %s at (%.0f, %.0f, %.0f)", target, x, y, z))
        init.BoltMarks(target)
    else
        print("Shot: Kestrel misses")
    end
    return 0
end

function init.KestrelReload(owner)
    local weapons = Game.GetEntity(owner).oWeapCtrl
    print(string.format("Reload: %d rounds", math.min(5 - weapons.SlotAcAmmoLoaded, weapons.SlotAcAmmoSupply)))
    return 0
end

-- A statue of the nave, 120 units before Kestrel (a view of no angles looks
-- along -z): a walking figure on the idle pose whose selection box the bolts
-- and the fists meet.
function init.RaiseStatue(kestrel)
    local p = kestrel.Pos
    -- The recorded walk leaves him by the nave's south wall with his view
    -- turned from his body, where a statue before the view stood in the wall
    -- and the shots struck the stone: he turns, body and view, to the hall's
    -- middle line (z 0), so the statue stands in the open before him.
    local face = p.z < 0 and 180 or 0
    kestrel.Ang = V3D(0, face, 0)
    kestrel.ViewAng = V3D(0, face, 0)
    local yaw = math.rad(face)
    statueClass()
    local at = V3D(p.x - 120 * math.sin(yaw), p.y, p.z - 120 * math.cos(yaw))
    -- The whip's statue, when it stands, is the one that moves there.
    local statue = Game.GetEntity("Statue")
    if statue == nil then
        statue = Game.CreateEntity("Statue", "WalkChar", at)
        statue.ActCtrl = "Statue"
    else
        statue.Pos = at
    end
    -- From the floor to the head: the position stands at the hips, 130 up.
    statue.oActCtrl.oActClass.SelectionBox = V3D(40, 130, 40)
    statue.Life = 1000
end

-- The crypt's weapon demo, after the recorded walk: the statue, two shots at
-- it, a reload, the switch to the fists and a punch whose blow lands a moment
-- later. The idle animation the weapon actions borrow lasts two seconds, and
-- so does each action's recharge.
function init.KestrelWeaponDemo(slot)
    local kestrel = Game.GetEntity("Kestrel")
    local t = Game.GetTime() - (init.kestrelBorn or 0)
    if kestrel == nil or t < 6.5 or t > 18 then
        return
    end
    local c = kestrel.owc
    local weapons = kestrel.oWeapCtrl
    if not init.statueRaised then
        init.statueRaised = true
        init.RaiseStatue(kestrel)
    end
    local function within(from) return t >= from and t < from + 0.2 end
    c.Shot = (within(7) or within(9.5) or within(15)) and 1 or 0
    if t >= 12 and not init.kestrelReloaded then
        init.kestrelReloaded = true
        weapons.Reload = 1
    end
    if t >= 14.5 and not init.kestrelSwitched then
        init.kestrelSwitched = true
        weapons.iDesiredSlot = 1
    end
    if init.kestrelSwitched and not init.kestrelSwitchSeen and weapons.iSlot == 1 then
        init.kestrelSwitchSeen = true
        print("Weapons: Kestrel switches to " .. Game.GetWeapon(weapons.Slot01Id).Name)
    end
    if t >= 15.5 and not init.kestrelStruck then
        init.kestrelStruck = true
        weapons:CheckMeleeTarget(0, 1)
        -- the punch's streak from his right hand, for half a second
        if FX.BeginEffect("EFFECT_EDGETRAIL\183Fist", "KestrelFist", "0.5,Kestrel#DC_Whip1") then
            print("FX: edge trail on Kestrel's fist")
        end
    end
    -- The sample swing sweeps an arc at arm height on the side the view turns
    -- away from: the statue steps into it before "Hit" is pressed.
    if t >= 16.3 and not init.statueMoved then
        init.statueMoved = true
        local p = kestrel.Pos
        local yaw = math.rad(kestrel.ViewAng.y)
        Game.GetEntity("Statue").Pos = V3D(p.x + 150 * math.sin(yaw), p.y, p.z + 150 * math.cos(yaw))
    end
    c.Hit = within(16.5) and 1 or 0
end

function init.KestrelStrikes(owner, kind, target)
    if kind ~= 0 then
        print("Melee: Kestrel strikes " .. target.Name)
    end
    return 0
end

-- Two statues of the nave behind Kestrel's start, within the arrow's reach
-- and usable from any side: the automatic targets of his target selection.
local function raiseNaveStatues(kestrel)
    statueClass()
    local p = kestrel.Pos
    for i, dx in ipairs({ -150, 150 }) do
        local statue = Game.CreateEntity("NaveStatue" .. i, "WalkChar", V3D(p.x + dx, p.y, p.z + 100))
        statue.ActCtrl = "Statue"
        statue.ArrowCanUse = 1
        statue.UseAngSel = 0
    end
end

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

-- The crypt's first enemy: a lesser lycanthrope ("Lycan") with the AI of its
-- kind, in the team "Lycans" of "ENEMIES". Its attacks are held while it
-- patrols between two points east of Kestrel's start; every 0.5 s it looks for
-- Kestrel and, once it sees him, the attacks are let go. After its first
-- attack the script strikes it three times as Kestrel; the last blow waits
-- for the villager to have joined the fight.
AIEnemy = AIEnemy or {}
function AIEnemy.ObtainEnemyLevelFor(name)
    print("AIEnemy: ObtainEnemyLevelFor " .. name)
    local ai = Game.GetEntity(name).oAI
    pcall(function() ai:SetEnemyLevel(2) end)
end
LycanthropeLesser = LycanthropeLesser or {}
function LycanthropeLesser.ShowPelboCatchTuto(name)
    print("LycanthropeLesser: ShowPelboCatchTuto " .. name)
end
function LycanthropeLesser.SchedulePelboSyncBlockTuto(name, delay)
    print("LycanthropeLesser: SchedulePelboSyncBlockTuto " .. name)
end
function LycanthropeLesser.MakeIntangible(name)
    print("LycanthropeLesser: MakeIntangible " .. name)
end
WeaponsAttacks = WeaponsAttacks or {}
function WeaponsAttacks.BlindEntityByBlock(name)
    print("WeaponsAttacks: BlindEntityByBlock " .. tostring(name))
end
FXDamage = FXDamage or {}
function FXDamage.OnDamage(name)
    print("FXDamage: OnDamage " .. tostring(name))
end

local function dummyAt(name)
    Game.StartDummySearch(name)
    local _, at = Game.NextDummySearch()
    return at
end

local function loadLycanClass()
    local cls = Act.CreateClass("LycanthropeLesser")
    if cls == nil then
        return
    end
    local path = "Models/Chars/LycanthropeLesser/"
    Act.SetCls("ModelFilePath", path .. "LycanthropeLesser.M3D")
    Act.SetCls("Life", 100)
    -- the HUD's gauge stands over it
    cls.bShowLifeBar = true
    for _, a in ipairs({ { "WalkInit", 0, 200 }, { "Walk", 200, 200 }, { "WalkEnd", 200, 0 },
                         { "RunInit", 0, 500 }, { "Run", 500, 500 }, { "RunEnd", 500, 0 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. a[1] .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        -- the body turns towards its view at up to 360 degrees a second
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(0, 0, -a[2])
        act.EndVel = V3D(0, 0, -a[3])
    end
    for _, name in ipairs({ "Relax", "RelaxCombat", "RelaxCombat1", "StrLeft", "StrRight", "TurnLeft", "TurnRight",
                            "Fall", "FallInit", "FallEnd", "HitSoftFront", "HitMedFront", "HitHardFront",
                            "HitDeath", "DodgeRight", "DodgeLeft", "DodgeBack", "Jump", "AttackFail" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. (name:sub(1, 4) == "Fall" and "Relax" or name) .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        -- the body turns towards its view at up to 360 degrees a second
        Act.SetAct("RotSpeed", 360)
    end
    -- Its side steps carry it sideways (left is +x of its own frame), so the
    -- chase can step round a figure that stands in its road.
    for name, x in pairs({ StrLeft = 200, StrRight = -200 }) do
        Act.GetAction(name)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(name)
        act.InitVel = V3D(x, 0, 0)
        act.EndVel = V3D(x, 0, 0)
    end
    -- and its step back, on its dodge's animation
    Act.CreateAction("Back")
    Act.SetAct("AnmFilePath", path .. "DodgeBack.M3D")
    Act.SetAct("UseUserControl", 1)
    Act.SetAct("RotSpeed", 360)
    Act.SetAct("UseDisp", 1)
    Act.SetAct("DispType", 1)
    cls:GetAct("Back").InitVel = V3D(0, 0, 150)
    cls:GetAct("Back").EndVel = V3D(0, 0, 150)
    for _, name in ipairs({ "Attack", "Attack0", "Attack1", "RunAttack" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. name .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        -- the body turns towards its view at up to 360 degrees a second
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("NextToLaunch", "RelaxCombat")
        local event = cls:GetAct(name):NewEvent(0.96)
        event.Name = "AfterAttack"
        event.Func = "init.LycanAfterAttack"
    end
    -- Its attacks, dodges and hit reactions run out before its chase moves it again.
    for _, name in ipairs({ "Attack", "Attack0", "Attack1", "RunAttack", "DodgeRight", "DodgeLeft", "DodgeBack",
                            "HitSoftFront", "HitMedFront", "HitHardFront" }) do
        Act.GetAction(name)
        Act.SetAct("PriorityLevel", 1)
    end
    for _, name in ipairs({ "DodgeRight", "DodgeLeft", "DodgeBack" }) do
        local event = cls:GetAct(name):NewEvent(0.05)
        event.Name = "Dodge"
        event.Func = "init.LycanDodges"
        -- no taunt in the middle of a dodge
        cls:GetAct(name).oTracks:Add("NoTaunt")
    end
    Act.SetCls("MinTimeWalking", 0.3)
    -- It stands in its combat pose, in which its turn rate holds.
    Act.SetCls("DefAction", "RelaxCombat")
end

function init.LycanAfterAttack(name)
    local lycan = Game.GetEntity(name)
    if lycan ~= nil and lycan.oAI ~= nil then
        pcall(function() lycan.oAI:OnAfterAttack() end)
    end
end

init.lycanRoute = {}
init.lycanLeg = 0
-- Whether the crypt makes its lycanthrope (runs that test Kestrel's recorded
-- walk leave it out: its blows would move him off his road).
init.cryptLycan = true

local function lycanWalkTo(index)
    local at, look = init.lycanRoute[index], init.lycanLook
    AI.SetStateChar(3, "Lycan", at.x, at.y, at.z, look.x, look.y, look.z, 1)
end

function init.LycanArrived(name)
    if init.lycanSaw then
        return
    end
    init.lycanLeg = init.lycanLeg + 1
    lycanWalkTo((init.lycanLeg % #init.lycanRoute) + 1)
end

function init.LycanHurt(name, attacker, damage)
    print(string.format("Enemy: Lycan hit by %s, life %d", attacker, Game.GetEntity(name).Life))
end

function init.LycanDied(name, attacker)
    print("Enemy: Lycan dies")
end

-- Each blow is announced to the lycanthrope as his attacks' pre-hits are:
-- through Kestrel's class pre-hit callback, which for these names the game's
-- "PreHit", so that the lycanthrope's defence reacts (its dodges log a line).
-- Kestrel waits for an opening, up to two seconds, while it attacks; the
-- blow then lands, dodged or not.
local function announceLycanBlow(kestrel, lycan, time)
    local at = lycan.Pos
    Act.GetClass("Kestrel")
    Act.SetCls("OnPreHit", "!PreHit")
    -- the time, the point, three unused numbers, the dodge value for each
    -- body size and the extra value
    kestrel:CallPreHit("Kestrel", "Lycan", time, at.x, at.y, at.z, 0, 0, 0, 1, 1, 1, 1, 0)
    Act.SetCls("OnPreHit", "init.WhipPreHit")
end

function init.LycanStrike()
    local lycan, kestrel = Game.GetEntity("Lycan"), Game.GetEntity("Kestrel")
    if lycan == nil or lycan.Life <= 0 or kestrel == nil then
        return
    end
    local action = lycan.oActCtrl and lycan.oActCtrl.Action or ""
    init.lycanWait = (init.lycanWait or 0) + 1
    if string.find(action, "Attack") ~= nil and init.lycanWait < 20 then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "lycanstrike", "init.LycanStrike")
        return
    end
    -- The last blow waits, up to 15 s, until the villager has struck in this fight.
    init.villagerWait = (init.villagerWait or 0) + 1
    if init.lycanBlows == 2 and not init.villagerJoined and Game.GetEntity("Villager") ~= nil and
        init.villagerWait < 150 then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "lycanstrike", "init.LycanStrike")
        return
    end
    init.lycanWait = 0
    init.villagerWait = 0
    announceLycanBlow(kestrel, lycan, 0.3)
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "lycanblow", "init.LycanBlow")
end

function init.LycanBlow()
    local lycan = Game.GetEntity("Lycan")
    if lycan == nil or lycan.Life <= 0 then
        return
    end
    lycan.oWeapHit.Attacker = "Kestrel"
    lycan.Life = lycan.Life - 40
    init.lycanBlows = init.lycanBlows + 1
    if init.lycanBlows < 3 then
        Game.AddScheduledFunc(Game.GetTime() + 1.7, "lycanstrike", "init.LycanStrike")
    end
end

-- Its dodges' first frames.
function init.LycanMayTaunt(lycan, doing)
    local ok, may = pcall(function() return lycan.oAI:CanSayTaunt() end)
    print(string.format("Enemy: Lycan may taunt while %s: %s", doing, tostring(ok and may)))
end

function init.LycanDodges(name)
    local lycan = Game.GetEntity(name)
    if lycan ~= nil then
        print("Enemy: Lycan dodges with " .. (lycan.oActCtrl.Action or ""))
        init.LycanMayTaunt(lycan, "dodging")
    end
end

function init.LycanLooks()
    local lycan, kestrel = Game.GetEntity("Lycan"), Game.GetEntity("Kestrel")
    if lycan == nil or kestrel == nil or lycan.Life <= 0 then
        return
    end
    if not init.lycanSaw and AI.IsVisibleEntityChar("Lycan", "Kestrel", 1.5708, 1500) then
        init.lycanSaw = true
        local a, b = lycan.Pos, kestrel.Pos
        local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
        print(string.format("Enemy: Lycan sees Kestrel at %.0f", math.sqrt(dx * dx + dy * dy + dz * dz)))
        AISpec.RestoreAllAttackers()
        pcall(function() lycan.oAI:ForceOrderNotToAttack(0) end)
    end
    local action = lycan.oActCtrl and lycan.oActCtrl.Action or ""
    print(string.format("Enemy: Lycan %s life %d attacking %d", action, lycan.Life, AISpec.AnyRegisteredAttacker()))
    if string.find(action, "Attack") ~= nil and action ~= init.lycanAttack then
        print("Enemy: Lycan attacks with " .. action)
        init.LycanMayTaunt(lycan, "attacking")
        if init.lycanAttack == nil then
            init.lycanBlows = 0
            Game.AddScheduledFunc(Game.GetTime() + 0.5, "lycanstrike", "init.LycanStrike")
        end
        init.lycanAttack = action
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "lycanlook", "init.LycanLooks")
end

local function placeLycan(kestrel)
    loadLycanClass()
    if Act.CreateClass("Fairy") ~= nil then
        Act.SetCls("ModelFilePath", "Models/Chars/Hands/Hands.M3D")
        for _, name in ipairs({ "Relax", "Fall" }) do
            Act.CreateAction(name)
            Act.SetAct("AnmFilePath", "Models/Chars/Hands/Relax.M3D")
        end
        Act.SetCls("DefAction", "Relax")
    end
    local behaviour = AISpec.CreateAIBehavSpec("LycanthropeLesser")
    behaviour.OnGoToEndEvent = "init.LycanArrived"
    AISpec.SetupEnemy("LycanthropeLesser", 2, 1, 3, 3, 2.0)
    AISpec.CreateAI("Kestrel", 0, "Kestrel")
    -- his pocket holds three fairies (the count his weapon panel shows)
    Game.Set("ScorerWeapon0", 3)
    kestrel.oAI:StartFairies()
    print(string.format("Player: %d fairies in the pocket", kestrel.oAI:GetNumFairiesInPocket()))
    -- It patrols east of Kestrel's start, looking his way: the figures the
    -- crypt raises round him (the whip's statue before him, the nave's behind)
    -- stand off its road to him.
    local k, floor = kestrel.Pos, dummyAt("DM_Lycan").y
    init.lycanLook = V3D(k.x, floor, k.z)
    init.lycanRoute = { V3D(k.x + 800, floor, k.z - 20), V3D(k.x + 1000, floor, k.z - 20) }
    local lycan = Game.CreateEntity("Lycan", "WalkChar", V3D(k.x + 1000, floor, k.z - 20))
    lycan.ActCtrl = "LycanthropeLesser"
    lycan.VRadius = 60
    lycan.OnDamage = "init.LycanHurt"
    lycan.OnDeath = "init.LycanDied"
    Game.CreateEntityList("Lycans")
    lycan.EntityList = "Lycans"
    AISpec.CreateAI("Lycan", 1, "LycanthropeLesser")
    -- its states turn it at up to 3 radians a second
    lycan.oAI.MaxVelRot = 3
    AITeamList.InsertMember("Lycans", "ENEMIES", "Lycan")
    AISpec.SetGroupMetaMode("Lycans", 1)
    AISpec.StopAllAttackers()
    lycanWalkTo(1)
    print("Enemy: Lycan patrols")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "lycanlook", "init.LycanLooks")
end

-- The crypt's friends: a villager ("Villager", behaviour "Villager01") is
-- made beside Kestrel at "DM_Start" and follows him; once the lycanthrope's
-- attacks are let go its own AI picks it as target and attacks it. Every
-- second the script logs what it does, and each attack as it starts. After
-- the lycanthrope dies Kestrel sends out a fairy: with no enemy left it
-- wanders and flies home.
Fairy = Fairy or {}
function Fairy.OnSwitchToNormal(name)
    print("Fairy: " .. name .. " in normal mode")
end
function Fairy.OnSwitchToLightMagic(name)
    print("Fairy: " .. name .. " in light magic")
end
function Fairy.OnStartFairyAttack(name)
    print("Fairy: " .. name .. " enthrals")
end
function Fairy.OnEndFairyAttack(name)
    print(string.format("Fairy: %s goes home", name))
end
function Fairy.PerformDamage(name, target)
    print("Fairy: " .. name .. " strikes " .. target)
end
function Fairy.OnFairyDelete(name)
    print("Fairy: " .. name .. " is gone")
end
function Fairy.PlayScreamSound(name, index)
    print("Fairy: " .. name .. " screams")
end
function Fairy.FXFrightened(name)
    print("Fairy: " .. name .. " is frightened")
end

-- The walking people's gaits for a class being made: forward, back and to
-- either side (left is +x of the walker's own frame).
local function addWalkerGaits(cls, path)
    for _, a in ipairs({ { "Walk", 0, -200 }, { "Run", 0, -400 }, { "Back", 0, 150 }, { "StrLeft", 150, 0 },
                         { "StrRight", -150, 0 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. "Walk.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(a[2], 0, a[3])
        act.EndVel = V3D(a[2], 0, a[3])
    end
end

local function loadVillagerClass()
    local cls = Act.CreateClass("Villager")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Folk/"
    Act.SetCls("ModelFilePath", path .. "Folk.M3D")
    Act.SetCls("Life", 100)
    addWalkerGaits(cls, path)
    for _, name in ipairs({ "Relax", "HitSoftFront", "HitMedFront", "HitHardFront", "HitSoftBack", "HitMedBack",
                            "HitHardBack" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
    end
    for _, name in ipairs({ "Attack", "Attack0", "Attack1" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("NextToLaunch", "Relax")
        local event = cls:GetAct(name):NewEvent(0.96)
        event.Name = "AfterAttack"
        event.Func = "init.VillagerAfterAttack"
        -- Its blows carry no hit: the lycanthrope's life stays the script's.
        event = cls:GetAct(name):NewEvent(0.05)
        event.Name = "Attacks"
        event.Func = "init.VillagerAttacks"
    end
    Act.SetCls("DefAction", "Relax")
end

function init.VillagerAfterAttack(name)
    local villager = Game.GetEntity(name)
    if villager ~= nil and villager.oAI ~= nil then
        pcall(function() villager.oAI:OnAfterAttack() end)
    end
end

-- Each attack's first frames, so that none is missed between two reports.
function init.VillagerAttacks(name)
    local villager = Game.GetEntity(name)
    if villager ~= nil then
        print("Friend: Villager attacks with " .. (villager.oActCtrl.Action or ""))
        -- once the lycanthrope has attacked, Kestrel's last blow may come
        init.villagerJoined = init.lycanAttack ~= nil
    end
end

function init.VillagerLooks()
    local villager, kestrel = Game.GetEntity("Villager"), Game.GetEntity("Kestrel")
    if villager == nil or kestrel == nil then
        return
    end
    local action = villager.oActCtrl and villager.oActCtrl.Action or ""
    local a, b = villager.Pos, kestrel.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    print(string.format("Friend: Villager %s, %.0f units from Kestrel", action, math.sqrt(dx * dx + dz * dz)))
    if Game.GetTime() - (init.kestrelBorn or Game.GetTime()) < 60 then
        Game.AddScheduledFunc(Game.GetTime() + 1, "villagerlook", "init.VillagerLooks")
    end
end

local function placeVillager()
    loadVillagerClass()
    AISpec.CreateAIBehavSpec("Villager01")
    -- North of Kestrel's start: coming to the lycanthrope, which meets Kestrel
    -- from the east, it does not wait behind Kestrel for him to step aside.
    local at = dummyAt("DM_Start")
    local villager = Game.CreateEntity("Villager", "WalkChar", V3D(at.x + 100, at.y, at.z + 350))
    villager.ActCtrl = "Villager"
    villager.oActCtrl.RotSpeed = 360
    AISpec.CreateAI("Villager", 1, "Villager01")
    villager.oAI.MaxVelRot = 3
    print("Friend: Villager made")
    Game.AddScheduledFunc(Game.GetTime() + 1, "villagerlook", "init.VillagerLooks")
end

-- The crypt's companion: once the lycanthrope is gone Mirela (behaviour and
-- class "Mirela", on the folk model) is made near "DM_Start" and follows
-- Kestrel; every 2 s the script logs how far she is. Her "DisappearToPlayer"
-- ends by calling FirstAppear, which places her near Kestrel again. Six
-- seconds after she is made the script sends her to "DM_MirelaSpot".
Mirela = Mirela or {}
function Mirela.StunMirela(name)
    print("Companion: " .. name .. " stunned")
end
function Mirela.CamOn(speed, time)
end

local function loadMirelaClass()
    local cls = Act.CreateClass("Mirela")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Folk/"
    Act.SetCls("ModelFilePath", path .. "Folk.M3D")
    Act.SetCls("Life", 100)
    for _, a in ipairs({ { "Walk", 200 }, { "Run", 400 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. "Walk.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(0, 0, -a[2])
        act.EndVel = V3D(0, 0, -a[2])
    end
    for _, name in ipairs({ "Relax", "AttackD", "AttackAreaAI", "WhipDodgeFront", "WhipDodgeRight", "WhipDodgeLeft",
                            "WhipDodgeBack", "DisappearToPlayer", "Disappear", "Appear", "Float", "HitSoftFront",
                            "HitMedFront", "HitHardFront", "HitSoftBack", "HitMedBack", "HitHardBack" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        if name ~= "Relax" then
            Act.SetAct("NextToLaunch", "Relax")
        end
    end
    cls:GetAct("DisappearToPlayer"):NewEvent(0.96).Func = "init.MirelaVanished"
    cls:GetAct("Appear"):NewEvent(0.1).Func = "init.MirelaAppeared"
    Act.SetCls("DefAction", "Relax")
end

function init.MirelaVanished(name)
    print("Companion: Mirela disappears")
    local mirela = Game.GetEntity(name)
    if mirela ~= nil and mirela.oAI ~= nil then
        pcall(function() mirela.oAI:FirstAppear() end)
    end
end

function init.MirelaAppeared(name)
    local p = Game.GetEntity(name).Pos
    print(string.format("Companion: Mirela appears at (%.0f, %.0f, %.0f)", p.x, p.y, p.z))
end

function init.MirelaLooks()
    local mirela, kestrel = Game.GetEntity("Mirela"), Game.GetEntity("Kestrel")
    if mirela == nil or kestrel == nil then
        return
    end
    local a, b = mirela.Pos, kestrel.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    print(string.format("Companion: Mirela follows Kestrel (%.0f away)", math.sqrt(dx * dx + dz * dz)))
    if Game.GetTime() - init.mirelaBorn < 60 then
        Game.AddScheduledFunc(Game.GetTime() + 2, "mirelalook", "init.MirelaLooks")
    end
end

function init.MirelaGoesToSpot()
    local mirela = Game.GetEntity("Mirela")
    local at = dummyAt("DM_MirelaSpot")
    if mirela == nil or mirela.oAI == nil or at == nil then
        return
    end
    local from = mirela.Pos
    print(string.format("Companion: Mirela goes to (%.0f, %.0f, %.0f) from (%.0f, %.0f, %.0f)", at.x, at.y, at.z,
                        from.x, from.y, from.z))
    mirela.oAI:GoAndAction(at.x, at.y, at.z, 0, 0, 0, "Relax", 0, "init.MirelaAtSpot")
end

function init.MirelaAtSpot(name)
    print("Companion: Mirela reached her spot")
end

local function placeMirela()
    loadMirelaClass()
    AISpec.CreateAIBehavSpec("Mirela")
    local start = dummyAt("DM_Start")
    local mirela = Game.CreateEntity("Mirela", "WalkChar", V3D(start.x + 250, start.y, start.z + 250))
    mirela.ActCtrl = "Mirela"
    mirela.oActCtrl.RotSpeed = 360
    AISpec.CreateAI("Mirela", 1, "Mirela")
    mirela.oAI.MaxVelRot = 3
    init.mirelaBorn = Game.GetTime()
    print("Companion: Mirela made")
    Game.AddScheduledFunc(Game.GetTime() + 2, "mirelalook", "init.MirelaLooks")
    Game.AddScheduledFunc(Game.GetTime() + 6, "mirelaspot", "init.MirelaGoesToSpot")
end

function init.FairyWatch()
    local kestrel, lycan = Game.GetEntity("Kestrel"), Game.GetEntity("Lycan")
    if kestrel == nil or kestrel.oAI == nil then
        return
    end
    local record = kestrel.oAI
    if not init.fairyOut then
        if lycan == nil or lycan.Life <= 0 then
            init.fairyOut = true
            local mirelaPlaced, mirelaFailure = pcall(placeMirela)
            if not mirelaPlaced then
                print("Companion: not placed: " .. tostring(mirelaFailure))
            end
            record:SwitchFairies()
            print(string.format("Fairy: out, %d in the pocket", record:GetNumFairiesInPocket()))
        end
    elseif record:GetNumFairiesInPocket() == record:NumFairies() then
        print("Fairy: LilFairy0 back in the pocket")
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "fairywatch", "init.FairyWatch")
end

local function placeFriends(kestrel)
    if AISpec.SetBehavParamValue ~= nil then
        AISpec.SetBehavParamValue("Fairy", "Energy", 10, 0, 100)
        AISpec.SetBehavParamValue("Fairy", "LightConsume", 5, 0, 100)
    end
    local placed, failure = pcall(placeVillager)
    if not placed then
        print("Friend: not placed: " .. tostring(failure))
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "fairywatch", "init.FairyWatch")
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "tarrinwatch", "init.TarrinWatch")
end

-- The crypt's ally: once the lycanthrope is gone (so he never joins its
-- fight) Tarrin ("Tarrin", behaviour "Tarrin", the folk model) is made east
-- of Kestrel, on the lycanthrope's road, and follows him. A "tarrin_point"
-- stands farther east; the script sends him there ("GoToStatue"), he plays the
-- point's "Search", then the script lets him go ("LeaveStick") and he comes
-- back to Kestrel. The script logs what he does every second.
local function loadTarrinClass()
    local cls = Act.CreateClass("Tarrin")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Folk/"
    Act.SetCls("ModelFilePath", path .. "Folk.M3D")
    Act.SetCls("Life", 100)
    addWalkerGaits(cls, path)
    for _, name in ipairs({ "Relax", "Search", "SearchEnd", "DodgeLeft", "DodgeRight", "HitSoftFront",
                            "HitMedFront", "HitHardFront", "HitSoftBack", "HitMedBack", "HitHardBack",
                            "Attack", "Attack0", "Attack1", "Attack2" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
    end
    local event = cls:GetAct("Search"):NewEvent(0.05)
    event.Name = "Searches"
    event.Func = "init.TarrinSearches"
    Act.SetCls("DefAction", "Relax")
end

-- One report of what Tarrin does; once he plays the point's "Search" the
-- script lets him go, and once back within 500 units he follows Kestrel again.
local function tarrinLook()
    local tarrin, kestrel = Game.GetEntity("Tarrin"), Game.GetEntity("Kestrel")
    if tarrin == nil or kestrel == nil or tarrin.oAI == nil then
        return
    end
    local action = tarrin.oActCtrl and tarrin.oActCtrl.Action or ""
    local a, b = tarrin.Pos, kestrel.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    print(string.format("Ally: Tarrin %s, %.0f units from Kestrel", action, math.sqrt(dx * dx + dz * dz)))
    if action == "Search" and not init.tarrinSearched then
        init.tarrinSearched = true
        print("Ally: Tarrin searches at the statue")
        tarrin.oAI:LeaveStick()
        print("Ally: Tarrin leaves the statue")
    elseif init.tarrinSearched and not init.tarrinBack and dx * dx + dz * dz < 500 * 500 then
        init.tarrinBack = true
        print("Ally: Tarrin follows Kestrel again")
    end
end

function init.TarrinLooks()
    tarrinLook()
    if Game.GetTime() - (init.kestrelBorn or Game.GetTime()) < 90 then
        -- Every quarter second while he comes back, so his return is seen.
        local returning = init.tarrinSearched and not init.tarrinBack
        Game.AddScheduledFunc(Game.GetTime() + (returning and 0.25 or 1), "tarrinlook", "init.TarrinLooks")
    end
end

-- The "Search" action's first frames: he is let go at once, not at the next
-- report, so he is back before Kestrel leaves for the chapel's wall line.
function init.TarrinSearches(name)
    if not init.tarrinSearched then
        tarrinLook()
    end
end

function init.TarrinToStatue()
    local tarrin = Game.GetEntity("Tarrin")
    if tarrin == nil or tarrin.oAI == nil then
        return
    end
    tarrin.oAI:GoToStatue()
    print("Ally: Tarrin goes to the statue")
end

local function placeTarrin(kestrel)
    loadTarrinClass()
    AISpec.CreateAIBehavSpec("Tarrin")
    local at = kestrel.Pos
    local tarrin = Game.CreateEntity("Tarrin", "WalkChar", V3D(at.x + 300, at.y, at.z - 20))
    tarrin.ActCtrl = "Tarrin"
    tarrin.oActCtrl.RotSpeed = 360
    AISpec.CreateAI("Tarrin", 1, "Tarrin")
    tarrin.oAI.MaxVelRot = 3
    local statue = AISpec.CreateSmartObject()
    statue.Name = "TarrinStatue"
    statue.RawType = "tarrin_point"
    local point = statue:CreateSmartData()
    point.UsableBy = "Tarrin"
    point.PickAction = "Search"
    point.Pos = V3D(at.x + 600, at.y, at.z - 20)
    point.Ang = V3D(0, 90, 0)
    AISpec.ActivateSmartObject("TarrinStatue")
    print("Ally: Tarrin made")
    Game.AddScheduledFunc(Game.GetTime() + 1, "tarrinlook", "init.TarrinLooks")
    -- His errand is over before Kestrel leaves for the chapel's wall line,
    -- where he cannot follow him.
    Game.AddScheduledFunc(Game.GetTime() + 1.2, "tarrinstatue", "init.TarrinToStatue")
end

function init.TarrinWatch()
    local kestrel, lycan = Game.GetEntity("Kestrel"), Game.GetEntity("Lycan")
    if kestrel == nil then
        return
    end
    if lycan == nil or lycan.Life <= 0 then
        local placed, failure = pcall(placeTarrin, kestrel)
        if not placed then
            print("Ally: not placed: " .. tostring(failure))
        end
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "tarrinwatch", "init.TarrinWatch")
end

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
    Game.AddScheduledFunc(Game.GetTime() + 37, "handson", "init.HandsOn")
    Game.AddScheduledFunc(Game.GetTime() + 38, "handsswitch", "init.HandsSwitch")
    Game.AddScheduledFunc(Game.GetTime() + 41, "handsoff", "init.HandsOff")
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "handscheck", "init.HandsCheck")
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
    if Game.GetTime() - (init.kestrelBorn or Game.GetTime()) < 44 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "handscheck", "init.HandsCheck")
    end
end

-- The crypt's ambient creatures beside Kestrel's road, away from the
-- lycanthrope's and the guard's routes: a perching crow (class "CrowA") near
-- Kestrel's start, which takes off when he is near and lands back at home
-- after its flight ("CrowA" flight times 3 to 6 s), a rat and a sparrow
-- farther along. Each change of their channel-0 action is logged.
local function loadCreatureClass(name, actions, flying)
    local cls = Act.CreateClass(name)
    if cls == nil then
        return
    end
    local path = "Models/Chars/" .. name .. "/"
    Act.SetCls("ModelFilePath", path .. name .. ".M3D")
    Act.SetCls("Life", 10)
    if flying then
        -- in flight it moves by its AI's velocity alone: no fall pull
        Act.SetCls("FlyFallAccel", 0)
    end
    -- A walker's fall holds its idle pose; a flyer's flies on, and its
    -- take-off, which lifts it off the floor, is not cut short by the fall.
    table.insert(actions, "Fall")
    for _, a in ipairs(actions) do
        Act.CreateAction(a)
        local anm = a == "Fall" and (flying and "Fly" or "Relax") or a
        Act.SetAct("AnmFilePath", path .. anm .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        if flying and (a == "FlyInit" or a == "Fly" or a == "Fall") then
            Act.SetAct("CanFly", 1)
            Act.SetAct("UseFlyFall", 1)
        end
        if a == "FlyInit" then
            Act.SetAct("NextToLaunch", "Fly")
            Act.SetAct("PriorityLevel", 1)
        end
        if a == "Fly" or (flying and a == "Fall") then
            Act.SetAct("IsLoop", 1)
        end
        if a == "FlyEnd" then
            Act.SetAct("NextToLaunch", "Relax")
        end
        if a == "Run" then
            -- the rat's run carries it at 400 a second
            Act.SetAct("RotSpeed", 360)
            Act.SetAct("UseDisp", 1)
            Act.SetAct("DispType", 1)
            local act = cls:GetAct(a)
            act.InitVel = V3D(0, 0, -400)
            act.EndVel = V3D(0, 0, -400)
        end
    end
    Act.SetCls("DefAction", "Relax")
end

init.creatureActions = {}

function init.CreatureWatch()
    for _, name in ipairs({ "Crow", "Rat", "Sparrow" }) do
        local creature = Game.GetEntity(name)
        local action = creature ~= nil and creature.oActCtrl ~= nil and creature.oActCtrl.Action or nil
        if action ~= nil and action ~= init.creatureActions[name] then
            if name == "Rat" then
                -- how far each run carried it
                local at = creature.Pos
                if init.creatureActions[name] == "Run" and init.ratFrom ~= nil then
                    local dx, dz = at.x - init.ratFrom.x, at.z - init.ratFrom.z
                    print(string.format("Creature: Rat ran %.0f units", math.sqrt(dx * dx + dz * dz)))
                end
                init.ratFrom = action == "Run" and V3D(at.x, at.y, at.z) or nil
            end
            init.creatureActions[name] = action
            if name == "Crow" then
                local at = creature.Pos
                print(string.format("Creature: Crow %s at (%.0f, %.0f, %.0f)", action, at.x, at.y, at.z))
            else
                print(string.format("Creature: %s %s", name, action))
            end
        end
    end
    -- every frame: a crow that lands beside the player takes off again on its next think
    Game.AddScheduledFunc(Game.GetTime() + 0.01, "creaturewatch", "init.CreatureWatch")
end

function init.RatWakes()
    local lycan = Game.GetEntity("Lycan")
    if lycan ~= nil and lycan.Life > 0 then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "ratwakes", "init.RatWakes")
    elseif Game.GetEntity("Rat") ~= nil then
        AISpec.CreateAI("Rat", 1, "Rat")
        print("Creatures: Rat wakes")
    end
end

-- Whether the crypt makes its ambient creatures.
init.cryptCreatures = true

local function placeCreatures(kestrel)
    AISpec.SetBehavParamValue("CrowA", "MinFlyingTime", 3, 0, 60)
    AISpec.SetBehavParamValue("CrowA", "MaxFlyingTime", 6, 0, 60)
    loadCreatureClass("Crow", { "FlyInit", "Fly", "FlyEnd", "Relax", "Walk" }, true)
    loadCreatureClass("Rat", { "Relax", "Run" }, false)
    loadCreatureClass("Sparrow", { "Relax", "Walk", "Fly0" }, false)
    local at = kestrel.Pos
    local spots = { { "Crow", "CrowA", V3D(at.x + 150, 60, at.z + 350) },
                    { "Rat", "Rat", V3D(700, 60, 300) },
                    { "Sparrow", "Sparrow", V3D(900, 60, -300) } }
    for _, c in ipairs(spots) do
        local creature = Game.CreateEntity(c[1], "WalkChar", c[3])
        creature.ActCtrl = c[1]
        AISpec.CreateAIBehavSpec(c[2])
        -- the rat roams the halls: it wakes once the lycanthrope is down, off its road
        if c[1] ~= "Rat" or not init.cryptLycan then
            AISpec.CreateAI(c[1], 1, c[2])
        end
    end
    if init.cryptLycan then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "ratwakes", "init.RatWakes")
    end
    print("Creatures: Crow, Rat and Sparrow placed")
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "creaturewatch", "init.CreatureWatch")
end

-- The crypt's flocks, far from the lycanthrope's road: a bat group
-- ("BatLeader", class "BatC") at the far end of the halls flying three
-- helper points towards the cloister, a perching crow flock ("Crow0", class
-- "CrowF") on two posts in the cloister that flies from one to the other 10 s
-- after the level starts, and a crow swarm ("Swarm", class "CrowE") flying
-- once over the cloister on a patrol chain.
local function loadFlockClass(cls, model, actions)
    if Act.CreateClass(cls) == nil then
        return
    end
    local path = "Models/Chars/" .. model .. "/"
    Act.SetCls("ModelFilePath", path .. model .. ".M3D")
    Act.SetCls("Life", 10)
    Act.SetCls("FlyFallAccel", 0)
    -- A flyer's fall is flown on its wings, as its flight is.
    table.insert(actions, "Fall")
    for _, a in ipairs(actions) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. (a == "Fall" and "Fly" or a) .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        if a ~= "Relax" then
            Act.SetAct("CanFly", 1)
            Act.SetAct("UseFlyFall", 1)
        end
        if a == "Fly" or a == "Fall" then
            Act.SetAct("IsLoop", 1)
        end
        if a == "FlyInit" then
            Act.SetAct("NextToLaunch", "Fly")
        end
        if a == "FlyEnd" then
            Act.SetAct("NextToLaunch", "Relax")
        end
    end
    Act.SetCls("DefAction", "Fly")
end

-- The flocks' script calls (the sounds are not played in the crypt).
BatC = BatC or {}
function BatC.CatchSound(name)
    print(string.format("Creature: %s squeaks", name))
end
CrowE = CrowE or {}
function CrowE.CatchSound(name) end
function CrowE.ReleaseSound(name) end
CrowF = CrowF or {}
function CrowF.OnElevate(name)
    print("Creature: crow flock rises")
end
function CrowF.OnAllCrowsArrived(post)
    print("Creature: crow flock arrived at " .. post)
end
function CrowF.PlaySound(name, sound) end
SoundUtils = SoundUtils or {}
SoundUtils.StopObjectSoundLoopByIndex = SoundUtils.StopObjectSoundLoopByIndex or function(name, index) end

function init.FlockWatch()
    local bat = Game.GetEntity("BatLeader")
    if bat ~= nil then
        local at = bat.Pos
        print(string.format("Creature: BatLeader at (%.0f, %.0f, %.0f)", at.x, at.y, at.z))
    elseif not init.batsGone then
        init.batsGone = true
        print("Creature: bat group gone")
    end
    if not init.swarmDone and Game.GetEntity("Swarm") == nil then
        init.swarmDone = true
        print("Creature: crow swarm done")
    end
    Game.AddScheduledFunc(Game.GetTime() + 2, "flockwatch", "init.FlockWatch")
end

function init.CrowFlockGoes()
    local crow = Game.GetEntity("Crow0")
    if crow ~= nil and crow.oAI ~= nil then
        crow.oAI:GoTo(Game.GetEntity("CrowPostA"), Game.GetEntity("CrowPostB"))
    end
end

-- A patrol chain of helper points through the positions.
local function patrolChain(positions)
    local manager = Game.GetAreaManager()
    local points = {}
    for i, at in ipairs(positions) do
        local point = manager.oNewHelper
        point.Pos = at
        point.bIsPatrolPoint = true
        points[i] = point
        if i > 1 then
            points[i - 1].oNextPatrolPoint = point
        end
    end
    return points[1]
end

local function flockMember(name, cls, behaviour, at)
    local creature = Game.CreateEntity(name, "WalkChar", at)
    creature.ActCtrl = cls
    AISpec.CreateAIBehavSpec(behaviour)
    AISpec.CreateAI(name, 1, behaviour)
    return creature
end

-- Whether the crypt makes its flocks.
init.cryptFlocks = true

local function placeFlocks()
    loadFlockClass("BatC", "Bat", { "Fly" })
    loadFlockClass("CrowF", "Crow", { "FlyInit", "Fly", "FlyEnd", "Relax" })
    loadFlockClass("CrowE", "Crow", { "Fly" })
    AISpec.SetBehavParamValue("CrowF", "ScareOtherCrowsDist", 300, 0, 5000)
    local bat = flockMember("BatLeader", "BatC", "BatC", V3D(3800, 250, 0))
    -- the followers line up behind the leader, towards the halls
    bat.Ang = V3D(0, -90, 0)
    bat.oAI.oPatrolPoint = patrolChain({ V3D(4100, 300, 300), V3D(4400, 350, 0), V3D(4700, 300, -300) })
    bat.oAI:CreateSons()
    local postA = placeProp("CrowPostA", 4300, 0, -600)
    local postB = placeProp("CrowPostB", 4700, 0, 600)
    postA.Mesh = "Models/Props/CrowPost/CrowPost.M3D"
    postB.Mesh = "Models/Props/CrowPost/CrowPost.M3D"
    local crow = flockMember("Crow0", "CrowF", "CrowF", V3D(4700, 340, 600))
    crow.oAI:CreateSons()
    Game.AddScheduledFunc(Game.GetTime() + 10, "crowflock", "init.CrowFlockGoes")
    local swarm = flockMember("Swarm", "CrowE", "CrowE", V3D(4200, 600, -800))
    swarm.oAI.oPatrolPoint = patrolChain({ V3D(4300, 600, -300), V3D(4800, 650, 200), V3D(4300, 600, 700) })
    swarm.oAI:CreateAttrezzoSwarm(3, 700, 150, 0.4, 60)
    print("Creatures: flocks placed")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "flockwatch", "init.FlockWatch")
end

-- The crypt's graph build measures the player's class before Kestrel arrives.
init.LoadKestrelClass = loadKestrelClass

-- The other walkers of the crypt's floor graph, their classes made for the
-- build to measure and for the graph's reading to find.
function init.LoadCryptWalkers()
    loadVillagerClass()
    loadMirelaClass()
    loadTarrinClass()
    return { "Villager", "Mirela", "Tarrin" }
end

local function readyPlayer(kestrel)
    defineWeapons()
    loadKestrelClass()
    kestrel.ActCtrl = "Kestrel"
    armKestrel(kestrel)
    Game.StartDummySearch("DM_Start")
    local _, start = Game.NextDummySearch()
    if start ~= nil then
        kestrel.Pos = start
    end
    local placed, failure = pcall(placeAreas, start)
    if not placed then
        print("Areas: not placed: " .. tostring(failure))
    end
    local lycanPlaced, lycanFailure = true, nil
    if init.cryptLycan then
        lycanPlaced, lycanFailure = pcall(placeLycan, kestrel)
    end
    if not lycanPlaced then
        print("Enemy: Lycan not placed: " .. tostring(lycanFailure))
    end
    local creaturesPlaced, creaturesFailure = true, nil
    if init.cryptCreatures then
        creaturesPlaced, creaturesFailure = pcall(placeCreatures, kestrel)
    end
    if not creaturesPlaced then
        print("Creatures: not placed: " .. tostring(creaturesFailure))
    end
    if init.cryptFlocks then
        local flocksPlaced, flocksFailure = pcall(placeFlocks)
        if not flocksPlaced then
            print("Creatures: flocks not placed: " .. tostring(flocksFailure))
        end
    end
    if init.cryptLycan then
        local friendsPlaced, friendsFailure = pcall(placeFriends, kestrel)
        if not friendsPlaced then
            print("Friend: not placed: " .. tostring(friendsFailure))
        end
    end
    kestrel.UsrControl = 0
    print(string.format("Player: Kestrel ready (player %d, FloorDist %.0f, masks %d/%d)", kestrel.UsrControl,
                        kestrel.FloorDist, kestrel.WorldCollisionMask, kestrel.WallCollisionMask))
    addHangEvents(kestrel)
    addStepEvents(kestrel)
    -- In a window a person walks Kestrel: the demo's recording and its moves
    -- of him between the scenes are left out, and he reaches each scene's
    -- place himself.
    init.personPlays = tonumber(Game.Get("PlayInWindow")) == 1
    if init.personPlays then
        print("Player: Kestrel is the player's: no recording, no demo moves")
    else
        Game.AddScheduledFunc(Game.GetTime() + 17.6, "kestrelnorth", "init.KestrelToNorthWall")
        Game.AddScheduledFunc(Game.GetTime() + 19, "kestrelledge", "init.KestrelToLedge")
        Game.AddScheduledFunc(Game.GetTime() + 27, "kestrelwall", "init.KestrelToWallLine")
    end
    local ok, err = pcall(readyWhip, kestrel)
    if not ok then
        print("Whip: not ready: " .. tostring(err))
    end
    raiseNaveStatues(kestrel)
    local okHands, errHands = pcall(readyHands, kestrel)
    if not okHands then
        print("Hands: not ready: " .. tostring(errHands))
    end
    -- Dropped from 100 units above the floor, then walked by the recording.
    local p = kestrel.Pos
    kestrel.Pos = V3D(p.x, p.y + kestrel.FloorDist + 100, p.z)
    Input.SetActionSet("Walk")
    -- a mini-game tour plays its own recording and keeps the walk's off
    if not init.miniGameTourRunning and not init.personPlays then
        Game.Set("InputFile", "CryptWalk.Input")
        Game.Set("InputFileStatus", 1)
    end
    init.kestrelBorn = Game.GetTime()
    -- the weapon demo presses the buttons itself
    if not init.personPlays then
        kestrel.owc.OverrideControls = "init.KestrelWeaponDemo"
    end
    init.KestrelReport()
end

-- Every half second of the crypt's demo: where Kestrel is, what it plays
-- and, while the recording drives it, its control.
function init.KestrelReport()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil or init.kestrelBorn == nil then
        return
    end
    local p = kestrel.Pos
    local ctrl = kestrel.oActCtrl
    print(string.format("Player: Kestrel at (%.0f, %.0f, %.0f) %s", p.x, p.y, p.z, ctrl and ctrl.Action or ""))
    local c = kestrel.owc
    if c ~= nil and (c.Walk ~= 0 or c.Str ~= 0 or c.HRot ~= 0) then
        print(string.format("Player: control Walk %.2f Str %.2f HRot %.2f", c.Walk, c.Str, c.HRot))
    end
    local link = kestrel.oLineLinker
    if link ~= nil and link.LineIdx ~= -1 then
        local segment = Game.GetLineHelperManager().oSegment[tostring(link.LineIdx + 1)]
        print(string.format("Player: Kestrel on line %d (%s)", link.LineIdx, segment.Info))
    end
    local auto = kestrel.AutoSelectedEntity
    if auto ~= "" and auto ~= init.lastAutoTarget then
        print("Player: auto target " .. auto)
    end
    init.lastAutoTarget = auto
    -- where a person turns his view (his runs go by it)
    if init.personPlays then
        local yaw = math.floor(kestrel.ViewAng.y + 0.5) % 360
        if yaw ~= init.lastReportedYaw then
            print(string.format("Player: Kestrel faces %d", yaw))
        end
        init.lastReportedYaw = yaw
    end
    if init.personPlays or Game.GetTime() - init.kestrelBorn < 36 then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "kestrelreport", "init.KestrelReport")
    else
        print("Player: Kestrel's report ends")
    end
end

-- The crypt's air: a light fog over the ossuary and rays from the cloister's
-- sky light. The fog begins 500 out and is whole 2000 further on.
function init.CryptPostEffects()
    Game.Set("RT_VFogValue", 0.35)
    Game.Set("RT_VFogDistance", 500)
    Game.Set("RT_VFogRange", 2000)
    Game.Set("RT_VFogColor", V3D(0.1, 0.11, 0.16))
    -- Faint, so the night sky behind them stays dark.
    Game.Set("RT_GodRaysValue", 0.25)
    -- The low moon's rays come from just above the view wherever it turns,
    -- as the halls' cameras rarely face the cloister.
    Game.Set("RT_GodRaysFixAngle", 0.35)
    -- Moving models blur along their motion.
    Game.Set("RT_PixelMotionBlur", 1)
    print("Crypt: fog and rays set")
    -- A gentle depth of field: the halls around Kestrel stay sharp, only the
    -- far ends of the long halls soften, and never all the way.
    Game.Set("RT_DOFValue", 0.1)
    Game.Set("RT_DOFNearDist", 40)
    Game.Set("RT_DOFNearRange", 40)
    Game.Set("RT_DOFFarDist", 1500)
    Game.Set("RT_DOFFarRange", 2500)
    print("Crypt: a gentle depth of field, sharp from 40 to 1500")
end

-- The crypt's vegetation: the environment's wind sways the nave's grass and
-- the leaves of the tree standing in the cloister.
function init.CryptVegetation()
    Game.Set("VegetationNoWind", 1)
    local tree = placeProp("CloisterTree", 4100, 0, -150)
    tree.Mesh = "Models/Props/Tree/Tree.M3D"
    print("Crypt: the wind sways the nave's grass and the cloister's tree")
end

-- The ossuary's props, placed by the script rather than built into the map
-- (its collision stays as it is): a cobweb in the south-east corner, a flame
-- burning by the west wall and a phantom figure standing in the hall.
local function placeOssuaryProps()
    for _, p in ipairs({ { "OssuaryCobweb", "Cobweb", 3895, 170, -795 }, { "OssuaryFlame", "Flame", 3160, 40, -600 },
                         { "OssuaryPhantom", "Phantom", 3500, 0, -400 } }) do
        local prop = placeProp(p[1], p[3], p[4], p[5])
        prop.Mesh = "Models/Props/" .. p[2] .. "/" .. p[2] .. ".M3D"
    end
    print("Crypt: a cobweb, a flame and a phantom in the ossuary")
end

-- The exit's hanging sign: its board hangs on a spring node effect and
-- swings under its weight and in the wind.
local function placeExitSign()
    local at = dummyAt("DM_Exit")
    if at == nil then
        print("Crypt: no exit for the sign")
        return
    end
    local sign = placeProp("ExitSign", at.x, at.y, at.z)
    sign.Mesh = "Models/Props/Sign.m3d"
    print("Crypt: a sign hangs at the exit")
end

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

-- The altar's particle systems up close, asked for by a start-up console
-- line (AltarView = true): the view over the altar at once, the HUD layers
-- hidden, and two seconds later the fire with its smoke, sparks and scorch, the
-- rays' fan and the beam towards the lantern (AltarFX names others), all
-- placed at "DM_Altar" but the lantern at "DM_Lantern", so the frames before
-- and after show what they add.
local ALTAR_FX = {"FX/Fire/Fire.ps.xml", "FX/Smoke/Smoke.ps.xml", "FX/Sparks/Sparks.ps.xml", "FX/Scorch/Scorch.ps.xml",
                  "FX/Altar/Rays.ps.xml", "FX/Beam/Beam.ps.xml"}

local function altarPoint()
    Game.StartDummySearch("DM_Altar")
    local _, altar = Game.NextDummySearch()
    return altar or V3D(2500, 0, 90)
end

function init.ForceAltarView()
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    -- AltarHUD = true keeps the HUD (and with its life bar the HUD's particles).
    if not AltarHUD then
        for layer = 0, 7 do
            Scorer.Hide(layer)
        end
    end
    local altar = altarPoint()
    local eye = AltarEye or V3D(altar.x - 350, altar.y + 260, altar.z + 330)
    local at = AltarAt or V3D(altar.x, altar.y + 50, altar.z)
    lookAt(cam, eye, at, 60, 1000, 0, 0)
    print("Camera: altar view")
    Game.AddScheduledFunc(Game.GetTime() + 2, "altarfx", "init.LightAltar")
end

function init.LightAltar()
    local altar = altarPoint()
    local placed = 0
    for i, file in ipairs(AltarFX or ALTAR_FX) do
        local key, name = "EFFECT_PARTICLES\183Altar" .. i, "AltarFX" .. i
        FX.InitEffect(key, 1, file)
        if FX.BeginEffect(key, name) then
            -- The beam's points run in the level's axes, from the altar to the lantern.
            if file == "FX/Beam/Beam.ps.xml" then
                FX.SetEffect(key, name, string.format("MatrixTranslation (%f,%f,%f)", altar.x, altar.y, altar.z))
            elseif file == "FX/Lantern/Lantern.ps.xml" then
                -- The lantern hangs at its own place by the nave's north wall.
                FX.SetEffect(key, name, "MatrixFromDummy DM_Lantern")
            elseif file:find("^FX/HUD/") then
                -- The HUD's particles stand on the screen, unmoved.
                FX.SetEffect(key, name, "MatrixTranslation (0,0,0)")
            else
                FX.SetEffect(key, name, "MatrixFromDummy DM_Altar")
            end
            placed = placed + 1
        end
    end
    print(string.format("Crypt: %d particle systems at the altar", placed))
end

-- The eye's adaptation, asked for by a start-up console line (AisleTurn =
-- true; AisleTurn = "wall" stays): the view faces the dark aisle's wall, then
-- a second later turns down the row to the cloister, and half a second after
-- that says it has settled. The HUD layers are hidden.
local function aisleLook(at)
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    local eye = V3D(1500, 180, 0)
    lookAt(cam, eye, at, 60, 1000, 0, 0)
end

function init.ForceAisleView()
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    aisleLook(V3D(1500, 150, 1000))
    print("Camera: the aisle's wall")
    if AisleTurn ~= "wall" then
        Game.AddScheduledFunc(Game.GetTime() + 1, "aisleturn", "init.TurnToCloister")
    end
    Game.AddScheduledFunc(Game.GetTime() + 1.5, "aislesettled", "init.AisleViewSettled")
end

function init.TurnToCloister()
    aisleLook(V3D(4500, 250, 0))
    print("Camera: turned to the cloister")
end

function init.AisleViewSettled()
    print("Camera: the aisle view settles")
end

-- The README's picture (scripts/make_screenshot.sh asks for it with a
-- start-up console line, ReadmeView = true): from the aisle into the chapel,
-- where the tomb's spot light, hung past its east end, draws its shaft in the
-- dusty air and throws the tomb's and the chest's shadows across the floor,
-- the chest taking its own shadows too. On the left a pillar hides a second
-- chest, standing for the level's antagonist, whose red halo shows through
-- the stone; the moon's rays come down over the walls. The HUD layers, whose
-- items other runs check, are hidden, and the chest is set there and stays
-- whole.
ReadmeEye = ReadmeEye or V3D(1650, 260, 300)
ReadmeAt = ReadmeAt or V3D(2450, 50, 0)
ReadmePillar = ReadmePillar or V3D(2190, 0, 330)
function init.ReadmeView()
    local cam, chest = Game.GetEntity("PlayerCam"), Game.GetEntity("Chest")
    if cam == nil then
        return
    end
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    if chest ~= nil then
        chest.Pos = V3D(2100, 60, -150)
    end
    -- Kestrel, his recording stopped, drops in before the chest and stands.
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel ~= nil then
        Game.Set("InputFileStatus", 0)
        local k = ReadmeKestrel or V3D(1980, 0, 60)
        kestrel.Pos = V3D(k.x, k.y + kestrel.FloorDist + 40, k.z)
    end
    local eye, at, p = ReadmeEye, ReadmeAt, ReadmePillar
    local pillar = placeProp("ReadmePillar", p.x, 0, p.z)
    if pillar ~= nil then
        pillar.Mesh = "Models/Props/Pillar/Pillar.M3D"
    end
    -- The hidden chest stands a little beyond the pillar, seen from the eye.
    local px, pz = p.x - eye.x, p.z - eye.z
    local k = 130 / math.sqrt(px * px + pz * pz)
    local hidden = placeProp("Antagonist", p.x + px * k, 0, p.z + pz * k)
    if hidden ~= nil then
        hidden.Mesh = "Models/Props/Chest/Chest.M3D"
        -- The level's antagonist gets its halo from the ghost's heal.
        Game.Set("GhostHealHack", 1)
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "halos", "!GhostHealDrawHalos", 0)
    end
    Game.Set("R_LightSelfShadow", 1)
    -- The halo's mask is drawn without depth: the default mode clears the
    -- scene's depth and stencil, and the moon's rays find the sky by the
    -- stencil the scene left.
    Game.Set("RT_SilhouetteUseZ", 0)
    lookAt(cam, eye, at, ReadmeFov or 62, 1000, 0, 0)
    -- Thinner air than the halls' usual, a brighter shaft, and the depth of
    -- field softening only the halls past the chapel.
    Game.Set("RT_VFogValue", ReadmeFog or 0.08)
    Game.Set("RT_VolumetricMult", ReadmeShaft or 4)
    Game.Set("RT_GodRaysValue", ReadmeRays or 0.3)
    Game.Set("RT_GodRaysFixAngle", ReadmeRaysAngle or 0.3)
    Game.Set("RT_DOFValue", 0.25)
    Game.Set("RT_DOFFarDist", 1100)
    Game.Set("RT_DOFFarRange", 1200)
    print("Camera: README view")
end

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

-- The crypt's AI check: the map validator's warnings go to the graph log
-- (ToolMode 0), then the enemy queries and the validator's lookups.
AISpecific = AISpecific or {}
function AISpecific.ValidateEnemiesNearGraph()
    for _, name in ipairs(AISpec.GetEnemyNameList("LycanthropeLesser")) do
        local at = Game.GetEntity(name).Pos
        AISpec.AddGraphWarning(name .. ": enemy checked near the graph", at.x, at.y, at.z, false)
    end
end

function init.CryptAICheck()
    -- once the lycanthrope is placed (a few tries; runs without it go on)
    init.aiCheckTries = (init.aiCheckTries or 0) + 1
    if init.cryptLycan and Game.GetEntity("Lycan") == nil and init.aiCheckTries < 40 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "aicheck", "init.CryptAICheck")
        return
    end
    AISpec.ValidateMap()
    local names = AISpec.GetEnemyNameList("LycanthropeLesser")
    print(string.format("AI: %d enemies of LycanthropeLesser: %s", #names, table.concat(names, ",")))
    local at = dummyAt("DM_Lycan")
    if at ~= nil then
        local hit = AISpec.CollidesWithGeom(Game.GetLevelPath(), "Lycan", "LycanthropeLesser", at.x, at.y, at.z)
        print(string.format("AI: Lycan body collides %d", hit or -1))
    end
    print("AI: RightWarg excluded " .. tostring(AISpec.IsInExclusionListTestGraph("Levels/1_4_Haunting_Path", "rightwarg")))
    AISpec.ValidateMapAtLoad()
end

-- A second before it bursts the chest draws the eye: its model's "Focus"
-- effect keeps it (and what lies within 120 of it) sharp while the rest
-- blurs, until the air settles.
function init.CryptFocusOnChest()
    local chest = Game.GetEntity("Chest")
    -- The README view keeps the chest whole, so there is no burst to focus on.
    if chest == nil or ReadmeView then
        return
    end
    chest:FXFocusActive(1)
    local p = chest.Pos
    local point = V3D(p.x, p.y, p.z)
    point.w = 120
    Game.Set("RT_FocusPoint", point)
    Game.Set("RT_FocusValue", 0.7)
    print("Crypt: focus on the chest")
end

function init.CryptAberrationEnds()
    Game.Set("RT_AberrationValue", 0)
    Game.Set("RT_FocusValue", 0)
    local chest = Game.GetEntity("Chest")
    if chest ~= nil then
        chest:FXFocusActive(0)
    end
    print("Crypt: aberration settled")
end

-- In the crypt the chest's torch is lit when the view comes near it; the
-- torch drives the glow of the chest's model ("Glow_A").
function init.ChestGlowWhenNear()
    local chest = Game.GetEntity("Chest")
    local eye = Game.GetActiveCamPos()
    if chest == nil or eye == nil then
        return
    end
    local p = chest.Pos
    local d = math.sqrt((p.x - eye.x) ^ 2 + (p.y - eye.y) ^ 2 + (p.z - eye.z) ^ 2)
    if d > 700 then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "chestglow", "init.ChestGlowWhenNear")
        return
    end
    chest.LightiFX00 = 1
    print(string.format("Crypt: the chest glows, the view %.0f away", d))
    -- Later than the README picture's frame, which shows the chest whole.
    Game.AddScheduledFunc(Game.GetTime() + 5, "chestdissolve", "init.ChestDissolves")
    Game.AddScheduledFunc(Game.GetTime() + 1, "chestlight", "init.ChestLightReport")
    Game.AddScheduledFunc(Game.GetTime() + 1.1, "chestlight2", "init.ChestLightReport")
end

-- The chest dissolves and comes back: a model effect of the effect system
-- ramps the chest model's "Disolve" from 0 to 0.9 and switches it off at its end.
local DISSOLVE_KEY = "EFFECT_MODELEFFECT\183Dissolve"

function init.ChestDissolves()
    if not FX.BeginEffect(DISSOLVE_KEY, "ChestDissolve", "2.5") then
        print("Crypt: the chest cannot dissolve")
        return
    end
    for _, command in ipairs({"EntityName Chest", "RenderEffect 2", "ValueRamp 2 0,0 1.5,0.9", "FadeIn"}) do
        FX.SetEffect(DISSOLVE_KEY, "ChestDissolve", command)
    end
    print("Crypt: the chest dissolves")
    Game.AddScheduledFunc(Game.GetTime() + 3, "chestwhole", "init.ChestWholeAgain")
end

function init.ChestWholeAgain()
    local live = FX.IsEffectID("ChestDissolve") and "still dissolving" or "whole again"
    print("Crypt: the chest is " .. live .. ", " .. FX.PoolEffect(DISSOLVE_KEY) .. " dissolve ready")
end

-- The crypt's sky turns cold and its light dims, both from pools the
-- preload filled (they outlived the menu level).
local SKY_KEY, LIGHT_KEY = "EFFECT_SKYTINT\183Crypt", "EFFECT_GLOBALLIGHT"

function init.CryptSkyAndLight()
    print(string.format("FX: pool %s has %d waiting", LIGHT_KEY, FX.PoolEffect(LIGHT_KEY) or -1))
    if FX.BeginEffect(SKY_KEY, "CryptSky") then
        FX.SetEffect(SKY_KEY, "CryptSky", "Color (0.55,0.6,0.75)")
        FX.SetEffect(SKY_KEY, "CryptSky", "FadeTo 3,(0.2,0.25,0.45)")
    end
    if FX.BeginEffect(LIGHT_KEY, "CryptDim") then
        FX.SetEffect(LIGHT_KEY, "CryptDim", "ValueRamp 1,0.7,2")
    end
    Game.AddScheduledFunc(Game.GetTime() + 2.5, "cryptdim", "init.CryptDimDone")
end

function init.CryptDimDone()
    local state = FX.IsEffectID("CryptDim") and "still ramping" or "done"
    print(string.format("FX: CryptDim %s, R_GlobalMult %.2f", state, Game.Get("R_GlobalMult")))
end

-- The particle pools' report, and what the view and the editor see of the
-- crypt: the altar in view, the line from the start to the altar, and the
-- objects of the particle system built last.
function init.CryptParticleQueries()
    FX.PS_PoolInfo()
    local altar = dummyAt("DM_Altar")
    local start = dummyAt("DM_Start")
    if altar == nil or start == nil then
        print("Particles: the crypt's dummies are missing")
        return
    end
    local sphere = FX.CheckSphereVisibility(altar, 50) and "visible" or "hidden"
    local line = FX.CheckLineVisibility(start, altar) and "visible" or "hidden"
    print("Particles: altar " .. sphere .. ", start to altar " .. line)
    local count = 0
    for _ in pairs(FX.PS_Edit_GetInfo() or {}) do
        count = count + 1
    end
    print(string.format("Particles: the editor lists %d objects", count))
end

-- The crypt's start, before the shared scene is built.
function Level.main()
    print("init: second level " .. Game.GetLevelPath() .. " running")
    init.CryptSkyAndLight()
    buildCryptLift()
    buildCryptLines()
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "walls", "init.ProbeWalls")
end

-- The showcase's developer check: the AI validator, whose report of the
-- enemy it checked near the graph ends in the graph-error message.
function Level.Showcase()
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "aicheck", "init.CryptAICheck")
end

-- The crypt's particle effects: three torch flames on the nave's torch
-- dummies, a dust puff by the altar that rises for 2 s and rests for 3 s, a
-- wisp that leaves the altar for Kestrel and sparks the altar throws towards
-- his whip arm.
local TORCH_KEY, DUST_KEY = "EFFECT_PARTICLES\183Torch", "EFFECT_PARTICLES\183Dust"
local WISP_KEY, SPARKS_KEY = "EFFECT_FOLLOWER\183Wisp", "EFFECT_ATTRACTOR\183AltarSparks"

function init.CryptParticles()
    FX.InitEffect(TORCH_KEY, 4, "FX/Fire/Fire.ps.xml,-1,0")
    FX.InitEffect(DUST_KEY, 1, "FX/Crypt/Dust.ps.xml")
    FX.InitEffect(WISP_KEY, 1, "FX/Wisp/Wisp.ps.xml")
    FX.InitEffect(SPARKS_KEY, 1, "FX/Crypt/AltarSparks.ps.xml")
    local torches = 0
    -- The README view is lit by the chapel's spot alone: the torches' light
    -- on its floor would wash out the tomb's shadow.
    for i = 1, ReadmeView and 0 or 3 do
        local name = "CryptTorch" .. i
        if FX.BeginEffect(TORCH_KEY, name) then
            FX.SetEffect(TORCH_KEY, name, string.format("MatrixFromDummy DM_Torch%d", i))
            torches = torches + 1
        end
    end
    print(string.format("FX: %d torches lit", torches))
    if FX.BeginEffect(DUST_KEY, "CryptDust") then
        FX.SetEffect(DUST_KEY, "CryptDust", "MatrixTranslation (2350,20,-50)")
        FX.SetEffect(DUST_KEY, "CryptDust", "Periodic 2,0,3,0")
        FX.SetEffect(DUST_KEY, "CryptDust", "PeriodicCallback init.DustOn#init.DustOff")
    end
    Game.StartDummySearch("DM_Altar")
    local _, altar = Game.NextDummySearch()
    altar = altar or V3D(2500, 0, 90)
    if FX.BeginEffect(WISP_KEY, "AltarWisp", "Kestrel") then
        FX.SetEffect(WISP_KEY, "AltarWisp", string.format("MatrixTranslation (%f,%f,%f)", altar.x, altar.y + 120, altar.z))
        FX.SetEffect(WISP_KEY, "AltarWisp", "Setup (100000,80,150,0)")
        FX.SetEffect(WISP_KEY, "AltarWisp", "SetMode Direct")
        FX.SetEffect(WISP_KEY, "AltarWisp", "OnArriveCallback init.WispArrived Kestrel")
    end
    if FX.BeginEffect(SPARKS_KEY, "AltarSparks") then
        FX.SetEffect(SPARKS_KEY, "AltarSparks", string.format("SrcMatrixTranslation (%f,%f,%f)", altar.x, altar.y + 100, altar.z))
        FX.SetEffect(SPARKS_KEY, "AltarSparks", "DstLinkToNode Kestrel#DC_Whip1")
    end
end

-- Each bolt that strikes leaves a mark in the crypt's decal system and
-- throws stone chips off where it struck; both read the world's last hit.
local IMPACT_KEY, DECALS_KEY = "EFFECT_IMPACT\183STONE", "EFFECT_DECALSYSTEM"

function init.CryptCombatEffects()
    if FX.BeginEffect(DECALS_KEY, "CryptDecals", "FX/Crypt/Decal.ps.xml") then
        print("FX: decal system CryptDecals ready")
    end
    -- Every surface's footsteps raise the same dust.
    for _, name in ipairs(Physics.GetSurfaceList() or {}) do
        local surface = Physics.GetSurface(name)
        if surface ~= nil then
            surface.FXFootStep = "StepDust"
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + 1.5, "striderblood", "init.StriderBlood")
    Game.AddScheduledFunc(Game.GetTime() + 2.5, "striderembers", "init.StriderEmbers")
    Game.AddScheduledFunc(Game.GetTime() + 3, "naveimpact", "init.NaveWallImpact")
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "stepdust", "init.WatchStepDust")
end

-- The steps' dust comes from the step events, not the script: a puff taken
-- from its pool of four shows a step raised it.
local STEP_DUST_KEY, stepDustChecks = "EFFECT_IMPACT\183StepDust", 0

function init.WatchStepDust()
    local idle = FX.PoolEffect(STEP_DUST_KEY)
    if idle ~= nil and idle < 4 then
        print("FX: dust rises at a step")
        return
    end
    stepDustChecks = stepDustChecks + 1
    if stepDustChecks < 160 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "stepdust", "init.WatchStepDust")
    end
end

-- Once Strider has fallen, embers rise from the volume of each of its parts.
function init.StriderEmbers()
    if FX.BeginEffect("EFFECT_RAGDOLL\183Embers", "StriderEmbers", "Strider,0.002") then
        print("FX: embers rise from Strider")
    end
end

-- Blood on Strider before it falls, at chest height, sprayed along the blow.
function init.StriderBlood()
    local strider = Game.GetEntity("Strider")
    if strider == nil then
        print("FX: no Strider to bleed")
        return
    end
    local p = strider.Pos
    local at = string.format("Strider,(%f,%f,%f)", p.x, p.y + 120, p.z)
    if FX.BeginEffect("EFFECT_BLOOD\183Red", "StriderBlood", at) then
        FX.SetEffect("EFFECT_BLOOD\183Red", "StriderBlood", "Direction (0,0,300)")
        print("FX: blood on Strider")
    else
        print("FX: Strider takes no blood")
    end
end

function init.BoltMarks(target)
    if FX.IsEffectID("CryptDecals") then
        FX.SetEffect(DECALS_KEY, "CryptDecals", "DoFLW")
    end
    if FX.BeginEffect(IMPACT_KEY, "", "DoFLW") then
        print("FX: stone chips where the bolt struck " .. target)
    end
end

-- A shot from the altar to the nave's wall: the tracer flies there and
-- chips are thrown off where the line meets the wall, along its normal.
function init.NaveWallImpact()
    Game.StartDummySearch("DM_Altar")
    local _, altar = Game.NextDummySearch()
    altar = altar or V3D(2500, 0, 90)
    local from = V3D(altar.x, altar.y + 100, altar.z)
    local point, normal = Game.TestLine(from, V3D(from.x, from.y, from.z - 5000), "", "", true)
    if point == nil then
        point, normal = V3D(from.x, from.y, from.z - 400), V3D(0, 0, 1)
    end
    local shot = string.format("(%f,%f,%f),(%f,%f,%f),3000,200", from.x, from.y, from.z, point.x, point.y, point.z)
    if FX.BeginEffect("EFFECT_BULLETTRACER", "", shot) then
        print("FX: tracer to the nave wall")
    end
    local hit = string.format("DoFixed (%f,%f,%f),(%f,%f,%f)", point.x, point.y, point.z, normal.x, normal.y, normal.z)
    if FX.BeginEffect(IMPACT_KEY, "", hit) then
        print("FX: stone chips on the nave wall")
    end
end

function init.DustOn(x, y, z, name, pool)
    print(string.format("FX: dust on at (%.0f, %.0f, %.0f)", x, y, z))
end

function init.DustOff(name, pool)
    print("FX: dust off")
end

function init.WispArrived(who)
    print("FX: wisp reached " .. tostring(who))
end

-- Kestrel's whip: the chain and its ribbon follow him from the start and
-- show only while a whip action runs. Two seconds in, a grenade is thrown
-- from beside him; its trail blinks and beeps faster as the fuse runs down
-- and goes with the grenade.
local GRENADE_KEY = "EFFECT_GRENADETRAIL"

function init.CryptWhipEffects()
    FX.InitEffect("EFFECT_EDGETRAIL\183Fist", 1, "FX/Crypt/FistEdge.ps.xml#(0,0,10)")
    local chain = FX.BeginEffect("EFFECT_WHIP", "KestrelChain", "Kestrel")
    local ribbon = FX.BeginEffect("EFFECT_SPLINETRAIL\183Whip", "KestrelWhipTrail", "Kestrel")
    print(string.format("FX: whip chain %s, whip trail %s", chain and "on Kestrel" or "refused",
                        ribbon and "on Kestrel" or "refused"))
end

function init.ThrowGrenade()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    Sound.LoadSound("Sounds/FX/GrenadeBeep.wav")
    local p = kestrel.Pos
    local grenade = Game.CreateEntity("Grenade1", "Missile", V3D(p.x, p.y + 120, p.z))
    grenade.CharColMode = 0
    grenade.TimeToExplode = 3
    grenade.bBounceOnHit = true
    grenade.OnExplode = "init.GrenadeExploded"
    grenade.Gravity = -600
    grenade.Vel = V3D(0, 400, -300)
    if FX.BeginEffect(GRENADE_KEY, "GrenadeTrail1") then
        FX.SetEffect(GRENADE_KEY, "GrenadeTrail1", "Do 0.02#Grenade1")
        print("FX: grenade trail on Grenade1")
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "grenadewatch", "init.GrenadeTrailWatch")
    end
end

function init.GrenadeExploded(grenade, x, y, z)
    print(string.format("FX: Grenade1 explodes at (%.0f, %.0f, %.0f)", x, y, z))
    init.GrenadeBlast(x, y, z)
    grenade:Del()
end

function init.GrenadeTrailWatch()
    if FX.IsEffectID("GrenadeTrail1") then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "grenadewatch", "init.GrenadeTrailWatch")
    else
        print("FX: grenade trail gone")
    end
end

-- The crypt's lights and souls: each torch flickers with a warm light, the
-- eye of the first nave statue casts a beam across the nave, a crystal spins
-- over the altar, Kestrel trails a phantom image as he moves and, 2 s after
-- the start, a soul flies from the chest to him.
local TORCH_LIGHT_KEY, BEAM_KEY = "EFFECT_LIGHT\183Torch", "EFFECT_LIGHTBEAM\183Statue"
local CRYSTAL_KEY, SOUL_KEY = "EFFECT_MODEL\183Crystal", "EFFECT_SOULSUCKER\183Soul"
local PHANTOM_KEY = "EFFECT_PHANTOM_TRAIL"

-- The statue's beam and the torch lights up close, asked for by a start-up
-- console line (LightsView = true): once the beam has faded in, the view
-- looks over the first nave statue along its beam, the HUD layers hidden.
function init.ForceLightsView()
    local cam, statue = Game.GetEntity("PlayerCam"), Game.GetEntity("NaveStatue1")
    if cam == nil or statue == nil then
        print("Camera: no statue to look at")
        return
    end
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    local p = statue.Pos
    local eye = LightsEye or V3D(p.x - 420, p.y + 330, p.z - 380)
    local at = LightsAt or V3D(p.x + 250, p.y + 60, p.z + 250)
    lookAt(cam, eye, at, 60, 1000, 0, 0)
    print("Camera: lights view")
end

function init.CryptLights()
    if LightsView then
        Game.AddScheduledFunc(Game.GetTime() + 3, "lightsview", "init.ForceLightsView")
    end
    FX.InitEffect(TORCH_LIGHT_KEY, 3)
    local lit = 0
    for i = 1, ReadmeView and 0 or 3 do
        local at = dummyAt(string.format("DM_Torch%d", i))
        local name = "CryptTorchLight" .. i
        if at ~= nil and FX.BeginEffect(TORCH_LIGHT_KEY, name) then
            FX.SetEffect(TORCH_LIGHT_KEY, name, string.format("Translation (%f,%f,%f)", at.x, at.y + 40, at.z))
            FX.SetEffect(TORCH_LIGHT_KEY, name, "ValueRamp 1 0,[600,1.2,0,(1,0.6,0.24)]")
            FX.SetEffect(TORCH_LIGHT_KEY, name, "RandomInt 0.7,1.0,0.08")
            lit = lit + 1
        end
    end
    print(string.format("FX: %d torch lights flicker", lit))
    FX.InitEffect(BEAM_KEY, 1, "FX/Crypt/LightBeam.ps.xml")
    if FX.BeginEffect(BEAM_KEY, "StatueBeam", "NaveStatue1#DC_Eye") then
        for _, command in ipairs({"LightRadius 250", "LightColor (1, 0.85, 0.6)", "LightIntensity 1.5",
                                  "LightBoxSide 40", "FadeIn 2"}) do
            FX.SetEffect(BEAM_KEY, "StatueBeam", command)
        end
        print("FX: the statue's eye casts its beam")
    else
        print("FX: the statue's eye has no beam")
    end
    FX.InitEffect(CRYSTAL_KEY, 1, "Models/FX/Crystal/Crystal.M3D")
    local altar = dummyAt("DM_Altar") or V3D(2500, 0, 90)
    if FX.BeginEffect(CRYSTAL_KEY, "AltarCrystal") then
        FX.SetEffect(CRYSTAL_KEY, "AltarCrystal", string.format("MatrixTranslation (%f,%f,%f)", altar.x, altar.y + 160, altar.z))
        FX.SetEffect(CRYSTAL_KEY, "AltarCrystal", "SetAnim Models/FX/Crystal/Spin.M3D 1")
        FX.SetEffect(CRYSTAL_KEY, "AltarCrystal", "PlayAnim Spin")
        print("FX: the crystal spins over the altar")
    end
    FX.InitEffect(PHANTOM_KEY, 1)
    if FX.BeginEffect(PHANTOM_KEY, "KestrelPhantom", "Kestrel") then
        FX.SetEffect(PHANTOM_KEY, "KestrelPhantom", "Multiplier 0.05")
        FX.SetEffect(PHANTOM_KEY, "KestrelPhantom", "Intensity 0.6")
        FX.SetEffect(PHANTOM_KEY, "KestrelPhantom", "Smooth 0.5")
        print("FX: Kestrel trails a phantom")
    end
    FX.InitEffect(SOUL_KEY, 1, "FX/Crypt/SoulTrail.ps.xml")
end

function init.CryptSoulLeavesChest()
    local chest = Game.GetEntity("Chest")
    if chest == nil or not FX.BeginEffect(SOUL_KEY, "ChestSoul") then
        print("FX: no soul leaves the chest")
        return
    end
    local p = chest.Pos
    FX.SetEffect(SOUL_KEY, "ChestSoul", "Setup 1.5,40")
    FX.SetEffect(SOUL_KEY, "ChestSoul", "DestLink Kestrel#DC_Camera")
    FX.SetEffect(SOUL_KEY, "ChestSoul", "OnArrive init.SoulArrived")
    FX.SetEffect(SOUL_KEY, "ChestSoul", string.format("Launch (%f,%f,%f),(0,400,0)", p.x, p.y + 60, p.z))
    print("FX: a soul leaves the chest")
end

function init.SoulArrived(who)
    print("FX: soul reached " .. tostring(who))
end

-- The window standing across the aisle between its two pillars: its glass
-- is a breakable pane of the glass effect, built from the window's "Glass"
-- node. A shot goes through it 3 s after the level starts, Kestrel's bolts
-- break it further where they pass through it, and after 12 s the broken
-- pieces left near the impact are swept away.
local GLASS_KEY = "EFFECT_GLASS"
local WINDOW_SHOT_FROM, WINDOW_SHOT_TO = V3D(1250, 170, 30), V3D(1750, 170, 30)

local function placeWindow()
    local window = placeProp("Window", 1500, 0, 0)
    if window == nil then
        print("Glass: no window")
        return
    end
    window.Mesh = "Models/Props/Window/Window.M3D"
    -- The glass effect's four break sounds.
    for i = 1, 4 do
        Sound.LoadSound("Sounds/Props/cristal_broke" .. i .. ".wav")
    end
    FX.InitEffect(GLASS_KEY, 1)
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "windowglass", "init.CryptWindowGlass")
    Game.AddScheduledFunc(Game.GetTime() + 3, "windowshot", "init.CryptWindowShot")
    Game.AddScheduledFunc(Game.GetTime() + 12, "windowclean", "init.CryptWindowClean")
end

function init.CryptWindowGlass()
    if not FX.BeginEffect(GLASS_KEY, "CryptGlass", "FX/Glass/Glass.ps.xml") then
        print("Glass: the window's glass cannot be built")
        return
    end
    FX.SetEffect(GLASS_KEY, "CryptGlass", "BuildFromModelEntity Window#Glass")
    -- The pane stands in for the model's own glass from now on.
    local window = Game.GetEntity("Window")
    if window ~= nil then
        window.bShowNode_Glass = false
    end
    print("Glass: the window's pane is built")
end

-- A segment's break command, when the glass is up.
function init.BreakGlass(from, to)
    if not FX.IsEffectID("CryptGlass") then
        return false
    end
    FX.SetEffect(GLASS_KEY, "CryptGlass", string.format("TryToBreak_Proyectile (%f,%f,%f),(%f,%f,%f)",
                                                         from.x, from.y, from.z, to.x, to.y, to.z))
    return true
end

function init.CryptWindowShot()
    local from, to = WINDOW_SHOT_FROM, WINDOW_SHOT_TO
    if init.BreakGlass(from, to) then
        local k = (1500 - from.x) / (to.x - from.x)
        print(string.format("Glass: Window shot at (%.0f, %.0f, %.0f)", 1500, from.y + k * (to.y - from.y),
                            from.z + k * (to.z - from.z)))
    end
end

function init.CryptWindowClean()
    if FX.IsEffectID("CryptGlass") then
        FX.SetEffect(GLASS_KEY, "CryptGlass", "Explode_Clean (1500,170,30),300")
        print("Glass: the broken pieces by the impact are swept away")
    end
end

-- The line and body effects: a ray between the chapel's two pillars (its
-- file's pillars stand at (2300, 600) and (2700, -600), the game's x and z),
-- veins across the altar when the nave's lever is released, the smoke of an
-- explosion where the grenade bursts, a puddle of blood at the fallen
-- Strider's neck, tentacles trailing Kestrel's whip, wings on Kestrel for
-- five seconds, a thread from his right arm to the lever that fades out, and
-- at the altar a puzzle of blood drops taken away one by one.
local RAY_FROM, RAY_TO = V3D(2308, 200, 576), V3D(2692, 200, -576)

function init.GrenadeBlast(x, y, z)
    if FX.BeginEffect("EFFECT_EXPLOSION", "GrenadeBlast", string.format("(%f,%f,%f)", x, y, z)) then
        print(string.format("FX: explosion at (%.0f, %.0f, %.0f)", x, y, z))
    end
end

init.sharedReleaseLever = init.sharedReleaseLever or init.ReleaseLever
function init.ReleaseLever()
    if init.sharedReleaseLever ~= nil then
        init.sharedReleaseLever()
    end
    local altar = altarPoint()
    local veins = string.format("(%f,%f,%f),(%f,%f,%f),0", altar.x - 70, altar.y + 5, altar.z, altar.x + 70,
                                altar.y + 5, altar.z)
    if FX.BeginEffect("EFFECT_VEINS", "AltarVeins", veins) then
        print("FX: veins crackle across the altar")
    end
end

function init.PuzzleEmpty(name)
    print(string.format("FX: blood puzzle empty (%s)", name))
end

function init.CryptBloodPuzzle()
    if not FX.BeginEffect("EFFECT_BLOOD_PUZZLE", "AltarPuzzle") then
        return
    end
    local altar = altarPoint()
    FX.SetEffect("EFFECT_BLOOD_PUZZLE", "AltarPuzzle",
                 string.format("MatrixTranslation (%f,%f,%f)", altar.x, altar.y + 40, altar.z))
    for _ = 1, 5 do
        FX.SetEffect("EFFECT_BLOOD_PUZZLE", "AltarPuzzle", "InstantBirth")
    end
    FX.SetEffect("EFFECT_BLOOD_PUZZLE", "AltarPuzzle", "RemoveFirst 0.5")
    FX.SetEffect("EFFECT_BLOOD_PUZZLE", "AltarPuzzle", "OnEmpty init.PuzzleEmpty")
    print("FX: five drops of blood on the altar")
end

function init.CryptRay()
    if not FX.BeginEffect("EFFECT_RAY", "ChapelRay", "0,0.1,7,6,18") then
        return
    end
    FX.SetEffect("EFFECT_RAY", "ChapelRay", string.format("IniPos (%f,%f,%f)", RAY_FROM.x, RAY_FROM.y, RAY_FROM.z))
    FX.SetEffect("EFFECT_RAY", "ChapelRay", string.format("EndPos (%f,%f,%f)", RAY_TO.x, RAY_TO.y, RAY_TO.z))
    -- tagged, but shown while "RaySpecialHide" is 0
    FX.SetEffect("EFFECT_RAY", "ChapelRay", "SpecialHide 1")
    print("FX: a ray between the chapel's pillars")
end

function init.StriderPuddle()
    if FX.BeginEffect("EFFECT_BLOODPUDDLE", "StriderPuddle") then
        FX.SetEffect("EFFECT_BLOODPUDDLE", "StriderPuddle", "SetNode Strider#Bip01 Head")
        print("FX: blood pools at Strider's neck")
        Game.AddScheduledFunc(Game.GetTime() + 2, "striderpuddle", "init.StriderPuddleReport")
    end
end

-- A puddle whose node could not be found would have ended at its next frame.
function init.StriderPuddleReport()
    print("FX: Strider's puddle " .. (FX.IsEffectID("StriderPuddle") and "still drips" or "is gone"))
end

function init.KestrelWings()
    if FX.BeginEffect("EFFECT_WINGS", "KestrelWings", "Kestrel") then
        print("FX: wings on Kestrel")
        Game.AddScheduledFunc(Game.GetTime() + 5, "kestrelwingsfold", "init.KestrelWingsFold")
    end
end

function init.KestrelWingsFold()
    if FX.IsEffectID("KestrelWings") then
        FX.EndEffect("EFFECT_WINGS", "KestrelWings")
        print("FX: Kestrel's wings fold")
    end
end

function init.KestrelThread()
    if not FX.BeginEffect("EFFECT_DYNAMICTHREAD", "LeverThread") then
        return
    end
    FX.SetEffect("EFFECT_DYNAMICTHREAD", "LeverThread", "LinkToNodeIni Kestrel#DC_Whip1")
    FX.SetEffect("EFFECT_DYNAMICTHREAD", "LeverThread", "LinkToNodeEnd Lever#Lever")
    FX.SetEffect("EFFECT_DYNAMICTHREAD", "LeverThread", "FadeOut 3")
    print("FX: a thread from Kestrel's arm to the lever")
    Game.AddScheduledFunc(Game.GetTime() + 3.5, "leverthread", "init.KestrelThreadGone")
end

function init.KestrelThreadGone()
    print("FX: the thread to the lever " .. (FX.IsEffectID("LeverThread") and "still shows" or "has faded"))
end

function init.KestrelInertia()
    if FX.BeginEffect("EFFECT_INERTIA", "KestrelInertia") then
        FX.SetEffect("EFFECT_INERTIA", "KestrelInertia", "SetNode Kestrel#DC_Whip4")
        FX.SetEffect("EFFECT_INERTIA", "KestrelInertia", "Setup 0 40 150")
        print("FX: blood tentacles trail Kestrel's whip")
    end
end

function init.CryptLineEffects()
    Game.AddScheduledFunc(Game.GetTime() + 1, "cryptpuzzle", "init.CryptBloodPuzzle")
    Game.AddScheduledFunc(Game.GetTime() + 3, "cryptray", "init.CryptRay")
    Game.AddScheduledFunc(Game.GetTime() + 4, "striderpuddle", "init.StriderPuddle")
    Game.AddScheduledFunc(Game.GetTime() + 5, "kestrelwings", "init.KestrelWings")
    Game.AddScheduledFunc(Game.GetTime() + 2, "kestrelthread", "init.KestrelThread")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "kestrelinertia", "init.KestrelInertia")
end

-- In the crypt Kestrel is the player, standing at the level's start.
-- The crypt's weather: rain over the open cloister with the first-person rain,
-- its thunder and loops; a storm over four lamps above the cloister, ended
-- after 8 s; dust drifting around the view through the nave; fog puffs on the
-- floor; and at the altar a scene whose rig drives the depth of field over
-- its 100 frames. It starts 12 s in, so the early views keep the crypt's own
-- light; RainView = true starts the weather at once, without the altar scene,
-- and looks across the cloister.
local RAIN_KEY, FP_RAIN_KEY = "EFFECT_RAIN\183Crypt", "EFFECT_PARTICLES\183FP_Rain"
local STORM_KEY, DUST_KEY, FOG_KEY, DOF_KEY = "EFFECT_STORM", "EFFECT_AMBIENT\183Dust", "EFFECT_FOG\183Ossuary",
                                              "EFFECT_SCENEDOF"
local weather = {}

local function weatherSounds()
    for _, name in ipairs({ "Rain", "BackRain", "Thunder1", "Thunder2", "Thunder3", "Storm1" }) do
        Sound.LoadSound("Sounds/Weather/" .. name .. ".wav")
    end
    for i = 0, 6 do
        Sound.LoadSound(string.format("Sounds/Weather/LightningThunder0%d.wav", i))
    end
end

local function rainView()
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    -- Low by the snow, clear of the tree, looking a little up towards the
    -- far corner: the drops fall mostly above the eye, against the walls.
    local eye, at = V3D(4150, 100, 450), V3D(4950, 300, -100)
    lookAt(cam, eye, at, 60, 1000, 0, 0)
    print("Camera: across the rainy cloister")
end

local function dofRigClass()
    if Act.GetClass("DofRig") == nil and Act.CreateClass("DofRig") ~= nil then
        Act.SetCls("ModelFilePath", "Models/FX/DofRig/DofRig.M3D")
        Act.CreateAction("Focus")
        Act.SetAct("AnmFilePath", "Models/FX/DofRig/Focus.M3D")
        Act.SetCls("DefAction", "Focus")
    end
end

local function startWeather(rate)
    weatherSounds()
    Game.Set("RainThunders", 1)
    FX.InitEffect(RAIN_KEY, 1, "FX/Crypt/RainDrop.ps.xml#FX/Crypt/RainSplash.ps.xml")
    FX.InitEffect(FP_RAIN_KEY, 1, "FX/Crypt/FP_Rain.ps.xml")
    if FX.BeginEffect(FP_RAIN_KEY, "FP_Rain") then
        FX.SetEffect(FP_RAIN_KEY, "FP_Rain", "LinkToCamera")
    end
    if FX.BeginEffect(RAIN_KEY, "CryptRain", string.format("1200,%d", rate)) then
        -- Only over the cloister, open to the sky; stone splashes from the splash system's second emitter.
        FX.SetEffect(RAIN_KEY, "CryptRain", "EmitterPoint (4500,0,0),1100")
        FX.SetEffect(RAIN_KEY, "CryptRain", "SurfaceEmitter 1,1")
        print("FX: rain over the cloister")
    end
    for i = 1, 4 do
        local lamp = placeProp("Storm" .. i, 4200 + 200 * i, 380, i % 2 == 0 and 500 or -500)
        lamp.Mesh = "Models/FX/StormLamp/StormLamp.M3D"
    end
    FX.InitEffect(STORM_KEY, 1)
    if FX.BeginEffect(STORM_KEY, "CryptStorm", "0.5,0.5,6,4") then
        print("FX: a storm over the cloister")
        Game.AddScheduledFunc(Game.GetTime() + 8, "cryptstormend", "init.CryptStormEnds")
    end
    FX.InitEffect(DUST_KEY, 1, "FX/Crypt/AmbientDust.ps.xml")
    if FX.BeginEffect(DUST_KEY, "NaveDust", "200,50,30,1") then
        print("FX: dust drifts through the nave")
    end
    FX.InitEffect(FOG_KEY, 1, "FX/Crypt/GroundFog.ps.xml")
    if FX.BeginEffect(FOG_KEY, "OssuaryFog", "600,6,1") then
        -- The ossuary's floor carries no surface type (0).
        FX.SetEffect(FOG_KEY, "OssuaryFog", "SurfaceEmitter 0,0")
        print("FX: fog on the ossuary floor")
    end
    weather.flashes = 0
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "cryptweathercheck", "init.CryptWeatherCheck")
end

function init.CryptWeather()
    startWeather(900)
end

-- The altar scene: a living entity of the rig's class, whose animation frame
-- carries the depth of field from near and soft to far and a little
-- stronger, close to the crypt's own gentle one.
function init.CryptAltarScene()
    dofRigClass()
    local altar = altarPoint()
    local scene = Game.CreateEntity("DofScene", "WithLife", V3D(altar.x, altar.y, altar.z + 700))
    scene.ActCtrl = "DofRig"
    for name, value in pairs({ SceneDOFMode = 1, SceneDOFInitFrame = 0, SceneDOFEndFrame = 100, SceneDOFInitNear = 40,
                               SceneDOFEndNear = 120, SceneDOFInitFar = 1500, SceneDOFEndFar = 2500,
                               SceneDOFInitValue = 0.1, SceneDOFEndValue = 0.3 }) do
        Game.Set(name, value)
    end
    FX.InitEffect(DOF_KEY, 1)
    if FX.BeginEffect(DOF_KEY, "AltarDOF", "DofScene") then
        print("FX: the altar scene drives the depth of field")
    end
end

-- Every tenth of a second: the first splashes on the cloister's stone, a
-- lightning flash seen, and the altar scene's depth of field at its midpoint,
-- then the crypt's own gentle one back at its end.
function init.CryptWeatherCheck()
    if not weather.splashed and FX.IsEffectID("CryptRain") then
        local splashes = tonumber(FX.GetEffect(RAIN_KEY, "CryptRain", "SplashParticlesCount 1")) or 0
        if splashes > 0 then
            weather.splashed = true
            print(string.format("FX: rain splashes on the cloister's stone (%d)", splashes))
        end
    end
    local mult = Game.Get("R_LightMult")
    if mult > 1.5 and not weather.lit then
        print(string.format("FX: lightning flash (R_LightMult %.1f)", mult))
        weather.flashes = weather.flashes + 1
    end
    weather.lit = mult > 1.5
    local scene = Game.GetEntity("DofScene")
    local frame = scene ~= nil and scene.oActCtrl.AnimFrame or 0
    if FX.IsEffectID("AltarDOF") then
        if frame >= 50 and not weather.dofLogged then
            weather.dofLogged = true
            print(string.format("FX: DOF near %.0f far %.0f value %.2f", Game.Get("RT_DOFNearDist"),
                                Game.Get("RT_DOFFarDist"), Game.Get("RT_DOFValue")))
        end
        if frame >= 99 then
            FX.EndEffect(DOF_KEY, "AltarDOF")
            init.CryptPostEffects()
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "cryptweathercheck", "init.CryptWeatherCheck")
end

function init.CryptStormEnds()
    FX.EndEffect(STORM_KEY, "CryptStorm")
    print(string.format("FX: storm ended, R_GlobalMult %.2f", Game.Get("R_GlobalMult")))
end

-- A lighter rain (150 drops a second), so the drops stand apart in the view.
function init.RainView()
    startWeather(150)
    rainView()
end

function Level.KestrelArrives(kestrel)
    readyPlayer(kestrel)
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "cryptparticles", "init.CryptParticles")
    init.CryptCombatEffects()
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "cryptlights", "init.CryptLights")
    Game.AddScheduledFunc(Game.GetTime() + 2, "cryptsoul", "init.CryptSoulLeavesChest")
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "cryptparticlequeries", "init.CryptParticleQueries")
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "cryptwhip", "init.CryptWhipEffects")
    Game.AddScheduledFunc(Game.GetTime() + 2, "cryptgrenade", "init.ThrowGrenade")
    if RainView then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "rainview", "init.RainView")
    else
        Game.AddScheduledFunc(Game.GetTime() + 12, "cryptweather", "init.CryptWeather")
        Game.AddScheduledFunc(Game.GetTime() + 12, "cryptaltarscene", "init.CryptAltarScene")
    end
    init.CryptPostEffects()
    init.CryptVegetation()
    placeOssuaryProps()
    placeExitSign()
    placeWindow()
    init.CryptLineEffects()
    -- In the crypt the carrier's bench has its model: its wheels roll as it travels.
    local bench = Game.GetEntity("Bench")
    if bench ~= nil then
        bench.Mesh = "Models/Props/Bench/Bench.M3D"
    end
    if NodeFXView then
        Game.AddScheduledFunc(Game.GetTime() + 0.05, "nodefxview", "init.NodeFXBenchView")
    end
    if OssuaryView then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "ossuaryview", "init.ForceOssuaryView")
    end
    if TombView then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "tombview", "init.ForceTombView")
    end
    if AisleTurn then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "aisleview", "init.ForceAisleView")
    end
    if ReadmeView then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "readmeview", "init.ReadmeView")
    end
    if AltarView then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "altarview", "init.ForceAltarView")
    end
    if RelicTake then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "relic", "init.PlaceRelic")
    end
end

-- The relic at Kestrel's feet is for the player alone, and only while his
-- running action lets him take ("TakeItems"): relaxing he leaves it, his
-- reach (the punch, here) takes it.
function init.PlaceRelic()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    kestrel.oActCtrl.oActClass:GetAct("Punch").TakeItems = 1
    -- the walls' warden may still hold player slot 0: Kestrel takes it back
    local warden = Game.GetEntity("Warden")
    if warden ~= nil then
        warden.UsrControl = -1
    end
    kestrel.UsrControl = 0
    local relic = Game.CreateEntity("Relic", "Item", kestrel.Pos)
    relic.Radius = 60
    relic.bOnlyUser = true
    relic.bOnlyTakeActions = true
    relic.OnTake = "init.RelicTaken"
    print("Relic: lies at Kestrel's feet while he plays " .. (kestrel.oActCtrl.Action or ""))
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "relicreach", "init.KestrelReachesForRelic")
end

function init.KestrelReachesForRelic()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil or init.relicTaker ~= nil then
        return
    end
    print("Relic: still lying there after " .. (kestrel.oActCtrl.Action or "") .. "; Kestrel reaches for it")
    kestrel.oActCtrl:SetAction("Punch")
end

function init.RelicTaken(item, taker)
    if init.relicTaker ~= nil then
        return
    end
    init.relicTaker = taker
    local who = Game.GetEntity(taker)
    print(string.format("Relic: %s takes %s during %s", taker, item, who and who.oActCtrl.Action or ""))
end

function Level.ChestBuilt(chest)
    Game.AddScheduledFunc(Game.GetTime() + 2, "chestfocus", "init.CryptFocusOnChest")
end

-- The crypt's air shimmers for a few seconds as the chest bursts open.
function Level.ChestCrashed(chest)
    Game.Set("RT_AberrationValue", 1)
    Game.AddScheduledFunc(Game.GetTime() + 3, "aberration", "init.CryptAberrationEnds")
    print("Crypt: aberration raised")
    -- The burst blurs outwards from the chest and dies away in 1.5 s
    -- (the screen effects carry the pulse from 0.6 down to 0).
    Game.Set("RadialBlurPivotEntity", "Chest")
    Game.Set("RadialBlurFactorBegin", 0.6)
    Game.Set("RadialBlurFactorEnd", 0)
    Game.Set("RadialBlurTime", 0)
    Game.Set("RadialBlurEndTime", 1.5)
    print("Crypt: the radial blur pulses from the chest")
end

-- The chest's torch waits for the view to come near.
function Level.ChestTorch(chest)
    FX.InitEffect(DISSOLVE_KEY, 1)
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "chestglow", "init.ChestGlowWhenNear")
end

-- After the shared libraries: the crypt's navigation graphs and the
-- mini-game pages, whose tour starts at the first step.
function Level.Ready()
    Game.PreloadLibrary("Levels/Crypt/Scripts/Graphs.lua", "CryptGraphs", true)
    Game.PreloadLibrary("Levels/Crypt/Scripts/AIChecks.lua", "CryptAIChecks", true)
    Game.PreloadLibrary("Scripts/MiniGames.lua", "MiniGames", true)
    -- the crypt's own pages join the shared ones
    Game.PreloadLibrary("Levels/Crypt/Scripts/PressGames.lua", "CryptPressGames", true)
    Game.PreloadLibrary("Levels/Crypt/Scripts/Squad.lua", "CryptSquad", true)
    Game.PreloadLibrary("Levels/Crypt/Scripts/WarGame.lua", "CryptWarGame", true)
    Game.PreloadLibrary("Levels/Crypt/Scripts/Struggles.lua", "CryptStruggles", true)
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "minigametour", "init.MiniGameTourStart")
end

-- The mini-game tour: the pages the save variable "MiniGameTour" names (a
-- comma list, made through InitLuaLine since a level load clears save
-- variables), one after another; the demo recording stops while it runs.
function init.MiniGameTourStart()
    local list = Game.GetSaveVar("MiniGameTour")
    if list == nil or list == "" then
        return
    end
    init.miniGameTour = {}
    for name in string.gmatch(list, "[^,%s]+") do
        init.miniGameTour[#init.miniGameTour + 1] = name
    end
    init.miniGameTourRunning = true
    Game.Set("InputFileStatus", 0)
    print("MiniGames: tour " .. table.concat(init.miniGameTour, ", "))
    init.MiniGameTourNext()
end

function init.MiniGameTourNext()
    local name = table.remove(init.miniGameTour, 1)
    if name == nil then
        init.miniGameTourRunning = false
        print("MiniGames: tour done")
        return
    end
    local page = MiniGames ~= nil and MiniGames[name] or nil
    if type(page) ~= "function" then
        print("MiniGames: no page " .. name)
        init.MiniGameTourNext()
        return
    end
    page("init.MiniGameTourNext")
end
