// Editor helpers, their property slots and their places in the manager's rings.
#include "EditorInterface/EditorHelper.h"

#include "EditorInterface/EditorClipBoard.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorSharedData/EditorSharedTypes.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "EditorInterface/Host/EditorHost.h"
#include "Engine3d/Engine/Font2D.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A null first argument matches nothing, so a missing script name falls through each comparison.
// The second argument must not be null.
bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// The field must hold TEXT bytes. Longer text is cut to TEXT - 1 characters plus the terminator,
// and null is stored as empty text.
void CopyText(char* field, const char* text) {
    std::snprintf(field, CEditorHelper::TEXT, "%s", text ? text : "");
}

// Shared by the vector members in both directions. Writing narrows the script's doubles to float.
// The result is always true so that a caller can return it directly as "member handled".
bool Vector(float* field, double* x, double* y, double* z, bool set) {
    if (set) {
        field[0] = float(*x);
        field[1] = float(*y);
        field[2] = float(*z);
    } else {
        *x = field[0];
        *y = field[1];
        *z = field[2];
    }
    return true;
}

} // namespace

// Rings ------------------------------------------------------------------------------------------

void SEditorHelperNode::Unlink() {
    // A null list means the node is in no ring, which makes a repeated Unlink harmless. The push
    // functions and the helper's destructor rely on that.
    if (!list)
        return;
    // The ring is circular through the head, so both neighbours exist even for the only node, and
    // no end needs a special case.
    prev->next = next;
    next->prev = prev;
    next = prev = nullptr;
    // The node carries a pointer to its ring's counter, so it can leave without the caller knowing
    // the ring. The decrement must come before the pointer is cleared.
    --*count;
    count = nullptr;
    list = nullptr;
}

// An empty ring is a head linked to itself. That is the end test for any walk, and it lets the
// first push use the same code as later ones.
SEditorHelperRing::SEditorHelperRing(void* ringOwner) : owner(ringOwner), count(&m_count) {
    head.next = head.prev = &head;
    head.list = this;
}

// Nodes belong to their helpers and are only detached here, not deleted. One that outlives the
// ring is left with null links instead of pointers into freed memory.
SEditorHelperRing::~SEditorHelperRing() {
    while (head.next != &head)
        head.next->Unlink();
}

// Unlinking first turns a push into a move: the node may come from another ring or from this one,
// and the counts stay right. With head, A, B in the ring, pushing C gives head, C, A, B.
void SEditorHelperRing::PushFront(SEditorHelperNode* node) {
    node->Unlink();
    node->next = head.next;
    node->prev = &head;
    // The old first node must be patched while head.next still points at it, before the next line
    // overwrites that link.
    head.next->prev = node;
    head.next = node;
    node->list = this;
    node->count = count;
    ++*count;
}

// The mirror of PushFront: the node goes between the current last node and the head, so A, B
// becomes A, B, C.
void SEditorHelperRing::PushBack(SEditorHelperNode* node) {
    node->Unlink();
    node->next = &head;
    node->prev = head.prev;
    head.prev->next = node;
    head.prev = node;
    node->list = this;
    node->count = count;
    ++*count;
}

// Property slots ---------------------------------------------------------------------------------

CEditorSharedData* CEditorHelperDataInterface::Property() const {
    // The property is looked up again on each access and not cached. After the slot is emptied or
    // refilled, an interface object still held by a script reaches the current property or none,
    // never the deleted one.
    return owner ? owner->GetProperty(slot) : nullptr;
}

// This and the accessors below hand the member name to the slot's property. With an empty slot the
// script base class answers instead.
bool CEditorHelperDataInterface::AccessBool(const char* name, bool* value, bool set) {
    CEditorSharedData* p = Property();
    return p ? p->AccessBool(name, value, set) : cBaseScriptType::AccessBool(name, value, set);
}

bool CEditorHelperDataInterface::AccessInt(const char* name, int* value, bool set) {
    CEditorSharedData* p = Property();
    return p ? p->AccessInt(name, value, set) : cBaseScriptType::AccessInt(name, value, set);
}

