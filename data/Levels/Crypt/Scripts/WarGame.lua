-- The crypt's board war game, a page of the mini-game tour
-- (MiniGames.WarGame(done)): a 6 x 6 board of tile models laid on the floor
-- before Kestrel, where the player's camera looks, an entity per tile and per
-- piece. The top side is the player's, the bottom side the computer's (skill
-- 4); dice from the page's own generator. The player plays through the walk
-- actions, on the keyboard or a pad: the digital cross ("DigitalUp", "Down",
-- "Left", "Right") moves the cursor over the tiles, "DirectionalAttack"
-- chooses the piece under the cursor or sends the chosen piece there (a
-- move, a strike or a raised zombie), "Special" drains life with a vampire,
-- "RangedAttack" cycles through the pieces the throw allows, "AreaAttack"
-- ends the move. The engine raises the "MapWarGame" events; this table shows
-- them, applies the damage to the pieces' energy and ends each move with
-- AIWarGame.OnMoveDone. The game ends when a side has lost every piece, or
-- after 400 moves. The page plays the recording "WarGame.Input"; its
-- "Parry" held shows the pieces' life bars.
MiniGames = MiniGames or {}
CryptWarGame = CryptWarGame or {}
MapWarGame = MapWarGame or {}

function CryptWarGame.main()
end

local MAX_TURNS = 400
local ORIGIN = { x = 4200, y = 0, z = -160 }
local SPACING = 64
-- How far before Kestrel the board's middle lies.
local AHEAD = 600

local TILE_MESHES = { white = "Models/Props/WarGame/WarGameTileWhite.m3d",
                      dark = "Models/Props/WarGame/WarGameTileDark.m3d" }
local CURSOR_MESH = "Models/Props/WarGame/WarGameCursor.m3d"

local MESHES = {
    Lycan = "Models/Props/WarGame/WarGameLycan.m3d",
    Vampire = "Models/Props/WarGame/WarGameVampire.m3d",
    Necromancer = "Models/Props/WarGame/WarGameNecromancer.m3d",
    Zombie = "Models/Props/WarGame/WarGameZombie.m3d",
}

local game = { done = nil, turns = 0, running = false, seed = 1, tiles = 0, pieces = 0, waiting = false }

local function later(seconds, id, func)
    Game.AddScheduledFunc(Game.GetTime() + seconds, id, func)
end

-- The page's own dice: a small linear congruential generator, so every run
-- throws the same faces.
local function throw()
    game.seed = (game.seed * 1103515245 + 12345) % 2147483648
    return math.floor(game.seed / 65536) % 3 + 1
end

local function describe(piece)
    if piece == nil then
        return "nobody"
    end
    local owner = piece.oOwner
    return (owner ~= nil and owner.sName or "?") .. " " .. piece.PieceTypeName
end

local function place(name, pos, mesh)
    local e = Game.CreateEntity(name, "Obj", V3D(pos.x, pos.y, pos.z))
    if e ~= nil and mesh ~= nil then
        e.Mesh = mesh
    end
    return e
end

local bindControls

local function finish(line)
    if not game.running then
        return
    end
    game.running = false
    game.waiting = false
    bindControls(false)
    if game.cursor ~= nil then
        game.cursor:Del()
        game.cursor = nil
    end
    print(line)
    AIWarGame.DeleteVisualObjects()
    AIWarGame.End()
    later(0.5, "wgdone", game.done)
end

-- Events ----------------------------------------------------------------------

function MapWarGame.OnTileCreated(tile)
    game.tiles = game.tiles + 1
    tile.oObj = place("WarGameTile" .. game.tiles, tile.v3Pos, tile.bIsWhite and TILE_MESHES.white or TILE_MESHES.dark)
end

