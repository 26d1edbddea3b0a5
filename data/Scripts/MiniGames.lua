-- Sample pages of the mini-game prompts on HUD layer 0. A page is a function
-- MiniGames.<Name>(done) that shows its items and calls done (by name, a
-- scheduled function) when it has finished; the crypt's tour runs the pages
-- the save variable "MiniGameTour" names one after another.
MiniGames = MiniGames or {}

function MiniGames.main()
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

-- Prompts -----------------------------------------------------------------

-- The turning hint one way for a second, the other way, then off; then for a
-- second the script pad's pushing button and up-stick prompts.
local prompts = { done = nil, x = 0, y = 0 }

function MiniGames.Prompts(done)
    prompts.done = done
    if item("MGTurnStick", "TurnStick") == nil then
        print("MiniGames: no turn-stick item")
        Game.AddScheduledFunc(Game.GetTime(), "mgdone", done)
        return
    end
    Game.Set("TurnStickScorerStatus", 1)
    Game.AddScheduledFunc(Game.GetTime() + 1, "mgturnback", "MiniGames.PromptsTurnBack")
end

function MiniGames.PromptsTurnBack()
    Game.Set("TurnStickScorerStatus", -1)
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "mgturnoff", "MiniGames.PromptsPad")
end

function MiniGames.DrawPrompts(pad)
    pad:DrawPushingButton(320, 375, 2, 1)
    pad:DrawStickUp(560, 380, 3)
    prompts.x = pad.StickXPos
    prompts.y = pad.StickYPos
end

function MiniGames.PromptsPad()
    Game.Set("TurnStickScorerStatus", 0)
    remove("MGTurnStick")
    local pad = item("MGLuaPad", "LuaPad")
    if pad ~= nil then
        pad.OnRender = "MiniGames.DrawPrompts"
    end
    Game.AddScheduledFunc(Game.GetTime() + 1, "mgpadoff", "MiniGames.PromptsEnd")
end

function MiniGames.PromptsEnd()
    remove("MGLuaPad")
    print(string.format("MiniGames: prompts shown, stick (%.2f, %.2f)", prompts.x, prompts.y))
    Game.AddScheduledFunc(Game.GetTime(), "mgdone", prompts.done)
end
