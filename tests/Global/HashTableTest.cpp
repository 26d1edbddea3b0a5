// Hash tables: name and number keys, duplicates, removal, walking and folding.
#include "Global/HashTable.h"
#include "Global/HashTable2.h"
#include "Global/HashTable3.h"

#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers its own address with the sink, so the object must stay where it was built until the
// destructor runs. That sets the sink to null and does not restore an earlier one, so two captures
// must not overlap in time.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() { SetDebugSink(&Sink, this); }
    ~LogCapture() { SetDebugSink(nullptr, nullptr); }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<LogCapture*>(user)->lines.push_back(text);
    }
};

void* V(intptr_t v) {
    return reinterpret_cast<void*>(v);
}

} // namespace

TEST(CHashTable3, HashIsElfPjw) {
    CHashTable3 exact(457, true), folded(457, false);
    // h = ((('A' << 4) + 'b') << 4) + 'c' = 0x4783; beyond 7 characters the top nibble folds back in.
    EXPECT_EQ(exact.Hash("Abc"), 0x4783u % 457);
    EXPECT_EQ(folded.Hash("ABC"), folded.Hash("abc"));
    EXPECT_NE(exact.Hash("ABC"), exact.Hash("abc"));
    // The hash worked out again by hand, with the remainder left to the end. A byte shifts the
    // value up by 4 bits, and once bits 28 to 31 fill they are moved down by 24 into bits 4 to 7
    // and cleared, so h stays below 2^28.
    uint32_t h = 0;
    for (const char* p = "LongNameOfAVariable"; *p; ++p) {
        h = (h << 4) + static_cast<unsigned char>(*p);
        if (h & 0xF0000000u)
            h = (h ^ ((h >> 24) & 0xF0u)) & 0x0FFFFFFFu;
    }
    EXPECT_EQ(exact.Hash("LongNameOfAVariable"), h % 457);
    // Bytes above 0x7F must count as unsigned. Taken as a signed char, 0xE9 would be -23 and pull
    // the sum down instead of adding 233.
    EXPECT_EQ(exact.Hash("\xE9t\xE9"), ((0xE9u << 8) + ('t' << 4) + 0xE9u) % 457);
}

TEST(CHashTable3, CaseFoldingAndDuplicates) {
    CHashTable3 folded(457, false), exact(457, true);
    EXPECT_TRUE(folded.InsertUnique("Name", V(1), true));
    EXPECT_TRUE(exact.InsertUnique("Name", V(1), true));
    void* value = nullptr;
    EXPECT_TRUE(folded.Lookup("NAME", &value));
    EXPECT_EQ(value, V(1));
    EXPECT_FALSE(exact.Lookup("NAME", &value));
    EXPECT_TRUE(exact.Lookup("Name", nullptr));

    // Created after the first inserts so that it sees the two duplicates alone. The last argument
    // decides about the message: true logs, false refuses silently, which leaves one line for two
    // refusals.
    LogCapture log;
    EXPECT_FALSE(folded.InsertUnique("nAmE", V(2), true));
    EXPECT_FALSE(folded.InsertUnique("name", V(3), false));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CHashTable3: Symbol already defined: 'nAmE'\n");
    EXPECT_TRUE(folded.Lookup("name", &value));
    EXPECT_EQ(value, V(1)); // the first registration stays

    // A plain insert shadows: the newest equal name is found first.
    folded.Insert("NAME", folded.Hash("NAME"), V(4));
    EXPECT_TRUE(folded.Lookup("Name", &value));
    EXPECT_EQ(value, V(4));
    EXPECT_FALSE(folded.Lookup(nullptr, &value));
    EXPECT_FALSE(folded.InsertUnique(nullptr, V(5), false));
}

