-- The boss arena's navigation graphs (Levels/BossArena/AI): one from the
-- player's start over the round yard (radius 3200 about the origin).
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function BossArenaGraphs.main()
    LevelGraphs.Run({ folder = "Levels/BossArena", name = "bossarena", start = "DM_Kestrel_Archfiend",
                      partHalfSize = 3500, starts = { "DM_Kestrel_Archfiend" },
                      kinds = function() return init ~= nil and init.arena ~= nil and init.arena.kinds or nil end })
end