bool CEditorHelperDataInterface::AccessFloat(const char* name, double* value, bool set) {
    CEditorSharedData* p = Property();
    return p ? p->AccessFloat(name, value, set) : cBaseScriptType::AccessFloat(name, value, set);
}

bool CEditorHelperDataInterface::AccessString(const char* name, const char** value, bool set) {
    CEditorSharedData* p = Property();
    return p ? p->AccessString(name, value, set) : cBaseScriptType::AccessString(name, value, set);
}

bool CEditorHelperDataInterface::AccessVector4(const char* name, double* x, double* y, double* z, double* w,
                                               bool set) {
    CEditorSharedData* p = Property();
    return p ? p->AccessVector4(name, x, y, z, w, set) : cBaseScriptType::AccessVector4(name, x, y, z, w, set);
}

int CEditorHelperDataInterface::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    CEditorSharedData* p = Property();
    return p ? p->CallFunction(name, args, state) : cBaseScriptType::CallFunction(name, args, state);
}

// The helper -------------------------------------------------------------------------------------

CEditorHelper::CEditorHelper(CEditorHelperManager* manager, const char* name, const char* type,
                             const float position[3], const float angles[3])
    : m_manager(manager) {
    // Each node points back at this helper, so a walk over any of the three rings can get from the
    // node to its helper.
    m_nodeAll.element = m_nodeSelection.element = m_nodeVisible.element = this;
    for (int i = 0; i < MAX_DATA; ++i)
        m_data[i].slot = i;
    CopyText(m_shared.Text, name);
    CopyText(m_shared.Type, type);
    for (int i = 0; i < 3; ++i) {
        // Null position or angles mean zero on all three axes.
        m_shared.position[i] = position ? position[i] : 0.0f;
        m_shared.angles[i] = angles ? angles[i] : 0.0f;
        m_shared.size[i] = 0.0f;
    }
    m_shared.bBoxNoColor = false;
    // SetVisible returns early when the flag does not change. Starting from false makes the call
    // below a real change, which links the node into the manager's visible ring.
    bVisible = false;
    SetVisible(true);
}

CEditorHelper::~CEditorHelper() {
    // The history's entries point at helpers.
    if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
        clipBoard->ResetClipBoard();
    // The properties were given a pointer to m_shared, so they are deleted here in the body, while
    // that member still exists.
    for (int i = 0; i < MAX_DATA; ++i)
        DeleteEditorHelperData(i);
    // The nodes are members of this helper. Leaving the rings now keeps the counts right and
    // leaves no ring pointing into freed memory.
    m_nodeAll.Unlink();
    m_nodeSelection.Unlink();
    m_nodeVisible.Unlink();
}

CEditorSharedData* CEditorHelper::GetProperty(int slot) const {
    return slot >= 0 && slot < MAX_DATA ? m_shared.properties[slot] : nullptr;
}

// Fills a slot, replacing what it held. The old property is deleted before the new one is created,
// so an undefined type leaves the slot empty and does not restore the earlier content.
bool CEditorHelper::SetEditorHelperDataType(int slot, int type, const char* name) {
    if (slot < 0 || slot >= MAX_DATA)
        return false;
    DeleteEditorHelperData(slot);
    m_data[slot].slot = slot;
    // A set owner marks the slot as in use for both GetData functions, so it is taken back below
    // if creation fails.
    m_data[slot].owner = this;
    CEditorSharedData* property = CreateEditorSharedData(type, name, this);
    if (!property) {
        DebugPrintf("ERROR : CEditorHelper::SetEditorHelperDataType(%d,%d,'%s')\n   Type not defined\n", slot, type,
                    LogText(name).c_str());
        m_data[slot].owner = nullptr;
        return false;
    }
    m_shared.properties[slot] = property;
    property->SetOwner(&m_shared);
    return true;
}

// Emptying an empty slot is harmless, since deleting null does nothing. Clearing the pointer keeps
// a later call, such as the destructor's loop, from deleting the property twice.
void CEditorHelper::DeleteEditorHelperData(int slot) {
    if (slot < 0 || slot >= MAX_DATA)
        return;
    delete m_shared.properties[slot];
    m_shared.properties[slot] = nullptr;
    m_data[slot].owner = nullptr;
    m_data[slot].slot = slot;
}