TEST(CHashTable3, ManyNamesClearAndReuse) {
    CHashTable3 table(457, true);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("var_" + std::to_string(i));
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(table.InsertUnique(names[i].c_str(), V(static_cast<intptr_t>(i)), false));
    // Counting through the chains and not through lookups catches an entry that is lost, linked
    // twice or filed in a bucket other than its hash says.
    size_t walked = 0;
    for (uint32_t b = 0; b < table.GetBucketCount(); ++b) {
        for (CHashTable3::Entry* e = table.GetBucket(b); e; e = e->next) {
            EXPECT_EQ(table.Hash(e->name), b);
            ++walked;
        }
    }
    EXPECT_EQ(walked, names.size());
    for (size_t i = 0; i < names.size(); i += 97) {
        void* value = nullptr;
        ASSERT_TRUE(table.Lookup(names[i].c_str(), &value));
        EXPECT_EQ(value, V(static_cast<intptr_t>(i)));
    }
    table.Clear();
    EXPECT_FALSE(table.Lookup("var_0", nullptr));
    EXPECT_TRUE(table.InsertUnique("var_0", V(9), false));
}

TEST(CHashTable3, ZeroBucketsIsRefusedWithoutCrash) {
    LogCapture log;
    CHashTable3 table(0, true);
    // A count of 0 would make the hash a division by zero. The table falls back to one bucket,
    // where all names share a chain and still work.
    EXPECT_EQ(table.GetBucketCount(), 1u);
    EXPECT_TRUE(table.InsertUnique("a", V(1), false));
    EXPECT_TRUE(table.Lookup("a", nullptr));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("ERROR : ", 0), 0u);
}

TEST(CHashTable2, InsertLookupRemoveAndFirst) {
    CHashTable2 table(457);
    EXPECT_EQ(table.First(), nullptr);
    const uintptr_t w1[3] = {1, 2, 3}, w2[3] = {4, 5, 6};
    EXPECT_TRUE(table.InsertUnique(0xEB53A5C2u, w1, true));
    // The key has its top bit set, so it must be treated as unsigned: 3948127682 % 457 = 29. As a
    // signed int it would be negative, and so would the remainder.
    EXPECT_EQ(table.Hash(0xEB53A5C2u), 0xEB53A5C2u % 457);
    ASSERT_NE(table.First(), nullptr);
    EXPECT_EQ(table.First()->key, 0xEB53A5C2u);

    LogCapture log;
    EXPECT_FALSE(table.InsertUnique(0xEB53A5C2u, w2, true));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CHashTable2: Symbol already defined: 'EB53A5C2'\n");

    uintptr_t out[3] = {};
    ASSERT_TRUE(table.Lookup(0xEB53A5C2u, out));
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[2], 3u);
    CHashTable2::Entry* entry = nullptr;
    ASSERT_TRUE(table.FindEntry(0xEB53A5C2u, &entry));
    entry->words[1] = 42; // entries are edited in place
    table.Lookup(0xEB53A5C2u, out);
    EXPECT_EQ(out[1], 42u);

    EXPECT_TRUE(table.Remove(0xEB53A5C2u));
    EXPECT_FALSE(table.Remove(0xEB53A5C2u));
    EXPECT_EQ(table.First(), nullptr);
    EXPECT_FALSE(table.Lookup(0xEB53A5C2u, out));
}

TEST(CHashTable2, ChainsRemoveInTheMiddleAndEmptyByFirst) {
    CHashTable2 table(7);
    const uintptr_t w[3] = {0, 0, 0};
    // 3, 10, 17, 24 share bucket 3; 1 is in a lower bucket.
    for (uint32_t key : {3u, 10u, 17u, 24u, 1u})
        table.Insert(key, table.Hash(key), w);
    EXPECT_EQ(table.First()->key, 1u);
    EXPECT_EQ(table.GetBucket(3)->key, 24u); // newest at the head
    // The chain runs 24, 17, 10, 3 here. Taking out 10 must link 17 to 3, or 3 would drop out of
    // reach along with it.
    EXPECT_TRUE(table.Remove(10));
    EXPECT_TRUE(table.FindEntry(3, nullptr));
    EXPECT_TRUE(table.FindEntry(17, nullptr));
    EXPECT_FALSE(table.FindEntry(10, nullptr));
    int removed = 0;
    // First is asked again after a removal, so no pointer into a removed entry is followed. Five
    // keys went in and 10 is already gone, which leaves 4.
    while (CHashTable2::Entry* e = table.First()) {
        ASSERT_TRUE(table.Remove(e->key));
        ++removed;
    }
    EXPECT_EQ(removed, 4);
}

