// The save cipher on a whole save block beside libcrypto's own AES-256-CBC
// (EVP, key schedule built per call like ours) on the same bytes. Prints the
// throughput ratio ours / libcrypto for each direction; the aim is >= 0.8.
#include "platform/savecipher/SaveCipher.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The size is 4 bytes past a multiple of 16 (18432 * 16 = 294912), so the last cipher block is a
// partial one and padding comes into play.
const size_t kBlock = 294916;
// The 33rd byte only holds the literal's terminator; AES-256 reads the first 32.
const unsigned char kKey[33] = "0123456789abcdef0123456789ABCDEF";
const unsigned char kIv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<uint8_t> Plain() {
    std::vector<uint8_t> v(kBlock);
    // The shifted term keeps the pattern from repeating every 256 bytes: index 0 gives 0, while
    // index 256 gives 0 + 2 = 2.
    for (size_t i = 0; i < kBlock; ++i)
        v[i] = static_cast<uint8_t>(i * 131u + (i >> 7));
    return v;
}

void BM_SaveCipherEncrypt(benchmark::State& state) {
    std::vector<uint8_t> plain = Plain(), out(kBlock + 16);
    for (auto _ : state) {
        SaveCipherEncryptBuffer(plain.data(), kBlock, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}

void BM_SaveCipherDecrypt(benchmark::State& state) {
    std::vector<uint8_t> plain = Plain(), enc(kBlock + 16), out(kBlock);
    // Encrypted once before the loop, so only decryption is timed.
    SaveCipherEncryptBuffer(plain.data(), kBlock, enc.data());
    for (auto _ : state) {
        SaveCipherDecryptBuffer(enc.data(), enc.size(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}

// Encrypts when encrypt is 1 and decrypts when it is 0. The context lives for one call, so its
// setup and release count in the timing too.
void EvpCbc(const uint8_t* in, size_t size, uint8_t* out, int encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, tail = 0;
    EVP_CipherInit_ex2(ctx, EVP_aes_256_cbc(), kKey, kIv, encrypt, nullptr);
    EVP_CipherUpdate(ctx, out, &len, in, static_cast<int>(size));
    // Encrypting, this adds the last 16 bytes, 4 of data and 12 of padding. Decrypting, it checks
    // and strips that padding, which leaves 294916 bytes.
    EVP_CipherFinal_ex(ctx, out + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
}

void BM_LibcryptoCbcEncrypt(benchmark::State& state) {
    std::vector<uint8_t> plain = Plain(), out(kBlock + 32);
    for (auto _ : state) {
        EvpCbc(plain.data(), kBlock, out.data(), 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}

void BM_LibcryptoCbcDecrypt(benchmark::State& state) {
    std::vector<uint8_t> plain = Plain(), enc(kBlock + 32), out(kBlock + 32);
    EvpCbc(plain.data(), kBlock, enc.data(), 1);
    // 294916 / 16 + 1 = 18433 blocks, or 294928 bytes. The vector is larger than that, so
    // enc.size() can't stand in: the final step needs exactly the bytes that were written.
    size_t encSize = (kBlock / 16 + 1) * 16; // with the padding block
    for (auto _ : state) {
        EvpCbc(enc.data(), encSize, out.data(), 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}

BENCHMARK(BM_SaveCipherEncrypt);
BENCHMARK(BM_LibcryptoCbcEncrypt);
BENCHMARK(BM_SaveCipherDecrypt);
BENCHMARK(BM_LibcryptoCbcDecrypt);

// Keeps each run's time per iteration so the ratios can be printed.
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* ref) {
        // BENCHMARK registers each function under its own name, so the strings passed in below
        // must change with the functions.
        double a = reporter.Fastest(ours), b = reporter.Fastest(ref);
        // Without a positive time for both sides there is nothing to divide, and no line is
        // printed.
        if (a <= 0 || b <= 0)
            return;
        // Times are inverted to give throughput: 5 ms for ours against 4 ms for libcrypto is 4 / 5
        // = 0.80, which just meets the target. A lower ratio changes the printed word but not the
        // exit code.
        double r = b / a;
        std::printf("%-22s throughput ratio vs libcrypto CBC: %.2f (target >= 0.80) %s\n", ours, r,
                    r >= 0.8 ? "ok" : "BELOW TARGET");
    };
    ratio("BM_SaveCipherEncrypt", "BM_LibcryptoCbcEncrypt");
    ratio("BM_SaveCipherDecrypt", "BM_LibcryptoCbcDecrypt");
    benchmark::Shutdown();
    return 0;
}
