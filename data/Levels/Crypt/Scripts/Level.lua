-- The crypt's timeline: loaded by the level start module (Scripts/init.lua)
-- when the crypt starts. Kestrel arrives as the player and walks the
-- recorded input through the halls, with the crypt's enemies, friends,
-- creatures, lines, lift and views; each scene's script lies in Scenes/,
-- named after it. Their functions join the start module's table (init), by
-- whose names the scheduled calls and the console reach them; Level.<Name>
-- are the hooks the shared start-up calls.

local placeProp = init.PlaceProp

-- Holds the camera at eye, looking at the point at.
local function lookAt(cam, eye, at, fov, far, a, b)
    local dx, dy, dz = at.x - eye.x, at.y - eye.y, at.z - eye.z
    local yaw = math.deg(math.atan2(dx, dz))
    local pitch = math.deg(math.atan2(-dy, math.sqrt(dx * dx + dz * dz)))
    cam:ForceCameraParams(eye.x, eye.y, eye.z, pitch, yaw, 0, fov, far, a, b)
end

-- Where a person plays, a scene that wants Kestrel at its place waits there
-- for him: a trigger box (its middle and half sizes) whose first entry by
-- player 0 starts the scene.
local function sceneArea(name, middle, half, start)
    local area = Game.CreateEntity(name, "Trigger", middle)
    if area == nil then
        print("Scene: no area for " .. name)
        return
    end
    area.Boxes = string.format("%.0f,%.0f,%.0f#0,0,0#%.0f,%.0f,%.0f", middle.x, middle.y, middle.z, half.x, half.y,
                               half.z)
    area.OnEnter = "init.SceneAreaEntered"
    init.sceneAreas = init.sceneAreas or {}
    init.sceneAreas[name] = start
    print(string.format("Scene: %s waits for Kestrel at (%.0f, %.0f, %.0f)", name, middle.x, middle.y, middle.z))
end

function init.SceneAreaEntered(trigger, slot, extra)
    local start = init.sceneAreas ~= nil and init.sceneAreas[trigger] or nil
    if slot ~= 0 or start == nil then
        return
    end
    init.sceneAreas[trigger] = nil
    print("Scene: Kestrel reaches " .. trigger)
    start()
end

-- The scenes' scripts lie beside this one in Scenes/, one a scene, loaded
-- in their order through the game's file layer (loose or packed). What one
-- shares with those after it goes through CryptScenes.
CryptScenes = {}
CryptScenes.lookAt = lookAt
CryptScenes.placeProp = placeProp
CryptScenes.sceneArea = sceneArea
for _, scene in ipairs({
    "Kestrel", "LedgeAndRune", "Whip", "Nave", "Guard", "Lycanthrope", "Friends", "FirstPersonHall", "Creatures",
    "Props", "NodeViews", "Altar", "Aisle", "Walls", "Lift", "Chest", "Particles", "Lights", "Window", "LineEffects",
    "Weather", "Relic"
}) do
    Game.PreloadLibrary(Game.GetLevelPath() .. "/Scripts/Scenes/" .. scene .. ".lua", "CryptScenes", false)
end
local addHangEvents = CryptScenes.addHangEvents
local addStepEvents = CryptScenes.addStepEvents
local altarPoint = CryptScenes.altarPoint
local armKestrel = CryptScenes.armKestrel
local buildCryptLift = CryptScenes.buildCryptLift
local buildCryptLines = CryptScenes.buildCryptLines
local defineWeapons = CryptScenes.defineWeapons
local dummyAt = CryptScenes.dummyAt
local loadCreatureClass = CryptScenes.loadCreatureClass
local loadKestrelClass = CryptScenes.loadKestrelClass
local loadLycanClass = CryptScenes.loadLycanClass
local loadMirelaClass = CryptScenes.loadMirelaClass
local loadTarrinClass = CryptScenes.loadTarrinClass
local loadVillagerClass = CryptScenes.loadVillagerClass
local placeAreas = CryptScenes.placeAreas
local placeCreatures = CryptScenes.placeCreatures
local placeExitSign = CryptScenes.placeExitSign
local placeFlocks = CryptScenes.placeFlocks
local placeFriends = CryptScenes.placeFriends
local placeLycan = CryptScenes.placeLycan
local placeOssuaryProps = CryptScenes.placeOssuaryProps
local placeWindow = CryptScenes.placeWindow
local raiseNaveStatues = CryptScenes.raiseNaveStatues
local readyHands = CryptScenes.readyHands
local readyWhip = CryptScenes.readyWhip

-- The crypt's graph build measures the player's class before Kestrel arrives.
init.LoadKestrelClass = loadKestrelClass

