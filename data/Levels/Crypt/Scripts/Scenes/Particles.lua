-- The crypt's particle, combat and whip effects and the grenade.
-- Loaded by the crypt's Level.lua, in its order of scenes.

-- The crypt's particle effects: three torch flames on the nave's torch
-- dummies, a dust puff by the altar that rises for 2 s and rests for 3 s, a
-- wisp that leaves the altar for Kestrel and sparks the altar throws towards
-- his whip arm.
local TORCH_KEY, DUST_KEY = "EFFECT_PARTICLES\183Torch", "EFFECT_PARTICLES\183Dust"
local WISP_KEY, SPARKS_KEY = "EFFECT_FOLLOWER\183Wisp", "EFFECT_ATTRACTOR\183AltarSparks"

function init.CryptParticles()
    FX.InitEffect(TORCH_KEY, 4, "FX/Fire/Fire.ps.xml,-1,0")
    FX.InitEffect(DUST_KEY, 1, "FX/Crypt/Dust.ps.xml")
    FX.InitEffect(WISP_KEY, 1, "FX/Wisp/Wisp.ps.xml")
    FX.InitEffect(SPARKS_KEY, 1, "FX/Crypt/AltarSparks.ps.xml")
    local torches = 0
    -- The README view is lit by the chapel's spot alone: the torches' light
    -- on its floor would wash out the tomb's shadow.
    for i = 1, ReadmeView and 0 or 3 do
        local name = "CryptTorch" .. i
        if FX.BeginEffect(TORCH_KEY, name) then
            FX.SetEffect(TORCH_KEY, name, string.format("MatrixFromDummy DM_Torch%d", i))
            torches = torches + 1
        end
    end
    print(string.format("FX: %d torches lit", torches))
    if FX.BeginEffect(DUST_KEY, "CryptDust") then
        FX.SetEffect(DUST_KEY, "CryptDust", "MatrixTranslation (2350,20,-50)")
        FX.SetEffect(DUST_KEY, "CryptDust", "Periodic 2,0,3,0")
        FX.SetEffect(DUST_KEY, "CryptDust", "PeriodicCallback init.DustOn#init.DustOff")
    end
    Game.StartDummySearch("DM_Altar")
    local _, altar = Game.NextDummySearch()
    altar = altar or V3D(2500, 0, 90)
    if FX.BeginEffect(WISP_KEY, "AltarWisp", "Kestrel") then
        FX.SetEffect(WISP_KEY, "AltarWisp", string.format("MatrixTranslation (%f,%f,%f)", altar.x, altar.y + 120, altar.z))
        FX.SetEffect(WISP_KEY, "AltarWisp", "Setup (100000,80,150,0)")
        FX.SetEffect(WISP_KEY, "AltarWisp", "SetMode Direct")
        FX.SetEffect(WISP_KEY, "AltarWisp", "OnArriveCallback init.WispArrived Kestrel")
    end
    if FX.BeginEffect(SPARKS_KEY, "AltarSparks") then
        FX.SetEffect(SPARKS_KEY, "AltarSparks", string.format("SrcMatrixTranslation (%f,%f,%f)", altar.x, altar.y + 100, altar.z))
        FX.SetEffect(SPARKS_KEY, "AltarSparks", "DstLinkToNode Kestrel#DC_Whip1")
    end
end

-- Each bolt that strikes leaves a mark in the crypt's decal system and
-- throws stone chips off where it struck; both read the world's last hit.
local IMPACT_KEY, DECALS_KEY = "EFFECT_IMPACT\183STONE", "EFFECT_DECALSYSTEM"

function init.CryptCombatEffects()
    if FX.BeginEffect(DECALS_KEY, "CryptDecals", "FX/Crypt/Decal.ps.xml") then
        print("FX: decal system CryptDecals ready")
    end
    -- Every surface's footsteps raise the same dust.
    for _, name in ipairs(Physics.GetSurfaceList() or {}) do
        local surface = Physics.GetSurface(name)
        if surface ~= nil then
            surface.FXFootStep = "StepDust"
        end
    end
    Game.AddScheduledFunc(Game.GetTime() + 1.5, "striderblood", "init.StriderBlood")
    Game.AddScheduledFunc(Game.GetTime() + 2.5, "striderembers", "init.StriderEmbers")
    Game.AddScheduledFunc(Game.GetTime() + 3, "naveimpact", "init.NaveWallImpact")
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "stepdust", "init.WatchStepDust")
end

-- The steps' dust comes from the step events, not the script: a puff taken
-- from its pool of four shows a step raised it.
local STEP_DUST_KEY, stepDustChecks = "EFFECT_IMPACT\183StepDust", 0

function init.WatchStepDust()
    local idle = FX.PoolEffect(STEP_DUST_KEY)
    if idle ~= nil and idle < 4 then
        print("FX: dust rises at a step")
        return
    end
    stepDustChecks = stepDustChecks + 1
    if stepDustChecks < 160 then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "stepdust", "init.WatchStepDust")
    end
end

