-- The ice elemental's hook module in the boss halls, whose round ice floor
-- lies about the elemental's arena. At each punch's frame event a hole
-- entity is made in the ice round the blow and reported to the AI with
-- "OnHoleCreated" (the log says whether the elemental stands in its
-- arena); the AI keeps at most "MaxHolesAtATime" and hands the oldest back through
-- "IceElemental.DeleteHole", which is logged as the arena logs its hooks
-- ("Arena hook: IceElemental.DeleteHole(<hole>)") and deletes it.
local holes = 0
-- How far from the elemental a punch's hole opens.
local CRACK = 500

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

function init.ArenaIcePunch(name)
    local e = Game.GetEntity(name)
    local ai = aiOf(name)
    if e == nil or ai == nil then
        return
    end
    -- the ice cracks round the blow, a quarter turn further at each punch
    local p = e.Pos
    holes = holes + 1
    local a = math.rad(e.Ang.y) + (holes - 1) * math.pi / 2
    local at = V3D(p.x - CRACK * math.sin(a), p.y, p.z - CRACK * math.cos(a))
    local hole = Game.CreateEntity(string.format("IceHole%02d", holes), "Obj", at)
    if hole ~= nil then
        -- the hall's round floor lies about the elemental's arena
        local ok, out = pcall(function() return ai:IsOutOfMapRange() end)
        print(string.format("BossHalls: %s punches hole %s %s its arena", name, hole.Name,
                            (ok and not out) and "inside" or "outside"))
        ai:OnHoleCreated(hole)
    end
end

IceElemental = IceElemental or {}
function IceElemental.DeleteHole(hole)
    local ok, name = pcall(function() return hole.Name end)
    init.ArenaRecordCall("IceElemental", "DeleteHole", ok and name or tostring(hole))
    if ok and hole ~= nil then
        hole:Del()
    end
end

function BossIceElemental.main()
end
