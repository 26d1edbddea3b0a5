// The save cipher: FIPS-197 AES-256 answers, stream sizes and layout with
// and without stealing, damaged and short streams, the key setting.
#include "platform/savecipher/SaveCipher.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace {

// Checks the save cipher from the bottom up: single AES-256 blocks against a published answer,
// then whole streams by round trip and by rebuilding them block by block. A stream is as long as
// its plain text plus 16 bytes for the vector, which differs on each call, so the tests take the
// vector from the output instead of expecting fixed bytes. The key is state shared by all cipher
// calls; the fixture sets a known one before each of its tests and resets it afterwards. The
// helpers supply repeatable data from a seed and encipher in one call.
std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// Reads two digits a byte, so "0a" gives 10; a lone last digit is dropped. The first digit is
// tested before the second, which keeps the read within the string.
std::vector<uint8_t> Hex(const char* hex) {
    std::vector<uint8_t> v;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        v.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return v;
}

std::vector<uint8_t> Encipher(const std::vector<uint8_t>& plain) {
    // The exact size of the result: 16 for the vector plus one byte for each plain byte, so 5
    // becomes 21.
    std::vector<uint8_t> out(plain.size() + 16);
    EXPECT_TRUE(SaveCipherEncryptBuffer(plain.data(), plain.size(), out.data()));
    return out;
}

// A fixed key, so the tests can rebuild the blocks with the block functions.
const char kTestKey[] = "0123456789abcdef0123456789ABCDEF";
// The 32 characters serve as the key bytes as they are, without being read as hex digits. The
// array's closing zero is not part of the key.
const uint8_t* TestKey() {
    return reinterpret_cast<const uint8_t*>(kTestKey);
}

class SaveCipherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetSaveCipherKey(kTestKey)); }
    // The key outlives a test, so one that changes it would otherwise affect those run later.
    void TearDown() override { ResetSaveCipherKey(); }
};

std::vector<uint8_t> Enc(const uint8_t* in) {
    std::vector<uint8_t> out(16);
    EXPECT_TRUE(AesEncryptBlock(TestKey(), in, out.data()));
    return out;
}

} // namespace

// Passes its key to the block functions directly, so it needs neither the fixture nor the key
// setting.
TEST(AesBlock, Fips197Aes256KnownAnswer) {
    std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    std::vector<uint8_t> cipher = Hex("8ea2b7ca516745bfeafc49904b496089");
    uint8_t out[16];
    ASSERT_TRUE(AesEncryptBlock(key.data(), plain.data(), out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), cipher);
    ASSERT_TRUE(AesDecryptBlock(key.data(), cipher.data(), out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), plain);
}

TEST_F(SaveCipherTest, RoundTripsWithTheStatedSizes) {
    // Covers empty, shorter than a block, whole blocks and a byte to either side; the large one is
    // 18432 blocks and 4 bytes.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 294916u}) {
        std::vector<uint8_t> plain = Bytes(n, static_cast<uint32_t>(n));
        // Larger than needed, so that Size() has to give the bytes written and not the room
        // available.
        std::vector<uint8_t> stream(n + 64, 0xEE);
        cCipherMemStream out(stream.data(), stream.size());
        ASSERT_TRUE(SaveCipherEncrypt(out, plain.data(), n)) << n;
        EXPECT_EQ(out.Size(), n + 16) << n;

        // The extra byte gives data() real storage even when n is 0.
        std::vector<uint8_t> back(n + 1, 0xAA);
        cCipherMemStream in(stream.data(), stream.size(), out.Size());
        EXPECT_EQ(SaveCipherDecrypt(in, back.data(), n), n) << n;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << n;
        EXPECT_EQ(SaveCipherDecryptBuffer(stream.data(), n + 16, back.data(), n), n) << n;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << n;
    }
}

