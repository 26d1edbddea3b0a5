-- The ambient creatures and the flocks beside Kestrel's road.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local placeProp = CryptScenes.placeProp

-- The crypt's ambient creatures beside Kestrel's road, away from the
-- lycanthrope's and the guard's routes: a perching crow (class "CrowA") near
-- Kestrel's start, which takes off when he is near and lands back at home
-- after its flight ("CrowA" flight times 3 to 6 s), a rat and a sparrow
-- farther along. Each change of their channel-0 action is logged.
local function loadCreatureClass(name, actions, flying)
    local cls = Act.CreateClass(name)
    if cls == nil then
        return
    end
    local path = "Models/Chars/" .. name .. "/"
    Act.SetCls("ModelFilePath", path .. name .. ".M3D")
    Act.SetCls("Life", 10)
    if name == "Rat" then
        -- its own body, under its root 5 above its feet: a character's would dig into the floor
        Act.SetCls("Radius", 4)
        Act.SetCls("SRadius", 4)
    end
    if flying then
        -- in flight it moves by its AI's velocity alone: no fall pull
        Act.SetCls("FlyFallAccel", 0)
    end
    -- A walker's fall holds its idle pose; a flyer's flies on, and its
    -- take-off, which lifts it off the floor, is not cut short by the fall.
    table.insert(actions, "Fall")
    for _, a in ipairs(actions) do
        Act.CreateAction(a)
        local anm = a == "Fall" and (flying and "Fly" or "Relax") or a
        Act.SetAct("AnmFilePath", path .. anm .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        if flying and (a == "FlyInit" or a == "Fly" or a == "Fall") then
            Act.SetAct("CanFly", 1)
            Act.SetAct("UseFlyFall", 1)
        end
        if a == "FlyInit" then
            Act.SetAct("NextToLaunch", "Fly")
            Act.SetAct("PriorityLevel", 1)
        end
        if a == "Fly" or (flying and a == "Fall") then
            Act.SetAct("IsLoop", 1)
        end
        if a == "FlyEnd" then
            Act.SetAct("NextToLaunch", "Relax")
        end
        if a == "Run" then
            -- the rat's run carries it at 400 a second
            Act.SetAct("RotSpeed", 360)
            Act.SetAct("UseDisp", 1)
            Act.SetAct("DispType", 1)
            local act = cls:GetAct(a)
            act.InitVel = V3D(0, 0, -400)
            act.EndVel = V3D(0, 0, -400)
        end
    end
    Act.SetCls("DefAction", "Relax")
end

init.creatureActions = {}

function init.CreatureWatch()
    for _, name in ipairs({ "Crow", "Rat", "Sparrow" }) do
        local creature = Game.GetEntity(name)
        local action = creature ~= nil and creature.oActCtrl ~= nil and creature.oActCtrl.Action or nil
        if action ~= nil and action ~= init.creatureActions[name] then
            if name == "Rat" then
                -- how far each run carried it
                local at = creature.Pos
                if init.creatureActions[name] == "Run" and init.ratFrom ~= nil then
                    local dx, dz = at.x - init.ratFrom.x, at.z - init.ratFrom.z
                    print(string.format("Creature: Rat ran %.0f units", math.sqrt(dx * dx + dz * dz)))
                end
                init.ratFrom = action == "Run" and V3D(at.x, at.y, at.z) or nil
            end
            init.creatureActions[name] = action
            if name == "Crow" then
                local at = creature.Pos
                print(string.format("Creature: Crow %s at (%.0f, %.0f, %.0f)", action, at.x, at.y, at.z))
            else
                print(string.format("Creature: %s %s", name, action))
            end
        end
    end
    -- every frame: a crow that lands beside the player takes off again on its next think
    Game.AddScheduledFunc(Game.GetTime() + 0.01, "creaturewatch", "init.CreatureWatch")
end

function init.RatWakes()
    local lycan = Game.GetEntity("Lycan")
    if lycan ~= nil and lycan.Life > 0 then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "ratwakes", "init.RatWakes")
    elseif Game.GetEntity("Rat") ~= nil then
        AISpec.CreateAI("Rat", 1, "Rat")
        print("Creatures: Rat wakes")
    end
