-- The boss halls' navigation graphs (Levels/BossHalls/AI), one from each
-- hall's start; the fighters keep their kinds' bodies.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function BossHallsGraphs.main()
    LevelGraphs.Run({ folder = "Levels/BossHalls", name = "bosshalls", start = "DM_Kestrel_Necromancer",
                      starts = { "DM_Kestrel_Necromancer", "DM_Kestrel_GraveDigger", "DM_Kestrel_MechanicalM",
                                 "DM_Kestrel_Butcher", "DM_Kestrel_IceElemental" },
                      kinds = function() return init ~= nil and init.arena ~= nil and init.arena.kinds or nil end })
end
