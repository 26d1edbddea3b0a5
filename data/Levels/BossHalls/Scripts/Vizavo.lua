-- The later content's boss's hook module: its hooks are logged as the arena
-- logs them ("Arena hook: Vizavo.<hook>(...)"). The boss fights round the
-- entity "oArenaCenter", made here at the courtyard's centre when the
-- module loads.
-- "MakeFirstPustuleVulnerable" opens the first pustule; after a regeneration
-- "SetNextPustuleVulnerable" opens the one after the last broken pustule.
local dummyAt = init.ArenaDummyAt
local boss = nil

local function log(fn, ...)
    init.ArenaRecordCall("Vizavo", fn, ...)
end

local function aiOf(name)
    local e = Game.GetEntity(name or "")
    return e ~= nil and e.oAI or nil
end

local function open(ai, pustule)
    pcall(function() ai:MakeBodyPartVulnerable(pustule) end)
    print(string.format("BossHalls: Vizavo opens pustule %d", pustule))
end

-- The arena's courtyard is centred on the origin, its floor at Kestrel's start.
local function placeCentre()
    if Game.GetEntity("oArenaCenter") ~= nil then
        return
    end
    local start = dummyAt("DM_Start") or dummyAt("DM_Vizavo")
    if start == nil then
        return
    end
    local centre = Game.CreateEntity("oArenaCenter", "Obj", V3D(0, start.y, 0))
    if centre ~= nil then
        print(string.format("Arena: oArenaCenter at (%.0f, %.0f, %.0f)", centre.Pos.x, centre.Pos.y, centre.Pos.z))
    end
end

function Vizavo.MakeFirstPustuleVulnerable(name)
    log("MakeFirstPustuleVulnerable", name)
    boss = name
    local ai = aiOf(name)
    if ai ~= nil then
        open(ai, 1)
    end
end

function Vizavo.SetNextPustuleVulnerable()
    log("SetNextPustuleVulnerable")
    local ai = aiOf(boss)
    if ai ~= nil then
        open(ai, ai.LastPustuleBroken + 1)
    end
end

-- The frame events of its sequence reach its AI.
for _, method in ipairs({ "OnJumpInit", "OnLaunchSpecialJumpAppear", "StartSpecialAttack", "EndSpecialAttack",
                          "DoEffectivePustuleRegeneration" }) do
    init["Arena" .. method] = function(name)
        local ai = aiOf(name)
        if ai ~= nil then
            pcall(function() ai[method](ai) end)
        end
    end
end

-- A whole pustule cycle takes its time.
init.arena.fightSeconds = 40
placeCentre()

function BossVizavo.main()
end
