// The board war game against a recording "MapWarGame" script table: the
// board, the turn flow, the pieces' rules and motion, the players and the
// computer's choice on small positions worked by hand, and the requests of a
// script to end the game from inside its events.
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "hud/wargame/WarGame.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Each event appends one line: its name, then each argument (tiles as
// T<row><column> from their position at spacing 100, pieces by kind name and
// owner, players by name, numbers with their Lua type).
const char* kRecorder = R"lua(
events = {}
local function name(v)
  if v == nil then return 'nil' end
  if type(v) == 'number' then return 'n' .. tostring(v) end
  if type(v) == 'boolean' then return 'b' .. tostring(v) end
  local t = v.ScriptType
  if t == 'WarGameTile' then
    local p = v.v3Pos
    return 'T' .. math.floor(p.z / 100 + 0.5) .. math.floor(p.x / 100 + 0.5)
  elseif t == 'WarGamePiece' then
    local o = v.oOwner
    return v.PieceTypeName .. '@' .. (o and string.sub(o.sName, 1, 1) or '?')
  elseif t == 'WarGamePlayer' then
    return v.sName
  end
  return '?' .. tostring(t)
end
MapWarGame = {}
for _, e in ipairs({'OnTileCreated', 'OnPieceCreated', 'OnPieceMoved', 'OnPieceSelectionChange',
    'OnTileSelectionChange', 'OnAvailableTile', 'OnAvailablePiece', 'OnDiceThrown', 'OnTurnPassed',
    'OnPieceAttacked', 'OnLifeDrained', 'OnPieceKilled', 'OnBeforeDeletePiece', 'OnZombieInvoked',
    'OnGameFinished', 'OnPieceChangedState', 'FocusCamOn'}) do
  MapWarGame[e] = function(...)
    local line = e
    for i = 1, select('#', ...) do line = line .. ' ' .. name((select(i, ...))) end
    events[#events + 1] = line
    local hook = hooks and hooks[e]
    if hook then hook(...) end
  end
end
)lua";

// Lets a recorder hook finish a move from inside a game event, which is how the tests reach the
// manager while one of its operations is still running. It hands no value back to Lua.
int TestMoveDone(lua_State*) {
    // Find gives null once the manager is closed, so a hook that runs without a manager does
    // nothing here.
    if (WarGameManager* game = WarGameManager::Find())
        game->OnMoveDone();
    return 0;
}

// Asks for the end of the game by request, because it is called from hooks inside the manager's
// own work. The test with an OnAvailablePiece hook checks that the close waits for that work to
// end.
int TestEnd(lua_State*) {
    WarGameManager::RequestClose();
    return 0;
}

// Requests a new game with the same origin and spacing as Start. The recorder and Names divide
// positions by 100, so another spacing would give wrong tile names.
int TestInit(lua_State*) {
    WarGameManager::RequestInit(V3D(0, 0, 0), 100);
    return 0;
}

// Gives each test a new world, a Lua state with the recorder loaded, a captured debug log and a
// fixed random seed. A typical test calls Start, swaps the opening pieces for a few of its own
// with ClearPieces and Put, triggers one operation and then reads Events and log.
struct WarGameTest : ::testing::Test {
    // Collects the debug text until a test clears it. Clear it just before the operation under
    // test, or the search may find a line from an earlier step.
    std::string log;
    // Borrowed from the Lua machine: it is valid from LuaStart to LuaClose and is not closed
    // through this pointer.
    lua_State* L = nullptr;
    cWorld* world = nullptr;

    // The user pointer is the address of log, as given to SetDebugSink in SetUp.
    static void Sink(DebugChannel, const char* text, void* user) { *static_cast<std::string*>(user) += text; }

    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        LuaStart();
        L = GetLuaState();
        // The recorder has to be in place before a game starts, because Init already fires events:
        // 36 tiles, 12 pieces and the first turn.
        Lua(kRecorder);
        lua_register(L, "TestMoveDone", TestMoveDone);
        lua_register(L, "TestEnd", TestEnd);
        lua_register(L, "TestInit", TestInit);
        SetDebugSink(Sink, &log);
        // A fixed seed makes random draws repeat from run to run.
        SRand(7);
    }
    void TearDown() override {
        // Runs while Lua, the world and the log still exist. Some tests have closed the manager by
        // now, so Close has to accept that there is none.
        WarGameManager::Close();
        // The sink holds the address of a member of this fixture, so it is removed before the
        // fixture goes away.
        SetDebugSink(nullptr, nullptr);
        LuaClose();
        delete world;
        SetWorld(nullptr);
    }
    // A chunk that fails to load or run leaves its message on top of the stack, which becomes the
    // failure text. The assertion returns from this helper alone, so the calling test goes on.
    void Lua(const char* code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }
    // Copies the Lua array into C++ strings and leaves the Lua stack as it found it, so it can be
    // called between other stack operations.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        lua_getglobal(L, "events");
        // Lua arrays start at 1 and the recorder appends without gaps, so the first nil marks the
        // end.
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                // The nil is popped before leaving the loop, so that the pop after the loop
                // removes the events table itself.
                lua_pop(L, 1);
                break;
            }
            // The text is copied before the pop, since Lua guarantees the pointer only while the
            // string is on the stack.
            out.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }
    // The recorded lines that start with the event's name, in order.
    std::vector<std::string> Events(const std::string& event) {
        std::vector<std::string> out;
        // The name must be followed by a space or be the whole line. Asking for "OnPiece"
        // therefore does not return "OnPieceMoved Lycan@B".
        for (const std::string& e : Events())
            if (e.compare(0, event.size() + 1, event + " ") == 0 || e == event)
                out.push_back(e);
        return out;
    }
    // The recorder looks up the global table at each event, so replacing it is enough to begin a
    // new recording. The hooks stay installed.
    void ClearEvents() { Lua("events = {}"); }

    // Starts a full game with the board's corner at the origin: 6 by 6 tiles, six pieces a side
    // and the top player to move. The events of Init are recorded too, so most tests clear them
    // before acting.
    WarGameManager* Start() {
        WarGameManager* game = WarGameManager::GetInstance();
        game->Init(V3D(0, 0, 0), 100);
        return game;
    }
    // The row runs along z and the column along x, so Tile(1, 2) is at x 200, z 100. A manager
    // must exist, because the result of Find is used unchecked.
    cTile* Tile(int row, int column) { return WarGameManager::Find()->GetTile(row, column); }
    // Empties both sides (no events).
    void ClearPieces() {
        WarGameManager* game = WarGameManager::Find();
        for (cGamePlayer* p : {game->GetTopPlayer(), game->GetBottomPlayer()})
            Empty(p);
    }
    // Places a piece by hand. The kinds are 0 Lycan, 1 Vampire, 2 Necromancer and 3 Zombie. The
    // tile should be free: a piece already there would lose its place on the tile while staying in
    // its owner's list.
    cPiece* Put(cGamePlayer* owner, int kind, int row, int column) {
        cPiece* piece = cPiece::Create(kind);
        cTile* tile = Tile(row, column);
        // Piece and tile must name each other, and so must piece and owner. The rules look at the
        // tiles, the turn and win checks at the owner's list, so a missing link would give a
        // position that contradicts itself.
        piece->oTile = tile;
        piece->v3Pos = tile->v3Pos;
        tile->SetPiece(piece);
        piece->oOwner = owner;
        owner->Pieces.push_back(piece);
        return piece;
    }
    // Writes tiles as row then column, joined by spaces, in list order. A tile at z 100, x 200
    // becomes "12", so one string compares both the choice of tiles and their order.
    std::string Names(const std::vector<cTile*>& tiles) {
        std::string s;
        for (cTile* t : tiles)
            s += (s.empty() ? "" : " ") + std::to_string(int(std::lround(t->v3Pos.z / 100))) +
                 std::to_string(int(std::lround(t->v3Pos.x / 100)));
        return s;
    }
    // A script method with one object argument, or none: its result as text.
    std::string Call(cBaseScriptType* object, const char* method, cBaseScriptType* argument, bool none = false) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        // Keeps two calls apart: one with no argument at all and one that passes a null object.
        if (!none)
            w.WriteObject(argument);
        // Starting from an empty stack means that index -1 after the call is the method's own
        // result and not something left from before.
        lua_settop(L, 0);
        const int n = object->CallFunction(method, &args, L);
        // The count of results is tested first, as a method without a result leaves nothing to
        // read. Booleans become "true" or "false", and a number gets six decimals, so 2 reads
        // "2.000000".
        std::string r = n < 1                  ? "none"
                        : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                               : std::to_string(lua_tonumber(L, -1));
        lua_settop(L, 0);
        return r;
    }
    std::string Call(cBaseScriptType* object, const char* method) { return Call(object, method, nullptr, true); }
    // Deletes a side's pieces directly, without the kill and delete steps of the game. DeadPieces
    // is not touched, so a test that has killed a piece must clear that list before the piece is
    // deleted here.
    void Empty(cGamePlayer* p) {
        for (cPiece* piece : p->Pieces) {
            // The tile lets go of the piece before the delete, or it would go on naming an object
            // that no longer exists.
            if (piece->oTile)
                piece->oTile->SetPiece(nullptr);
            delete piece;
        }
        p->Pieces.clear();
        // The available list holds the same pieces as the main one and must not outlive them.
        p->AvailablePieces.clear();
    }
};

