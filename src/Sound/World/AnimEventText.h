// The texts of the animation event commands, read apart from any world so
// that they can be checked (and fuzzed) on their own. Frame-event texts are
// outside data: every reader stays inside its buffers, numbers that do not
// read count as 0, and a text that lacks a separator its format needs is
// refused (false).
#pragma once

#include <cstdint>

enum { ANM_MAX_ALTERNATIVES = 32, ANM_SOUND_TEXT = 512 };

// Copies at most size - 1 characters (size > 0) and terminates.
void AnmCopyText(char* out, int size, const char* text);

// "a|b|c": the number of alternatives (at most 32: the last one keeps the rest).
int AnmCountAlternatives(const char* names);
// Index trunc(r * (n - 0.0001)) for r in 0..1, kept inside 0..n-1.
int AnmAlternativeIndex(int count, float r);
// Alternative i copied into out (cut to size).
void AnmAlternativeAt(const char* names, int index, char* out, int size);

// "names:volume[:pitch[:attenIni[:attenEnd[:variance]]]]".
struct sAnmSound3D {
    char names[ANM_SOUND_TEXT];
    float volume = 0.0f, pitch = 0.0f, attenIni = 0.0f, attenEnd = 0.0f, variance = 0.0f;
    bool hasPitch = false, hasAttenIni = false, hasAttenEnd = false, hasVariance = false;
};
bool AnmParseSound3D(const char* text, sAnmSound3D* out);

// "names:volume[:pitch[:pan[:filter[:reverb[:variance]]]]]" with the absent values' defaults.
struct sAnmSound2D {
    char names[ANM_SOUND_TEXT];
    float volume = 0.0f, pitch = 0.0f, pan = 0.0f, filterShare = 1.0f, reverb = 1.0f, variance = 0.0f;
};
bool AnmParseSound2D(const char* text, sAnmSound2D* out);

// "foot:volume;count[!mode]".
enum eAnmStepMode { ANM_STEP_FLOOR, ANM_STEP_WALL, ANM_STEP_FLOOR_NOFX };
struct sAnmStep {
    int foot = 0, count = 1;
    bool hasVolume = false;
    float volume = 0.0f;
    eAnmStepMode mode = ANM_STEP_FLOOR;
};
bool AnmParseStep(const char* text, sAnmStep* out);

// "item:volume[:pitch]".
struct sAnmLoopItem {
    int item = 0;
    float volume = 0.0f, pitch = 0.0f;
};
bool AnmParseLoopItem(const char* text, sAnmLoopItem* out);

// "name=value": the name and the value text, each cut to its buffer; false without "=".
bool AnmSplitAssignment(const char* text, char* name, int nameSize, char* value, int valueSize);

// Reads a number the way the commands do: what does not read is 0.
float AnmNumber(const char* text);
int AnmInteger(const char* text);
