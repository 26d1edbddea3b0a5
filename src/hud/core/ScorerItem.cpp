// The HUD item base: properties, vector properties, script methods, the child
// tree and positions; the item fade; a view entity's member as text.
#include "hud/core/ScorerItem.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Entity.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "hud/core/Scorer.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <cstring>
#include <strings.h>

namespace {

const char* Txt(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

// Property names are compared without regard to case. Neither text may be null, so SetProperty and
// VectorProperty check theirs first.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Texts from a script method's argument block are at most 127 characters.
constexpr int kArgText = 128;

} // namespace

namespace {
// The count only goes up. Comparing it with an earlier value tells whether anything has been
// marked since, without walking the trees.
unsigned g_deleteMarks = 0;
}

unsigned ScorerDeleteMarks() {
    return g_deleteMarks;
}

// Marking does not free anything. The item stays valid until a clean-up pass such as
// DeleteMarkedChildren, so a script can mark an item while one of its methods is running.
void cScorerItem::MarkDelete() {
    m_delMe = true;
    ++g_deleteMarks;
}

cScorerItem::cScorerItem() = default;

namespace {
constexpr uintptr_t kLine = 64;
// Room for the block's own address before the aligned start.
constexpr size_t kLead = 16;
} // namespace

// The start is rounded up to a multiple of 64 and the block's own address is kept just before it.
// A block at 1000 gives (1000 + 16 + 63) rounded down to 1024. The lead of 16 guarantees room for
// the address, and the extra 64 covers the rounding.
void* cScorerItem::operator new(size_t size) {
    void* block = MemAlloc(size + kLead + kLine, "hud/core", __LINE__, MEMORY_TYPE_cBaseScriptType);
    // Throwing means that a new expression never yields null, so the factory can use the item
    // unchecked.
    if (!block)
        throw std::bad_alloc();
    const uintptr_t start = (uintptr_t(block) + kLead + kLine - 1) & ~(kLine - 1);
    static_cast<void**>(reinterpret_cast<void*>(start))[-1] = block;
    return reinterpret_cast<void*>(start);
}

// The address to free is the one stored before the object, so this fits only memory from the
// operator new above.
void cScorerItem::operator delete(void* p) noexcept {
    if (p)
        MemFree(static_cast<void**>(p)[-1]);
}

namespace {
void (*g_deleteHook)(cScorerItem*) = nullptr;
}

void SetScorerItemDeleteHook(void (*hook)(cScorerItem* item)) {
    g_deleteHook = hook;
}

cScorerItem::~cScorerItem() {
    // The hook runs first, while the children and the frame sprite still exist. The derived part
    // of the object is already destroyed by then.
    if (g_deleteHook)
        g_deleteHook(this);
    cScorerItem* c = firstChild;
    while (c) {
        // The next pointer is read before the delete, as the child takes it along. Each child
        // deletes its own children in the same way, so the whole subtree goes.
        cScorerItem* n = c->next;
        delete c;
        c = n;
    }
    firstChild = nullptr;
    delete frameSprite;
}

const char* cScorerItem::GetTypeName() const {
    return "MIten";
}

// The text lives in one static buffer shared by all items, so the next call overwrites it. Copy it
// if it must last.
const char* cScorerItem::GetDescription() const {
    static char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "Scorer item (%d,'%s')", layer, Txt(name));
    return buffer;
}

bool cScorerItem::AccessVector4(const char* member, double* vx, double* vy, double* vz, double* vw, bool set) {
    // Items store floats, so the values are narrowed on the way in and written back even when the
    // member is unknown or is being set.
    float f[4] = {float(*vx), float(*vy), float(*vz), float(*vw)};
    bool known = VectorProperty(member, set, &f[0], &f[1], &f[2], &f[3]);
    *vx = f[0];
    *vy = f[1];
    *vz = f[2];
    *vw = f[3];
    return known;
}

int cScorerItem::AccessAny(const char* member, bool set, const char** text, double* number, int* integer) {
    return SetProperty(member, set, text, number, integer);
}

