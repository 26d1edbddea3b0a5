/*
 * Runs a two-player board game and reports what happens in it to script functions in MapWarGame. A
 * single manager owns the players, the tiles and the listener that makes the script calls; Init
 * builds them in a fixed order and Release frees them. Dice throws choose the available pieces,
 * and each finished move goes through OnMoveDone, which looks for a winner and passes the turn.
 * Since a script may ask to close or restart the game in the middle of this work, a busy counter
 * holds such requests back until the outermost guarded call ends.
 */
#include "hud/wargame/WarGame.h"

#include "Entities/Entity.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Null while there is no game. It can be set while g_running is false, as after a win, when the
// manager waits to be closed.
WarGameManager* g_instance = nullptr;
bool g_running = false; // bWarGameRunning

// Requests made while the game is busy.
int g_busy = 0;
bool g_pendingClose = false;
bool g_pendingInit = false;
V3D g_pendingOrigin;
int g_pendingSpacing = 0;

// One call of "MapWarGame.<name>" with its arguments; the result is ignored.
class cEventCall {
public:
    // Arguments reach the script in the order in which Object() and Int() are chained. Both return
    // the same temporary, which lives until the end of the full statement, so the chain must end
    // in Call() within that statement.
    explicit cEventCall(const char* name) { m_function.SetScriptFunction("MapWarGame", name); }
    cEventCall& Object(cBaseScriptType* object) {
        m_function.PushObject(object);
        return *this;
    }
    cEventCall& Int(int value) {
        m_function.PushInt(value);
        return *this;
    }
    void Call() { m_function.Call(true); }

private:
    cPy_Function m_function;
};

// The result points into the owner's name, so use it at once and do not keep it. A missing piece
// or owner gives an empty text, which keeps the debug messages printable.
const char* OwnerName(const cPiece* piece) {
    return piece && piece->oOwner ? piece->oOwner->sName.c_str() : "";
}

} // namespace

// Busy guard ----------------------------------------------------------------------------------------

cWarGameBusy::cWarGameBusy() {
    ++g_busy;
}

// Only the outermost guard carries out requests. As that may delete the manager, a method declares
// its guard first: locals are destroyed in reverse order, so nothing in the method touches the
// object afterwards.
cWarGameBusy::~cWarGameBusy() {
    if (--g_busy > 0)
        return;
    // A request may raise events that make further requests: carry them out
    // until none is left, still marked busy so that each waits its turn.
    while (g_pendingClose || g_pendingInit) {
        // Init has a guard of its own. With the count held at 1 here, that guard goes to 2 and
        // back to 1 and returns early, so this loop is never entered a second time from inside.
        ++g_busy;
        // Closing comes first, so a waiting start gets a new manager. The flag is cleared before
        // the work, or a request made during it would be lost.
        if (g_pendingClose) {
            g_pendingClose = false;
            WarGameManager::Destroy();
        } else {
            g_pendingInit = false;
            WarGameManager::GetInstance()->Init(g_pendingOrigin, g_pendingSpacing);
        }
        --g_busy;
    }
}

// Listener ------------------------------------------------------------------------------------------

void cGameListener::OnTileCreated(cTile* tile) {
    cEventCall("OnTileCreated").Object(tile).Call();
}

void cGameListener::OnPieceCreated(cPiece* piece) {
    cEventCall("OnPieceCreated").Object(piece).Call();
}

void cGameListener::OnPieceMoved(cPiece* piece) {
    cEventCall("OnPieceMoved").Object(piece).Call();
}

void cGameListener::OnPieceSelectionChange(cPiece* oldPiece, cPiece* newPiece) {
    cEventCall("OnPieceSelectionChange").Object(oldPiece).Object(newPiece).Call();
}

void cGameListener::OnTileSelectionChange(cTile* oldTile, cTile* newTile) {
    cEventCall("OnTileSelectionChange").Object(oldTile).Object(newTile).Call();
}