-- The crypt's page plays a short game: every piece starts with a third of
-- its kind's energy.
function MapWarGame.OnPieceCreated(piece)
    game.pieces = game.pieces + 1
    piece.oObj = place("WarGamePiece" .. game.pieces, piece.v3Pos, MESHES[piece.PieceTypeName])
    piece.iEnergy = math.floor(piece.iEnergy / 3)
    piece.iMaxEnergy = piece.iEnergy
end

function MapWarGame.OnPieceMoved(piece)
    later(0.1, "wgmoved", "MapWarGame.MoveDone")
end

function MapWarGame.OnPieceSelectionChange(old, new)
end

-- The cursor frame follows the player's selected tile.
function MapWarGame.OnTileSelectionChange(old, new)
    if new == nil or game.cursor == nil then
        return
    end
    local p = new.v3Pos
    game.cursor.Pos = V3D(p.x, p.y, p.z)
end

function MapWarGame.OnAvailableTile(tile, on)
end

function MapWarGame.OnAvailablePiece(piece, on)
end

function MapWarGame.OnDiceThrown(player, value)
end

function MapWarGame.OnTurnPassed(player)
    if not game.running then
        return
    end
    game.turns = game.turns + 1
    if game.turns > MAX_TURNS then
        finish(string.format("WarGame: stopped after %d turns", MAX_TURNS))
        return
    end
    print(string.format("WarGame: turn %d %s", game.turns, player.sName))
    later(0.1, "wgdice", "MapWarGame.Throw")
end

function MapWarGame.OnPieceAttacked(attacker, victim, damage)
    print(string.format("WarGame: %s attacked %s for %d", describe(attacker), describe(victim), damage))
    victim.iEnergy = victim.iEnergy - damage
    later(0.2, "wgstruck", "MapWarGame.MoveDone")
end

function MapWarGame.OnLifeDrained(drainer, victim, amount)
    print(string.format("WarGame: %s drained %s for %d", describe(drainer), describe(victim), amount))
    victim.iEnergy = victim.iEnergy - amount
    drainer.iEnergy = math.min(drainer.iMaxEnergy, drainer.iEnergy + amount)
    later(0.2, "wgstruck", "MapWarGame.MoveDone")
end

function MapWarGame.OnPieceKilled(killer, victim)
    print(string.format("WarGame: %s killed %s", describe(killer), describe(victim)))
    if victim.PieceTypeName == "Necromancer" and victim.oOwner ~= nil then
        victim.oOwner:CheckToKillZombies()
    end
end

function MapWarGame.OnBeforeDeletePiece(piece)
    local body = piece.oObj
    if body ~= nil then
        piece.oObj = nil
        body:Del()
    end
end

function MapWarGame.OnZombieInvoked(invoker, zombie)
    game.pieces = game.pieces + 1
    zombie.iEnergy = 16
    zombie.iMaxEnergy = 16
    zombie.oObj = place("WarGamePiece" .. game.pieces, zombie.v3Pos, MESHES.Zombie)
    print(string.format("WarGame: %s raised a zombie", describe(invoker)))
    later(0.2, "wgraised", "MapWarGame.MoveDone")
end

function MapWarGame.OnGameFinished(winner)
    finish(string.format("WarGame: %s wins", winner.sName))
end

function MapWarGame.OnPieceChangedState(piece, previous, state)
end

function MapWarGame.FocusCamOn(piece)
end

-- Pacing ----------------------------------------------------------------------

