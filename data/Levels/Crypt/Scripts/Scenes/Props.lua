-- The crypt's air and props: fog and rays, the swaying vegetation, the
-- ossuary's props and the exit's sign.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local dummyAt, placeProp = CryptScenes.dummyAt, CryptScenes.placeProp

-- The crypt's air: a light fog over the ossuary and rays from the cloister's
-- sky light. The fog begins 500 out and is whole 2000 further on.
function init.CryptPostEffects()
    Game.Set("RT_VFogValue", 0.35)
    Game.Set("RT_VFogDistance", 500)
    Game.Set("RT_VFogRange", 2000)
    Game.Set("RT_VFogColor", V3D(0.1, 0.11, 0.16))
    -- Faint, so the night sky behind them stays dark.
    Game.Set("RT_GodRaysValue", 0.25)
    -- The low moon's rays come from just above the view wherever it turns,
    -- as the halls' cameras rarely face the cloister.
    Game.Set("RT_GodRaysFixAngle", 0.35)
    -- Moving models blur along their motion.
    Game.Set("RT_PixelMotionBlur", 1)
    print("Crypt: fog and rays set")
    -- A gentle depth of field: the halls around Kestrel stay sharp, only the
    -- far ends of the long halls soften, and never all the way.
    Game.Set("RT_DOFValue", 0.1)
    Game.Set("RT_DOFNearDist", 40)
    Game.Set("RT_DOFNearRange", 40)
    Game.Set("RT_DOFFarDist", 1500)
    Game.Set("RT_DOFFarRange", 2500)
    print("Crypt: a gentle depth of field, sharp from 40 to 1500")
end

-- The crypt's vegetation: the environment's wind sways the nave's grass and
-- the leaves of the tree standing in the cloister.
function init.CryptVegetation()
    Game.Set("VegetationNoWind", 1)
    local tree = placeProp("CloisterTree", 4100, 0, -150)
    tree.Mesh = "Models/Props/Tree/Tree.M3D"
    print("Crypt: the wind sways the nave's grass and the cloister's tree")
end

-- The ossuary's props, placed by the script rather than built into the map
-- (its collision stays as it is): a cobweb in the south-east corner, a flame
-- burning by the west wall and a phantom figure standing in the hall.
local function placeOssuaryProps()
    for _, p in ipairs({ { "OssuaryCobweb", "Cobweb", 3895, 170, -795 }, { "OssuaryFlame", "Flame", 3160, 40, -600 },
                         { "OssuaryPhantom", "Phantom", 3500, 0, -400 } }) do
        local prop = placeProp(p[1], p[3], p[4], p[5])
        prop.Mesh = "Models/Props/" .. p[2] .. "/" .. p[2] .. ".M3D"
    end
    print("Crypt: a cobweb, a flame and a phantom in the ossuary")
end

-- The exit's hanging sign: its board hangs on a spring node effect and
-- swings under its weight and in the wind.
local function placeExitSign()
    local at = dummyAt("DM_Exit")
    if at == nil then
        print("Crypt: no exit for the sign")
        return
    end
    local sign = placeProp("ExitSign", at.x, at.y, at.z)
    sign.Mesh = "Models/Props/Sign.m3d"
    print("Crypt: a sign hangs at the exit")
end

-- shared with the scenes after this one
CryptScenes.placeExitSign = placeExitSign
CryptScenes.placeOssuaryProps = placeOssuaryProps
