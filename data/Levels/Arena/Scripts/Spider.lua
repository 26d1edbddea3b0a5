-- The arena's giant spider and chupacabra (their classes are rows of the
-- arena's fighters' table): their places, the chupacabra's
-- chain of four patrol points, the frame events that call their AI's script
-- methods, the spit's web ball, and the hook modules their AI and web balls
-- call ("SpiderGiant", "Chupacabra", "Actions", "TeamTalk", "FXDamage"),
-- each logging "Arena hook: <Module>.<hook>(<arguments>)".
local SPIDER = "SpiderGiant01"
local CHUPI = "Chupacabra01"
local webs = 0

-- Distances from Kestrel of the chupacabra's points: the first three lie
-- inside its secure threshold (it vanishes and moves on), the last is its
-- hiding place.
local CHAIN = { 350, 420, 490, 900 }

local function text(v)
    if type(v) == "string" or type(v) == "number" or type(v) == "boolean" then
        return tostring(v)
    end
    local ok, name = pcall(function() return v.Name end)
    return (ok and type(name) == "string") and name or type(v)
end

local function log(module, fn, ...)
    local args = {}
    for i = 1, select("#", ...) do
        args[#args + 1] = text((select(i, ...)))
    end
    print(string.format("Arena hook: %s.%s(%s)", module, fn, table.concat(args, ", ")))
end

local function callAI(name, method)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oAI ~= nil then
        local ai = e.oAI
        local ok, err = pcall(function() ai[method](ai) end)
        if not ok then
            print("Arena: " .. name .. " " .. method .. " failed: " .. tostring(err))
        end
    end
end

-- The frame events' AI methods that the shared level module lacks.
for _, method in ipairs({ "CreateHitWindow", "OnPrepareSpit", "OnEndSpit", "RecoverFromCatch" }) do
    init["Arena" .. method] = function(name)
        callAI(name, method)
    end
end

function init.ArenaOnAppear(name)
    callAI(name, "OnAppear")
    -- shown at once: the next step may send it away again
    init.ArenaPlays(name)
end

-- The spit's loop: a web ball made by its type, thrown by the spider at Kestrel.
function init.ArenaSpitWeb(name)
    local spider, kestrel = Game.GetEntity(name), Game.GetEntity("Kestrel")
    if spider == nil or kestrel == nil then
        return
    end
    local ok, err = pcall(function()
        webs = webs + 1
        local from, to = spider.Pos, kestrel.Pos
        local web = Game.CreateEntity("SpiderWeb" .. webs, "SpiderMissile", V3D(from.x, from.y + 150, from.z))
        if web == nil then
            print("Arena: " .. name .. " has no web ball")
            return
        end
        web.oParent = spider
        web:SetVelocity((to.x - from.x) * 1.1, 500, (to.z - from.z) * 1.1)
        print("Arena: " .. name .. " spits " .. web.Name)
    end)
    if not ok then
        print("Arena: " .. name .. " spit failed: " .. tostring(err))
    end
end

-- The spit's actions run into each other; the catch lets go by itself.
local function chainSpit()
    if Act.GetClass("SpiderGiant") == nil then
        return
    end
    for _, link in ipairs({ { "SpitInit", "SpitLoop" }, { "SpitLoop", "SpitEnd" }, { "SpitEnd", "RelaxCombat" },
                            { "AirSpitInit", "AirSpitEnd" }, { "AirSpitEnd", "RelaxCombat" },
                            { "WhipSgCatchedInit", "RelaxCombat" } }) do
        Act.GetAction(link[1])
        Act.SetAct("PriorityLevel", 1)
        Act.SetAct("NextToLaunch", link[2])
    end
end

local function enter(name, behaviour, at)
    local e = Game.CreateEntity(name, "WalkChar", at)
    e.ActCtrl = behaviour
    e.VRadius = ArenaFighters.KINDS[behaviour].radius
    e.OnDamage = "init.ArenaHurt"
    e.OnDeath = "init.ArenaDied"
    e.EntityList = "Arena"
    if AISpec.CreateAI(name, 1, behaviour) == nil then
        print("Arena: " .. name .. " has no AI of its kind")
        return e
    end
    e.oAI.MaxVelRot = 3
    AITeamList.InsertMember("Arena", "ENEMIES", name)
    return e
end

-- Now and then Kestrel steps to the spider's spitting distance (400 to 600),
-- back from its bites or in from its circling, as a wary player would: a spit
-- decided there is thrown at once, where one decided up close loses to a bite
-- on the way back.
local STEP_EVERY = 1
local STEP_TO = 500

function init.ArenaKestrelStepsBack()
    if init.arena.over then
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + STEP_EVERY, "spidersteps", "init.ArenaKestrelStepsBack")
    if init.ArenaKestrelKeepsDistance(SPIDER, 400, 600, STEP_TO) then
        print(string.format("Arena: Kestrel steps back from %s", SPIDER))
    end
end

function ArenaSpider.PlaceSpider(at)
    chainSpit()
    Game.AddScheduledFunc(Game.GetTime() + STEP_EVERY, "spidersteps", "init.ArenaKestrelStepsBack")
    return enter(SPIDER, "SpiderGiant", V3D(at.x, at.y + 150, at.z))
end

-- The chupacabra shows itself at the first of four points between Kestrel
-- and its place, and hides at the last.
function ArenaSpider.PlaceChupacabra(at)
    local kestrel = Game.GetEntity("Kestrel")
    local from = kestrel ~= nil and kestrel.Pos or at
    local dx, dz = at.x - from.x, at.z - from.z
    local length = math.sqrt(dx * dx + dz * dz)
    if length < 1 then
        dx, dz, length = 0, -1, 1
    end
    dx, dz = dx / length, dz / length
    local manager = Game.GetAreaManager()
    local points = {}
    for i, distance in ipairs(CHAIN) do
        -- each a little to the side of the last
        local side = (i - 2) * 0.35
        local x = from.x + (dx - dz * side) * distance
        local z = from.z + (dz + dx * side) * distance
        local point = manager.oNewHelper
        point.Pos = V3D(x, at.y + 100, z)
        point.bIsPatrolPoint = true
        points[i] = point
        if i > 1 then
            points[i - 1].oNextPatrolPoint = point
        end
    end
    print(string.format("Arena: %s's chain of %d points", CHUPI, #points))
    local first = points[1].Pos
    local e = enter(CHUPI, "Chupacabra", V3D(first.x, first.y + 50, first.z))
    if e.oAI ~= nil then
        e.oAI.oPatrolPoint = points[1]
        callAI(CHUPI, "OnAppear")
    end
    return e
end

function ArenaSpider.main()
    for module, hooks in pairs({ SpiderGiant = { "OnWebHitsKestrel", "DoDamage", "SetupDoorForMG", "MissileDeleted" },
                                 Chupacabra = { "MakeCatcheable", "MakeUncatcheable" },
                                 Actions = { "HookOn", "HookOff" }, TeamTalk = { "PlaySingleChat" },
                                 FXDamage = { "StartCrazyFX", "StopCrazyFX" } }) do
        _G[module] = _G[module] or {}
        for _, fn in ipairs(hooks) do
            _G[module][fn] = function(...)
                log(module, fn, ...)
            end
        end
    end
end