void cGameListener::OnAvailableTile(cTile* tile, bool available) {
    cEventCall("OnAvailableTile").Object(tile).Int(available ? 1 : 0).Call();
}

void cGameListener::OnAvailablePiece(cPiece* piece, bool available) {
    cEventCall("OnAvailablePiece").Object(piece).Int(available ? 1 : 0).Call();
}

void cGameListener::OnDiceThrown(cGamePlayer* player, int value) {
    cEventCall("OnDiceThrown").Object(player).Int(value).Call();
}

void cGameListener::OnTurnPassed(cGamePlayer* player) {
    cEventCall("OnTurnPassed").Object(player).Call();
}

void cGameListener::OnPieceAttacked(cPiece* attacker, cPiece* victim, int damage) {
    DebugPrintf("%s piece has been attacked by %s\n", OwnerName(victim), OwnerName(attacker));
    cEventCall("OnPieceAttacked").Object(attacker).Object(victim).Int(damage).Call();
}

void cGameListener::OnLifeDrained(cPiece* drainer, cPiece* victim, int amount) {
    DebugPrintf("%s piece life has been drained by %s\n", OwnerName(victim), OwnerName(drainer));
    cEventCall("OnLifeDrained").Object(drainer).Object(victim).Int(amount).Call();
}

void cGameListener::OnPieceKilled(cPiece* killer, cPiece* victim) {
    cEventCall("OnPieceKilled").Object(killer).Object(victim).Call();
}

void cGameListener::OnBeforeDeletePiece(cPiece* piece) {
    cEventCall("OnBeforeDeletePiece").Object(piece).Call();
}

void cGameListener::OnZombieInvoked(cPiece* invoker, cPiece* zombie) {
    DebugPrintf("Zombie Invoked by %s\n", OwnerName(zombie));
    cEventCall("OnZombieInvoked").Object(invoker).Object(zombie).Call();
}

void cGameListener::OnGameFinished(cGamePlayer* winner) {
    DebugPrintf("%s WINS THE GAME\n", winner ? winner->sName.c_str() : "");
    cEventCall("OnGameFinished").Object(winner).Call();
}

void cGameListener::OnPieceChangedState(cPiece* piece, int previous, int state) {
    cEventCall("OnPieceChangedState").Object(piece).Int(previous).Int(state).Call();
}

// Null before the first Init as well as without a game, so check the result. Init replaces the
// listener, so do not keep the pointer across a restart.
cGameListener* WarGameListener() {
    return g_instance ? g_instance->GetListener() : nullptr;
}

// Tile ----------------------------------------------------------------------------------------------

bool cTile::AccessBool(const char* name, bool* value, bool set) {
    if (name && !std::strcmp(name, "bIsWhite")) {
        if (set)
            bIsWhite = *value;
        else
            *value = bIsWhite;
        return true;
    }
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cTile::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (name && !std::strcmp(name, "v3Pos")) {
        if (set) {
            // The script's doubles are narrowed to float, so a value may read back slightly
            // changed: 0.1 returns as about 0.100000001.
            v3Pos = V3D(float(*x), float(*y), float(*z));
        } else {
            *x = v3Pos.x;
            *y = v3Pos.y;
            *z = v3Pos.z;
        }
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

// Handles both references through one path. A write of the wrong type returns false and leaves the
// field as it was, while null is accepted and clears it.
bool cTile::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name)
        return false;
    const bool obj = !std::strcmp(name, "oObj"), piece = !std::strcmp(name, "oPiece");
    if (!obj && !piece)
        return cBaseScriptType::AccessObject(name, value, set);
    cWeakRef& field = obj ? oObj : oPiece;
    if (!set) {
        *value = field.Get();
        return true;
    }
    cBaseScriptType* v = *value;
    // This check is what allows GetObj() and GetPiece() to use static_cast without testing the
    // type again.
    if (v && (obj ? dynamic_cast<cEntity*>(v) == nullptr : dynamic_cast<cPiece*>(v) == nullptr))
        return false;
    field = v;
    return true;
}

