// The HUD's named anchors, their name index and the used-this-frame list.
#include "hud/core/ScorerPos.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/HashTable3.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Plain pointers, zero before any constructor runs, so anchors made before
// main link in whatever the order of the files.
cScorerPos* g_first = nullptr;
// Head of this frame's used list, linked through oNextUsed with the newest entry first. An
// anchor's m_used is set when GetPos puts it here, which stops it from being linked twice.
cScorerPos* g_firstUsed = nullptr;
// The list the last release took away, given back by the next build.
cScorerPos* g_released = nullptr;
// Exists only between BuildScorerPosIndex and ReleaseScorerPosIndex; while it is null,
// FindScorerPos walks the list.
CHashTable3* g_index = nullptr;
int g_count = 0;

const char* Txt(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

// The position in each table is the two-bit alignment code, so the order must match the enum:
// "right" is 2 as ALIGN_RIGHT, and "down" is 2 as ALIGN_DOWN shifted right by two.
const char* const kWordsX[4] = {"center", "left", "right", "none"};
const char* const kWordsY[4] = {"center", "up", "down", "none"};

// Looks in both tables without regard to case, so "right" and "down" both give 2 and the caller
// decides which axis it applies to. Null, "center" and unknown words give 0, which is centred.
int32_t WordCode(const char* word) {
    for (int32_t i = 1; i < 4; ++i)
        if (word && (!strcasecmp(word, kWordsX[i]) || !strcasecmp(word, kWordsY[i])))
            return i;
    return 0;
}

// Relies on DrawDebug having set unit size, aspect correction and colour on the sprite; only the
// place and the size change between rectangles.
void WhiteRect(CSprite2D* white, float x, float y, float w, float h) {
    white->x = x;
    white->y = y;
    white->scaleX = w;
    white->scaleY = h;
    white->DrawCurrent();
}

} // namespace

cSGvar ActualScorerPosGvar("ActualScorerPos", "", 0, "The name of the editable scorer position");
// FocusScorerPos names this variable as its sheet; the link is by text and is looked up when
// GetBmpPath is called.
cSGvar HUDPath2Gvar("HUDPath2", "2D/HUD/HUD2.alpha.tga", 0, "second HUD sprite sheet");

cScorerPos::cScorerPos(const char* name, float localX, float localY, int32_t align, const char* bmpVar,
                       int32_t bmpIdx)
    : Name(name ? name : ""), BmpFile(bmpVar ? bmpVar : ""), Align(align), BmpIdx(bmpIdx) {
    LocalPos[0] = localX;
    LocalPos[1] = localY;
    // Anchors go in at the head, so the list runs from the newest to the oldest and a walk meets
    // the newest of two equal names first.
    oNext = g_first;
    g_first = this;
    ++g_count;
    // The game's anchors all exist before the index; one made after it (a
    // test's) goes in as the destructor takes it out, the newest twin found
    // as the list finds it.
    if (g_index) {
        void* found = nullptr;
        if (g_index->Lookup(Txt(Name), &found))
            g_index->Remove(Txt(Name), &found);
        g_index->Insert(Txt(Name), g_index->Hash(Txt(Name)), this);
    }
}

cScorerPos::~cScorerPos() {
    // Anchors outlive the lists in the game; one made for a test unlinks itself.
    for (cScorerPos** head : {&g_first, &g_released})
        for (cScorerPos** link = head; *link; link = &(*link)->oNext)
            if (*link == this) {
                *link = oNext;
                --g_count;
                break;
            }
    // The used list has its own link field, so it needs a separate walk; a dead anchor left in it
    // would be touched by the next EndScorerPosFrame.
    for (cScorerPos** link = &g_firstUsed; *link; link = &(*link)->oNextUsed)
        if (*link == this) {
            *link = oNextUsed;
            break;
        }
    if (g_index) {
        void* found = nullptr;
        // The entry is removed only if it is this object, as the index may hold another anchor
        // with the same name.
        if (g_index->Lookup(Txt(Name), &found) && found == this)
            g_index->Remove(Txt(Name), &found);
    }
}

