-- The goblins' grenades in the arena: 20 s into a goblin fight every loose
-- grenade is hidden at once, as a cut-scene would hide them; the "Goblin"
-- module's "HideGrenadeFX" hook logs each listed one. So that one is listed
-- whatever the goblins threw, the arena lists a grenade of its own just
-- before (the goblins never see it, so the fight runs as before). Loaded with
-- the goblins.
local HIDE_AFTER = 20
local ASIDE = 400

local function layGrenade()
    local at = init.ArenaDummyAt("DM_Fighter01")
    if at == nil then
        return
    end
    local grenade = Game.CreateEntity("ArenaGrenade", "GoblinGrenade", V3D(at.x + ASIDE, at.y + 20, at.z))
    if grenade ~= nil then
        AISpec.AddGrenade(grenade)
        print(string.format("Arena: a grenade rolls in at (%.0f, %.0f, %.0f)", at.x + ASIDE, at.y + 20, at.z))
    end
end

function init.ArenaHideGrenades()
    if init.arena.over then
        return
    end
    layGrenade()
    AISpec.HideGrenades()
    print("Arena: grenades hidden")
end

function ArenaGrenades.main()
    Game.AddScheduledFunc(Game.GetTime() + HIDE_AFTER, "arenagrenades", "init.ArenaHideGrenades")
end
