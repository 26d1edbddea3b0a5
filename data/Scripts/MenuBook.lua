-- The menu level's travel book: it fades in, opens, turns a page forward and
-- one back, closes and fades out, telling the log at the start and at each
-- callback. A start-up console line can hold the book at a step for a
-- picture: MenuBookHold = "closed" (faded in, not opened), "open", "page"
-- (turned to the page with the book scene) or "away" (put away once faded
-- in, so the level's own frames are drawn); or,
-- with "fadein", once faded in lay the book open, hide it, fade it in again
-- and end the program a few frames into that fade.
local SOUNDS = { "PageFwd0", "PageFwd1", "PageFwd2", "PageBack0", "PageBack1", "PageBack2", "OpenBook", "CloseBook",
                 "BookFadeIn", "BookFadeOut", "BookFadeInLarge" }

local turns = 0

local function menu()
    return Game.GetMenu()
end

function MenuBook.main()
    local book = menu()
    if book == nil then
        print("Menu: no menu object")
        return
    end
    for _, name in ipairs(SOUNDS) do
        Sound.LoadSound("Sounds/Menu/" .. name .. ".wav")
    end
    book.OnBeginPageTurn = "MenuBook.PageTurnBegins"
    book.OnEndPageTurn = "MenuBook.PageTurnEnds"
    book.OnBeginClose = "MenuBook.Closing"
    book.OnBeginFadeOut = "MenuBook.FadeOutBegins"
    turns = 0
    print("Menu: start, book fades in")
    book:DoFadeIn("MenuBook.FadedIn")
end

function MenuBook.FadedInOpen()
    print("Menu: faded in, open")
end

-- A few frames into the fade-in the program ends: its last frame is the picture.
function MenuBook.FadeInShot()
    print("Menu: fading in " .. tostring(menu():IsFading()) .. ", program ends")
    Game.Exit()
end

function MenuBook.FadedIn()
    if MenuBookHold == "fadein" then
        -- Laid open and put away, the book glides in again from the render
        -- camera's place.
        print("Menu: faded in, fading in again open")
        local book = menu()
        book:DoLoop()
        book:DoHide()
        book:DoFadeIn("MenuBook.FadedInOpen")
        Game.AddScheduledFunc(Game.GetTime() + 0.05, "menushot", "MenuBook.FadeInShot")
        return
    end
    if MenuBookHold == "closed" then
        print("Menu: faded in, held closed")
        return
    end
    if MenuBookHold == "away" then
        -- Put away: the frames draw the level itself.
        menu():DoHide()
        print("Menu: book put away")
        return
    end
    print("Menu: faded in, opening")
    menu():DoOpen()
end

function MenuBook.PageTurnBegins()
    print("Menu: page turn begins")
end

-- After the opening and after each page turn.
function MenuBook.PageTurnEnds()
    turns = turns + 1
    local book = menu()
    if turns == 1 and MenuBookHold == "open" then
        print("Menu: open, held")
    elseif turns == 1 then
        print("Menu: open, turning forward")
        book:DoNext()
    elseif turns == 2 then
        print("Menu: turned forward, turning back")
        -- The page the book turned to shows the player: the HUD's book scene.
        if Scorer.GetItem(0, "MenuBookScene") == nil and Scorer.NewItem(0, "MenuBookScene", "BookScene", 1) ~= nil then
            Scorer.Set(0, "MenuBookScene", "X", 100)
            Scorer.Set(0, "MenuBookScene", "Y", 50)
            Scorer.Set(0, "MenuBookScene", "W", 200)
            Scorer.Set(0, "MenuBookScene", "H", 150)
            -- drawn while the menu runs
            Scorer.Set(0, "MenuBookScene", "NeedRender", 1)
            print("HUD: book scene shown")
        end
        if MenuBookHold == "page" then
            print("Menu: book page held")
            -- A start-up console line may act on the held page (a device reset, say).
            if MenuBookPageHeld ~= nil then
                MenuBookPageHeld()
            end
            return
        end
        book:DoPrev()
    else
        print("Menu: turned back, closing")
        -- Leaving the page ends the book scene: the level's world comes back.
        local scene = Scorer.GetItem(0, "MenuBookScene")
        if scene ~= nil then
            scene:Del()
        end
        book:DoClose()
    end
end

function MenuBook.Closing()
    print("Menu: closing")
    -- The closed loop's first frame calls it once.
    menu().OnLoopEvent = "MenuBook.Closed"
end

function MenuBook.Closed()
    print("Menu: closed, fading out")
    menu():DoFadeOut("MenuBook.FadedOut")
end

function MenuBook.FadeOutBegins()
    print("Menu: fade-out begins")
end

function MenuBook.FadedOut()
    print("Menu: faded out")
end
