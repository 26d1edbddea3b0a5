// Language table, token expansion and lookups. The loaded file stays in one
// buffer and keys and texts are cut in place, so entries point into it (or
// into the extended buffer while texts are lengthened for layout tests).
// Every write into those buffers and into the expansion buffers is checked
// against the buffer's end.
#include "Global/Language/Language.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Gvar/Gvar.h"
#include "Global/HashTable2.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

// LoadLanguage stores the requested name here, and the default doubles as the second file it
// tries.
cSGvar SelectedLanguage("SelectedLanguage", "English", 0x06, "Actual language.\n");
cIGvar PCPadConnected("PCPadConnected", 0, 0, "True if the PC_Pad is plugged and in use.\n");
// Read while a file is being loaded, so a change shows only after the next load.
cFGvar TextExtendWidth("TextExtendWidth", 0.0f, 0x02, "Percent of characters to extend all language texts.\n");
// A fraction of each text's length that the text buffer grows by.
GvarRange TextExtendWidthRange(TextExtendWidth, 0.0f, 16.0f);

namespace {

// Words of a table entry.
enum { WORD_TEXT = 0, WORD_NEXT_KEY = 1, WORD_TOKEN_LINK = 2 };

// Owns table, buffer, extended and name. tokenList points to an entry of the table, and firstKey
// into one of the two text buffers, so all of them are dropped together in ClearLanguage.
struct LanguageState {
    CHashTable2* table = nullptr;
    char* buffer = nullptr;
    char* extended = nullptr;
    char* name = nullptr;
    CHashTable2::Entry* tokenList = nullptr; // newest first
    const char* firstKey = nullptr;
};
LanguageState g_lang;

// source[i] and result[i] form a pair: a text's address and its expansion inside ring. plain holds
// addresses of texts found to have no keyboard token. Both lists are filled round-robin through
// their own index, so the oldest slot is overwritten first.
struct KeyboardCache {
    const char* source[LANGUAGE_CACHE_PAIRS] = {};
    const char* result[LANGUAGE_CACHE_PAIRS] = {};
    const char* plain[LANGUAGE_CACHE_PAIRS] = {};
    int pairIndex = 0;
    int plainIndex = 0;
    size_t writeOffset = 0;
    char ring[LANGUAGE_CACHE_RING_SIZE];
};
KeyboardCache g_cache;

LanguageControlNameFn g_controlName = nullptr;

// Names from both pad layouts share a byte: [[A]] and [[CROSS]] both become 0x16. Each token is
// longer than its single byte, which ExpandTokensInPlace relies on.
const struct {
    const char* token;
    char byte;
} kFixedTokens[] = {
    {"[[CR]]", '\n'}, {"[[EURO]]", char(0x80)}, {"[[A]]", 0x16},      {"[[B]]", 0x17},      {"[[X]]", 0x18},
    {"[[Y]]", 0x19},  {"[[CROSS]]", 0x16},      {"[[CIRCLE]]", 0x17}, {"[[SQUARE]]", 0x18}, {"[[TRIANGLE]]", 0x19},
};

const char* PlatformPrefix() {
    cGvar* var = FindGvar("Platform");
    // The cast below is valid only for a string variable, hence the type check; otherwise the
    // prefix is "PC".
    if (var && var->GetType() == GVAR_TYPE_STRING)
        return static_cast<cSGvar*>(var)->GetValue();
    return "PC";
}

char* CopyName(const char* name) {
    size_t n = strlen(name) + 1;
    char* copy = static_cast<char*>(MemAlloc(n, "Global/Language", __LINE__, MEMORY_TYPE_Unknown));
    if (copy)
        memcpy(copy, name, n);
    return copy;
}

// words is written only on success. An empty key is never looked up.
bool LookupKey(const char* key, uintptr_t words[3]) {
    if (!g_lang.table || !key || !*key)
        return false;
    return g_lang.table->Lookup(HashString32(key, false), words);
}

// Appends text to the extended buffer, cut at its end.
char* PutExtended(char** out, char* end, const char* text) {
    char* start = *out;
    if (start >= end)
        return nullptr;
    size_t room = size_t(end - start);
    size_t n = strlen(text);
    // One byte is kept for the terminator: with 10 bytes of room, a text of 10 characters is cut
    // to 9. *out is left on the terminator, so the caller decides whether to step past it or to
    // append over it.
    if (n >= room) {
        DebugPrintf("WARNING : language text cut to fit the extended buffer\n");
        n = room - 1;
    }
    memcpy(start, text, n);
    start[n] = '\0';
    *out = start + n;
    return start;
}

// Drops cached expansions that share bytes with ring[from, to), which is about to be overwritten.
// A result at 90 with 15 characters fills 90 to 105, so a write to 100-119 removes it: 90 < 120
// and 106 > 100.
void ForgetCachedSpan(size_t from, size_t to) {
    for (int i = 0; i < LANGUAGE_CACHE_PAIRS; ++i) {
        const char* r = g_cache.result[i];
        if (!r)
            continue;
        size_t at = size_t(r - g_cache.ring);
        if (at < to && at + strlen(r) + 1 > from) {
            g_cache.source[i] = nullptr;
            g_cache.result[i] = nullptr;
        }
    }
}

// Asks for the keyboard binding first and the mouse binding second. A failed call or an empty name
// counts as no binding, and without a source or a binding the name is "--".
void ControlName(const char* set, const char* action, char* name, size_t size) {
    name[0] = '\0';
    if (g_controlName && (!g_controlName(set, action, "Kb", name, size) || !name[0])) {
        name[0] = '\0';
        if (!g_controlName(set, action, "Mouse", name, size))
            name[0] = '\0';
    }
    if (!name[0])
        StrCopyN(name, "--", size);
}

} // namespace

