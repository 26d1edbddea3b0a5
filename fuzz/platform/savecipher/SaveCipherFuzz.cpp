// Enciphered streams from outside (cloud files, local configuration): the
// decipher must stay inside its buffers for any length and capacity. The
// first byte picks the capacity; the rest is the stream.
#include "platform/savecipher/SaveCipher.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    size_t capacity = data[0] * 7u;
    std::vector<uint8_t> out(capacity);
    cCipherMemStream in(const_cast<uint8_t*>(data + 1), size - 1, size - 1);
    size_t produced = SaveCipherDecrypt(in, out.data(), capacity);
    if (produced > capacity)
        __builtin_trap();
    SaveCipherDecryptBuffer(data + 1, size - 1, out.data(), capacity);
    return 0;
}
