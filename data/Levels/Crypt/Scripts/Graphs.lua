-- The crypt's navigation graphs (Levels/Crypt/AI), from DM_Start over the
-- halls.
Game.PreloadLibrary("Scripts/LevelGraphs.lua", "LevelGraphs", true)

function CryptGraphs.main()
    LevelGraphs.Run({ folder = "Levels/Crypt", name = "crypt", start = "DM_Start" })
end
