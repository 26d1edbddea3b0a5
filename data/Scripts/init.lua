-- Level start module: runs each time a level starts, in a fresh script
-- machine. Its main() sets the level up.
local function levelBanner()
    return "Duskmire: Oath of Cinders"
end

-- Counts the visits of this level in the save variables.
local function countVisit()
    if Game.GetSaveVar("LevelVisits") == nil then
        Game.CreateSaveVar("LevelVisits", "0")
    end
    return Game.IncSaveVar("LevelVisits", 1)
end

-- The sample prop: the level's own entity when it made one (init.prop),
-- else stand-ins that the modifiers animate the same way: a vector variable
-- for "Pos" and the world clock for "TimeSpeed".
local function sampleTargets()
    local prop = init.prop
    if prop ~= nil then
        return prop, "Pos", prop, "TimeSpeed"
    end
    local pos = Game.CreateGvar("SamplePropPos", "VEC")
    return pos, "Value", Game.GetWorldTimer(), "Speed"
end

function init.SlideEnded(modifier)
    print("init: prop slide ended after " .. string.format("%.2f", modifier.ActualTime) .. " s")
end

function init.FadeEnded(modifier)
    print("init: time fade ended on the System clock")
end

function init.DoorOpened()
    print("init: scheduled door call ran (it should have been cancelled)")
end

function init.CancelDoor(tag)
    Game.DeleteScheduledFuncs(tag)
    print("init: scheduled call '" .. tag .. "' cancelled: " .. tostring(not Game.ExistsScheduledFunc(tag)))
end

-- A three-second slide on the "s" curve, a speed fade that dips and comes
-- back on the application clock, and a scheduled call that cancels another.
local function startSampleModifiers()
    local modifiers = Game.ValueModifier()
    if modifiers == nil then
        return
    end
    local posTarget, posMember, speedTarget, speedMember = sampleTargets()
    local slide = modifiers:New()
    slide.FinalTime = 3
    slide.FactorStack = "s"
    slide.OnEnd = "init.SlideEnded"
    slide.oValues.n = 1
    slide.oValues[1]:SetValue(posTarget, posMember)
    slide.oValues[1].Final = V3D(4, 0, 2)

    local fade = modifiers:New()
    fade.TimeType = 2
    fade.FinalTime = 1
    fade.FactorStack = "o"
    fade.OnEnd = "init.FadeEnded"
    fade.oValues.n = 1
    fade.oValues[1]:SetValue(speedTarget, speedMember)
    fade.oValues[1].Final = 0.5

    local now = Game.GetTime()
    Game.AddScheduledFunc(now + 1.0, "SampleDoor", "init.DoorOpened")
    Game.AddScheduledFunc(now + 0.5, "SampleCancel", "init.CancelDoor", "SampleDoor")
end

function init.main()
    init.started = true
    startSampleModifiers()
    print("init.main: " .. levelBanner() .. " level scripts started")
    print("init.main: " .. tostring(Game.GetLangStr("Menu_NewGame")) .. ", visit " .. tostring(countVisit()))
end