// The reference point comes from the valid rectangle at the time of the call, so margins and
// script changes take effect at once. For FocusScorerPos (left, vertically centred, local 40, 0)
// in a rectangle from 32, 24 to 608, 456 the result is 72, 240.
void cScorerPos::GetPos(float* px, float* py) {
    if (!m_used) {
        m_used = true;
        oNextUsed = g_firstUsed;
        g_firstUsed = this;
    }
    float left, top, right, bottom;
    GetValidRect(&left, &top, &right, &bottom);
    float rx = 0, ry = 0;
    switch (Align & 3) {
    case ALIGN_LEFT:
        rx = left;
        break;
    case ALIGN_RIGHT:
        rx = right;
        break;
    // With no horizontal alignment rx stays 0 and the local offset is the screen position itself;
    // the vertical case works the same way.
    case ALIGN_X_NONE:
        break;
    default:
        // Rounding down keeps the reference point on a whole pixel when the rectangle has an odd
        // width.
        rx = std::floor((left + right) * 0.5f);
    }
    switch (Align & 12) {
    case ALIGN_UP:
        ry = top;
        break;
    case ALIGN_DOWN:
        ry = bottom;
        break;
    case ALIGN_Y_NONE:
        break;
    default:
        ry = std::floor((top + bottom) * 0.5f);
    }
    *px = LocalPos[0] + rx;
    *py = LocalPos[1] + ry;
}

// Looks the variable up on each call, so a new sheet name or value takes effect the next time.
// Null means that there is no such variable or that it is not a string.
const char* cScorerPos::GetBmpPath() const {
    cGvar* g = FindGvar(GetBmpFile());
    if (!g || g->GetType() != GVAR_TYPE_STRING)
        return nullptr;
    return static_cast<cSGvar*>(g)->GetValue();
}

