// Deciphering of an enciphered pack index.
//
// Pack indexes flagged as enciphered are sealed with the save cipher: the
// n bytes that follow the length word decipher into n - 16 bytes of plain
// index. Sealing is offered beside it for the tools that build packs.
#pragma once

#include <cstddef>

// Returns the plain bytes produced (at most capacity); 0 when the sealed
// bytes cannot be deciphered.
size_t DecipherPackIndex(const void* sealed, size_t sealedSize, void* plain, size_t capacity);
// Writes plainSize + 16 bytes to sealed; false when the cipher fails.
bool EncipherPackIndex(const void* plain, size_t plainSize, void* sealed);
