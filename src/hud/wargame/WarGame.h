// The board war game as the HUD, the world step and the level script meet it.
//
// Only the turn flow exists: two players, their allowed moves and move
// counts. The board and the pieces are not built, so each player's piece
// count stays 0 and no piece is ever highlighted.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

class cGamePlayer : public cBaseScriptType {
public:
    explicit cGamePlayer(bool top) : isTop(top) {}
    const char* GetTypeName() const override { return "GamePlayer"; }
    const char* GetDescription() const override { return "War game player"; }

    bool isTop;
    bool human = true;
    int pieces = 0;
    int allowedMoves = 0;
    int moveCount = 0;
    int failedThrows = 0;
};

class WarGameManager {
public:
    // Null while no war game exists.
    static WarGameManager* GetInstance();
    // Makes the game (replacing a running one): the top player moves first.
    static WarGameManager* Init(const V3D& origin, int value);

    bool IsRunning() const { return running; }
    void Update(float step) { (void)step; }
    void UpdatePlayers() {}
    // Deletes the game.
    void Close();
    void DeleteVisualObjects() {}

    // The turn flow after a finished move; true when the game is over.
    bool OnMoveDone();
    // The dice value less one (0 .. 5); false outside that range.
    bool OnDiceThrown(int value);
    // The moves a player with that many pieces may make in a turn.
    static int MovesForPieces(int pieces);

    cGamePlayer* GetCurrentPlayer() const { return current; }
    cGamePlayer* GetTopPlayer() const { return top; }
    cGamePlayer* GetBottomPlayer() const { return bottom; }
    cGamePlayer* GetWinner() const { return winner; }

    bool running = false;
    bool debugRender = false;
    V3D origin;
    int value = 0;

private:
    WarGameManager() = default;
    ~WarGameManager();
    cGamePlayer* top = nullptr;
    cGamePlayer* bottom = nullptr;
    cGamePlayer* current = nullptr;
    cGamePlayer* winner = nullptr;
};
bool WarGameExists();
void WarGameClose();
