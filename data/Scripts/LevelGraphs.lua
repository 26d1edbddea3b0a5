-- The sample levels' navigation graphs: loaded from Levels/<Level>/AI on
-- every visit; when none is there (scripts/make_sample_graphs.sh clears the
-- folder), the floor graph and the 3D graph over the level's collision box
-- are built for the sample walking class from the level's start dummy and
-- written there. A level's graph script calls LevelGraphs.Run with its
-- folder, its name in the log ("Graphs: <name> built ..."), its start dummy,
-- the table of its fighters' kinds (by entity name), whose bodies stay as
-- their kinds made them, and the other walking classes its floor graph is
-- measured for.
-- The walking character the graphs are built for: the player's class.
local WALKER = "Kestrel"
-- The floor graph's cell size.
local FLOOR_CELL = 155

local function startPoint(dummy)
    Game.StartDummySearch(dummy, 0)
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

-- Queues graph `id` of one kind over the level box with the walker's type
-- and the others given.
local function queue(graph, id, start, cell, lo, hi, others)
    local r = graph:SetInfoCreate(id, true, start.x, start.y, start.z, cell, "", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z)
    if r ~= 0 then
        return false
    end
    for _, walker in ipairs(others or {}) do
        if graph:PushInfoCreateEnt(id, walker) ~= 0 then
            return false
        end
    end
    return graph:PushInfoCreateEnt(id, WALKER) == 0
end

local function build(level, walkers)
    if init ~= nil and init.LoadKestrelClass ~= nil then
        init.LoadKestrelClass()
    end
    -- A level of separate walled parts names one start in each (starts);
    -- each part gets graphs of its own, numbered in that order.
    local starts = {}
    for _, dummy in ipairs(level.starts or { level.start }) do
        local at = startPoint(dummy)
        if at == nil then
            print("Graphs: " .. level.name .. " has no " .. dummy)
            return
        end
        starts[#starts + 1] = at
    end
    local centre, size = Game.GetWorldCollisionBox()
    local lo = V3D(centre.x - size.x / 2, centre.y - size.y / 2, centre.z - size.z / 2)
    local hi = V3D(centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2)
    -- the floor points the level's smart objects ask for
    if init ~= nil and init.PlaceGraphMarks ~= nil then
        init.PlaceGraphMarks()
    end
    local floor, flying = AI.GetGraph2D(), AI.GetGraph3D()
    local floorQueued, flyingQueued = true, true
    for i, start in ipairs(starts) do
        -- Separate parts far apart keep their graphs to their own box: over
        -- the whole level the 3D graph would fill the air between them.
        local plo, phi = lo, hi
        if level.partHalfSize ~= nil then
            local h = level.partHalfSize
            plo = V3D(math.max(lo.x, start.x - h), math.max(lo.y, start.y - h), math.max(lo.z, start.z - h))
            phi = V3D(math.min(hi.x, start.x + h), math.min(hi.y, start.y + h), math.min(hi.z, start.z + h))
        end
        -- A level with a short walker lays the floor graph's cells so that
        -- their centres stand floorCellHeight over the start's floor: a
        -- walker's floor probes reach only twice its root height below a
        -- cell's centre. The box grows down to that layout.
        local flo = plo
        if level.floorCellHeight ~= nil then
            local s = FLOOR_CELL
            -- the build box grows by a cell and a hundredth: its centres stand 0.51 cells under a multiple over the minimum
            local t = start.y + level.floorCellHeight + 0.51 * s
            flo = V3D(plo.x, t - s * math.ceil((t - plo.y) / s), plo.z)
        end
        -- A little above the floor: the floor graph's start drops onto it.
        floorQueued = queue(floor, i - 1, V3D(start.x, start.y + 50, start.z), FLOOR_CELL, flo, phi, walkers)
            and floorQueued
        -- The 3D graph's start cell must hold the body clear of the floor.
        flyingQueued = queue(flying, i - 1, V3D(start.x, start.y + 300, start.z), 200, plo, phi) and flyingQueued
    end
    if floorQueued then
        floor:CreateAllGraphs()
    end
    if flyingQueued then
        flying:CreateAllGraphs()
    end
    if init ~= nil and init.ClearGraphMarks ~= nil then
        init.ClearGraphMarks()
    end
    local n2, n3 = counts()
    print(string.format("Graphs: %s built 2D %d 3D %d", level.name, n2, n3))
end

-- level: { folder = "Levels/<Level>", name = <log name>, start = <dummy>, starts = <dummies, optional>,
-- partHalfSize = <half the side of each start's graph box, optional>,
-- floorCellHeight = <height of the floor graph's cell centres over the start's floor, optional>,
-- kinds = function() return <entity name -> kind table or nil> end,
-- walkers = <optional: function() that makes the classes and returns their names> }.
function LevelGraphs.Run(level)
    -- The measured character gets the body the crypt's walkers have.
    AISpecific = AISpecific or {}
    function AISpecific.CreateAIToEnt(entity)
        local kinds = level.kinds ~= nil and level.kinds() or nil
        if kinds ~= nil and kinds[entity.Name] ~= nil then
            return
        end
        entity.VRadius = 40
        entity.HiCapsule = 100
    end
    -- The graphs name the walking class they were built for: it must exist
    -- before they are read.
    if Act.GetClass(WALKER) == nil and init ~= nil and init.LoadKestrelClass ~= nil then
        init.LoadKestrelClass()
    end
    local walkers = level.walkers ~= nil and level.walkers() or {}
    AI.IniGraphAI(level.folder, 0)
    local n2, n3 = counts()
    if n2 == 0 and n3 == 0 then
        build(level, walkers)
        n2, n3 = counts()
    end
    print(string.format("Graphs: %s loaded 2D %d 3D %d", level.name, n2, n3))
end

function LevelGraphs.main()
end
