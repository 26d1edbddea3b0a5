-- Level start module: runs each time a level starts, in a fresh script
-- machine. Its main() sets the level up.
local function levelBanner()
    return "Duskmire: Oath of Cinders"
end

function init.main()
    init.started = true
    print("init.main: " .. levelBanner() .. " level scripts started")
end
