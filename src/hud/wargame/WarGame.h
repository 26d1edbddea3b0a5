// The board war game: two players and their pieces on a 6 x 6 board of tiles.
//
// The engine owns the rules (which piece may act after a dice throw, where it
// may move, strike, drain or raise a zombie, the damage and the deaths, the
// turn order, the walking and turning, the computer opponent); the level
// script owns what is shown and the pacing, through the "AIWarGame" library
// and the script functions of the table "MapWarGame" that the game calls.
// Everything runs on the main thread. A script may end or restart the game
// from inside one of its events: the request is carried out once the game's
// own operation has returned, so nothing is destroyed under itself.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <string>
#include <vector>

class cEntity;
class cGamePlayer;
class cObjEntity;
class cPiece;
class cTile;

// Forwards the game's events to the script functions "MapWarGame.<event>".
class cGameListener {
public:
    virtual ~cGameListener() = default;
    virtual void OnTileCreated(cTile* tile);
    virtual void OnPieceCreated(cPiece* piece);
    virtual void OnPieceMoved(cPiece* piece);
    virtual void OnPieceSelectionChange(cPiece* oldPiece, cPiece* newPiece);
    virtual void OnTileSelectionChange(cTile* oldTile, cTile* newTile);
    virtual void OnAvailableTile(cTile* tile, bool available);
    virtual void OnAvailablePiece(cPiece* piece, bool available);
    // Nothing in the game raises it; the forwarder is there for scripts' symmetry.
    virtual void OnDiceThrown(cGamePlayer* player, int value);
    virtual void OnTurnPassed(cGamePlayer* player);
    virtual void OnPieceAttacked(cPiece* attacker, cPiece* victim, int damage);
    virtual void OnLifeDrained(cPiece* drainer, cPiece* victim, int amount);
    virtual void OnPieceKilled(cPiece* killer, cPiece* victim);
    virtual void OnBeforeDeletePiece(cPiece* piece);
    virtual void OnZombieInvoked(cPiece* invoker, cPiece* zombie);
    virtual void OnGameFinished(cGamePlayer* winner);
    virtual void OnPieceChangedState(cPiece* piece, int previous, int state);
};

// One square of the board, linked to its eight neighbours.
class cTile : public cBaseScriptType {
public:
    enum { N, NE, E, SE, S, SW, W, NW, DIRECTIONS };

    const char* GetTypeName() const override { return "WarGameTile"; }
    const char* GetDescription() const override { return "War Game Tile"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    cPiece* GetPiece() const;
    void SetPiece(cPiece* piece);
    cEntity* GetObj() const;

    cTile* Neighbours[DIRECTIONS] = {};
    V3D v3Pos;
    cWeakRef oPiece;
    cWeakRef oObj;
    bool bIsWhite = false;
};

// One scored candidate action of a piece.
struct cFutureAction {
    int Type = 0;
    int Score = 0;
    cTile* Tile = nullptr;
};

class cPiece : public cBaseScriptType {
public:
    enum eActionType { ACTION_MOVE = 1, ACTION_ATTACK = 2, ACTION_INVOKE = 4, ACTION_DRAIN_LIFE = 8 };
    enum { STATE_IDLE, STATE_TURN_TO_TARGET, STATE_WALK, STATE_TURN_TO_ENEMY_ROW, STATE_TURN_TO_VICTIM };
    enum { KIND_LYCAN = 0, KIND_VAMPIRE = 1, KIND_NECROMANCER = 2, KIND_ZOMBIE = 3 };

    cPiece();
    ~cPiece() override = default;
    // Makes the piece of a kind (0..3); null for any other number.
    static cPiece* Create(int kind);

    const char* GetTypeName() const override { return "WarGamePiece"; }
    const char* GetDescription() const override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Appends the target tiles of one action type.
    virtual void GetActionTiles(int type, std::vector<cTile*>& list);
    // Applies the pending attack (or drain).
    virtual void ResolveAttack();

    bool CanInvoke() const;
    void CollectAllActionTiles(std::vector<cTile*>& list);
    bool HasActionTile(int type, cTile* tile);
    void StartMove(cTile* tile);
    void StartAttack(cPiece* target);
    void SetState(int state);
    void UpdateMotion(float dt);
    void DrawLifeBar();
    bool IsAvailable() const;
    bool IsEnemy(const cPiece* other) const;
    cPiece* GetAttackTarget() const;
    cObjEntity* GetObjEntity() const;
    // The computer's scoring of one action type into FutureActions.
    void EvaluateAction(int type);

    V3D v3Pos;
    cTile* oTile = nullptr;
    cTile* TargetTile = nullptr;
    cGamePlayer* oOwner = nullptr;
    std::string PieceTypeName = "Unknown";
    int ActionMask = 0;
    int Kind = -1;
    cWeakRef oObj;
    cWeakRef AttackTarget;
    int State = STATE_IDLE;
    int PrevState = STATE_IDLE;
    float TurnSpeed = 1.5f;
    float MoveSpeed = 800;
    int iMaxEnergy = 100;
    int iEnergy = 100;
    int iArmor = 10;
    int iPower = 10;
    std::vector<int> ActionTypes;
    std::vector<cFutureAction> FutureActions;

protected:
    void SetKind(int kind);
    // The plain neighbour rules: empty neighbours (move), enemy neighbours (attack).
    void BaseActionTiles(int type, std::vector<cTile*>& list);
    // Damage of an attack, reported and applied (steps shared by the kinds).
    void StrikeTarget(cPiece* target, bool ignoreArmour);
    // Turns the entity towards (dx, dz); true once it faces that way.
    bool TurnTowards(cObjEntity* entity, float dx, float dz, float dt);
};

class cLycPiece : public cPiece {
public:
    cLycPiece() { SetKind(KIND_LYCAN); }
    void GetActionTiles(int type, std::vector<cTile*>& list) override;
};

class cVampPiece : public cPiece {
public:
    cVampPiece() { SetKind(KIND_VAMPIRE); }
    void GetActionTiles(int type, std::vector<cTile*>& list) override;
    void ResolveAttack() override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void StartDrain(cPiece* target);