// The answer names the kind of value handled: 1 text, 2 number, 3 integer, and 0 when the property
// is unknown, not allowed or its pointer is null. Callers such as GetNumber and SetInt rely on the
// 0 to try another kind.
int cScorerItem::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    // A read hands out the field's own text, not a copy, so it should be used before the field
    // changes.
    auto textProp = [&](CName& field) {
        if (!text)
            return 0;
        if (set)
            field = *text ? *text : "";
        else
            *text = Txt(field);
        return 1;
    };
    // Functions with readable false can be set but not read back; a read answers 0.
    auto funcProp = [&](cPy_Function& f, bool readable) {
        if (!text || (!set && !readable))
            return 0;
        if (set)
            f.SetFunc(*text);
        else
            *text = f.GetName();
        return 1;
    };
    // A local coordinate changes the screen position, and a screen coordinate changes the local
    // one. The two flags choose which side is recomputed, so both stay in step after a write.
    auto numProp = [&](float& field, bool local, bool screen) {
        if (!number)
            return 0;
        if (!set) {
            *number = field;
            return 2;
        }
        field = float(*number);
        if (local)
            UpdateWorldPos();
        else if (screen)
            UpdateLocalPos();
        return 2;
    };
    auto flagProp = [&](bool& flag) {
        if (!value)
            return 0;
        if (set)
            flag = *value != 0;
        else
            *value = flag ? 1 : 0;
        return 3;
    };
    // This flag can be raised but not lowered. Setting anything other than 1 leaves it alone and
    // writes its present state back into the value.
    auto oneWayProp = [&](bool& flag) {
        if (!value)
            return 0;
        if (set && *value == 1)
            flag = true;
        else
            *value = flag ? 1 : 0;
        return 3;
    };
    if (Is(p, "Hint"))
        return textProp(hint);
    if (Is(p, "MaxHintLineWidth")) {
        if (!value)
            return 0;
        if (set)
            hintWidth = uint32_t(*value);
        else
            *value = int(hintWidth);
        return 3;
    }
    if (Is(p, "Name") || Is(p, "Parent")) {
        // The name is read-only here, because children are found by a full name built from their
        // parent's.
        if (set || !text)
            return 0;
        *text = Is(p, "Name") ? Txt(name) : (parent ? Txt(parent->name) : "");
        return 1;
    }
    if (Is(p, "DelMe")) {
        // The work is done on a copy so that a new mark passes through MarkDelete and is counted;
        // an item already marked is not counted again.
        bool marked = m_delMe;
        const int kind = oneWayProp(marked);
        if (marked && !m_delMe)
            MarkDelete();
        return kind;
    }
    if (Is(p, "Persistent"))
        return oneWayProp(persistent);
    if (Is(p, "LocalY"))
        return numProp(localY, true, false);
    if (Is(p, "LocalX"))
        return numProp(localX, true, false);
    if (Is(p, "X"))
        return numProp(x, false, true);
    if (Is(p, "Y"))
        return numProp(y, false, true);
    if (Is(p, "W"))
        return numProp(w, false, false);
    if (Is(p, "H"))
        return numProp(h, false, false);
    if (Is(p, "FocusPivotX"))
        return numProp(focusPivotX, false, false);
    if (Is(p, "FocusPivotY"))
        return numProp(focusPivotY, false, false);
    if (Is(p, "onRight"))
        return funcProp(onRight, true);
    if (Is(p, "onLeft"))
        return funcProp(onLeft, true);
    if (Is(p, "onDown"))
        return funcProp(onDown, true);
    if (Is(p, "onUp"))
        return funcProp(onUp, true);
    if (Is(p, "Left"))
        return textProp(left);
    if (Is(p, "Right"))
        return textProp(right);
    if (Is(p, "Up"))
        return textProp(up);
    if (Is(p, "Down"))
        return textProp(down);
    if (Is(p, "OnLooseFocus"))
        return funcProp(onLooseFocus, false);
    if (Is(p, "OnGainFocus"))
        return funcProp(onGainFocus, false);
    if (Is(p, "QuickKey")) {
        if (!text)
            return 0;
        if (set) {
            // A longer text is cut to the size of the buffer, with its end mark kept.
            std::snprintf(quickKey, sizeof(quickKey), "%s", *text ? *text : "");
        } else {
            *text = quickKey;
        }
        return 1;
    }
    if (Is(p, "OnAccept"))
        return funcProp(onAccept, true);
    if (Is(p, "OnDelete"))
        return funcProp(onDelete, false);
    if (Is(p, "OnRender"))
        return funcProp(onRender, false);
    if (Is(p, "Outside"))
        return flagProp(outside);
    if (Is(p, "NeedRender"))
        return flagProp(needRender);
    if (Is(p, "MultiPress"))
        return flagProp(multiPress);
    if (Is(p, "Visible"))
        return flagProp(visible);
    return 0;
}

// Only the first two components are used, and the last two are left as they came. Setting a
// position updates the other coordinate system; size and pivot need no such step.
bool cScorerItem::VectorProperty(const char* p, bool set, float* vx, float* vy, float*, float*) {
    if (!p)
        return false;
    auto pair = [&](float& a, float& b) {
        if (set) {
            a = *vx;
            b = *vy;
        } else {
            *vx = a;
            *vy = b;
        }
    };
    if (Is(p, "LocalPos")) {
        pair(localX, localY);
        if (set)
            UpdateWorldPos();
        return true;
    }
    if (Is(p, "Pos")) {
        pair(x, y);
        if (set)
            UpdateLocalPos();
        return true;
    }
    if (Is(p, "Size")) {
        pair(w, h);
        return true;
    }
    if (Is(p, "FocusPivot")) {
        pair(focusPivotX, focusPivotY);
        return true;
    }
    return false;
}

