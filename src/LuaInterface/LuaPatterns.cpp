// string.find, match, gmatch and gsub with Lua 5.1's pattern rules, over a
// matcher that counts its work into the running script step.
//
// The stock matcher backtracks without ever reaching the step hook, so one
// call such as string.find(string.rep("a", 20000), ".-.-.-b") could run for
// days inside a step. Here every match attempt, expansion and balance scan
// is charged to the step (LuaStepCharge), which ends it at the step's
// instruction or time limit with the step's own error; nesting deeper than
// kMaxDepth is "pattern too complex" instead of a C stack overflow.
#include "LuaInterface/LuaAux.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>

namespace {

constexpr int kMaxCaptures = LUA_MAXCAPTURES;
constexpr int kMaxDepth = 200;
// Both markers stand in a capture's len and are negative, so they cannot be mistaken for a real
// length.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
constexpr int kChargeEvery = 1024;
constexpr char kEscape = '%';
const char kSpecials[] = "^$*+?.([%-";

// The state of one library call, kept on the C stack. level counts the captures in use and is
// reset before each start position; work is not, so many short failed attempts add up and are
// charged too.
struct PatternState {
    const char* srcInit;
    const char* srcEnd;
    lua_State* L;
    int level;
    int depth;
    int work;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];
};

inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

// Hands work over in batches of 1024, so the usual cost is one increment. LuaStepCharge may end
// the call with an error, so hold nothing that needs cleanup across a Charge.
inline void Charge(PatternState* ms) {
    if (++ms->work >= kChargeEvery) {
        LuaStepCharge(ms->L, ms->work);
        ms->work = 0;
    }
}

