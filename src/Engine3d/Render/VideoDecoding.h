// The video decoding service between the render core and the movie player.
//
// Decoding runs between the device objects' restore (StartVideoDecoding:
// decode textures made, the layer's decoding thread started) and their
// invalidation (StopVideoDecoding: the open video closed, the thread joined,
// the textures released), so a device reset closes any video that played.
// Videos open by name with the language folder tried first. The playback
// settings ("PlayVideo...") are declared here, once; the player reads them.
#pragma once

bool StartVideoDecoding();
bool StopVideoDecoding();
bool VideoDecodingStarted();

// name: one video, or several joined by '|' (played in turn). wait: play it
// to the end before answering; singleFrame: decode one frame; prefix: put
// before the name. The open's answer (0 nothing played); 1 while videos are
// switched off.
int PlayVideoFile(const char* name, bool wait, bool singleFrame, const char* prefix);

void StopVideoIfStarted();
bool SkipVideo();
bool NextVideoFrame();
// The texture rectangle of the current frame as position (left, top) and
// size (right, bottom) pairs, whether it has an alpha plane and whether it
// is grayscale; binds its textures. Any output may be null.
bool GetVideoFrameInfo(float position[2], float size[2], bool* hasAlpha, bool* grayscale);