TEST_F(SaveCipherTest, StreamLayoutWithAndWithoutStealing) {
    std::vector<uint8_t> p = Bytes(33, 7);
    // 32 bytes: vector, C1, C2.
    std::vector<uint8_t> s32 = Encipher(std::vector<uint8_t>(p.begin(), p.begin() + 32));
    uint8_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = p[i] ^ s32[i];
    std::vector<uint8_t> c1 = Enc(x);
    EXPECT_TRUE(std::equal(c1.begin(), c1.end(), s32.begin() + 16));
    for (int i = 0; i < 16; ++i)
        x[i] = p[16 + i] ^ c1[i];
    std::vector<uint8_t> c2 = Enc(x);
    EXPECT_TRUE(std::equal(c2.begin(), c2.end(), s32.begin() + 32));

    // 33 bytes: vector, C1, S, first byte of C2.
    std::vector<uint8_t> s33 = Encipher(p);
    ASSERT_EQ(s33.size(), 49u);
    for (int i = 0; i < 16; ++i)
        x[i] = p[i] ^ s33[i];
    c1 = Enc(x);
    EXPECT_TRUE(std::equal(c1.begin(), c1.end(), s33.begin() + 16));
    for (int i = 0; i < 16; ++i)
        x[i] = p[16 + i] ^ c1[i];
    c2 = Enc(x);
    // The short last block has one byte, p[32]. It is XORed with the first byte of C2 and filled
    // up with C2's other 15 bytes before being enciphered into S.
    x[0] = p[32] ^ c2[0];
    std::memcpy(x + 1, c2.data() + 1, 15);
    std::vector<uint8_t> s = Enc(x);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), s33.begin() + 32));
    // Only this byte of C2 is stored. Deciphering S yields the other 15, which is how the stream
    // stays at 16 + 33 = 49 bytes.
    EXPECT_EQ(s33[48], c2[0]);

    // 5 bytes: V[0..5), AES(V[5..16) || P ^ V[0..5)).
    std::vector<uint8_t> s5 = Encipher(std::vector<uint8_t>(p.begin(), p.begin() + 5));
    ASSERT_EQ(s5.size(), 21u);
    uint8_t dec[16];
    // Here the test has to decipher: 11 bytes of the vector exist only inside the block, so it
    // can't be rebuilt from outside.
    ASSERT_TRUE(AesDecryptBlock(TestKey(), s5.data() + 5, dec));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dec[11 + i] ^ s5[i], p[i]);
}

TEST_F(SaveCipherTest, VectorsDifferBetweenCalls) {
    std::vector<uint8_t> plain(64, 0);
    // Text and key are the same both times, so only a new vector can make the streams differ.
    EXPECT_NE(Encipher(plain), Encipher(plain));
}

TEST_F(SaveCipherTest, ShortStreamsAreDamagedAndCapacityIsRespected) {
    std::vector<uint8_t> stream(15, 0x11);
    uint8_t out[32];
    std::memset(out, 0x5A, sizeof(out));
    // Fewer than 16 bytes can't hold even the vector, so every such length yields 0.
    for (size_t n = 0; n < 16; ++n) {
        cCipherMemStream in(stream.data(), n, n);
        EXPECT_EQ(SaveCipherDecrypt(in, out, sizeof(out)), 0u) << n;
        EXPECT_EQ(SaveCipherDecryptBuffer(stream.data(), n, out, sizeof(out)), 0u) << n;
    }
    EXPECT_EQ(out[0], 0x5A);

    // A short text gets its terminating zero, only when it fits.
    std::vector<uint8_t> text = {'a', 'b', 'c'};
    std::vector<uint8_t> s = Encipher(text);
    uint8_t big[8];
    // The filler is not zero, so the end of the string must come from the decryption.
    std::memset(big, 0x5A, sizeof(big));
    EXPECT_EQ(SaveCipherDecryptBuffer(s.data(), s.size(), big, sizeof(big)), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(big)), "abc");
    uint8_t tight[4] = {9, 9, 9, 9};
    // With room for 2 of the 3 bytes the result is cut to 2, and no zero is written behind them.
    EXPECT_EQ(SaveCipherDecryptBuffer(s.data(), s.size(), tight, 2), 2u);
    EXPECT_EQ(tight[2], 9);

    // Stopping early: the first bytes are right and nothing past capacity is touched.
    for (size_t n : {1000u, 1001u, 1015u}) {
        std::vector<uint8_t> plain = Bytes(n, 3);
        std::vector<uint8_t> enc = Encipher(plain);
        for (size_t cap : {0u, 1u, 16u, 100u, 990u, 999u}) {
            std::vector<uint8_t> back(cap + 8, 0x77);
            cCipherMemStream in(enc.data(), enc.size(), enc.size());
            EXPECT_EQ(SaveCipherDecrypt(in, back.data(), cap), cap);
            EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + cap, back.begin())) << n << " " << cap;
            // The byte just past the capacity keeps its filler, so neither text nor a closing zero
            // spills over.
            EXPECT_EQ(back[cap], 0x77);
        }
    }
}

