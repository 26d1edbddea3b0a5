-- The whip: its hits, sparks and forced view, and the statue it swings at.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local lookAt = CryptScenes.lookAt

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
    -- one blow a swing, however many of its sweeps meet the same foe
    init.whipStruck = init.whipStruck or {}
    if init.whipStruck[hit.Name] ~= init.whipSwing then
        init.whipStruck[hit.Name] = init.whipSwing
        init.KestrelBlowLands(owner.Name, hit.Name, "Whip")
    end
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
        init.whipSwing = (init.whipSwing or 0) + 1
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
    local yaw = math.rad(kestrel.ViewAng.y)
    local fx, fz = -math.sin(yaw), -math.cos(yaw)
    local eye = WhipEye or V3D(p.x - 200 + 195 * fx, p.y + 260, p.z + 195 * fz)
    local at = V3D(p.x + 35 * fx, p.y + 40, p.z + 35 * fz)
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

-- Where a person plays, the statue stays for his first swing, but 72 degrees
-- to his side: still in the sweep's half circle, out of a straight run ahead.
-- Kestrel arrives in the air, and the statue made beside him drops with him:
-- there it came down below its feet' height, under the sweep, so it is moved
-- once it stands before him.
function init.StatueAside()
    local statue, kestrel = Game.GetEntity("Statue"), Game.GetEntity("Kestrel")
    if statue == nil or kestrel == nil or statue.oActCtrl == nil then
        return
    end
    if statue.oActCtrl.Action ~= "Relax" then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "statueaside", "init.StatueAside")
        return
    end
    local p, yaw = kestrel.Pos, math.rad(kestrel.Ang.y + 72)
    statue.Pos = V3D(p.x - 150 * math.sin(yaw), statue.Pos.y, p.z - 150 * math.cos(yaw))
end

-- A statue before Kestrel (yaw y faces -sin y, -cos y), where the whip
-- swings, for the attack's sweeps tested in advance; then, but where a person
-- plays, it stands behind him, out of the recorded walk's way, until the
-- weapon demo raises it.
local function readyWhip(kestrel)
    statueClass()
    local p = kestrel.Pos
    local fx, fz = -math.sin(math.rad(kestrel.Ang.y)), -math.cos(math.rad(kestrel.Ang.y))
    local statue = Game.CreateEntity("Statue", "WalkChar", V3D(p.x + 150 * fx, p.y, p.z + 150 * fz))
    statue.ActCtrl = "Statue"
    statue.oActCtrl.oActClass.SelectionBox = V3D(40, 100, 40)
    addWhipHitChecks(kestrel)
    kestrel.oWhip.OnHit = "init.WhipHit"
    kestrel.oActCtrl:SetAction("WhipAttack")
    kestrel.oWhip:TestPreHits()
    kestrel.oActCtrl:SetAction("Relax")
    if tonumber(Game.Get("PlayInWindow")) ~= 1 then
        statue.Pos = V3D(p.x - 150 * fx, p.y, p.z - 150 * fz)
    else
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "statueaside", "init.StatueAside")
    end
end

-- shared with the scenes after this one
CryptScenes.readyWhip = readyWhip
CryptScenes.statueClass = statueClass