cPiece* cTile::GetPiece() const {
    return static_cast<cPiece*>(oPiece.Get());
}

void cTile::SetPiece(cPiece* piece) {
    oPiece = piece;
}

cEntity* cTile::GetObj() const {
    return static_cast<cEntity*>(oObj.Get());
}

// Manager -------------------------------------------------------------------------------------------

WarGameManager* WarGameManager::GetInstance() {
    if (!g_instance)
        g_instance = new WarGameManager();
    return g_instance;
}

WarGameManager* WarGameManager::Find() {
    return g_instance;
}

bool WarGameManager::IsRunning() {
    return g_running;
}

WarGameManager::~WarGameManager() {
    Release();
}

// Serves both the destructor and a restart on the same manager. Pointers are cleared after
// deletion, so a second call does nothing. The listener goes last, after the players and tiles.
void WarGameManager::Release() {
    delete oTopPlayer;
    delete oBottomPlayer;
    oTopPlayer = oBottomPlayer = oCurrentPlayer = nullptr;
    if (bBoardBuilt)
        for (cTile*& tile : aTiles) {
            delete tile;
            tile = nullptr;
        }
    bBoardBuilt = false;
    delete oListener;
    oListener = nullptr;
}

// The order matters: the listener must exist before BuildBoard reports tiles, and linking needs
// the finished board. The top player opens with a single action, whatever ActionsForPieces would
// give.
void WarGameManager::Init(const V3D& origin, int spacing) {
    cWarGameBusy busy;
    Release();
    g_running = true;
    v3Origin = origin;
    iTileSpacing = spacing;
    oListener = new cGameListener();
    BuildBoard();
    LinkNeighbours();
    CreatePlayers();
    oCurrentPlayer->ActionsAllowed = 1;
    oCurrentPlayer->ActionsDone = 0;
    oListener->OnTurnPassed(oCurrentPlayer);
}

// The current player is set last, so it is still null while both sets of pieces are created. The
// top player begins and is not CPU controlled; the bottom one is.
void WarGameManager::CreatePlayers() {
    oTopPlayer = new cGamePlayer();
    oTopPlayer->sName = "TopPlayer";
    oTopPlayer->CreatePieces(0);
    oTopPlayer->bCPUControlled = false;
    oBottomPlayer = new cGamePlayer();
    oBottomPlayer->sName = "BottomPlayer";
    oBottomPlayer->CreatePieces(SIZE - 1);
    oBottomPlayer->bCPUControlled = true;
    oCurrentPlayer = oTopPlayer;
}

void WarGameManager::BuildBoard() {
    const float spacing = float(iTileSpacing);
    for (int i = 0; i < SIZE; ++i)
        for (int j = 0; j < SIZE; ++j) {
            cTile* tile = new cTile();
            tile->bIsWhite = (i + j) % 2 == 0;
            // Columns run along x and rows along z. With origin (0, 0, 0) and spacing 2, row 1 and
            // column 3 lie at (6, 0, 2); 1 + 3 is even, so that tile is white.
            tile->v3Pos = V3D(v3Origin.x + spacing * float(j), v3Origin.y, v3Origin.z + spacing * float(i));
            aTiles[i + SIZE * j] = tile;
            if (oListener)
                oListener->OnTileCreated(tile);
        }
    // Set only after the last tile, so GetTile() returns null to anything called from
    // OnTileCreated.
    bBoardBuilt = true;
}

