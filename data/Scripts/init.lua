-- Level start module: runs each time a level starts, in a fresh script
-- machine. Its main() sets up what every level shares and loads the level's
-- own timeline, Levels/<Level>/Scripts/Level.lua (see loadLevelScript).
local function levelBanner()
    return "Duskmire: Oath of Cinders"
end

-- Counts the visits of this level in the save variables.
local function countVisit()
    if Game.GetSaveVar("LevelVisits") == nil then
        Game.CreateSaveVar("LevelVisits", "0")
    end
    return Game.IncSaveVar("LevelVisits", 1)
end

-- Props come as object entities ("Obj"); a build without them places
-- plain entities instead, so the scene is the same either way.
local function placeProp(name, x, y, z)
    local prop = Game.CreateEntity(name, "Obj", V3D(x, y, z))
    if prop == nil then
        prop = Game.CreateEntity(name, "Entity", V3D(x, y, z))
    end
    return prop
end
init.PlaceProp = placeProp

-- The level's own script: a module "Level" whose main() starts the level's
-- timeline. Its functions join this module's table (init), by whose names
-- the scheduled calls and the console reach them; the shared start-up calls
-- the level's hooks (Level.<Name>) where the level adds to it.
local LEVEL_SCRIPT = "/Scripts/Level.lua"

local function levelHook(name, ...)
    local hook = Level ~= nil and Level[name] or nil
    if hook ~= nil then
        return hook(...)
    end
end

-- The showcase run: the console line "SampleShowcase = 1" (at start-up
-- through DUSKMIRE_CONSOLE, or at any time) adds every HUD item and the
-- sample's checks over the level (Hud.Showcase, Level.Showcase), and hands
-- itself on to each level that follows: a level's machine is new, so the
-- line waits in InitLuaLine, which runs after the next level's start.
local function startShowcase()
    if not init.started or init.showcased then
        return
    end
    init.showcased = true
    print("Showcase: on in " .. Game.GetLevelPath())
    -- The frame rate, the frame counters and the version text are no part of
    -- play: only the showcase puts them on screen.
    Game.Set("R_ShowInfo", 1)
    Game.Set("R_ShowFrame", 1)
    Game.Set("RenderGameVersion", "1")
    if Hud ~= nil and Hud.Showcase ~= nil then
        Hud.Showcase()
    end
    levelHook("Showcase")
end

-- The switch lives outside the globals, so every assignment is seen.
local showcase = nil
setmetatable(_G, {
    __index = function(globals, name)
        if name == "SampleShowcase" then
            return showcase
        end
    end,
    __newindex = function(globals, name, value)
        if name ~= "SampleShowcase" then
            rawset(globals, name, value)
            return
        end
        showcase = value
        if value then
            Game.Set("InitLuaLine", "SampleShowcase = 1")
            startShowcase()
        end
    end,
})
-- Handed on from the level before, the line is taken up at once, so the
-- HUD is built as the showcase's from the start.
local waiting = Game.Get("InitLuaLine")
if type(waiting) == "string" and string.find(waiting, "SampleShowcase", 1, true) then
    showcase = 1
end

local function loadLevelScript()
    Level = nil
    local path = Game.GetLevelPath() .. LEVEL_SCRIPT
    if Game.FileExist(path) then
        Game.PreloadLibrary(path, "Level", true)
    end
end

-- The weapons' list keeps no characters yet: one taken out of it (a ragdoll
-- the physics found torn apart, Kestrel hidden) needs nothing done.
Weapons = Weapons or {}
Weapons.RemoveCharacter = Weapons.RemoveCharacter or function() end

-- Entity-list callbacks.
function init.GuardSwitched(name, active)
    print("Guards: " .. name .. (active == 1 and " on duty" or " off duty"))
end

function init.GuardsGenerated(list, text, number)
    print("Guards: list " .. list .. " generated " .. text .. " x" .. number)
end

function init.CrateGone(crate)
    print("Crate: OnDestroy, the crate is gone")
end

function init.DeleteCrate()
    local crate = Game.GetEntity("Crate")
    if crate ~= nil then
        print("Crate: deleting after two seconds")
        crate:Del()
    end
end

-- Throws three pieces of rubble from the watch-tower.
function init.ThrowRubble()
    for i = 0, 2 do
        Game.SetDebrisValue(0, 40 * i, 300, 0)
        Game.SetDebrisValue(1, 0, 30 * i, 0)
        Game.SetDebrisValue(2, 50, 200, 25 * i)
        Game.SetDebrisValue(3, 90, 0, 45)
        Game.DropDebris("Models/Props/Rubble.m3d", 1.5)
    end
    print("Rubble: thrown 3 pieces from the tower")
end

-- Every few seconds: how many entities the world walks from its first one.
function init.Census()
    local count = 0
    local e = Game.GetFirst()
    while e ~= nil do
        count = count + 1
        e = e.oNextInSlot
    end
    print(string.format("Census at %.1f s: %d entities", Game.GetTime(), count))
    Game.AddScheduledFunc(Game.GetTime() + 3, "census", "init.Census")
end

-- Living entities: the guards' damage and deaths, the burning barrel, and
-- the player's queries.
function init.GuardHurt(name, attacker, damage)
    print("Guards: " .. name .. " hurt by " .. damage .. ", life " .. Game.GetEntity(name).Life)
end

function init.GuardDied(name, attacker)
    print("Guards: " .. name .. " died")
end

function init.AllGuardsDown(list)
    print("Guards: all of " .. list .. " are down, " .. Game.EntityListGet("Guards", "Num") .. " members")
