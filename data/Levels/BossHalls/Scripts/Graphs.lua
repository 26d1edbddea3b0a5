-- The boss halls' navigation graphs (Levels/BossHalls/AI), one from each
-- hall's start over the hall's own box (a start stands 1000 from its hall's
-- middle, the hall is 3600 wide; in the ice elemental's round hall, 12000
-- across, the box holds the floor's middle); the fighters keep their kinds'
-- bodies.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function BossHallsGraphs.main()
    LevelGraphs.Run({ folder = "Levels/BossHalls", name = "bosshalls", start = "DM_Kestrel_Necromancer",
                      partHalfSize = 3000,
                      starts = { "DM_Kestrel_Necromancer", "DM_Kestrel_GraveDigger", "DM_Kestrel_MechanicalM",
                                 "DM_Kestrel_Butcher", "DM_Kestrel_Darklord2", "DM_Kestrel_Darklord2V",
                                 "DM_Kestrel_EliteVampA", "DM_Kestrel_EliteVampB", "DM_Kestrel_SilverWarrior",
                                 "DM_Kestrel_IceElemental", "DM_Kestrel_BlackKnight",
                                 "DM_Kestrel_Darklord1L", "DM_Kestrel_TrollBigSwamp" },
                      kinds = function() return init ~= nil and init.arena ~= nil and init.arena.kinds or nil end })
end