// The result points into the helper's own array. The caller must not delete it or use it after the
// helper is gone.
CEditorHelperDataInterface* CEditorHelper::GetData(int slot) {
    if (slot < 0 || slot >= MAX_DATA || !m_data[slot].owner)
        return nullptr;
    return &m_data[slot];
}

// Searches the used slots from 0 upwards, so when two properties share a name the lower slot wins.
CEditorHelperDataInterface* CEditorHelper::GetData(const char* name) {
    for (int i = 0; i < MAX_DATA; ++i) {
        CEditorSharedData* p = m_data[i].owner ? m_shared.properties[i] : nullptr;
        if (p && Is(p->GetName(), name ? name : ""))
            return &m_data[i];
    }
    return nullptr;
}

// A relative move that tells the shared data about it but writes neither OldPos nor an undo entry.
// SetPosRecorded does the opposite: it records and does not call NotifyMoved.
void CEditorHelper::MovePos(const float d[3]) {
    for (int i = 0; i < 3; ++i)
        m_shared.position[i] += d[i];
    m_shared.NotifyMoved();
}

void CEditorHelper::MoveAng(const float d[3]) {
    for (int i = 0; i < 3; ++i)
        m_shared.angles[i] += d[i];
    m_shared.NotifyMoved();
}

// The history stores the difference, not the target: going from x = 10 to x = 13 records 3. The
// entry must therefore be added before the position is overwritten. Without a clipboard the
// position still changes, just unrecorded.
void CEditorHelper::SetPosRecorded(const float value[3]) {
    float* pos = m_shared.position;
    for (int i = 0; i < 3; ++i)
        OldPos[i] = pos[i];
    if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
        clipBoard->AddAction(CEditorClipBoard::ACTION_MOVE, this,
                             V3D(value[0] - pos[0], value[1] - pos[1], value[2] - pos[2]));
    for (int i = 0; i < 3; ++i)
        pos[i] = value[i];
}

// Works as SetPosRecorded does, for angles. The difference is a plain subtraction with no
// wrapping, so 350 to 10 records -340.
void CEditorHelper::SetAngRecorded(const float value[3]) {
    float* ang = m_shared.angles;
    for (int i = 0; i < 3; ++i)
        OldAng[i] = ang[i];
    if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
        clipBoard->AddAction(CEditorClipBoard::ACTION_TURN, this,
                             V3D(value[0] - ang[0], value[1] - ang[1], value[2] - ang[2]));
    for (int i = 0; i < 3; ++i)
        ang[i] = value[i];
}

void CEditorHelper::SetInMultipleSelection(bool flag) {
    // Selecting an already selected helper must not relink it, as that would move it to the front
    // and change the selection order.
    if (flag == IsInMultipleSelection())
        return;
    m_nodeSelection.Unlink();
    // The newest selected helper comes first in the ring. Without a manager there is no ring to
    // join and the node stays unlinked.
    if (flag && m_manager)
        m_manager->Selection().PushFront(&m_nodeSelection);
}

// While selectionToggle is on, the requested flag is inverted: true deselects and false selects.
// The helper's current state plays no part.
void CEditorHelper::SetInMultipleSelectionToggled(bool flag) {
    SetInMultipleSelection(selectionToggle ? !flag : flag);
}

void CEditorHelper::SetVisible(bool flag) {
    if (flag == bVisible)
        return;
    m_nodeVisible.Unlink();
    if (flag && m_manager)
        m_manager->Visible().PushFront(&m_nodeVisible);
    // The flag is kept apart from the ring, so a helper without a manager still remembers its
    // visibility.
    bVisible = flag;
}

void CEditorHelper::SetHighlighted(bool flag) {
    m_highlighted = flag;
    // The host holds a single flag, so it shows the last value written by any helper, while
    // m_highlighted is kept per helper.
    if (IEditorHost* host = GetEditorHost())
        host->Requests().helperHighlighted = flag;
}

// Projects the helper's position to HUD coordinates, so x and y must be given in those too.
bool CEditorHelper::IsTagHit(float x, float y) const {
    float centre[2] = {0, 0};
    ProjectToHudInFront(V3D(m_shared.position[0], m_shared.position[1], m_shared.position[2]), &centre[0],
                        &centre[1]);
    return IsTagHitAt(centre[0], centre[1], x, y);
}