void SetLanguageControlNameSource(LanguageControlNameFn fn) {
    g_controlName = fn;
    // Cached expansions contain names from the previous source. The plain list can stay, as those
    // texts hold no keyboard token.
    ClearKeyboardTextCache();
}

void ClearLanguage() {
    delete g_lang.table;
    MemFree(g_lang.buffer);
    MemFree(g_lang.extended);
    MemFree(g_lang.name);
    // Resets each pointer, including tokenList and firstKey, whose targets have just been freed.
    g_lang = LanguageState();
    ClearKeyboardTextCache();
    // The old texts are gone; a new one may sit at a remembered address.
    for (int i = 0; i < LANGUAGE_CACHE_PAIRS; ++i)
        g_cache.plain[i] = nullptr;
}

// Builds filler in proportion to the text. With a width of 0.5, a text of 20 characters gets 10 of
// filler: a space at every fifth place, stars between them and '$' last, " **** ***$". If the
// buffer cuts the filler short, the '$' is missing, which shows the cut.
int MakeTextExtension(char* buffer, size_t size, const char* text) {
    if (!buffer || size == 0)
        return 0;
    double width = TextExtendWidth.GetValue();
    long n = width > 0 ? long(width * double(StrLenSafe(text))) : 0;
    if (n < 0)
        n = 0;
    long written = size_t(n) > size - 1 ? long(size - 1) : n;
    for (long i = 0; i < written; ++i)
        buffer[i] = (i == n - 1) ? '$' : (i % 5 == 0 ? ' ' : '*');
    buffer[written] = '\0';
    return int(written);
}

// False means only that this language is already loaded; true is returned even when no file could
// be opened, and then the table is empty. The name compared is that of the file last loaded, which
// may be a fallback.
bool LoadLanguage(const char* name, bool force) {
    if (!force && g_lang.name && name && strcmp(g_lang.name, name) == 0)
        return false;
    if (name)
        SelectedLanguage.SetValue(name);
    // A local copy is used because LoadLanguageFile frees the old g_lang.name before it copies the
    // name it is given.
    char wanted[LANGUAGE_KEY_SIZE];
    StrCopyN(wanted, SelectedLanguage.GetValue(), sizeof(wanted));
    char path[LANGUAGE_KEY_SIZE];
    cFilePack file;
    const char* tries[] = {wanted, SelectedLanguage.GetDefault(), "Strings"};
    const char* chosen = tries[2];
    // Takes the first file that exists: the selected language, then the default one, then
    // "Strings". If none exists, "Strings" is still tried so that the warning names a path.
    for (const char* t : tries) {
        FormatString(path, sizeof(path), "Language/%s.txt", t);
        if (file.Exist(path)) {
            chosen = t;
            break;
        }
    }
    FormatString(path, sizeof(path), "Language/%s.txt", chosen);
    if (file.Open(path, FILE_MODE_READ) != 1) {
        DebugPrintf("WARNING : '%s' not found!\n", path);
        ClearLanguage();
        return true;
    }
    LoadLanguageFile(chosen, &file);
    file.Close();
    return true;
}

