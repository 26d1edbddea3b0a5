-- The lycan dark lord's human form in the boss halls (the monolith lord's
-- hall): its hooks are logged as the arena logs them, its taunt
-- ("AIEnemy.Say") as well.
function BossDarklord1.SetUpHall(at)
end

function AIEnemy.Say(...)
    init.ArenaRecordCall("AIEnemy", "Say", ...)
end

-- Its attacks open the hit window and its block's end may dash, through its AI.
for _, method in ipairs({ "CreateHitWindow", "OnAfterBlock" }) do
    if init["Arena" .. method] == nil then
        init["Arena" .. method] = function(name)
            local e = Game.GetEntity(name)
            if e ~= nil and e.oAI ~= nil then
                local ai = e.oAI
                pcall(function() ai[method](ai) end)
            end
        end
    end
end

function BossDarklord1.main()
end
