// The text item and its editing.
#include "hud/items/TextItemScorer.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/TextHelpers.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// One slot per layer for an edit in progress: the item being edited and the layer's cursor item,
// which EditText takes off the layer and EndEdit puts back. Both are plain pointers the slot does
// not own, so ForgetDeleted must clear them when an item dies. After an edit the item pointer
// stays set; the item's own editing flag tells whether the edit still runs.
sTextEditState g_edit[4];
// App time of the last numeric step, shared by all layers. EditText renews it, so the first step
// does not span the time since an earlier edit.
double g_numericStamp = 0;

// Letter case is ignored, so scripts may write property and font names in any case. Neither
// argument may be null.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// A CName may hand out a null pointer; callers dereference or strcmp the result at once, so null
// becomes "".
const char* Txt(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

// The type is checked before the cast; a missing variable or one of another type counts as mode 0.
int ToolMode() {
    cGvar* g = FindGvar("ToolMode");
    return g && g->GetType() == GVAR_TYPE_INT ? static_cast<cIGvar*>(g)->GetValue() : 0;
}

double AppTime() {
    return GetHudShellHooks().appTime ? GetHudShellHooks().appTime() : 0.0;
}

float ActionValue(const char* set, const char* action, int slot) {
    float v = 0;
    return GetActionValue(set, action, slot, &v) ? v : 0.0f;
}

// The text goes through "%s", so a percent sign typed by the player is printed and not taken as a
// format.
void FontText(CFont2D* font, float x, float y, int mode, const char* text) {
    if (font)
        font->Printf(x, y, mode, "%s", text);
}

// A framed box of the shared tabs sheet in one colour.
void TabBox(float x, float y, float w, float h, uint32_t colour) {
    CSprite2D* tabs = GetTabSprite();
    if (!tabs)
        return;
    // The tab sprite is shared with other drawing, so its colour is put back after the box.
    const uint32_t old = tabs->colour;
    tabs->colour = colour;
    DrawFrameBox(tabs, 1, x, y, w, h);
    tabs->colour = old;
}

// Called when an item is deleted. It goes through all four slots because the hook is given no
// layer; a pointer left behind would be written through by EndEdit or RenderEdit.
void ForgetDeleted(cScorerItem* item) {
    for (sTextEditState& e : g_edit) {
        if (e.item == item)
            e.item = nullptr;
        if (e.cursorItem == item)
            e.cursorItem = nullptr;
    }
}

struct Natives {
    Natives() { RegisterTextItemNatives(); }
} g_natives;

} // namespace

void RegisterTextItemNatives() {
    // Static, so the entry's address stays valid after this call. The lookup below lets the
    // function run twice, before main and again later, without a second registration.
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("EditText"))
        RegisterNativeScriptFunc(&entry, "EditText", EditTextNative);
    SetScorerItemDeleteHook(ForgetDeleted);
}

sTextEditState& GetTextEditState(int layer) {
    // The mask keeps the index within the four slots: 4 shares slot 0, and -1 lands on slot 3.
    return g_edit[layer & 3];
}

// Turns character codes into pairs of digits, the second being one more than the first modulo ten.
// "A" is 65, so it gives "56"; a sum ending in 9 gives "90".
void BloodText(const char* text, char* out, int capacity) {
    if (!out || capacity <= 0)
        return;
    // Set before the other checks, so each later early return leaves an empty string.
    out[0] = 0;
    if (!text)
        return;
    const size_t length = std::strlen(text);
    std::string result;
    // Only the first byte of the text selects this form. In each group of five the leading byte is
    // skipped and the other four are summed: 10, 20, 30 and 43 make 103, which gives "34". A last
    // group shorter than five bytes is dropped.
    if (text[0] == 1) {
        for (size_t g = 0; g + 5 <= length; g += 5) {
            int s = 0;
            for (int k = 1; k <= 4; ++k)
                s += static_cast<signed char>(text[g + size_t(k)]);
            result += char('0' + s % 10);
            result += char('0' + (s + 1) % 10);
        }
    } else {
        for (size_t i = 0; i < length; ++i) {
            const int b = static_cast<signed char>(text[i]);
            result += char('0' + b % 10);
            result += char('0' + (b + 1) % 10);
        }
    }
    // All or nothing: a result that does not fit with its terminator is not cut. Render's buffers
    // of 2048 suffice, as its text has at most 511 bytes and so gives at most 1022 digits.
    if (result.size() + 1 > size_t(capacity))
        return;
    std::memcpy(out, result.c_str(), result.size() + 1);
}

