-- The crypt's lights and the soul that leaves the chest.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local dummyAt, lookAt = CryptScenes.dummyAt, CryptScenes.lookAt

-- The crypt's lights and souls: each torch flickers with a warm light, the
-- eye of the first nave statue casts a beam across the nave, a crystal spins
-- over the altar, Kestrel trails a phantom image as he moves and, 2 s after
-- the start, a soul flies from the chest to him.
local TORCH_LIGHT_KEY, BEAM_KEY = "EFFECT_LIGHT\183Torch", "EFFECT_LIGHTBEAM\183Statue"
local CRYSTAL_KEY, SOUL_KEY = "EFFECT_MODEL\183Crystal", "EFFECT_SOULSUCKER\183Soul"
local PHANTOM_KEY = "EFFECT_PHANTOM_TRAIL"

-- The torch lights' radius and colour (0 to 255), as lit and as edited.
local TORCH_RADIUS, TORCH_COLOUR = 600, V3D(255, 153, 61.2)

-- The flames are the particle effects of the same names (Particles.lua).
local TORCH_FLAME_KEY = "EFFECT_PARTICLES\183Torch"

local function torchRamp(radius, c)
    return string.format("ValueRamp 1 0,[%f,1.2,0,(%f,%f,%f)]", radius, c.x / 255, c.y / 255, c.z / 255)
end

-- Torch i's flickering light above its dummy; false when it cannot be lit.
local function lightTorch(i, radius, colour)
    local at = dummyAt(string.format("DM_Torch%d", i))
    local name = "CryptTorchLight" .. i
    if at == nil or not FX.BeginEffect(TORCH_LIGHT_KEY, name) then
        return false
    end
    FX.SetEffect(TORCH_LIGHT_KEY, name, string.format("Translation (%f,%f,%f)", at.x, at.y + 40, at.z))
    FX.SetEffect(TORCH_LIGHT_KEY, name, torchRamp(radius, colour))
    FX.SetEffect(TORCH_LIGHT_KEY, name, "RandomInt 0.7,1.0,0.08")
    return true
end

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
        if lightTorch(i, TORCH_RADIUS, TORCH_COLOUR) then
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

-- In tool mode each torch is an editor helper of the crypt, standing at its
-- dummy: "Lit" puts its flame and light out or lights them again, and
-- "Radius" and "Colour" (0 to 255) are its light's; a change made in the
-- editor shows at once. Helpers outlive a level load: those of the level
-- before (the menu's torches, whose change functions are that level's) go,
-- and a crypt reload finds its own again.
function init.CryptTorchHelpers()
    if tonumber(Game.Get("ToolMode")) ~= 1 then
        return
    end
    local helpers = Game.GetEditorHelperManager()
    init.cryptHelpers = {}
    local made = 0
    for i = 1, 3 do
        local name = "CryptTorch" .. i
        local at = dummyAt(string.format("DM_Torch%d", i))
        if at ~= nil then
            local torch = helpers:GetHelperByName(name) or helpers:CreateHelper(name, "Torch")
            init.cryptHelpers[name] = i
            torch.Pos = V3D(at.x, at.y + 40, at.z)
            torch.OnDrawHelper = "EditorViewport.OnDrawHelper"
            torch:SetData(0, ESD_BOOLEAN or 1, "Lit").Data = true
            torch:SetData(1, ESD_FLOAT or 3, "Radius").Data = TORCH_RADIUS
            torch:SetData(2, ESD_COLOR or 8, "Colour").Data = V3D(TORCH_COLOUR.x, TORCH_COLOUR.y, TORCH_COLOUR.z)
            torch.OnChange = "init.CryptTorchChanged"
            made = made + 1
        end
    end
    helpers:ProcessHelpers("init.CryptForgetOtherHelper")
    -- standing them at their dummies is no edit to undo
    if Editor ~= nil and Editor.ResetClipBoard ~= nil then
        Editor.ResetClipBoard()
    end
    print(string.format("Editor: the crypt's %d torch helpers", made))
end

function init.CryptForgetOtherHelper(helper)
    if init.cryptHelpers[helper.Text] == nil then
        helper.bToBeDeleteOnlyHelper = true
    end
end

function init.CryptTorchChanged(helper)
    local i = init.cryptHelpers ~= nil and init.cryptHelpers[helper.Text] or nil
    local lit, radius, colour = helper:GetData("Lit"), helper:GetData("Radius"), helper:GetData("Colour")
    if i == nil or lit == nil or radius == nil or colour == nil then
        return
    end
    local flame, light = helper.Text, "CryptTorchLight" .. i
    local c = colour.Data
    if lit.Data ~= true and lit.Data ~= 1 then
        FX.EndEffect(TORCH_FLAME_KEY, flame)
        FX.EndEffect(TORCH_LIGHT_KEY, light)
        print(string.format("Editor: %s put out", helper.Text))
        return
    end
    if not FX.IsEffectID(flame) and FX.BeginEffect(TORCH_FLAME_KEY, flame) then
        FX.SetEffect(TORCH_FLAME_KEY, flame, string.format("MatrixFromDummy DM_Torch%d", i))
    end
    if FX.IsEffectID(light) then
        FX.SetEffect(TORCH_LIGHT_KEY, light, torchRamp(radius.Data, c))
    else
        lightTorch(i, radius.Data, c)
    end
    print(string.format("Editor: %s lit, light radius %g colour (%g, %g, %g)", helper.Text, radius.Data, c.x, c.y,
                        c.z))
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