    bool DrainNext = false;
};

class cNigPiece : public cPiece {
public:
    cNigPiece() { SetKind(KIND_NECROMANCER); }
    void GetActionTiles(int type, std::vector<cTile*>& list) override;
};

class cZomPiece : public cPiece {
public:
    cZomPiece() { SetKind(KIND_ZOMBIE); }
};

class cGamePlayer : public cBaseScriptType {
public:
    ~cGamePlayer() override;

    const char* GetTypeName() const override { return "WarGamePlayer"; }
    const char* GetDescription() const override { return "War Game Player"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // The six starting pieces on one row (lycan, vampire, two necromancers, vampire, lycan).
    void CreatePieces(int row);
    // Raises a zombie on an empty tile; null (with a log line) when refused.
    cPiece* InvokeZombie(cPiece* invoker, cTile* tile);
    void KillPiece(cPiece* killer, cPiece* victim);
    void CheckToKillZombies();
    int CountPiecesOfKind(int kind) const;
    void ClearAvailablePieces();
    void ComputeAvailablePieces(int kind);
    void SelectNextAvailablePiece();
    void SelectPreviousAvailablePiece();
    void SetSelectedPiece(cPiece* piece);
    void SetSelectedTile(cTile* tile);
    bool PlayTurn();
    void Update(float dt);
    // The best action of a piece's FutureActions by the skill level; null for none.
    const cFutureAction* ChooseAction(const cPiece* piece) const;
    cPiece* GetSelectedPiece() const;
    cTile* GetSelectedTile() const;
    bool HasPiece(const cPiece* piece) const;

    bool bCPUControlled = false;
    std::string sName;
    int ActionsDone = 0;
    int ActionsAllowed = 0;
    cWeakRef SelectedPiece;
    cWeakRef SelectedTile;
    int iSkillLevel = 1;
    std::vector<cPiece*> DeadPieces;
    int DecisionCount = 0;
    std::vector<cPiece*> Pieces; // owned
    std::vector<cPiece*> AvailablePieces;
    int iConsecutiveFailures = 0;

private:
    void AddPiece(cPiece* piece, cTile* tile);
    void CycleSelection(bool forward);
};

class WarGameManager {
public:
    enum { SIZE = 6, TILES = SIZE * SIZE };

    // The instance, made when there is none (it never starts a game).
    static WarGameManager* GetInstance();
    // The instance, or null when there is none.
    static WarGameManager* Find();
    // A game has started and is not decided yet.
    static bool IsRunning();

    // Starts a game (a running one is released first, raising nothing).
    void Init(const V3D& origin, int spacing);
    // The dice result as a piece kind; false when no available piece could act.
    bool OnDiceThrown(int kind);
    void OnMoveDone();
    void Update(float dt);
    // Draws the pieces' life bars.
    void UpdatePlayers();
    void DeleteVisualObjects();
    // Destroys the instance (nothing without one).
    static void Close();
    // Init or Close as a script asks for it: deferred while the game is inside
    // one of its own operations.
    static void RequestInit(const V3D& origin, int spacing);
    static void RequestClose();

    cGamePlayer* GetOpponent(const cGamePlayer* player) const;
    void ClearAvailableTiles();
    void BuildBoard();
    void LinkNeighbours();

    cGamePlayer* GetTopPlayer() const { return oTopPlayer; }
    cGamePlayer* GetBottomPlayer() const { return oBottomPlayer; }
    cGamePlayer* GetCurrentPlayer() const { return oCurrentPlayer; }
    cGameListener* GetListener() const { return oListener; }
    // Row and column 0..5; null outside or before the board is built.
    cTile* GetTile(int row, int column) const;
    bool IsBoardBuilt() const { return bBoardBuilt; }
    const V3D& GetOrigin() const { return v3Origin; }
    int GetTileSpacing() const { return iTileSpacing; }

    bool debugRender = false;

private:
    friend class cWarGameBusy;
    WarGameManager() = default;
    ~WarGameManager();
    WarGameManager(const WarGameManager&) = delete;
    WarGameManager& operator=(const WarGameManager&) = delete;
    // Close, whatever the game is doing.
    static void Destroy();
    void Release();
    void CreatePlayers();
    static int ActionsForPieces(int pieces, int previous);

    cGamePlayer* oTopPlayer = nullptr;
    cGamePlayer* oBottomPlayer = nullptr;
    cGamePlayer* oCurrentPlayer = nullptr;
    cGameListener* oListener = nullptr;
    V3D v3Origin = V3D(100, 0, 100);
    int iTileSpacing = 64;
    bool bBoardBuilt = false;
    cTile* aTiles[TILES] = {};
};

// Marks the game busy for the life of the guard: Init and Close requested
// meanwhile are carried out when the outermost guard ends.
class cWarGameBusy {
public:
    cWarGameBusy();
    ~cWarGameBusy();
    cWarGameBusy(const cWarGameBusy&) = delete;
    cWarGameBusy& operator=(const cWarGameBusy&) = delete;
};

// The listener of the running game, or null.
cGameListener* WarGameListener();

bool WarGameExists();
// The level reset: closes the game whenever an instance exists.
void WarGameClose();