// Manager ---------------------------------------------------------------------------------------------

TEST_F(WarGameTest, InitBuildsTheBoardAndGivesTheTopPlayerOneAction) {
    WarGameManager* game = Start();
    EXPECT_TRUE(WarGameManager::IsRunning());
    // The colour alternates with row plus column: (0, 0) and (3, 3) have even sums and are white,
    // while (0, 1), (5, 0) and (0, 5) have odd sums and are not. The two edge cases also catch
    // swapped x and z.
    struct Case {
        int row, column;
        float x, z;
        bool white;
    } cases[] = {{0, 0, 0, 0, true},
                 {0, 1, 100, 0, false},
                 {5, 0, 0, 500, false},
                 {0, 5, 500, 0, false},
                 {3, 3, 300, 300, true}};
    for (const Case& c : cases) {
        cTile* t = Tile(c.row, c.column);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->v3Pos.x, c.x) << c.row << c.column;
        EXPECT_FLOAT_EQ(t->v3Pos.y, 0);
        EXPECT_FLOAT_EQ(t->v3Pos.z, c.z) << c.row << c.column;
        EXPECT_EQ(t->bIsWhite, c.white) << c.row << c.column;
    }
    const std::vector<std::string> e = Events();
    // The order is 36 tiles, then 12 pieces at indices 36 to 47, then the first turn at 48.
    ASSERT_EQ(e.size(), 36u + 12u + 1u);
    EXPECT_EQ(e[0], "OnTileCreated T00");
    EXPECT_EQ(e[1], "OnTileCreated T01"); // row by row
    EXPECT_EQ(e[36], "OnPieceCreated Lycan@T");
    EXPECT_EQ(e[47], "OnPieceCreated Lycan@B");
    EXPECT_EQ(e[48], "OnTurnPassed TopPlayer");
    cGamePlayer* top = game->GetTopPlayer();
    cGamePlayer* bottom = game->GetBottomPlayer();
    EXPECT_EQ(game->GetCurrentPlayer(), top);
    EXPECT_EQ(top->ActionsAllowed, 1);
    EXPECT_EQ(top->ActionsDone, 0);
    EXPECT_FALSE(top->bCPUControlled);
    EXPECT_TRUE(bottom->bCPUControlled);
    EXPECT_EQ(top->sName, "TopPlayer");
    EXPECT_EQ(bottom->sName, "BottomPlayer");
    const char* kinds[] = {"Lycan", "Vampire", "Necromancer", "Necromancer", "Vampire", "Lycan"};
    ASSERT_EQ(bottom->Pieces.size(), 6u);
    // Checks both directions of the link between piece and tile for the bottom row, and that the
    // top side stands in the same column order in row 0.
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(bottom->Pieces[j]->PieceTypeName, kinds[j]);
        EXPECT_EQ(bottom->Pieces[j]->oTile, Tile(5, j));
        EXPECT_EQ(Tile(5, j)->GetPiece(), bottom->Pieces[j]);
        EXPECT_EQ(top->Pieces[j]->oTile, Tile(0, j));
    }
    EXPECT_EQ(game->GetOpponent(top), bottom);
    EXPECT_EQ(game->GetOpponent(bottom), top);
}

TEST_F(WarGameTest, ActionsAllowedFollowTheNextPlayersPiecesOtherThanZombies) {
    // Zombies left out, one or two pieces give 3 actions, three or four give 2, and five or six
    // give 1. With zombies alone nothing is counted and the previous value stays, as in the last
    // case. Elsewhere the previous value differs from the expected one, so a value left unchanged
    // would fail.
    struct Case {
        std::vector<int> kinds;
        int previous, expected;
    } cases[] = {
        {{2, 2, 3, 3}, 1, 3},       {{0}, 1, 3},   {{0, 1, 2}, 1, 2}, {{0, 1, 2, 2}, 3, 2}, {{0, 1, 2, 2, 1}, 3, 1},
        {{0, 1, 2, 2, 1, 0}, 3, 1}, {{3, 3}, 2, 2}};
    for (const Case& c : cases) {
        WarGameManager* game = Start();
        ClearPieces();
        cGamePlayer* top = game->GetTopPlayer();
        cGamePlayer* bottom = game->GetBottomPlayer();
        // The top side needs a piece as well, because an empty side would end the game instead of
        // passing the turn.
        Put(top, 0, 0, 0);
        for (size_t i = 0; i < c.kinds.size(); ++i)
            Put(bottom, c.kinds[i], 5, int(i));
        bottom->ActionsAllowed = c.previous;
        ClearEvents();
        // The top player has a single action in its first turn, so one finished move hands over to
        // the bottom player.
        game->OnMoveDone();
        EXPECT_EQ(game->GetCurrentPlayer(), bottom);
        EXPECT_EQ(bottom->ActionsAllowed, c.expected) << c.kinds.size() << " previous " << c.previous;
        EXPECT_EQ(bottom->ActionsDone, 0);
        EXPECT_EQ(Events("OnTurnPassed"), std::vector<std::string>{"OnTurnPassed BottomPlayer"});
        // the same player moves again until its actions are spent
        if (c.expected > 1) {
            // Tried just where more than one action is allowed. With one, this move would spend it
            // and the turn would go back to the top player.
            game->OnMoveDone();
            EXPECT_EQ(game->GetCurrentPlayer(), bottom);
            EXPECT_EQ(bottom->ActionsDone, 1);
        }
        WarGameManager::Close();
    }
}

