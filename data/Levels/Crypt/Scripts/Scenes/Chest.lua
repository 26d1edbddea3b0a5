-- The chest: the eye drawn to it, its burst, glow, dissolve and torch.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local sceneArea = CryptScenes.sceneArea

-- The chest's place in the chapel, by the tomb, where a person's Kestrel
-- can walk up to it (the shared build leaves it below the crypt's floor,
-- where the demo's burst is only seen through its effects).
local CHEST_PLACE = V3D(2100, 60, -150)

-- A second before it bursts the chest draws the eye: its model's "Focus"
-- effect keeps it (and what lies within 120 of it) sharp while the rest
-- blurs, until the air settles.
function init.CryptFocusOnChest()
    local chest = Game.GetEntity("Chest")
    -- The README view keeps the chest whole, so there is no burst to focus on.
    if chest == nil or ReadmeView then
        return
    end
    chest:FXFocusActive(1)
    local p = chest.Pos
    local point = V3D(p.x, p.y, p.z)
    point.w = 120
    Game.Set("RT_FocusPoint", point)
    Game.Set("RT_FocusValue", 0.7)
    print("Crypt: focus on the chest")
end

function init.CryptAberrationEnds()
    Game.Set("RT_AberrationValue", 0)
    Game.Set("RT_FocusValue", 0)
    local chest = Game.GetEntity("Chest")
    if chest ~= nil then
        chest:FXFocusActive(0)
    end
    print("Crypt: aberration settled")
end

-- In the crypt the chest's torch is lit when the view comes near it; the
-- torch drives the glow of the chest's model ("Glow_A").
function init.ChestGlowWhenNear()
    local chest = Game.GetEntity("Chest")
    local eye = Game.GetActiveCamPos()
    if chest == nil or eye == nil then
        return
    end
    local p = chest.Pos
    local d = math.sqrt((p.x - eye.x) ^ 2 + (p.y - eye.y) ^ 2 + (p.z - eye.z) ^ 2)
    if d > 700 then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "chestglow", "init.ChestGlowWhenNear")
        return
    end
    chest.LightiFX00 = 1
    print(string.format("Crypt: the chest glows, the view %.0f away", d))
    -- Later than the README picture's frame, which shows the chest whole.
    Game.AddScheduledFunc(Game.GetTime() + 5, "chestdissolve", "init.ChestDissolves")
    Game.AddScheduledFunc(Game.GetTime() + 1, "chestlight", "init.ChestLightReport")
    Game.AddScheduledFunc(Game.GetTime() + 1.1, "chestlight2", "init.ChestLightReport")
end

-- The chest dissolves and comes back: a model effect of the effect system
-- ramps the chest model's "Disolve" from 0 to 0.9 and switches it off at its end.
local DISSOLVE_KEY = "EFFECT_MODELEFFECT\183Dissolve"

function init.ChestDissolves()
    if not FX.BeginEffect(DISSOLVE_KEY, "ChestDissolve", "2.5") then
        print("Crypt: the chest cannot dissolve")
        return
    end
    for _, command in ipairs({"EntityName Chest", "RenderEffect 2", "ValueRamp 2 0,0 1.5,0.9", "FadeIn"}) do
        FX.SetEffect(DISSOLVE_KEY, "ChestDissolve", command)
    end
    print("Crypt: the chest dissolves")
    Game.AddScheduledFunc(Game.GetTime() + 3, "chestwhole", "init.ChestWholeAgain")
end

function init.ChestWholeAgain()
    local live = FX.IsEffectID("ChestDissolve") and "still dissolving" or "whole again"
    print("Crypt: the chest is " .. live .. ", " .. FX.PoolEffect(DISSOLVE_KEY) .. " dissolve ready")
end

-- Where a person plays, the chest waits in the chapel for Kestrel: when he
-- comes within 150 of it the eye is drawn to it and a second later it bursts.
function Level.ChestOpens(chest)
    if tonumber(Game.Get("PlayInWindow")) ~= 1 then
        return false
    end
    chest.Pos = CHEST_PLACE
    sceneArea("ChestScene", CHEST_PLACE, V3D(150, 200, 150), init.CryptChestReached)
    return true
end

function init.CryptChestReached()
    init.CryptFocusOnChest()
    Game.AddScheduledFunc(Game.GetTime() + 1, "chest", "init.CrashChest")
end

function Level.ChestBuilt(chest)
    if tonumber(Game.Get("PlayInWindow")) ~= 1 then
        Game.AddScheduledFunc(Game.GetTime() + 2, "chestfocus", "init.CryptFocusOnChest")
    end
end

-- The crypt's air shimmers for a few seconds as the chest bursts open.
function Level.ChestCrashed(chest)
    Game.Set("RT_AberrationValue", 1)
    Game.AddScheduledFunc(Game.GetTime() + 3, "aberration", "init.CryptAberrationEnds")
    print("Crypt: aberration raised")
    -- The burst blurs outwards from the chest and dies away in 1.5 s
    -- (the screen effects carry the pulse from 0.6 down to 0).
    Game.Set("RadialBlurPivotEntity", "Chest")
    Game.Set("RadialBlurFactorBegin", 0.6)
    Game.Set("RadialBlurFactorEnd", 0)
    Game.Set("RadialBlurTime", 0)
    Game.Set("RadialBlurEndTime", 1.5)
    print("Crypt: the radial blur pulses from the chest")
end

-- The chest's torch waits for the view to come near.
function Level.ChestTorch(chest)
    FX.InitEffect(DISSOLVE_KEY, 1)
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "chestglow", "init.ChestGlowWhenNear")
end