cTextScorer::cTextScorer() {
    cursorSprite = new CSprite2D("2D/white.alpha.tga", 0x24);
}

cTextScorer::~cTextScorer() {
    delete cursorSprite;
}

bool cTextScorer::IsInputField() const {
    // The handler's name is compared with its case, unlike property names.
    return onAccept.IsSet() && !std::strcmp(onAccept.GetName(), "!EditText");
}

// The result tells which argument carried the value: 1 for text, 2 for number, 3 for value, 0 for
// a failure. Names not handled here go on to the abstract text item.
int cTextScorer::SetProperty(const char* p, bool set, const char** t, double* number, int* value) {
    if (Is(p, "EditHint")) {
        if (!t)
            return 0;
        if (set)
            editHint = *t ? *t : "";
        else
            *t = Txt(editHint);
        return 1;
    }
    // Paired by index with flagNames; a new flag needs an entry in both at the same place and a
    // higher loop bound.
    bool* flags[] = {&centerEdit, &useAlpha, &useBlood, &isNumeric};
    static const char* const flagNames[] = {"CenterEdit", "UseAlpha", "UseBlood", "IsNumeric"};
    for (int i = 0; i < 4; ++i)
        if (Is(p, flagNames[i])) {
            if (!value)
                return 0;
            if (set)
                *flags[i] = *value != 0;
            else
                *value = *flags[i] ? 1 : 0;
            return 3;
        }
    if (Is(p, "IsBonusCodes")) {
        if (!value)
            return 0;
        // Stored as exactly 0 or 1, because the editing code tests for 1.
        if (set)
            isBonusCodes = *value != 0 ? 1 : 0;
        else
            *value = isBonusCodes;
        return 3;
    }
    if (Is(p, "MaxInput")) {
        if (!value)
            return 0;
        if (!set) {
            *value = maxInput;
            return 3;
        }
        // The upper bound fits the buffer below: 255 letters and the terminator fill its 256
        // bytes. A refused value leaves the limit and the size as they were.
        if (*value > 255 || *value < 0)
            return 0;
        maxInput = *value;
        // Setting the limit also resizes the item to hold that many wide letters plus a margin of
        // 2. Without a font the size stays 0, so w and h become 2.
        char letters[256];
        std::memset(letters, 'W', size_t(maxInput));
        letters[maxInput] = 0;
        float size[2] = {0, 0};
        if (font)
            font->PrintfBox(nullptr, size, x, y, "%s", letters);
        w = size[0] + 2;
        h = size[1] + 2;
        return 3;
    }
    if (set && (Is(p, "FadeOut") || Is(p, "FadeIn"))) {
        if (!number)
            return 0;
        if (Is(p, "FadeOut")) {
            // The text is captured when the fade-out starts, so a script can set the next text
            // while the old one is still fading. A second FadeOut during the fade keeps the first
            // capture.
            if (!fade.IsFadingOut())
                fadeOutText = Text();
            fade.FadeOut(float(*number));
        } else {
            fade.FadeIn(float(*number));
        }
        return 2;
    }
    return cAbstractTextScorer::SetProperty(p, set, t, number, value);
}