TEST_F(WarGameTest, AnEmptySideLosesAndTheTopSideIsTestedFirst) {
    // With both sides empty the bottom player wins, which shows that the top side is looked at
    // first. The winner does not depend on whose turn it is, as the first two cases show.
    struct Case {
        bool topEmpty, bottomEmpty, bottomCurrent;
        const char* winner;
    } cases[] = {{true, false, false, "BottomPlayer"},
                 {true, false, true, "BottomPlayer"},
                 {false, true, false, "TopPlayer"},
                 {true, true, true, "BottomPlayer"}};
    for (const Case& c : cases) {
        WarGameManager* game = Start();
        // Both sides are still full here, so this move just passes the turn to the bottom player
        // before the pieces are removed.
        if (c.bottomCurrent)
            game->OnMoveDone();
        if (c.topEmpty)
            Empty(game->GetTopPlayer());
        if (c.bottomEmpty)
            Empty(game->GetBottomPlayer());
        log.clear();
        ClearEvents();
        game->OnMoveDone();
        EXPECT_FALSE(WarGameManager::IsRunning());
        EXPECT_EQ(Events("OnGameFinished"), std::vector<std::string>{std::string("OnGameFinished ") + c.winner});
        EXPECT_TRUE(Events("OnTurnPassed").empty());
        EXPECT_NE(log.find(std::string(c.winner) + " WINS THE GAME\n"), std::string::npos) << log;
        // the highlights are cleared twice: after the move and at the end
        EXPECT_EQ(Events("OnAvailableTile").size(), 72u);
        EXPECT_NE(WarGameManager::Find(), nullptr); // decided, not closed
        WarGameManager::Close();
    }
}

// In these tests OnDiceThrown returns true when the turn stays with the player and false when it
// has been passed on.
TEST_F(WarGameTest, ADiceThrowForAMissingKindCountsAHumansFailureAndPassesNothing) {
    // GetInstance gives a manager even before Init, which makes it possible to throw the dice with
    // no board and no players.
    WarGameManager* idle = WarGameManager::GetInstance();
    EXPECT_TRUE(idle->OnDiceThrown(0)); // no game, no current player
    WarGameManager::Close();
    for (bool computer : {false, true}) {
        WarGameManager* game = Start();
        ClearPieces();
        cGamePlayer* top = game->GetTopPlayer();
        top->bCPUControlled = computer;
        // The top side has a necromancer and the throw asks for kind 0, so no piece matches. Both
        // sides keep a piece, so that neither has lost.
        Put(top, 2, 0, 2);
        Put(game->GetBottomPlayer(), 2, 5, 2);
        ClearEvents();
        EXPECT_TRUE(game->OnDiceThrown(0)); // no lycanthrope left
        EXPECT_EQ(top->iConsecutiveFailures, computer ? 0 : 1);
        EXPECT_EQ(game->GetCurrentPlayer(), top);
        EXPECT_TRUE(Events("OnTurnPassed").empty());
        WarGameManager::Close();
    }
}

TEST_F(WarGameTest, AnUpdateThatDecidesTheGameClosesTheManagerAfterItReturns) {
    WarGameManager* game = Start();
    ClearPieces();
    cGamePlayer* top = game->GetTopPlayer();
    cPiece* lycan = Put(top, 0, 0, 0);
    cPiece* victim = Put(game->GetBottomPlayer(), 3, 1, 1);
    // A piece needs an entity to turn, and without one it would stay in its first state and the
    // strike would never come.
    lycan->oObj = new cObjEntity("Lycan1", 0, 0, 0);
    // the bottom side's last piece goes: the script ends the move there
    Lua("hooks = { OnBeforeDeletePiece = function() TestMoveDone() end }");
    lycan->StartAttack(victim);
    victim->iEnergy = 25; // struck for 30 - 1
    log.clear();
    // The manager is looked up again for each pass because an Update can end with the manager
    // closed. The pointer taken at the start would then be stale. Twenty passes of 0.1 give at
    // most 2 seconds of game time.
    for (int i = 0; i < 20 && WarGameManager::Find(); ++i)
        WarGameManager::Find()->Update(0.1f);
    EXPECT_EQ(WarGameManager::Find(), nullptr);
    EXPECT_FALSE(WarGameManager::IsRunning());
    // The two messages are searched as one string, so the win has to be logged directly before the
    // close.
    EXPECT_NE(log.find("TopPlayer WINS THE GAME\nClosing WarGameManager\n"), std::string::npos) << log;
    EXPECT_EQ(Events("OnGameFinished"), std::vector<std::string>{"OnGameFinished TopPlayer"});
}

TEST_F(WarGameTest, AScriptsEndOrRestartInsideAnEventWaitsForTheOperation) {
    WarGameManager* game = Start();
    // Both lycanthropes fire this hook, so the end is requested twice within one dice throw. Two
    // events but one close show that the first request neither cuts the operation short nor is
    // carried out twice.
    Lua("hooks = { OnAvailablePiece = function() TestEnd() end }");
    log.clear();
    EXPECT_TRUE(game->OnDiceThrown(0)); // the human's lycanthropes light up, then the game ends
    // The close has happened by the time OnDiceThrown returns, so the old game pointer must not be
    // used from here on.
    EXPECT_EQ(WarGameManager::Find(), nullptr);
    EXPECT_EQ(Events("OnAvailablePiece").size(), 2u);
    size_t closes = 0;
    for (size_t at = log.find("Closing WarGameManager"); at != std::string::npos;
         at = log.find("Closing WarGameManager", at + 1))
        ++closes;
    EXPECT_EQ(closes, 1u);

    // The hook removes itself before it asks for a new game. Otherwise the first turn of the
    // second game would ask for a third, and so on.
    Lua("hooks = { OnTurnPassed = function() hooks = nil TestInit() end }");
    ClearEvents();
    game = Start(); // the new game asks for another from its first turn event
    EXPECT_EQ(WarGameManager::Find(), game);
    EXPECT_TRUE(WarGameManager::IsRunning());
    // Two boards of 36 tiles, the first one and the one asked for from its turn event. The six
    // pieces checked next show that the second game replaces the first and does not add to it.
    EXPECT_EQ(Events("OnTileCreated").size(), 72u);
    EXPECT_EQ(game->GetTopPlayer()->Pieces.size(), 6u);
}

// Board -----------------------------------------------------------------------------------------------

