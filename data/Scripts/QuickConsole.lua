-- Console shortcuts: "/Name args" at the console calls QuickConsole.Name(args).
function QuickConsole.main()
end

function QuickConsole.Hello(who)
    print("Hello, " .. tostring(who or "traveller"))
end

-- "/CastLines count workers": starts the line-check workers, casts a batch of
-- segments across the level's map collision and prints the hits and the time.
function QuickConsole.CastLines(count, workers)
    count = count or 20000
    Game.Set("ChecklineThreads", workers or 2)
    Game.BuildMapBegin()
    local hits, seconds = Game.CastLineBatch(count, 1)
    Game.BuildMapEnd()
    if hits < 0 then
        print("CastLines: the level has no map collision")
        return
    end
    print(string.format("CastLines: %d segments, %d hits, %.3f s", count, hits, seconds))
end

-- "/Sabre": once the banner hangs in the level, swings a sabre through it,
-- saving the cloth's state before and after the blow: the blade tears the
-- cloth, so the second file holds more particles.
function QuickConsole.Sabre()
    local name = init ~= nil and init.banner or nil
    if name == nil then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "sabre", "QuickConsole.Sabre")
        return
    end
    local c = Game.GetEntity(name).Pos
    Physics.SaveClothState(name, "BannerBefore.cst")
    Physics.CheckSabreAgainstCloths(V3D(c.x, c.y, c.z - 200), V3D(c.x - 90, c.y, c.z - 5), V3D(c.x + 90, c.y, c.z - 5))
    Physics.SaveClothState(name, "BannerAfter.cst")
    print("Sabre: swung through " .. name)
    -- put to sleep, the torn cloth is held inside the level's box
    Game.GetEntity(name).Enable = 0
    Game.AddScheduledFunc(Game.GetTime() + 0.2, "sabresleep", "QuickConsole.SabreSleeps")
end

function QuickConsole.SabreSleeps()
    local c = Game.GetEntity(init.banner).Pos
    print(string.format("Sabre: the torn banner sleeps at (%.0f, %.0f, %.0f)", c.x, c.y, c.z))
end