void WarGameManager::LinkNeighbours() {
    if (!bBoardBuilt)
        return;
    for (int i = 0; i < SIZE; ++i)
        for (int j = 0; j < SIZE; ++j) {
            cTile* t = aTiles[i + SIZE * j];
            // Clearing all the links first leaves null wherever the board ends. North is the lower
            // row and west the lower column, so tile (0, 0) keeps only E, S and SE.
            for (cTile*& n : t->Neighbours)
                n = nullptr;
            if (j > 0) {
                t->Neighbours[cTile::W] = GetTile(i, j - 1);
                if (i > 0)
                    t->Neighbours[cTile::NW] = GetTile(i - 1, j - 1);
                if (i < SIZE - 1)
                    t->Neighbours[cTile::SW] = GetTile(i + 1, j - 1);
            }
            if (j < SIZE - 1) {
                t->Neighbours[cTile::E] = GetTile(i, j + 1);
                if (i > 0)
                    t->Neighbours[cTile::NE] = GetTile(i - 1, j + 1);
                if (i < SIZE - 1)
                    t->Neighbours[cTile::SE] = GetTile(i + 1, j + 1);
            }
            if (i > 0)
                t->Neighbours[cTile::N] = GetTile(i - 1, j);
            if (i < SIZE - 1)
                t->Neighbours[cTile::S] = GetTile(i + 1, j);
        }
}

// Tiles are stored column by column, so the index must match the one in BuildBoard. Positions off
// the board give null.
cTile* WarGameManager::GetTile(int row, int column) const {
    if (!bBoardBuilt || row < 0 || row >= SIZE || column < 0 || column >= SIZE)
        return nullptr;
    return aTiles[row + SIZE * column];
}

// The fewer pieces a side has, the more actions it gets: 1 or 2 pieces give 3, 3 or 4 give 2, and
// more give 1. A count of zero keeps the earlier allowance.
int WarGameManager::ActionsForPieces(int pieces, int previous) {
    if (pieces <= 0)
        return previous;
    if (pieces <= 2)
        return 3;
    if (pieces <= 4)
        return 2;
    return 1;
}

// With a piece available, the result is that of PlayTurn(). Otherwise it is true, and only a
// player not controlled by the CPU has the failure counted; the turn is not passed here.
bool WarGameManager::OnDiceThrown(int kind) {
    cWarGameBusy busy;
    cGamePlayer* player = oCurrentPlayer;
    if (!player)
        return true;
    player->ComputeAvailablePieces(kind);
    if (!player->AvailablePieces.empty())
        return player->PlayTurn();
    if (!player->bCPUControlled)
        ++player->iConsecutiveFailures;
    return true;
}

// Withdraws the offered pieces and tiles before anything else, so none stay marked for the next
// action. If both sides were empty, the bottom player would win, as the top one is tested first.
void WarGameManager::OnMoveDone() {
    cWarGameBusy busy;
    if (!oTopPlayer || !oBottomPlayer || !oCurrentPlayer)
        return;
    oBottomPlayer->ClearAvailablePieces();
    oTopPlayer->ClearAvailablePieces();
    ClearAvailableTiles();
    cGamePlayer* winner = oTopPlayer->Pieces.empty()      ? oBottomPlayer
                          : oBottomPlayer->Pieces.empty() ? oTopPlayer
                                                          : nullptr;
    if (winner) {
        // Only marks the end. The manager stays alive for the script's OnGameFinished, and Update
        // does the closing.
        g_running = false;
        ClearAvailableTiles();
        if (oListener)
            oListener->OnGameFinished(winner);
        return;
    }
    cGamePlayer* current = oCurrentPlayer;
    // The side changes once its actions are used up. If the opponent then has two lycans and one
    // vampire, the count is 3 and it gets 2 actions. Pieces of other kinds are not counted.
    if (++current->ActionsDone >= current->ActionsAllowed) {
        current->ActionsDone = 0;
        current = GetOpponent(current);
        oCurrentPlayer = current;
        current->ActionsDone = 0;
        const int pieces = current->CountPiecesOfKind(cPiece::KIND_LYCAN) +
                           current->CountPiecesOfKind(cPiece::KIND_VAMPIRE) +
                           current->CountPiecesOfKind(cPiece::KIND_NECROMANCER);
        current->ActionsAllowed = ActionsForPieces(pieces, current->ActionsAllowed);
    }
    // Sent after every move that does not end the game, even when the same player goes on.
    if (oListener)
        oListener->OnTurnPassed(oCurrentPlayer);
}