int cScorerItem::CallFunction(const char* method, const sArgCollection* args, lua_State* state) {
    if (!method)
        return 0;
    const bool known =
        !std::strcmp(method, "NewItem") || !std::strcmp(method, "GetItem") || !std::strcmp(method, "Del") ||
        !std::strcmp(method, "Render");
    // Without arguments this is only a question whether the method exists, and nothing is run.
    if (!args)
        return known ? 1 : 0;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    if (!std::strcmp(method, "NewItem")) {
        // The argument letters must be exactly "ss" or "ssf"; "ssi" or "ssff" is refused.
        if (std::strncmp(letters, "ss", 2) != 0 || (letters[2] && std::strcmp(letters, "ssf") != 0))
            return 0;
        char childName[kArgText], type[kArgText];
        float third = 0;
        if (!in.ReadString(childName, sizeof(childName)) || !in.ReadString(type, sizeof(type)))
            return 0;
        if (letters[2] && !in.ReadFloat(&third))
            return 0;
        // The third argument asks for the end of the list when above 0.5. Left out, it is 0 and
        // the child goes to the front.
        cScorerItem* item = NewChildItem(childName, type, third > 0.5f);
        return item ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(item)) : 0;
    }
    if (!std::strcmp(method, "GetItem")) {
        char childName[kArgText];
        if (!in.Match("s") || !in.ReadString(childName, sizeof(childName)))
            return 0;
        // The search result is pushed even when no child was found, whereas NewItem above returns
        // 0 if it made nothing.
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetChildItem(childName)));
    }
    if (!std::strcmp(method, "Del")) {
        if (!in.Match(""))
            return 0;
        MarkDelete();
        return 0;
    }
    if (!std::strcmp(method, "Render")) {
        float n = 0;
        if (!in.Match("f") || !in.ReadFloat(&n))
            return 0;
        // Items index per-layer tables by the number: only real layers draw.
        if (n >= 0.0f && n < 4.0f)
            Render(int(n));
        return 0;
    }
    return 0;
}

// The child is stored under its full path, so "Title" under "Menu" becomes "Menu/Title". A slash
// in the short name would look like a further level and is refused.
cScorerItem* cScorerItem::NewChildItem(const char* childName, const char* type, bool append) {
    if (!childName || std::strchr(childName, '/')) {
        DebugPrintfCh(DEBUG_CH_ERROR, "Invalid Scorer Sub-Item Name at %s:\n   %s\n", Txt(name),
                      childName ? childName : "");
        return nullptr;
    }
    cScorer* owner = GetScorerLayer(layer);
    if (!owner)
        return nullptr;
    CName full = CNameConcat(name, "/");
    full.Append(childName);
    // With link false the factory accepts the slash and keeps the item out of the layer's list.
    // This item then owns the child and deletes it in its destructor.
    cScorerItem* item = owner->NewItem(Txt(full), type, false, false);
    if (!item)
        return nullptr;
    item->parent = this;
    if (append && firstChild) {
        cScorerItem* last = firstChild;
        while (last->next)
            last = last->next;
        last->next = item;
    } else {
        item->next = firstChild;
        firstChild = item;
    }
    // The parent must be set before this, since the child's screen position is worked out from it.
    item->UpdateWorldPos();
    return item;
}

// Only direct children are searched, and marked ones are passed over. The layer's lastFound is
// overwritten even when the result is null.
cScorerItem* cScorerItem::GetChildItem(const char* childName) {
    CName full = CNameConcat(name, "/");
    full.Append(childName ? childName : "");
    cScorerItem* found = nullptr;
    for (cScorerItem* c = firstChild; c; c = c->next)
        if (!c->m_delMe && !strcasecmp(Txt(c->name), Txt(full))) {
            found = c;
            break;
        }
    if (cScorer* owner = GetScorerLayer(layer))
        owner->lastFound = found;
    return found;
}

