-- The aisle's window and the shot that breaks its glass.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local placeProp = CryptScenes.placeProp

-- The window standing across the aisle between its two pillars: its glass
-- is a breakable pane of the glass effect, built from the window's "Glass"
-- node. A shot goes through it 3 s after the level starts, Kestrel's bolts
-- break it further where they pass through it, and after 12 s the broken
-- pieces left near the impact are swept away.
local GLASS_KEY = "EFFECT_GLASS"
local WINDOW_SHOT_FROM, WINDOW_SHOT_TO = V3D(1250, 170, 30), V3D(1750, 170, 30)

local function placeWindow()
    local window = placeProp("Window", 1500, 0, 0)
    if window == nil then
        print("Glass: no window")
        return
    end
    window.Mesh = "Models/Props/Window/Window.M3D"
    -- The glass effect's four break sounds.
    for i = 1, 4 do
        Sound.LoadSound("Sounds/Props/cristal_broke" .. i .. ".wav")
    end
    FX.InitEffect(GLASS_KEY, 1)
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "windowglass", "init.CryptWindowGlass")
    Game.AddScheduledFunc(Game.GetTime() + 3, "windowshot", "init.CryptWindowShot")
    Game.AddScheduledFunc(Game.GetTime() + 12, "windowclean", "init.CryptWindowClean")
end

function init.CryptWindowGlass()
    if not FX.BeginEffect(GLASS_KEY, "CryptGlass", "FX/Glass/Glass.ps.xml") then
        print("Glass: the window's glass cannot be built")
        return
    end
    FX.SetEffect(GLASS_KEY, "CryptGlass", "BuildFromModelEntity Window#Glass")
    -- The pane stands in for the model's own glass from now on.
    local window = Game.GetEntity("Window")
    if window ~= nil then
        window.bShowNode_Glass = false
    end
    print("Glass: the window's pane is built")
end

-- A segment's break command, when the glass is up.
function init.BreakGlass(from, to)
    if not FX.IsEffectID("CryptGlass") then
        return false
    end
    FX.SetEffect(GLASS_KEY, "CryptGlass", string.format("TryToBreak_Proyectile (%f,%f,%f),(%f,%f,%f)",
                                                         from.x, from.y, from.z, to.x, to.y, to.z))
    return true
end

function init.CryptWindowShot()
    local from, to = WINDOW_SHOT_FROM, WINDOW_SHOT_TO
    if init.BreakGlass(from, to) then
        local k = (1500 - from.x) / (to.x - from.x)
        print(string.format("Glass: Window shot at (%.0f, %.0f, %.0f)", 1500, from.y + k * (to.y - from.y),
                            from.z + k * (to.z - from.z)))
    end
end

function init.CryptWindowClean()
    if FX.IsEffectID("CryptGlass") then
        FX.SetEffect(GLASS_KEY, "CryptGlass", "Explode_Clean (1500,170,30),300")
        print("Glass: the broken pieces by the impact are swept away")
    end
end

-- shared with the scenes after this one
CryptScenes.placeWindow = placeWindow