TEST_F(WarGameTest, TilesLinkTheirNeighboursAndRefuseWrongObjects) {
    Start();
    cTile* corner = Tile(0, 0);
    // The links run clockwise from north, and north is the lower row: index 2 is east, 3
    // south-east and 4 south. From the corner (0, 0) these are the three that exist, and the
    // others are null.
    const cTile* expected[8] = {nullptr, nullptr, Tile(0, 1), Tile(1, 1), Tile(1, 0), nullptr, nullptr, nullptr};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(corner->Neighbours[d], expected[d]) << d;
    cTile* middle = Tile(2, 3);
    const cTile* around[8] = {Tile(1, 3), Tile(1, 4), Tile(2, 4), Tile(3, 4),
                              Tile(3, 3), Tile(3, 2), Tile(2, 2), Tile(1, 2)};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(middle->Neighbours[d], around[d]) << d;
    EXPECT_EQ(Tile(5, 5)->Neighbours[cTile::SE], nullptr);

    auto* body = new cObjEntity("TileBody", 0, 0, 0);
    // AccessObject takes the address of a base class pointer, so the entity goes through a
    // variable of that type. The last argument is true to write and false to read.
    cBaseScriptType* value = body;
    EXPECT_TRUE(corner->AccessObject("oObj", &value, true));
    cPiece* piece = Tile(0, 1)->GetPiece();
    // A refused write has to leave the earlier object in place, which the following GetObj check
    // confirms.
    value = piece;
    EXPECT_FALSE(corner->AccessObject("oObj", &value, true)); // a piece is no entity
    EXPECT_EQ(corner->GetObj(), body);
    value = body;
    EXPECT_FALSE(corner->AccessObject("oPiece", &value, true)); // an entity is no piece
    EXPECT_EQ(corner->GetPiece(), WarGameManager::Find()->GetTopPlayer()->Pieces[0]);
    value = nullptr;
    EXPECT_TRUE(corner->AccessObject("oObj", &value, true));
    EXPECT_EQ(corner->GetObj(), nullptr);
    // Starts out as a real object, so that the null found afterwards must have been written by the
    // read.
    cBaseScriptType* read = body;
    EXPECT_TRUE(corner->AccessObject("oObj", &read, false));
    EXPECT_EQ(read, nullptr);
    // a piece's tile and owner are read only
    value = Tile(3, 3);
    EXPECT_FALSE(piece->AccessObject("oTile", &value, true));
    EXPECT_EQ(piece->oTile, Tile(0, 1));
}

TEST_F(WarGameTest, EventsPassTheirArgumentsInOrderWithFlagsAsIntegers) {
    WarGameManager* game = Start();
    cGamePlayer* top = game->GetTopPlayer();
    ClearEvents();
    // With two vampires available the first one is selected at once, which explains the selection
    // event from nil to a vampire.
    game->OnDiceThrown(1); // vampires
    const std::vector<std::string> pieces = Events("OnAvailablePiece");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "OnAvailablePiece Vampire@T n1");
    EXPECT_EQ(Events("OnPieceSelectionChange"), std::vector<std::string>{"OnPieceSelectionChange nil Vampire@T"});
    ClearEvents();
    // The 36 lines with flag 0 reset the whole board, then one line with flag 1 follows for each
    // target. The vampire stands at (0, 1) between two friends, which leaves (1, 2), (1, 1) and
    // (1, 0).
    Call(top->Pieces[1], "ComputeAllAvailableTiles");
    const std::vector<std::string> tiles = Events("OnAvailableTile");
    ASSERT_EQ(tiles.size(), 36u + 3u);
    EXPECT_EQ(tiles[0], "OnAvailableTile T00 n0");
    EXPECT_EQ(tiles[36], "OnAvailableTile T12 n1"); // south-east, south, south-west
    ClearEvents();
    // Selecting (2, 2), then going east and north, gives (2, 3) and (1, 3). Each event names the
    // old tile before the new one.
    top->SetSelectedTile(Tile(2, 2));
    sArgCollection none{};
    top->CallFunction("SelectTileE", &none, nullptr);
    top->CallFunction("SelectTileN", &none, nullptr);
    EXPECT_EQ(top->GetSelectedTile(), Tile(1, 3));
    EXPECT_EQ(Events("OnTileSelectionChange"),
              (std::vector<std::string>{"OnTileSelectionChange nil T22", "OnTileSelectionChange T22 T23",
                                        "OnTileSelectionChange T23 T13"}));
    ClearEvents();
    // The event gives the old state and then the new one as numbers: idle is 0 and walking is 2.
    top->Pieces[0]->SetState(cPiece::STATE_WALK);
    EXPECT_EQ(Events(), std::vector<std::string>{"OnPieceChangedState Lycan@T n0 n2"});
    ClearEvents();
    // Calls the listener directly, so no throw is carried out and just the form of the event is
    // tested.
    game->GetListener()->OnDiceThrown(top, 3);
    EXPECT_EQ(Events(), std::vector<std::string>{"OnDiceThrown TopPlayer n3"});
}

// Pieces ----------------------------------------------------------------------------------------------

TEST_F(WarGameTest, PiecesFindTheirTargetTilesByKind) {
    WarGameManager* game = Start();
    ClearPieces();
    cGamePlayer* top = game->GetTopPlayer();
    cGamePlayer* bottom = game->GetBottomPlayer();
    cPiece* lycan = Put(top, 0, 0, 0);
    std::vector<cTile*> tiles;
    lycan->GetActionTiles(cPiece::ACTION_MOVE, tiles);
    // Directions are searched clockwise, two tiles deep: east (0, 1) and (0, 2), south-east (1, 1)
    // and (2, 2), south (1, 0) and (2, 0).
    EXPECT_EQ(Names(tiles), "01 02 11 22 10 20");

    // a piece east blocks the tile beyond it; the necromancer strikes over a friend
    Put(top, 1, 0, 1);
    tiles.clear();
    lycan->GetActionTiles(cPiece::ACTION_MOVE, tiles);
    EXPECT_EQ(Names(tiles), "11 22 10 20");
    // From (3, 0) the enemy at (3, 2) is two tiles east behind a friend at (3, 1), and the one at
    // (4, 0) is next to it. Both count as targets, so a piece in between does not stop this strike
    // as it stops a move.
    cPiece* necro = Put(top, 2, 3, 0);
    Put(top, 3, 3, 1);
    Put(bottom, 0, 3, 2);
    Put(bottom, 0, 4, 0);
    tiles.clear();
    necro->GetActionTiles(cPiece::ACTION_ATTACK, tiles);
    EXPECT_EQ(Names(tiles), "32 40");
    tiles.clear();
    lycan->GetActionTiles(cPiece::ACTION_ATTACK, tiles);
    EXPECT_TRUE(tiles.empty());

    // a vampire's adjacent enemy is an attack and a drain tile, reported once
    ClearPieces();
    // In the middle of the board all eight neighbours exist. Seven are free to move to and one
    // holds the enemy, so the total is 8 when the enemy's tile is counted once and 9 if it were
    // repeated.
    cPiece* vampire = Put(top, 1, 2, 2);
    Put(bottom, 3, 3, 3);
    tiles.clear();
    vampire->CollectAllActionTiles(tiles);
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), Tile(3, 3)), 1);
    EXPECT_EQ(tiles.size(), 8u);
    EXPECT_EQ(Call(vampire, "CanDrainLifeOnTile", Tile(3, 3)), "true");
    EXPECT_EQ(Call(vampire, "CanAttackTile", Tile(3, 3)), "true");
    EXPECT_EQ(Call(vampire, "CanMoveToTile", Tile(3, 3)), "false");
    EXPECT_EQ(Call(vampire, "CanMoveToTile", Tile(3, 2)), "true");
    EXPECT_EQ(Call(vampire, "CanMoveToTile", vampire), "false"); // not a tile: refused
    EXPECT_EQ(Call(vampire, "CanMoveToTile", nullptr), "false");
    // Nothing has computed the available pieces since the side was set up by hand.
    EXPECT_EQ(Call(vampire, "IsAvailable"), "false");
}