void WarGameManager::Update(float dt) {
    cWarGameBusy busy;
    // Remembered so that only a game ending during this update asks to be closed, not one that had
    // already stopped.
    const bool wasRunning = g_running;
    if (oTopPlayer)
        oTopPlayer->Update(dt);
    if (oBottomPlayer)
        oBottomPlayer->Update(dt);
    if (wasRunning && !g_running)
        RequestClose(); // carried out when this update returns
}

// Only draws the life bars; the players advance in Update().
void WarGameManager::UpdatePlayers() {
    for (cGamePlayer* player : {oTopPlayer, oBottomPlayer})
        if (player)
            for (cPiece* piece : player->Pieces)
                piece->DrawLifeBar();
}

// Deletes the entities that stand for pieces and tiles, while the pieces and tiles themselves
// remain until Release().
void WarGameManager::DeleteVisualObjects() {
    cWarGameBusy busy;
    for (cGamePlayer* player : {oTopPlayer, oBottomPlayer})
        if (player)
            for (cPiece* piece : player->Pieces)
                if (cEntity* entity = static_cast<cEntity*>(piece->oObj.Get()))
                    entity->Delete();
    if (bBoardBuilt)
        for (int i = 0; i < SIZE; ++i)
            for (int j = 0; j < SIZE; ++j)
                if (cEntity* entity = GetTile(i, j)->GetObj())
                    entity->Delete();
}

void WarGameManager::Close() {
    if (!g_instance)
        return;
    if (g_busy > 0) {
        g_pendingClose = true;
        // The latest request counts: a close drops a start that was waiting. In the opposite order
        // both flags stay set, which gives a restart.
        g_pendingInit = false;
        return;
    }
    Destroy();
}

void WarGameManager::Destroy() {
    if (!g_instance)
        return;
    DebugPrintf("Closing WarGameManager\n");
    g_running = false;
    WarGameManager* game = g_instance;
    // Cleared before the delete, so Find() and WarGameListener() already report no game while the
    // manager is being torn down.
    g_instance = nullptr;
    delete game;
}

void WarGameManager::RequestInit(const V3D& origin, int spacing) {
    if (g_busy > 0) {
        // A close asked for before stays: the old game closes, then the new
        // one starts.
        g_pendingInit = true;
        g_pendingOrigin = origin;
        g_pendingSpacing = spacing;
        return;
    }
    // With nothing in progress the start happens at once. An existing manager is reused, and Init
    // releases its old game first.
    GetInstance()->Init(origin, spacing);
}

void WarGameManager::RequestClose() {
    Close();
}

// Anything other than the bottom player, null included, gives the bottom player.
cGamePlayer* WarGameManager::GetOpponent(const cGamePlayer* player) const {
    return player == oBottomPlayer ? oTopPlayer : oBottomPlayer;
}

// Changes nothing in the tiles; it sends one "not available" event for each, so the marking is
// left to the script.
void WarGameManager::ClearAvailableTiles() {
    if (!bBoardBuilt || !oListener)
        return;
    for (int i = 0; i < SIZE; ++i)
        for (int j = 0; j < SIZE; ++j)
            oListener->OnAvailableTile(GetTile(i, j), false);
}

// True from creation to destruction, so also after a win; ask IsRunning() whether play is still
// going on.
bool WarGameExists() {
    return g_instance != nullptr;
}

// May return before the game is gone: during guarded work the request only waits.
void WarGameClose() {
    WarGameManager::RequestClose();
}
