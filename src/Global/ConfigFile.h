// Configuration files: the text form of the configuration variables.
//
// Both files hold the same text between "## Begin" and "## End", one
// "name = value ### description" line per variable; everything from '#' on
// is a comment. "Duskmire.cfg" (variables flagged GV_PRG_CFG) lives only in
// the cloud store, enciphered; "Duskmire.localcfg" (GV_LOCAL) lives in the
// user's configuration folder, written enciphered behind one tag byte and
// read as plain text when that byte carries no tag or the contents do not
// decipher, so a hand-edited file is never lost.
#pragma once

#include <cstddef>

class cGvar;
class cBGvar;

extern cBGvar FirstTimeConfig;

enum {
    CONFIG_TEXT_SIZE = 0x100000, // one file's text must fit
    CONFIG_LINE_SIZE = 512,
};

// Builds (and creates) the local configuration folder; returns the path of
// "Duskmire.localcfg" (empty when no user folder can be found).
const char* ConfigFolderPaths();
// The local settings file's name in the configuration folder.
const char* LocalConfigFileName();

// Writes the text for the variables whose flags share a bit with mask into
// [buffer, end); returns the end of the text (NUL-terminated), or null (and
// a log line) when the text does not fit.
char* WriteGvarText(char* buffer, char* end, int mask);

// Saves both files; false when either could not be written.
bool SaveConfig();
// Loads both files; with same it only compares (*same tells whether every
// stored value equals the current one).
void LoadConfig(bool* same);
bool CompareConfig();

void ParseConfigText(const char* text, size_t length, bool* same);
// Cuts the line at its first '#', splits it at its first '=' and trims both
// parts in place; the name is the line itself. False when no '=' is left.
bool SplitConfigLine(char* line, char** value);
// cursor: the text comes from a file (only file variables are set); a text
// block may move it past the lines it reads.
void SetGvarFromText(const char* section, const char** cursor, const char* name, const char* value, bool alsoDefault);
bool GvarMatchesText(const char* name, const char* value);
void SetEmbeddedGvars();

// The text forms that belong to other variable kinds are installed by their
// owners: the text block of the input bindings (type 5) writes its own lines
// and reads from the cursor; the per-index float (type 10) gives access to
// its values.
struct GvarTextBlockForm {
    // Appends the variable's lines to [*out, end); false when they do not fit.
    bool (*write)(cGvar* var, char** out, char* end);
    // Reads the variable's lines from *cursor (a NUL-terminated text) and
    // moves it past them.
    void (*read)(cGvar* var, const char* section, const char** cursor);
};
struct GvarFloatListForm {
    int (*count)(cGvar* var);
    float (*get)(cGvar* var, int index);
    void (*set)(cGvar* var, int index, float value, bool alsoDefault);
};
void SetGvarTextBlockForm(const GvarTextBlockForm* form);
void SetGvarFloatListForm(const GvarFloatListForm* form);