// The old language is gone even when this returns false. False means no file or no memory for the
// text; a file without usable lines still gives true.
bool LoadLanguageFile(const char* name, cAbstractFile* file) {
    ClearLanguage();
    if (!file)
        return false;
    g_lang.table = new CHashTable2(LANGUAGE_BUCKETS);
    g_lang.name = CopyName(name ? name : "");

    int size = file->GetSize();
    if (size < 0)
        size = 0;
    // The extra byte holds the terminator, so a last line without a line break still ends as a
    // string.
    g_lang.buffer = static_cast<char*>(MemAlloc(size_t(size) + 1, "Global/Language", __LINE__, MEMORY_TYPE_Unknown));
    if (!g_lang.buffer)
        return false;
    int got = size > 0 ? file->Read(g_lang.buffer, size) : 0;
    if (got < 0)
        got = 0;
    g_lang.buffer[got] = '\0';
    char* end = g_lang.buffer + got;

    char* extOut = nullptr;
    char* extEnd = nullptr;
    float width = TextExtendWidth.GetValue();
    if (width > 0) {
        size_t returns = 0;
        for (const char* p = g_lang.buffer; p < end; ++p)
            returns += *p == '\r';
        // Room for the file's characters plus their filler. For 1000 bytes with 20 carriage
        // returns and a width of 0.5 that is 20 + 1500 + 2 = 1522.
        size_t extSize = returns + size_t((double(width) + 1.0) * double(got)) + 2;
        g_lang.extended = static_cast<char*>(MemAlloc(extSize, "Global/Language", __LINE__, MEMORY_TYPE_Unknown));
        if (g_lang.extended) {
            g_lang.extended[0] = '\0';
            extOut = g_lang.extended;
            extEnd = g_lang.extended + extSize;
        }
    }

    bool headerLogged = false;
    auto header = [&]() {
        if (!headerLogged)
            DebugPrintf("ERROR in language (%s):\n", g_lang.name ? g_lang.name : "");
        headerLogged = true;
    };
    uintptr_t* previousNext = nullptr; // the next-key word of the last inserted entry

    char* p = g_lang.buffer;
    while (p < end) {
        char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        // CR, LF and CR LF each end a line. Zeroing them terminates the text that is cut in place.
        char* next = lineEnd;
        if (next < end && *next == '\r')
            *next++ = '\0';
        if (next < end && *next == '\n')
            *next++ = '\0';
        // The search stops at the line end, so a line without a TAB cannot borrow one from the
        // next line. Later TABs remain part of the text.
        char* tab = static_cast<char*>(memchr(p, '\t', size_t(lineEnd - p)));
        if (!tab) { // not an entry
            p = next;
            continue;
        }
        *tab = '\0';
        const char* key = p;
        const char* text = tab + 1;
        p = next;
        if (!*key)
            continue;
        if (extOut) {
            char extension[LANGUAGE_EXTENSION_SIZE];
            MakeTextExtension(extension, sizeof(extension), text);
            const char* storedKey = PutExtended(&extOut, extEnd, key);
            if (!storedKey)
                break;
            // Steps past the key's terminator, so the text starts as a string of its own.
            ++extOut;
            char* storedText = PutExtended(&extOut, extEnd, text);
            if (!storedText)
                break;
            // extOut still stands on the text's terminator. The filler is written over it, making
            // text and filler one string, and only then is the new terminator skipped.
            char* afterText = extOut;
            if (PutExtended(&extOut, extEnd, extension))
                ++extOut;
            else
                extOut = afterText + 1;
            key = storedKey;
            text = storedText;
        }

        // Entries are found by this hash alone, so the first line of a key wins and a later key
        // with an equal hash is reported and dropped.
        uint32_t hash = HashString32(key, false);
        uintptr_t words[3];
        // An empty text is reported but still stored, unless the key is already there.
        if (!*text) {
            header();
            DebugPrintf("\tString empty at key '%s' ", key);
            if (g_lang.table->Lookup(hash, words)) {
                DebugPrintf(" and is duplicated!\n");
                continue;
            }
            DebugPrintf("!\n");
        } else if (g_lang.table->Lookup(hash, words)) {
            header();
            DebugPrintf("\tCan't be included '%s':'%s' \n", key, text);
            continue;
        }
        words[WORD_TEXT] = reinterpret_cast<uintptr_t>(text);
        words[WORD_NEXT_KEY] = 0;
        words[WORD_TOKEN_LINK] = reinterpret_cast<uintptr_t>(g_lang.tokenList);
        // Insert does not check for duplicates; both branches above have already done so.
        CHashTable2::Entry* entry = g_lang.table->Insert(hash, g_lang.table->Hash(hash), words);
        if (!entry)
            continue;
        g_lang.tokenList = entry;
        // Links the keys in file order. For lines A, B, C firstKey is A, the entry of A names B,
        // that of B names C, and C keeps 0. Rejected lines never enter the chain.
        if (previousNext)
            *previousNext = reinterpret_cast<uintptr_t>(key);
        else
            g_lang.firstKey = key;
        previousNext = &entry->words[WORD_NEXT_KEY];
    }
    if (!g_lang.firstKey)
        DebugPrintf("WARNING : language '%s' has no texts: no line holds a key, a TAB and a text\n",
                    g_lang.name ? g_lang.name : "");
    return true;
}

