-- The rag dolls' arena module: each "Vomit" makes a bug ("RagDollBug<n>",
-- behaviour "RagDollBugs") in front of the doll, tied to it with
-- "SetParent"; the bugs are watched fighters (their actions and life are
-- logged). A while into the fight the first living rag doll turns into its
-- ball ("BallTransform"); the ball's hits reach the logged "RagDoll" hooks.
local BALL_AFTER = 12
local count = 0

ArenaFighters.BuildClass("RagDollBugs")
init.ArenaSetUpKind("RagDollBugs", ArenaFighters.KINDS.RagDollBugs)

local function watch(name, behaviour)
    local e = Game.GetEntity(name)
    init.arena.kinds[name] = behaviour
    init.arena.fighters[#init.arena.fighters + 1] = name
    init.arena.life[name] = e ~= nil and e.Life or 0
end

-- A bug of the given name prefix in front of the entity; nil when it cannot be made.
function init.ArenaMakeBug(parentName, prefix)
    local parent = Game.GetEntity(parentName)
    if parent == nil then
        return nil
    end
    count = count + 1
    local name = prefix .. count
    local p = parent.Pos
    local e = Game.CreateEntity(name, "WalkChar", V3D(p.x + 60 * (count % 3 - 1), p.y + 50, p.z - 150))
    if e == nil then
        return nil
    end
    e.ActCtrl = "RagDollBugs"
    e.VRadius = 15
    e.OnDamage = "init.ArenaHurt"
    e.OnDeath = "init.ArenaDied"
    e.EntityList = "Arena"
    if AISpec.CreateAI(name, 1, "RagDollBugs") == nil then
        print("Arena: " .. name .. " has no AI of its kind")
        return nil
    end
    AITeamList.InsertMember("Arena", "ENEMIES", name)
    local ai = e.oAI
    pcall(function() ai:SetParent(parent) end)
    watch(name, "RagDollBugs")
    print(string.format("Arena: %s (RagDollBugs) enters, life %d", name, e.Life))
    return name
end

function init.ArenaRagDollVomit(name)
    print("Arena: " .. name .. " vomits")
    init.ArenaMakeBug(name, "RagDollBug")
end

function init.ArenaRagDollBall()
    for _, name in ipairs(init.arena.fighters) do
        local e = Game.GetEntity(name)
        if init.arena.kinds[name] == "RagDoll" and e ~= nil and e.Life > 0 and e.oAI ~= nil then
            local ai = e.oAI
            if pcall(function() ai:BallTransform() end) then
                print("Arena: " .. name .. " turns into a ball")
            end
            return
        end
    end
end

Game.AddScheduledFunc(Game.GetTime() + BALL_AFTER, "arenaragdollball", "init.ArenaRagDollBall")

function ArenaRagDoll.main()
end
