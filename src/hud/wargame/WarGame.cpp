#include "hud/wargame/WarGame.h"

namespace {
WarGameManager* g_game = nullptr;
} // namespace

WarGameManager* WarGameManager::GetInstance() {
    return g_game;
}

WarGameManager* WarGameManager::Init(const V3D& origin, int value) {
    WarGameClose();
    g_game = new WarGameManager();
    g_game->origin = origin;
    g_game->value = value;
    g_game->top = new cGamePlayer(true);
    g_game->bottom = new cGamePlayer(false);
    g_game->current = g_game->top;
    g_game->current->allowedMoves = 1;
    g_game->current->moveCount = 0;
    g_game->running = true;
    return g_game;
}

WarGameManager::~WarGameManager() {
    delete top;
    delete bottom;
}

void WarGameManager::Close() {
    if (g_game == this)
        g_game = nullptr;
    delete this;
}

int WarGameManager::MovesForPieces(int pieces) {
    if (pieces <= 2)
        return 3;
    if (pieces <= 4)
        return 2;
    return 1;
}

bool WarGameManager::OnMoveDone() {
    if (!current)
        return false;
    // Until the board exists both players hold no pieces; the game is over
    // only once one player has pieces and the other has none.
    if ((top->pieces == 0) != (bottom->pieces == 0)) {
        winner = top->pieces > 0 ? top : bottom;
        running = false;
        return true;
    }
    ++current->moveCount;
    if (current->moveCount >= current->allowedMoves) {
        current = current == top ? bottom : top;
        current->moveCount = 0;
        current->allowedMoves = MovesForPieces(current->pieces);
    }
    return false;
}

bool WarGameManager::OnDiceThrown(int value) {
    if (value < 0 || value > 5 || !current)
        return false;
    // No piece can move with any value while the pieces are not built.
    const int movable = 0;
    if (movable == 0 && current->human) {
        ++current->failedThrows;
        return true;
    }
    return movable > 0;
}

bool WarGameExists() {
    return g_game != nullptr;
}

void WarGameClose() {
    if (g_game)
        g_game->Close();
}
