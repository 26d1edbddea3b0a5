// The players: their pieces, the pieces a dice throw makes available, the
// selection cursor, the deaths, and the computer's scoring of every action
// of its available pieces.
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/wargame/WarGame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

cGameListener* Listener() {
    return WarGameListener();
}

// Indexed by column in CreatePieces. The row reads the same from both ends, so either side of the
// board sees the same line-up.
const int kStartingKinds[WarGameManager::SIZE] = {cPiece::KIND_LYCAN,       cPiece::KIND_VAMPIRE,
                                                  cPiece::KIND_NECROMANCER, cPiece::KIND_NECROMANCER,
                                                  cPiece::KIND_VAMPIRE,     cPiece::KIND_LYCAN};

// A score worked in float, brought into the int range (truncated).
int ToScore(double value) {
    // NaN compares false with both limits below and would reach the cast, where converting it to
    // int is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int
    // literal.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    // Truncation goes toward zero: 18.9 gives 18 and -3.7 gives -3.
    return int(value);
}

} // namespace

cGamePlayer::~cGamePlayer() {
    // Pieces is the owning list. AvailablePieces and DeadPieces hold bare pointers to the same
    // objects, so nothing is deleted through them here.
    for (cPiece* piece : Pieces)
        delete piece;
}

// The set flag gives the direction: true copies *value into the field, false copies the field out.
// Names not matched here go on to the base class, and the int and string accessors follow the same
// pattern.
bool cGamePlayer::AccessBool(const char* name, bool* value, bool set) {
    if (name && !std::strcmp(name, "bCPUControlled")) {
        if (set)
            bCPUControlled = *value;
        else
            *value = bCPUControlled;
        return true;
    }
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cGamePlayer::AccessInt(const char* name, int* value, bool set) {
    int* field = nullptr;
    if (name && !std::strcmp(name, "iSkillLevel"))
        field = &iSkillLevel;
    else if (name && !std::strcmp(name, "iConsecutiveFailures"))
        field = &iConsecutiveFailures;
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cGamePlayer::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "sName")) {
        // A null string is stored as an empty one. A read hands out sName's own buffer, so the
        // pointer lasts only until the name changes or the player is destroyed.
        if (set)
            sName = *value ? *value : "";
        else
            *value = sName.c_str();
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

int cGamePlayer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // A name's position here is its case number in the switch below, so entries and cases must be
    // reordered together.
    static const char* const kMethods[] = {"HasAvailablePieces",
                                           "NumAvailablePieces",
                                           "GetSelectedTile",
                                           "SetSelectedTile",
                                           "SelectTileN",
                                           "SelectTileS",
                                           "SelectTileW",
                                           "SelectTileE",
                                           "GetSelectedPiece",
                                           "SetSelectedPiece",
                                           "GetNumberOf",
                                           "CheckToKillZombies",
                                           "SelectPreviousAvailablePiece",
                                           "SelectNextAvailablePiece",
                                           "InvokeZombie"};
    if (!name)
        return 0;
    int method = -1;
    for (int i = 0; i < int(sizeof(kMethods) / sizeof(kMethods[0])); ++i)
        if (!std::strcmp(name, kMethods[i]))
            method = i;
    if (method < 0)
        return cBaseScriptType::CallFunction(name, args, state);
    // Without an argument collection a known name just answers 1; no method runs.
    if (!args)
        return 1;
    cWarGameBusy busy;
    cScriptArgs in(args);
    cBaseScriptType* a = nullptr;
    cBaseScriptType* b = nullptr;
    switch (method) {
    case 0:
        return in.Match("") ? ScriptPushResults(state, "b", AvailablePieces.empty() ? 0 : 1) : 0;
    case 1:
        return in.Match("") ? ScriptPushResults(state, "i", int(AvailablePieces.size())) : 0;
    case 2:
        return in.Match("") ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetSelectedTile())) : 0;
    case 3:
        // null clears the selection; anything but a tile is refused
        if (in.Match("o") && in.ReadObject(&a) && (!a || dynamic_cast<cTile*>(a)))
            SetSelectedTile(static_cast<cTile*>(a));
        return 0;
    case 4:
    case 5:
    case 6:
    case 7: {
        // Must keep the order of the four SelectTile names: SelectTileW is method 6, and 6 - 4 = 2
        // picks cTile::W.
        static const int kDirections[] = {cTile::N, cTile::S, cTile::W, cTile::E};
        cTile* old = GetSelectedTile();
        // With no tile selected, or no neighbour on that side, the cursor stays where it is and no
        // event is sent.
        if (!in.Match("") || !old || !old->Neighbours[kDirections[method - 4]])
            return 0;
        cTile* next = old->Neighbours[kDirections[method - 4]];
        SelectedTile = next;
        if (cGameListener* listener = Listener())
            listener->OnTileSelectionChange(old, next);
        return 0;
    }
    case 8:
        return in.Match("") ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetSelectedPiece())) : 0;
    case 9:
        if (in.Match("o") && in.ReadObject(&a) && (!a || dynamic_cast<cPiece*>(a)))
            SetSelectedPiece(static_cast<cPiece*>(a));
        return 0;
    case 10: {
        float kind = 0;
        if (!in.Match("f") || !in.ReadFloat(&kind))
            return 0;
        // Scripts pass numbers as floats. NaN, infinities and magnitudes from 1e9 up count as 0
        // pieces instead of reaching a cast to int that could be undefined.
        const int count = std::isfinite(kind) && std::fabs(kind) < 1e9f ? CountPiecesOfKind(int(kind)) : 0;
        return ScriptPushResults(state, "i", count);
    }
    case 11:
        if (in.Match(""))
            CheckToKillZombies();
        return 0;
    case 12:
    case 13:
        if (in.Match(""))
            CycleSelection(method == 13);
        return 0;
    // Only method 14, InvokeZombie, gets here. Both objects are checked first, so a bad call
    // leaves the available tiles as they were.
    default: {
        if (!in.Match("oo") || !in.ReadObject(&a) || !in.ReadObject(&b))
            return 0;
        cPiece* invoker = dynamic_cast<cPiece*>(a);
        cTile* tile = dynamic_cast<cTile*>(b);
        if (!invoker || !tile)
            return 0;
        if (WarGameManager* game = WarGameManager::Find())
            game->ClearAvailableTiles();
        InvokeZombie(invoker, tile);
        return 0;
    }
    }
}

