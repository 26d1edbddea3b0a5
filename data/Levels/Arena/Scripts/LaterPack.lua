-- The later content's pack in the arena: with the save variable "ArenaDLC"
-- at "1" the fight plays the later content (a level start clears
-- PlayingDLC, so it is set here, once the arena runs), which gives "Reaper"
-- its later AI. The later ghouls feed at two "hungerpoint" spots beside the
-- fighters' ground, and a fallen one leaves its remains ("ghouldlcdeath")
-- for the others and tells them.
local dummyAt = init.ArenaDummyAt

if Game.GetSaveVar("ArenaDLC") == "1" then
    Game.Set("PlayingDLC", 1)
    print("Arena: the later content plays")
end

local function placeSpot(name, type, action, at)
    local spot = AISpec.CreateSmartObject()
    spot.Name = name
    spot.RawType = type
    local point = spot:CreateSmartData()
    point.UsableBy = "GhoulDLC"
    point.PickAction = action
    point.Pos = at
    AISpec.ActivateSmartObject(name)
    print(string.format("Arena: %s %s at (%.0f, %.0f, %.0f) for GhoulDLC", type, name, at.x, at.y, at.z))
end

local function placeHungerPoints()
    local at = dummyAt("DM_Fighter02")
    if at == nil or AISpec.GetSmartObjectByName("ArenaHungerDLC01") ~= nil then
        return
    end
    placeSpot("ArenaHungerDLC01", "hungerpoint", "EatCorpse", V3D(at.x - 300, at.y + 60, at.z))
    placeSpot("ArenaHungerDLC02", "hungerpoint", "EatCorpse", V3D(at.x + 300, at.y + 60, at.z))
end

function init.ArenaGhoulDLCCorpse(name)
    local e = Game.GetEntity(name)
    if e == nil then
        return
    end
    local p = e.Pos
    placeSpot("ArenaCorpse_" .. name, "ghouldlcdeath", "EatCorpse", V3D(p.x + 150, p.y, p.z))
    local ai = e.oAI
    if ai ~= nil then
        pcall(function() ai:NotifyCorpseToGhouls() end)
    end
end

if ArenaFighters.KINDS.GhoulDLC ~= nil and Game.GetSaveVar("ArenaFight") ~= nil and
    string.find(Game.GetSaveVar("ArenaFight"), "GhoulDLC", 1, true) ~= nil then
    placeHungerPoints()
end

-- The later reapers fight in colour: they may attack whenever the team
-- manager asks.
function init.ArenaReaperColour()
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "Reaper" and e ~= nil and e.oAI ~= nil and Game.GetSaveVar("ArenaDLC") == "1" then
            e.oAI.iColor = 1
            print("Arena: " .. name .. " fights in colour " .. tostring(e.oAI.iColor))
        end
    end
end
Game.AddScheduledFunc(Game.GetTime() + 0.5, "arenareapercolour", "init.ArenaReaperColour")

function ArenaLaterPack.main()
end
