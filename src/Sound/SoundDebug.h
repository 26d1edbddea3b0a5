// The sound debug screens (S_Show: 1 channels, 2 music and voices, 3 the
// summary; S_ShowVUMeters: the level meters). Text goes through the render
// layer's outlined style print, meters through its 2D gradient rectangles.
#pragma once

// The debug overlay's call, once per frame: the system's screens at (x, y),
// the music screen at (x, y + 20) and the voice screen at (x, y + 80).
void DrawSoundDebug(int x, int y);
// A meter column's level: 6 dB per doubling from -48 dB (-1) to +6 dB (0.125).
float SoundMeterLevel(float peak);
