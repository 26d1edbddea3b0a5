// Argument collections: the packed form in which script arguments reach
// reflected methods. Values are little-endian 32-bit words; an object is
// stored as its 32-bit object id so the record keeps its size on 64 bits.
#include "Global/Script/ScriptHooks.h"

#include "Global/ByteOrder.h"
#include "Global/Script/BaseScriptType.h"

#include <cstring>

// Carries script values across the reflection seam in both directions: results go out to the
// installed hook as a variadic list, while arguments travel in a packed record that the writer
// fills and the reader walks. Both sides share one layout, a letter string beside the packed
// bytes, so each value read moves a letter position and a byte offset. Reads must follow the order
// of the writes. A refused read leaves both positions as they were, so the caller may try another
// letter.
int ScriptPushResults(lua_State* state, const char* letters, ...) {
    if (!ScriptHooks().pushResults || !letters)
        return 0;
    va_list values;
    va_start(values, letters);
    int n = ScriptHooks().pushResults(state, letters, values);
    va_end(values);
    return n;
}

// ---------------------------------------------------------------------------
// cScriptArgs

bool cScriptArgs::Match(const char* letters) const {
    // Compares the whole letter string, not the letters still unread, so the answer is the same
    // before and after reads.
    return m_args && letters && std::strcmp(m_args->letters, letters) == 0;
}

bool cScriptArgs::Take(char letter, int bytes) {
    if (!m_args || m_letter >= sArgCollection::MAX_LETTERS || m_args->letters[m_letter] != letter)
        return false;
    int used = m_args->size;
    // The size is range-checked first, because the loads trust it. With size 10 and offset 8, a
    // 4-byte value is refused since only 2 bytes remain.
    if (used < 0 || used > sArgCollection::MAX_DATA || bytes > used - m_offset)
        return false;
    // Only the letter advances here; the reader moves the offset itself, after loading from it.
    ++m_letter;
    return true;
}

bool cScriptArgs::ReadInt(int* value) {
    if (!Take('i', 4))
        return false;
    *value = static_cast<int>(LoadLE32(m_args->data + m_offset));
    m_offset += 4;
    return true;
}

bool cScriptArgs::ReadFloat(float* value) {
    if (!Take('f', 4))
        return false;
    *value = LoadLEFloat(m_args->data + m_offset);
    m_offset += 4;
    return true;
}

bool cScriptArgs::ReadObject(cBaseScriptType** value) {
    if (!Take('o', 4))
        return false;
    *value = cBaseScriptType::FindScriptObject(LoadLE32(m_args->data + m_offset));
    m_offset += 4;
    return true;
}

bool cScriptArgs::ReadString(char* buffer, int size) {
    if (!buffer || size < 1 || !Take('s', 4))
        return false;
    uint32_t length = LoadLE32(m_args->data + m_offset);
    if (length > uint32_t(m_args->size - m_offset - 4)) {
        --m_letter; // damaged record: the text runs past the data
        return false;
    }
    uint32_t n = length < uint32_t(size - 1) ? length : uint32_t(size - 1);
    std::memcpy(buffer, m_args->data + m_offset + 4, n);
    buffer[n] = 0;
    // The offset skips the full text even when the copy was cut. With size 4, "hello" yields "hel"
    // and the offset still moves by 9, so the next value is read from its own start.
    m_offset += 4 + int(length);
    return true;
}

// ---------------------------------------------------------------------------
// cScriptArgsWriter

cScriptArgsWriter::cScriptArgsWriter(sArgCollection* args) : m_args(args) {
    std::memset(args->letters, 0, sizeof(args->letters));
    args->size = 0;
}

bool cScriptArgsWriter::Put(char letter, const void* bytes, int count) {
    size_t n = std::strlen(m_args->letters);
    if (n >= sArgCollection::MAX_LETTERS || count > sArgCollection::MAX_DATA - m_args->size)
        return false;
    std::memcpy(m_args->data + m_args->size, bytes, size_t(count));
    m_args->size += count;
    m_args->letters[n] = letter;
    m_args->letters[n + 1] = 0;
    return true;
}

bool cScriptArgsWriter::WriteInt(int value) {
    unsigned char b[4];
    StoreLE32(b, uint32_t(value));
    return Put('i', b, 4);
}

bool cScriptArgsWriter::WriteFloat(float value) {
    unsigned char b[4];
    StoreLEFloat(b, value);
    return Put('f', b, 4);
}

bool cScriptArgsWriter::WriteObject(cBaseScriptType* object) {
    unsigned char b[4];
    StoreLE32(b, object ? object->GetScriptObjectId() : 0);
    return Put('o', b, 4);
}

bool cScriptArgsWriter::WriteString(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    // The first test keeps the text inside b and the cast to int in range; the second checks the
    // room left in the record.
    if (length > size_t(sArgCollection::MAX_DATA - 4) || int(length) + 4 > sArgCollection::MAX_DATA - m_args->size)
        return false;
    unsigned char b[sArgCollection::MAX_DATA];
    StoreLE32(b, uint32_t(length));
    if (length)
        std::memcpy(b + 4, text, length);
    return Put('s', b, int(length) + 4);
}