bool CEditorHelper::IsTagHitAt(float centreX, float centreY, float x, float y) const {
    CFont2D* font = GetEditorTagFont();
    if (!font)
        return false;
    float size[2] = {0, 0};
    // The name is passed as an argument to "%s", so a percent sign in it is measured as plain
    // text.
    font->PrintfBox(nullptr, size, centreX, centreY, "%s", m_shared.Text);
    // The box is centred on the tag and its edges do not count. A 40 by 10 tag at (100, 50) is hit
    // for x between 80 and 120 and y between 45 and 55.
    return centreX - size[0] * 0.5f < x && x < centreX + size[0] * 0.5f && centreY - size[1] * 0.5f < y &&
           y < centreY + size[1] * 0.5f;
}

// Script members ---------------------------------------------------------------------------------

bool CEditorHelper::AccessBool(const char* name, bool* value, bool set) {
    // Selection and visibility go through their setters, because a change must also move the node
    // in or out of a manager ring. The flags further down are plain storage with no side effect.
    if (Is(name, "bIsInMultipleSelection")) {
        if (set)
            SetInMultipleSelection(*value);
        else
            *value = IsInMultipleSelection();
        return true;
    }
    if (Is(name, "bVisible")) {
        if (set)
            SetVisible(*value);
        else
            *value = bVisible;
        return true;
    }
    bool* flag = Is(name, "bEnableAxeX")              ? &bEnableAxeX
                 : Is(name, "bEnableAxeY")            ? &bEnableAxeY
                 : Is(name, "bEnableAxeZ")            ? &bEnableAxeZ
                 : Is(name, "bToBeDelete")            ? &m_shared.bToBeDelete
                 : Is(name, "bToBeDeleteOnlyHelper")  ? &m_shared.bToBeDeleteOnlyHelper
                 : Is(name, "bHasBox")                ? &m_shared.bHasBox
                 : Is(name, "bBoxNoColor")            ? &m_shared.bBoxNoColor
                 : Is(name, "IsScenePhysX")           ? &m_shared.IsScenePhysX
                 : Is(name, "IsRootScene")            ? &m_shared.IsRootScene
                 : Is(name, "MoveBox")                ? &MoveBox
                                                      : nullptr;
    if (!flag)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *flag = *value;
    else
        *value = *flag;
    return true;
}

bool CEditorHelper::AccessInt(const char* name, int* value, bool set) {
    return cBaseScriptType::AccessInt(name, value, set);
}

bool CEditorHelper::AccessFloat(const char* name, double* value, bool set) {
    float* extent = Is(name, "BoxNear")     ? &BoxNear
                    : Is(name, "BoxFar")    ? &BoxFar
                    : Is(name, "BoxLeft")   ? &BoxLeft
                    : Is(name, "BoxRight")  ? &BoxRight
                    : Is(name, "BoxTop")    ? &BoxTop
                    : Is(name, "BoxBottom") ? &BoxBottom
                                            : nullptr;
    if (!extent)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *extent = float(*value);
    else
        *value = *extent;
    return true;
}

