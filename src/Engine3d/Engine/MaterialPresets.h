// The editing interface over material shader presets, for scripts and the
// in-game editor.
//
// A preset is the set of loaded materials of one shader type whose parameter
// blocks name the same folder, file and preset: reads work on the first of
// them, writes on all. Presets of a type are numbered from 0 in the order of
// the global material list; type indices count from 0 (index t is shader
// type t + 1). Values cross this interface as raw bytes whose size must match
// the parameter's; texture paths are stored relative to the preset's folder
// or as "$" + the rest below "bmp/mtl/", and a path that leaves the data root
// is refused. The blend kinds are the 2D sprites' draw-mode pairs.
#pragma once

#include <cstdint>

class CMaterial;

int GetMaterialShaderTypeCount();
// Kinds 0 to 6; any other kind logs and answers 0.
int GetBlendPairFirst(int kind);
int GetBlendPairSecond(int kind);
void CopyMaterialShaderTypeName(int typeIndex, char* buffer, int size);

// Called for each material of the preset with a running index; true stops.
typedef bool (*PresetMaterialCallback)(CMaterial* material, int index, void* user);
// With a callback and an existing preset n: n + 1 (0 when the callback stopped
// the walk); otherwise the number of presets of the type.
int ForEachPresetMaterial(int typeIndex, int preset, PresetMaterialCallback callback, void* user = nullptr);
int CountPresets(int typeIndex);
void GetPresetName(int typeIndex, int preset, char* buffer, int size);
bool SavePreset(int typeIndex, int preset);
bool ReloadPreset(int typeIndex, int preset);
bool ReprepareSharingMaterials(int typeIndex, int preset);
// Every preset of every type ("ResetAllShaderPresets").
void ReprepareAllPresets();

// Makes the preset the selected one (the editor view highlights it).
int GetPresetParamCount(int typeIndex, int preset);
// The selected preset's block and the frame it was selected in.
const void* GetSelectedPreset(uint32_t* frame);
void GetPresetParamInfo(int typeIndex, int preset, int param, char* name, int nameSize, char* kind, int kindSize);
int GetPresetParamChoiceCount(int typeIndex, int preset, int param);
void GetPresetParamChoiceText(int typeIndex, int preset, int param, int value, char* buffer, int size);
// Copies the raw value into a buffer of bufferSize bytes, which must hold the
// parameter's size (a map's path is made relative first). description and
// range (three floats) may be null. False, with a log line, on a mismatch.
bool GetPresetParamValue(int typeIndex, int preset, int param, void* buffer, int bufferSize, float* description,
                         float* range);
// Copies a value of exactly the parameter's size into the parameter of every
// sharing material; the enumeration count, or -1 (logged, nothing changed)
// on a size mismatch or a refused texture path.
int SetPresetParamValue(int typeIndex, int preset, int param, const void* value, int size);
bool MakePresetTexturePath(int typeIndex, int preset, const char* texturePath, char* buffer, int size);
