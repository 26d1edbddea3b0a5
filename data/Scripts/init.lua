-- Level start module: runs each time a level starts, in a fresh script
-- machine. Its main() sets the level up.
local function levelBanner()
    return "Duskmire: Oath of Cinders"
end

-- Counts the visits of this level in the save variables.
local function countVisit()
    if Game.GetSaveVar("LevelVisits") == nil then
        Game.CreateSaveVar("LevelVisits", "0")
    end
    return Game.IncSaveVar("LevelVisits", 1)
end

function init.main()
    init.started = true
    print("init.main: " .. levelBanner() .. " level scripts started")
    print("init.main: " .. tostring(Game.GetLangStr("Menu_NewGame")) .. ", visit " .. tostring(countVisit()))
end
