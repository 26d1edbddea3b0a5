-- The crypt's navigation graphs (Levels/Crypt/AI), from DM_Start over the
-- halls; the floor graph is measured for the crypt's other walkers too.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function CryptGraphs.main()
    -- the rat's floor probes reach 10 below a cell's centre: the cells stand 8 over the floor
    LevelGraphs.Run({ folder = "Levels/Crypt", name = "crypt", start = "DM_Start", floorCellHeight = 8,
                      walkers = function()
                          return init ~= nil and init.LoadCryptWalkers ~= nil and init.LoadCryptWalkers() or {}
                      end })
end
