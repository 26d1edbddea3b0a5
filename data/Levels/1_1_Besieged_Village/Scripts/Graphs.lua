-- The village's navigation graphs: loaded from Levels/1_1_Besieged_Village/AI on every
-- visit; when none is there (scripts/make_sample_graphs.sh clears the
-- folder), the floor graph and the 3D graph of the square are built for the
-- sample walking class from DM_Start and written there.
local FOLDER = "Levels/1_1_Besieged_Village"
-- The village's walking character: the player's class.
local WALKER = "Kestrel"

-- The measured character gets the body the crypt's walkers have.
AISpecific = AISpecific or {}
function AISpecific.CreateAIToEnt(entity)
    -- the fighters keep the bodies of their kinds
    if init ~= nil and init.village ~= nil and init.village.kinds[entity.Name] ~= nil then
        return
    end
    entity.VRadius = 40
    entity.HiCapsule = 100
end

local function startPoint()
    Game.StartDummySearch("DM_Start", 0)
    local name, pos = Game.NextDummySearch()
    if name == nil then
        return nil
    end
    return pos
end

local function counts()
    local g2, g3 = AI.GetGraph2D(), AI.GetGraph3D()
    return g2 and g2.NumGraphs or 0, g3 and g3.NumGraphs or 0
end

-- Queues graph 0 of one kind over the level box with the walker's type.
local function queue(graph, start, cell, lo, hi)
    local r = graph:SetInfoCreate(0, true, start.x, start.y, start.z, cell, "", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z)
    if r ~= 0 then
        return false
    end
    return graph:PushInfoCreateEnt(0, WALKER) == 0
end

local function build()
    if init ~= nil and init.LoadKestrelClass ~= nil then
        init.LoadKestrelClass()
    end
    local start = startPoint()
    if start == nil then
        print("Graphs: 1_1_besieged_village has no DM_Start")
        return
    end
    local centre, size = Game.GetWorldCollisionBox()
    local lo = V3D(centre.x - size.x / 2, centre.y - size.y / 2, centre.z - size.z / 2)
    local hi = V3D(centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2)
    -- A little above the floor: the floor graph's start drops onto it.
    local above = V3D(start.x, start.y + 50, start.z)
    local floor, flying = AI.GetGraph2D(), AI.GetGraph3D()
    if queue(floor, above, 155, lo, hi) then
        floor:CreateAllGraphs()
    end
    -- The 3D graph's start cell must hold the body clear of the floor.
    if queue(flying, V3D(start.x, start.y + 300, start.z), 200, lo, hi) then
        flying:CreateAllGraphs()
    end
    local n2, n3 = counts()
    print(string.format("Graphs: 1_1_besieged_village built 2D %d 3D %d", n2, n3))
end

function VillageGraphs.main()
    -- The graphs name the walking class they were built for: it must exist
    -- before they are read.
    if Act.GetClass(WALKER) == nil and init ~= nil and init.LoadKestrelClass ~= nil then
        init.LoadKestrelClass()
    end
    AI.IniGraphAI(FOLDER, 0)
    local n2, n3 = counts()
    if n2 == 0 and n3 == 0 then
        build()
        n2, n3 = counts()
    end
    print(string.format("Graphs: 1_1_besieged_village loaded 2D %d 3D %d", n2, n3))
end
