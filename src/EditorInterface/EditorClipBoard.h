// CEditorClipBoard: the editor's one history of helper moves, turns and the
// host's property edits, at most 50 entries, stepped back and forward by undo
// and redo. A script's write of a helper's "Pos" or "Ang" adds an entry, the
// per-frame update adds one for each finished gizmo drag and reads Ctrl+Undo
// and Ctrl+Redo, and the host's set of a property adds one. Every change of
// whether undo or redo is possible is told to the editor's scripts
// ("EditorIni.EnableUndo", "EditorIni.EnableRedo"). A move or turn entry is a
// helper, a delta and the two operations that apply it; a property entry keeps
// the property's name and its value texts before and after.
#pragma once

#include "EditorInterface/Host/Functor.h"
#include "Global/Math/Vector.h"
#include "Global/ParamFunctor.h"
#include "Global/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <string>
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

// The property is found by name when the entry runs: its slot may have been
// redefined since.
struct SClipBoardPropertyAction : SClipBoardActionBase {
    CEditorHelper* helper = nullptr;
    std::string name;
    std::string before;
    std::string after;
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
    // A property set from before to after; undo and redo set it again as the
    // host does, so the helper's change function runs.
    void AddPropertyAction(CEditorHelper* helper, const char* name, const std::string& before,
                           const std::string& after);
    void Undo();
    void Redo();
    void ResetClipBoard();
    // Once a frame in tool mode: finished gizmo drags, Ctrl+Undo, Ctrl+Redo.
    void Update();

    void SetSavingScripts(bool saving) { m_savingScripts = saving; }
    bool IsSavingScripts() const { return m_savingScripts; }
    int Count() const { return int(m_history.size()); }
    uint32_t Cursor() const { return m_cursor; }
    // The move or turn entry at an index from the oldest (null outside or for another kind).
    const SClipBoardAction<V3D>* Entry(int index) const;
    // The property entry at an index (null outside or for another kind).
    const SClipBoardPropertyAction* PropertyEntry(int index) const;

private:
    void BuildMoveAction(SActionBuilderParams* params);
    void BuildTurnAction(SActionBuilderParams* params);
    void Build(SActionBuilderParams* params, void (CEditorClipBoard::*redo)(), void (CEditorClipBoard::*undo)());
    void RedoMove();
    void UndoMove();
    void RedoTurn();
    void UndoTurn();
    void Apply(int index, bool turn, float sign);
    void RedoProperty();
    void UndoProperty();
    void ApplyProperty(int index, bool undo);
    void BeginEntry();
    void Append(SClipBoardActionBase* entry);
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
