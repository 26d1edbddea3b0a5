-- Preload module: runs once at start-up, before the first level, while the
-- loading screen shows. Its main() readies what every level shares.
local shared = { "fonts", "menu book", "player" }

function Preload.main()
    -- The frame rate and the frame counters stay on screen, loading frames included.
    Game.Set("R_ShowInfo", 1)
    Game.Set("R_ShowFrame", 1)
    Preload.ready = table.concat(shared, ", ")
    print(string.format("Preload.main: shared resources ready (%s)", Preload.ready))
end
