-- The menu level's timeline: loaded by the level start module
-- (Scripts/init.lua) when the menu level starts. Kestrel walks the first
-- room's road through the gate while the travel book opens over it, the
-- camera scene and set-ups play, and after a few seconds the crypt is
-- loaded. Its functions join the start module's table (init), by whose
-- names the scheduled calls and the console reach them; Level.<Name> are
-- the hooks the shared start-up calls.

-- The menu shows its book instead of the HUD.
Level.noHud = true

-- A wall ledge of two lines: the first ends where the second begins.
local function buildLedge()
    local lines = Game.GetLineHelperManager()
    lines.oNodes.n = 1
    local nodes = lines.oNodes["1"]
    nodes.n = 3
    nodes["1"].Pos = V3D(0, 200, 0)
    nodes["2"].Pos = V3D(300, 200, 0)
    nodes["3"].Pos = V3D(300, 200, 400)
    lines.oSegment.n = 2
    local first, second = lines.oSegment["1"], lines.oSegment["2"]
    first.oP1, first.oP2 = nodes["1"], nodes["2"]
    second.oP1, second.oP2 = nodes["2"], nodes["3"]
    first.Info, second.Info = "ledge west", "ledge north"
    lines:LinkLines(1, 2, 1)
    local x, y, z, yaw, pitch = second:GetFPos(0.5)
    print(string.format("Ledge: halfway along the second line at (%g, %g, %g), yaw %g, pitch %g", x, y, z, yaw, pitch))
end

function init.WalkToGate()
    local kestrel = Game.GetEntity("Kestrel")
    Game.SetTriggeredEntity(0, kestrel)
    kestrel.VRadius = 40
    kestrel.HiCapsule = 100
    kestrel:MoveMePos(0, 0.5, 0, 50, 1000)
    print("Kestrel: walks to the gate")
end

function init.WalkOn()
    Game.GetEntity("Kestrel"):MoveMePos(0, 0.5, 0, 50, 1600)
    print("Kestrel: walks on past the gem")
end

-- Moving camera set-ups of the first level: a flight from above the first
-- room to the gate, a free camera on Kestrel's road that keeps the guard in
-- view, and the player's view forced onto the chest for a second.
function init.FlyByEnded(name)
    print("Camera: " .. name .. " ended")
end

function init.DuelEnter(trigger, slot, extra)
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "duelcam", "init.CheckDuelCam")
end

-- The guard is in view once the free camera has orbited until the guard
-- lies inside its facing cone, seen past Kestrel.
function init.CheckDuelCam()
    local cam, duel, kestrel = Game.GetEntity("PlayerCam"), Game.GetEntity("DuelCam"), Game.GetEntity("Kestrel")
    local guard = duel and Game.GetEntity(duel.TargetName)
    if cam == nil or guard == nil or kestrel == nil or cam.FixedCam ~= "DuelCam" or not cam.FixedMode then
        return
    end
    local a, b, g = duel.Pos, kestrel.Pos, guard.Pos
    local d = math.sqrt((a.x - b.x) ^ 2 + (a.y - b.y) ^ 2 + (a.z - b.z) ^ 2)
    local err = math.deg(math.atan2(a.x - g.x, a.z - g.z) - math.atan2(a.x - b.x, a.z - b.z))
    err = (err + 180) % 360 - 180
    print(string.format("Camera: DuelCam %.0f degrees off %s", err, guard.Name))
    init.duelLooks = (init.duelLooks or 0) + 1
    if math.abs(err) <= duel.FovFacing * duel.Fov + 1 then
        print(string.format("Camera: DuelCam keeps %s in view, %.0f from Kestrel", guard.Name, d))
    elseif init.duelLooks < 20 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "duelcam", "init.CheckDuelCam")
    end
end

function init.ForceChestView()
    local cam, chest = Game.GetEntity("PlayerCam"), Game.GetEntity("Chest")
    if cam == nil or chest == nil then
        return
    end
    local eye = V3D(-300, -250, -450)
    local p = chest.Pos
    local dx, dy, dz = p.x - eye.x, p.y - eye.y, p.z - eye.z
    local yaw = math.deg(math.atan2(dx, dz))
    local pitch = math.deg(math.atan2(-dy, math.sqrt(dx * dx + dz * dz)))
    cam:ForceCameraParams(eye.x, eye.y, eye.z, pitch, yaw, 0, 60, 10, 0.3, 0.3)
    print("Camera: forced view")
    Game.AddScheduledFunc(Game.GetTime() + 1, "chestview", "init.ReleaseChestView")