end

-- Whether the crypt makes its ambient creatures.
init.cryptCreatures = true

local function placeCreatures(kestrel)
    AISpec.SetBehavParamValue("CrowA", "MinFlyingTime", 3, 0, 60)
    AISpec.SetBehavParamValue("CrowA", "MaxFlyingTime", 6, 0, 60)
    loadCreatureClass("Crow", { "FlyInit", "Fly", "FlyEnd", "Relax", "Walk" }, true)
    loadCreatureClass("Rat", { "Relax", "Run" }, false)
    loadCreatureClass("Sparrow", { "Relax", "Walk", "Fly0" }, false)
    local at = kestrel.Pos
    local spots = { { "Crow", "CrowA", V3D(at.x + 150, 60, at.z + 350) },
                    { "Rat", "Rat", V3D(700, 60, 300) },
                    { "Sparrow", "Sparrow", V3D(900, 60, -300) } }
    for _, c in ipairs(spots) do
        local creature = Game.CreateEntity(c[1], "WalkChar", c[3])
        creature.ActCtrl = c[1]
        AISpec.CreateAIBehavSpec(c[2])
        -- the rat roams the halls: it wakes once the lycanthrope is down, off its road
        if c[1] ~= "Rat" or not init.cryptLycan then
            AISpec.CreateAI(c[1], 1, c[2])
        end
    end
    if init.cryptLycan then
        Game.AddScheduledFunc(Game.GetTime() + 0.5, "ratwakes", "init.RatWakes")
    end
    print("Creatures: Crow, Rat and Sparrow placed")
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "creaturewatch", "init.CreatureWatch")
end

-- The crypt's flocks, far from the lycanthrope's road: a bat group
-- ("BatLeader", class "BatC") at the far end of the halls flying three
-- helper points towards the cloister, a perching crow flock ("Crow0", class
-- "CrowF") on two posts in the cloister that flies from one to the other 10 s
-- after the level starts, and a crow swarm ("Swarm", class "CrowE") flying
-- once over the cloister on a patrol chain.
local function loadFlockClass(cls, model, actions)
    if Act.CreateClass(cls) == nil then
        return
    end
    local path = "Models/Chars/" .. model .. "/"
    Act.SetCls("ModelFilePath", path .. model .. ".M3D")
    Act.SetCls("Life", 10)
    Act.SetCls("FlyFallAccel", 0)
    -- A flyer's fall is flown on its wings, as its flight is.
    table.insert(actions, "Fall")
    for _, a in ipairs(actions) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. (a == "Fall" and "Fly" or a) .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        if a ~= "Relax" then
            Act.SetAct("CanFly", 1)
            Act.SetAct("UseFlyFall", 1)
        end
        if a == "Fly" or a == "Fall" then
            Act.SetAct("IsLoop", 1)
        end
        if a == "FlyInit" then
            Act.SetAct("NextToLaunch", "Fly")
        end
        if a == "FlyEnd" then
            Act.SetAct("NextToLaunch", "Relax")
        end
    end
    Act.SetCls("DefAction", "Fly")
end

-- The flocks' script calls (the sounds are not played in the crypt).
BatC = BatC or {}
function BatC.CatchSound(name)
    print(string.format("Creature: %s squeaks", name))
end
CrowE = CrowE or {}
function CrowE.CatchSound(name) end
function CrowE.ReleaseSound(name) end
CrowF = CrowF or {}
function CrowF.OnElevate(name)
    print("Creature: crow flock rises")
end
function CrowF.OnAllCrowsArrived(post)
    print("Creature: crow flock arrived at " .. post)
