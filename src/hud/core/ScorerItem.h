// The HUD item base: a named, script-visible node of a HUD layer's item
// tree, with its place in the tree, screen and local positions, menu
// neighbours and callbacks, and the flags the layer walks read.
//
// Screen positions follow local ones: a change of either recomputes the
// other and moves the descendants, so the tree is consistent after every
// single change. Items are made by their layer's factory (cScorer::NewItem)
// and deleted only by the layer's deletion pass or with their parent.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>

class CSprite2D;
class cScorerItem;

// How many times any link of any layer's item tree was set: a walk over a
// kept list of the items knows the links are still as it took them.
inline uint64_t g_scorerLinkEdits = 0;

// A link of the item tree (a layer's first item, an item's next, first
// child and parent); read as the pointer, and every assignment counts.
class ScorerLink {
public:
    ScorerLink() = default;
    ScorerLink(const ScorerLink&) = delete;
    ScorerLink& operator=(cScorerItem* item) {
        m_item = item;
        ++g_scorerLinkEdits;
        return *this;
    }
    ScorerLink& operator=(const ScorerLink& other) { return *this = other.m_item; }
    operator cScorerItem*() const { return m_item; }
    cScorerItem* operator->() const { return m_item; }

private:
    cScorerItem* m_item = nullptr;
};

class cScorerItem : public cBaseScriptType {
public:
    cScorerItem();
    ~cScorerItem() override;
    cScorerItem(const cScorerItem&) = delete;
    cScorerItem& operator=(const cScorerItem&) = delete;
    // Items start on a cache line, so that the draw walk's fields and the
    // OnRender check share one line, the one after the virtual table's.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    // "MIten" for every kind.
    const char* GetTypeName() const override;
    // "Scorer item (%d,'%s')" (one shared buffer).
    const char* GetDescription() const override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;

    // Named properties: 1 text, 2 number, 3 int, 0 not handled (or the
    // pointer of the needed kind is null). Kinds handle their own names first.
    virtual int SetProperty(const char* name, bool set, const char** text, double* number, int* value);
    virtual bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w);
    virtual void Render(int layer) = 0;
    // The first operation after the base: the mini-games' stop.
    virtual void Stop() {}

    cScorerItem* NewChildItem(const char* name, const char* type, bool append);
    cScorerItem* GetChildItem(const char* name);
    void DeleteMarkedChildren();
    void UpdateWorldPos();
    void UpdateLocalPos();
    // Marked for deletion: a one-way switch the layer's next deletion pass acts on.
    bool IsMarked() const { return m_delMe; }
    void MarkDelete();
    // Replaces the item's frame sprite (the slider items own one).
    void LoadFrameSprite(uint32_t flags, const char* file);

    // The draw walk's fields first: a walk touches little more than these.
    ScorerLink next;
    ScorerLink firstChild;
    ScorerLink parent;
    bool visible = true;
    bool outside = false;
    bool needRender = false;
    bool persistent = false;

private:
    bool m_delMe = false;

public:
    cPy_Function onRender;
    int layer = 0;
    CName name;
    CName hint;
    uint32_t hintWidth = 255;
    float x = 0, y = 0;
    float localX = 0, localY = 0;
    float w = 0, h = 0;
    float focusPivotX = 0, focusPivotY = 0;
    CName left, right, up, down;
    char quickKey[20] = "";
    cPy_Function onAccept, onDelete, onLooseFocus, onGainFocus;
    cPy_Function onLeft, onRight, onUp, onDown;
    bool multiPress = false;
    // The slider items' frame sprite and its blend mode.
    CSprite2D* frameSprite = nullptr;
    int blendMode = 3;
};

// Told of every item being destroyed (the text edit state forgets it).
void SetScorerItemDeleteHook(void (*hook)(cScorerItem* item));

// Counts the marks made: the deletion passes walk the items only when an
// item was marked since their layer's last pass.
unsigned ScorerDeleteMarks();

// The fade shared by sprite, text and video items: timer positive while
// fading out, negative while fading in, 0 idle; factor 1 fully shown.
struct sItemFade {
    float outDuration = 0;
    float pendingIn = 0;
    float timer = 0;
    float factor = 1;

    void Init() { *this = sItemFade(); }
    void FadeIn(float d);
    void FadeOut(float d);
    void Update(float step);
    bool IsFadingOut() const { return timer > 0; }
};

// A member of the entity that view n's follow camera follows, as text
// ("%d", "%.0f" or the text, cut to size - 1); nothing written on failure.
void GetPlayerEntityMemberText(int view, char* out, const char* member, int size);
