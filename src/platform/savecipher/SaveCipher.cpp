// AES-256 blocks through libcrypto; the chaining, stealing, vector and key
// handling are our own. Decryption of the whole blocks is done in one call
// (each block is deciphered independently, then chained by XOR), which lets
// libcrypto pipeline it; encryption is chained block after block.
#include "platform/savecipher/SaveCipher.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace {

// Printable Latin-1 and one control character (the tab), as the format has it.
const char kDefaultKey[] = "Qw7#Vyr!Ash\tOath+Cind3rs~Dm2013$";
// sizeof counts the closing zero byte, so 33 means 32 key bytes; the copies below take 32 and
// leave the zero out.
static_assert(sizeof(kDefaultKey) == 33, "the save cipher key is 32 bytes");

// Guards g_key and g_keySet, so a reader never sees a half-replaced key.
std::mutex g_keyLock;
uint8_t g_key[32];
bool g_keySet = false;

// Puts the default key in place on first use, unless one was set before. Callers work on their own
// copy, so the lock is not held while enciphering.
void CopyKey(uint8_t out[32]) {
    std::lock_guard<std::mutex> lock(g_keyLock);
    if (!g_keySet) {
        std::memcpy(g_key, kDefaultKey, 32);
        g_keySet = true;
    }
    std::memcpy(out, g_key, 32);
}

// Fetched once and kept for the life of the process. A failed fetch leaves null, which
// AesSchedule::Init turns into false. ECB fits because the chaining is done in this code.
EVP_CIPHER* AesEcb() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return cipher;
}

// One direction's key schedule.
class AesSchedule {
public:
    AesSchedule() : m_ctx(EVP_CIPHER_CTX_new()) {}
    ~AesSchedule() { EVP_CIPHER_CTX_free(m_ctx); }
    // The object owns its context and frees it once, so it must not be copied.
    AesSchedule(const AesSchedule&) = delete;
    AesSchedule& operator=(const AesSchedule&) = delete;

