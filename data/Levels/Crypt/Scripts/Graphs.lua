-- The crypt's navigation graphs (Levels/Crypt/AI), from DM_Start over the
-- halls; the floor graph is measured for the crypt's other walkers too.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function CryptGraphs.main()
    LevelGraphs.Run({ folder = "Levels/Crypt", name = "crypt", start = "DM_Start",
                      walkers = function()
                          return init ~= nil and init.LoadCryptWalkers ~= nil and init.LoadCryptWalkers() or {}
                      end })
end
