// Two-way link ends: connecting, replacing partners, unlinking.
#include "Global/LinkEnd.h"

#include <gtest/gtest.h>

TEST(LinkEnd, ConnectReplacesOldPartners) {
    int ownerA = 0, ownerB = 0, ownerC = 0;
    LinkEnd a, b, c;
    a.SetOwner(&ownerA);
    b.SetOwner(&ownerB);
    c.SetOwner(&ownerC);
    EXPECT_EQ(a.GetPartnerOwner(), nullptr);

    a.Connect(&b);
    EXPECT_EQ(a.GetPartnerOwner(), &ownerB);
    EXPECT_EQ(b.GetPartnerOwner(), &ownerA);

    c.Connect(&b); // b leaves a for c
    EXPECT_EQ(a.GetPartner(), nullptr);
    EXPECT_EQ(b.GetPartnerOwner(), &ownerC);
    EXPECT_EQ(c.GetPartnerOwner(), &ownerB);

    // Disconnect clears both sides and returns the former partner, here c. A second call finds no
    // partner and returns null.
    EXPECT_EQ(b.Disconnect(), &c);
    EXPECT_EQ(c.GetPartner(), nullptr);
    EXPECT_EQ(b.Disconnect(), nullptr);
}

TEST(LinkEnd, DestroyedEndUnlinksItsPartner) {
    LinkEnd a;
    {
        // The inner block ends b's life while a is still linked to it, so b's destructor must
        // clear a's partner; otherwise a would keep the address of a dead object.
        LinkEnd b;
        a.Connect(&b);
        ASSERT_EQ(a.GetPartner(), &b);
    }
    EXPECT_EQ(a.GetPartner(), nullptr);
    EXPECT_EQ(a.GetPartnerOwner(), nullptr);
}