    // Must have returned true before Blocks is called. Padding is off because the output length is
    // managed by the callers.
    bool Init(const uint8_t key[32], bool encrypt) {
        return m_ctx && AesEcb() && EVP_CipherInit_ex2(m_ctx, AesEcb(), key, nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
               EVP_CIPHER_CTX_set_padding(m_ctx, 0) == 1;
    }
    // Whole blocks only, no padding state: the direct call skips the
    // buffering of the update interface, which matters one block at a time.
    bool Blocks(const uint8_t* in, uint8_t* out, size_t count) {
        // in and out may be the same buffer, as the encryption loop uses it. The byte count is
        // narrowed to unsigned int; callers here pass 256 blocks at most, which is 4096 bytes.
        return count == 0 || EVP_Cipher(m_ctx, out, in, static_cast<unsigned int>(count * 16)) > 0;
    }

private:
    EVP_CIPHER_CTX* m_ctx;
};

bool InitSchedule(AesSchedule& aes, bool encrypt) {
    uint8_t key[32];
    CopyKey(key);
    bool ok = aes.Init(key, encrypt);
    // Wipes the stack copy of the key whether or not Init succeeded.
    OPENSSL_cleanse(key, sizeof(key));
    if (!ok)
        DebugPrintf("ERROR : AES cipher not available\n");
    return ok;
}

// Both inputs are loaded before the store, so out may be a or b. Going through memcpy also lifts
// any alignment demand.
inline void Xor16(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    uint64_t x[2], y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    x[0] ^= y[0];
    x[1] ^= y[1];
    std::memcpy(out, x, 16);
}

// getrandom may deliver fewer bytes than asked or be interrupted, so it is repeated until n are
// there. On any other error the device below fills the rest, starting at got.
bool RandomBytes(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(r);
    }
    if (got == n)
        return true;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (got < n) {
            ssize_t r = ::read(fd, out + got, n - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        ::close(fd);
    }
    if (got != n)
        DebugPrintf("ERROR : no random source for the save cipher\n");
    return got == n;
}

uint32_t ElapsedMs(std::chrono::steady_clock::time_point start) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Deciphers in[0..inSize) into dst, which holds n = inSize - 16 bytes.
// complete: the stream ends here (else only whole blocks are taken, none of
// which can be a stolen one).
bool DecipherBlocks(AesSchedule& aes, const uint8_t* in, size_t n, size_t m, uint8_t* dst) {
    // in and dst must not overlap: the XOR pass still reads enciphered blocks after their plain
    // versions were written. k must be at least 1 when m is not 0.
    const uint8_t* iv = in;
    const uint8_t* body = in + 16;
    size_t k = n / 16;
    size_t plainBlocks = m ? k - 1 : k;
    // In runs that stay in the first-level cache between the two passes.
    const size_t kRun = 256;
    // The last whole block is left out when there is a tail, because it is half of the stolen
    // pair. 600 blocks go in runs of 256, 256 and 88.
    for (size_t first = 0; first < plainBlocks; first += kRun) {
        size_t count = plainBlocks - first < kRun ? plainBlocks - first : kRun;
        if (!aes.Blocks(body + 16 * first, dst + 16 * first, count))
            return false;
        // The chaining value comes from the enciphered input, so a run can start without anything
        // kept from the run before.
        for (size_t i = first; i < first + count; ++i)
            Xor16(dst + 16 * i, dst + 16 * i, i == 0 ? iv : body + 16 * (i - 1));
    }
    // Undoes the stealing. Deciphering s gives the plain tail XORed with the first m bytes of the
    // replaced block, followed by that block's last 16 - m bytes.
    if (m) {
        const uint8_t* s = body + 16 * (k - 1);
        const uint8_t* tail = body + 16 * k;
        uint8_t x[16], ck[16], pk[16];
        if (!aes.Blocks(s, x, 1))
            return false;
        // The replaced block is put together again: its first m bytes are the stored tail, the
        // rest comes out of x.
        std::memcpy(ck, tail, m);
        std::memcpy(ck + m, x + m, 16 - m);
        for (size_t j = 0; j < m; ++j)
            dst[16 * k + j] = static_cast<uint8_t>(x[j] ^ tail[j]);
        if (!aes.Blocks(ck, pk, 1))
            return false;
        Xor16(dst + 16 * (k - 1), pk, k >= 2 ? body + 16 * (k - 2) : iv);
    }
    return true;
}

// Returns the number of plain bytes stored, at most capacity. 0 stands for a failure and for an
// empty text alike.
size_t DecryptCore(const uint8_t* in, size_t inSize, bool complete, uint8_t* out, size_t capacity) {
    if (inSize < 16) {
        DebugPrintf("WARNING : enciphered stream of %u bytes is damaged\n", static_cast<unsigned>(inSize));
        return 0;
    }
    AesSchedule aes;
    if (!InitSchedule(aes, false))
        return 0;
    // Texts under 16 bytes have a layout of their own. For 21 bytes n is 5: the last 16 are
    // deciphered, and bytes 11 to 15 of the result, XORed with the first 5 stored bytes, are the
    // text. A zero byte follows it if there is room; longer texts get none.
    if (complete && inSize < 32) {
        size_t n = inSize - 16;
        uint8_t d[16];
        if (!aes.Blocks(in + n, d, 1))
            return 0;
        size_t produced = n < capacity ? n : capacity;
        for (size_t i = 0; i < produced; ++i)
            out[i] = static_cast<uint8_t>(d[16 - n + i] ^ in[i]);
        if (n < capacity)
            out[n] = 0;
        return produced;
    }
    // A stream cut short gives whole blocks only, so m is 0 and no stealing is undone: 64 bytes
    // give 48.
    size_t n = complete ? inSize - 16 : ((inSize - 16) / 16) * 16;
    size_t m = n % 16;
    if (capacity >= n)
        return DecipherBlocks(aes, in, n, m, out) ? n : 0;
    // The caller's buffer is too small for all blocks, so they are deciphered aside and only the
    // first capacity bytes are handed over.
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[n]);
    if (!temp || !DecipherBlocks(aes, in, n, m, temp.get()))
        return 0;
    if (capacity)
        std::memcpy(out, temp.get(), capacity);
    OPENSSL_cleanse(temp.get(), n);
    return capacity;
}

} // namespace

