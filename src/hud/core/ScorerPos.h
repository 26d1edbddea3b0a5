// Named anchors of the HUD's virtual screen: a point relative to an edge, the
// centre or nothing of the valid rectangle plus a local offset, with the
// bitmap sheet (through a text setting's name) and the frame drawn there.
//
// The anchors are global objects made before main; scripts move them
// (LocalPos, Align, "AlignX", "AlignY") so that the layout changes without
// touching the items. Each frame the anchors whose position is asked for are
// collected in a used list, emptied at the start of layer 0's update.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>

class cScorerPos : public cBaseScriptType {
public:
    // Alignment bits: 0-1 horizontal, 2-3 vertical.
    enum : int32_t {
        ALIGN_CENTER = 0,
        ALIGN_LEFT = 1,
        ALIGN_RIGHT = 2,
        ALIGN_X_NONE = 3,
        ALIGN_UP = 4,
        ALIGN_DOWN = 8,
        ALIGN_Y_NONE = 12,
    };

    cScorerPos(const char* name, float localX, float localY, int32_t align, const char* bmpVar, int32_t bmpIdx);
    ~cScorerPos() override;
    cScorerPos(const cScorerPos&) = delete;
    cScorerPos& operator=(const cScorerPos&) = delete;

    bool AccessInt(const char* member, int* value, bool set) override;
    bool AccessString(const char* member, const char** value, bool set) override;
    bool AccessVector4(const char* member, double* x, double* y, double* z, double* w, bool set) override;
    bool AccessObject(const char* member, cBaseScriptType** value, bool set) override;

    // Virtual pixels; enters the anchor in this frame's used list.
    void GetPos(float* x, float* y);
    // The value of the text setting BmpFile names, or null.
    const char* GetBmpPath() const;
    const char* GetBmpFile() const { return BmpFile.c_str() ? BmpFile.c_str() : ""; }
    void SetBmpFile(const char* var) { BmpFile = var ? var : ""; }
    // The reference lines of the alignment (red) and the anchor's cross (white).
    void DrawDebug();

    CName Name;
    cScorerPos* oNext = nullptr;
    cScorerPos* oNextUsed = nullptr;
    CName BmpFile;
    float LocalPos[2] = {0, 0};
    int32_t Align = 0;
    int32_t BmpIdx = 0;

private:
    bool m_used = false;
    friend void EndScorerPosFrame();
};

cScorerPos* FindScorerPos(const char* name);
cScorerPos* FirstScorerPos();
cScorerPos* FirstVisibleScorerPos();
void BuildScorerPosIndex();
void ReleaseScorerPosIndex();
// Start of layer 0's update: the editable anchor's debug draw, then the used
// list emptied.
void EndScorerPosFrame();
// How many anchors the game declares.
int ScorerPosCount();

// The anchors the fixed-layout items draw at.
#define SCORER_POS_LIST(X)                                                                                             \
    X(LifeBack, 1) X(LifeFrame, 2) X(LifeBar, 3) X(LifeBarHide, 7) X(LifeShining, 4) X(LifeHead, 104)                  \
    X(LightMagicFrame, 5) X(LightMagicBarHide, 9) X(LightMagicBar, 7) X(LightMagicShining, 34)                         \
    X(LightMagicHead, 17) X(DarkMagicFrame, 6) X(DarkMagicBarHide, 10) X(DarkMagicBar, 8)                              \
    X(DarkMagicShining, 40) X(DarkMagicHead, 18) X(WeaponsGrayCircle, 16) X(FairyBigGray, 30)                          \
    X(FairyBigNormal, 59) X(FairyBigMagic, 58) X(FairyDead, 113) X(VialBig, 24) X(VialGreyBig, 57)                     \
    X(DaggerGrayBig, 54) X(DaggerBig, 23) X(DaggerBigMagic, 60) X(CristalGray, 48) X(CristalCharged, 46)              \
    X(CristalGlow, 45) X(CristalGlowSmall, 114) X(CristalFirstPiece, 49) X(BigFrameVial, 43) X(BigFlame, 31)          \
    X(FairyFrame, 10) X(VialFrame, 19) X(DaggerFrame, 26) X(CristalFrame, 28) X(DaggerSmallNormalUnselected, 30)      \
    X(DaggerSmallMagicUnselected, 47) X(DaggerSmallNormalSelected, 11) X(DaggerSmallMagicSelected, 35)                \
    X(VialSmallNormalUnselected, 13) X(VialSmallMagicUnselected, 37) X(VialSmallNormalSelected, 29)                   \
    X(VialSmallMagicSelected, 36) X(VialSmallNoAmmo, 20) X(FairySmallNormalUnselected, 61)                            \
    X(FairySmallMagicUnselected, 38) X(FairySmallNormalSelected, 9) X(FairySmallMagicSelected, 32)                    \
    X(FairySmallNoAmmo, 21) X(CristalSmallNormalUnselected, 12) X(CristalSmallNormalSelected, 27)                     \
    X(CristalSmallNoAmmo, 22) X(TravelBook, 37) X(TravelBookGlow, 38) X(BuyComboIcon, 14) X(BuyComboIconGlow, 31)     \
    X(BossLifeFrame, 8) X(BossLifeShining, 2) X(PanMain, 1) X(PanFirstRune, 3) X(PanSecondRune, 4)                    \
    X(PanThirdRune, 5) X(PanFourthRune, 6) X(PanFifthRune, 7) X(PanCartridge, 2) X(PanCartridgeFirstRune, 8)          \
    X(TurnStick, 25)
// The mask anchors have no sheet.
#define SCORER_MASK_POS_LIST(X) X(LifeBarMask) X(LightMagicBarMask) X(DarkMagicBarMask)

#define SCORER_POS_DECLARE(name, ...) extern cScorerPos name##Pos;
SCORER_POS_LIST(SCORER_POS_DECLARE)
SCORER_MASK_POS_LIST(SCORER_POS_DECLARE)
#undef SCORER_POS_DECLARE
extern cScorerPos FocusScorerPos;