cPiece* cGamePlayer::GetSelectedPiece() const {
    return static_cast<cPiece*>(SelectedPiece.Get());
}

cTile* cGamePlayer::GetSelectedTile() const {
    return static_cast<cTile*>(SelectedTile.Get());
}

// Compares addresses without reading the piece, which lets Update ask about a queued pointer
// before it touches the object.
bool cGamePlayer::HasPiece(const cPiece* piece) const {
    return std::find(Pieces.begin(), Pieces.end(), piece) != Pieces.end();
}

// Pieces ----------------------------------------------------------------------------------------------

void cGamePlayer::AddPiece(cPiece* piece, cTile* tile) {
    // Links both sides, the piece to its tile and the tile to its piece. A null tile leaves the
    // piece owned but off the board, with its position unchanged. The tile's previous occupant is
    // not looked at, so a caller must make sure the tile is free.
    piece->oTile = tile;
    if (tile) {
        piece->v3Pos = tile->v3Pos;
        tile->SetPiece(piece);
    }
    Pieces.push_back(piece);
    piece->oOwner = this;
}

void cGamePlayer::CreatePieces(int row) {
    WarGameManager* game = WarGameManager::Find();
    for (int column = 0; column < WarGameManager::SIZE; ++column) {
        cPiece* piece = cPiece::Create(kStartingKinds[column]);
        // Without a game the pieces are still created and owned, only without tiles.
        AddPiece(piece, game ? game->GetTile(row, column) : nullptr);
        if (cGameListener* listener = Listener())
            listener->OnPieceCreated(piece);
    }
}

cPiece* cGamePlayer::InvokeZombie(cPiece* invoker, cTile* tile) {
    if (!tile || tile->GetPiece()) {
        // the tile's piece would be lost from the board
        DebugPrintf("WARNING : WarGame: %s cannot raise a zombie on a tile that holds a piece\n", sName.c_str());
        return nullptr;
    }
    cPiece* zombie = cPiece::Create(cPiece::KIND_ZOMBIE);
    AddPiece(zombie, tile);
    // Set before the event: written afterwards, it would overwrite an energy that the handler had
    // given.
    zombie->iEnergy = -1; // the script gives it its energy
    if (cGameListener* listener = Listener())
        listener->OnZombieInvoked(invoker, zombie);
    return zombie;
}