bool SetSaveCipherKey(const char* text) {
    // The length is taken with strlen, so a key set here cannot contain a zero byte.
    if (!text || std::strlen(text) != 32) {
        DebugPrintf("ERROR : the save cipher key must be 32 characters; key unchanged\n");
        return false;
    }
    std::lock_guard<std::mutex> lock(g_keyLock);
    std::memcpy(g_key, text, 32);
    g_keySet = true;
    return true;
}

void ResetSaveCipherKey() {
    std::lock_guard<std::mutex> lock(g_keyLock);
    std::memcpy(g_key, kDefaultKey, 32);
    g_keySet = true;
}

// Uses the given key, not the stored one, and builds a new schedule on each call.
bool AesEncryptBlock(const uint8_t key[32], const uint8_t in[16], uint8_t out[16]) {
    AesSchedule aes;
    return aes.Init(key, true) && aes.Blocks(in, out, 1);
}

bool AesDecryptBlock(const uint8_t key[32], const uint8_t in[16], uint8_t out[16]) {
    AesSchedule aes;
    return aes.Init(key, false) && aes.Blocks(in, out, 1);
}

size_t cCipherMemStream::Write(const void* data, size_t size) {
    // Writes past the capacity are cut short, and the smaller return value is how
    // SaveCipherEncrypt notices.
    size_t room = m_pos < m_capacity ? m_capacity - m_pos : 0;
    size_t n = size < room ? size : room;
    std::memcpy(m_block + m_pos, data, n);
    m_pos += n;
    if (m_pos > m_size)
        m_size = m_pos;
    return n;
}

size_t cCipherMemStream::Read(void* data, size_t size) {
    size_t left = m_pos < m_size ? m_size - m_pos : 0;
    size_t n = size < left ? size : left;
    std::memcpy(data, m_block + m_pos, n);
    m_pos += n;
    return n;
}

// out must hold size + 16 bytes and must not overlap data, since the vector is written before the
// data is read. After a failure its content is of no use.
bool SaveCipherEncryptBuffer(const void* data, size_t size, void* out) {
    if ((size > 0 && !data) || !out)
        return false;
    AesSchedule aes;
    if (!InitSchedule(aes, true))
        return false;
    uint8_t iv[16];
    if (!RandomBytes(iv, sizeof(iv)))
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint8_t* o = static_cast<uint8_t*>(out);
    uint8_t block[16];
    // Too short to steal from a whole block, so part of the vector is enciphered with the text.
    // For 5 bytes, out starts with vector bytes 0 to 4; the block holds bytes 5 to 15 and then the
    // text XORed with bytes 0 to 4.
    if (size < 16) {
        std::memcpy(o, iv, size);
        std::memcpy(block, iv + size, 16 - size);
        for (size_t i = 0; i < size; ++i)
            block[16 - size + i] = static_cast<uint8_t>(p[i] ^ iv[i]);
        return aes.Blocks(block, o + size, 1);
    }
    std::memcpy(o, iv, 16);
    o += 16;
    size_t k = size / 16, m = size % 16;
    const uint8_t* prev = iv;
    for (size_t i = 0; i < k; ++i) {
        uint8_t* c = o + 16 * i;
        // Each block is XORed with the enciphered one before it, the first with the vector, so the
        // blocks cannot be done in one call.
        Xor16(c, p + 16 * i, prev);
        if (!aes.Blocks(c, c, 1))
            return false;
        prev = c;
    }
    if (m) {
        uint8_t ck[16];
        // Copied because the last whole block is enciphered again in its place, mixed with the
        // tail, while its first m bytes become the stored tail. 20 bytes thus give 16 + 16 + 4 =
        // 36.
        std::memcpy(ck, o + 16 * (k - 1), 16);
        for (size_t j = 0; j < m; ++j)
            block[j] = static_cast<uint8_t>(p[16 * k + j] ^ ck[j]);
        std::memcpy(block + m, ck + m, 16 - m);
        if (!aes.Blocks(block, o + 16 * (k - 1), 1))
            return false;
        std::memcpy(o + 16 * k, ck, m);
    }
    return true;
}

