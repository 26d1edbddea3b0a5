-- The crawlers' arena module: three coffins, each an entity carrying a
-- "creepingcoffin" smart object, stand beyond the fighters' ground for the
-- creeping corpses to crawl into. The corpses' catches end with their time
-- stamp; a corpse that crawls into its coffin or whose time is up leaves
-- the fight. The hooks themselves ("CreepingCorpse.FXBeforeDeathAdvise",
-- "CreepingCoffin.FakeGlow" and the coffin class's crazy-state handler
-- "CreepingCoffin.CrazySwitch") are logged by the fight.
local dummyAt = init.ArenaDummyAt
-- Offsets (x, z) from the first fighter's place; a body's hip above the
-- floor, where the way to them finds the floor below.
local COFFINS = { { -700, 500 }, { 300, 700 }, { 1100, 500 } }
local ABOVE_FLOOR = 60

local function placeCoffins()
    local at = dummyAt("DM_Fighter01")
    if at == nil then
        return
    end
    for i, offset in ipairs(COFFINS) do
        local name = string.format("ArenaCoffin%02d", i)
        local point = V3D(at.x + offset[1], at.y + ABOVE_FLOOR, at.z + offset[2])
        local e = Game.CreateEntity(name, "Obj", point)
        local coffin = AISpec.CreateSmartObject()
        coffin.Name = name .. "Object"
        coffin.RawType = "creepingcoffin"
        if e ~= nil then
            coffin.oObj = e
        end
        local data = coffin:CreateSmartData()
        data.UsableBy = "CreepingCorpse"
        data.PickAction = "JumpInside"
        data.Pos = point
        AISpec.ActivateSmartObject(coffin.Name)
        print(string.format("Arena: coffin %s at (%.0f, %.0f, %.0f)", name, point.x, point.y, point.z))
    end
end

local function ai(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

function init.ArenaOnAfterCatch(name)
    local a = ai(name)
    if a ~= nil then
        pcall(function() a:OnAfterCatch() end)
    end
end

-- Into the coffin: the corpse is gone from the fight.
function init.ArenaOnJumpInside(name)
    local e = Game.GetEntity(name)
    if e == nil or e.Life <= 0 then
        return
    end
    print("Arena: " .. name .. " crawls into its coffin")
    e.Life = 0
end

function init.ArenaOnDeathTime(name)
    local e = Game.GetEntity(name)
    if e ~= nil and e.Life > 0 then
        print("Arena: " .. name .. "'s time is up")
        e.Life = 0
    end
end

placeCoffins()

function ArenaCreeping.main()
end
