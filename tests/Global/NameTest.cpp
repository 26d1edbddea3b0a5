// CName: ownership, null rules of comparison and equality, building texts.
#include "Global/Name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

// Checks that CName owns its text and keeps a null name apart from an empty one. That difference
// runs through the tests: it decides how names compare, what Set and Format leave behind, and what
// the pieces and concatenations return.
TEST(CName, NullEmptyAndCopies) {
    CName null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.Length(), 0);
    EXPECT_TRUE(CName(static_cast<const char*>(nullptr)).IsNull());

    CName empty("");
    ASSERT_FALSE(empty.IsNull());
    EXPECT_STREQ(empty.c_str(), "");

    CName a("Alpha");
    CName b(a);
    EXPECT_NE(a.c_str(), b.c_str()); // copies own their text
    EXPECT_STREQ(b.c_str(), "Alpha");
    b = "Beta";
    EXPECT_STREQ(a.c_str(), "Alpha");
    a = b;
    EXPECT_STREQ(a.c_str(), "Beta");
    CName& same = a;
    a = same; // the held pointer: nothing happens
    EXPECT_STREQ(a.c_str(), "Beta");
    a = static_cast<const char*>(nullptr);
    EXPECT_TRUE(a.IsNull());

    CName moved(std::move(b));
    EXPECT_STREQ(moved.c_str(), "Beta");
    EXPECT_TRUE(b.IsNull());

    CName reserved(16);
    ASSERT_FALSE(reserved.IsNull());
    EXPECT_EQ(reserved.Length(), 0);
    EXPECT_TRUE(CName(0).IsNull());
}

TEST(CName, SetFromItsOwnTextIsSafe) {
    CName name("prefix.suffix");
    // The source lies inside the buffer being replaced, so the new text must be copied before the
    // old one is released.
    name.Set(name.c_str() + 7, 6); // a tail of the held text
    EXPECT_STREQ(name.c_str(), "suffix");
    name.Set("abcdef", 3);
    EXPECT_STREQ(name.c_str(), "abc");
    name.Set(nullptr, 0);
    EXPECT_TRUE(name.IsNull());
    // A length of 0 with a real pointer gives an empty text, while a null pointer gives a null
    // name.
    name.Set("x", 0);
    ASSERT_FALSE(name.IsNull());
    EXPECT_STREQ(name.c_str(), "");
}

TEST(CName, CompareNullRules) {
    CName null, other_null, empty(""), a("a"), b("b"), upperA("A");
    // Null sorts after any text, and two nulls are equal.
    EXPECT_EQ(null.Compare(a), 1);
    EXPECT_EQ(a.Compare(null), -1);
    EXPECT_EQ(null.Compare(other_null), 0);
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare("a"), 1);
    EXPECT_EQ(upperA.Compare(a), -1);
    EXPECT_EQ(upperA.CompareNoCase(a), 0);
    EXPECT_EQ(null.CompareNoCase("x"), 1);
    // 0xE9 is 233 and 'e' is 101; as a signed char the byte would be negative and sort first.
    EXPECT_EQ(CName("\xE9").Compare("e"), 1); // unsigned bytes

    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(null != empty);
    EXPECT_TRUE(null == other_null);
    // The equality operators ignore case, unlike Compare, so a == "A" holds although Compare tells
    // the two apart.
    EXPECT_TRUE(a == "A");
    EXPECT_TRUE("A" == a);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
}

TEST(CName, FormatAppendAndPieces) {
    CName name;
    name.Format("%s_%03d", "Enemy", 7);
    EXPECT_STREQ(name.c_str(), "Enemy_007");
    name.Format("%s", std::string(2000, 'x').c_str());
    // Formatted text is cut at 1023 characters.
    EXPECT_EQ(name.Length(), 1023);
    const char* noFormat = nullptr;
    name.Format(noFormat, 0);
    EXPECT_TRUE(name.IsNull());

    // Appending to a null name starts a new text.
    name.Append("ab");
    name.Append('c');
    name.Append(CName("de"));
    // The second argument limits the characters taken, so 0 adds nothing.
    name.Append("fgh", 0);
    EXPECT_STREQ(name.c_str(), "abcde");
    // The argument is the name itself, so its text must be read before the buffer is replaced.
    name.Append(name); // appending a name to itself
    EXPECT_STREQ(name.c_str(), "abcdeabcde");

    CName word("MixedCase");
    word.MakeUpper();
    EXPECT_STREQ(word.c_str(), "MIXEDCASE");
    word.MakeLower();
    EXPECT_STREQ(word.c_str(), "mixedcase");
    // A null name has no text to convert and must be accepted.
    CName().MakeLower();

    EXPECT_STREQ(word.Left(5).c_str(), "mixed");
    // Counts beyond the length give the whole text, and negative ones give an empty text.
    EXPECT_STREQ(word.Left(99).c_str(), "mixedcase");
    EXPECT_STREQ(word.Left(-3).c_str(), "");
    EXPECT_STREQ(word.Right(4).c_str(), "case");
    EXPECT_STREQ(word.Right(99).c_str(), "mixedcase");
    EXPECT_TRUE(CName().Right(2).IsNull());

    EXPECT_STREQ(CNameConcat(CName("a"), CName("b")).c_str(), "ab");
    EXPECT_STREQ(CNameConcat(CName("a"), "b").c_str(), "ab");
    // A null side adds nothing; only two nulls give a null result.
    EXPECT_STREQ(CNameConcat("a", CName()).c_str(), "a");
    EXPECT_TRUE(CNameConcat(CName(), CName()).IsNull());
}
