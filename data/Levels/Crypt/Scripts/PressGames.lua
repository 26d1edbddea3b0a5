-- The crypt's pages of the button-press mini-games for the mini-game tour
-- (MiniGames.<Name>(done), as the shared pages): the moment game, the speed
-- game, the shoulder-button speed game, the speed-explode game and a
-- quick-time event. The first of them starts the recording
-- "MiniGames.Input", whose presses the pages wait for at set times:
--   0.0 s   rest (Kestrel lands)
--   5.85 s  "Jump" in the moment game's window (the game runs 3-6 s, its
--           window the last 0.6 s)
--   7.0 s   "DirectionalAttack" tapped every 0.08 s for 1.2 s, then rest
--   10.0 s  "Special" and "SpecialPlus" in turn every 0.08 s for 1.2 s
--   12.0 s  "DirectionalAttack" taps for 0.6 s, then a pause
--   14.6 s  "AreaAttack", "Jump", "DirectionalAttack", "RangedAttack" a
--           quarter second apart: the quick-time event's up, down, left and
--           right (it launches at 14.2 s, its judge 2.2 s later)
-- Each page's steps and end come at set times after its planned start, the
-- planned end of the page before it while the recording runs, so the pages
-- stay in step with the recording at any frame rate whichever of them the
-- tour names.
CryptPressGames = CryptPressGames or {}

function CryptPressGames.main()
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

local function later(seconds, id, func)
    Game.AddScheduledFunc(Game.GetTime() + seconds, id, func)
end

local state = { done = nil, recording = false, speed = 0, special = 0, explode = 0 }

-- The recording starts with the first page the tour shows; a page shown
-- without it waits as long as the recording would.
local function startRecording()
    if state.recording then
        return
    end
    state.recording = true
    Game.Set("InputFile", "MiniGames.Input")
    Game.Set("InputFileStatus", 1)
end

