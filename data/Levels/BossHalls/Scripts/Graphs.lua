-- The boss halls' navigation graphs (Levels/BossHalls/AI), from the first
-- hall's start; the fighters keep their kinds' bodies.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function BossHallsGraphs.main()
    LevelGraphs.Run({ folder = "Levels/BossHalls", name = "bosshalls", start = "DM_Kestrel_Necromancer",
                      kinds = function() return init ~= nil and init.arena ~= nil and init.arena.kinds or nil end })
end
