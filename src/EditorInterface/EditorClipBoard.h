// CEditorClipBoard: the editor's one history of helper moves and turns, at
// most 50 entries, stepped back and forward by undo and redo. A script's
// write of a helper's "Pos" or "Ang" adds an entry, the per-frame update adds
// one for each finished gizmo drag and reads Ctrl+Undo and Ctrl+Redo. Every
// change of whether undo or redo is possible is told to the editor's scripts
// ("EditorIni.EnableUndo", "EditorIni.EnableRedo"). It holds no copied data:
// an entry is a helper, a delta and the two operations that apply it.
#pragma once

#include "EditorInterface/Host/Functor.h"
#include "Global/Math/Vector.h"
#include "Global/ParamFunctor.h"
#include "Global/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CEditorHelper;

// One history entry: its redo and undo operations, owned.
struct SClipBoardActionBase {
    SClipBoardActionBase() = default;
    virtual ~SClipBoardActionBase() {
        delete redo;
        delete undo;
    }
    SClipBoardActionBase(const SClipBoardActionBase&) = delete;
    SClipBoardActionBase& operator=(const SClipBoardActionBase&) = delete;

    IFunctor* redo = nullptr;
    IFunctor* undo = nullptr;
};

template <class V> struct SClipBoardAction : SClipBoardActionBase {
    CEditorHelper* helper = nullptr;
    V delta;
};

class CEditorClipBoard : public ISingletonStatic<CEditorClipBoard> {
public:
    enum { ACTION_MOVE = 0, ACTION_TURN = 1, MAX_ENTRIES = 50 };

    struct SActionBuilderParams {
        CEditorHelper* helper;
        const V3D* delta;
    };

    CEditorClipBoard();
    ~CEditorClipBoard() override;

    // Kind 0 moves, 1 turns. Ignored while an entry runs or scripts are saved.
    void AddAction(int kind, CEditorHelper* helper, const V3D& delta);
    void Undo();
    void Redo();
    void ResetClipBoard();
    // Once a frame in tool mode: finished gizmo drags, Ctrl+Undo, Ctrl+Redo.
    void Update();

    void SetSavingScripts(bool saving) { m_savingScripts = saving; }
    bool IsSavingScripts() const { return m_savingScripts; }
    int Count() const { return int(m_history.size()); }
    uint32_t Cursor() const { return m_cursor; }
    // The entry at an index from the oldest (null outside).
    const SClipBoardAction<V3D>* Entry(int index) const;

private:
    void BuildMoveAction(SActionBuilderParams* params);
    void BuildTurnAction(SActionBuilderParams* params);
    void Build(SActionBuilderParams* params, void (CEditorClipBoard::*redo)(), void (CEditorClipBoard::*undo)());
    void RedoMove();
    void UndoMove();
    void RedoTurn();
    void UndoTurn();
    void Apply(int index, bool turn, float sign);
    bool TrackMoveDrag();
    bool TrackTurnDrag();
    bool TrackDrag(bool toolOn, bool turn);
    void NotifyEnableUndo(int available);
    void NotifyEnableRedo(int available);
    void DestroyFrom(size_t index);

    std::vector<SClipBoardActionBase*> m_history;
    bool m_busy = false;
    uint32_t m_cursor = 0;
    IParamFunctor<SActionBuilderParams*>* m_builders[2];
    float m_dragStart[3] = {0, 0, 0};
    // The helper selected when the drag began (compared, never read).
    const CEditorHelper* m_dragHelper = nullptr;
    bool m_savingScripts = false;
};