-- The current player's throw: a computer side starts its move at once; a
-- throw that leaves it no piece of the kind ends the move here.
-- The current player's throw: a computer side starts its move at once; the
-- player's side waits for the player's choice with the cursor on the first
-- piece the throw allows. A throw that leaves a side no piece of the kind
-- ends the move here; one whose pieces have nowhere to go was passed on by
-- the engine.
function MapWarGame.Throw()
    if not game.running then
        return
    end
    local face = throw()
    -- The computer breaks its ties with the shared generator: seeded by the
    -- turn's number before each throw, its choices follow the board alone,
    -- not the draws the rest of the crypt has made meanwhile.
    Game.SRand(game.turns * 7919 + 1)
    local result = AIWarGame.OnDiceThrown(face)
    local player = AIWarGame.GetCurrentPlayer()
    if result ~= 1 or player == nil then
        return
    end
    if not player:HasAvailablePieces() then
        if not player.bCPUControlled then
            print(string.format("WarGame: %s threw %d, no piece of that kind", player.sName, face))
        end
        later(0.1, "wgnone", "MapWarGame.MoveDone")
        return
    end
    if player.bCPUControlled then
        return
    end
    local piece = player:GetSelectedPiece()
    if piece ~= nil and piece.oTile ~= nil then
        player:SetSelectedTile(piece.oTile)
    end
    game.waiting = true
    print(string.format("WarGame: %s threw %d, %d pieces may act", player.sName, face, player:NumAvailablePieces()))
end

-- The player's controls ---------------------------------------------------------

-- The player's side while it waits for a choice; nil otherwise.
local function waitingPlayer()
    if not game.running or not game.waiting then
        return nil
    end
    local player = AIWarGame.GetCurrentPlayer()
    if player == nil or player.bCPUControlled then
        return nil
    end
    return player
end

local function tileName(tile)
    if tile == nil then
        return "no tile"
    end
    local p = tile.v3Pos
    return string.format("row %d column %d", math.floor((p.z - game.origin.z) / SPACING + 0.5),
                         math.floor((p.x - game.origin.x) / SPACING + 0.5))
end

local function cursor(step)
    local player = waitingPlayer()
    if player ~= nil then
        player[step](player)
    end
end

function CryptWarGame.CursorN() cursor("SelectTileN") end
function CryptWarGame.CursorS() cursor("SelectTileS") end
function CryptWarGame.CursorW() cursor("SelectTileW") end
function CryptWarGame.CursorE() cursor("SelectTileE") end

local function acted(player, piece, verb, tile)
    game.waiting = false
    print(string.format("WarGame: %s's %s %s %s", player.sName, piece.PieceTypeName, verb, tileName(tile)))
end

-- On one of the throw's pieces: that piece is chosen and its targets shown.
-- Elsewhere: the chosen piece strikes, moves or raises a zombie there.
function CryptWarGame.Choose()
    local player = waitingPlayer()
    if player == nil then
        return
    end
    local tile = player:GetSelectedTile()
    if tile == nil then
        return
    end
    local there = tile.oPiece
    if there ~= nil and there:IsAvailable() then
        player:SetSelectedPiece(there)
        there:ComputeAllAvailableTiles()
        print(string.format("WarGame: %s chose its %s on %s", player.sName, there.PieceTypeName, tileName(tile)))
        return
    end
    local piece = player:GetSelectedPiece()
    if piece == nil then
        return
    end
    if piece:CanAttackTile(tile) then
        acted(player, piece, "strikes at", tile)
        piece:Attack(tile)
    elseif piece:CanMoveToTile(tile) then
        acted(player, piece, "moves to", tile)
        piece:MoveTo(tile)
    elseif piece:CanInvokeOnTile(tile) then
        acted(player, piece, "raises a zombie on", tile)
        player:InvokeZombie(piece, tile)
    else
        print(string.format("WarGame: %s's %s cannot act on %s", player.sName, piece.PieceTypeName, tileName(tile)))
    end
end

function CryptWarGame.Drain()
    local player = waitingPlayer()
    if player == nil then
        return
    end
    local tile, piece = player:GetSelectedTile(), player:GetSelectedPiece()
    if tile ~= nil and piece ~= nil and piece:CanDrainLifeOnTile(tile) then
        acted(player, piece, "drains", tile)
        piece:DrainLife(tile)
    end
end

