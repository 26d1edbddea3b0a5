-- The crypt's board war game, a page of the mini-game tour
-- (MiniGames.WarGame(done)): a 6 x 6 board on the cloister's floor, an
-- entity per tile and per piece, both sides played by the computer (the top
-- side at skill 1, the bottom side at skill 4), dice from the page's own
-- generator. The engine raises the "MapWarGame" events; this table shows
-- them, applies the damage to the pieces' energy and ends each move with
-- AIWarGame.OnMoveDone. The game stops when a side has lost every piece or
-- after 30 turns. The page starts the tour's recording, whose "Parry" held
-- from 16 s to 17 s shows the pieces' life bars.
MiniGames = MiniGames or {}
CryptWarGame = CryptWarGame or {}
MapWarGame = MapWarGame or {}

function CryptWarGame.main()
end

local MAX_TURNS = 30
local ORIGIN = { x = 4200, y = 0, z = -160 }
local SPACING = 64

local MESHES = {
    Lycan = "Models/Chars/LycanthropeLesser/LycanthropeLesser.M3D",
    Vampire = "Models/Props/Phantom/Phantom.M3D",
    Necromancer = "Models/Chars/Necromancer/Necromancer.M3D",
    Zombie = "Models/Chars/Zombie/Zombie.M3D",
}

local game = { done = nil, turns = 0, running = false, seed = 1, tiles = 0, pieces = 0 }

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

local function finish(line)
    if not game.running then
        return
    end
    game.running = false
    print(line)
    AIWarGame.DeleteVisualObjects()
    AIWarGame.End()
    later(0.5, "wgdone", game.done)
end

-- Events ----------------------------------------------------------------------

function MapWarGame.OnTileCreated(tile)
    game.tiles = game.tiles + 1
    tile.oObj = place("WarGameTile" .. game.tiles, tile.v3Pos, nil)
end

function MapWarGame.OnPieceCreated(piece)
    game.pieces = game.pieces + 1
    piece.oObj = place("WarGamePiece" .. game.pieces, piece.v3Pos, MESHES[piece.PieceTypeName])
    piece.iMaxEnergy = piece.iEnergy
end

function MapWarGame.OnPieceMoved(piece)
    later(0.1, "wgmoved", "MapWarGame.MoveDone")
end

function MapWarGame.OnPieceSelectionChange(old, new)
end

function MapWarGame.OnTileSelectionChange(old, new)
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
    zombie.iEnergy = 50
    zombie.iMaxEnergy = 50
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
function MapWarGame.Throw()
    if not game.running then
        return
    end
    local face = throw()
    local result = AIWarGame.OnDiceThrown(face)
    local player = AIWarGame.GetCurrentPlayer()
    if result == 1 and player ~= nil and not player:HasAvailablePieces() then
        later(0.1, "wgnone", "MapWarGame.MoveDone")
    end
end

function MapWarGame.MoveDone()
    if game.running then
        AIWarGame.OnMoveDone()
    end
end

-- The tour page ---------------------------------------------------------------

function MiniGames.WarGame(done)
    game = { done = done, turns = 0, running = true, seed = 1, tiles = 0, pieces = 0 }
    Game.Set("InputFile", "MiniGames.Input")
    Game.Set("InputFileStatus", 1)
    AIWarGame.Init(ORIGIN.x, ORIGIN.y, ORIGIN.z, SPACING)
    local top = AIWarGame.GetTopPlayer()
    local bottom = AIWarGame.GetBottomPlayer()
    if top == nil or bottom == nil then
        print("WarGame: no game")
        game.running = false
        later(0, "wgdone", done)
        return
    end
    top.bCPUControlled = true
    top.iSkillLevel = 1
    bottom.iSkillLevel = 4
    print(string.format("WarGame: %d tiles, %d pieces", game.tiles, game.pieces))
end