-- A page of the given length begins: it starts where the page before it was
-- planned to end (a frame's lateness does not add up over the pages). The
-- quick-time event's page does not start the recording itself.
local function begin(done, length, unrecorded)
    state.done = done
    local now = Game.GetTime()
    local planned = state.nextStart
    state.start = (planned ~= nil and planned <= now and now - planned < 0.5) and planned or now
    state.nextStart = state.start + length
    if not unrecorded then
        startRecording()
    end
end

-- Runs func at seconds after the page's planned start.
local function at(seconds, id, func)
    local left = state.start + seconds - Game.GetTime()
    later(left > 0 and left or 0, id, func)
end

-- The page ends at its planned end.
local function finish()
    at(state.nextStart - state.start, "mgdone", state.done)
end

-- Moment -------------------------------------------------------------------

function MiniGames.Moment(done)
    begin(done, 7)
    if item("MGPress", "PressGame") == nil then
        print("MiniGames: no press game item")
        finish()
        return
    end
    Game.Set("PressGameType", -1)
    at(3, "mgmoment", "CryptPressGames.MomentStart")
end

function CryptPressGames.MomentStart()
    -- three seconds, the last 0.6 s of them the window
    Game.Set("PressMomentGameTotalTime", 3)
    Game.Set("PressMomentGameSuccess", 0.2)
    Game.Set("PressMomentGameStartTime", Game.GetAbsoluteTime())
    Game.Set("PressMomentGameCallback", "CryptPressGames.MomentResult")
    Game.Set("PressGameType", 0)
    at(6.5, "mgmomentend", "CryptPressGames.MomentEnd")
end

function CryptPressGames.MomentResult(result, still)
    print(string.format("MiniGames: moment result %d still %d", result, still))
end

function CryptPressGames.MomentEnd()
    Game.Set("PressGameType", -1)
    Game.Set("PressMomentGameTotalTime", 1)
    Game.Set("PressMomentGameSuccess", 0.1)
    at(7, "mgmomentdone", "CryptPressGames.MomentDone")
end

function CryptPressGames.MomentDone()
    remove("MGPress")
    finish()
end

-- Speed --------------------------------------------------------------------

function MiniGames.Speed(done)
    begin(done, 3)
    if item("MGPress", "PressGame") == nil then
        print("MiniGames: no press game item")
        finish()
        return
    end
    Game.Set("PressSpeedGameType", 0)
    Game.Set("PressSpeedAcceleration", 0)
    Game.Set("PressSpeedGameBaseNoise", 0)
    Game.Set("PressSpeedGameShowBar", 1)
    Game.Set("PressSpeedGamePos", 0.5)
    Game.Set("PressSpeedGameCallback", "CryptPressGames.SpeedPos")
    Game.Set("PressGameType", 1)
    -- the tap-now message over the bar for as long as the tapping lasts
    local tap = Game.GetLangStr("MiniGames_TapNow")
    Game.Set("PressTapNowMessage", tap ~= nil and tap or "Tap [] now")
    Game.Set("PressTapNowRemainTime", 1.2)
    at(1.3, "mgspeedtapped", "CryptPressGames.SpeedTapped")
end

function CryptPressGames.SpeedPos(position)
    state.speed = position
end

function CryptPressGames.SpeedTapped()
    state.tapped = state.speed
    at(2.5, "mgspeedrested", "CryptPressGames.SpeedRested")
end

function CryptPressGames.SpeedRested()
    print(string.format("MiniGames: speed position %.2f after tapping, %.2f after resting", state.tapped, state.speed))
    -- the prompt fades and the game ends itself
    Game.Set("PressSpeedGameCallback", "")
    at(3, "mgspeeddone", "CryptPressGames.SpeedDone")
end

function CryptPressGames.SpeedDone()
    remove("MGPress")
    finish()
end

-- SpeedSpecial -------------------------------------------------------------

function MiniGames.SpeedSpecial(done)
    begin(done, 2)
    local game = item("SpeedSpecial", "SpeedSpecial")
    if game == nil then
        print("MiniGames: no special speed item")
        finish()
        return
    end
    game.LogicPos = 0.5
    game.Acceleration = 0
    game.Frecuency = 0.1
    game.TimeUp = 4
    game.TimeDown = 4
    game.UpdateCallBack = "CryptPressGames.SpecialPos"
    game.Enable = true
    at(1.3, "mgspecial", "CryptPressGames.SpecialEnd")
end

function CryptPressGames.SpecialPos(position, one)
    state.special = position
end

function CryptPressGames.SpecialEnd()
    print(string.format("MiniGames: special speed %.2f", state.special))
    local game = Scorer.GetItem(0, "SpeedSpecial")
    if game ~= nil then
        game.Enable = false
    end
    remove("SpeedSpecial")
    finish()
end

-- SpeedExplode -------------------------------------------------------------

function MiniGames.SpeedExplode(done)
    begin(done, 2)
    if item("MGExplode", "SpeedExplodeGame") == nil then
        print("MiniGames: no speed-explode item")
        finish()
        return
    end
    Game.Set("PressSpeedGameType", 0)
    Game.Set("PressSpeedAcceleration", 0)
    Game.Set("PressSpeedGameBaseNoise", 0)
    Game.Set("PressSpeedGamePos", 0.5)
    Game.Set("ExplodeGameProgress", 0.3)
    Game.Set("ExplodeGameStress", 0.2)
    Game.Set("PressSpeedGameCallback", "CryptPressGames.ExplodePos")
    Game.Set("PressGameType", 2)
    at(1.5, "mgexplode", "CryptPressGames.ExplodeEnd")
end

function CryptPressGames.ExplodePos(position)
    state.explode = position
end

function CryptPressGames.ExplodeEnd()
    print(string.format("MiniGames: explode collapsed to %.2f", state.explode))
    Game.Set("PressSpeedGameCallback", "")
    at(2, "mgexplodedone", "CryptPressGames.ExplodeDone")
end

function CryptPressGames.ExplodeDone()
    remove("MGExplode")
    Game.Set("ExplodeGameProgress", 0)
    finish()
end

-- QTE ----------------------------------------------------------------------

-- "UDLR" on the quick-time event item while the input is "Inactive": the
-- right four presses win it (Kestrel punches); without them the page
-- declares it failed after its time and Kestrel staggers. Then the input
-- goes back to "Walk".
function MiniGames.QTE(done)
    begin(done, 2.2, true)
    Input.SetActionSet("Inactive")
    if item("QTE", "QTE") == nil then
        print("MiniGames: no quick-time event item")
        Input.SetActionSet("Walk")
        finish()
        return
    end
    Game.Set("isQTESuccess", 1)
    Scorer.QTESetIndicatorsFunctions("CryptPressGames.PromptU", "CryptPressGames.PromptD",
                                     "CryptPressGames.PromptR", "CryptPressGames.PromptL")
    Scorer.QTESetOnWrongSequence("CryptPressGames.QTEFailed")
    Scorer.QTESetOnRightSequence("CryptPressGames.QTEDone")
    Scorer.QTESetShowTime(0.5)
    Scorer.QTELaunchSequence("UDLR")
    state.shown = {}
    at(2.2, "mgqte", "CryptPressGames.QTEJudge")
end

local function prompt(letter)
    if not state.shown[letter] then
        state.shown[letter] = true
        print("QTE: prompt " .. letter)
    end
end

function CryptPressGames.PromptU() prompt("U") end
function CryptPressGames.PromptD() prompt("D") end
function CryptPressGames.PromptL() prompt("L") end
function CryptPressGames.PromptR() prompt("R") end

local function outcome(action)
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel ~= nil then
        kestrel.oActCtrl:SetAction(action)
        print("QTE: Kestrel plays " .. action)
    end
end

function CryptPressGames.QTEDone()
    print("QTE: sequence right")
    outcome("Punch")
end

function CryptPressGames.QTEFailed()
    print("QTE: wrong sequence")
end

function CryptPressGames.QTEJudge()
    if not Scorer.QTEIsSequenceOK() then
        Scorer.QTESequenceFailed()
        print(string.format("QTE: failed, errors %d, isQTESuccess %d", Scorer.QTEGetErrorsCurrentSequence(),
                            Game.Get("isQTESuccess")))
        outcome("Reload")
    end
    Scorer.QTEClearSequence()
    remove("QTE")
    Input.SetActionSet("Walk")
    print("QTE: back to Walk")
    finish()
end