TEST_F(WarGameTest, TheNecromancerRaisesZombiesFarFromTheEnemyNecromancer) {
    WarGameManager* game = Start();
    ClearPieces();
    cGamePlayer* top = game->GetTopPlayer();
    cGamePlayer* bottom = game->GetBottomPlayer();
    cPiece* necro = Put(top, 2, 0, 0);
    Put(bottom, 2, 5, 5);
    std::vector<cTile*> tiles;
    necro->GetActionTiles(cPiece::ACTION_INVOKE, tiles);
    // The 36 tiles less the two that hold necromancers. From (5, 5) the squared distances in tiles
    // are 41 for (0, 1) and (1, 0), 34 for (0, 2) and (2, 0), and 32 for (1, 1), which gives the
    // order checked next.
    ASSERT_EQ(tiles.size(), 34u);
    EXPECT_EQ(tiles.front(), Tile(0, 1));                         // farthest from (5, 5) after the taken (0, 0)
    EXPECT_EQ(Names({tiles[1], tiles[2], tiles[3]}), "10 02 20"); // equal distances keep board order
    EXPECT_EQ(Names({tiles[32], tiles[33]}), "45 54");
    // a human may raise a second zombie, the computer only one, on its fourth decisions
    Put(top, 3, 2, 2);
    EXPECT_TRUE(necro->CanInvoke());
    Put(top, 3, 2, 3);
    EXPECT_FALSE(necro->CanInvoke());
    cPiece* theirs = bottom->Pieces[0];
    // The computer may raise at decision count 0 but not at 1. Count 4 is allowed again, so the
    // refusal below comes from the zombie it already has.
    EXPECT_TRUE(theirs->CanInvoke());
    bottom->DecisionCount = 1;
    EXPECT_FALSE(theirs->CanInvoke());
    bottom->DecisionCount = 4;
    Put(bottom, 3, 4, 4);
    // The list starts with a tile in it, so that a refusal which simply returned would be noticed.
    tiles.assign(1, Tile(3, 3));
    theirs->GetActionTiles(cPiece::ACTION_INVOKE, tiles);
    EXPECT_TRUE(tiles.empty()); // refused: the list is emptied
    // nothing is raised on a taken tile
    log.clear();
    EXPECT_EQ(top->InvokeZombie(necro, Tile(5, 5)), nullptr);
    EXPECT_NE(log.find("WARNING : WarGame: TopPlayer cannot raise a zombie on a tile that holds a piece"),
              std::string::npos)
        << log;
    EXPECT_EQ(Tile(5, 5)->GetPiece(), theirs);
    // The new zombie's energy is -1, meaning not set yet.
    cPiece* zombie = top->InvokeZombie(necro, Tile(1, 1));
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombie->iEnergy, -1);
    EXPECT_NE(log.find("Zombie Invoked by TopPlayer\n"), std::string::npos);
    EXPECT_EQ(Events("OnZombieInvoked").back(), "OnZombieInvoked Necromancer@T Zombie@T");
}

TEST_F(WarGameTest, AttacksAndDrainsReportTheirDamageAndKill) {
    WarGameManager* game = Start();
    // Damage is the attacker's strength less the victim's armour, and at least 1: a lycanthrope's
    // 30 against a necromancer's armour of 1 gives 29, and armour 29 brings a drain of 12 down to
    // 1. Armour -1 in the table keeps the value the piece was created with. A victim dies when the
    // damage leaves it 0 energy or less.
    struct Case {
        int attacker, victim;
        bool drain;
        int victimEnergy, victimArmour;
        const char* line;
        bool killed;
    } cases[] = {
        {3, 1, false, 60, -1, "OnPieceAttacked Zombie@T Vampire@B n1", false},
        {2, 0, false, 80, -1, "OnPieceAttacked Necromancer@T Lycan@B n10", false},
        {0, 2, false, 100, -1, "OnPieceAttacked Lycan@T Necromancer@B n29", false},
        {0, 2, false, 29, -1, "OnPieceAttacked Lycan@T Necromancer@B n29", true}, // exactly 0 left
        {1, 0, true, 80, -1, "OnLifeDrained Vampire@T Lycan@B n12", false},
        {1, 0, true, 80, 29, "OnLifeDrained Vampire@T Lycan@B n1", false},
        {1, 0, true, 0, -1, "OnLifeDrained Vampire@T Lycan@B n12", true}, // the stored energy is spent
        {1, 0, false, 25, -1, "OnPieceAttacked Vampire@T Lycan@B n25", true},
    };
    for (const Case& c : cases) {
        ClearPieces();
        cPiece* a = Put(game->GetTopPlayer(), c.attacker, 2, 2);
        cPiece* v = Put(game->GetBottomPlayer(), c.victim, 3, 3);
        v->iEnergy = c.victimEnergy;
        if (c.victimArmour >= 0)
            v->iArmor = c.victimArmour;
        ClearEvents();
        log.clear();
        a->AttackTarget = v;
        if (c.drain)
            static_cast<cVampPiece*>(a)->DrainNext = true;
        a->ResolveAttack();
        const std::vector<std::string> e = Events();
        ASSERT_FALSE(e.empty()) << c.line;
        EXPECT_EQ(e[0], c.line);
        EXPECT_EQ(v->iEnergy, c.victimEnergy); // the script applies the damage
        EXPECT_EQ(game->GetBottomPlayer()->DeadPieces.size(), c.killed ? 1u : 0u) << c.line;
        EXPECT_EQ(Events("OnPieceKilled").size(), c.killed ? 1u : 0u) << c.line;
        // The target is dropped after the strike, so resolving again does nothing. The last check
        // of this test relies on that.
        EXPECT_EQ(a->GetAttackTarget(), nullptr);
        EXPECT_NE(log.find(c.drain ? "BottomPlayer piece life has been drained by TopPlayer\n"
                                   : "BottomPlayer piece has been attacked by TopPlayer\n"),
                  std::string::npos)
            << log;
        // The dead queue still names the victim, which the next ClearPieces deletes by hand. Left
        // there, the entry would point to a piece that is gone.
        game->GetBottomPlayer()->DeadPieces.clear();
    }
    // without a target nothing happens
    ClearEvents();
    game->GetTopPlayer()->Pieces[0]->ResolveAttack();
    EXPECT_TRUE(Events().empty());
}