// Reading never falls behind writing, because a token of five or more characters shrinks to one
// byte: "Press [[A]]" goes from 11 characters to 7. An unknown "[[" is copied unchanged, which
// leaves [[KB:...]] for ExpandKeyboardTokens.
void ExpandTokensInPlace(char* text) {
    if (!text)
        return;
    char* r = text;
    char* w = text;
    for (;;) {
        if (r[0] == '[' && r[1] == '[') {
            bool matched = false;
            for (const auto& t : kFixedTokens) {
                size_t n = strlen(t.token);
                if (strncmp(r, t.token, n) == 0) {
                    *w++ = t.byte;
                    r += n;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        char c = *r++;
        *w++ = c;
        if (!c)
            break;
    }
}

void ExpandRegisteredTexts() {
    for (CHashTable2::Entry* e = g_lang.tokenList; e;
         e = reinterpret_cast<CHashTable2::Entry*>(e->words[WORD_TOKEN_LINK]))
        ExpandTokensInPlace(reinterpret_cast<char*>(e->words[WORD_TEXT]));
    // The texts changed at the same addresses, and the cache recognises them by address only.
    ClearKeyboardTextCache();
}

// With variants, the key "Jump" is tried as "Jump_KEY" when no pad is connected, then with the
// platform prefix, such as "PC_Jump", and last as it stands. entry is filled only on success.
bool FindLanguageText(const char* key, sLanguageEntry* entry, bool variants) {
    if (!key || !*key)
        return false;
    uintptr_t words[3];
    bool found = false;
    if (variants) {
        char composed[LANGUAGE_KEY_SIZE];
        if (PCPadConnected.GetValue() == 0) {
            FormatString(composed, sizeof(composed), "%s_KEY", key);
            found = LookupKey(composed, words);
        }
        if (!found) {
            FormatString(composed, sizeof(composed), "%s_%s", PlatformPrefix(), key);
            found = LookupKey(composed, words);
        }
    }
    if (!found)
        found = LookupKey(key, words);
    if (found && entry) {
        entry->text = reinterpret_cast<const char*>(words[WORD_TEXT]);
        entry->nextKey = reinterpret_cast<const char*>(words[WORD_NEXT_KEY]);
    }
    return found;
}

const char* GetLanguageText(const char* key, bool variants) {
    sLanguageEntry entry;
    if (!FindLanguageText(key, &entry, variants))
        return nullptr;
    // With a pad connected the stored text is returned with its keyboard tokens intact. Otherwise
    // the result may lie in the cache ring, where later expansions can overwrite it, so callers
    // that keep it need a copy.
    if (entry.text && PCPadConnected.GetValue() == 0)
        return ExpandLanguageTokens(entry.text);
    return entry.text;
}

// Returns whether a token was replaced; destination holds the text either way. The work is done
// inside destination, which is possible because no replacement is longer than its token.
bool ExpandKeyboardTokens(const char* source, char* destination, size_t size) {
    if (!destination || size == 0)
        return false;
    size_t length = StrLenSafe(source);
    if (length >= size)
        DebugPrintf("WARNING : language text of %d characters cut to %d\n", int(length), int(size - 1));
    StrCopyN(destination, source ? source : "", size);

    bool replaced = false;
    char* r = destination;
    char* w = destination;
    while (*r) {
        if (strncmp(r, "[[KB:", 5) != 0) {
            *w++ = *r++;
            continue;
        }
        // A token may also lack its end because the copy above was cut. The bracket is then copied
        // as plain text and the scan goes on.
        char* close = strstr(r + 5, "]]");
        if (!close) {
            DebugPrintf("ERROR Languaje String : '%s'\n", source ? source : "");
            *w++ = *r++;
            continue;
        }
        // The set is optional: "[[KB:Menu.Back]]" asks for Back in Menu, "[[KB:Jump]]" for Jump in
        // Walk.
        char set[LANGUAGE_KEY_SIZE] = "Walk";
        char action[LANGUAGE_KEY_SIZE];
        char* dot = static_cast<char*>(memchr(r + 5, '.', size_t(close - (r + 5))));
        if (dot) {
            size_t n = size_t(dot - (r + 5));
            StrCopyN(set, r + 5, n + 1 < sizeof(set) ? n + 1 : sizeof(set));
            n = size_t(close - dot - 1);
            StrCopyN(action, dot + 1, n + 1 < sizeof(action) ? n + 1 : sizeof(action));
        } else {
            size_t n = size_t(close - (r + 5));
            StrCopyN(action, r + 5, n + 1 < sizeof(action) ? n + 1 : sizeof(action));
        }
        char name[LANGUAGE_KEY_SIZE];
        ControlName(set, action, name, sizeof(name));
        // "[" + name + "]" never passes the token it replaces.
        size_t limit = size_t(close - r); // the token without its closing "]]"
        size_t n = strlen(name);
        // In "[[KB:Walk.Jump]]" limit is 14, so a name of up to 14 characters plus two brackets
        // fits the token's 16. A longer name would overwrite text not yet read.
        if (n > limit)
            n = limit;
        char* after = close + 2;
        *w++ = '[';
        memmove(w, name, n);
        w += n;
        *w++ = ']';
        r = after;
        replaced = true;
    }
    *w = '\0';
    return replaced;
}

void ClearKeyboardTextCache() {
    for (int i = 0; i < LANGUAGE_CACHE_PAIRS; ++i) {
        g_cache.source[i] = nullptr;
        g_cache.result[i] = nullptr;
    }
}

// Looks texts up by address, not by content, so a text changed in place needs
// ClearKeyboardTextCache first.
const char* ExpandLanguageTokens(const char* text) {
    if (!text)
        return nullptr;
    for (int i = 0; i < LANGUAGE_CACHE_PAIRS; ++i) {
        if (g_cache.source[i] == text && g_cache.result[i])
            return g_cache.result[i];
        if (g_cache.plain[i] == text)
            return text;
    }
    char work[LANGUAGE_EXPAND_SIZE];
    if (!ExpandKeyboardTokens(text, work, sizeof(work))) {
        g_cache.plain[g_cache.plainIndex] = text;
        g_cache.plainIndex = (g_cache.plainIndex + 1) % LANGUAGE_CACHE_PAIRS;
        return text;
    }
    size_t n = strlen(work) + 1;
    size_t at = g_cache.writeOffset;
    // An expansion is never split across the ring's end. After the wrap its length is not compared
    // again, so the ring must hold at least LANGUAGE_EXPAND_SIZE bytes.
    if (at + n > sizeof(g_cache.ring))
        at = 0;
    // Must run before the copy, since it measures the old results with strlen.
    ForgetCachedSpan(at, at + n);
    char* copy = g_cache.ring + at;
    memcpy(copy, work, n);
    int slot = g_cache.pairIndex;
    g_cache.source[slot] = text;
    g_cache.result[slot] = copy;
    g_cache.pairIndex = (slot + 1) % LANGUAGE_CACHE_PAIRS;
    g_cache.writeOffset = at + n;
    return copy;
}

const char* GetFirstLanguageKey() {
    return g_lang.firstKey;
}

// Null both for the last key and for one that is not found.
const char* GetNextLanguageKey(const char* key, bool variants) {
    sLanguageEntry entry;
    if (!FindLanguageText(key, &entry, variants))
        return nullptr;
    return entry.nextKey;
}

// Returns the last number of the unbroken run, not a count: with texts 0, 1 and 2 and first 0 the
// result is 2. A gap ends the run, and first - 1 means there is none.
int CountNumberedTexts(const char* prefix, int first, bool variants) {
    char key[LANGUAGE_KEY_SIZE];
    int last = first - 1;
    for (int n = first; n < first + 100000; ++n) {
        FormatString(key, sizeof(key), "%s%d", prefix ? prefix : "", n);
        sLanguageEntry entry;
        if (!FindLanguageText(key, &entry, variants) || !entry.text)
            break;
        last = n;
    }
    return last;
}

// Null while nothing is loaded; the pointer is valid until the language is cleared or replaced.
const char* GetLanguageName() {
    return g_lang.name;
}