TEST_F(SaveCipherTest, FailedWriteIsReported) {
    std::vector<uint8_t> plain = Bytes(100, 1);
    std::vector<uint8_t> small(50);
    cCipherMemStream out(small.data(), small.size());
    // The stream needs 116 bytes and has room for 50, so the write fails partway and the call must
    // say so.
    EXPECT_FALSE(SaveCipherEncrypt(out, plain.data(), plain.size()));
}

TEST_F(SaveCipherTest, KeyIsASettingOf32Characters) {
    std::vector<uint8_t> plain = Bytes(40, 9);
    std::vector<uint8_t> enc = Encipher(plain);
    EXPECT_FALSE(SetSaveCipherKey("too short"));
    EXPECT_FALSE(SetSaveCipherKey(nullptr));
    std::vector<uint8_t> back(40);
    ASSERT_EQ(SaveCipherDecryptBuffer(enc.data(), enc.size(), back.data(), 40), 40u);
    EXPECT_EQ(back, plain); // key unchanged by the refused texts
    ASSERT_TRUE(SetSaveCipherKey("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"));
    // A wrong key still returns the full count: the stream carries no check of its key, so only
    // the content shows the difference.
    ASSERT_EQ(SaveCipherDecryptBuffer(enc.data(), enc.size(), back.data(), 40), 40u);
    EXPECT_NE(back, plain);
    ResetSaveCipherKey();
    std::vector<uint8_t> withDefault = Encipher(plain);
    ASSERT_EQ(SaveCipherDecryptBuffer(withDefault.data(), withDefault.size(), back.data(), 40), 40u);
    EXPECT_EQ(back, plain);
}

TEST_F(SaveCipherTest, EncryptToFileWritesALeadByteAndTheStream) {
    TempUserHome home;
    std::string path = home.Root() + "/Duskmire.localcfg";
    std::string text = "## Begin\nFoo = 1\n## End\n";
    // The closing zero is enciphered along with the text, which lets the result be compared as a C
    // string below.
    ASSERT_TRUE(EncryptToFile(path, text.c_str(), text.size() + 1));
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string file = ss.str();
    // One lead byte and 16 for the vector make the 17: the 24 characters and their zero give 42
    // bytes.
    ASSERT_EQ(file.size(), text.size() + 1 + 17);
    EXPECT_TRUE(IsEncipheredLeadByte(static_cast<uint8_t>(file[0])));
    // Plain text of this kind starts with '#', so that character must not count as a lead byte, or
    // the two forms could not be told apart.
    EXPECT_FALSE(IsEncipheredLeadByte('#'));
    std::vector<char> back(text.size() + 1);
    // The lead byte is not part of the stream and has to be skipped.
    EXPECT_EQ(SaveCipherDecryptBuffer(file.data() + 1, file.size() - 1, back.data(), back.size()), back.size());
    EXPECT_STREQ(back.data(), text.c_str());
    // The directory does not exist, so the file can't be opened and the call returns false.
    EXPECT_FALSE(EncryptToFile(home.Root() + "/missing/x.cfg", "x", 1));
}