-- Once Strider has fallen, embers rise from the volume of each of its parts.
function init.StriderEmbers()
    if FX.BeginEffect("EFFECT_RAGDOLL\183Embers", "StriderEmbers", "Strider,0.002") then
        print("FX: embers rise from Strider")
    end
end

-- Blood on Strider before it falls, at chest height, sprayed along the blow.
function init.StriderBlood()
    local strider = Game.GetEntity("Strider")
    if strider == nil then
        print("FX: no Strider to bleed")
        return
    end
    local p = strider.Pos
    local at = string.format("Strider,(%f,%f,%f)", p.x, p.y + 120, p.z)
    if FX.BeginEffect("EFFECT_BLOOD\183Red", "StriderBlood", at) then
        FX.SetEffect("EFFECT_BLOOD\183Red", "StriderBlood", "Direction (0,0,300)")
        print("FX: blood on Strider")
    else
        print("FX: Strider takes no blood")
    end
end

function init.BoltMarks(target)
    if FX.IsEffectID("CryptDecals") then
        FX.SetEffect(DECALS_KEY, "CryptDecals", "DoFLW")
    end
    if FX.BeginEffect(IMPACT_KEY, "", "DoFLW") then
        print("FX: stone chips where the bolt struck " .. target)
    end
end

-- A shot from the altar to the nave's wall: the tracer flies there and
-- chips are thrown off where the line meets the wall, along its normal.
function init.NaveWallImpact()
    Game.StartDummySearch("DM_Altar")
    local _, altar = Game.NextDummySearch()
    altar = altar or V3D(2500, 0, 90)
    local from = V3D(altar.x, altar.y + 100, altar.z)
    local point, normal = Game.TestLine(from, V3D(from.x, from.y, from.z - 5000), "", "", true)
    if point == nil then
        point, normal = V3D(from.x, from.y, from.z - 400), V3D(0, 0, 1)
    end
    local shot = string.format("(%f,%f,%f),(%f,%f,%f),3000,200", from.x, from.y, from.z, point.x, point.y, point.z)
    if FX.BeginEffect("EFFECT_BULLETTRACER", "", shot) then
        print("FX: tracer to the nave wall")
    end
    local hit = string.format("DoFixed (%f,%f,%f),(%f,%f,%f)", point.x, point.y, point.z, normal.x, normal.y, normal.z)
    if FX.BeginEffect(IMPACT_KEY, "", hit) then
        print("FX: stone chips on the nave wall")
    end
end

function init.DustOn(x, y, z, name, pool)
    print(string.format("FX: dust on at (%.0f, %.0f, %.0f)", x, y, z))
end

function init.DustOff(name, pool)
    print("FX: dust off")
end

function init.WispArrived(who)
    print("FX: wisp reached " .. tostring(who))
end

-- Kestrel's whip: the chain and its ribbon follow him from the start and
-- show only while a whip action runs. Two seconds in, a grenade is thrown
-- from beside him; its trail blinks and beeps faster as the fuse runs down
-- and goes with the grenade.
local GRENADE_KEY = "EFFECT_GRENADETRAIL"

function init.CryptWhipEffects()
    FX.InitEffect("EFFECT_EDGETRAIL\183Fist", 1, "FX/Crypt/FistEdge.ps.xml#(0,0,10)")
    local chain = FX.BeginEffect("EFFECT_WHIP", "KestrelChain", "Kestrel")
    local ribbon = FX.BeginEffect("EFFECT_SPLINETRAIL\183Whip", "KestrelWhipTrail", "Kestrel")
    print(string.format("FX: whip chain %s, whip trail %s", chain and "on Kestrel" or "refused",
                        ribbon and "on Kestrel" or "refused"))
end

function init.ThrowGrenade()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    Sound.LoadSound("Sounds/FX/GrenadeBeep.wav")
    local p = kestrel.Pos
    local grenade = Game.CreateEntity("Grenade1", "Missile", V3D(p.x, p.y + 120, p.z))
    grenade.CharColMode = 0
    grenade.TimeToExplode = 3
    grenade.bBounceOnHit = true
    grenade.OnExplode = "init.GrenadeExploded"
    grenade.Gravity = -600
    grenade.Vel = V3D(0, 400, -300)
    if FX.BeginEffect(GRENADE_KEY, "GrenadeTrail1") then
        FX.SetEffect(GRENADE_KEY, "GrenadeTrail1", "Do 0.02#Grenade1")
        print("FX: grenade trail on Grenade1")
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "grenadewatch", "init.GrenadeTrailWatch")
    end
end

function init.GrenadeExploded(grenade, x, y, z)
    print(string.format("FX: Grenade1 explodes at (%.0f, %.0f, %.0f)", x, y, z))
    init.GrenadeBlast(x, y, z)
    grenade:Del()
end

function init.GrenadeTrailWatch()
    if FX.IsEffectID("GrenadeTrail1") then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "grenadewatch", "init.GrenadeTrailWatch")
    else
        print("FX: grenade trail gone")
    end
end
