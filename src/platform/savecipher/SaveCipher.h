// The save cipher: AES-256 (one block at a time, from libcrypto) in
// cipher-block chaining behind a random 16-byte initialisation vector, with
// ciphertext stealing, so an enciphered stream is exactly 16 bytes longer
// than its plain text:
//   n >= 16: IV, C1..Ck (Ci = AES(Pi ^ Ci-1), C0 = IV); a tail T of m bytes
//            replaces the end by S = AES((T ^ Ck[0..m)) || Ck[m..16)), Ck[0..m)
//   n < 16:  V[0..n), AES(V[n..16) || (P ^ V[0..n)))
// It hides the user's files from casual editing; it is not protection. The
// key is a setting (never logged); IVs come from the system's random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The key is the write-only variable SaveCipherKey (Global/Gvar/EngineSettings.cpp,
// flag GV_SECRET): reads give "", it is never listed, printed, logged or stored.
// Exactly 32 bytes; the built-in default stays inside the cipher.
bool SetSaveCipherKey(const char* text);
void ResetSaveCipherKey();

// Single AES-256 blocks; the key schedule is built for each call.
bool AesEncryptBlock(const uint8_t key[32], const uint8_t in[16], uint8_t out[16]);
bool AesDecryptBlock(const uint8_t key[32], const uint8_t in[16], uint8_t out[16]);

// The byte stream the cipher writes to or reads from (a file of the file
// layer, a memory block). Each returns the number of bytes moved.
class cCipherStream {
public:
    virtual size_t Write(const void* data, size_t size) = 0;
    virtual size_t Read(void* data, size_t size) = 0;

protected:
    ~cCipherStream() = default;
};

// A stream over a caller's memory block.
class cCipherMemStream : public cCipherStream {
public:
    cCipherMemStream(void* block, size_t capacity, size_t filled = 0)
        : m_block(static_cast<uint8_t*>(block)), m_capacity(capacity), m_size(filled), m_pos(0) {}
    size_t Write(const void* data, size_t size) override;
    size_t Read(void* data, size_t size) override;
    size_t Size() const { return m_size; }

private:
    uint8_t* m_block;
    size_t m_capacity, m_size, m_pos;
};

// Enciphers size bytes into the stream (size + 16 bytes); false when the
// random source, the cipher or a write fails.
bool SaveCipherEncrypt(cCipherStream& file, const void* data, size_t size);
// Deciphers a stream into out; returns the plain bytes produced (at most
// capacity). A stream shorter than 16 bytes is damaged and gives 0. After a
// short stream (fewer than 32 bytes) a zero byte follows the text when it fits.
size_t SaveCipherDecrypt(cCipherStream& file, void* out, size_t capacity);

// The same on memory blocks: out holds size + 16 bytes.
bool SaveCipherEncryptBuffer(const void* data, size_t size, void* out);
size_t SaveCipherDecryptBuffer(const void* in, size_t inSize, void* out, size_t capacity);

// Writes path atomically: one lead byte ((byte & 0x42) == 0x40 marks an
// enciphered file) and the enciphered stream.
bool EncryptToFile(const std::string& path, const void* data, size_t size);
bool IsEncipheredLeadByte(uint8_t lead);
