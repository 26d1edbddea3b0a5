// Compiled scene caches beside their sources: ".CM3" for an animation read
// for a model, ".SM3" for a model or level scene; both a chunk holding a
// version word, the times of the sources and the scene's "SCN" chunk. A
// cache whose times or version do not match is stale and read again from
// the source (unless the source is gone). Caches and side files are written
// to a temporary file and renamed over the old one, so an interrupted write
// never leaves a half cache behind.
#pragma once

class CEscena;

// Raised by one when what a cache stores changes meaning: caches written
// before the animation root offset was measured against the loader's
// original root hold offsets a root's height too low.
constexpr int kM3DCacheVersion = 0x00652271;

CEscena* ReadCM3Cache(const char* animationPath);
int WriteCM3Cache(const char* animationPath, CEscena* scene);
CEscena* ReadSM3Cache(const char* scenePath);
// 1 when SM3_UseScenes is 0 (nothing written), 0 on success, -1 on failure.
int WriteSM3Cache(const char* scenePath, CEscena* scene);
// ".TC": the projected (u, v) of every mesh vertex, meshes in node order.
int WriteTexCoordFile(const char* scenePath, CEscena* scene);
// ".env" texture lists of the environment textures the scene's materials use.
void WriteEnvFiles(const char* scenePath, CEscena* scene, bool hasIni);
