-- Kestrel's action class: his gaits, hangs, jumps, weapons' actions and camera,
-- with the frame events of his hangs and steps.
-- Loaded by the crypt's Level.lua, in its order of scenes.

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

-- shared with the scenes after this one
CryptScenes.addHangEvents = addHangEvents
CryptScenes.addStepEvents = addStepEvents
CryptScenes.loadKestrelClass = loadKestrelClass
