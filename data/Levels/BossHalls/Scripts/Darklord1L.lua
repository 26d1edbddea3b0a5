-- The lycan dark lord's hook module in the boss halls: its hooks are logged
-- as the arena logs them ("Arena hook: Darklord1L.<hook>(...)"). When the
-- boss wakes ("SetupMonoliths") three monoliths rise round its place and are
-- handed to it; some seconds in, a blow takes it below its invoke
-- threshold, where it stands protected and invokes.
local dummyAt = init.ArenaDummyAt
local HURT_AFTER = 6
local MONOLITHS = { { -700, 700 }, { 700, 700 }, { 0, 1300 } }
local hall = nil

local function log(fn, ...)
    init.ArenaRecordCall("Darklord1L", fn, ...)
end

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

function BossDarklord1L.SetUpHall(at)
    hall = at
end

function Darklord1L.SetupMonoliths(name)
    log("SetupMonoliths", name)
    local ai = aiOf(name)
    local at = hall or dummyAt("DM_Darklord1L")
    if ai == nil or at == nil then
        return
    end
    local raised = 0
    for i, p in ipairs(MONOLITHS) do
        local monolith = Game.CreateEntity(string.format("Monolith%02d", i), "PxBoxPhysics",
                                           V3D(at.x + p[1], at.y + 120, at.z + p[2]))
        if monolith ~= nil then
            monolith.BoxDimensions = V3D(60, 120, 60)
            monolith.Mesh = "Models/Props/Pillar/Pillar.M3D"
            monolith.Mass = 500
            monolith.Life = 200
            monolith.Enable = 1
            pcall(function() ai:AddMonolith(monolith) end)
            raised = raised + 1
        end
    end
    print(string.format("BossHalls: %s stands on %d monoliths", name, raised))
    Game.AddScheduledFunc(Game.GetTime() + HURT_AFTER, "darklord1l_hurt", "init.Darklord1LHurt", name)
end

function Darklord1L.OnMonolithChosen(name, monolith)
    log("OnMonolithChosen", name, monolith)
end

-- Kestrel's blow below the invoke threshold: the boss keeps its threshold's life.
function init.Darklord1LHurt(name)
    local e = Game.GetEntity(name)
    if e == nil or e.Life <= 0 or init.arena.over then
        return
    end
    init.ArenaBlowBelow(name, ArenaFighters.KINDS.Darklord1L.tuning.InvokeThresholdPercent, nil, "Darklord1LHurtLanded")
end

function init.Darklord1LHurtLanded(name)
    print("BossHalls: Kestrel hurts " .. name .. " below its invoke threshold")
end

-- The invocation's middle and the block's end reach its AI.
for _, method in ipairs({ "OnInvoke", "OnAfterBlock" }) do
    if init["Arena" .. method] == nil then
        init["Arena" .. method] = function(name)
            local ai = aiOf(name)
            if ai ~= nil then
                pcall(function() ai[method](ai) end)
            end
        end
    end
end

function BossDarklord1L.main()
end