TEST_F(WarGameTest, APieceTurnsWalksArrivesAndTurnsBack) {
    WarGameManager* game = Start();
    cGamePlayer* bottom = game->GetBottomPlayer();
    cPiece* lycan = bottom->Pieces[0];                   // row 5, column 0
    auto* body = new cObjEntity("LycanBody", 0, 0, 500); // the world deletes it
    lycan->oObj = body;
    ClearEvents();
    log.clear();
    Call(lycan, "MoveTo", Tile(5, 1)); // taken by the vampire: refused
    EXPECT_NE(log.find("WARNING : WarGame: BottomPlayer Lycan cannot move onto a tile that holds a piece"),
              std::string::npos)
        << log;
    EXPECT_EQ(lycan->State, cPiece::STATE_IDLE);
    // The piece gives up its old tile as the move starts and takes the new one on arrival, so the
    // tile it left is free while it is still turning.
    lycan->StartMove(Tile(3, 0));
    EXPECT_EQ(Tile(5, 0)->GetPiece(), nullptr);
    EXPECT_EQ(lycan->State, cPiece::STATE_TURN_TO_TARGET);
    std::vector<int> states{lycan->State};
    // The limit of 200 frames, under 7 seconds of game time, makes a piece that never arrives fail
    // the checks below instead of hanging the test.
    for (int i = 0; i < 200 && lycan->State != cPiece::STATE_IDLE; ++i) {
        game->Update(1.0f / 30);
        if (states.back() != lycan->State)
            states.push_back(lycan->State);
        if (lycan->State == cPiece::STATE_WALK) {
            // For direction (0, -1) the arc tangent is about -1.5708, so the heading is 1.5708 -
            // 1.57, or about 0.0008. The difference is wrapped so that angles either side of a
            // full turn compare as close.
            EXPECT_LT(std::fabs(WrapAngle(body->GetAngles().y - WrapAngle(-std::atan2(-1.0f, 0.0f) - 1.57f))), 0.11f);
        }
    }
    // Turn to the target, walk, turn to the enemy row, idle. Repeated frames in one state are
    // recorded once.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(lycan->oTile, Tile(3, 0));
    EXPECT_EQ(Tile(3, 0)->GetPiece(), lycan);
    V3D at;
    body->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.z, 300);
    EXPECT_FLOAT_EQ(lycan->v3Pos.z, 300);
    // the bottom side ends facing the top row: direction (0, -1)
    EXPECT_NEAR(WrapAngle(body->GetAngles().y - WrapAngle(-std::atan2(-1.0f, 0.0f) - 1.57f)), 0, 1e-4);
    EXPECT_EQ(Events("OnPieceMoved"), std::vector<std::string>{"OnPieceMoved Lycan@B"});

    // turned away, it turns back to face the enemy row without moving
    body->SetAngles(V3D(0, 0.5f, 0));
    Call(lycan, "TurnToOrigin");
    EXPECT_EQ(lycan->State, cPiece::STATE_TURN_TO_ENEMY_ROW);
    for (int i = 0; i < 100 && lycan->State != cPiece::STATE_IDLE; ++i)
        game->Update(1.0f / 30);
    EXPECT_EQ(lycan->State, cPiece::STATE_IDLE);
    EXPECT_EQ(lycan->oTile, Tile(3, 0));
    EXPECT_EQ(Events("OnPieceMoved").size(), 2u);

    // a long frame neither passes the tile nor the heading
    lycan->StartMove(Tile(1, 0));
    int frames = 0;
    for (; frames < 10 && lycan->State != cPiece::STATE_IDLE; ++frames)
        game->Update(5.0f);
    EXPECT_EQ(lycan->State, cPiece::STATE_IDLE);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(lycan->oTile, Tile(1, 0));

    // without an entity a piece keeps its state
    lycan->oObj.Reset();
    lycan->StartMove(Tile(2, 0));
    game->Update(1);
    EXPECT_EQ(lycan->State, cPiece::STATE_TURN_TO_TARGET);
}

TEST_F(WarGameTest, AnAttackTurnsToTheVictimFocusesTheCameraAndResolves) {
    WarGameManager* game = Start();
    ClearPieces();
    cPiece* necro = Put(game->GetTopPlayer(), 2, 1, 1);
    cPiece* victim = Put(game->GetBottomPlayer(), 0, 3, 1);
    auto* body = new cObjEntity("NecroBody", 100, 0, 100);
    necro->oObj = body;
    ClearEvents();
    Call(necro, "Attack", Tile(3, 1));
    EXPECT_EQ(necro->State, cPiece::STATE_TURN_TO_VICTIM);
    for (int i = 0; i < 100 && necro->State != cPiece::STATE_IDLE; ++i)
        game->Update(1.0f / 30);
    const std::vector<std::string> e = Events();
    ASSERT_GE(e.size(), 4u);
    // The 36 lines before this one are as many as one reset of the board's highlights. The state
    // change and the camera event follow directly.
    EXPECT_EQ(e[36], "OnPieceChangedState Necromancer@T n0 n4");
    EXPECT_EQ(e[37], "FocusCamOn Necromancer@T");
    EXPECT_EQ(e[e.size() - 2], "OnPieceChangedState Necromancer@T n4 n0");
    // The piece is idle again before its strike is reported, so a script that handles the attack
    // finds an attacker that is no longer busy.
    EXPECT_EQ(e.back(), "OnPieceAttacked Necromancer@T Lycan@B n10");
    // The event reports a damage of 10 but the energy is still 80, because taking it off is left
    // to the script.
    EXPECT_EQ(victim->iEnergy, 80);
}

// Players ---------------------------------------------------------------------------------------------