// Turns the digit of a back reference into an index: '1' gives 0. '0' gives -1 and is refused, as
// is a capture still open, for example in "(a%1)".
int CheckCapture(PatternState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

// Searches downwards so that ')' closes the innermost open capture: in "((a)b)" the first ')'
// closes index 1, the second index 0.
int CaptureToClose(PatternState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the byte after one single-character item, where a quantifier may stand: the '+' of "%d+"
// or "[a-z]+". luaL_error does not return, so a cut pattern is not read past its closing zero.
const char* ClassEnd(PatternState* ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        // The body runs before the test for ']', so a ']' directly after '[' or '[^' is an
        // ordinary member: "[]x]" is one set of ']' and 'x'.
        do {
            if (*p == '\0')
                luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// The lower-cased letter picks the class and an upper-case one inverts the result, so '%D' accepts
// what '%d' refuses. The default returns early: an escaped character such as '%.' is compared
// literally, without inversion.
bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// p at '[', ec at the closing ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (MatchClass(c, U(*p)))
                return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // Needs a character after the '-' inside the set: in "[a-]" p + 2 equals ec, so 'a'
            // and '-' are compared as single characters.
            p += 2;
            if (U(*(p - 2)) <= c && c <= U(*p))
                return sig;
        } else if (U(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return true;
    case kEscape: return MatchClass(c, U(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return U(*p) == c;
    }
}

const char* Match(PatternState* ms, const char* s, const char* p);

// p points at the two delimiters. For "%b()" on "(a(b)c)d", open goes 1, 2, 1, 0 and the result
// points at 'd'. The closer is tested first, so with two equal delimiters the second one met ends
// the match.
const char* MatchBalance(PatternState* ms, const char* s, const char* p) {
    if (*p == 0 || *(p + 1) == 0)
        luaL_error(ms->L, "unbalanced pattern");
    if (*s != *p)
        return nullptr;
    const int b = *p, e = *(p + 1);
    int open = 1;
    while (++s < ms->srcEnd) {
        Charge(ms);
        if (*s == e) {
            if (--open == 0)
                return s + 1;
        } else if (*s == b) {
            open++;
        }
    }
    return nullptr;
}

// Takes as many characters as fit, then gives them back one at a time until the rest of the
// pattern matches. For ".*b" on "abab" i climbs to 4 and the rest matches at i = 3. i = 0 is tried
// too; '+' calls this with its one required character already passed.
const char* MaxExpand(PatternState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    while (s + i < ms->srcEnd && SingleMatch(U(*(s + i)), p, ep)) {
        Charge(ms);
        i++;
    }
    for (; i >= 0; i--) {
        if (const char* res = Match(ms, s + i, ep + 1))
            return res;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character when that fails. It needs no
// Charge of its own, because each pass goes through Match and so through MatchHere, which charges.
const char* MinExpand(PatternState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* res = Match(ms, s, ep + 1))
            return res;
        if (s < ms->srcEnd && SingleMatch(U(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* StartCapture(PatternState* ms, const char* s, const char* p, ptrdiff_t what) {
    if (ms->level >= kMaxCaptures)
        luaL_error(ms->L, "too many captures");
    ms->capture[ms->level].init = s;
    ms->capture[ms->level].len = what;
    ms->level++;
    const char* res = Match(ms, s, p);
    // Undone so that a caller that backtracks finds the captures as they were before this '('. On
    // success the level stays, for PushCaptures.
    if (!res)
        ms->level--;
    return res;
}

const char* EndCapture(PatternState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Reopened, because an expansion inside the capture may try a shorter run and reach this ')'
    // again.
    if (!res)
        ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(PatternState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    // For a position capture len is -2, which as size_t exceeds what is left, so a back reference
    // to "()" fails before memcmp is reached.
    const size_t len = size_t(ms->capture[l].len);
    if (size_t(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// Walks plain items in this loop and nests through Match just for captures and quantifiers. Depth
// thus grows with the pattern and not with the subject: ".-.-.-b" needs four levels however long
// the text is.
const char* MatchHere(PatternState* ms, const char* s, const char* p) {
    for (;;) {
        Charge(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                return StartCapture(ms, s, p + 2, kCapPosition);
            return StartCapture(ms, s, p + 1, kCapUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        case '\0':
            return s;
        case '$':
            if (*(p + 1) == '\0')
                return s == ms->srcEnd ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p);
                // srcInit is the start of the whole subject, so the character before find's init
                // still counts. The frontier needs the previous character outside the set and the
                // current one inside: "%f[%w]" on "a bc" fits before 'a' and before 'b'.
                const char previous = s == ms->srcInit ? '\0' : *(s - 1);
                // s may be the end: Lua strings end in a zero byte.
                if (MatchBracketClass(U(previous), p, ep - 1) || !MatchBracketClass(U(*s), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(U(*(p + 1)))) {
                s = MatchCapture(ms, s, U(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* ep = ClassEnd(ms, p);
        // The quantifier below decides what a miss means: '?', '*' and '-' can still succeed on
        // zero characters, '+' and a bare item cannot.
        const bool m = s < ms->srcEnd && SingleMatch(U(*s), p, ep);
        switch (*ep) {
        case '?':
            if (m) {
                if (const char* res = Match(ms, s + 1, ep + 1))
                    return res;
            }
            p = ep + 1;
            continue;
        case '*':
            return MaxExpand(ms, s, p, ep);
        case '+':
            return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return MinExpand(ms, s, p, ep);
        default:
            if (!m)
                return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

const char* Match(PatternState* ms, const char* s, const char* p) {
    if (++ms->depth > kMaxDepth)
        luaL_error(ms->L, "pattern too complex");
    const char* res = MatchHere(ms, s, p);
    --ms->depth;
    return res;
}

void Begin(PatternState* ms, lua_State* L, const char* s, size_t length) {
    ms->L = L;
    ms->srcInit = s;
    ms->srcEnd = s + length;
    ms->level = 0;
    ms->depth = 0;
    ms->work = 0;
}

// Without captures, index 0 stands for the whole match from s to e. That is why '%1' in a
// replacement, or a table given to gsub, works with a pattern that has no parentheses.
void PushOneCapture(PatternState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        if (i == 0)
            lua_pushlstring(ms->L, s, size_t(e - s));
        else
            luaL_error(ms->L, "invalid capture index");
        return;
    }
    // A pattern such as "(a" reaches its end with the capture still open, which is noticed here
    // and not while matching.
    const ptrdiff_t l = ms->capture[i].len;
    if (l == kCapUnfinished)
        luaL_error(ms->L, "unfinished capture");
    if (l == kCapPosition)
        lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    else
        lua_pushlstring(ms->L, ms->capture[i].init, size_t(l));
}

// find passes null for s, as it has pushed the two positions itself: without captures it adds
// nothing, while the other callers get the whole match as one result.
int PushCaptures(PatternState* ms, const char* s, const char* e) {
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        PushOneCapture(ms, i, s, e);
    return levels;
}

// Counts a negative position from the end: -1 in a text of 5 becomes 5, the last character. One
// before the start, such as -9, becomes 0, which FindOrMatch moves to the start.
ptrdiff_t RelativePosition(ptrdiff_t pos, size_t length) {
    if (pos < 0)
        pos += ptrdiff_t(length) + 1;
    return pos >= 0 ? pos : 0;
}

const char* FindPlain(PatternState* ms, const char* s, size_t l1, const char* p, size_t l2) {
    if (l2 == 0)
        return s;
    if (l2 > l1)
        return nullptr;
    // The last place where the whole pattern still fits, which keeps memchr and memcmp inside the
    // text.
    const char* last = s + (l1 - l2);
    for (const char* at = s; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, *p, size_t(last - at) + 1));
        if (!at)
            return nullptr;
        Charge(ms);
        if (std::memcmp(at + 1, p + 1, l2 - 1) == 0)
            return at;
    }
    return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
    size_t l1, l2;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    // From here init is a zero-based offset, held within 0 to l1. A start past the end becomes l1,
    // so find("abc", "", 10) gives 4 and 3.
    ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (size_t(init) > l1)
        init = ptrdiff_t(l1);
    PatternState ms;
    Begin(&ms, L, s, l1);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        if (const char* s2 = FindPlain(&ms, s + init, l1 - size_t(init), p, l2)) {
            lua_pushinteger(L, s2 - s + 1);
            lua_pushinteger(L, ptrdiff_t(s2 - s + l2));
            return 2;
        }
    } else {
        const bool anchor = *p == '^';
        if (anchor)
            p++;
        const char* s1 = s + init;
        // The body also runs with s1 at srcEnd, so a pattern that accepts nothing, such as "x*",
        // can match at the very end. With an anchor it runs once.
        do {
            ms.level = 0;
            if (const char* res = Match(&ms, s1, p)) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);
                    lua_pushinteger(L, res - s);
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int StrFind(lua_State* L) {
    return FindOrMatch(L, true);
}

int StrMatch(lua_State* L) {
    return FindOrMatch(L, false);
}

// Upvalue 3 carries the offset where the next search begins. Nothing strips a leading '^' here, so
// MatchHere compares it as an ordinary character.
int GmatchNext(lua_State* L) {
    size_t ls;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    PatternState ms;
    Begin(&ms, L, s, ls);
    for (const char* src = s + size_t(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd; src++) {
        ms.level = 0;
        if (const char* e = Match(&ms, src, p)) {
            // For "%a*" on "abc" the first match stores 3 and the empty match at the end stores 4;
            // the third call then starts past srcEnd and returns nothing, which ends the loop.
            lua_Integer next = e - s;
            if (e == src)
                next++; // an empty match moves on by one
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    return 0;
}

int StrGmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchNext, 3);
    return 1;
}

// Expands a string replacement: '%0' is the match, '%1' to '%9' a capture, and '%' before another
// character gives that character. gsub("ab", "(a)(b)", "%2%1") gives "ba".
void AddText(PatternState* ms, luaL_Buffer* b, const char* s, const char* e) {
    size_t l;
    const char* text = lua_tolstring(ms->L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        Charge(ms);
        if (text[i] != kEscape) {
            luaL_addchar(b, text[i]);
            continue;
        }
        i++; // past the end this is the string's closing zero, as Lua 5.1 reads it
        if (!std::isdigit(U(text[i]))) {
            luaL_addchar(b, text[i]);
        } else if (text[i] == '0') {
            luaL_addlstring(b, s, size_t(e - s));
        } else {
            PushOneCapture(ms, text[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

void AddValue(PatternState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddText(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    // nil or false from the function or table keeps the matched text. A number passes lua_isstring
    // and is added as text.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, size_t(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int StrGsub(lua_State* L) {
    size_t srcl;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    // There can be at most one match at each character and one at the end, so srcl + 1 means no
    // limit: gsub("abc", "", "-") makes 4 replacements and gives "-a-b-c-".
    const int maxN = luaL_optint(L, 4, int(srcl > 0x7ffffffe ? 0x7fffffff : srcl + 1));
    const bool anchor = *p == '^';
    if (anchor)
        p++;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    PatternState ms;
    Begin(&ms, L, src, srcl);
    int n = 0;
    while (n < maxN) {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e) {
            n++;
            AddValue(&ms, &b, src, e);
        }
        // A match of some length moves src past it; an empty match or a miss copies one character.
        // Each pass therefore advances or ends the loop.
        if (e && e > src)
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    luaL_addlstring(&b, src, size_t(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

} // namespace

// Must run after the standard string library is opened: without its table nothing is replaced.
// Calls such as s:find() change too, since the string metatable of Lua 5.1 looks methods up in
// this table.
void LuaOpenCountedPatterns(lua_State* state) {
    static const luaL_Reg kFunctions[] = {
        {"find", StrFind}, {"match", StrMatch}, {"gmatch", StrGmatch}, {"gsub", StrGsub}, {"gfind", StrGmatch},
    };
    lua_getglobal(state, LUA_STRLIBNAME);
    if (lua_istable(state, -1)) {
        for (const luaL_Reg& f : kFunctions) {
            lua_getfield(state, -1, f.name);
            const bool present = !lua_isnil(state, -1);
            lua_pop(state, 1);
            if (present) {
                lua_pushcfunction(state, f.func);
                lua_setfield(state, -2, f.name);
            }
        }
    }
    lua_pop(state, 1);
}
