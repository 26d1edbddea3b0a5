// The pack index goes through the save cipher's memory-block calls.
#include "FileSys/FilePak/PackCipher.h"

#include "platform/savecipher/SaveCipher.h"

size_t DecipherPackIndex(const void* sealed, size_t sealedSize, void* plain, size_t capacity) {
    if (!sealed || !plain || sealedSize < 16)
        return 0;
    return SaveCipherDecryptBuffer(sealed, sealedSize, plain, capacity);
}

bool EncipherPackIndex(const void* plain, size_t plainSize, void* sealed) {
    return SaveCipherEncryptBuffer(plain, plainSize, sealed);
}