TEST_F(WarGameTest, TheSelectionCyclesAmongTheAvailablePieces) {
    WarGameManager* game = Start();
    ClearPieces();
    cGamePlayer* top = game->GetTopPlayer();
    cPiece* n1 = Put(top, 3, 0, 0); // a zombie first in the list ...
    cPiece* n2 = Put(top, 2, 0, 1);
    cPiece* n3 = Put(top, 2, 0, 2);
    Put(top, 0, 0, 3);
    // Asking for kind 2 also makes zombies available, so the list holds the zombie and both
    // necromancers but not the lycanthrope.
    top->ComputeAvailablePieces(2);
    ASSERT_EQ(top->AvailablePieces.size(), 3u);
    EXPECT_EQ(top->AvailablePieces[0], n1); // ... keeps its place in the list order
    EXPECT_EQ(top->GetSelectedPiece(), n1);
    // From the first piece, previous wraps to the last one, and next wraps back again.
    top->SelectPreviousAvailablePiece();
    EXPECT_EQ(top->GetSelectedPiece(), n3);
    top->SelectNextAvailablePiece();
    EXPECT_EQ(top->GetSelectedPiece(), n1);
    top->SelectNextAvailablePiece();
    EXPECT_EQ(top->GetSelectedPiece(), n2);
    ClearEvents();
    // Choosing a piece outside the available list clears the selection. The step that follows has
    // nothing to start from, which is why its event goes from nil to nil.
    top->SetSelectedPiece(top->Pieces[3]); // not available
    top->SelectNextAvailablePiece();
    EXPECT_EQ(top->GetSelectedPiece(), nullptr);
    EXPECT_EQ(Events("OnPieceSelectionChange").back(), "OnPieceSelectionChange nil nil");
    top->ClearAvailablePieces();
    top->SelectNextAvailablePiece();
    EXPECT_EQ(top->GetSelectedPiece(), nullptr);
    // counts by kind, a non-finite number counting nothing
    struct Case {
        // The kind arrives from Lua as a float and is cut to a whole number, so 2.9 counts the two
        // necromancers.
        float kind;
        int count;
    } cases[] = {{2, 2}, {2.9f, 2}, {3, 1}, {-1, 0}, {INFINITY, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        sArgCollection args{};
        cScriptArgsWriter(&args).WriteFloat(c.kind);
        lua_settop(L, 0);
        ASSERT_EQ(top->CallFunction("GetNumberOf", &args, L), 1);
        EXPECT_EQ(lua_tonumber(L, -1), c.count) << c.kind;
    }
    lua_settop(L, 0);
}

TEST_F(WarGameTest, DeadPiecesAreDeletedOnceAtTheNextUpdate) {
    WarGameManager* game = Start();
    ClearPieces();
    cGamePlayer* top = game->GetTopPlayer();
    cPiece* first = Put(top, 2, 0, 0);
    cPiece* second = Put(top, 2, 0, 1);
    Put(top, 3, 1, 1);
    top->CheckToKillZombies();
    EXPECT_TRUE(top->DeadPieces.empty()); // two necromancers keep their zombie
    // KillPiece just queues the piece. It stays in the side's list until the next Update, which is
    // why the zombie check after it still sees two necromancers.
    top->KillPiece(nullptr, first);
    top->CheckToKillZombies(); // the dying one still counts
    EXPECT_EQ(top->DeadPieces.size(), 1u);
    game->Update(0.01f);
    EXPECT_EQ(top->Pieces.size(), 2u);
    top->ComputeAvailablePieces(2);
    EXPECT_EQ(top->GetSelectedPiece(), second);
    top->KillPiece(nullptr, second);
    top->CheckToKillZombies(); // the last necromancer: its zombie goes with it
    top->CheckToKillZombies(); // and is queued again
    // One necromancer plus the same zombie twice. The deletion has to cope with the repeated
    // entry, and the two delete events below show that the zombie is destroyed once.
    ASSERT_EQ(top->DeadPieces.size(), 3u);
    ClearEvents();
    // The deletion must also clear the tiles, the available list and the selection, since the
    // selected necromancer is among the dead.
    game->Update(0.01f);
    EXPECT_EQ(Events("OnBeforeDeletePiece"),
              (std::vector<std::string>{"OnBeforeDeletePiece Necromancer@T", "OnBeforeDeletePiece Zombie@T"}));
    EXPECT_TRUE(top->DeadPieces.empty());
    EXPECT_TRUE(top->Pieces.empty());
    EXPECT_TRUE(top->AvailablePieces.empty());
    EXPECT_EQ(top->GetSelectedPiece(), nullptr);
    EXPECT_EQ(Tile(0, 1)->GetPiece(), nullptr);
    EXPECT_EQ(Tile(1, 1)->GetPiece(), nullptr);
}

TEST_F(WarGameTest, TheComputerScoresAndStartsItsBestAction) {
    // a lycanthrope at (2, 0) against one necromancer at (0, 0): only (1, 0)
    // and (1, 1) are within the necromancer's reach, scoring 10 + 1 + 30 + 5
    // = 46; the other move targets score 30 + 5 = 35.
    for (int skill : {1, 4}) {
        WarGameManager* game = Start();
        ClearPieces();
        cGamePlayer* bottom = game->GetBottomPlayer();
        Put(game->GetTopPlayer(), 2, 0, 0);
        cPiece* lycan = Put(bottom, 0, 2, 0);
        bottom->iSkillLevel = skill;
        game->OnMoveDone(); // the bottom player's turn
        ASSERT_EQ(game->GetCurrentPlayer(), bottom);
        EXPECT_TRUE(game->OnDiceThrown(0));
        // North offers (1, 0) alone, because the enemy stands behind it. North-east, east,
        // south-east and south offer two tiles each, which makes nine.
        ASSERT_EQ(lycan->FutureActions.size(), 9u);
        std::string scores;
        std::vector<cTile*> order;
        for (const cFutureAction& a : lycan->FutureActions) {
            scores += std::to_string(a.Score) + " ";
            order.push_back(a.Tile);
        }
        // Sorted from best to worst, with equal scores kept in search order: north, north-east,
        // east, south-east, south.
        EXPECT_EQ(scores, "46 46 35 35 35 35 35 35 35 ");
        EXPECT_EQ(Names(order), "10 11 02 21 22 31 42 30 40");
        EXPECT_EQ(lycan->State, cPiece::STATE_TURN_TO_TARGET);
        // Second best means the next lower score, not the next entry: (1, 1) ties with the best at
        // 46 and is passed over, so level 4 takes (0, 2), the first with 35.
        EXPECT_EQ(lycan->TargetTile, skill == 1 ? Tile(1, 0) : Tile(0, 2)) << skill; // level 4 plays its second best
        EXPECT_EQ(bottom->DecisionCount, 1);
        WarGameManager::Close();
    }
}

TEST_F(WarGameTest, TheComputersStrikesScoreByTheVictimAndItsSide) {
    WarGameManager* game = Start();
    struct Case {
        int victims; // enemy pieces on the board
        int energy;  // of the vampire
        int expectAttack, expectDrain;
    } cases[] = {{4, 60, 100, 0}, {3, 60, 500, 0}, {4, 40, 100, 100}};
    // A side of four makes a strike worth 100, and one of three makes it worth 500. A drain scores
    // 0 for a vampire at energy 60 and 100 at energy 40.
    for (const Case& c : cases) {
        ClearPieces();
        cPiece* vampire = Put(game->GetBottomPlayer(), 1, 3, 3);
        vampire->iEnergy = c.energy;
        Put(game->GetTopPlayer(), 0, 2, 3);
        // These pieces stand in row 0, out of the vampire's reach. They make up the size of the
        // side, while the one at (2, 3) stays the sole target.
        for (int i = 1; i < c.victims; ++i)
            Put(game->GetTopPlayer(), 0, 0, i);
        // Evaluated actions are added to the list, so leftovers from an earlier evaluation would
        // break the count of two.
        vampire->FutureActions.clear();
        vampire->EvaluateAction(cPiece::ACTION_ATTACK);
        vampire->EvaluateAction(cPiece::ACTION_DRAIN_LIFE);
        ASSERT_EQ(vampire->FutureActions.size(), 2u);
        const cFutureAction& first = vampire->FutureActions[0];
        const cFutureAction& second = vampire->FutureActions[1];
        // The two actions are told apart by type, because their places in the list are not what is
        // tested here.
        const cFutureAction& attack = first.Type == cPiece::ACTION_ATTACK ? first : second;
        const cFutureAction& drain = first.Type == cPiece::ACTION_ATTACK ? second : first;
        EXPECT_EQ(attack.Score, c.expectAttack) << c.victims << " " << c.energy;
        EXPECT_EQ(drain.Score, c.victims < 4 && c.energy == 60 ? 0 : c.expectDrain);
    }
    // a killing blow scores 1000, and 500 against a side of three
    ClearPieces();
    cPiece* lycan = Put(game->GetBottomPlayer(), 0, 3, 3);
    cPiece* weak = Put(game->GetTopPlayer(), 3, 2, 3);
    // The lycanthrope's blow is enough to use up 30 energy, so this attack counts as a kill.
    weak->iEnergy = 30;
    Put(game->GetTopPlayer(), 0, 0, 0);
    Put(game->GetTopPlayer(), 0, 0, 1);
    Put(game->GetTopPlayer(), 0, 0, 2);
    lycan->EvaluateAction(cPiece::ACTION_ATTACK);
    EXPECT_EQ(lycan->FutureActions.at(0).Score, 1000);
    // Takes one piece off the side by hand, from its tile and from the list, so that three remain
    // and the same attack is scored again.
    delete game->GetTopPlayer()->Pieces.back();
    Tile(0, 2)->SetPiece(nullptr);
    game->GetTopPlayer()->Pieces.pop_back();
    lycan->FutureActions.clear();
    lycan->EvaluateAction(cPiece::ACTION_ATTACK);
    EXPECT_EQ(lycan->FutureActions.at(0).Score, 500);
}

TEST_F(WarGameTest, AComputerVampireDrainsWhenWeakAndStrikesWhenStrong) {
    // The two values lie on either side of the limit: at 50 the vampire drains, at 51 it makes a
    // normal strike even though the chosen action is a drain. Both lead to the same state, so
    // DrainNext is what tells them apart.
    for (int energy : {50, 51}) {
        WarGameManager* game = Start();
        ClearPieces();
        cGamePlayer* bottom = game->GetBottomPlayer();
        cPiece* vampire = Put(bottom, 1, 5, 5);
        vampire->iEnergy = energy;
        vampire->iMaxEnergy = 60;
        // the drain scores as high as the attack; only the drain is kept
        vampire->ActionTypes = {cPiece::ACTION_DRAIN_LIFE};
        Put(game->GetTopPlayer(), 2, 4, 5);
        game->OnMoveDone();
        ASSERT_EQ(game->GetCurrentPlayer(), bottom);
        EXPECT_TRUE(game->OnDiceThrown(1));
        EXPECT_EQ(vampire->State, cPiece::STATE_TURN_TO_VICTIM);
        EXPECT_EQ(static_cast<cVampPiece*>(vampire)->DrainNext, energy == 50) << energy;
        WarGameManager::Close();
    }
}

TEST_F(WarGameTest, ChoiceBySkillLevel) {
    Start();
    cGamePlayer* player = WarGameManager::Find()->GetBottomPlayer();
    cPiece* piece = player->Pieces[0];
    // Replaces the piece's actions with moves that have the given scores, in the given order, so
    // that ChooseAction is tested without any evaluation.
    auto with = [&](std::vector<int> scores) {
        piece->FutureActions.clear();
        for (size_t i = 0; i < scores.size(); ++i)
            piece->FutureActions.push_back(cFutureAction{1, scores[i], Tile(2, int(i))});
    };
    // Levels 1 and 3 take the first entry. Level 4 takes the first one that scores below the best,
    // and falls back to the best when there is none, as with {35} or {7, 7}. Levels 0 and 5 choose
    // nothing, and neither does a lone score of -1000.
    struct Case {
        int level;
        std::vector<int> scores;
        int chosen; // index, -1 for none
    } cases[] = {{1, {1000, 500, 500}, 0}, {3, {1000, 500, 500}, 0},
                 {4, {1000, 500, 500}, 1}, {4, {35}, 0},
                 {4, {7, 7}, 0},           {4, {}, -1},
                 {1, {-1000}, -1},         {0, {1000}, -1},
                 {5, {1000}, -1}};
    for (const Case& c : cases) {
        player->iSkillLevel = c.level;
        with(c.scores);
        const cFutureAction* a = player->ChooseAction(piece);
        // The result points into the piece's own list, so subtracting the start of the list gives
        // its index.
        EXPECT_EQ(a ? int(a - piece->FutureActions.data()) : -1, c.chosen) << c.level << " " << c.scores.size();
    }
}

TEST_F(WarGameTest, ATurnWithoutAnyActionIsPassedOn) {
    for (int skill : {1, 0}) {
        WarGameManager* game = Start();
        ClearPieces();
        cGamePlayer* top = game->GetTopPlayer();
        top->iSkillLevel = skill;
        // skill 1: a boxed-in lycanthrope has nowhere to go; skill 0 never finds anything
        Put(top, 0, 0, 0);
        // Friends on (0, 1), (1, 0) and (1, 1) close all three ways out of the corner. They also
        // block the tiles behind them, so the lycanthrope has neither a move nor an enemy in
        // reach.
        if (skill == 1) {
            Put(top, 1, 0, 1);
            Put(top, 1, 1, 0);
            Put(top, 1, 1, 1);
        }
        Put(game->GetBottomPlayer(), 2, 5, 5);
        top->SetSelectedTile(Tile(3, 3));
        ClearEvents();
        EXPECT_FALSE(game->OnDiceThrown(0));
        EXPECT_EQ(top->iConsecutiveFailures, 1);
        // The script is told that no tile is selected, while the player keeps (3, 3) as its stored
        // tile.
        EXPECT_EQ(Events("OnTileSelectionChange"), std::vector<std::string>{"OnTileSelectionChange T33 nil"});
        EXPECT_EQ(top->GetSelectedTile(), Tile(3, 3));
        EXPECT_EQ(Events("OnTurnPassed"), std::vector<std::string>{"OnTurnPassed BottomPlayer"});
        WarGameManager::Close();
    }
    // a computer at level 0 never acts either, and counts no failure
    WarGameManager* game = Start();
    cGamePlayer* bottom = game->GetBottomPlayer();
    bottom->iSkillLevel = 0;
    // Passes the turn to the bottom player, which the computer controls. Its failed throw then
    // hands the turn straight back to the top player.
    game->OnMoveDone();
    EXPECT_FALSE(game->OnDiceThrown(0));
    EXPECT_EQ(bottom->iConsecutiveFailures, 0);
    EXPECT_EQ(game->GetCurrentPlayer(), game->GetTopPlayer());
}

} // namespace