end

function init.ReleaseChestView()
    Game.GetEntity("PlayerCam"):CancelForcedCameraParams()
    print("Camera: released")
end

local function buildCameraSetups()
    local flyBy = Game.CreateEntity("FlyBy", "CamPath", V3D(0, 300, 0))
    if flyBy ~= nil then
        flyBy.OnEnd = "init.FlyByEnded"
        local direct = flyBy:CreatePathAI(0, 300, 0, 20, 90, 0, 0, 300, 1000, 0, 0, 0, 0.001)
        print("Camera: FlyBy " .. flyBy.nWayPoint .. " waypoints" .. (direct and "" or " (no way found)"))
    end
    local duel = Game.CreateEntity("DuelCam", "FreeCam", V3D(300, 300, 1500))
    local road = Game.CreateEntity("Duel", "Trigger", V3D(0, 50, 1500))
    if duel ~= nil and road ~= nil then
        duel.TargetName = "Guard"
        duel.SoftSwitch = 1
        road.Boxes = "0,50,1500#0,0,0#150,150,150"
        road.OnEnter = "init.DuelEnter"
    end
    -- Armed after the first frame, so a start-up console line can keep the
    -- player's view on the gate (init.noMovingCameras).
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "cameraarm", "init.ArmMovingCameras")
end

function init.ArmMovingCameras()
    if init.noMovingCameras then
        return
    end
    local road = Game.GetEntity("Duel")
    if road ~= nil then
        road.FixedCam = "DuelCam"
    end
    Game.AddScheduledFunc(Game.GetTime() + 2.55, "chestview", "init.ForceChestView")
end

-- The sample's first level hands over to the second one after a few seconds,
-- so a run goes through a level's end, the next start and its reset.
function init.LoadSecondLevel()
    print("init: loading Levels/Crypt")
    Game.Set("LoadingScreenTitle", "Loading_Crypt_Title")
    Game.Set("LoadingScreenMessage", "Loading_Crypt_Story")
    Game.LoadLevel("Levels/Crypt")
end

-- Environment and sector presets: "default" holds on the open road (forced),
-- GateCam's own preset takes over in a two-second blend once the player's
-- camera looks through it, and GateCam's sector preset "Gate" hides the map
-- layer of the far room.
local envProperties = {
    {"R_LightAmbient", "EP_FLOAT", 0.0, 0.35},
    {"SkyMult", "EP_FLOAT", 1.0, 0.4},
}

local function makeEnvPreset(name, column, fog)
    local preset = Game.CreateEnviromentPreset(name, false)
    for _, p in ipairs(envProperties) do
        preset:AddProperty(p[1], p[2], p[column])
    end
    preset:AddProperty("RT_VFogColor", "EP_COLOR", fog[1], fog[2], fog[3], fog[4])
    return preset
end

local function startPresets()
    Game.InitializeEnviroment()
    makeEnvPreset("default", 3, {0.5, 0.5, 0.6, 1})
    makeEnvPreset("GateCam", 4, {0.3, 0.35, 0.5, 1})
    Game.AddMinMaxStepValues("SkyMult", V3D(0, 4, 0.05))
    local names = {}
    for i = 0, Game.GetEnviromentPresetCount() - 1 do
        names[#names + 1] = Game.GetEnviromentPreset(i).name
    end
    print("Environment: presets " .. table.concat(names, ", "))
    Game.ForceEnviromentPreset("default", 0)

    Game.CreateSectorPreset("default")
    -- A new preset starts with every layer off: Gate shows all but one.
    local gate = Game.CreateSectorPreset("Gate")
    for _, sector in ipairs(gate:GetSectorNames()) do
        for _, layer in ipairs(Game.GetSectorLayersListNames(sector)) do
            gate:SetLayerProperties(sector, layer, true, true)
        end
    end
    gate:SetLayerProperties("Sector4", "_MapLayer0_", false, false)
    local hidden = Game.GetSectorLayer("Gate", "Sector4", "_MapLayer0_")
    local shown = Game.GetSectorLayer("Gate", "Sector1", "_MapLayer0_")
    print(string.format("Sectors: Gate shows Sector1 %s, Sector4 %s", tostring(shown.bVisible), tostring(hidden.bVisible)))
    print("Sectors: presets " .. table.concat(Game.GetSectorPresetNames(), ", "))
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "envcheck", "init.CheckEnvironment")
end

