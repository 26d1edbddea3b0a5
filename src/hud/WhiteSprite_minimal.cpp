// The shared white sprite as a 2D record of the white picture.
#include "hud/WhiteSprite.h"

#include "Engine3d/Render/Grafico2D.h"

Draw2DRecord* GetWhiteSprite() {
    static Draw2DRecord* sprite = [] {
        Draw2DRecord* r = new Draw2DRecord;
        r->Create("2D/white.alpha.tga", nullptr, 0);
        return r;
    }();
    return sprite;
}
