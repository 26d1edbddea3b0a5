-- Console shortcuts: "/Name args" at the console calls QuickConsole.Name(args).
function QuickConsole.main()
end

function QuickConsole.Hello(who)
    print("Hello, " .. tostring(who or "traveller"))
end