end

function init.BarrelFireOn(barrel, remaining)
    print(string.format("Barrel: catches fire for %.1f s", remaining))
end

function init.BarrelFireOff(barrel)
    print("Barrel: the fire is out, life " .. barrel.Life)
end

function init.SeenBySphere(name)
    print("Kestrel: SphereCall finds " .. name)
end

-- The player's view: a follow camera on view 0 that takes the player once it exists.
local function startPlayerCamera()
    local cam = Game.CreateEntity("PlayerCam", "FCam", V3D(0, 200, -400))
    cam.OnSwitch = "init.CameraSwitched"
    Game.SetCam(0, "PlayerCam")
    print("Camera: view 0 shows " .. Game.GetCam(0))
    print(string.format("Sectors: %d sectors, %d portals", #Game.GetSectorList(), #Game.GetPortalList()))
    print("MatShaders: " .. #Game.GetMatShaderList() .. " types")
end

function init.CameraSwitched(name, view)
    local cam = Game.GetEntity(name)
    if cam ~= nil and cam.Target ~= "" then
        print("Camera: " .. name .. " follows " .. cam.Target)
        Game.AddScheduledFunc(Game.GetTime() + 1, "camera", "init.CheckCamera")
    end
end

function init.CheckCamera()
    local cam, kestrel = Game.GetEntity("PlayerCam"), Game.GetEntity("Kestrel")
    if cam ~= nil and kestrel ~= nil then
        local a, b = cam.Pos, kestrel.Pos
        local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
        print(string.format("Camera: PlayerCam %.0f from Kestrel", math.sqrt(dx * dx + dy * dy + dz * dz)))
    end
end

function init.KestrelArrives()
    local kestrel = Game.CreateEntity("Kestrel", "WalkChar", V3D(0, 50, 300))
    kestrel.UsrControl = 0
    levelHook("KestrelArrives", kestrel)
    local cam = Game.GetEntity("PlayerCam")
    if cam ~= nil then
        cam.Target = "Kestrel"
    end
    local point, name = Game.TestLine(V3D(0, 50, 300), V3D(600, 50, 300), "L")
    print(string.format("Kestrel: TestLine hits %s at x %.0f", tostring(name), point and point.x or 0))
    local called = Game.SphereCall(V3D(0, 50, 300), 400, "L", "init.SeenBySphere")
    print("Kestrel: SphereCall called " .. called)
    -- Fired at once: Kestrel walks on to the gate a little later.
    init.FireAtPlayer()
end

function init.HurtGuard()
    local guard = Game.GetEntity("Guard")
    guard.Life = guard.Life - 30
end

function init.FellGuards()
    Game.GetEntity("Guard0").Life = 0
    Game.GetEntity("Guard").Life = 0
end

-- Projectiles and a seeker aimed at the player once Kestrel has arrived.
function init.BoltHit(bolt, x, y, z, struck, surface, nx, ny, nz)
    print(string.format("Projectiles: bolt hit %s (%s) at x %.0f", struck and struck.Name or "nothing", surface, x))
end

function init.BoltExploded(bolt, x, y, z, struck)
    print(string.format("Projectiles: bolt exploded at x %.0f", x))
end

function init.BallHit(ball, x, y, z, struck, surface)
    print(string.format("Projectiles: ball hit %s at z %.0f", struck and struck.Name or "nothing", z))
end

function init.SeekPlayer(seeker, dt)
    local player = Game.GetEntity("Kestrel")
    if player == nil then
        return
    end
    local from, to = seeker.Pos, player.Pos
    local dx, dy, dz = to.x - from.x, to.y - from.y, to.z - from.z
    local distance = math.sqrt(dx * dx + dy * dy + dz * dz)
    if distance < 200 and not init.seekerArrived then
        init.seekerArrived = true
        print(string.format("Projectiles: seeker within %.0f of the player", distance))
    end
    seeker.v3SteeringForce = SteeringBehaviours.Seek(seeker, to)
end

function init.FireAtPlayer()
    local kestrel = Game.GetEntity("Kestrel")
    kestrel.VRadius = 40
    kestrel.HiCapsule = 100
    local guard = Game.GetEntity("Guard")
    local bolt = Game.CreateEntity("Bolt", "Missile", V3D(110, 50, 300))
    bolt.TimeToExplode = 5
    bolt.CharColMode = 3
    bolt.oParent = guard
    bolt.OnHit = "init.BoltHit"
    bolt.OnExplode = "init.BoltExploded"
    bolt.Vel = V3D(-1000, 0, 0)

    local ball = Game.CreateEntity("Ball", "SphereMissile", V3D(0, 60, 700))
    ball.ColorToIgnore = 4
    ball.OnHit = "init.BallHit"
    ball.v3GravityAcc = V3D(0, 0, 0)
    ball:SetVelocity(0, 0, -1500)

    local seeker = Game.CreateEntity("Seeker", "SteeringEntity", V3D(0, 50, 1500))
    seeker.SteeringFunction = "init.SeekPlayer"
end

-- Object props: one turned by its logic-slot handler, a lift moved with
-- MoveMePos, a lever highlighted for a while, an hourglass on a slow clock.
function init.TurnProp(name, step)
    local prop = Game.GetEntity(name)
    init.turnSlots = (init.turnSlots or 0) + 1
    local ang = prop.Ang
    prop.Ang = V3D(ang.x, ang.y + 90 * step, ang.z)
    if init.turnSlots == 1 or init.turnSlots % 50 == 0 then
        print(string.format("Windmill: slot %d, turned to %.1f degrees", init.turnSlots, prop.Ang.y))
    end
end

function init.LiftArrived(name)
    local lift = Game.GetEntity(name)
    print(string.format("Lift: %s arrived at height %g", name, lift.JustPos.y))
end

function init.ReleaseLever()
    local lever = Game.GetEntity("Lever")
    lever.Selected = 0
    print("Lever: released, selection " .. lever.Selected)
end

function init.ReadHourglass()
    local glass = Game.GetEntity("Hourglass")
    print(string.format("Hourglass: its clock reads %.2f s at half speed", glass.Time))
end

local function buildObjects()
    local mill = Game.CreateEntity("Windmill", "Obj", V3D(-200, 0, 0))
    if mill == nil then
        return
    end
    mill.OnObjSlot = "init.TurnProp"

    local lift = Game.CreateEntity("Lift", "Obj", V3D(300, 0, 0))
    lift:MoveMePos(0, 2, 300, 120, 0)
    lift.OnEndMove = "init.LiftArrived"

    local lever = Game.CreateEntity("Lever", "Obj", V3D(0, 0, -150))
    lever.Mesh = "Models/Props/Lever.m3d"
    lever.Selected = 1
    print("Lever: selected, selection " .. lever.Selected)

    local glass = Game.CreateEntity("Hourglass", "Obj", V3D(50, 0, -150))
    glass.TimeSpeed = 0.5

    local now = Game.GetTime()
    Game.AddScheduledFunc(now + 1.5, "lever", "init.ReleaseLever")
    Game.AddScheduledFunc(now + 4, "hourglass", "init.ReadHourglass")
end

-- Level machinery: a gate trigger with a wind zone on Kestrel's road, a gem
-- that comes back after it is taken, a carrier that takes the bench along a
-- curve and removes itself, and a shock wave from a guard.
function init.GateEnter(trigger, slot, extra)
    print("Gate: OnEnter " .. trigger .. " slot " .. slot .. " (" .. extra .. ")")
    init.UnlockGateAchievement()
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "gatecam", "init.CheckGateCam")
end

-- Passing the gate unlocks achievement 1 in the local store; a fresh unlock
-- slides the HUD's banner in (once a run: later calls find it unlocked).
TravelBook = TravelBook or {}
function TravelBook.NewEntry(book, entry) end

local gateAchievementTried = false
function init.UnlockGateAchievement()
    if gateAchievementTried then
        return
    end
    gateAchievementTried = true
    local fresh = Game.WriteAchievement(1)
    print("HUD: achievement unlocked" .. (fresh == 1 and "" or " before"))
end

-- A sudden change of view: the follow camera cut to or from a fixed camera.
Effects = Effects or {}
function Effects.OnSuddenCameraChange()
    print("Camera: cut")
end

-- The gate's fixed camera takes over once the player is inside the gate.
function init.CheckGateCam()
    local cam = Game.GetEntity("PlayerCam")
    if cam ~= nil and cam.FixedCam ~= "" and cam.FixedMode then
        local p = cam.LastFixedTgtPos
        print(string.format("Camera: PlayerCam looks through %s at (%.0f, %.0f, %.0f)", cam.FixedCam, p.x, p.y, p.z))
    end
end

function init.GateExit(trigger, slot, extra)
    print("Gate: OnExit " .. trigger .. " slot " .. slot .. " (" .. extra .. ")")
end

function init.GemTaken(item, taker)
    print("Gem: OnTake " .. item .. " by " .. taker)
    Game.GetEntity(item).rTime = 1
    Game.AddScheduledFunc(Game.GetTime() + 1.2, "gem", "init.GemBack")
end

function init.GemBack()
    print("Gem: back after its respawn time, rTime " .. Game.GetEntity("Gem").rTime)
end

function init.CarrierDone(carrier)
    local bench = Game.GetEntity("Bench")
    print(string.format("Carrier: path done, bench at (%.0f, %.0f, %.0f)", bench.Pos.x, bench.Pos.y, bench.Pos.z))
end

function init.WaveHit(wave, entity)
    init.waveHits = init.waveHits or {}
    if not init.waveHits[entity.Name] then
        init.waveHits[entity.Name] = true
        print(string.format("Quake: OnHit %s at radius %.0f", entity.Name, wave.fCurrentDistance))
    end
end

function init.Quake()
    local guard = Game.GetEntity("Guard")
    local wave = Game.CreateEntity("Quake", "CircularWave", guard.Pos)
    wave.Parent = guard
    wave.fSpeed = 1500
    wave.fMaxDistance = 1500
    wave.OnHit = "init.WaveHit"
    print("Quake: a shock wave from " .. guard.Name)
end

local function buildMachinery()
    local gate = Game.CreateEntity("Gate", "Trigger", V3D(0, 50, 1000))
    if gate == nil then
        return
    end
    gate.Boxes = "0,50,1000#0,0,0#150,150,150"
    gate.ExtraData = "north road"
    gate.OnEnter = "init.GateEnter"
    gate.OnExit = "init.GateExit"
    gate.Snd = "Sounds/Ambient/Wind.wav"
    gate.Snd_FadeIn = 2

    -- Inside the gate the player's camera looks through GateCam, which rides
    -- a rounded path beside the road as Kestrel goes along it.
    local gateCam = Game.CreateEntity("GateCam", "FixCam", V3D(300, 250, 600))
    if gateCam ~= nil then
        gateCam.CameraMode = "path"
        gateCam.Path = "0,0,0!-5,0,0|300,250,600\n0.3,0.3,0.5!-5,-10,0|350,300,1000\n0,0,0!-5,0,0|300,250,1400"
        gateCam.LineStart = V3D(0, 50, 600)
        gateCam.LineEnd = V3D(0, 50, 1400)
        gateCam.SoftSwitch = 1
        gateCam.SectorPreset = "Gate"
        gate.FixedCam = "GateCam"
        print(string.format("Camera: %s %s %d points", gateCam.Name, gateCam.CameraMode, gateCam.nPath))
        print(gateCam.Path)
    end

    local gem = Game.CreateEntity("Gem", "Item", V3D(0, 50, 1300))
    gem.Radius = 100
    gem.SpinSpeed = 2
    gem.OnTake = "init.GemTaken"

    local carrier = Game.CreateEntity("Carrier", "BezierEntity", V3D(-80, 0, 120))
    carrier:AddControlPoint(-80, 0, 120)
    carrier:AddControlPoint(-80, 200, 400)
    carrier:AddControlPoint(-300, 0, 600)
    carrier:SetTotalTime(2)
    carrier.oParent = Game.GetEntity("Bench")
    carrier.OnDestroy = "init.CarrierDone"

    local now = Game.GetTime()
    Game.AddScheduledFunc(now + 1.0, "quake", "init.Quake")
end

local function buildScene()
    buildObjects()
    local barrel = Game.CreateEntity("Barrel", "WithLife", V3D(100, 0, 50))
    barrel.FireOn = "init.BarrelFireOn"
    barrel.FireOff = "init.BarrelFireOff"
    barrel.FireDelayTime = 0.5
    barrel.FireRemainTime = 1
    placeProp("Bench", -80, 0, 120)
    local crate = placeProp("Crate", 0, 0, 200)
    crate.OnDestroy = "init.CrateGone"
    local guards = Game.CreateEntityList("Guards")
    guards.OnSwitchActive = "init.GuardSwitched"
    guards.OnGenerate = "init.GuardsGenerated"
    guards.OnAllDeath = "init.AllGuardsDown"
    for i = 1, 2 do
        local guard = Game.CreateEntity("Guard", "WalkChar", V3D(150 * i, 0, 300))
        guard.EntityList = "Guards"
        guard.OnDamage = "init.GuardHurt"
        guard.OnDeath = "init.GuardDied"
        guard.VRadius = 40
        guard.HiCapsule = 100
        guard.bArrowCanUse = 1
        guard.ArrRadius = 50
        guard.AddArrOpt = "talk:Talk"
        guard.AddArrOpt = "trade:Trade"
        print("Scene: created " .. guard.Name .. " in list " .. guard.EntityList)
    end
    local arrows = Game.GetEntity("Guard")
    print("Arrows: Guard options " .. string.match(arrows.ArrOpt0, "^[^:]*") .. ", " ..
        string.match(arrows.ArrOpt1, "^[^:]*"))
    print("Scene: " .. Game.EntityListGet("Guards", "Num") .. " guards, first " .. Game.EntityListGet("Guards", "First"))
    guards:CallOnGenerate("patrol", 2)
    Game.GetEntity("Guard0").Active = 0
    Game.SetDebrisSys("Models/Props/Rubble.m3d", 6, 0, 0.3)
    -- Scheduled calls run at a world time.
    local now = Game.GetTime()
    Game.AddScheduledFunc(now + 1, "rubble", "init.ThrowRubble")
    Game.AddScheduledFunc(now + 2, "crate", "init.DeleteCrate")
    Game.AddScheduledFunc(now + 0.5, "census", "init.Census")
    Game.AddScheduledFunc(now + 0.6, "kestrel", "init.KestrelArrives")
    Game.AddScheduledFunc(now + 1.2, "hurt", "init.HurtGuard")
    Game.AddScheduledFunc(now + 1.6, "fall", "init.FellGuards")
    levelHook("BuildScene")
    buildMachinery()
    levelHook("SceneBuilt")
end

-- The sample prop: the level's own entity when it made one (init.prop),
-- else stand-ins that the modifiers animate the same way: a vector variable
-- for "Pos" and the world clock for "TimeSpeed".
local function sampleTargets()
    local prop = init.prop
    if prop ~= nil then
        return prop, "Pos", prop, "TimeSpeed"
    end
    local pos = Game.CreateGvar("SamplePropPos", "VEC")
    return pos, "Value", Game.GetWorldTimer(), "Speed"
end

function init.SlideEnded(modifier)
    print("init: prop slide ended after " .. string.format("%.2f", modifier.ActualTime) .. " s")
end

function init.FadeEnded(modifier)
    print("init: time fade ended on the System clock")
end

function init.DoorOpened()
    print("init: scheduled door call ran (it should have been cancelled)")
end

function init.CancelDoor(tag)
    Game.DeleteScheduledFuncs(tag)
    print("init: scheduled call '" .. tag .. "' cancelled: " .. tostring(not Game.ExistsScheduledFunc(tag)))
end

-- A three-second slide on the "s" curve, a speed fade that dips and comes
-- back on the application clock, and a scheduled call that cancels another.
local function startSampleModifiers()
    local modifiers = Game.ValueModifier()
    if modifiers == nil then
        return
    end
    local posTarget, posMember, speedTarget, speedMember = sampleTargets()
    local slide = modifiers:New()
    slide.FinalTime = 3
    slide.FactorStack = "s"
    slide.OnEnd = "init.SlideEnded"
    slide.oValues.n = 1
    slide.oValues[1]:SetValue(posTarget, posMember)
    slide.oValues[1].Final = V3D(4, 0, 2)

    local fade = modifiers:New()
    fade.TimeType = 2
    fade.FinalTime = 1
    fade.FactorStack = "o"
    fade.OnEnd = "init.FadeEnded"
    fade.oValues.n = 1
    fade.oValues[1]:SetValue(speedTarget, speedMember)
    fade.oValues[1].Final = 0.5

    local now = Game.GetTime()
    Game.AddScheduledFunc(now + 1.0, "SampleDoor", "init.DoorOpened")
    Game.AddScheduledFunc(now + 0.5, "SampleCancel", "init.CancelDoor", "SampleDoor")
end

-- The walker's action class, with the events the preload saved.
local function loadWalkerClass()
    local cls = Act.CreateClass("Walker")
    if cls == nil then
        return
    end
    Act.SetCls("ModelFilePath", "Models/Chars/Walker/Walker.M3D")
    for _, a in ipairs({ { "Relax", "Idle" }, { "Walk", "Walk" }, { "Run", "Walk" }, { "Fall", "Idle" } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", "Models/Chars/Walker/" .. a[2] .. ".M3D")
    end
    Act.SetCls("DefAction", "Relax")
    -- The ragdoll: every body takes double damage unless its part says otherwise.
    cls.oDefaultRagDollDamage.Damage = 2
    local head = cls:GetRagDollDamage("Bip01 Head_3")
    head.Damage = 4
    head.ShieldBreaker = true
    -- Every body part carries the effects (blood, embers) on the walker.
    cls.oDefaultRagDollDamage.FXUsed = true
    Act.SetCls("RagDollFilePath", "Models/Chars/Walker/Walker.pxs")
    local stream = Game.GetSingleTable()
    stream.TargetFile = "Scripts/Walker.act"
    stream:Open()
    if stream.NextType == "begin" then
        cls:LoadPersistentEvents()
    end
    stream:Close()
    local names, a = {}, cls.oFirstAction
    while a ~= nil do
        local events, e = 0, a.oFirstEvent
        while e ~= nil do
            events = events + 1
            e = e.oNext
        end
        names[#names + 1] = string.format("%s (%d events)", a.Name, events)
        a = a.oNext
    end
    print("Action class " .. cls.Name .. ": " .. table.concat(names, ", ") .. "; default " .. cls.DefAction ..
          ", sound " .. tostring((cls:GetSoundRes(1))))
end

-- A character on the sample action class: it idles, walks a while and idles
-- again; with LogActEvents on, its frame events show in the log.
function init.StriderSwitch(action)
    local strider = Game.GetEntity("Strider")
    if strider == nil or strider.oActCtrl == nil then
        return
    end
    local ctrl = strider.oActCtrl
    ctrl:SetAction(action)
    print("Strider: " .. ctrl.Action .. " (was " .. ctrl.PrevAction .. ")")
end

function init.StriderWalk()
    init.StriderSwitch("Walk")
end

function init.StriderRelax()
    init.StriderSwitch("Relax")
end

-- The strider falls as a ragdoll onto the level.
function init.StriderFall()
    local strider = Game.GetEntity("Strider")
    if strider == nil or strider.oActCtrl == nil then
        return
    end
    local ragdoll = strider.oActCtrl.oRagDoll
    print("Strider: falls as a ragdoll of " .. (ragdoll and ragdoll.numBodies or 0) .. " bodies")
    -- the bodies go to sleep soon after, so a short run sees them rest
    Game.Set("PxRagDollDisableTime", 1.5)
    strider.oActCtrl:KillRagDoll()
    Game.AddScheduledFunc(Game.GetTime() + 1.75, "striderrest", "init.StriderRest")
end

function init.StriderRest()
    local strider = Game.GetEntity("Strider")
    local ragdoll = strider and strider.oActCtrl and strider.oActCtrl.oRagDoll
    if ragdoll == nil then
        return
    end
    local body = ragdoll:GetBody(0)
    if body ~= nil then
        local p = body.Pos
        print(string.format("Strider: ragdoll %s rests at (%.0f, %.0f, %.0f)", body.Name, p.x, p.y, p.z))
        -- the model's pelvis lies where its body lies, not where the animation holds it
        local n = strider["NodePos_Bip01 Pelvis"]
        if n ~= nil then
            local dx, dy, dz = n.x - p.x, n.y - p.y, n.z - p.z
            print(string.format("Strider: pelvis node at (%.0f, %.0f, %.0f), %.0f from its body", n.x, n.y, n.z,
                                math.sqrt(dx * dx + dy * dy + dz * dz)))
        end
    end
end

local function startStrider()
    -- on the first room's floor, where its step finds ground to stand on
    local strider = Game.CreateEntity("Strider", "WalkChar", V3D(-600, 0, -600))
    if strider == nil then
        return
    end
    strider.ActCtrl = "Walker"
    if strider.oActCtrl == nil then
        return
    end
    Game.Set("LogActEvents", 1)
    print("Strider: " .. strider.oActCtrl.Action)
    Game.AddScheduledFunc(Game.GetTime() + 0.4, "striderwalk", "init.StriderWalk")
    Game.AddScheduledFunc(Game.GetTime() + 1.0, "striderrelax", "init.StriderRelax")
    Game.AddScheduledFunc(Game.GetTime() + 2.0, "striderfall", "init.StriderFall")
end

-- A stack of five physics boxes with three balls dropped on it. Bodies
-- start asleep, so each is woken; each resting place goes to the log once
-- that body sleeps again.
local stackNames = {}
local stackAsleep = {}

function init.WatchBoxStack()
    local moving = 0
    for _, name in ipairs(stackNames) do
        local body = Game.GetEntity(name)
        if body ~= nil and not stackAsleep[name] then
            if body.Enable == 0 then
                stackAsleep[name] = true
                local p = body.Pos
                print(string.format("Box stack: %s sleeps at (%.0f, %.0f, %.0f)", name, p.x, p.y, p.z))
            else
                moving = moving + 1
            end
        end
    end
    if moving > 0 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "boxstack", "init.WatchBoxStack")
    else
        print("Box stack: settled")
    end
end

local function buildBoxStack()
    stackNames, stackAsleep = {}, {}
    for i = 0, 4 do
        local name = "StackBox" .. i
        local box = Game.CreateEntity(name, "PxBoxPhysics", V3D(-800, -474 + 50.5 * i, -800))
        if box == nil then
            print("Box stack: this build has no physics bodies")
            return
        end
        box.BoxDimensions = V3D(50, 50, 50)
        box.Mass = 20
        box.Enable = 1
        stackNames[#stackNames + 1] = name
    end
    for i = 0, 2 do
        local name = "StackBall" .. i
        local ball = Game.CreateEntity(name, "PxSpherePhysics", V3D(-805 + 5 * i, -215 + 30 * i, -800))
        ball.SphereRadius = 12
        ball.Mass = 2
        -- a ball would roll on for ever without a strong damping
        ball.Damping = 2
        ball.Enable = 1
        stackNames[#stackNames + 1] = name
    end
    print("Box stack: 5 boxes stacked, 3 balls dropped")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "boxstack", "init.WatchBoxStack")
end

-- The game's dissolve of a crashed piece: it fades for the delete time
-- after the delay, then goes.
NPC = NPC or {}
function NPC.DisolveAndDeleteEntity(name, delay, delete)
    print(string.format("Dissolve: %s fades after %.1f s, gone after %.1f s", name, delay, delay + delete))
    Game.AddScheduledFunc(Game.GetTime() + delay + delete, "dissolve" .. name, "init.RemovePiece", name)
end
NPC.DisolveBurnAndDeleteEntity = NPC.DisolveAndDeleteEntity

function init.RemovePiece(name)
    local piece = Game.GetEntity(name)
    if piece ~= nil then
        piece:Del()
    end
end

-- A breakable chest: a parent body with its body and lock as linked pieces,
-- each placed on a node of the chest's model when the chest is crashed.
function init.CrashChest()
    local chest = Game.GetEntity("Chest")
    if chest == nil then
        return
    end
    print("Chest: breakable " .. tostring(chest:IsBreakable()) .. ", first piece " .. chest.FirstLinkPiece)
    if ReadmeView then
        return
    end
    chest.CrashObject = 400
    levelHook("ChestCrashed", chest)
end

local function buildBreakableChest()
    local chest = Game.CreateEntity("Chest", "PxBoxPhysics", V3D(-600, -480, -800))
    if chest == nil then
        return
    end
    chest.BoxDimensions = V3D(60, 40, 40)
    chest.Mesh = "Models/Props/Chest/Chest.M3D"
    chest.RadialForceScalar = 250
    -- Highlighted as selected: the chest model's "Selected" effect draws it.
    chest.Selected = 1
    for i, part in ipairs({ "ChestBody", "ChestLock" }) do
        local piece = Game.CreateEntity(part, "PxBoxPhysics", V3D(-600, -480, -800))
        piece.BoxDimensions = V3D(30, 15, 30)
        piece.CrashableModelNodeIndex = i
        chest.LinkPiece = part
    end
    -- it bursts after 3 s unless the level opens it itself
    if not levelHook("ChestOpens", chest) then
        Game.AddScheduledFunc(Game.GetTime() + 3, "chest", "init.CrashChest")
    end
    levelHook("ChestBuilt", chest)
end

-- A moving platform: a dynamic element whose slab comes from a physics
-- stream, sliding back and forth through a row of boxes that clatter.
function init.MovePlatform()
    local platform = Game.GetEntity("Platform")
    if platform == nil then
        return
    end
    init.platformStep = (init.platformStep or 0) + 1
    local phase = init.platformStep % 80
    local x = phase < 40 and phase * 15 or (80 - phase) * 15
    local p = platform.Pos
    platform.Pos = V3D(-400 + x, p.y, p.z)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "platform", "init.MovePlatform")
end

local function buildPlatform()
    local platform = Game.CreateEntity("Platform", "PxDynamicElement", V3D(-400, -470, -400))
    if platform == nil then
        return
    end
    platform.TriangleMesh = "Models/Props/Platform/Platform.pxs"
    print("Platform: collision group " .. platform.CollisionGroupName)
    for i = 0, 2 do
        local box = Game.CreateEntity("Pushed" .. i, "PxBoxPhysics", V3D(-150 + 120 * i, -480, -400))
        box.BoxDimensions = V3D(40, 40, 40)
        box.SurfaceHitSound = "BoxHit"
        box.SurfaceHitNumberSounds = 2
        box.SurfaceHitVolume = 0.8
        box.MinVelSoundColl = 20
        box.Enable = 1
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "platform", "init.MovePlatform")
end

-- The imported door and the twister: the door comes from a physics stream
-- as a post held to the world and a wing that breaks off when struck; the
-- twister carries a few boxes up its column.
local twistNames = {}

function init.KickDoor()
    local wing = Game.GetEntity("DoorWing_")
    if wing == nil then
        return
    end
    init.doorStart = wing.Pos
    wing.Enable = 1
    wing.Vel = V3D(0, 0, 1500)
    print("Door: the wing is struck")
    Game.AddScheduledFunc(Game.GetTime() + 1, "door", "init.WatchDoor")
end

function init.WatchDoor()
    local wing = Game.GetEntity("DoorWing_")
    local p, s = wing.Pos, init.doorStart
    local moved = math.sqrt((p.x - s.x) ^ 2 + (p.y - s.y) ^ 2 + (p.z - s.z) ^ 2)
    if moved > 30 then
        print(string.format("Door: the wing broke off and lies %.0f away", moved))
    else
        print("Door: the wing held")
    end
end

-- Looks every quarter second until every box is up or the time runs out:
-- a slow machine's physics falls behind the game clock.
function init.WatchTwister()
    local lifted = 0
    for _, name in ipairs(twistNames) do
        local box = Game.GetEntity(name)
        if box ~= nil and box.Pos.y > -400 then
            lifted = lifted + 1
        end
    end
    twistLooks = twistLooks + 1
    if lifted < #twistNames and twistLooks < 12 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "twister", "init.WatchTwister")
        return
    end
    print(string.format("Twister: %d of %d boxes lifted", lifted, #twistNames))
end

function init.BuildImportedProps()
    if Physics == nil or Physics.SetSceneToImport("Models/Props/Door/Door.pxs") ~= 1 then
        print("Door: no physics stream to import")
        return
    end
    local root = Physics.ImportScene(V3D(2500, -500, 0), 0, 2000, 2000)
    Physics.EndScene()
    -- the wing hangs on its hinge side, a world joint that gives way to a blow
    local wing = Game.GetEntity("DoorWing_")
    local p = wing.Pos
    Physics.AddEntityWorldJoint("DoorWing_", V3D(p.x - 45, p.y, p.z))
    Physics.SetBreakable("DoorWing_", 2000, 2000, 0)
    print("Door: imported with root " .. root .. ", the wing breaks at 2000")
    local wood = Physics.GetSurface("WOOD")
    wood.nSnd = 2
    print("Surfaces: " .. #Physics.GetSurfaceList() .. " types, WOOD plays " .. wood.nSnd .. " sounds")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "door", "init.KickDoor")

    Physics.InsertTwister("Twister", 700, 650, -520, 0)
    twistNames = {}
    for i = 0, 2 do
        local name = "TwistBox" .. i
        local box = Game.CreateEntity(name, "PxBoxPhysics", V3D(600 + 100 * i, -480, 700))
        box.BoxDimensions = V3D(30, 30, 30)
        box.Mass = 5
        box.Enable = 1
        twistNames[#twistNames + 1] = name
    end
    print("Twister: inserted with 3 boxes")
    twistLooks = 0
    Game.AddScheduledFunc(Game.GetTime() + 1, "twister", "init.WatchTwister")

    -- the banner: a tearable cloth hung by its top row ("/Sabre" cuts it)
    if Physics.SetSceneToImport("Models/Props/Banner/Banner.pxs") == 1 then
        Physics.ImportScene(V3D(-300, -300, 700), 0)
        Physics.EndScene()
    end
    local banner = Game.GetEntity("Banner0_")
    if banner == nil then
        print("Banner: no cloth in this build")
        return
    end
    banner.EnableTearing = 1
    local c = banner.Pos
    for k = 0, 8 do
        banner:AttachVertexIdToWorldPos(k, c.x - 100 + 25 * k, c.y + 150, c.z)
    end
    init.banner = "Banner0_"
    print(string.format("Banner: hangs at (%.0f, %.0f, %.0f), tearing %d", c.x, c.y, c.z, banner.EnableTearing))
end

-- The chest's light flickers like a torch; the gem settles on the chest's lid.
function init.ChestLightReport()
    local chest = Game.GetEntity("Chest")
    if chest == nil then
        return
    end
    -- While an effect runs "Intens" answers the base; the effect's value shows without it.
    chest.LightiFX00 = 0
    local v = chest.LightIntens00
    chest.LightiFX00 = 1
    print(string.format("Lights: Chest intensity %.3f", v))
end

function init.GemOnLid(name)
    print("Mover: " .. name .. " on the chest lid")
end

local function startObjectParts()
    local chest = Game.GetEntity("Chest")
    if chest == nil then
        return
    end
    local lights = chest.oLight
    -- A level that lights the chest's torch itself (Level.ChestTorch) starts with it out.
    local ownTorch = Level ~= nil and Level.ChestTorch ~= nil
    chest.LightiFX00 = ownTorch and 0 or 1
    print("Lights: Chest has " .. lights.n .. " light" .. (lights.n == 1 and "" or "s") ..
        ", torch " .. (chest.LightiFX00 == 1 and "on" or "off"))
    if ownTorch then
        Level.ChestTorch(chest)
    else
        Game.AddScheduledFunc(Game.GetTime() + 1, "chestlight", "init.ChestLightReport")
        Game.AddScheduledFunc(Game.GetTime() + 1.1, "chestlight2", "init.ChestLightReport")
    end
    local gem = Game.GetEntity("Gem")
    if gem ~= nil then
        gem.ModOnEnd = "init.GemOnLid"
        gem.LinkModel = "Chest,Lid"
        gem.DeltaOffMul = 2
    end
end

-- Network play: the callbacks of the mode that runs report in the log.
function init.NetJoin(name, model, life, user)
    print("Net: " .. name .. " joined (" .. (user == "" and "no name" or user) .. ")")
    -- The server keeps a new player's entity inactive until the level takes it in.
    local player = Game.GetEntity(name)
    if player ~= nil then
        player.Active = 1
    end
end

function init.NetExit(name)
    print("Net: " .. name .. " left")
end

function init.NetChat(index, text)
    print("Net: chat from " .. index .. ": " .. text)
end

function init.NetPlayer(name)
    print("Net: my entity is " .. name)
    Net.SendChatString(-1, "hello from " .. name)
end

local function startNetCallbacks()
    if Net.IsServer() == 1 then
        local host, address, port = Net.GetServerData()
        print("Net: serving " .. Game.GetLevelPath() .. " at " .. address .. ":" .. port)
        Game.Set("OnClientJoin", "init.NetJoin")
        Game.Set("OnClientExit", "init.NetExit")
        Game.Set("OnChatString", "init.NetChat")
    elseif Net.IsClient() == 1 then
        local address, port = Net.GetClientData()
        print("Net: joined " .. address .. ":" .. port .. " in " .. Game.GetLevelPath())
        Game.Set("ClientSetPlayer", "init.NetPlayer")
        Game.Set("OnChatString", "init.NetChat")
    end
end

-- The level's sounds: the samples, the wind looping at the gate, a drip at
-- random intervals, the stone floor's steps and combat music between the
-- relax and the action themes.
local function startSounds()
    for _, path in ipairs({ "Sounds/Ambient/Wind.wav", "Sounds/Ambient/Drip.wav", "Sounds/Chars/Steps/StepStone1.wav",
                            "Sounds/Chars/Steps/StepStone2.wav", "Sounds/Chars/Steps/StepStone3.wav" }) do
        Sound.LoadSound(path)
    end
    Sound.SetPSLoop("GateWind", V3D(0, 50, 1000), "Wind", 0.7, 0, 300, 6000, 1)
    Sound.SetPSInterval("CryptDrip", V3D(400, 220, 600), "Drip", 2, 4, 0.8, 0, 200, 3000, 1)
    for _, name in ipairs({ "GateWind", "CryptDrip" }) do
        print(string.format("Sound: %s plays %s %s at (%.0f, %.0f, %.0f)", name, Sound.GetPS(name, "Sound"),
                            Sound.GetPS(name, "Loop") == 1 and "in a loop" or "at intervals",
                            Sound.GetPS(name, "X"), Sound.GetPS(name, "Y"), Sound.GetPS(name, "Z")))
    end
    -- The crypt's halls carry no surface tag (surface "NONE"); the open
    -- cloister's flagstones are "STONE". Both sound the same steps.
    for _, name in ipairs({ "NONE", "STONE" }) do
        local step = Physics.GetSurface(name).stepHits["1"]
        step.file = "StepStone"
        step.minvol, step.maxvol = 0.7, 0.9
        step.minpitch, step.maxpitch = -1, 1
    end
    Sound.CombatMusicSongsLists("Relax01.ogg", "Action01.ogg")
    Sound.CombatMusicSetActive(1)
end

function init.main()
    init.started = true
    startSounds()
    startNetCallbacks()
    loadWalkerClass()
    startStrider()
    loadLevelScript()
    startSampleModifiers()
    print("init.main: " .. levelBanner() .. " level scripts started")
    print("init.main: " .. tostring(Game.GetLangStr("Menu_NewGame")) .. ", visit " .. tostring(countVisit()))
    startPlayerCamera()
    buildScene()
    levelHook("SceneReady")
    buildBoxStack()
    buildBreakableChest()
    buildPlatform()
    startObjectParts()
    -- The menu level shows its book instead of the HUD.
    if Level == nil or not Level.noHud then
        Game.PreloadLibrary("Scripts/Hud.lua", "Hud", true)
        -- Esc, Enter and Backspace open the book over the game.
        Game.PreloadLibrary("Scripts/InGameMenu.lua", "InGameMenu", true)
        -- A book still fading in on the menu level when this one was asked
        -- for is put away: shown and hidden at once, which stops its fade.
        local book = Game.GetMenu()
        if book ~= nil then
            book:DoShow()
            book:DoHide()
        end
    end
    Game.PreloadLibrary("Scripts/Puzzles.lua", "Puzzles", true)
    -- The editor's modules; EditorIni reports the editor interface.
    for _, name in ipairs({"EditorConfig", "MapCallbacks", "EditorIni", "GrassBuilderWindow", "EditorViewport",
                           "EditorEventTypes", "EditorAnimTester"}) do
        Game.PreloadLibrary("Scripts/Editor/" .. name .. ".lua", name, true)
    end
    EditorIni.Start()
    levelHook("Ready")
    if SampleShowcase then
        startShowcase()
    end
    -- after the first census, which counts the level as built above
    Game.AddScheduledFunc(Game.GetTime() + 1, "imported", "init.BuildImportedProps")
end

-- The credits page the menu opens: the language file's credit list rolls up
-- layer 0 and its exit function reports when the list has passed.
function init.CreditsDone()
    local credits = Scorer.GetItem(0, "Credits")
    if credits ~= nil then
        credits:Del()
    end
    print("HUD: credits done")
end

function init.OpenCredits()
    if Scorer.GetItem(0, "Credits") ~= nil then
        return
    end
    if Scorer.NewItem(0, "Credits", "Credits", 1) == nil then
        return
    end
    Game.Set("CreditsSpeed", 10)
    Scorer.Set(0, "Credits", "ExitFunc", "init.CreditsDone")
    print("HUD: credits open")
end