// The scripts set the pieces' values: the computer's scores and the strikes
// saturate instead of overflowing at the ends of the integer range.
TEST_F(WarGameTest, ValuesAtTheEndsOfTheRangeSaturate) {
    WarGameManager* game = Start();
    // The largest power less the smallest armour goes past the integer range and is held at
    // 2147483647. The smallest power less the largest armour goes past the other end, and the
    // damage is then raised to its minimum of 1.
    struct Case {
        int power, armour, victimArmour, victimEnergy;
        int moveScore; // the best move target's
        const char* line;
    } cases[] = {
        {INT32_MAX, INT32_MAX, 0, 50, INT32_MAX, "OnPieceAttacked Lycan@B Lycan@T n2147483647"},
        {INT32_MAX, 0, INT32_MIN, INT32_MIN, INT32_MAX, "OnPieceAttacked Lycan@B Lycan@T n2147483647"},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, "OnPieceAttacked Lycan@B Lycan@T n1"},
    };
    for (const Case& c : cases) {
        ClearPieces();
        cPiece* lycan = Put(game->GetBottomPlayer(), 0, 3, 3);
        cPiece* victim = Put(game->GetTopPlayer(), 0, 2, 3);
        // Power and armour go in through AccessInt, the way a script sets them, while the victim's
        // values are written directly.
        int v = c.power;
        ASSERT_TRUE(lycan->AccessInt("iPower", &v, true));
        v = c.armour;
        ASSERT_TRUE(lycan->AccessInt("iArmor", &v, true));
        victim->iArmor = c.victimArmour;
        victim->iPower = c.power;
        victim->iEnergy = c.victimEnergy;
        lycan->FutureActions.clear();
        lycan->EvaluateAction(cPiece::ACTION_MOVE);
        lycan->EvaluateAction(cPiece::ACTION_ATTACK);
        ASSERT_FALSE(lycan->FutureActions.empty());
        for (const cFutureAction& a : lycan->FutureActions)
            if (a.Type == cPiece::ACTION_MOVE) {
                EXPECT_EQ(a.Score, c.moveScore) << c.power;
                break;
            }
        ClearEvents();
        lycan->AttackTarget = victim;
        lycan->ResolveAttack();
        const std::vector<std::string> e = Events();
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0], c.line);
        // In the cases where the strike kills, the victim is queued as dead. The queue is emptied
        // before ClearPieces deletes that piece in the next round.
        game->GetTopPlayer()->DeadPieces.clear();
    }
}
