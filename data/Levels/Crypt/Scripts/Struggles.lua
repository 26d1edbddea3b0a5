-- The crypt's struggle pages for the mini-game tour (MiniGames.<Name>(done),
-- as the shared pages): the mashing and holding games, stick games A and B
-- and the synchronised-button game, each on a "Struggler" (the sample walker
-- with the struggle actions) made beside Kestrel, linked to its web (the
-- sample web model), which follows it through the stick games. The first of them starts the recording
-- "Struggles.Input", whose presses the pages wait for at set times:
--   1.5 s   "DirectionalAttack" tapped every 0.1 s for 1.2 s, then
--           "AreaAttack" for 0.3 s (the mashing game, 1-5 s)
--   5.6 s   "DirectionalAttack" tapped every 0.1 s for 3 s (the holding
--           game, 5.5-10 s, won at 2.5 s of its time)
--   11 s    "Backward" for 1.2 s (stick game A's pull, 10-15 s)
--   15-20 s rest (stick game B runs out and is finished by the page)
--   21.5 s  "AreaAttack" for 0.2 s (the dance's window: it starts at
--           20.5 s and its event spans 5-95 % of its 1.96 s)
-- Each page lasts a set time from its planned start, so the pages stay in
-- step with the recording when the tour names them in this order.
CryptStruggles = CryptStruggles or {}

function CryptStruggles.main()
end

local state = { done = nil, recording = false }

-- A page's or a step's fault is told and the tour goes on.
local function guarded(fn, name)
    return function(...)
        local ok, err = pcall(fn, ...)
        if not ok then
            print("MiniGames: struggle step " .. name .. " failed: " .. tostring(err))
            if state.done ~= nil then
                Game.AddScheduledFunc(Game.GetTime(), "strugdone", state.done)
            end
        end
    end
end

local function later(seconds, id, func)
    Game.AddScheduledFunc(Game.GetTime() + seconds, id, func)
end

-- Runs func at seconds after the page's planned start.
local function at(seconds, id, func)
    local left = state.start + seconds - Game.GetTime()
    later(left > 0 and left or 0, id, func)
end

-- Each page ends five seconds (the dance's six) after its planned start.
local function finish(seconds)
    at(seconds or 5, "strugdone", state.done)
end

local function startRecording()
    if state.recording then
        return
    end
    state.recording = true
    Game.Set("InputFile", "Struggles.Input")
    Game.Set("InputFileStatus", 1)
end

local function item(name, kind)
    local it = Scorer.GetItem(0, name)
    if it == nil then
        it = Scorer.NewItem(0, name, kind, 1)
    end
    return it
end

local function remove(name)
    local it = Scorer.GetItem(0, name)
    if it ~= nil then
        it:Del()
    end
end

-- The struggle actions on the walker's idle animation; the dance's
-- "SyncGame" track marks its three thirds.
local function buildClass()
    local cls = Act.CreateClass("Struggler")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Walker/"
    Act.SetCls("ModelFilePath", path .. "Walker.M3D")
    Act.SetCls("Life", 100)
    for _, a in ipairs({ { "Relax", 1 }, { "StruggleRelax", 1 }, { "Struggle", 1 }, { "StruggleWin", 0 },
                         { "StruggleFail", 0 }, { "DuckWalk", 1 }, { "HoldWin", 0 }, { "HoldFail", 0 },
                         { "Pull", 1 }, { "Push", 1 }, { "PullEnd", 0 }, { "PushEnd", 0 }, { "StickWin", 0 },
                         { "StickLose", 0 }, { "Dance", 1 }, { "DanceWin", 0 }, { "DanceFail", 0 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("isLoop", a[2])
        Act.SetAct("Chanel", 0)
        if a[2] == 0 then
            Act.SetAct("NextToLaunch", "Relax")
        end
    end
    Act.SetCls("DefAction", "Relax")
    local dance = cls:GetAct("Dance")
    local first, last = dance.FirstFrame, dance.FirstFrame + math.floor(dance.AnmTotalTime * dance.AnmFPS)
    state.danceFirst, state.danceFrames = first, last - first
    local track = dance.oTracks:Add("SyncGame")
    track.n = 3
    for i = 1, 3 do
        track[tostring(i)].Init = first + math.floor((last - first) * (i - 1) / 3)
        track[tostring(i)].End = first + math.floor((last - first) * i / 3)
        track[tostring(i)].Info = "Beat" .. i
    end
end

-- The web the stick games' struggler is caught in: the sample web model
-- with the stick games' actions, so it follows the struggler's.
local function buildWebClass()
    local cls = Act.CreateClass("StrugglerWeb")
    if cls == nil then
        return
    end
    local path = "Models/Props/Web/"
    Act.SetCls("ModelFilePath", path .. "Web.M3D")
    Act.SetCls("Life", 100)
    for _, a in ipairs({ { "Relax", 1 }, { "Pull", 1 }, { "Push", 1 }, { "PullEnd", 0 }, { "PushEnd", 0 },
                         { "StickWin", 0 }, { "StickLose", 0 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("isLoop", a[2])
        Act.SetAct("Chanel", 0)
        if a[2] == 0 then
            Act.SetAct("NextToLaunch", "Relax")
        end
    end
    Act.SetCls("DefAction", "Relax")
end

local function walker(name, class, dx)
    local who = Game.GetEntity(name)
    if who ~= nil then
        return who
    end
    local kestrel = Game.GetEntity("Kestrel")
    local p = kestrel ~= nil and kestrel.Pos or V3D(0, 0, 0)
    who = Game.CreateEntity(name, "WalkChar", V3D(p.x + dx, p.y, p.z + 200))
    who.ActCtrl = class
    return who
end

-- The struggler (and its web), back at rest. A page starts where the page
-- before it was planned to end, so a frame's lateness does not add up over
-- the pages and they keep in step with the recording at any frame rate.
local function struggler(length)
    local now = Game.GetTime()
    local planned = state.nextStart
    state.start = (planned ~= nil and planned <= now and now - planned < 0.5) and planned or now
    state.nextStart = state.start + (length or 5)
    startRecording()
    buildClass()
    buildWebClass()
    local s = walker("Struggler", "Struggler", 0)
    s.oLinkedEntity = walker("StrugglerWeb", "StrugglerWeb", 60)
    s.oActCtrl:SetAction("Relax")
    return s
end

local function action(name)
    local who = Game.GetEntity(name)
    return who ~= nil and who.oActCtrl ~= nil and (who.oActCtrl.Action or "") or ""
end

-- Polls every 0.05 s until the struggler plays one of the outcomes or the time is up.
local function watch(id, seconds, outcomes, report)
    state.watch = { id = id, left = seconds, outcomes = outcomes, report = report }
    later(0.05, id, "CryptStruggles.Watch")
end

function CryptStruggles.Watch()
    local w = state.watch
    local now = action("Struggler")
    for _, o in ipairs(w.outcomes) do
        if now == o then
            w.report(o)
            return
        end
    end
    w.left = w.left - 0.05
    if w.left <= 0 then
        w.report(now)
        return
    end
    later(0.05, w.id, "CryptStruggles.Watch")
end

-- Mash ---------------------------------------------------------------------

function MiniGames.Mash(done)
    state.done = done
    struggler()
    at(1, "strugmash", "CryptStruggles.MashStart")
end

function CryptStruggles.MashStart()
    local game = item("Mash", "AccumulationGame")
    game.EntityName = "Struggler"
    game.WinAnm = "StruggleWin"
    game.FailAnm = "StruggleFail"
    game.RelaxAnm = "StruggleRelax"
    game.EnergyLeft = 0.2
    game.Acceleration = 2
    game.Frecuency = 0.15
    game.Enable = true
    watch("strugmashwatch", 3.5, { "StruggleWin", "StruggleFail" }, CryptStruggles.MashOutcome)
end

function CryptStruggles.MashOutcome(outcome)
    if outcome == "StruggleWin" then
        print("MiniGames: mash won")
    else
        print("MiniGames: mash not won (" .. outcome .. ")")
    end
    later(0.5, "strugmashend", "CryptStruggles.MashEnd")
end

function CryptStruggles.MashEnd()
    local game = Scorer.GetItem(0, "Mash")
    if game ~= nil then
        game.Enable = false
    end
    remove("Mash")
    finish()
end

-- Hold ---------------------------------------------------------------------

function MiniGames.Hold(done)
    state.done = done
    struggler()
    at(0.5, "strughold", "CryptStruggles.HoldStart")
end

function CryptStruggles.HoldStart()
    local game = item("Hold", "MantainGame")
    game.EntityName = "Struggler"
    game.WinAnm = "HoldWin"
    game.FailAnm = "HoldFail"
    game.RelaxAnm = "StruggleRelax"
    game.EnergyLeft = 0.5
    game.Acceleration = 4
    game.Frecuency = 0.15
    game.FirstCheckTime = 0.5
    game.WinTime = 2.5
    game.FailTime = 1
    game.Enable = true
    watch("strugholdwatch", 4, { "HoldWin", "HoldFail" }, CryptStruggles.HoldOutcome)
end

function CryptStruggles.HoldOutcome(outcome)
    if outcome == "HoldWin" then
        print("MiniGames: hold won")
    elseif outcome == "HoldFail" then
        print(string.format("MiniGames: hold failed, bonus %.1f", Game.Get("PressMantainFailTimeBonus")))
    else
        print("MiniGames: hold undecided (" .. outcome .. ")")
    end
    later(0.2, "strugholdend", "CryptStruggles.HoldEnd")
end

function CryptStruggles.HoldEnd()
    local game = Scorer.GetItem(0, "Hold")
    if game ~= nil then
        game.Enable = false
    end
    remove("Hold")
    -- the holding game's stop leaves a duck walk
    local s = Game.GetEntity("Struggler")
    if s ~= nil then
        s.oActCtrl:SetAction("Relax")
    end
    finish()
end

-- Stick games --------------------------------------------------------------

-- The item is made before its game is declared active: made while both
-- games are off, it starts from a cleared state.
local function stickGame(name, kind, variable)
    local game = item(name, kind)
    Game.Set(variable, 1)
    game.entityName = "Struggler"
    game.relaxAnimation = "Relax"
    game.animation1 = "Pull"
    game.animation2 = "Push"
    game.animation1End = "PullEnd"
    game.animation2End = "PushEnd"
    game.winAnimation = "StickWin"
    game.loseAnimation = "StickLose"
    game.iterations = 1
    game.animSpeed = 3
    game.returnToRelaxSpeed = 2
    return game
end

function MiniGames.StickA(done)
    state.done = done
    struggler()
    at(0.5, "strugsticka", "CryptStruggles.StickAStart")
end

function CryptStruggles.StickAStart()
    local game = stickGame("StickA", "StickGameA", "StickGameAActive")
    game.anim1Speed = 3
    game.anim2Speed = 3
    game.timeLeft = 4
    game.finishCallback = "CryptStruggles.StickAFinished"
    game.active = true
end

function CryptStruggles.StickAFinished(won, entity)
    local game = Scorer.GetItem(0, "StickA")
    if game ~= nil then
        game.active = false
    end
    print(string.format("MiniGames: stick A finished, won %d", won))
    Game.Set("StickGameAActive", 0)
    later(0.3, "strugstickadone", "CryptStruggles.StickAEnd")
end

function CryptStruggles.StickAEnd()
    remove("StickA")
    finish()
end

function MiniGames.StickB(done)
    state.done = done
    struggler()
    at(0.5, "strugstickb", "CryptStruggles.StickBStart")
end

function CryptStruggles.StickBStart()
    local game = stickGame("StickB", "StickGameB", "StickGameBActive")
    game.HoldTime = 0.5
    game.timeLeft = 1.5
    game.finishCallback = "CryptStruggles.StickBFinished"
    game.active = true
    -- no one pushes: the time runs out, then the script ends the game
    at(3, "strugstickbend", "CryptStruggles.StickBReallyFinish")
end

function CryptStruggles.StickBReallyFinish()
    local game = Scorer.GetItem(0, "StickB")
    if game ~= nil then
        game.ReallyFinish = 1
    end
end

function CryptStruggles.StickBFinished(won, entity)
    local game = Scorer.GetItem(0, "StickB")
    if game ~= nil then
        game.active = false
    end
    print("MiniGames: stick B finished")
    Game.Set("StickGameBActive", 0)
    later(0.3, "strugstickbdone", "CryptStruggles.StickBEnd")
end

function CryptStruggles.StickBEnd()
    remove("StickB")
    finish()
end

-- Sync ---------------------------------------------------------------------

-- The dance's events: "AreaAttack" anywhere in its middle, a final one.
function MiniGames.PreloadSyncEvents(name)
    local game = Scorer.GetItem(0, "Sync")
    if game == nil or state.danceFrames == nil then
        return
    end
    local first, frames = state.danceFirst, state.danceFrames
    game:AddSyncEvent(0, first + math.floor(frames * 0.05), first + math.floor(frames * 0.95), 1, "DanceFail", 0)
    print(string.format("MiniGames: sync events for %s (%d)", name, game.numEvents))
end

function MiniGames.Sync(done)
    state.done = done
    struggler(6)
    at(0.5, "strugsync", "CryptStruggles.SyncStart")
end

function CryptStruggles.SyncStart()
    local s = Game.GetEntity("Struggler")
    s.oActCtrl:SetAction("Dance")
    local game = item("Sync", "SynchronizedGame")
    game.EntityName = "Struggler"
    game.WinAnm = "DanceWin"
    game.LoseAnm = "DanceFail"
    game.Iterations = -1
    game.offset = 0
    game.ShowBar = true
    game.Enable = true
    watch("strugsyncwatch", 5, { "DanceWin", "DanceFail" }, CryptStruggles.SyncOutcome)
end

function CryptStruggles.SyncOutcome(outcome)
    if outcome == "DanceWin" then
        print("MiniGames: sync won")
    elseif outcome == "DanceFail" then
        print("MiniGames: sync lost")
    else
        print("MiniGames: sync undecided (" .. outcome .. ")")
    end
    local game = Scorer.GetItem(0, "Sync")
    if game ~= nil then
        game.Enable = false
    end
    later(0.3, "strugsyncend", "CryptStruggles.SyncEnd")
end

function CryptStruggles.SyncEnd()
    remove("Sync")
    finish(6)
end

for _, t in ipairs({ CryptStruggles }) do
    for name, fn in pairs(t) do
        if type(fn) == "function" and name ~= "main" then
            t[name] = guarded(fn, name)
        end
    end
end
for _, name in ipairs({ "Mash", "Hold", "StickA", "StickB", "Sync", "PreloadSyncEvents" }) do
    MiniGames[name] = guarded(MiniGames[name], name)
end