TEST(CHashTable2b, SixtyFourBitKeys) {
    CHashTable2b table(8192);
    const uint64_t a = 0xCBF29CE484222325ull, b = a + 8192ull * 5; // same bucket, different keys
    const uintptr_t wa[3] = {7, 0, 0}, wb[3] = {8, 0, 0};
    // 8192 is 2^13, so the remainder is the low 13 bits: 0x2325 & 0x1FFF = 0x325 = 805. Adding
    // 8192 * 5 leaves those bits alone, which puts b in bucket 805 too.
    EXPECT_EQ(table.Hash(a), static_cast<uint32_t>(a % 8192));
    EXPECT_TRUE(table.InsertUnique(a, wa, false));
    EXPECT_TRUE(table.InsertUnique(b, wb, false));
    LogCapture log;
    EXPECT_FALSE(table.InsertUnique(b, wa, true));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CHashTable2b: Symbol already defined: 'CBF29CE48422C325'\n");
    uintptr_t out[3] = {};
    ASSERT_TRUE(table.Lookup(a, out));
    EXPECT_EQ(out[0], 7u);
    EXPECT_FALSE(table.Lookup(a & 0xFFFFFFFFull, out)); // the high half counts
    table.Clear();
    EXPECT_EQ(table.First(), nullptr);
}

namespace {

// The bucket of a key in a table of that many buckets.
uint32_t BucketOf(const char* key, bool caseSensitive, int buckets) {
    CHashTable t;
    t.Init(buckets, caseSensitive);
    return t.HashKey(key);
}

} // namespace

TEST(CHashTable, HashCasesAndFolding) {
    // Without case sensitivity the hash is taken over lower case: "ABC" gives 0x6783 = 26499 like
    // "abc", and 26499 % 457 = 450. With it, "ABC" gives 0x4563 = 17763, which is bucket 397.
    const struct {
        const char* key;
        bool caseSensitive;
        uint32_t raw, bucket;
    } rows[] = {
        {"", false, 0, 0},
        {"abc", false, 26499, 450},
        {"ABC", false, 26499, 450},
        {"ABC", true, 17763, 397},
        {"abcdefghij", true, 180004458, 384},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(BucketOf(r.key, r.caseSensitive, 457), r.bucket);
        // Seen through more buckets, the hash itself (below 2^28 after every fold).
        EXPECT_EQ(BucketOf(r.key, r.caseSensitive, 1 << 20), r.raw % (1u << 20));
        // The two counts have no common factor and their product is far above 2^28, so the two
        // remainders together fit one hash value and no other.
        EXPECT_EQ(BucketOf(r.key, r.caseSensitive, 999983), r.raw % 999983u);
    }
    // Only ASCII letters fold: other bytes compare exactly.
    CHashTable folded;
    folded.Init(457, false);
    ASSERT_TRUE(folded.Add("Name", 1, false));
    uint32_t v = 0;
    EXPECT_TRUE(folded.Find("NAME", &v));
    EXPECT_EQ(v, 1u);
    // 0xC9 and 0xE9 differ by 0x20, just as 'A' and 'a' do, so folding by that bit without a range
    // check would make them equal.
    EXPECT_TRUE(folded.Add("\xC9t\xE9", 2, false));
    EXPECT_FALSE(folded.Find("\xE9t\xE9", &v));
    CHashTable exact;
    exact.Init(457, true);
    exact.Add("abc", 3, false);
    EXPECT_FALSE(exact.Find("ABC", &v));
}

