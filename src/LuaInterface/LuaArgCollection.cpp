// Script arguments packed into one argument collection record.
//
// Objects travel as their 32-bit script object id, so the record keeps its
// byte layout on 64-bit builds. A call whose values do not fit the record's
// 16 letters or 512 bytes is refused with a script error before anything is
// written past it.
#include "Global/Script/BaseScriptType.h"

#include "Global/ByteOrder.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cstring>

namespace {

// One record is shared by all calls. A returned pointer therefore shows the new contents after the
// next ReadArgCollection, and a caller must use or copy it before then.
sArgCollection g_collection;

// Adds a value whole or not at all: both limits are tested before either copy, so a refusal leaves
// the record as it was. The extra byte copied with the letters keeps them terminated for the next
// strlen.
bool Put(sArgCollection& c, const char* letters, const void* bytes, int count) {
    const int n = int(std::strlen(letters));
    const int used = int(std::strlen(c.letters));
    if (used + n > sArgCollection::MAX_LETTERS || c.size + count > sArgCollection::MAX_DATA)
        return false;
    std::memcpy(c.letters + used, letters, size_t(n) + 1);
    std::memcpy(c.data + c.size, bytes, size_t(count));
    c.size += count;
    return true;
}

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

sArgCollection* ReadArgCollection(lua_State* state, int firstIndex, bool* containsObject) {
    if (containsObject)
        *containsObject = false;
    sArgCollection& c = g_collection;
    c.letters[0] = 0;
    c.size = 0;
    // An argument here would be the sixteenth, so at most 15 are taken. This case is only logged
    // and returns null, unlike the script error below.
    if (lua_type(state, firstIndex + 15) != LUA_TNONE) {
        DebugPrintf("Too many parameters in lua collection");
        return nullptr;
    }
    bool fits = true;
    // The end is LUA_TNONE, not nil, so a nil between other arguments is kept and travels as
    // object id 0.
    for (int i = firstIndex; fits && lua_type(state, i) != LUA_TNONE; ++i) {
        unsigned char word[12];
        switch (lua_type(state, i)) {
        case LUA_TNIL:
            StoreLE32(word, 0);
            fits = Put(c, "o", word, 4);
            break;
        case LUA_TBOOLEAN:
            StoreLE32(word, uint32_t(lua_toboolean(state, i) ? 1 : 0));
            fits = Put(c, "i", word, 4);
            break;
        case LUA_TNUMBER:
            // Numbers are narrowed to float, so large integers lose precision: 16777217 arrives as
            // 16777216.
            StoreLE32(word, FloatBits(float(lua_tonumber(state, i))));
            fits = Put(c, "f", word, 4);
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(state, i, &length);
            // Guards the local buffer before the memcpy. Put then counts the length word too, so
            // "abc" takes 7 bytes, without a terminator.
            if (length > sArgCollection::MAX_DATA) {
                fits = false;
                break;
            }
            unsigned char bytes[4 + sArgCollection::MAX_DATA];
            StoreLE32(bytes, uint32_t(length));
            std::memcpy(bytes + 4, text, length);
            fits = Put(c, "s", bytes, int(4 + length));
            break;
        }
        case LUA_TUSERDATA:
            if (const float* v = LuaToVector(state, i)) {
                StoreLE32(word, FloatBits(v[0]));
                StoreLE32(word + 4, FloatBits(v[1]));
                StoreLE32(word + 8, FloatBits(v[2]));
                // A vector uses three of the 16 letters, so six vectors are refused although they
                // are only six arguments.
                fits = Put(c, "fff", word, 12);
            } else if (cWeakRef* node = static_cast<cWeakRef*>(LuaTestUserdata(state, i, LUA_BASETYPE))) {
                if (cBaseScriptType* object = node->Get()) {
                    StoreLE32(word, object->GetScriptObjectId());
                    fits = Put(c, "o", word, 4);
                    if (containsObject)
                        *containsObject = true;
                }
            } else {
                DebugPrintf("Invalid User Object");
            }
            break;
        default:
            DebugPrintf("Invalid params in lua collection (%d)", lua_type(state, i));
            break;
        }
    }
    if (!fits) {
        // The record is emptied first because luaL_error jumps out and does not come back.
        c.letters[0] = 0;
        c.size = 0;
        luaL_error(state, "Too many parameters in lua collection");
        return nullptr;
    }
    return &c;
}