void cTextScorer::Render(int layerIndex) {
    // The edit view replaces the normal drawing entirely, so a running fade does not advance
    // during an edit.
    if (editing) {
        RenderEdit(layerIndex);
        return;
    }
    cScorer* l = GetScorerLayer(layerIndex);
    if (!font || !l)
        return;
    // The fade below changes the item's colour for this frame only. Without the restore at the
    // end, the alpha would be multiplied again on each frame.
    const uint32_t saved = colour;
    fade.Update(l->step);
    const char* source = Text();
    int alphaMode = useAlpha ? 16 : 0;
    if (fade.factor != 1) {
        if (fade.IsFadingOut())
            source = Txt(fadeOutText);
        // Only the alpha byte is scaled: alpha 128 at factor 0.5 becomes 64. The alpha print mode
        // is then used even when useAlpha is off.
        colour = (colour & 0x00FFFFFFu) | uint32_t(int(fade.factor * float(colour >> 24))) << 24;
        alphaMode = 16;
    }
    char shown[512] = "";
    // A leading newline marks the rest of the text as the name of a player entity member, whose
    // text is shown instead. Other text is copied and cut to 511 characters.
    if (source[0] == '\n')
        GetPlayerEntityMemberText(layerIndex, shown, source + 1, sizeof(shown));
    else
        StrCopyN(shown, source, sizeof(shown));

    const char* fn = FontName();
    const bool input = IsInputField();
    const char* focusedName = Txt(l->focusedName);
    // Focus is matched by name. The test for an empty focused name keeps unnamed items from
    // counting as focused when nothing has focus.
    if (*focusedName && !std::strcmp(Txt(name), focusedName)) {
        if (useBlood) {
            // Three fonts have a blood counterpart; with another font the underlay is skipped. It
            // is printed before the text so that the text lies on top.
            const char* blood = Is(fn, "Horatio") ? "Blood" : Is(fn, "HoratioSmall") ? "BloodSmall"
                                : Is(fn, "HoratioBig")                             ? "BloodBig"
                                                                                   : nullptr;
            CFont2D* bf = blood ? GetFontByName(blood) : nullptr;
            if (bf) {
                char glyphs[2048];
                BloodText(shown, glyphs, sizeof(glyphs));
                bf->printFlags = align;
                FontText(bf, x - 10, y, 1, glyphs);
            }
        }
        // A triangle wave from 127 down to 0 and back, with a period of 255/480, about half a
        // second. At time 0.1 the product is 48, and 48 - 127 gives 79.
        const int p = std::abs(int(480.0 * double(l->time)) % 255 - 127);
        if (input) {
            TabBox(x - 8, y - 4, w, h + 2, 0x40000000u | uint32_t(p) << 16 | uint32_t(p) << 8 | uint32_t(p));
            font->colour = colour;
            if (centerEdit) {
                font->printFlags = TEXT_ALIGN_CENTER;
                FontText(font, x + w / 2, y + h / 2, 3 | alphaMode, shown);
            } else {
                font->printFlags = 0;
                FontText(font, x, y, 3 | alphaMode, shown);
            }
        } else {
            // Scales a colour channel by (p + 128) / 255, so the pulse runs between about half and
            // full brightness: a channel of 200 is 100 at p = 0 and 200 at p = 127. Alpha is kept.
            auto scale = [p](uint32_t c, int shift) { return ((uint32_t(p) + 128) * ((c >> shift) & 0xFF) / 255) << shift; };
            font->colour = (colour & 0xFF000000u) | scale(colour, 16) | scale(colour, 8) | scale(colour, 0);
            font->printFlags = align;
            font->effectBits = TEXT_FX_OUTLINE;
            FontText(font, x, y, 11 | alphaMode, shown);
        }
    } else {
        // Without focus the underlay is drawn for the big font alone.
        if (useBlood && Is(fn, "HoratioBig"))
            if (CFont2D* bf = GetFontByName("BloodBig")) {
                char glyphs[2048];
                BloodText(shown, glyphs, sizeof(glyphs));
                bf->printFlags = align;
                FontText(bf, x, y, 1, glyphs);
            }
        font->printFlags = align;
        font->colour = colour;
        font->effectBits = uint32_t(effect);
        const float sx = ScaleScreenXForWideEdges(x);
        if (input) {
            if (centerEdit) {
                font->printFlags = TEXT_ALIGN_CENTER;
                FontText(font, ScaleScreenXForWideEdges(x + w / 2), y + h / 2, 3 | alphaMode, shown);
            } else {
                font->printFlags = 0;
                FontText(font, sx, y, 3 | alphaMode, shown);
            }
        } else {
            FontText(font, sx, y, 11 | alphaMode, shown);
        }
    }
    colour = saved;
}

