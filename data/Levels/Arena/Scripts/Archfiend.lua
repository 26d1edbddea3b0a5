-- The archfiend's arena module: "Place" sets the archfiend ("Archfiend01",
-- behaviour "Archfiend") at the far end of the fighters' ground, and every
-- VOLLEY_EVERY seconds its "SphereAttack" sends a volley of swamp spheres
-- (behaviour "SwampThing", class "SwampThing") at Kestrel. A sphere touching
-- him reaches the hook module "Archfiend", which logs the call (once a
-- second per sphere: a touch lasts several steps).
local NAME = "Archfiend01"
local VOLLEY_EVERY = 8
local FIRST_VOLLEY = 2
local logged = {}

-- The spheres fly as the floating heads do.
Game.PreloadLibrary("Levels/Arena/Scripts/FloatingHeads.lua", "ArenaFloatingHeads", true)
init.ArenaBuildFlyer("SwampThing")
AISpec.SetBehavParamValue("Archfiend", "SphereLife", 12, 0, 1000)
AISpec.SetBehavParamValue("Archfiend", "MaxSpheres", 4, 0, 1000)
-- It rains nothing here; its magic is checked now and then.
AISpec.SetBehavParamValue("Archfiend", "MaxRainBalls", 0, 0, 1000)
AISpec.SetBehavParamValue("Archfiend", "MagicCheckFrequency", 2, 0, 1000)
AISpec.CreateAIBehavSpec("Archfiend")
AISpec.CreateAIBehavSpec("SwampThing")

Archfiend = Archfiend or {}
-- The arena has no boss cameras: the boss's camera calls change nothing here.
MapInit = MapInit or {}
for _, fn in ipairs({ "OnSpecialAttackCam", "OnFlyingSpheresCam", "OnMeleeCam" }) do
    MapInit[fn] = MapInit[fn] or function() end
end

function Archfiend.ResolvePlayerSphereDamage(boss, sphere)
    local name = init.ArenaText(sphere)
    local now = Game.GetTime()
    if logged[name] ~= nil and now - logged[name] < 1 then
        return
    end
    logged[name] = now
    init.ArenaRecordCall("Archfiend", "ResolvePlayerSphereDamage", boss, sphere)
end

function init.ArenaArchfiendVolley()
    local e = Game.GetEntity(NAME)
    if init.arena.over or e == nil or e.Life <= 0 or e.oAI == nil then
        return
    end
    local ai = e.oAI
    local ok, err = pcall(function() ai:SphereAttack() end)
    print(ok and ("Arena: " .. NAME .. " sends its spheres") or ("Arena: SphereAttack failed: " .. tostring(err)))
    Game.AddScheduledFunc(Game.GetTime() + VOLLEY_EVERY, "archfiendvolley", "init.ArenaArchfiendVolley")
end

function ArenaArchfiend.Place(at)
    local e = Game.CreateEntity(NAME, "WalkChar", V3D(at.x, at.y + 150, at.z - 800))
    e.ActCtrl = "Archfiend"
    e.VRadius = 90
    e.OnDamage = "init.ArenaHurt"
    e.OnDeath = "init.ArenaDied"
    e.EntityList = "Arena"
    -- Its AI stays off: it only sends the volleys the module asks for.
    if AISpec.CreateAI(NAME, 0, "Archfiend") == nil then
        print("Arena: " .. NAME .. " has no AI of its kind")
    end
    Game.AddScheduledFunc(Game.GetTime() + FIRST_VOLLEY, "archfiendvolley", "init.ArenaArchfiendVolley")
    return e
end

function ArenaArchfiend.main()
end
