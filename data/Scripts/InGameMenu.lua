-- The in-game menu of every play level: Esc or Enter (the world's main-menu
-- event) opens the travel book over the game with its page of entries,
-- Backspace (the mission event) opens it at the mission's page. While the
-- book is open the world waits (its clock stands), "InGameMenu" is 1 and the
-- keys drive the menu: up and down choose, Enter or Space accepts, Esc or
-- Backspace goes back to play. The level's script may give its mission's
-- lines in Level.mission.

local menu = { open = false }
InGameMenu.state = menu

local WIDGETS = "2D/HUD/MenuWidgets.alpha.tga"
local ENTRIES = {
    { "IgmResume", "Resume", "Back to play" },
    { "IgmMission", "Mission", "What is to be done here" },
    { "IgmQuit", "Quit", "Leave the game" },
}
local MISSION_FALLBACK = { "No task is set for this place." }

local function book()
    return Game.GetMenu()
end

local function text(name, x, y, line, centred)
    if Scorer.NewItem(0, name, "Text", 1) == nil then
        return
    end
    Scorer.Set(0, name, "X", x)
    Scorer.Set(0, name, "Y", y)
    Scorer.Set(0, name, "Font", "Horatio")
    Scorer.Set(0, name, "Effect", "Outline")
    Scorer.Set(0, name, "Text", line)
    if centred then
        Scorer.Set(0, name, "CentralText", 1)
    end
    -- drawn while the book runs
    Scorer.Set(0, name, "NeedRender", 1)
    menu.items[#menu.items + 1] = name
end

local function clearPage()
    for _, name in ipairs(menu.items or {}) do
        local item = Scorer.GetItem(0, name)
        if item ~= nil then
            item:Del()
        end
    end
    menu.items = {}
end

local function button(name, y, label, hint)
    if Scorer.NewItem(0, name, "Button", 1) == nil then
        return false
    end
    menu.items[#menu.items + 1] = name
    Scorer.Set(0, name, "X", 270)
    Scorer.Set(0, name, "Y", y)
    Scorer.Set(0, name, "File", WIDGETS)
    Scorer.Set(0, name, "SpriteIndex", 16)
    Scorer.Set(0, name, "FocusSpriteIndex", 25)
    Scorer.Set(0, name, "Highlight", 1)
    Scorer.Set(0, name, "TextAlign", "Left")
    Scorer.Set(0, name, "Text", label)
    Scorer.Set(0, name, "XAlignCenter", 284)
    Scorer.Set(0, name, "Hint", hint)
    Scorer.Set(0, name, "OnAccept", "InGameMenu.Accept")
    Scorer.Set(0, name, "NeedRender", 1)
    return true
end

local function entriesPage()
    clearPage()
    menu.page = "menu"
    text("IgmTitle", 320, 130, "Paused", true)
    for i, e in ipairs(ENTRIES) do
        if button(e[1], 190 + 30 * (i - 1), e[2], e[3]) then
            Scorer.Set(0, e[1], "Up", ENTRIES[i == 1 and #ENTRIES or i - 1][1])
            Scorer.Set(0, e[1], "Down", ENTRIES[i == #ENTRIES and 1 or i + 1][1])
        end
    end
    text("IgmKeys", 320, 300, "Up, Down: choose   Enter: accept   Esc: back to play", true)
    Scorer.SetDefault(0, ENTRIES[1][1])
    print("Menu: in-game menu shown (Resume, Mission, Quit)")
end

local function missionPage()
    clearPage()
    menu.page = "mission"
    local lines = (Level ~= nil and Level.mission) or MISSION_FALLBACK
    text("IgmTitle", 320, 130, "Mission", true)
    for i, line in ipairs(lines) do
        text("IgmLine" .. i, 140, 170 + 24 * (i - 1), line, false)
    end
    button("IgmBack", 180 + 24 * #lines, "Back", "Back to play")
    text("IgmKeys", 320, 220 + 24 * #lines, "Enter, Esc or Backspace: back", true)
    Scorer.SetDefault(0, "IgmBack")
    print("Menu: mission info shown (" .. #lines .. " lines)")
end

function InGameMenu.BookIn()
    local b = book()
    if b ~= nil and menu.open then
        b:DoOpen()
    end
end

function InGameMenu.BookOut() end

function InGameMenu.Hold()
    if menu.open and Game.GetTimeSpeed() ~= 0 then
        Game.SetTimeSpeed(0)
    end
end

-- Opens the book at a page; the world waits until it closes.
local function open(page)
    if menu.open then
        return
    end
    menu.open = true
    menu.items = {}
    menu.speed = Game.GetTimeSpeed()
    menu.set = Input.GetActionSet()
    Game.SetTimeSpeed(0)
    Game.Set("InGameMenu", 1)
    Input.SetActionSet("Menu")
    -- the key that opened it is not also the menu's first press
    Scorer.SetIgnoreInputFrames(0, 3)
    Scorer.SetOnCancel(0, "InGameMenu.Back")
    -- A camera scene of the level may set the world's clock going again:
    -- each drawn frame holds it still while the book is open.
    if Scorer.GetItem(0, "IgmHold") == nil and Scorer.NewItem(0, "IgmHold", "Sprite", 1) ~= nil then
        Scorer.Set(0, "IgmHold", "SkipRender", 1)
        Scorer.Set(0, "IgmHold", "NeedRender", 1)
        Scorer.Set(0, "IgmHold", "OnRender", "InGameMenu.Hold")
    end
    -- the layer reads the menu keys while it has a pointer item (hidden here)
    if Scorer.GetItem(0, "IgmCursor") == nil and Scorer.NewItem(0, "IgmCursor", "Sprite", 1) ~= nil then
        Scorer.Set(0, "IgmCursor", "Visible", 0)
        Scorer.SetCursor(0, "IgmCursor")
    end
    local b = book()
    if b ~= nil then
        b:DoFadeIn("InGameMenu.BookIn")
    end
    if page == "mission" then
        missionPage()
    else
        entriesPage()
    end
    print(string.format("Menu: the book opens over %s, the world waits at %.2f s (InGameMenu %d)", Game.GetLevelPath(),
                        Game.GetTime(), Game.Get("InGameMenu")))
end

-- Back to play: the page goes, the book closes and the world's clock runs on.
function InGameMenu.Close()
    if not menu.open then
        return
    end
    menu.open = false
    clearPage()
    Scorer.SetOnCancel(0, "")
    for _, name in ipairs({ "IgmCursor", "IgmHold" }) do
        local item = Scorer.GetItem(0, name)
        if item ~= nil then
            item:Del()
        end
    end
    local b = book()
    if b ~= nil then
        b:DoFadeOut("InGameMenu.BookOut")
    end
    Game.SetTimeSpeed(menu.speed ~= nil and menu.speed > 0 and menu.speed or 1)
    Game.Set("InGameMenu", 0)
    Input.SetActionSet(menu.set ~= nil and menu.set ~= "" and menu.set ~= "Menu" and menu.set or "Walk")
    print(string.format("Menu: closed, back to play at %.2f s", Game.GetTime()))
end

-- Esc (the menu's delete) and Backspace (its cancel): from the mission page
-- opened from the menu back to the menu, otherwise back to play.
function InGameMenu.Back(layer, focused)
    if menu.page == "mission" and menu.fromMenu then
        menu.fromMenu = false
        entriesPage()
        return
    end
    InGameMenu.Close()
end

function InGameMenu.Accept(layer, name)
    print("Menu: accepted " .. tostring(name))
    if name == "IgmResume" then
        InGameMenu.Close()
    elseif name == "IgmMission" then
        menu.fromMenu = true
        missionPage()
    elseif name == "IgmBack" then
        InGameMenu.Back(layer, name)
    elseif name == "IgmQuit" then
        print("Menu: the player leaves the game")
        Game.Exit()
    end
end

-- The world's events, called with the player's number.
function InGameMenu.Escape(player)
    open("menu")
end

function InGameMenu.Mission(player)
    open("mission")
end

function InGameMenu.main()
    Game.Set("EscapeEvent", "InGameMenu.Escape")
    Game.Set("MainMissionEvent", "InGameMenu.Mission")
end