void cTextScorer::RenderEdit(int layerIndex) {
    cScorer* l = GetScorerLayer(layerIndex);
    if (!l || !font)
        return;
    cVirtualKeyboard& kb = GetVirtualKeyboard(layerIndex);
    const char* typed = kb.GetText();
    // Stepping applies to a field made up of number characters only. This does not check the order
    // of the characters: "1-2" passes, and atof then reads 1.
    if (ToolMode() == 1 && typed[0] && std::strspn(typed, "-.1234567890") == std::strlen(typed)) {
        const double now = AppTime();
        const float dt = float(now - g_numericStamp);
        // Renewed on each frame that gets here, held button or not, so the first step after
        // pressing Accept covers one frame.
        g_numericStamp = now;
        if (ActionValue("Menu", "Accept", layerIndex) > 0.5f) {
            const float d = (ActionValue("Menu", "CursorUp", layerIndex) - ActionValue("Menu", "CursorDown", layerIndex)) * dt;
            if (std::fabs(d) > 0.001f) {
                // The step grows steeply with d, the held direction times the frame time. For d =
                // 0.016, 1.015 to the eighth power is about 1.1265, so the step is 0.1275 and
                // "5.00" becomes "5.13"; d = 0.1 already steps by about 1.13.
                const double f = std::pow(double(std::fabs(d)) + 0.999, 8.0);
                char number[cVirtualKeyboard::kCapacity];
                std::snprintf(number, sizeof(number), "%.02f", std::atof(typed) + (f - 0.999) * (d > 0 ? 1 : -1));
                // The keyboard and the field hold no more than they allow.
                if (maxInput < int(sizeof(number)))
                    number[maxInput] = 0;
                kb.SetText(number);
                kb.SetMaxLength(maxInput);
                text = number;
                // Read again so that this frame draws the stepped number.
                typed = kb.GetText();
            }
        }
    }
    // A triangle wave between 0 and 255 with a period of about half a second. It blinks the
    // underscore, shown above 128, and pulses the selected cell.
    const int q = std::abs(int(1024.0 * double(l->time)) % 511 - 255);
    const bool grid = kb.IsMoved();
    const int cols = cVirtualKeyboard::GetCharsPerRow(), rows = cVirtualKeyboard::GetRowCount();
    // Centres the grid under the box: a width of 300 with 10 columns of 20 leaves 50 on either
    // side.
    const float s = cellSize, o = (w - float(cols) * s) / 2;
    if (grid)
        TabBox(x + o - 3, y + s + 1, float(cols) * s + 6, float(rows) * s + 4, 0xC05B6E80u);
    TabBox(x - 8, y - 4, w + 14, h + 2, 0xA4FFFFD6u);
    font->effectBits = TEXT_FX_SHADOW;
    font->colour = 0x00AEE5FB;
    float tx = x, ty = y;
    font->printFlags = 0;
    if (centerEdit) {
        font->printFlags = TEXT_ALIGN_CENTER;
        tx = x + w / 2;
        ty = y + h / 2;
    }
    FontText(font, tx, ty, 11, typed);
    if (q > 128) {
        float pos[2] = {tx, ty}, size[2] = {0, 0};
        // Measured while the font still has the alignment the text was printed with, so pos plus
        // the width is where the text ends. The flags are cleared afterwards to print the
        // underscore from that point.
        font->PrintfBoxEx(pos, size, tx, ty, 1, "%s", typed);
        font->printFlags = 0;
        FontText(font, pos[0] + size[0], y, 11, "_");
    }
    if (grid) {
        const char* set = cVirtualKeyboard::GetCharSetText();
        const int length = cVirtualKeyboard::GetCharSetLength();
        const char selected = kb.GetSelectedChar();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int i = r * cols + c;
                // The set need not fill the last row; the cells past its end stay empty.
                if (i >= length)
                    break;
                const float cx = x + o + float(c) * s, cy = y + s + 3 + float(r) * s;
                // Codes 8 and 10, backspace and line feed, have no glyph of their own here and are
                // shown as '<' and '>'.
                const char ch[2] = {set[i] == 8 ? '<' : set[i] == 10 ? '>' : set[i], 0};
                font->printFlags = TEXT_ALIGN_CENTER;
                // Cells are compared by character and not by position, so a character occurring
                // twice in the set would be marked twice.
                if (set[i] == selected) {
                    if (cursorSprite) {
                        cursorSprite->sizeX = s;
                        cursorSprite->sizeY = s;
                        cursorSprite->colour = 0x32A4A4FF;
                        cursorSprite->DrawAt(cx, cy);
                    }
                    TabBox(cx - 2, cy - 2, s + 4, s + 4, uint32_t(q / 2) << 24 | 0x52527Fu);
                    font->effectBits = TEXT_FX_OUTLINE;
                    font->colour = 0xFF000000u | uint32_t(q) << 16 | uint32_t(q) << 8 | uint32_t(int(0.8 * q));
                } else {
                    TabBox(cx - 2, cy - 2, s + 4, s + 4, 0x401E242Au);
                    font->effectBits = 0;
                    font->colour = 0x00AEE5FB;
                }
                FontText(font, cx + s / 2, cy + s / 2, 11, ch);
            }
        TabBox(60, 405, 520, 36, 0xC05B6E80u);
        if (CFont2D* tiny = GetFontByName("HoratioTiny")) {
            tiny->printFlags = TEXT_ALIGN_CENTER;
            tiny->colour = 0x00AEE5FB;
            tiny->effectBits = TEXT_FX_SHADOW;
            const char* h0 = GetLanguageText("Text_Input_Hint0", false);
            const char* h1 = GetLanguageText("Text_Input_Hint1", false);
            FontText(tiny, 320, 416, 11, h0 ? h0 : "");
            FontText(tiny, 320, 432, 11, h1 ? h1 : "");
        }
        if (cScorerItem* cursor = GetTextEditState(layerIndex).cursorItem) {
            cursor->x = x + kb.GetColumn() * s;
            cursor->y = y + (kb.GetRow() + 1) * s;
            cursor->UpdateLocalPos();
        }
    }
    // Ends the edit without taking over the typed text. Numeric steps were already written to the
    // item above, so they stay.
    if (ActionJustPressed(FindAction("Menu", "Cancel"), layerIndex))
        EndEdit(layerIndex);
}

