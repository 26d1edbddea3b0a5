-- The altar: its particle systems up close and its lighting.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local lookAt = CryptScenes.lookAt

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

-- shared with the scenes after this one
CryptScenes.altarPoint = altarPoint
