// cModMover ("ModMover"): moves an object's displayed placement toward a node
// of another object's model, toward a view's camera, or by fixed rules, with a
// progress from 0 to 1 at a script-given rate. Every object entity embeds one.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class CModeloHandle;
class cModMover;

// What a mover needs of the object that owns it (the object entity sits above).
class iModMoverOwner {
public:
    virtual const char* MoverName() const = 0;
    // Null while the object has no model loaded.
    virtual CModeloHandle* MoverModel() = 0;
    virtual V3D MoverDrawPosition() const = 0;
    virtual V3D MoverDrawAngles() const = 0;
    virtual void MoverSetDrawPosition(const V3D& p) = 0;
    virtual void MoverSetDrawAngles(const V3D& a) = 0;
    // The simulated placement (not the interpolated one).
    virtual V3D MoverPosition() const = 0;
    virtual V3D MoverAngles() const = 0;
    virtual cModMover& MoverOf() = 0;
    // The owner's attached-movers update: the mover, the model placed, the linked movers.
    virtual void MoverStep(float dt) = 0;
    // A walking character turns its direction with its model.
    virtual void MoverSetDirection(const V3D& angles) { (void)angles; }
    // Another mover was linked to this owner's mover: from now on the
    // owner's placement has linked movers to carry along.
    virtual void MoverLinkedTo() {}

protected:
    ~iModMoverOwner() = default;
};

// Installed by the camera layer; a hook left null answers "nothing there".
struct sModMoverHooks {
    iModMoverOwner* (*findObject)(const char* name) = nullptr;
    // The camera of a view: false without one.
    bool (*viewCamera)(int view, V3D* position, V3D* angles) = nullptr;
};
sModMoverHooks& ModMoverHooks();

class cModMover : public cBaseScriptType {
public:
    cModMover() = default;
    ~cModMover() override;
    cModMover(const cModMover&) = delete;
    cModMover& operator=(const cModMover&) = delete;

    const char* GetTypeName() const override { return "ModMover"; }
    const char* GetDescription() const override { return "ModMover"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    void SetOwner(iModMoverOwner* owner) { m_owner = owner; }
    iModMoverOwner* GetOwner() const { return m_owner; }
    // An empty entity name (or one that names no object) removes the link.
    void SetTargetNode(const char* entity, const char* node);
    void Update(float dt);
    // Linked objects that have arrived follow their target at once (inline:
    // every object runs it every frame, and few have anything linked).
    void UpdateLinked() {
        if (m_linkedHead)
            StepLinked();
    }
    void RestoreAbsPos();
    // Unlinked: the drawn angles start at fromAngles and blend back to the
    // owner's own as the progress falls from 1 at the (negative) rate; the
    // position is left alone.
    void BeginAngleBlend(const V3D& fromAngles, float rate);
    // Releases every mover linked to this owner (the owner goes).
    void ReleaseLinked();

    iModMoverOwner* GetTarget() const { return m_target; }
    int GetTargetNodeIndex() const { return m_node; }
    float GetProgress() const { return m_progress; }
    void SetProgress(float p) { m_progress = p; }
    float GetRate() const { return m_rate; }
    void SetRate(float r) { m_rate = r; }
    V3D GetTargetPosition() const { return m_targetPosition; }
    V3D GetTargetAngles() const { return m_targetAngles; }
    int LinkedCount() const;
    bool HasEndFunction() const { return m_onEnd.IsSet(); }
    cPy_Function& EndFunction() { return m_onEnd; }

private:
    void StepLinked();
    void Unlink();
    void CallEnd();

    iModMoverOwner* m_owner = nullptr;
    // Movers of other objects linked to this owner's model.
    cModMover* m_linkedHead = nullptr;
    // This mover's place in its target's list.
    cModMover* m_prev = nullptr;
    cModMover* m_next = nullptr;
    iModMoverOwner* m_target = nullptr;
    cModMover* m_targetMover = nullptr;
    int m_node = -1;
    V3D m_startPosition, m_startAngles;
    V3D m_targetPosition, m_targetAngles;
    int m_targetView = -1;
    float m_viewHeight = 0.0f;
    V3D m_offset;
    float m_progress = 0.0f;
    float m_rate = 0.0f;
    bool m_linkAngles = false;
    bool m_linkPosition = true;
    bool m_offsetAsPosition = false;
    bool m_absolutePosition = false;
    bool m_modelAlign = false;
    cPy_Function m_onEnd;
    cPy_Function m_calling;
    bool m_stepping = false;
    char m_nodeName[128] = "";
};