-- While the player's camera looks through GateCam, the sky follows the blend.
function init.CheckEnvironment()
    local cam = Game.GetEntity("PlayerCam")
    if cam ~= nil and cam.FixedCam == "GateCam" then
        if not init.envHandedBack then
            init.envHandedBack = true
            Game.ClearForcedEnviromentPreset(2)
            local hidden = {}
            for _, sector in ipairs(Game.GetSectorLayersList()) do
                for _, layer in ipairs(sector[2] or {}) do
                    if layer[2] == 0 then
                        hidden[#hidden + 1] = sector[1] .. "/" .. layer[1]
                    end
                end
            end
            print("Sectors: hidden layers " .. table.concat(hidden, ", "))
        end
        init.envChecks = (init.envChecks or 0) + 1
        print(string.format("Environment: SkyMult %.2f", Game.Get("SkyMult")))
    end
    if (init.envChecks or 0) < 6 then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "envcheck", "init.CheckEnvironment")
    end
end

-- The menu's camera scene: the rig's two cameras over two seconds, with a
-- preset blend, a cut to the second camera and a slower clock on the way.
function init.StartCameraScene()
    if init.noCameraScene then
        return
    end
    if Act.CreateClass("SceneRig") ~= nil then
        Act.SetCls("ModelFilePath", "Models/Cameras/CameraRig/CameraRig.M3D")
        Act.CreateAction("Play")
        Act.SetAct("AnmFilePath", "Models/Cameras/CameraRig/Scene.M3D")
        Act.SetCls("DefAction", "Play")
    end
    -- Away from the play area, where the level's sphere and segment probes look.
    local rig = Game.CreateEntity("SceneRig", "WithLife", V3D(-3000, 0, -3000))
    rig.ActCtrl = "SceneRig"
    local scene = Game.CreateSceneController("SceneRig")
    if scene == nil then
        return
    end
    init.scene = scene
    -- The scene blends to a preset of its own: a frame event makes its
    -- preset follow the master's values, which would leave GateCam's sky
    -- as the open road's for the gate that comes after the scene.
    makeEnvPreset("SceneCam", 4, {0.3, 0.35, 0.5, 1})
    scene:CreateFrameEvent("10", "none", "none", "SceneCam", 10, 0, "default")
    scene:CreateFrameEvent("25", "Camera02", "none", "none", 0, 0, "default")
    scene:CreateFrameEvent("30", "none", "none", "none", 0, 0.9, "default")
    print(string.format("Scene: %d frames, events at %s", scene.FrameCount, table.concat(scene:GetEventFrames(), ", ")))
    print("Scene: frame 25 " .. scene:GetEventParameterSimbols("25"))
    Game.AddScheduledFunc(Game.GetTime() + 2.5, "sceneend", "init.EndCameraScene")
end

function Effects.OnSuddenCameraChangeScene()
    if init.scene ~= nil then
        print("Scene: camera " .. init.scene:GetSceneActualCamera())
    end
end

function init.EndCameraScene()
    Game.DeleteSceneController()
    init.scene = nil
    print("Scene: ended, view 0 shows " .. Game.GetCam(0))
end

-- The menu page's video: the sample movie looping in a 128 x 72 picture.
local function menuVideo()
    if Scorer.NewItem(0, "MenuVideo", "Video", 1) == nil then
        return
    end
    Scorer.Set(0, "MenuVideo", "Unit", 1)
    Scorer.Set(0, "MenuVideo", "ScaleX", 128)
    Scorer.Set(0, "MenuVideo", "ScaleY", 72)
    Scorer.Set(0, "MenuVideo", "X", 560)
    Scorer.Set(0, "MenuVideo", "Y", 60)
    Scorer.Set(0, "MenuVideo", "PlayLoop", "Video/Legal.bik")
end