size_t SaveCipherDecryptBuffer(const void* in, size_t inSize, void* out, size_t capacity) {
    if (!in || (!out && capacity > 0))
        return 0;
    return DecryptCore(static_cast<const uint8_t*>(in), inSize, true, static_cast<uint8_t*>(out), capacity);
}

bool SaveCipherEncrypt(cCipherStream& file, const void* data, size_t size) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size + 16]);
    if (!buffer || !SaveCipherEncryptBuffer(data, size, buffer.get()))
        return false;
    // Everything goes out in one write, and a short one counts as failure; bytes already written
    // stay in the stream.
    if (file.Write(buffer.get(), size + 16) != size + 16)
        return false;
    DebugPrintf("Encrypted %d bytes in %d msec\n", static_cast<int>(size), static_cast<int>(ElapsedMs(start)));
    return true;
}

size_t SaveCipherDecrypt(cCipherStream& file, void* out, size_t capacity) {
    auto start = std::chrono::steady_clock::now();
    // Enough for capacity bytes plus two whole blocks past them, so that the
    // blocks taken can never be the stolen pair at the end of the stream.
    const size_t kMax = static_cast<size_t>(1) << 30;
    // For a capacity of 5 this is 16 + 16 + 32 = 64 bytes. From 1 << 30 up the whole stream is
    // read.
    size_t limit = capacity < kMax ? 16 + ((capacity + 15) / 16) * 16 + 32 : SIZE_MAX;
    std::vector<uint8_t> in;
    bool ended = false;
    while (in.size() < limit) {
        size_t want = limit - in.size() < 65536 ? limit - in.size() : 65536;
        size_t had = in.size();
        in.resize(had + want);
        size_t got = file.Read(in.data() + had, want);
        in.resize(had + got);
        // A short read is taken as the end of the stream, so Read must not return less while more
        // is to come.
        if (got < want) {
            ended = true;
            break;
        }
    }
    size_t produced = DecryptCore(in.data(), in.size(), ended, static_cast<uint8_t*>(out), capacity);
    DebugPrintf("Decrypted %d bytes in %d msec\n", static_cast<int>(produced), static_cast<int>(ElapsedMs(start)));
    return produced;
}

// Looks for bit 0x40 set and bit 0x02 clear: 0x41 passes, 0x42 and 0x3C do not.
bool IsEncipheredLeadByte(uint8_t lead) {
    return (lead & 0x42) == 0x40;
}

bool EncryptToFile(const std::string& path, const void* data, size_t size) {
    // One lead byte, 16 for the vector and the data. The deciphering functions expect the vector
    // first, so a reader has to skip the lead byte.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size + 17]);
    if (!buffer || !RandomBytes(buffer.get(), 1))
        return false;
    // Forces the two bits IsEncipheredLeadByte tests and leaves the other six random: 0x93 becomes
    // 0xD1.
    buffer[0] = static_cast<uint8_t>((buffer[0] | 0x40) & ~0x02);
    if (!SaveCipherEncryptBuffer(data, size, buffer.get() + 1))
        return false;
    return WriteFileAtomic(path, buffer.get(), size + 17);
}
