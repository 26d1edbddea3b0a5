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