void cGamePlayer::KillPiece(cPiece* killer, cPiece* victim) {
    // The victim is still in Pieces and intact during the event. It is only queued here; Update
    // removes and deletes it, so code still holding the pointer in this call can go on using it.
    if (cGameListener* listener = Listener())
        listener->OnPieceKilled(killer, victim);
    DeadPieces.push_back(victim);
}

void cGamePlayer::CheckToKillZombies() {
    // A killed piece stays in Pieces until Update, so just after the last necromancer is killed
    // the count is 1, not 0. Once Update has removed it, this test fails and the zombies stay.
    if (CountPiecesOfKind(cPiece::KIND_NECROMANCER) != 1)
        return;
    // The zombies are queued directly, without going through KillPiece, so no OnPieceKilled event
    // is sent for them.
    for (cPiece* piece : Pieces)
        if (piece->Kind == cPiece::KIND_ZOMBIE)
            DeadPieces.push_back(piece);
}

int cGamePlayer::CountPiecesOfKind(int kind) const {
    int n = 0;
    for (const cPiece* piece : Pieces)
        if (piece->Kind == kind)
            ++n;
    return n;
}

void cGamePlayer::ClearAvailablePieces() {
    // the events may call back into the player: they walk a copy
    const std::vector<cPiece*> was = AvailablePieces;
    // Emptied before the events, so a handler that asks for the available pieces already sees
    // none. The selected piece is not changed here.
    AvailablePieces.clear();
    if (cGameListener* listener = Listener())
        for (cPiece* piece : was)
            listener->OnAvailablePiece(piece, false);
}

void cGamePlayer::ComputeAvailablePieces(int kind) {
    ClearAvailablePieces();
    // Zombies have no throw of their own here: they become available together with the
    // necromancers.
    for (cPiece* piece : Pieces)
        if (piece->Kind == kind || (kind == cPiece::KIND_NECROMANCER && piece->Kind == cPiece::KIND_ZOMBIE))
            AvailablePieces.push_back(piece);
    // When the throw matches no piece, the previous selection is kept and no selection event is
    // sent.
    if (AvailablePieces.empty())
        return;
    const std::vector<cPiece*> now = AvailablePieces;
    if (cGameListener* listener = Listener())
        for (cPiece* piece : now)
            listener->OnAvailablePiece(piece, true);
    // Taken from the copy, because a handler above may have changed or emptied AvailablePieces.
    SetSelectedPiece(now.front());
}

void cGamePlayer::SetSelectedPiece(cPiece* piece) {
    cPiece* old = GetSelectedPiece();
    // Stored before the event, so a handler reading the selection gets the new piece. The event is
    // sent even when old and new are the same.
    SelectedPiece = piece;
    if (cGameListener* listener = Listener())
        listener->OnPieceSelectionChange(old, piece);
}

void cGamePlayer::SetSelectedTile(cTile* tile) {
    cTile* old = GetSelectedTile();
    SelectedTile = tile;
    if (cGameListener* listener = Listener())
        listener->OnTileSelectionChange(old, tile);
}

void cGamePlayer::CycleSelection(bool forward) {
    cPiece* old = GetSelectedPiece();
    if (AvailablePieces.empty()) {
        SelectedPiece.Reset();
        if (cGameListener* listener = Listener())
            listener->OnPieceSelectionChange(nullptr, nullptr);
        return;
    }
    // The front piece is the answer when nothing was selected or when only one piece is available.
    cPiece* next = AvailablePieces.front();
    if (old && AvailablePieces.size() > 1) {
        auto at = std::find(AvailablePieces.begin(), AvailablePieces.end(), old);
        // A selected piece that is no longer available has no position to step from, so the
        // selection is cleared; the next call then starts from the front.
        if (at == AvailablePieces.end()) {
            SelectedPiece.Reset();
            if (cGameListener* listener = Listener())
                listener->OnPieceSelectionChange(nullptr, nullptr);
            return;
        }
        const size_t n = AvailablePieces.size(), i = size_t(at - AvailablePieces.begin());
        // Wraps at both ends. With n = 3, going back from i = 0 gives (0 + 3 - 1) % 3 = 2, and
        // going forward from 2 gives 0. Adding n first keeps the unsigned index from dropping
        // below zero.
        next = AvailablePieces[forward ? (i + 1) % n : (i + n - 1) % n];
    }
    SelectedPiece = next;
    if (cGameListener* listener = Listener())
        listener->OnPieceSelectionChange(old, next);
}

void cGamePlayer::SelectNextAvailablePiece() {
    CycleSelection(true);
}

