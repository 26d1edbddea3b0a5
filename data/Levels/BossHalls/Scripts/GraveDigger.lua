-- The grave digger's hall: its oven "Horno" behind the boss, the key
-- "GraveDiggerKey" beside it and three platforms the boss's "FirstAttack3"
-- breaks. The boss's crazy-phase spots are the hall's (0, 1920) and
-- (0, 1015). Some seconds into the fight a blow takes the boss below its
-- crazy threshold; when its crazy phase ends ("Actions.OnCrazySwitch",
-- logged as the fight's hooks are) the oven's door opens, the boss is told
-- ("NotifyDoorOpening") and closes it again, and the key is free.
local dummyAt = init.ArenaDummyAt
local BOSS = "GraveDigger01"
local HURT_AFTER = 18
local OPEN_AFTER = 1
local PLATFORMS = { { -900, 300 }, { 900, 300 }, { 0, -500 } }

local function placeHall()
    local at = dummyAt("DM_GraveDigger")
    if at == nil then
        print("BossHalls: no grave digger's hall")
        return
    end
    if Act.GetClass("Horno") == nil then
        ArenaFighters.BuildClass("Horno")
    end
    local oven = Game.CreateEntity("Horno", "WalkChar", V3D(at.x, at.y + 150, at.z + 1200))
    if oven ~= nil then
        oven.ActCtrl = "Horno"
        oven.Ang = V3D(0, 180, 0)
    end
    local key = Game.CreateEntity("GraveDiggerKey", "Obj", V3D(at.x + 600, at.y + 50, at.z + 1000))
    if key ~= nil then
        key.Mesh = "Models/Props/Pillar/Pillar.M3D"
    end
    for i, p in ipairs(PLATFORMS) do
        local e = Game.CreateEntity(string.format("GraveDiggerPlatform%02d", i), "Obj",
                                    V3D(at.x + p[1], at.y, at.z + p[2]))
        if e ~= nil then
            e.Mesh = "Models/Props/Pillar/Pillar.M3D"
        end
    end
    print(string.format("BossHalls: the oven Horno at (%.0f, %.0f, %.0f), the key and %d platforms", at.x, at.y,
                        at.z + 1200, #PLATFORMS))
    Game.AddScheduledFunc(Game.GetTime() + HURT_AFTER, "gravedigger_hurt", "init.GraveDiggerHurt")
end

-- "FirstAttack3": the platforms fall.
function init.ArenaOnBrokePlatforms(name)
    local broken = 0
    for i = 1, #PLATFORMS do
        local e = Game.GetEntity(string.format("GraveDiggerPlatform%02d", i))
        if e ~= nil and e.bActive then
            e.bActive = false
            broken = broken + 1
        end
    end
    print(string.format("BossHalls: %s breaks %d platforms", name, broken))
end

-- Kestrel's blow below the boss's crazy threshold.
function init.GraveDiggerHurt()
    local e = Game.GetEntity(BOSS)
    if e == nil or e.Life <= 0 or init.arena.over then
        return
    end
    init.ArenaBlowBelow(BOSS, ArenaFighters.KINDS.GraveDigger.tuning.FirstCrazyThreshold, nil, "GraveDiggerHurtLanded")
end

function init.GraveDiggerHurtLanded(name)
    print("BossHalls: Kestrel hurts " .. name .. " below its crazy threshold")
end

function init.GraveDiggerOpenOven()
    local oven = Game.GetEntity("Horno")
    if oven ~= nil and oven.oActCtrl ~= nil then
        oven.oActCtrl.ForceAction = "Open"
        print("BossHalls: the oven opens")
    end
end

function init.ArenaNotifyDoorOpening(name)
    local boss = Game.GetEntity(BOSS)
    if boss == nil or boss.oAI == nil then
        return
    end
    local ai = boss.oAI
    pcall(function() ai:NotifyDoorOpening() end)
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "gravedigger_key", "init.GraveDiggerWatchKey")
end

-- Until the boss closes the door and frees the key.
function init.GraveDiggerWatchKey()
    local key = Game.GetEntity("GraveDiggerKey")
    if key == nil then
        return
    end
    if key.GraveDiggerKey == 1 then
        print("BossHalls: the oven closes, GraveDiggerKey is free")
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "gravedigger_key", "init.GraveDiggerWatchKey")
end

Actions = Actions or {}
function Actions.OnCrazySwitch(name, on, cause)
    init.ArenaRecordCall("Actions", "OnCrazySwitch", name, on, cause)
    Game.AddScheduledFunc(Game.GetTime() + OPEN_AFTER, "gravedigger_oven", "init.GraveDiggerOpenOven")
end

placeHall()

function BossGraveDigger.main()
end
