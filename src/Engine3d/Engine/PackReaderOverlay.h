// The pack readers' debug overlay: per mounted pack its name and size, a
// bar one unit per 8 MB, and ticks at the read-ahead and saved positions.
#pragma once

void DrawPackReaders(float x, float y);