-- The other walkers of the crypt's floor graph (its friends, the
-- lycanthrope and the rat), their classes made for the build to measure and
-- for the graph's reading to find.
function init.LoadCryptWalkers()
    loadVillagerClass()
    loadMirelaClass()
    loadTarrinClass()
    loadLycanClass()
    loadCreatureClass("Rat", { "Relax", "Run" }, false)
    return { "Villager", "Mirela", "Tarrin", "LycanthropeLesser", "Rat" }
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
        -- the scenes' trigger areas wait for him
        Game.SetTriggeredEntity(0, kestrel)
        -- his body comes round to the view, so a run goes where the view looks
        kestrel.oActCtrl.RotSpeed = 360
        -- The follow camera orbits level with the point it follows, his
        -- head: it looks ahead level, and from its 500 units behind him the
        -- view holds all of him, head to feet (from above, as the demo's
        -- views look, his feet fall under the frame's edge).
        local cam = Game.GetEntity("PlayerCam")
        if cam ~= nil then
            cam.CamAng = 0
        end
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
    local place = string.format("Player: Kestrel at (%.0f, %.0f, %.0f) %s", p.x, p.y, p.z, ctrl and ctrl.Action or "")
    -- Where a person plays, one standing still is told three times, then
    -- every three seconds, unless his view turns.
    local yawNow = math.floor(kestrel.ViewAng.y + 0.5) % 360
    local spot = string.format("%.0f %.0f %.0f %d", p.x, p.y, p.z, yawNow)
    local same = init.personPlays and spot == init.lastSpot
    init.samePlaces = same and (init.samePlaces or 0) + 1 or 0
    init.lastSpot = spot
    if not same or init.samePlaces < 3 or init.samePlaces % 6 == 0 then
        print(place)
    end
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

-- Where a person plays, the war game's table stands on the first hall's
-- south side: walking up to it lays the board there and the game takes the
-- keys (Kestrel stands still, his whip silent, the view looks down on the
-- board) until a side has won; walking out and back in plays again. It
-- stands east of the line Kestrel lands facing, so a first run straight
-- ahead keeps his keys.
local WAR_TABLE = { area = V3D(150, 100, -330), half = V3D(220, 300, 90), board = V3D(150, 0, -580) }

function init.CryptWarGameTable()
    local kestrel, cam = Game.GetEntity("Kestrel"), Game.GetEntity("PlayerCam")
    if kestrel == nil or MiniGames == nil or MiniGames.WarGame == nil or CryptWarGame.Running() then
        return
    end
    print("WarGame: Kestrel sits down at the board; its keys are the game's")
    kestrel.IgnoreUsrControl = 1
    init.warGameLycanHeld = false
    local lycan = nil
    for _, name in ipairs(AISpec.GetEnemyNameList("LycanthropeLesser") or {}) do
        lycan = name == "Lycan" and Game.GetEntity(name) or lycan
    end
    if lycan ~= nil and lycan.Life > 0 then
        init.warGameLycanHeld = pcall(function() lycan.oAI:ForceOrderNotToAttack(1) end)
    end
    if cam ~= nil then
        local at = WAR_TABLE.board
        -- held until the game ends
        lookAt(cam, V3D(at.x, at.y + 520, at.z + 420), at, 60, 36000, 0.4, 0.4)
    end
    MiniGames.WarGame("init.CryptWarGameDone", WAR_TABLE.board, true)
end

function init.CryptWarGameDone()
    local kestrel, cam = Game.GetEntity("Kestrel"), Game.GetEntity("PlayerCam")
    if kestrel ~= nil then
        kestrel.IgnoreUsrControl = 0
    end
    if cam ~= nil then
        cam:CancelForcedCameraParams()
    end
    local lycan = init.warGameLycanHeld and Game.GetEntity("Lycan") or nil
    if lycan ~= nil then
        pcall(function() lycan.oAI:ForceOrderNotToAttack(0) end)
    end
    print("WarGame: Kestrel leaves the board")
    -- the table waits for him again
    init.sceneAreas.WarGameTable = init.CryptWarGameTable
end

-- The mission page of the in-game menu (Backspace).
Level.mission = {
    "The crypt under the chapel:",
    "- face the lycanthrope in the nave: J swings the whip",
    "- walk into the aisle and on to the altar",
    "- open the chest by the tomb: walk up to it",
    "- play the war game at its board on the first hall's south side:",
    "  1 to 4 move the cursor, J chooses or sends, L ends the move",
}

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

-- In the crypt Kestrel is the player, standing at the level's start.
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
        -- the demo's walk is at the altar by then; a person gets there himself
        if init.personPlays then
            sceneArea("AltarScene", altarPoint(), V3D(300, 300, 300), init.CryptAltarScene)
            sceneArea("WarGameTable", WAR_TABLE.area, WAR_TABLE.half, init.CryptWarGameTable)
        else
            Game.AddScheduledFunc(Game.GetTime() + 12, "cryptaltarscene", "init.CryptAltarScene")
        end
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
    init.CryptTorchHelpers()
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
