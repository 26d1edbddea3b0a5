-- The mandrake's and the stone idol's arena module. The ends of their actions
-- reach their AI ("AfterDisappear", "AfterAppear", "OnAfterStomp",
-- "OnAfterThrow", "Recover", the idol's turns); "Mandrake.DoDamage", which the mandrake calls on
-- every step of its attack, is logged once a second of its attack; and three
-- seconds in, Kestrel steps to "DM_Web" before the arena's web and the first
-- mandrake is set down 1200 behind him, who faces away from it, so that it
-- sinks and rises in front of him (where it rises is logged; the web, which
-- lies over most of that ground, is never the place).
local AWAY = 1200

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

for _, method in ipairs({ "AfterDisappear", "AfterAppear", "OnAfterStomp", "OnAfterThrow", "Recover" }) do
    init["Arena" .. method] = function(name)
        local ai = aiOf(name)
        if ai ~= nil then
            pcall(function() ai[method](ai) end)
        end
        -- a sunk mandrake is set down where it rises
        local e = Game.GetEntity(name)
        if method == "AfterDisappear" and e ~= nil then
            local p = e.Pos
            print(string.format("Arena: %s rises at (%.0f, %.0f, %.0f)", name, p.x, p.y, p.z))
        end
    end
end

-- The sample turns carry no rotation of their own: the idol is turned by
-- the turn's angle as it starts (a left turn lowers the yaw).
local TURNS = { Turn45Left = -45, Turn45Right = 45, Turn90Left = -90, Turn90Right = 90, Turn180 = 180 }
function init.ArenaIdolTurned(name)
    local e = Game.GetEntity(name)
    if e == nil or e.oActCtrl == nil then
        return
    end
    local turn = TURNS[e.oActCtrl.Action or ""]
    if turn ~= nil then
        local a = e.Ang
        e.Ang = V3D(a.x, a.y + turn, a.z)
    end
end

local function nameOf(v)
    local ok, name = pcall(function() return v.Name end)
    return (ok and type(name) == "string") and name or tostring(v)
end

Mandrake = Mandrake or {}
local lastDamage = {}
function Mandrake.DoDamage(mandrake, target)
    local who = nameOf(mandrake)
    local now = Game.GetTime()
    if lastDamage[who] ~= nil and now - lastDamage[who] < 1 then
        return
    end
    lastDamage[who] = now
    init.ArenaRecordCall("Mandrake", "DoDamage", who, nameOf(target))
end

function init.ArenaMandrakeAway()
    local kestrel = Game.GetEntity("Kestrel")
    local m = Game.GetEntity("Mandrake01")
    if kestrel == nil or m == nil then
        return
    end
    local web = init.ArenaDummyAt("DM_Web")
    if web ~= nil then
        kestrel.Pos = V3D(web.x, kestrel.Pos.y, web.z)
    end
    local k = kestrel.Pos
    -- Kestrel faces -z: the mandrake stands behind him
    kestrel.Ang = V3D(0, 0, 0)
    m.Pos = V3D(k.x, k.y, k.z + AWAY)
    print(string.format("Arena: Mandrake01 set down %d behind Kestrel", AWAY))
end

Game.AddScheduledFunc(Game.GetTime() + 3, "arenamandrake", "init.ArenaMandrakeAway")

function ArenaMandrake.main()
end
