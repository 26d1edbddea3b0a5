-- Sample pages of the puzzle items on HUD layer 0, one per puzzle, and the
-- functions that move them. Each Show... makes its item (once) and answers
-- whether it is there; the other functions act on the item a page made.
local GONG_SHEET = "2D/Puzzles/Gong.alpha.tga"
local SCORE_STRIP = "2D/Puzzles/MusicScore.alpha.tga"
local SCORE_FRAME = "2D/Puzzles/MusicFrame.alpha.tga"
local ECLIPSE_FILES = {
    "2D/Puzzles/EclipsePanel.alpha.tga",
    "2D/Puzzles/EclipseRollerA.alpha.tga",
    "2D/Puzzles/EclipseRollerB.alpha.tga",
    "2D/Puzzles/EclipseRollerC.alpha.tga",
    "2D/Puzzles/EclipseHighlight.alpha.tga",
}
local RUNE_SHEET = "2D/Puzzles/Runes.alpha.tga"
local SYMBOLS = {A = 12, B = 30, C = 12}

PuzzleEclipse = PuzzleEclipse or {}

function Puzzles.main()
end

-- The item of a page, made on first call.
local function item(name, kind)
    local it = Scorer.GetItem(0, name)
    if it == nil then
        it = Scorer.NewItem(0, name, kind, 1)
    end
    return it
end

-- Gong --------------------------------------------------------------------

-- The meter between two gong points 300 units either side of the player.
function Puzzles.ShowGong(gongTime)
    local player = Game.UsrEntity(0)
    local meter = item("PuzzleGong", "GongSlider")
    if player == nil or meter == nil then
        return false
    end
    local p = player.Pos
    meter.File = GONG_SHEET
    meter.GongTime = gongTime or 2
    meter.FirstGongPos = V3D(p.x - 300, p.y, p.z)
    meter.SecondGongPos = V3D(p.x + 300, p.y, p.z)
    print("Puzzle: gong meter shown")
    return true
end

-- side: "Left" or "Right".
function Puzzles.StrikeGong(side)
    if Scorer.Set(0, "PuzzleGong", side .. "GongActive", 1) ~= 3 then
        return false
    end
    print("Puzzle: " .. string.lower(side) .. " gong struck")
    return true
end

function Puzzles.GongsAtMaximum()
    local both = Scorer.Get(0, "PuzzleGong", "BothGongsAtMaximun") == 1
    print("Puzzle: both gongs at maximum " .. tostring(both))
    return both
end

-- Music box ---------------------------------------------------------------

function Puzzles.ShowMusicBox()
    local strip = item("PuzzleMusicBox", "MusicBoxSlider")
    if strip == nil then
        return false
    end
    strip.File1 = SCORE_STRIP
    strip.File2 = SCORE_FRAME
    strip.Hide = 0
    print("Puzzle: music box shown")
    return true
end

-- A new colour sweeps in from the right over five seconds.
function Puzzles.TintMusicBox(r, g, b)
    local strip = Scorer.GetItem(0, "PuzzleMusicBox")
    if strip == nil then
        return false
    end
    strip.NewColor = Color(r, g, b, 255)
    print(string.format("Puzzle: music box colour %d %d %d", r, g, b))
    return true
end

function Puzzles.ResetMusicBox()
    local strip = Scorer.GetItem(0, "PuzzleMusicBox")
    if strip == nil then
        return false
    end
    strip:Reset()
    return true
end

-- Eclipse -----------------------------------------------------------------

-- The rollers at symbols a, b, c (default 1), roller A selected.
function Puzzles.ShowEclipse(a, b, c)
    local rollers = item("PuzzleRollers", "EclipseSlider")
    if rollers == nil then
        return false
    end
    for i, file in ipairs(ECLIPSE_FILES) do
        Scorer.Set(0, "PuzzleRollers", "File" .. i, file)
    end
    Puzzles.symbols = {A = a or 1, B = b or 1, C = c or 1}
    rollers.InitA = Puzzles.symbols.A
    rollers.InitB = Puzzles.symbols.B
    rollers.InitC = Puzzles.symbols.C
    rollers.Setup = 1
    rollers.BlinkingA = 1
    print("Puzzle: eclipse shown")
    return true
end

-- Starts a one-symbol move of a roller ("A", "B" or "C"); the item calls
-- PuzzleEclipse.CheckMoveUp or CheckMoveDown when it is done.
function Puzzles.MoveRoller(roller, up)
    if Scorer.GetItem(0, "PuzzleRollers") == nil or SYMBOLS[roller] == nil then
        return false
    end
    Puzzles.moving = roller
    Scorer.Set(0, "PuzzleRollers", "Up", up and 1 or 0)
    Scorer.Set(0, "PuzzleRollers", "Movement" .. roller, 1)
    return true
end

local function moved(step)
    local roller = Puzzles.moving
    if roller == nil or Puzzles.symbols == nil then
        return
    end
    local n = SYMBOLS[roller]
    Puzzles.symbols[roller] = (Puzzles.symbols[roller] - 1 + step) % n + 1
    Puzzles.moving = nil
    local s = Puzzles.symbols
    print(string.format("Puzzle: eclipse symbols A %d B %d C %d", s.A, s.B, s.C))
end

-- Up moves the window toward the texture's top: the symbol before.
function PuzzleEclipse.CheckMoveUp()
    moved(-1)
end

function PuzzleEclipse.CheckMoveDown()
    moved(1)
end

-- Runes -------------------------------------------------------------------

function Puzzles.ShowPan()
    local panel = item("PuzzlePan", "PanSlider")
    if panel == nil then
        return false
    end
    panel.File = RUNE_SHEET
    Game.Set("OnPanPuzzleSuccess", "Puzzles.OnPanPuzzleSuccess")
    print("Puzzle: rune panel shown")
    return true
end

-- Rune n (1..5) goes into the cartridge with its glow.
function Puzzles.TakeRune(n)
    if Scorer.Set(0, "PuzzlePan", "RuneTaken", n) ~= 3 then
        return false
    end
    Scorer.Set(0, "PuzzlePan", "InitCartridgeTimers", 1)
    print("Puzzle: rune " .. n .. " taken")
    return true
end

function Puzzles.StartRunes()
    Scorer.Set(0, "PuzzlePan", "PlayingPuzzle", 1)
    return Scorer.Set(0, "PuzzlePan", "ResetCursor", 1) == 3
end

-- Puts rune n into slot j (both 1..5).
function Puzzles.PutRune(j, n)
    if Scorer.Set(0, "PuzzlePan", "NumSlot", j) ~= 3 then
        return false
    end
    return Scorer.Set(0, "PuzzlePan", "NumIndexInSlot", n) == 3
end

-- Slots 1..5 get runes 1..5 in turn: the last write solves the puzzle.
function Puzzles.SolveRunes()
    for j = 1, 5 do
        if not Puzzles.PutRune(j, j) then
            return false
        end
    end
    return true
end

function Puzzles.OnPanPuzzleSuccess()
    print("Puzzle: runes solved")
end