void cGamePlayer::SelectPreviousAvailablePiece() {
    CycleSelection(false);
}

// The computer ----------------------------------------------------------------------------------------

void cPiece::EvaluateAction(int type) {
    WarGameManager* game = WarGameManager::Find();
    cGamePlayer* opponent = game && oOwner ? game->GetOpponent(oOwner) : nullptr;
    std::vector<cTile*> tiles;
    GetActionTiles(type, tiles);
    for (cTile* t : tiles) {
        int score = 0;
        cPiece* victim = t->GetPiece();
        if (type == ACTION_INVOKE) {
            // Distance to the nearest enemy piece; closer tiles score higher. With armor 2, power
            // 5 and distance 4 the score is 2 / 4 * 100000 + 5 = 50005. With no enemy pieces the
            // distance stays at DBL_MAX, the quotient all but vanishes and the score is iPower.
            double d = DBL_MAX;
            if (opponent)
                for (const cPiece* q : opponent->Pieces) {
                    const double dx = double(t->v3Pos.x) - q->v3Pos.x, dy = double(t->v3Pos.y) - q->v3Pos.y,
                                 dz = double(t->v3Pos.z) - q->v3Pos.z;
                    d = std::min(d, std::sqrt(dx * dx + dy * dy + dz * dz));
                }
            // a tile on top of an enemy scores as high as a score goes
            score = ToScore(d > 0 ? double(iArmor) / d * 100000 + iPower : double(INT32_MAX));
        } else if (IsEnemy(victim)) {
            // The tests that follow overwrite this base value in turn, so their order decides. A
            // blow that would kill scores 1000, but the score becomes 500 if the victim's owner
            // has fewer than four pieces, and draining at full energy ends at 0 whatever came
            // before.
            score = victim->Kind == KIND_NECROMANCER ? 110 : 100;
            // Widened to 64 bits so that a script-set negative power cannot overflow the
            // subtraction. Energy 30 against power 30 leaves 0 and counts as a kill.
            if (int64_t(victim->iEnergy) - iPower <= 0)
                score = 1000;
            if (victim->oOwner && victim->oOwner->Pieces.size() < 4)
                score = 500;
            if (type == ACTION_DRAIN_LIFE && iEnergy == iMaxEnergy)
                score = 0;
        } else if (opponent && !opponent->Pieces.empty()) {
            // the threat on a move target: the opponent's last piece decides
            // the scripts set the values: the sums are taken wide and saturate
            double term = 0;
            // Say this piece has power 5 and armor 6. If the last opponent piece, with power 3 and
            // armor 4, can reach the tile, the score is 3 + 4 + 5 + 6 = 18; if it cannot, 5 + 6 =
            // 11.
            for (cPiece* q : opponent->Pieces)
                term = q->HasActionTile(ACTION_ATTACK, t) || q->HasActionTile(ACTION_MOVE, t)
                           ? double(q->iPower) + q->iArmor + iPower
                           : double(iPower);
            score = ToScore(term + iArmor);
        }
        cFutureAction action;
        action.Type = type;
        action.Score = score;
        action.Tile = t;
        // Keeps the list in descending order across all action types, which ChooseAction relies on
        // when it reads the front as the best. Equal scores keep their order of arrival: a new 100
        // put into 100, 50 goes second.
        auto at = std::find_if(FutureActions.begin(), FutureActions.end(),
                               [score](const cFutureAction& f) { return f.Score < score; });
        FutureActions.insert(at, action);
    }
}

// The result points into the piece's own FutureActions and is valid only until that list changes.
// Null means that the piece offers nothing.
const cFutureAction* cGamePlayer::ChooseAction(const cPiece* piece) const {
    const std::vector<cFutureAction>& list = piece->FutureActions;
    const int level = piece->oOwner ? piece->oOwner->iSkillLevel : iSkillLevel;
    switch (level) {
    case 1:
    case 2:
    case 3:
        if (level == 3)
            Rand(); // the third level draws once more from the shared generator
        return !list.empty() && list.front().Score > -1000 ? &list.front() : nullptr;
    case 4:
        if (list.empty())
            return nullptr;
        // Level four takes the best score strictly below the top one: from 110, 110, 100 it picks
        // the 100. If all scores are equal, it falls back to the first.
        for (const cFutureAction& a : list)
            if (a.Score < list.front().Score)
                return &a;
        return &list.front();
    // Any other skill level offers no action, so PlayTurn ends up with nothing chosen.
    default:
        return nullptr;
    }
}