-- The preloaded global light pool: counted, one ramp begun and ended at
-- once (the menu keeps its full light), and counted again by the crypt.
local function menuLight()
    local key = "EFFECT_GLOBALLIGHT"
    print(string.format("FX: pool %s has %d waiting", key, FX.PoolEffect(key) or -1))
    if FX.BeginEffect(key, "MenuLight") then
        FX.SetEffect(key, "MenuLight", "ValueRamp 1,1,0.5")
        FX.EndEffect(key, "MenuLight")
    end
end

-- The menu's start, before the shared scene is built: its background, its
-- loading picture, its music, and the crypt after a few seconds.
function Level.main()
    Game.SetLoadingScreen("2D/Loading/Levels/Menu.dds")
    -- and its music, the relax theme
    Game.MusicPlayer("Music/Relax01.ogg")
    Game.AddScheduledFunc(Game.GetTime() + 10.5, "nextlevel", "init.LoadSecondLevel")
    menuLight()
end

-- The first room's ledge, laid out before the machinery.
function Level.BuildScene()
    buildLedge()
end

-- The first room's scenes one after the other, each with view 0 to itself:
-- the camera scene (from 0.05 s to 2.55 s), the view forced onto the chest
-- as it bursts (2.6 s to 3.6 s), Kestrel's walk into the gate at 3.7 s,
-- where GateCam takes the view and the sky blends to its preset, his walk on
-- past the gem at 6.8 s into the duel camera, which orbits to keep the
-- guard in view, and at 10.5 s the crypt.
function Level.SceneBuilt()
    local now = Game.GetTime()
    Game.AddScheduledFunc(now + 3.7, "gate", "init.WalkToGate")
    Game.AddScheduledFunc(now + 6.8, "walk", "init.WalkOn")
    buildCameraSetups()
end

function Level.SceneReady()
    startPresets()
    -- After the first frame, so a start-up console line can keep the view
    -- with the player (init.noCameraScene).
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "scene", "init.StartCameraScene")
    menuVideo()
    Game.PreloadLibrary("Scripts/MenuBook.lua", "MenuBook", true)
end

