-- The sample "Warthog" script module: the warthog's pushes and the end of a
-- ride. A level loads it as the module "Warthog"
-- (Game.PreloadLibrary("Scripts/WarthogHooks.lua", "Warthog", true)); every
-- hook logs its call as "Arena hook: Warthog.<hook>(<arguments>)".
local function text(v)
    if type(v) == "string" or type(v) == "number" then
        return tostring(v)
    end
    local ok, name = pcall(function() return v.Name end)
    return (ok and type(name) == "string") and name or type(v)
end

local function log(hook, ...)
    local parts = {}
    for i, v in ipairs({ ... }) do
        parts[i] = text(v)
    end
    print("Arena hook: Warthog." .. hook .. "(" .. table.concat(parts, ", ") .. ")")
end

function Warthog.main()
end

function Warthog.PushEntity(warthogName, name)
    log("PushEntity", warthogName, name)
end

-- The ride ends: the rider gets down and the warthog fights on foot.
function Warthog.EndRide(warthogName)
    log("EndRide", warthogName)
    local warthog = Game.GetEntity(warthogName)
    if warthog == nil or warthog.oAI == nil then
        return
    end
    pcall(function()
        local rider = warthog.oAI.oMounter
        warthog.oAI.oMounter = nil
        if rider ~= nil and rider.oAI ~= nil then
            rider.oAI:OnEndMount()
        end
    end)
end

function Warthog.DoDamageToMounter(rider, damage)
    log("DoDamageToMounter", rider, damage)
    pcall(function() rider.Life = math.max(0, rider.Life - damage) end)
end