bool CEditorHelper::AccessString(const char* name, const char** value, bool set) {
    // These members hold script functions: writing binds one by the given text, and reading
    // returns its name.
    cPy_Function* function = Is(name, "OnDrawHelper")   ? &OnDrawHelper
                             : Is(name, "OnKeyCall")    ? &OnKeyCall
                             : Is(name, "OnDelete")     ? &OnDelete
                             : Is(name, "OnIsLinkable") ? &OnIsLinkable
                             : Is(name, "OnLink")       ? &OnLink
                             : Is(name, "OnIdle")       ? &OnIdle
                                                        : nullptr;
    if (function) {
        if (set)
            function->SetFunc(*value);
        else
            *value = function->GetName();
        return true;
    }
    // Type and SubType are read-only here; a write is passed to the base class.
    if (Is(name, "Type") || Is(name, "SubType")) {
        if (set)
            return cBaseScriptType::AccessString(name, value, set);
        *value = Is(name, "Type") ? m_shared.Type : m_shared.SubType;
        return true;
    }
    // These four can only be written here. Reading one goes to the base class, as this function
    // has no text to give back.
    if (Is(name, "OnSelect") || Is(name, "OnDeselect") || Is(name, "OnChange") || Is(name, "OnMove")) {
        if (!set)
            return cBaseScriptType::AccessString(name, value, set);
        const char* text = *value;
        if (Is(name, "OnSelect"))
            m_shared.SetOnSelect(text);
        else if (Is(name, "OnDeselect"))
            m_shared.SetOnDeselect(text);
        else if (Is(name, "OnChange"))
            m_shared.SetOnChange(text);
        else
            m_shared.SetOnMove(text);
        return true;
    }
    // A read hands out the helper's own buffer, so the text seen through that pointer changes with
    // the next write.
    if (Is(name, "Text")) {
        if (set)
            CopyText(m_shared.Text, *value);
        else
            *value = m_shared.Text;
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool CEditorHelper::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    // Writing Pos or Ang adds an undo entry, while the vectors further down are written directly
    // and leave none. The w component is not used for any vector handled here.
    if (Is(name, "Pos") || Is(name, "Ang")) {
        if (!set)
            return Vector(Is(name, "Pos") ? m_shared.position : m_shared.angles, x, y, z, false);
        // Narrowing to float first means the recorded difference is computed from exactly the
        // values that get stored.
        const float value[3] = {float(*x), float(*y), float(*z)};
        if (Is(name, "Pos"))
            SetPosRecorded(value);
        else
            SetAngRecorded(value);
        return true;
    }
    float* field = Is(name, "Size")                ? m_shared.size
                   : Is(name, "OldPos")            ? OldPos
                   : Is(name, "OldAng")            ? OldAng
                   : Is(name, "BoxCentre")         ? m_shared.boxCentre
                   : Is(name, "BoxSize")           ? m_shared.boxSize
                   : Is(name, "AISeedOriginalPos") ? AISeedOriginalPos
                                                   : nullptr;
    if (!field)
        return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
    return Vector(field, x, y, z, set);
}

bool CEditorHelper::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    return cBaseScriptType::AccessObject(name, value, set);
}

int CEditorHelper::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool known = Is(name, "CallOnChange") || Is(name, "GetData") || Is(name, "DelData") || Is(name, "SetData");
    // Null args is a question, not a call: it returns 1 for a function known here and runs
    // nothing. Other names are left to the base class.
    if (!args)
        return known ? 1 : cBaseScriptType::CallFunction(name, args, state);
    if (!known)
        return cBaseScriptType::CallFunction(name, args, state);
    cScriptArgs in(args);
    // One letter per argument, f for a number and s for a string. Each function checks the letters
    // before reading, and a call with the wrong arguments does nothing and returns no results.
    const std::string letters = in.GetLetters();
    float slot = 0, type = 0;
    char text[TEXT];
    if (Is(name, "CallOnChange")) {
        if (letters.empty())
            m_shared.CallOnChange();
        return 0;
    }
    // The slot can be given by number or by property name. An empty slot, an unknown name or a
    // number out of range gives no result.
    if (Is(name, "GetData")) {
        CEditorHelperDataInterface* data = nullptr;
        if (letters == "f" && in.ReadFloat(&slot))
            data = GetData(ScriptNumberToInt(slot));
        else if (letters == "s" && in.ReadString(text, TEXT))
            data = GetData(text);
        return data ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(data)) : 0;
    }
    if (Is(name, "DelData")) {
        if (letters == "f" && in.ReadFloat(&slot))
            DeleteEditorHelperData(ScriptNumberToInt(slot));
        return 0;
    }
    // SetData
    if (letters != "ffs" || !in.ReadFloat(&slot) || !in.ReadFloat(&type) || !in.ReadString(text, TEXT))
        return 0;
    const int index = ScriptNumberToInt(slot);
    if (!SetEditorHelperDataType(index, ScriptNumberToInt(type), text))
        return 0;
    // The index is in range here, since SetEditorHelperDataType refuses any other. The script
    // receives the slot's interface, not the property itself, so the object remains usable after
    // the slot is refilled.
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(&m_data[index]));
}