bool cScorerPos::AccessInt(const char* member, int* value, bool set) {
    // Only these two members are handled here; other names go on to the base class.
    int32_t* field = !std::strcmp(member, "Align") ? &Align : !std::strcmp(member, "BmpIdx") ? &BmpIdx : nullptr;
    if (!field)
        return cBaseScriptType::AccessInt(member, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cScorerPos::AccessString(const char* member, const char** value, bool set) {
    if (!std::strcmp(member, "Name")) {
        // The name is the key in the index, so it can't be changed from a script.
        if (set)
            return false;
        *value = Txt(Name);
        return true;
    }
    if (!std::strcmp(member, "AlignX") || !std::strcmp(member, "AlignY")) {
        const bool vertical = member[5] == 'Y';
        if (set) {
            // Only the two bits of the chosen axis are replaced. With Align 1 (left), setting
            // AlignY to "down" gives code 2, shifted to 8, and Align becomes 9.
            const int32_t code = WordCode(*value);
            if (vertical)
                Align = (Align & ~12) | (code << 2);
            else
                Align = (Align & ~3) | code;
        } else {
            *value = vertical ? kWordsY[(Align >> 2) & 3] : kWordsX[Align & 3];
        }
        return true;
    }
    if (!std::strcmp(member, "BmpFile")) {
        if (set)
            SetBmpFile(*value);
        else
            *value = GetBmpFile();
        return true;
    }
    return cBaseScriptType::AccessString(member, value, set);
}

bool cScorerPos::AccessVector4(const char* member, double* x, double* y, double* z, double* w, bool set) {
    if (!std::strcmp(member, "Pos")) {
        // The final position is computed and so read-only; scripts move the anchor through
        // LocalPos. Reading it goes through GetPos and therefore enters the anchor in the used
        // list.
        if (set)
            return false;
        float px, py;
        GetPos(&px, &py);
        *x = px;
        *y = py;
        *z = 0;
        return true;
    }
    if (!std::strcmp(member, "LocalPos")) {
        if (set) {
            LocalPos[0] = float(*x);
            LocalPos[1] = float(*y);
        } else {
            *x = LocalPos[0];
            *y = LocalPos[1];
            *z = 0;
        }
        return true;
    }
    return cBaseScriptType::AccessVector4(member, x, y, z, w, set);
}

bool cScorerPos::AccessObject(const char* member, cBaseScriptType** value, bool set) {
    cScorerPos* link = !std::strcmp(member, "oNext") ? oNext : !std::strcmp(member, "oNextUsed") ? oNextUsed : nullptr;
    // A null link alone does not mean an unknown member: at the end of a list the read succeeds
    // and hands back null.
    if (!link && std::strcmp(member, "oNext") && std::strcmp(member, "oNextUsed"))
        return cBaseScriptType::AccessObject(member, value, set);
    if (set)
        return false;
    *value = link;
    return true;
}

void cScorerPos::DrawDebug() {
    CSprite2D* white = GetWhiteSprite();
    if (!white)
        return;
    white->Reset();
    white->unitSize = 1;
    white->aspectCorrection = 1;
    float left, top, right, bottom;
    GetValidRect(&left, &top, &right, &bottom);
    white->colour = 0xFFFF0000u;
    // An axis without alignment has no reference line to show.
    if ((Align & 12) != ALIGN_Y_NONE) {
        const float ly = (Align & 12) == ALIGN_UP ? top : (Align & 12) == ALIGN_DOWN ? bottom : (top + bottom) * 0.5f;
        WhiteRect(white, left, ly, right - left, 1);
    }
    if ((Align & 3) != ALIGN_X_NONE) {
        const float lx = (Align & 3) == ALIGN_LEFT ? left : (Align & 3) == ALIGN_RIGHT ? right : (left + right) * 0.5f;
        WhiteRect(white, lx, top, 1, bottom - top);
    }
    white->colour = 0xFFFFFFFFu;
    float px, py;
    // GetPos also puts this anchor in the used list, so the call has to come before the list is
    // emptied.
    GetPos(&px, &py);
    WhiteRect(white, px - 2, py, 5, 1);
    WhiteRect(white, px, py - 2, 1, 5);
}

// A null name is looked up as an empty text. The list walk ignores case and returns the newest
// anchor of that name, the same twin the index keeps.
cScorerPos* FindScorerPos(const char* name) {
    const char* n = name ? name : "";
    if (g_index) {
        void* found = nullptr;
        return g_index->Lookup(n, &found) ? static_cast<cScorerPos*>(found) : nullptr;
    }
    for (cScorerPos* p = g_first; p; p = p->oNext)
        if (!strcasecmp(Txt(p->Name), n))
            return p;
    return nullptr;
}

cScorerPos* FirstScorerPos() {
    return g_first;
}

cScorerPos* FirstVisibleScorerPos() {
    return g_firstUsed;
}

void BuildScorerPosIndex() {
    if (g_index)
        return;
    // After a release the anchors hang on g_released, since their constructors don't run again; a
    // new build takes that list back.
    if (!g_first)
        g_first = g_released;
    g_released = nullptr;
    g_index = new CHashTable3(457, false);
    for (cScorerPos* p = g_first; p; p = p->oNext) {
        void* found = nullptr;
        // The list starts with the newest anchor, so the newest of several equal names enters the
        // index and the older ones are only reported.
        if (g_index->Lookup(Txt(p->Name), &found)) {
            DebugPrintf("CHashTable3: Symbol already defined: '%s'\n", Txt(p->Name));
            continue;
        }
        g_index->Insert(Txt(p->Name), g_index->Hash(Txt(p->Name)), p);
    }
}

// Deletes the index but not the anchors, which are global objects and stay linked through oNext.
void ReleaseScorerPosIndex() {
    if (g_index) {
        g_index->Clear();
        delete g_index;
        g_index = nullptr;
    }
    // A second release finds g_first empty and must not overwrite the list kept by the first.
    if (g_first)
        g_released = g_first;
    g_first = nullptr;
    g_firstUsed = nullptr;
}

void EndScorerPosFrame() {
    // Drawn before the list is emptied because DrawDebug marks the anchor as used. An unknown name
    // draws nothing.
    if (GetScorerVars().RenderDebugScorer != 0)
        if (cScorerPos* p = FindScorerPos(ActualScorerPosGvar.GetValue()))
            p->DrawDebug();
    for (cScorerPos* p = g_firstUsed; p;) {
        // The next link is read first, as the following line clears it.
        cScorerPos* n = p->oNextUsed;
        p->oNextUsed = nullptr;
        p->m_used = false;
        p = n;
    }
    g_firstUsed = nullptr;
}

// Counts anchors that are alive, so the number stays the same after a release has emptied the
// list.
int ScorerPosCount() {
    return g_count;
}

cScorerPos FocusScorerPos("FocusScorerPos", 40, 0, cScorerPos::ALIGN_LEFT, "HUDPath2", 1);
// The registered name is the list entry without the suffix: LifeBack makes the object LifeBackPos,
// found as "LifeBack". Zero offset and alignment put each one at the centre of the valid rectangle
// until something moves it.
#define SCORER_POS_DEFINE(name, index) cScorerPos name##Pos(#name, 0, 0, 0, "HUDmgPath", index);
SCORER_POS_LIST(SCORER_POS_DEFINE)
#undef SCORER_POS_DEFINE
#define SCORER_MASK_POS_DEFINE(name) cScorerPos name##Pos(#name, 0, 0, 0, "", 0);
SCORER_MASK_POS_LIST(SCORER_MASK_POS_DEFINE)
#undef SCORER_MASK_POS_DEFINE
