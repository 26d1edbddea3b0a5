-- The line and body effects: the ray, the lever, the blood puzzle, the
-- puddle, the wings, the thread and the inertia.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local altarPoint = CryptScenes.altarPoint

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