end
function CrowF.PlaySound(name, sound) end
SoundUtils = SoundUtils or {}
SoundUtils.StopObjectSoundLoopByIndex = SoundUtils.StopObjectSoundLoopByIndex or function(name, index) end

function init.FlockWatch()
    -- a group that is gone is not asked for again
    local bat = not init.batsGone and Game.GetEntity("BatLeader") or nil
    if bat ~= nil then
        local at = bat.Pos
        print(string.format("Creature: BatLeader at (%.0f, %.0f, %.0f)", at.x, at.y, at.z))
    elseif not init.batsGone then
        init.batsGone = true
        print("Creature: bat group gone")
    end
    if not init.swarmDone and Game.GetEntity("Swarm") == nil then
        init.swarmDone = true
        print("Creature: crow swarm done")
    end
    Game.AddScheduledFunc(Game.GetTime() + 2, "flockwatch", "init.FlockWatch")
end

function init.CrowFlockGoes()
    local crow = Game.GetEntity("Crow0")
    if crow ~= nil and crow.oAI ~= nil then
        crow.oAI:GoTo(Game.GetEntity("CrowPostA"), Game.GetEntity("CrowPostB"))
    end
end

-- A patrol chain of helper points through the positions.
local function patrolChain(positions)
    local manager = Game.GetAreaManager()
    local points = {}
    for i, at in ipairs(positions) do
        local point = manager.oNewHelper
        point.Pos = at
        point.bIsPatrolPoint = true
        points[i] = point
        if i > 1 then
            points[i - 1].oNextPatrolPoint = point
        end
    end
    return points[1]
end

local function flockMember(name, cls, behaviour, at)
    local creature = Game.CreateEntity(name, "WalkChar", at)
    creature.ActCtrl = cls
    AISpec.CreateAIBehavSpec(behaviour)
    AISpec.CreateAI(name, 1, behaviour)
    return creature
end

-- Whether the crypt makes its flocks.
init.cryptFlocks = true

local function placeFlocks()
    loadFlockClass("BatC", "Bat", { "Fly" })
    loadFlockClass("CrowF", "Crow", { "FlyInit", "Fly", "FlyEnd", "Relax" })
    loadFlockClass("CrowE", "Crow", { "Fly" })
    AISpec.SetBehavParamValue("CrowF", "ScareOtherCrowsDist", 300, 0, 5000)
    local bat = flockMember("BatLeader", "BatC", "BatC", V3D(3800, 250, 0))
    -- the followers line up behind the leader, towards the halls
    bat.Ang = V3D(0, -90, 0)
    bat.oAI.oPatrolPoint = patrolChain({ V3D(4100, 300, 300), V3D(4400, 350, 0), V3D(4700, 300, -300) })
    bat.oAI:CreateSons()
    local postA = placeProp("CrowPostA", 4300, 0, -600)
    local postB = placeProp("CrowPostB", 4700, 0, 600)
    postA.Mesh = "Models/Props/CrowPost/CrowPost.M3D"
    postB.Mesh = "Models/Props/CrowPost/CrowPost.M3D"
    local crow = flockMember("Crow0", "CrowF", "CrowF", V3D(4700, 340, 600))
    crow.oAI:CreateSons()
    Game.AddScheduledFunc(Game.GetTime() + 10, "crowflock", "init.CrowFlockGoes")
    local swarm = flockMember("Swarm", "CrowE", "CrowE", V3D(4200, 600, -800))
    swarm.oAI.oPatrolPoint = patrolChain({ V3D(4300, 600, -300), V3D(4800, 650, 200), V3D(4300, 600, 700) })
    swarm.oAI:CreateAttrezzoSwarm(3, 700, 150, 0.4, 60)
    print("Creatures: flocks placed")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "flockwatch", "init.FlockWatch")
end

-- shared with the scenes after this one
CryptScenes.loadCreatureClass = loadCreatureClass
CryptScenes.placeCreatures = placeCreatures
CryptScenes.placeFlocks = placeFlocks