void EditText(int layerIndex, const char* itemName) {
    cScorer* l = GetScorerLayer(layerIndex);
    if (!l || !itemName)
        return;
    // The cast gives null both for an unknown name and for an item of another kind, and nothing
    // has been changed yet at that point.
    cTextScorer* item = dynamic_cast<cTextScorer*>(l->GetItem(itemName));
    if (!item)
        return;
    cVirtualKeyboard::SetCharSet(item->isNumeric ? "Numbers" : "Console");
    // Comes second so that bonus codes win over the numeric set.
    if (item->isBonusCodes == 1)
        cVirtualKeyboard::SetCharSet("BonusCodes");
    sTextEditState& e = GetTextEditState(layerIndex);
    e.item = item;
    cVirtualKeyboard& kb = GetVirtualKeyboard(layerIndex);
    // A bonus code starts empty; other fields start from their current text.
    kb.SetText(item->isBonusCodes == 1 ? "" : item->Text());
    item->editing = true;
    // Parked before the layer's pointer is cleared, as EndEdit restores it from here.
    e.cursorItem = l->cursorItem;
    l->cursorItem = nullptr;
    kb.SetAcceptCallback([](int index, const char* typed, cVirtualKeyboard*) { return AcceptEditedText(index, typed); });
    kb.SetMaxLength(item->maxInput);
    if (e.cursorItem)
        e.cursorItem->visible = false;
    float size[2] = {0, 0};
    if (item->font)
        item->font->PrintfBox(nullptr, size, 0, 0, "W");
    // Cells are square, so the larger side of a "W" is taken.
    item->cellSize = size[0] > size[1] ? size[0] : size[1];
    // The edit hint stands in for the item's own hint until EndEdit brings that back.
    l->hintText = Txt(item->editHint);
    if (ToolMode() == 1)
        g_numericStamp = AppTime();
}

void EditTextNative(cAbstractFile* args) {
    int32_t layerIndex = -1;
    char buffer[128];
    // The arguments are read in order, the layer first and then the item's name; if either read
    // fails, no edit starts.
    if (!args || args->ReadInt32(&layerIndex) != 4 || args->ReadString(buffer, sizeof(buffer)) < 0)
        return;
    buffer[127] = 0;
    EditText(layerIndex, buffer);
}

int AcceptEditedText(int layerIndex, const char* typed) {
    sTextEditState& e = GetTextEditState(layerIndex);
    // The text must be stored before EndEdit, which looks at it to decide on the bonus code
    // callback. A null text empties the item.
    if (e.item)
        e.item->text = typed ? typed : "";
    EndEdit(layerIndex);
    return 1;
}

void EndEdit(int layerIndex) {
    sTextEditState& e = GetTextEditState(layerIndex);
    cTextScorer* item = e.item;
    // The callback needs the edit still running, so it comes before the flag is cleared; a second
    // EndEdit then does not call it again. Cancel passes through here too, and calls it when the
    // item already had text.
    if (item && item->editing && item->isBonusCodes == 1 && item->Text()[0] && OnBonusCodeEnteredFunction().IsSet())
        OnBonusCodeEnteredFunction().Call(false);
    if (item)
        item->editing = false;
    if (cScorer* l = GetScorerLayer(layerIndex)) {
        l->cursorItem = e.cursorItem;
        l->inputHoldOff = 2;
        if (item)
            l->hintText = Txt(item->hint);
    }
    // Detached so that a later accept on this keyboard does not write into the item.
    GetVirtualKeyboard(layerIndex).SetAcceptCallback(nullptr);
}
