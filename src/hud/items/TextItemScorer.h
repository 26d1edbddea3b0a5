// The text item: one line of text with fades, a pulse while focused, an
// optional blood-glyph underlay, and an input field mode: with the native
// "EditText" as its accept handler, accepting it edits its text on the
// layer's on-screen keyboard (edit box, character grid, cursor).
#pragma once

#include "hud/items/TextScorer.h"

class CSprite2D;
class cAbstractFile;

class cTextScorer : public cAbstractTextScorer {
public:
    cTextScorer();
    ~cTextScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    virtual void RenderEdit(int layer);
    bool IsInputField() const;

    CSprite2D* cursorSprite = nullptr;
    float cellSize = 26;
    int maxInput = 16;
    bool editing = false;
    bool centerEdit = false;
    CName editHint;
    bool isNumeric = false;
    bool useBlood = false;
    int isBonusCodes = 0;
    bool useAlpha = false;
    sItemFade fade;
    CName fadeOutText;
};

// Starts editing the named text item of the layer (the native "EditText").
void EditText(int layer, const char* itemName);
void EditTextNative(cAbstractFile* args);
// The keyboard's accept: the typed text becomes the item's, then EndEdit.
int AcceptEditedText(int layer, const char* text);
void EndEdit(int layer);
struct sTextEditState {
    cTextScorer* item = nullptr;
    cScorerItem* cursorItem = nullptr;
};
sTextEditState& GetTextEditState(int layer);
// The blood glyphs of a text (two digits a byte, or a group of five with a
// leading byte 1); an empty text when they do not fit in capacity.
void BloodText(const char* text, char* out, int capacity);
// Registers "EditText" (done before main as well) and the delete hook.
void RegisterTextItemNatives();
