// CEditorHelper ("EditorHelper"): the editor's handle on one thing a level
// editing script places, selects, moves, turns and describes. It carries a
// name, a type text, position, angles, size, an optional volume box, axis
// locks, six script callbacks and up to 128 typed properties, which scripts
// reach through one slot object each (CEditorHelperDataInterface). Its
// shared object (CEditorShared) owns the properties and calls the select,
// deselect, change and move functions. Helpers are made and deleted by the
// helper manager (EditorHelperManager.h) only.
#pragma once

#include "EditorInterface/EditorScriptObjects.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class CEditorHelper;
class CEditorHelperManager;
class CEditorSharedData;
struct SEditorHelperRing;

// A helper's place in one of the manager's rings. Linking counts the ring's
// shared element count up, unlinking counts it down; an unlinked node has
// no ring.
struct SEditorHelperNode {
    SEditorHelperNode* next = nullptr;
    SEditorHelperNode* prev = nullptr;
    SEditorHelperRing* list = nullptr;
    CEditorHelper* element = nullptr;
    int* count = nullptr;

    bool IsLinked() const { return list != nullptr; }
    void Unlink();
};

// An intrusive doubly linked ring through the helpers' own nodes: the head
// holds no element and owns the count every linked node shares.
struct SEditorHelperRing {
    explicit SEditorHelperRing(void* owner);
    ~SEditorHelperRing();
    SEditorHelperRing(const SEditorHelperRing&) = delete;
    SEditorHelperRing& operator=(const SEditorHelperRing&) = delete;

    void PushFront(SEditorHelperNode* node);
    void PushBack(SEditorHelperNode* node);
    // Null when the ring is empty.
    CEditorHelper* First() const { return head.next != &head ? head.next->element : nullptr; }
    CEditorHelper* Last() const { return head.prev != &head ? head.prev->element : nullptr; }
    int Count() const { return *count; }
    const SEditorHelperNode* End() const { return &head; }

    SEditorHelperNode head;
    void* owner;
    // The count every linked node shares, made with the ring.
    int* count;

private:
    int m_count = 0;
};

// Walks a ring from its first element; the next node is taken before the
// body runs, so the body may unlink the current one.
#define FOR_EACH_EDITOR_HELPER(ring, helper)                                                                          \
    for (SEditorHelperNode *node_ = (ring).head.next, *next_ = node_->next; node_ != (ring).End();                  \
         node_ = next_, next_ = node_->next)                                                                           \
        if (CEditorHelper* helper = node_->element)

// One property slot of a helper as scripts see it: its accesses and method
// calls go to the property in the owner's slot; without one (or without an
// owner) the base behaviour answers.
class CEditorHelperDataInterface : public cBaseScriptType {
public:
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    CEditorSharedData* Property() const;

    int slot = 0;
    CEditorHelper* owner = nullptr;
};

class CEditorHelper : public cBaseScriptType {
public:
    enum { MAX_DATA = 128, TEXT = 256 };

    // Made by CEditorHelperManager::CreateHelper only.
    CEditorHelper(CEditorHelperManager* manager, const char* name, const char* type, const float position[3],
                  const float angles[3]);
    ~CEditorHelper() override;
    CEditorHelper(const CEditorHelper&) = delete;
    CEditorHelper& operator=(const CEditorHelper&) = delete;

    const char* GetTypeName() const override { return "EditorHelper"; }
    const char* GetDescription() const override { return "EditorHelper"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    virtual const char* GetName() const { return m_shared.Text; }
    virtual const char* GetHelperType() const { return m_shared.Type; }

    // Slots 0..127; anything else is refused (false / nothing).
    bool SetEditorHelperDataType(int slot, int type, const char* name);
    void DeleteEditorHelperData(int slot);
    // The slot's object while a property was set for it; null otherwise.
    CEditorHelperDataInterface* GetData(int slot);
    // The first slot, in slot order, holding a property of that name.
    CEditorHelperDataInterface* GetData(const char* name);
    CEditorSharedData* GetProperty(int slot) const;

    // Pos (or Ang) += d, then the shared object hears of the move.
    void MovePos(const float d[3]);
    void MoveAng(const float d[3]);
    // A script's write of "Pos" or "Ang": the old value kept, the change
    // handed to the undo history, then stored.
    void SetPosRecorded(const float value[3]);
    void SetAngRecorded(const float value[3]);

    void SetInMultipleSelection(bool flag);
    bool IsInMultipleSelection() const { return m_nodeSelection.IsLinked(); }
    void SetInMultipleSelectionToggled(bool flag);
    void SetVisible(bool flag);
    bool IsVisible() const { return bVisible; }
    void SetHighlighted(bool flag);
    bool IsHighlighted() const { return m_highlighted; }
    // Whether a point of the editor's 640 x 480 screen lies strictly inside
    // the helper's name tag, centred on its projected position.
    bool IsTagHit(float x, float y) const;
    // The same with the tag's projected centre already known.
    bool IsTagHitAt(float centreX, float centreY, float x, float y) const;

    CEditorShared& Shared() { return m_shared; }
    const CEditorShared& Shared() const { return m_shared; }
    const float* Pos() const { return m_shared.position; }
    const float* Ang() const { return m_shared.angles; }
    CEditorHelperManager* Manager() const { return m_manager; }

private:
    friend class CEditorHelperManager;

    CEditorHelperManager* m_manager;
    SEditorHelperNode m_nodeAll, m_nodeSelection, m_nodeVisible;
    bool m_highlighted = false;

public:
    bool bEnableAxeX = true, bEnableAxeY = true, bEnableAxeZ = true;

private:
    CEditorHelperDataInterface m_data[MAX_DATA];

public:
    // Written by the viewport's selection tools: inverts SetInMultipleSelectionToggled.
    bool selectionToggle = false;
    bool bVisible = false;
    float BoxNear = -100, BoxFar = 100, BoxLeft = -100, BoxRight = 100, BoxTop = -100, BoxBottom = 100;
    float OldPos[3] = {0, 0, 0}, OldAng[3] = {0, 0, 0};
    // Set while the volume box gizmo moves the box.
    bool MoveBox = false;

private:
    CEditorShared m_shared;

public:
    float AISeedOriginalPos[3] = {0, 0, 0};
    cPy_Function OnDrawHelper, OnKeyCall, OnDelete, OnIsLinkable, OnLink, OnIdle;
};