void cScorerItem::DeleteMarkedChildren() {
    cScorer* owner = GetScorerLayer(layer);
    // The link refers to the field that holds the current child, so the first child and later ones
    // are unhooked in the same way. After a removal it stays put, because the field already holds
    // the next child.
    ScorerLink* link = &firstChild;
    while (cScorerItem* c = *link) {
        if (c->m_delMe) {
            *link = c->next;
            // The layer's own pointers to the child are cleared before the delete, or they would
            // point at freed memory.
            if (owner && owner->lastFound == c)
                owner->lastFound = nullptr;
            if (owner && owner->cursorItem == c)
                owner->cursorItem = nullptr;
            c->next = nullptr;
            delete c;
        } else {
            // Only surviving children are searched further; a deleted one takes its subtree with
            // it.
            c->DeleteMarkedChildren();
            link = &c->next;
        }
    }
}

// The item's own position is set before its children's, since they build on it. A parent at x =
// 100, a child with localX = 20 and its child with 5 end up at 100, 120 and 125.
void cScorerItem::UpdateWorldPos() {
    x = parent ? parent->x + localX : localX;
    y = parent ? parent->y + localY : localY;
    for (cScorerItem* c = firstChild; c; c = c->next)
        c->UpdateWorldPos();
}

// This is the reverse, for use after x or y was set directly. The children keep their local
// offsets and move along, which is why they get UpdateWorldPos.
void cScorerItem::UpdateLocalPos() {
    localX = parent ? x - parent->x : x;
    localY = parent ? y - parent->y : y;
    for (cScorerItem* c = firstChild; c; c = c->next)
        c->UpdateWorldPos();
}

void cScorerItem::LoadFrameSprite(uint32_t flags, const char* file) {
    // The item owns its sprite, so the old one is freed before it is replaced. On the first load
    // the pointer is null, which delete allows.
    delete frameSprite;
    frameSprite = new CSprite2D(file, nullptr, blendMode, flags);
    frameSprite->colour = 0xFFFFFFFF;
}

// The sign of the timer is the state: below 0 fades in, above 0 fades out, 0 rests. During a
// fade-out the request is only kept in pendingIn, and Update starts it once the fade-out ends.
void sItemFade::FadeIn(float d) {
    if (timer < 0)
        return;
    pendingIn = d;
    if (timer == 0) {
        timer = -d;
        factor = 0;
    }
}

void sItemFade::FadeOut(float d) {
    if (factor <= 0)
        return;
    if (timer == 0) {
        timer = d;
        outDuration = d;
        // A duration of 0 hides the item at once, with no running fade.
        factor = d > 0 ? 1.0f : 0.0f;
    } else if (timer < 0) {
        // Turning a fade-in around keeps the current brightness. With a duration of 2 and the
        // timer at -0.5 the factor is 0.75; the timer becomes 1.5, and 1.5 / 2 is 0.75 again.
        timer += pendingIn;
        outDuration = pendingIn;
        pendingIn = 0;
    } else {
        // An item already fading out carries on, but a fade-in waiting behind it is dropped.
        pendingIn = 0;
    }
}

void sItemFade::Update(float step) {
    if (timer > 0) {
        timer -= step;
        if (timer <= 0) {
            timer = 0;
            outDuration = 0;
            factor = 0;
            // The waiting fade-in can start only after the timer has been set to 0, since FadeIn
            // begins a fade only from rest.
            if (pendingIn > 0)
                FadeIn(pendingIn);
        } else {
            factor = timer / outDuration;
        }
    } else if (timer < 0) {
        timer += step;
        if (timer >= 0) {
            timer = 0;
            pendingIn = 0;
            factor = 1;
        } else {
            // The negative timer rises towards 0: -1.5 of a duration of 2 gives a factor of 0.25.
            factor = timer / pendingIn + 1;
        }
    }
}

// The buffer is left untouched whenever no text can be had, so the caller should fill it with a
// default first.
void GetPlayerEntityMemberText(int view, char* out, const char* member, int size) {
    cWorld* world = GetWorld();
    if (!world || !out || size <= 0 || !member || view < 0 || view > 3)
        return;
    cEntity* camera = world->FindEntity(world->GetCameraName(view));
    // The type test must come before the cast below, as the name could belong to another kind of
    // entity.
    if (!camera || !camera->IsTypeHash(EntityType::FCam))
        return;
    cEntity* target = static_cast<cFollowCamEntity*>(camera)->GetTarget();
    if (!target || !target->IsHittable())
        return;
    int i = 0;
    double d = 0;
    const char* text = nullptr;
    // The member is tried as integer, then float, then text, and the first kind that answers is
    // printed. Floats are rounded to whole numbers, so 99.6 shows as 100.
    if (target->AccessInt(member, &i, false))
        std::snprintf(out, size_t(size), "%d", i);
    else if (target->AccessFloat(member, &d, false))
        std::snprintf(out, size_t(size), "%.0f", d);
    else if (target->AccessString(member, &text, false) && text)
        std::snprintf(out, size_t(size), "%s", text);
}
