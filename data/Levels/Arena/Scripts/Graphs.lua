-- The arena's navigation graphs (Levels/Arena/AI), from DM_Start over the
-- courtyard, measured for every fighter that walks there; its fighters
-- keep their kinds' bodies.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function ArenaGraphs.main()
    LevelGraphs.Run({ folder = "Levels/Arena", name = "arena", start = "DM_Start",
                      kinds = function() return init ~= nil and init.arena ~= nil and init.arena.kinds or nil end,
                      walkers = ArenaFighters.FloorWalkers })
end
