// The editor's script-facing objects: the wrapper of a host control
// ("EditorObject"), the callback record and the script-visible callback the
// editor interface registers by name, and CEditorShared, the part of every
// editor helper that calls the helper's script functions when it is
// selected, deselected, changed or moved, and owns its typed properties.
#pragma once

#include "EditorInterface/Host/EditorHost.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <string>

// A control of the editor host as scripts see it: members by name go to the
// control first. Every wrapper is on one list, newest first, until
// ReleaseEditorObjects.
class cEditorScriptObjectInterface : public cBaseScriptType {
public:
    explicit cEditorScriptObjectInterface(EditorControl control);
    ~cEditorScriptObjectInterface() override;
    const char* GetTypeName() const override { return "EditorObject"; }

    EditorControl GetControl() const { return m_control; }
    cEditorScriptObjectInterface* GetNextWrapper() const { return m_next; }

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

private:
    bool Ask(char kind, const char* name, std::string* value, bool set);

    EditorControl m_control;
    cEditorScriptObjectInterface* m_next;
    cEditorScriptObjectInterface* m_prev;
    std::string m_text; // a text member read last, kept for the caller
};

// The newest wrapper (tests).
cEditorScriptObjectInterface* FirstEditorObject();
// Deletes every wrapper, newest first, then tells the host. The script
// machine calls it when it closes.
void ReleaseEditorObjects();

// One editor callback's four texts. Members are texts only: "Name" read
// only, "Comment", "Params" and "Function" read and written.
class CEditorCallbackFunction {
public:
    const char* GetName() const { return m_name.c_str(); }
    const char* GetComment() const { return m_comment.c_str(); }
    const char* GetParams() const { return m_params.c_str(); }
    const char* GetFunction() const { return m_function.c_str(); }
    void SetName(const char* text) { m_name = text ? text : ""; }
    void SetComment(const char* text) { m_comment = text ? text : ""; }
    void SetParams(const char* text) { m_params = text ? text : ""; }
    void SetFunction(const char* text) { m_function = text ? text : ""; }
    bool AccessString(const char* name, const char** value, bool set);

private:
    std::string m_name, m_comment, m_params, m_function;
};

// The script-visible callback the editor interface registers by name.
class CEditorHelperCallbackFunction : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorCallback"; }
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    CEditorCallbackFunction& Record() { return m_record; }
    CEditorHelperCallbackFunction* next = nullptr; // the one made before it ("oNext")

private:
    CEditorCallbackFunction m_record;
};

class CEditorSharedData;

// The script calls of one editor helper, and its typed properties.
class CEditorShared {
public:
    enum { MAX_PROPERTIES = 128 };
    CEditorShared();
    virtual ~CEditorShared();
    CEditorShared(const CEditorShared&) = delete;
    CEditorShared& operator=(const CEditorShared&) = delete;

    virtual void NotifyMoved();
    virtual void CallOnChange();
    virtual void CallOnSelect();
    virtual void CallOnDeselect();
    virtual void SetObject(cBaseScriptType* subject) { m_subject = subject; }
    cBaseScriptType* GetObject() const { return m_subject.Get(); }
    virtual bool SetOnChange(const char* text) { return OnChange.SetFunc(text); }
    virtual bool SetOnMove(const char* text) { return OnMove.SetFunc(text); }
    virtual bool SetOnSelect(const char* text) { return OnSelect.SetFunc(text); }
    virtual bool SetOnDeselect(const char* text) { return OnDeselect.SetFunc(text); }
    virtual void FlushCalls();

    cPy_Function OnMove, OnChange, OnSelect, OnDeselect;
    bool changeQueued = false, moveQueued = false, selectCalled = false, deselectCalled = false;
    bool skipNextMove = false;
    bool duplicating = false;
    CEditorSharedData* properties[MAX_PROPERTIES] = {};

    // The helper's own data.
    float position[3] = {}, angles[3] = {}, size[3] = {};
    char Text[256] = {};
    char Type[256] = {};
    bool bToBeDelete = false, bToBeDeleteOnlyHelper = false, bHasBox = false, bBoxNoColor = false,
         IsScenePhysX = false, IsRootScene = false;
    bool duplicateLatch = false;
    float boxCentre[3] = {}, boxSize[3] = {};
    char SubType[256] = {};

    // The pending calls, newest first (tests read them).
    int PendingCount() const;
    cPy_Function* PendingAt(int index) const;

private:
    void Queue(cPy_Function* function);

    cWeakRef m_subject;
    cPy_Function* m_pending[4] = {};
    int m_pendingCount = 0;
};
