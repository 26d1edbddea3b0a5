// Menu input of a HUD layer: the focus change with its callbacks and hint,
// automatic and pointer focus, direction steps with repeats, accept with
// MultiPress, delete, the layer's cancel/exit/page functions, the cursor's
// animation and the focus marker that glides to the focused item.
#include "hud/core/Scorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "hud/core/ScorerVars.h"
#include "platform/window/ViewCoords.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The result is never null, so it can go straight into strcasecmp or a std::string.
const char* Txt(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

bool Same(const CName& a, const char* b) {
    return !strcasecmp(Txt(a), b ? b : "");
}

// An unknown action or a slot outside 0 to 3 reads as 0, so callers need no check of their own.
float Value(int set, int index, int slot) {
    const cInputAction* a = GetAction(set, index);
    return a && slot >= 0 && slot < 4 ? a->current[slot] : 0.0f;
}

bool Pressed(int set, int index, int slot) {
    const cInputAction* a = GetAction(set, index);
    return a && slot >= 0 && slot < 4 && a->previous[slot] <= 0.5f && a->current[slot] > 0.5f;
}

bool Held(int set, int index, int slot) {
    return Value(set, index, slot) > 0.5f;
}

int ToolModeValue() {
    cGvar* g = FindGvar("ToolMode");
    // The type is checked before the cast, as a variable of this name could be of another kind.
    if (g && g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    return 0;
}

const char* TextGvar(const char* name) {
    cGvar* g = FindGvar(name);
    if (g && g->GetType() == GVAR_TYPE_STRING)
        return static_cast<cSGvar*>(g)->GetValue();
    return "";
}

// Hidden items and items without an area can't take focus, either by pointer or by direction.
bool Focusable(const cScorerItem* i) {
    return i->visible && i->w > 0 && i->h > 0;
}

// The cursor goes to the middle of the item: x = 100 and w = 40 give 120. The local position is
// refreshed as well, or the next update from a parent would move the cursor back.
void PlaceCursor(cScorerItem* cursor, const cScorerItem* at) {
    if (!cursor || !at)
        return;
    cursor->x = at->x + at->w / 2;
    cursor->y = at->y + at->h / 2;
    cursor->UpdateLocalPos();
}

// The menu's fields are looked at only after ReadHudMenu has reported success, so the caller may
// pass an unset struct.
bool MenuOverGame(sHudMenuState* menu) {
    return ReadHudMenu(menu) && !menu->running && menu->open;
}

// SetProperty answers 3 for an integer property; with any other answer the fallback is returned.
int GetInt(cScorerItem* item, const char* p, int fallback) {
    int v = fallback;
    return item->SetProperty(p, false, nullptr, nullptr, &v) == 3 ? v : fallback;
}

// The same property may be a float in one item kind and an integer in another, so the number form
// is tried first and the integer form second.
double GetNumber(cScorerItem* item, const char* p, double fallback) {
    double v = fallback;
    if (item->SetProperty(p, false, nullptr, &v, nullptr) == 2)
        return v;
    int i = int(fallback);
    return item->SetProperty(p, false, nullptr, nullptr, &i) == 3 ? double(i) : fallback;
}

void SetNumber(cScorerItem* item, const char* p, double v) {
    if (item->SetProperty(p, true, nullptr, &v, nullptr) == 2)
        return;
    // The integer retry drops the fraction, so 0.6 would be stored as 0.
    int i = int(v);
    item->SetProperty(p, true, nullptr, nullptr, &i);
}

void SetInt(cScorerItem* item, const char* p, int v) {
    if (item->SetProperty(p, true, nullptr, nullptr, &v) == 3)
        return;
    double d = v;
    item->SetProperty(p, true, nullptr, &d, nullptr);
}

} // namespace

void cScorer::ChooseHint(cScorerItem* item) {
    // The special text is read after the call has returned 1; otherwise the item's own hint is
    // used.
    if (onSpecialHint.IsSet() && onSpecialHint.Call(false) == 1)
        hintText = specialHintText;
    else
        hintText = item->hint;
}

// Focus is handed over by name, since a callback can delete items. The function does not store
// focusedName itself: the callers do that, so a new caller must do so too.
void cScorer::ChangeFocus(int layerIndex, const char* oldName, const char* newName) {
    // The value -10 disarms the accept repeat, so a button still held down does not fire on the
    // newly focused item.
    acceptTimer = -10;
    if (oldName) {
        cScorerItem* old = GetItem(oldName);
        if (old && old->onLooseFocus.IsSet()) {
            // Both focus callbacks get the layer, the item's own name and then the other item's
            // name, which is empty when there is none.
            old->onLooseFocus.PushInt(layerIndex);
            old->onLooseFocus.PushString(oldName);
            old->onLooseFocus.PushString(newName ? newName : "");
            old->onLooseFocus.Call(false);
        }
    }
    if (newName) {
        cScorerItem* item = GetItem(newName);
        if (item && item->onGainFocus.IsSet()) {
            item->onGainFocus.PushInt(layerIndex);
            item->onGainFocus.PushString(newName);
            item->onGainFocus.PushString(oldName ? oldName : "");
            item->onGainFocus.Call(false);
        }
        focusTime = time;
        // The callback may have deleted or replaced it.
        item = GetItem(newName);
        // Hint and focus sound are for items that can be accepted. All other cases, including a
        // vanished item, fall through to the empty hint at the end.
        if (item && item->onAccept.IsSet()) {
            ChooseHint(item);
            hintWidth = int(item->hintWidth);
            // ProcessInput clears this flag on accept, cancel and paging, so focus changes after
            // those stay silent until it is set again.
            if (focusSoundArmed) {
                const ScorerVars& v = GetScorerVars();
                PlayScorerSound(TextGvar("OnFocusSound"), v.OnFocusSoundVol, 0);
            }
            return;
        }
    }
    hintText = "";
}

// The stages run in a fixed order: the cursor moves before it picks the focus, and directions may
// change that focus before accept uses it. Script callbacks run in between and may delete items,
// so after them items are looked up again by name.
void cScorer::ProcessInput(int layerIndex) {
    ScorerVars& v = GetScorerVars();
    InputVars& in = InputGvars();
    // The layer number also selects the input slot, so a layer reads the values of the slot with
    // its own number.
    const int slot = layerIndex;
    float dx = 0, dy = 0;

    // A. Pointer or automatic focus.
    if (v.ScorerUseCursor != 1) {
        if (focusedName.Length() == 0) {
            LockScorerLayer(layerIndex);
            for (cScorerItem* i = firstItem; i; i = NextScorerItem(i, false)) {
                if (!Focusable(i))
                    continue;
                // The name is copied because the callbacks in ChangeFocus may delete the item that
                // holds it.
                const std::string found = Txt(i->name);
                if (!Same(focusedName, found.c_str()))
                    ChangeFocus(layerIndex, focusedName.Length() ? Txt(focusedName) : nullptr, found.c_str());
                if (cursorItem) {
                    // The callbacks may have removed the item: place by name.
                    if (cScorerItem* again = GetItem(found.c_str()))
                        PlaceCursor(cursorItem, again);
                    cursorItem->visible = false;
                }
                focusedName = found.c_str();
                // The walk has to stop here, because i may no longer exist after the callbacks.
                break;
            }
            UnlockScorerLayer(layerIndex);
        }
    } else if (cursorItem) {
        // Opposite inputs cancel each other out. A full push to one side with step = 0.05 gives dx
        // = 32. The cursor speed is applied only to the position, so the animation at the end sees
        // the unscaled dx and dy.
        dy = step * 480.0f *
             ((Value(0, 3, slot) - Value(0, 2, slot)) + (Value(4, 10, slot) - Value(4, 9, slot)));
        dx = step * 640.0f *
             ((Value(0, 5, slot) - Value(0, 4, slot)) + (Value(4, 12, slot) - Value(4, 11, slot)));
        float px = cursorItem->x + dx * v.MouseCursorSpeed;
        float py = cursorItem->y + dy * v.MouseCursorSpeed;
        if (in.MouseExclusive == 0) {
            float pos[2] = {px, py};
            CursorPosToView(pos);
            px = pos[0];
            py = pos[1];
        }
        // The limits are left, top, right, bottom. They are applied after CursorPosToView, so its
        // result is kept inside them too.
        const float* lim = v.MouseCursorLimits;
        px = px < lim[0] ? lim[0] : (px > lim[2] ? lim[2] : px);
        py = py < lim[1] ? lim[1] : (py > lim[3] ? lim[3] : py);
        cursorItem->x = px;
        cursorItem->y = py;
        cursorItem->UpdateLocalPos();
        // Movement makes the cursor visible and a direction step hides it again; this is how
        // control passes between pointer and buttons.
        if (std::fabs(dx) > 0.0001f || std::fabs(dy) > 0.0001f)
            cursorItem->visible = true;
    }

    // B. Focus by pointer.
    if (cursorItem && cursorItem->visible) {
        const float cx = cursorItem->x, cy = cursorItem->y;
        std::string found;
        bool any = false;
        {
            LockScorerLayer(layerIndex);
            // The walk has no early exit, so where items overlap the last one in the list wins.
            for (cScorerItem* i = firstItem; i; i = NextScorerItem(i, false)) {
                if (i == cursorItem || !Focusable(i))
                    continue;
                // The focus pivot shifts the area tested, not the item. The comparisons are
                // strict, so a point exactly on an edge does not hit.
                const float l = i->x + i->focusPivotX, t = i->y + i->focusPivotY;
                if (l < cx && cx < l + i->w && t < cy && cy < t + i->h) {
                    found = Txt(i->name);
                    any = true;
                }
            }
            UnlockScorerLayer(layerIndex);
        }
        // The callbacks run after the lock is released, working from the copied name.
        if (any) {
            if (!Same(focusedName, found.c_str())) {
                ChangeFocus(layerIndex, focusedName.Length() ? Txt(focusedName) : nullptr, found.c_str());
                focusedName = found.c_str();
            }
        } else if (focusedName.Length() > 0) {
            const std::string old = Txt(focusedName);
            // The name is cleared before the callback here, which is why a copy is passed on.
            focusedName = "";
            ChangeFocus(layerIndex, old.c_str(), nullptr);
        }
    }

    // C. Direction navigation.
    static const int kItemActions[4] = {MENU_ItemUp, MENU_ItemDown, MENU_ItemLeft, MENU_ItemRight};
    int direction = -1;
    // If several directions are pressed at once, the first in the order up, down, left, right
    // wins.
    for (int d = 0; d < 4 && direction < 0; ++d)
        if (Pressed(0, kItemActions[d], slot))
            direction = d;
    if (direction >= 0) {
        // A press steps at once and sets the delay of 0.65 before the first repeat. While the
        // direction is held, further steps come about every 0.07, and at most one per update.
        directionTimer = 0.65f;
    } else {
        int held = -1;
        for (int d = 0; d < 4 && held < 0; ++d)
            if (Held(0, kItemActions[d], slot))
                held = d;
        if (held >= 0) {
            directionTimer -= step;
            if (directionTimer <= 0) {
                directionTimer = 0.07f;
                direction = held;
            }
        }
    }
    if (direction >= 0) {
        if (cursorItem)
            cursorItem->visible = false;
        // With nothing focused, the first step only lands on the default item and does not move on
        // from it.
        if (focusedName.Length() == 0 && defaultName.Length() > 0) {
            const std::string def = Txt(defaultName);
            ChangeFocus(layerIndex, nullptr, def.c_str());
            focusedName = def.c_str();
        } else {
            for (cScorerItem* i = firstItem; i; i = NextScorerItem(i, false)) {
                if (!Focusable(i))
                    continue;
                if (focusedName.Length() == 0) {
                    // Without a default name the first focusable item takes the focus directly, so
                    // neither the focus callbacks nor the hint change run in this case.
                    focusedName = i->name;
                    break;
                }
                if (!Same(focusedName, Txt(i->name)))
                    continue;
                const CName* next[4] = {&i->up, &i->down, &i->left, &i->right};
                const std::string own = Txt(i->name);
                // An empty neighbour name means that the focus stays, yet the item's direction
                // function below still runs. A slider-like item can thus react to left and right
                // without losing focus.
                const std::string target = next[direction]->Length() > 0 ? Txt(*next[direction]) : own;
                cPy_Function* fn[4] = {&i->onUp, &i->onDown, &i->onLeft, &i->onRight};
                // The layer is copied now, as the item may be gone after ChangeFocus.
                const int itemLayer = i->layer;
                if (strcasecmp(target.c_str(), own.c_str()) != 0) {
                    ChangeFocus(layerIndex, own.c_str(), target.c_str());
                    focusedName = target.c_str();
                }
                // The focus callbacks may have deleted the item.
                cScorerItem* still = GetItem(own.c_str());
                // The fn pointers lead into the item, so they may be used only if the lookup still
                // gives the same object. A new item under the same name does not count.
                if (still == i && fn[direction]->IsSet()) {
                    fn[direction]->PushInt(itemLayer);
                    fn[direction]->PushString(own.c_str());
                    fn[direction]->Call(false);
                }
                break;
            }
        }
        // The name is looked up afresh, because the direction function may have changed the focus
        // or removed the item.
        if (cScorerItem* f = GetItem(Txt(focusedName)))
            PlaceCursor(cursorItem, f);
    }

    // D. Accept and delete.
    const bool deletePressed = Pressed(0, MENU_Delete, slot);
    cScorerItem* f = focusedName.Length() > 0 ? GetItem(Txt(focusedName)) : nullptr;
    if (f) {
        const std::string name = Txt(focusedName);
        // Exactly 0.65 marks a press made in this update. The timer is reduced by step further
        // down, so a later update with a running clock no longer sees that value.
        if (Pressed(0, MENU_Accept, slot) && f->onAccept.IsSet())
            acceptTimer = 0.65f;
        const bool fire = acceptTimer == 0.65f ||
                          (acceptTimer > -10 && acceptTimer <= 0 && Held(0, MENU_Accept, 0) && f->onAccept.IsSet());
        if (fire) {
            // With MultiPress the press fires at once, again when 0.65 has run out, and then about
            // every 0.07 while held. Other items go to -10, which the repeat test above excludes,
            // so they fire once per press.
            if (f->multiPress) {
                if (acceptTimer != 0.65f)
                    acceptTimer = 0.07f;
            } else {
                acceptTimer = -10;
            }
            ChooseHint(f);
            if (acceptSoundOn)
                PlayScorerSound(TextGvar("OnAcceptSound"), v.OnAcceptSoundVol, 0);
            // The flag is cleared before the accept function runs, so a focus change made inside
            // it makes no focus sound.
            focusSoundArmed = false;
            sHudMenuState menu;
            if (MenuOverGame(&menu) && GetHudShellHooks().menuSetAccept)
                GetHudShellHooks().menuSetAccept(true);
            // The hint choice and the menu hook above may run other code, so the item is fetched
            // again before its function is called.
            f = GetItem(name.c_str());
            if (f && f->onAccept.IsSet()) {
                f->onAccept.PushInt(layerIndex);
                f->onAccept.PushString(name.c_str());
                f->onAccept.Call(false);
            }
        }
        acceptTimer -= step;
        // The accept function may have deleted the item; delete is then skipped. The saved name is
        // used, so delete goes to the item that was focused before accept.
        f = GetItem(name.c_str());
        if (deletePressed && f && f->onDelete.IsSet()) {
            f->onDelete.PushInt(layerIndex);
            f->onDelete.PushString(name.c_str());
            f->onDelete.Call(false);
        }
    } else if (focusedName.Length() == 0) {
        acceptTimer = -10;
    }

    // E. Layer functions.
    const std::string focused = Txt(focusedName);
    auto callLayer = [&](cPy_Function& fn) {
        fn.PushInt(layerIndex);
        fn.PushString(focused.c_str());
        fn.Call(false);
    };
    // This is noted before onExit is called. If that call cleared the function, the same press
    // would otherwise count as a cancel below.
    const bool hadExit = onExit.IsSet();
    if (deletePressed && hadExit)
        callLayer(onExit);
    // When PCUsingPad is 0, the delete action also cancels, but only in layers without an exit
    // function.
    const bool cancel = (Pressed(0, MENU_Cancel, slot) && onCancel.IsSet()) ||
                        (in.PCUsingPad == 0 && deletePressed && !hadExit && onCancel.IsSet());
    if (cancel) {
        sHudMenuState menu;
        if (MenuOverGame(&menu) && GetHudShellHooks().menuSetAccept)
            GetHudShellHooks().menuSetAccept(false);
        callLayer(onCancel);
        if (cancelSoundOn)
            PlayScorerSound(TextGvar("OnAcceptSound"), v.OnAcceptSoundVol, 0);
        focusSoundArmed = false;
    }
    if (Pressed(0, MENU_PgDown, slot) && onNext.IsSet()) {
        callLayer(onNext);
        focusSoundArmed = false;
    }
    if (Pressed(0, MENU_PgUp, slot) && onPrev.IsSet()) {
        callLayer(onPrev);
        focusSoundArmed = false;
    }

    // F. Cursor animation.
    cScorerItem* c = cursorItem;
    if (!c)
        return;
    SetInt(c, "Alpha", in.MouseExclusive != 0 ? 255 : 0);
    if (ToolModeValue() != 0)
        return;
    if (GetInt(c, "IsMultiSprite", 0) == 1) {
        double angle = GetNumber(c, "Angle", 0);
        if (std::fabs(dy) > 0.5f || std::fabs(dx) > 0.5f) {
            // The direction is turned into degrees and offset by 135: moving along +x gives 135,
            // moving along +y gives 225.
            angle = std::atan2(double(dy), double(dx)) * 57.29577951308232 + 135.0;
            // The speed climbs by 3 per unit of time up to 2 and falls by 4 down to 0, so the
            // cursor's look eases in and out.
            cursorSpeed = std::fmin(cursorSpeed + step * 3, 2.0f);
        } else {
            cursorSpeed = std::fmax(cursorSpeed - step * 4, 0.0f);
        }
        const double r = double(Rand()) / 32767.0;
        // The random swing grows with speed: for r from 0 to 1 it is up to 30 degrees either way
        // at speed 2 and nothing at rest.
        angle += (r * 2 - 1) * 15.0 * cursorSpeed;
        SetNumber(c, "Angle", angle);
        // The counter advances five times per unit of time and wraps after 64. At rest the listed
        // counts let the sprite flicker briefly; at other counts it shows index 1.
        const int k = int(time * 5) % 64;
        if (cursorSpeed > 0.1f || k == 1 || k == 8 || k == 12 || k == 14 || k == 27 || k == 34) {
            const int frame = GetInt(c, "SpriteIndex", 1);
            // This cycles through 2, 3 and 4: 1 gives 2, 2 gives 3, 3 gives 4 and 4 gives 2.
            // Adding 3 before the second remainder keeps an index below 1 in range.
            SetInt(c, "SpriteIndex", ((frame - 1) % 3 + 3) % 3 + 2);
        } else {
            SetInt(c, "SpriteIndex", 1);
        }
        // With speed from 0 to 2 the scale runs from 0.6 to 1.0, and the shadow offset below from
        // 1 to 17, so a moving cursor seems to lift.
        SetNumber(c, "ScaleX", cursorSpeed * 0.2 + 0.6);
        SetNumber(c, "ScaleY", cursorSpeed * 0.2 + 0.6);
        SetNumber(c, "ShadowScaleX", 0.6);
        SetNumber(c, "ShadowScaleY", 0.6);
        SetNumber(c, "ShadowX", cursorSpeed * 8 + 1);
        SetNumber(c, "ShadowY", cursorSpeed * 8 + 1);
        SetNumber(c, "ShadowZ", 128);
    } else {
        SetNumber(c, "Angle", 0);
        SetNumber(c, "ScaleX", 1);
        SetNumber(c, "ScaleY", 1);
    }
}

void cScorer::DrawFocusMarker() {
    const ScorerVars& v = GetScorerVars();
    cScorerItem* f = focusedName.Length() > 0 ? GetItem(Txt(focusedName)) : nullptr;
    // Without a usable focus the fade restarts from 0. The rectangle is kept, so the marker later
    // glides from where it last was.
    if (!f || f->w <= 0 || f->h <= 0) {
        markerAlpha = 0;
        return;
    }
    if (markerAlpha < 1)
        markerAlpha += step * v.ScorerMarkerSpeed;
    else
        markerAlpha = 1;
    // Each edge covers the share k of its remaining way. With speed 5 and step 0.02, k is 0.1 and
    // an edge at 100 heading for 200 moves to 110. The cap at 1 stops a long step from
    // overshooting.
    const float k = std::fmin(step * v.ScorerMarkerSpeed, 1.0f);
    const float target[4] = {f->x + f->focusPivotX, f->y + f->focusPivotY, f->x + f->focusPivotX + f->w,
                             f->y + f->focusPivotY + f->h};
    for (int e = 0; e < 4; ++e)
        markerRect[e] += (target[e] - markerRect[e]) * k;
    // This is a triangle wave: remainders 0, 127 and 254 give 127, 0 and 127. It drives both the
    // brightness and the outward push s, which runs from 1 to just under 2.
    const int p = std::abs(int(time * 680) % 255 - 127);
    const uint32_t alpha = uint32_t(int(float(p + 128) * markerAlpha)) & 0xFF;
    const float s = float(p) / 128.0f + 1.0f;
    CSprite2D* m = GetMarkerSprite();
    if (!m)
        return;
    m->colour = alpha << 24 | (uint32_t(v.ScorerMarkerColor) & 0xFFFFFFu);
    m->pivotX = m->pivotY = 0;
    m->angle = 0;
    m->scaleX = m->scaleY = 1;
    const float l = markerRect[0], t = markerRect[1], r = markerRect[2], b = markerRect[3];
    // The four frames are the corners, clockwise from top left, pushed 3 * s sideways and 2 * s up
    // or down. Taking 8 off on the right and bottom allows for the frames being placed by their
    // top left.
    m->DrawFrameAt(0, l - 3 * s, t - 2 * s);
    m->DrawFrameAt(1, r + 3 * s - 8, t - 2 * s);
    m->DrawFrameAt(2, r + 3 * s - 8, b + 2 * s - 8);
    m->DrawFrameAt(3, l - 3 * s, b + 2 * s - 8);
}

void ProcessScorerInput(int layerIndex) {
    cScorer* layer = GetScorerLayer(layerIndex);
    if (!layer)
        return;
    // The hold-off counts calls, not time: a value of 3 swallows the next three updates.
    if (layer->inputHoldOff > 0) {
        --layer->inputHoldOff;
        return;
    }
    // Without a cursor item the layer gets no menu input at all, not even direction steps.
    if (layer->cursorItem)
        layer->ProcessInput(layerIndex);
}

void ProcessScorerInputLayer0() {
    ProcessScorerInput(0);
}
