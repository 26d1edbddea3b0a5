-- The village's navigation graphs (Levels/1_1_Besieged_Village/AI), from
-- DM_Start over the square; its fighters keep their kinds' bodies.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function VillageGraphs.main()
    LevelGraphs.Run({ folder = "Levels/1_1_Besieged_Village", name = "1_1_besieged_village", start = "DM_Start",
                      kinds = function() return init ~= nil and init.village ~= nil and init.village.kinds or nil end,
                      walkers = function()
                          return init ~= nil and init.LoadVillageWalkers ~= nil and init.LoadVillageWalkers() or {}
                      end })
end
