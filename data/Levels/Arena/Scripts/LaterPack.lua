-- The later content's pack in the arena: with the save variable "ArenaDLC"
-- at "1" the fight plays the later content (a level start clears
-- PlayingDLC, so it is set here, once the arena runs), which gives "Reaper"
-- its later AI. The later ghouls feed at two "hungerpoint" spots beside the
-- fighters' ground, and a fallen one leaves its remains ("ghouldlcdeath")
-- for the others and tells them.
local dummyAt = init.ArenaDummyAt

if Game.GetSaveVar("ArenaDLC") == "1" then
    Game.Set("PlayingDLC", true)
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

-- The arena's living reapers; with later = true only while the later content plays.
local function reapers(later)
    local names = {}
    if later and Game.GetSaveVar("ArenaDLC") ~= "1" then
        return names
    end
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "Reaper" and e ~= nil and e.Life > 0 and e.oAI ~= nil then
            names[#names + 1] = name
        end
    end
    return names
end

-- Kestrel keeps pressing the reapers, as a player would. The later ones
-- wait 4 s between their attack turns, and once the ghouls' meal is over he
-- steps in close to them now and then: a target this close a while after the
-- last turn gets the counter ("Attackb"). The first reaper he meets at its
-- striking distance, where it attacks standing.
local PRESS_EVERY = 1
local LATER_FROM, LATER_WITHIN, LATER_TO = 9, 200, 150
local FIRST_FROM, FIRST_NEAR, FIRST_FAR, FIRST_TO = 1, 300, 500, 400
local COLOUR_AFTER = 15

function init.ArenaKestrelPressesReapers()
    if init.arena.over then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + PRESS_EVERY, "arenareaperpress", "init.ArenaKestrelPressesReapers")
    -- one reaper at a time: the first still standing
    local name = reapers(false)[1]
    if name == nil then
        return
    end
    local later = Game.GetSaveVar("ArenaDLC") == "1"
    local moved = later and init.ArenaKestrelKeepsDistance(name, 0, LATER_WITHIN, LATER_TO) or
                      not later and init.ArenaKestrelKeepsDistance(name, FIRST_NEAR, FIRST_FAR, FIRST_TO)
    if moved then
        print("Arena: Kestrel presses " .. name)
    end
end

function init.ArenaReaperTurns()
    if #reapers(false) == 0 then
        return
    end
    local from = FIRST_FROM
    if #reapers(true) > 0 then
        AISpec.SetupEnemy("Reaper", 3, 1, 1, 4, 4.0)
        from = LATER_FROM
    end
    Game.AddScheduledFunc(Game.GetTime() + from, "arenareaperpress", "init.ArenaKestrelPressesReapers")
end
Game.AddScheduledFunc(Game.GetTime() + 0.5, "arenareaperturns", "init.ArenaReaperTurns")

-- Later on they fight in colour: they may attack whenever the team manager
-- asks.
function init.ArenaReaperColour()
    for _, name in ipairs(reapers(true)) do
        local ai = Game.GetEntity(name).oAI
        ai.iColor = 1
        print("Arena: " .. name .. " fights in colour " .. tostring(ai.iColor))
    end
end
Game.AddScheduledFunc(Game.GetTime() + COLOUR_AFTER, "arenareapercolour", "init.ArenaReaperColour")

function ArenaLaterPack.main()
end
