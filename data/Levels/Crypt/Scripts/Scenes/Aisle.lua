-- The aisle: the eye's adaptation as the view turns, and the README's view.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local lookAt, placeProp = CryptScenes.lookAt, CryptScenes.placeProp

-- The eye's adaptation, asked for by a start-up console line (AisleTurn =
-- true; AisleTurn = "wall" stays): the view faces the dark aisle's wall, then
-- a second later turns down the row to the cloister, and half a second after
-- that says it has settled. The HUD layers are hidden.
local function aisleLook(at)
    local cam = Game.GetEntity("PlayerCam")
    if cam == nil then
        return
    end
    local eye = V3D(1500, 180, 0)
    lookAt(cam, eye, at, 60, 1000, 0, 0)
end

function init.ForceAisleView()
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    aisleLook(V3D(1500, 150, 1000))
    print("Camera: the aisle's wall")
    if AisleTurn ~= "wall" then
        Game.AddScheduledFunc(Game.GetTime() + 1, "aisleturn", "init.TurnToCloister")
    end
    Game.AddScheduledFunc(Game.GetTime() + 1.5, "aislesettled", "init.AisleViewSettled")
end

function init.TurnToCloister()
    aisleLook(V3D(4500, 250, 0))
    print("Camera: turned to the cloister")
end

function init.AisleViewSettled()
    print("Camera: the aisle view settles")
end

-- The README's picture (scripts/make_screenshot.sh asks for it with a
-- start-up console line, ReadmeView = true): from the aisle into the chapel,
-- where the tomb's spot light, hung past its east end, draws its shaft in the
-- dusty air and throws the tomb's and the chest's shadows across the floor,
-- the chest taking its own shadows too. On the left a pillar hides a second
-- chest, standing for the level's antagonist, whose red halo shows through
-- the stone; the moon's rays come down over the walls. The HUD layers, whose
-- items other runs check, are hidden, and the chest is set there and stays
-- whole.
ReadmeEye = ReadmeEye or V3D(1650, 260, 300)
ReadmeAt = ReadmeAt or V3D(2450, 50, 0)
ReadmePillar = ReadmePillar or V3D(2190, 0, 330)
function init.ReadmeView()
    local cam, chest = Game.GetEntity("PlayerCam"), Game.GetEntity("Chest")
    if cam == nil then
        return
    end
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    if chest ~= nil then
        chest.Pos = V3D(2100, 60, -150)
    end
    -- Kestrel, his recording stopped, drops in before the chest and stands.
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel ~= nil then
        Game.Set("InputFileStatus", 0)
        local k = ReadmeKestrel or V3D(1980, 0, 60)
        kestrel.Pos = V3D(k.x, k.y + kestrel.FloorDist + 40, k.z)
    end
    local eye, at, p = ReadmeEye, ReadmeAt, ReadmePillar
    local pillar = placeProp("ReadmePillar", p.x, 0, p.z)
    if pillar ~= nil then
        pillar.Mesh = "Models/Props/Pillar/Pillar.M3D"
    end
    -- The hidden chest stands a little beyond the pillar, seen from the eye.
    local px, pz = p.x - eye.x, p.z - eye.z
    local k = 130 / math.sqrt(px * px + pz * pz)
    local hidden = placeProp("Antagonist", p.x + px * k, 0, p.z + pz * k)
    if hidden ~= nil then
        hidden.Mesh = "Models/Props/Chest/Chest.M3D"
        -- The level's antagonist gets its halo from the ghost's heal.
        Game.Set("GhostHealHack", 1)
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "halos", "!GhostHealDrawHalos", 0)
    end
    Game.Set("R_LightSelfShadow", 1)
    -- The halo's mask is drawn without depth: the default mode clears the
    -- scene's depth and stencil, and the moon's rays find the sky by the
    -- stencil the scene left.
    Game.Set("RT_SilhouetteUseZ", 0)
    lookAt(cam, eye, at, ReadmeFov or 62, 1000, 0, 0)
    -- Thinner air than the halls' usual, a brighter shaft, and the depth of
    -- field softening only the halls past the chapel.
    Game.Set("RT_VFogValue", ReadmeFog or 0.08)
    Game.Set("RT_VolumetricMult", ReadmeShaft or 4)
    Game.Set("RT_GodRaysValue", ReadmeRays or 0.3)
    Game.Set("RT_GodRaysFixAngle", ReadmeRaysAngle or 0.3)
    Game.Set("RT_DOFValue", 0.25)
    Game.Set("RT_DOFFarDist", 1100)
    Game.Set("RT_DOFFarRange", 1200)
    print("Camera: README view")
end