-- The torches' properties dialog through the Editor library: an edit text,
-- a check box and a button row, its values set and read by kind (empty
-- without an editor host; the host's in tool mode), then cut back to the
-- name. The grass painter takes the meadow's grass.
local function torchDialog()
    local dialog = Editor.CreatePropertiesDialog("Torch", 40, 60)
    dialog.OnShow = "init.TorchDialogShown"
    local name = dialog:CreateEditTextProperty("Name", "Torch01")
    name.OnChange = "init.TorchNameChanged"
    dialog:CreateBoolProperty("Lit", true)
    local actions = dialog:CreateButtonContainer("Actions")
    actions:AddButton("Light", "Light it")
    dialog:CreateButton("Close", "init.CloseTorchDialog")
    dialog:SetPropertyValue("Name", "STRING", "Torch02")
    print(string.format("Editor: dialog Torch rows Name %s, Lit %s, Actions %s, button Close %s",
        tostring(dialog:ExistProperty("Name")), tostring(dialog:ExistProperty("Lit")),
        tostring(dialog:ExistProperty("Actions")), tostring(dialog:ExistProperty("Close"))))
    print(string.format("Editor: dialog Torch values Name '%s', Lit %s, Name as INT %s",
        tostring(dialog:GetPropertyValue("Name", "STRING")), tostring(dialog:GetPropertyValue("Lit", "BOOL")),
        tostring(dialog:GetPropertyValue("Name", "INT"))))
    dialog:DeleteControlsFromIndexed(2)
    print(string.format("Editor: dialog Torch cut to Name %s, Lit %s, Actions %s",
        tostring(dialog:ExistProperty("Name")), tostring(dialog:ExistProperty("Lit")),
        tostring(dialog:ExistProperty("Actions"))))
    init.torchDialog = dialog
    local grass = Editor.GetGrassBuilder()
    grass.materialPreset = "bmp/mtl/Grass.mtl#Meadow"
    print("Editor: grass preset " .. grass.materialPreset)
    print("Editor: printable " .. Editor.GetPrintableString('the "Torch" lit'))
    local first, last = Editor.GetM3DFrames("Models/Cameras/CameraRig/Scene.M3D")
    print(string.format("Editor: CameraRig scene frames %s to %s", tostring(first), tostring(last)))
end

-- The animation tester on the strider: its event descriptions, its action
-- filters cleared to "All" and reloaded, a track type of the track timing
-- manager, and record mode switched on and off again.
local function animTester()
    local strider = Game.GetEntity("Strider")
    if strider == nil then
        return
    end
    Editor.SetAnimTesterObject(strider)
    EditorEventTypes.Build()
    Editor.ClearActionFilter()
    Editor.ReloadActionsOfFilter(Editor.GetActionsFilter())
    local tracks = EditorEventTypes.BuildTracks()
    local first, second = tracks:GetTrackCallbacks("Invulnerable")
    print("Editor: tester track Invulnerable calls " .. tostring(first) .. " and " .. tostring(second))
    Editor.SetRecordModeForAnmTest(true)
    local on = Editor.IsTesterInRecordMode()
    Editor.SetRecordModeForAnmTest(false)
    print(string.format("Editor: tester record mode %s then %s", tostring(on), tostring(Editor.IsTesterInRecordMode())))
    print("Editor: tester action filter " .. Editor.GetActionsFilter())
end

function init.TorchDialogShown()
    print("Editor: dialog Torch shown")
end

function init.TorchNameChanged(control)
    print("Editor: dialog Torch name changed to '" .. tostring(control.Value) .. "'")
end

function init.CloseTorchDialog()
    init.torchDialog:Close()
end

-- Two torches as editor helpers once the editor's scripts are in: the first
-- gets a radius, is selected and placed on a dummy of the map, which makes
-- the first entry of the undo history. The helpers outlive a level reload,
-- so a second start finds them instead of making two more.
function Level.Ready()
    local helpers = Game.GetEditorHelperManager()
    local first = helpers:GetHelperByName("Torch01") or helpers:CreateHelper("Torch01", "Torch")
    local second = helpers:GetHelperByName("Torch02") or helpers:CreateHelper("Torch02", "Torch")
    second.OnSelect = "init.TorchSelected"
    first.OnSelect = "init.TorchSelected"
    for _, torch in ipairs({first, second}) do
        torch.OnDrawHelper = "EditorViewport.OnDrawHelper"
        torch.OnLink = "EditorViewport.OnLink"
    end
    -- A box helper: an AI seed keeps its place while its box is edited.
    local seed = helpers:GetHelperByName("Seed01") or helpers:CreateHelper("Seed01", "AISeed")
    seed.bHasBox = true
    first:SetData(0, ESD_FLOAT or 3, "Radius").Data = 250
    -- The first torch's light is the chest's: the host edits its colour, and
    -- its notes go through the list's add function.
    first:SetData(1, ESD_COLOR or 8, "Colour")
    first.OnChange = "init.TorchChanged"
    first:SetData(2, ESD_EDIT_LIST or 9, "Notes").OnAddElement = "init.TorchNoteAdded"
    helpers:SetHelperSelected(first)
    Game.StartDummySearch("Sector2")
    local _, at = Game.NextDummySearch()
    first.Pos = at
    local old = first.OldPos
    print(string.format("Editor: %d helpers, selected %s, OldPos (%g, %g, %g)", helpers:NumHelpers(),
        helpers.oHelperSelected.Text, old.x, old.y, old.z))
    torchDialog()
    animTester()
end

function init.TorchSelected(helper)
    print("Editor: " .. helper.Text .. " selected")
end

function init.TorchChanged(helper)
    local colour = helper:GetData("Colour")
    if colour == nil then
        return
    end
    local c = colour.Data
    -- The chest breaks a few seconds into the level; its light goes with it.
    local chest = Game.GetEntity("Chest")
    local now = nil
    if chest ~= nil then
        chest.LightColor00 = V3D(c.x, c.y, c.z)
        now = chest.LightColor00
    end
    if now == nil then
        print(string.format("Editor: %s colour (%g, %g, %g), no chest light", helper.Text, c.x, c.y, c.z))
        return
    end
    print(string.format("Editor: %s light colour (%g, %g, %g)", helper.Text, now.x, now.y, now.z))
end

-- A note joins the list unless the function refuses it.
function init.TorchNoteAdded(helper, text)
    print(string.format("Editor: %s note '%s' %s", helper.Text, text, text == "refused" and "refused" or "added"))
    return text == "refused" and 0 or 1
end

function Level.KestrelArrives(kestrel)
    -- The environment's wind sways the first room's grass.
    Game.Set("VegetationNoWind", 1)
    print("Menu: the wind sways the grass")
end
