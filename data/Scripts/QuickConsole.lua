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