// Scores every available piece, then picks one action among the pieces' offers. The search also
// runs for a player the computer does not control, but only a controlled one carries the action
// out. True means that an action was found, not that it was performed.
bool cGamePlayer::PlayTurn() {
    ++DecisionCount;
    const std::vector<cPiece*> available = AvailablePieces;
    for (cPiece* p : available) {
        // EvaluateAction only inserts, so results of an earlier turn would otherwise mix with the
        // new ones.
        p->FutureActions.clear();
        for (int type : p->ActionTypes)
            if (p->ActionMask & type)
                p->EvaluateAction(type);
    }
    int best = -1000;
    cPiece* chosen = nullptr;
    cFutureAction action;
    for (cPiece* p : available) {
        const cFutureAction* a = ChooseAction(p);
        // A tie is settled by a coin flip, and the generator is drawn from only on a tie. Later
        // pieces are favoured: of three tied pieces the last wins half the time and the first two
        // a quarter each.
        if (a && (a->Score > best || (a->Score == best && (Rand() & 1)))) {
            chosen = p;
            action = *a;
            best = a->Score;
        }
    }
    // With nothing to do the move is still reported as done to the game. The failure counter goes
    // up only for a player the computer does not control.
    if (!chosen) {
        if (!bCPUControlled)
            ++iConsecutiveFailures;
        if (cGameListener* listener = Listener())
            listener->OnTileSelectionChange(GetSelectedTile(), nullptr);
        if (WarGameManager* game = WarGameManager::Find())
            game->OnMoveDone();
        return false;
    }
    if (bCPUControlled) {
        cPiece* target = action.Tile ? action.Tile->GetPiece() : nullptr;
        switch (action.Type) {
        case cPiece::ACTION_MOVE:
            chosen->StartMove(action.Tile);
            break;
        case cPiece::ACTION_ATTACK:
            if (target)
                chosen->StartAttack(target);
            break;
        case cPiece::ACTION_INVOKE:
            InvokeZombie(chosen, action.Tile);
            break;
        case cPiece::ACTION_DRAIN_LIFE:
            // The kind test is what makes the cast to cVampPiece valid. A vampire with more than
            // 50 energy makes an ordinary attack instead; at 50 or below it drains.
            if (chosen->Kind == cPiece::KIND_VAMPIRE && target) {
                if (chosen->iEnergy > 50)
                    chosen->StartAttack(target);
                else
                    static_cast<cVampPiece*>(chosen)->StartDrain(target);
            }
            break;
        default:
            break;
        }
    }
    return true;
}

void cGamePlayer::Update(float dt) {
    // Indexed, with the size read again at each step, so a piece added to the vector during a
    // motion update does not invalidate the loop.
    for (size_t i = 0; i < Pieces.size(); ++i)
        Pieces[i]->UpdateMotion(dt);
    // A piece may be queued twice (killed, then swept with the zombies): it
    // is deleted once.
    std::vector<cPiece*> dead;
    // The queue is taken over whole. Pieces killed by handlers during the loop go into the emptied
    // DeadPieces and wait for the next Update.
    dead.swap(DeadPieces);
    for (size_t i = 0; i < dead.size(); ++i) {
        cPiece* q = dead[i];
        // For a queue of A, B, A the third entry is found among the first two and skipped before
        // the deleted piece is read. A piece that this player does not own is skipped too.
        if (std::find(dead.begin(), dead.begin() + long(i), q) != dead.begin() + long(i) || !HasPiece(q))
            continue;
        if (GetSelectedPiece() == q)
            SelectedPiece.Reset();
        Pieces.erase(std::find(Pieces.begin(), Pieces.end(), q));
        AvailablePieces.erase(std::remove(AvailablePieces.begin(), AvailablePieces.end(), q), AvailablePieces.end());
        // The tile is emptied only if it still names this piece; another occupant stays on it.
        if (q->oTile && q->oTile->GetPiece() == q)
            q->oTile->SetPiece(nullptr);
        // By now the piece is out of the player's lists and off its tile, but the object still
        // exists, so the handler can read it for the last time.
        if (cGameListener* listener = Listener())
            listener->OnBeforeDeletePiece(q);
        // queued again meanwhile: it is gone now
        DeadPieces.erase(std::remove(DeadPieces.begin(), DeadPieces.end(), q), DeadPieces.end());
        delete q;
    }
}