function CryptWarGame.NextPiece()
    local player = waitingPlayer()
    if player == nil then
        return
    end
    player:SelectNextAvailablePiece()
    local piece = player:GetSelectedPiece()
    if piece ~= nil and piece.oTile ~= nil then
        player:SetSelectedTile(piece.oTile)
    end
end

function CryptWarGame.EndMove()
    local player = waitingPlayer()
    if player == nil then
        return
    end
    game.waiting = false
    print(string.format("WarGame: %s ends its move", player.sName))
    AIWarGame.OnMoveDone()
end

local CONTROLS = { DigitalUp = "CryptWarGame.CursorN", DigitalDown = "CryptWarGame.CursorS",
                   DigitalLeft = "CryptWarGame.CursorW", DigitalRight = "CryptWarGame.CursorE",
                   DirectionalAttack = "CryptWarGame.Choose", Special = "CryptWarGame.Drain",
                   RangedAttack = "CryptWarGame.NextPiece", AreaAttack = "CryptWarGame.EndMove" }

function bindControls(on)
    for action, func in pairs(CONTROLS) do
        Input.Bind(0, "Walk", action, on and func or "")
    end
end

function MapWarGame.MoveDone()
    if game.running then
        AIWarGame.OnMoveDone()
    end
end

-- The tour page ---------------------------------------------------------------

-- The board's row-0, column-0 corner: the board's middle AHEAD before
-- Kestrel, seen from the player's camera, on the floor (the fixed origin
-- without them).
local function boardOrigin()
    local half = SPACING * 2.5
    -- a board laid at a place of the level's own
    if game.middle ~= nil then
        return { x = game.middle.x - half, y = game.middle.y, z = game.middle.z - half }
    end
    local kestrel, cam = Game.GetEntity("Kestrel"), Game.GetEntity("PlayerCam")
    if kestrel == nil or cam == nil then
        return ORIGIN
    end
    local k, c = kestrel.Pos, cam.Pos
    local dx, dz = k.x - c.x, k.z - c.z
    local length = math.sqrt(dx * dx + dz * dz)
    if length < 1 then
        return ORIGIN
    end
    return { x = k.x + dx / length * AHEAD - half, y = ORIGIN.y, z = k.z + dz / length * AHEAD - half }
end

-- middle: where the board's middle lies (else before Kestrel); person: the
-- person at the keys plays the top side (no recording is asked for).
function MiniGames.WarGame(done, middle, person)
    game = { done = done, turns = 0, running = true, seed = 1, tiles = 0, pieces = 0, waiting = false, waits = 0,
             middle = middle, person = person }
    CryptWarGame.Start()
end

-- Whether a game is on the board.
function CryptWarGame.Running()
    return game.running
end

-- The board is laid once Kestrel stands in the crypt as its player.
function CryptWarGame.Start()
    local kestrel = Game.GetEntity("Kestrel")
    if (kestrel == nil or kestrel.UsrControl ~= 0) and game.waits < 40 then
        game.waits = game.waits + 1
        later(0.25, "wgstart", "CryptWarGame.Start")
        return
    end
    local done = game.done
    if not game.person then
        Game.Set("InputFile", "WarGame.Input")
        Game.Set("InputFileStatus", 1)
    end
    game.origin = boardOrigin()
    game.cursor = place("WarGameCursor", game.origin, CURSOR_MESH)
    bindControls(true)
    AIWarGame.Init(game.origin.x, game.origin.y, game.origin.z, SPACING)
    local top = AIWarGame.GetTopPlayer()
    local bottom = AIWarGame.GetBottomPlayer()
    if top == nil or bottom == nil then
        print("WarGame: no game")
        game.running = false
        bindControls(false)
        later(0, "wgdone", done)
        return
    end
    bottom.iSkillLevel = 4
    print(string.format("WarGame: %d tiles, %d pieces, board at (%.0f, %.0f, %.0f)", game.tiles, game.pieces,
                        game.origin.x, game.origin.y, game.origin.z))
end
