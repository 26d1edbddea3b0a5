-- The crypt's weather and the altar's scene.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local altarPoint, lookAt, placeProp = CryptScenes.altarPoint, CryptScenes.lookAt, CryptScenes.placeProp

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
    -- the weather's check reads its frame from now on
    weather.dofScene = true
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
    -- asked for only once the altar scene has made it (in a window that
    -- waits for Kestrel at the altar)
    local scene = weather.dofScene and Game.GetEntity("DofScene") or nil
    local frame = scene ~= nil and scene.oActCtrl.AnimFrame or 0
    if scene == nil then
        weather.dofScene = false
    end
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