TEST(CHashTable, AddFindSetRemoveAndNumberKeys) {
    LogCapture log;
    CHashTable t;
    t.Init(457, false);
    EXPECT_TRUE(t.Add("Torch", 10, true));
    EXPECT_FALSE(t.Add("torch", 20, false));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(t.Add("TORCH", 30, true));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CHashTable: Symbol already defined: 'TORCH'\n");
    uint32_t v = 0;
    EXPECT_TRUE(t.Find("Torch", &v));
    EXPECT_EQ(v, 10u); // the first value stays
    EXPECT_TRUE(t.Set("Torch", 11));
    EXPECT_FALSE(t.Set("Lamp", 1));
    EXPECT_FALSE(t.Find("Lamp", &v));

    // A number key is the same as the text of its eight hex digits: 255 is found as "000000FF" and
    // -1 as "FFFFFFFF". Lower-case digits match here because this table folds case.
    EXPECT_TRUE(t.AddByInt(255, 7, false));
    EXPECT_TRUE(t.FindByInt(255, &v));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(t.Find("000000FF", &v));
    EXPECT_TRUE(t.SetByInt(255, 8));
    EXPECT_TRUE(t.Find("000000ff", &v));
    EXPECT_EQ(v, 8u);
    EXPECT_FALSE(t.AddByInt(255, 9, false));
    EXPECT_TRUE(t.AddByInt(-1, 1, false));
    EXPECT_TRUE(t.Find("FFFFFFFF", &v));

    // Entries of one bucket: the newest at its head, each removable alone.
    CHashTable one;
    one.Init(1, true);
    one.Add("a", 1, false);
    one.Add("b", 2, false);
    // InsertAt takes the bucket index from the caller. The chain is now a=3, b=2, a=1, and
    // Remove("a") takes out just the first match, so the older value 1 comes back into view.
    one.InsertAt("a", 0, 3); // no check: a second "a" ahead of the first
    EXPECT_TRUE(one.Find("a", &v));
    EXPECT_EQ(v, 3u);
    EXPECT_TRUE(one.Remove("a"));
    EXPECT_TRUE(one.Find("a", &v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(one.Remove("b"));
    EXPECT_FALSE(one.Remove("b"));
    EXPECT_TRUE(one.Find("a", &v));

    // RemoveAll empties the chains but keeps the 457 buckets, so the table can be filled again;
    // Destroy gives up the buckets too.
    t.RemoveAll();
    EXPECT_EQ(t.GetBucketCount(), 457);
    EXPECT_FALSE(t.Find("Torch", &v));
    EXPECT_TRUE(t.Add("Torch", 1, false));
    t.Destroy();
    EXPECT_EQ(t.GetBucketCount(), 0);
}

TEST(CHashTable, TableWithoutBucketsAnswersFalse) {
    CHashTable never;
    CHashTable destroyed;
    destroyed.Init(457, false);
    destroyed.Add("x", 1, false);
    destroyed.Destroy();
    // A table without Init and one after Destroy must act alike: the calls fail quietly, the
    // preset 5 in v survives, and HashKey answers 0 because there is no count to take a remainder
    // by.
    for (CHashTable* t : {&never, &destroyed}) {
        uint32_t v = 5;
        EXPECT_FALSE(t->Add("x", 1, true));
        EXPECT_FALSE(t->Find("x", &v));
        EXPECT_EQ(v, 5u);
        EXPECT_FALSE(t->Set("x", 2));
        EXPECT_FALSE(t->Remove("x"));
        EXPECT_FALSE(t->AddByInt(3, 1, false));
        EXPECT_EQ(t->InsertAt("x", 0, 1), nullptr);
        EXPECT_EQ(t->HashKey("abc"), 0u);
        t->RemoveAll();
    }
    CHashTable zero;
    // Init(0) leaves this table without buckets, unlike CHashTable3, which makes itself one.
    zero.Init(0, false);
    EXPECT_FALSE(zero.Add("x", 1, false));
}
