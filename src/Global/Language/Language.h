// Language texts: every player-visible text, one file per language.
//
// "Language/%s.txt" holds lines of a key, one TAB and the text. Keys are
// known only by their 32-bit FNV-1a hash (two keys of one hash are
// duplicates). Texts carry tokens: the fixed ones ("[[CR]]", "[[EURO]]",
// the face buttons) become one byte each, in place, after a load; keyboard
// tokens ("[[KB:set.action]]") stay and become "[" + bound key + "]" at
// lookup time, never longer than the token. Lookups prefer "<key>_KEY"
// while no pad is used and "<Platform>_<key>" always.
#pragma once

#include <cstddef>

class cAbstractFile;
class cSGvar;
class cIGvar;
class cFGvar;

extern cSGvar SelectedLanguage;
extern cIGvar PCPadConnected;
extern cFGvar TextExtendWidth;

enum {
    LANGUAGE_BUCKETS = 457,
    LANGUAGE_KEY_SIZE = 512,        // composed variant keys
    LANGUAGE_EXPAND_SIZE = 1200,    // one keyboard-token expansion
    LANGUAGE_EXTENSION_SIZE = 1024, // one layout-test extension
    LANGUAGE_CACHE_PAIRS = 20,
    LANGUAGE_CACHE_RING_SIZE = 10240, // expanded texts, reused in turn
};

struct sLanguageEntry {
    const char* text;
    const char* nextKey; // the key of the following entry in file order, null after the last
};

// False when that language is loaded already and force is off.
bool LoadLanguage(const char* name, bool force);
// Builds the table from an open file; false when it cannot be read.
bool LoadLanguageFile(const char* name, cAbstractFile* file);
void ExpandRegisteredTexts();
void ExpandTokensInPlace(char* text);

bool FindLanguageText(const char* key, sLanguageEntry* entry, bool variants);
// Null for an empty or unknown key. Without a pad the text has its keyboard
// tokens expanded (the result stays valid for the next 10240 bytes of
// expansions).
const char* GetLanguageText(const char* key, bool variants);
const char* ExpandLanguageTokens(const char* text);
// Copies source into destination (at most size - 1 characters) replacing its
// keyboard tokens; true when one was replaced.
bool ExpandKeyboardTokens(const char* source, char* destination, size_t size);
void ClearKeyboardTextCache();

const char* GetFirstLanguageKey();
const char* GetNextLanguageKey(const char* key, bool variants);
int CountNumberedTexts(const char* prefix, int first, bool variants);
const char* GetLanguageName();
void ClearLanguage();
// Writes the layout-test extension of text; returns its length.
int MakeTextExtension(char* buffer, size_t size, const char* text);

// The display name of the control bound to set.action on a device ("Kb",
// "Mouse"), slot 0; installed by the input bindings. Returns false (or an
// empty name) when nothing is bound.
typedef bool (*LanguageControlNameFn)(const char* set, const char* action, const char* device, char* name, size_t size);
void SetLanguageControlNameSource(LanguageControlNameFn fn);
