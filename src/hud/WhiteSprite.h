// The shared white sprite ("2D/white.alpha.tga") that debug and HUD code
// stretch and tint to draw plain rectangles and strips.
//
// Minimal until sprites are built: the sprite is a 2D record loaded with the
// white picture.
#pragma once

struct Draw2DRecord;

// Loaded on first use and shared for the whole run.
Draw2DRecord* GetWhiteSprite();
