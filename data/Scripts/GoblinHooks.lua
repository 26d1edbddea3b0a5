-- The sample "Goblin" script module: what the goblins and their grenades ask
-- of the level. A level loads it as the module "Goblin"
-- (Game.PreloadLibrary("Scripts/GoblinHooks.lua", "Goblin", true)); every
-- hook logs its call as "Arena hook: Goblin.<hook>(<arguments>)".
local thrown = 0
local BLAST_RADIUS = 300
local BLAST_DAMAGE = 25

local function text(v)
    if type(v) == "string" or type(v) == "number" or type(v) == "boolean" then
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
    print("Arena hook: Goblin." .. hook .. "(" .. table.concat(parts, ", ") .. ")")
end

local function try(what, f)
    local ok, err = pcall(f)
    if not ok then
        print("Goblin: " .. what .. " failed: " .. tostring(err))
    end
end

function Goblin.main()
end

-- The throw's frame event: a grenade made by its type, lobbed towards the
-- player, listed for the goblins and given its "goblingrenade" pick-up.
function Goblin.ThrowGrenade(name)
    log("ThrowGrenade", name)
    local goblin = Game.GetEntity(name)
    if goblin == nil then
        return
    end
    try("ThrowGrenade", function()
        thrown = thrown + 1
        local from = goblin.Pos
        local grenadeName = "GoblinGrenade" .. thrown
        local grenade = Game.CreateEntity(grenadeName, "GoblinGrenade", V3D(from.x, from.y + 120, from.z))
        if grenade == nil then
            return
        end
        local player = Game.UsrEntity(0)
        local to = player ~= nil and player.Pos or from
        grenade:SetVelocity(to.x - from.x, 450, to.z - from.z)
        local pickUp = AISpec.CreateSmartObject()
        pickUp.Name = "SO_" .. grenadeName
        pickUp.RawType = "goblingrenade"
        pickUp.oObj = grenade
        local data = pickUp:CreateSmartData()
        data.UsableBy = "Goblin"
        data.PickAction = "ThrowGrenadeQuick"
        grenade.oSmartObject = pickUp
        AISpec.ActivateSmartObject(pickUp.Name)
        AISpec.AddGrenade(grenade)
    end)
end

function Goblin.OnGrenadeAboutToExplode(grenade)
    log("OnGrenadeAboutToExplode", grenade)
end

-- Every living entity within the blast loses some life; the grenade goes after the call.
function Goblin.ExplodeGrenade(grenade)
    log("ExplodeGrenade", grenade)
    try("ExplodeGrenade", function()
        local at = grenade.Pos
        local e = Game.GetFirstWithLifeEntity()
        while e ~= nil do
            local p = e.Pos
            local dx, dy, dz = p.x - at.x, p.y - at.y, p.z - at.z
            local near = dx * dx + dy * dy + dz * dz < BLAST_RADIUS * BLAST_RADIUS
            -- grenades themselves (90000000) are left alone
            if near and e.Life ~= nil and e.Life > 0 and e.Life < 1000000 then
                e.Life = math.max(0, e.Life - BLAST_DAMAGE)
            end
            e = e.oNextWithLifeEntity
        end
    end)
end

-- A hidden grenade's effect goes with it; the sample has none to stop.
function Goblin.HideGrenadeFX(grenade)
    log("HideGrenadeFX", grenade)
end

function Goblin.NotifyInvalidGrenade(name, why)
    log("NotifyInvalidGrenade", name, why)
end

function Goblin.ExplodeGoblin(name)
    log("ExplodeGoblin", name)
    local goblin = Game.GetEntity(name)
    if goblin ~= nil then
        try("ExplodeGoblin", function() goblin.Life = 0 end)
    end
end

function Goblin.LoseKey(name)
    log("LoseKey", name)
    local goblin = Game.GetEntity(name)
    if goblin ~= nil and goblin.oAI ~= nil then
        try("LoseKey", function() goblin.oAI:OnKeyLost() end)
    end
end

-- The goblin is on the warthog's back: it rides it from now on.
function Goblin.CatchWarthog(goblinName, warthogName)
    log("CatchWarthog", goblinName, warthogName)
    local goblin, warthog = Game.GetEntity(goblinName), Game.GetEntity(warthogName)
    if goblin ~= nil and warthog ~= nil and warthog.oAI ~= nil then
        try("CatchWarthog", function()
            warthog.oAI.oMounter = goblin
            warthog.oAI:OnMounted(1)
        end)
    end
end
