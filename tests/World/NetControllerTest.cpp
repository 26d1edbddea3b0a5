// The sync record: its byte layout, quantisation, the resend rule, forced
// writes, reading back (and refusing damaged records) and the apply window.
#include "WorldTestUtil.h"

#include "Entities/NetController.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Net/NetFlagsForTest.h"
#include "Net/NetGame.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const float kPi = 3.14159265f;

class NetControllerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The packet origin is global state and the round-trip test moves it, so each test starts
        // by putting it back to zero.
        NetPacketOrigin() = V3D();
        obj = static_cast<cObjEntity*>(world->CreateEntity("net1", 0, 0, 0, EntityType::Obj));
    }
    // Writes one record into a fresh buffer; the bytes written.
    std::vector<uint8_t> Write(cNetController& c, uint8_t mask, bool force) {
        uint8_t buffer[64];
        cFileMem file(buffer, sizeof(buffer), 0);
        file.Open("", FILE_MODE_NEW);
        c.Write(mask, *obj, &file, force);
        // Tell gives the bytes actually written, so the size of the returned vector is the exact
        // record length that the tests compare.
        return std::vector<uint8_t>(buffer, buffer + file.Tell());
    }
    bool Read(cNetController& c, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> copy = bytes;
        copy.push_back(0); // room for a non-null buffer; the file ends before it
        // The file is given the size of the record, not of the padded copy, so a shortened record
        // really does run into the end of the file.
        cFileMem file(copy.data(), int(bytes.size()), 0);
        file.Open("", 0);
        return c.Read(&file);
    }
    // The low byte comes first. The cast to a signed 16-bit value brings negatives back: bytes
    // 0x80 0x80 make 0x8080, which reads as -32640.
    static int I16(const std::vector<uint8_t>& b, size_t at) { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); }

    cObjEntity* obj = nullptr;
};

TEST_F(NetControllerTest, ControllerExistsOnlyInNetworkMode) {
    EXPECT_EQ(obj->GetNetController(), nullptr);
    // The flags must be set before the entity is created. They go back to 0 at once so that later
    // tests do not run in network mode.
    SetTestNetFlags(NET_FLAG_GAME);
    cEntity* e = world->CreateEntity("net2", 0, 0, 0, EntityType::Obj);
    SetTestNetFlags(0);
    EXPECT_NE(static_cast<cObjEntity*>(e)->GetNetController(), nullptr);
}

TEST_F(NetControllerTest, RecordLayoutAndQuantisation) {
    cNetController c;
    obj->MoveTo(V3D(1.5f, 2, 3));
    // Bit 0 selects the full form and bit 1 the position: one flags byte plus three 4-byte floats
    // makes 13.
    std::vector<uint8_t> full = Write(c, 0x03, true);
    ASSERT_EQ(full.size(), 13u);
    EXPECT_EQ(full[0], 0x03);
    float x;
    std::memcpy(&x, &full[1], 4);
    EXPECT_FLOAT_EQ(x, 1.5f);

    struct Case {
        float x;
        int written;
    } positions[] = {{100, 3}, {1100000, 32640}, {-1100000, -32640}};
    // Without bit 0 each coordinate takes two bytes. 100 becoming 3 fits steps of 32 units with
    // the remainder dropped, and far positions stop at 32640 in either direction instead of
    // wrapping.
    for (const Case& p : positions) {
        obj->MoveTo(V3D(p.x, 0, 0));
        std::vector<uint8_t> b = Write(c, 0x02, true);
        ASSERT_EQ(b.size(), 7u);
        EXPECT_EQ(I16(b, 1), p.written) << p.x;
    }

    obj->SetLogicAngles(V3D(kPi / 2, 0, 0));
    // Bit 0 also picks the width of the angles: a quarter turn is 16000 in two bytes each, but 63
    // in one byte each, where the fraction is lost.
    std::vector<uint8_t> a16 = Write(c, 0x05, true);
    ASSERT_EQ(a16.size(), 5u);
    EXPECT_EQ(I16(a16, 1), 16000);
    std::vector<uint8_t> a8 = Write(c, 0x04, true);
    ASSERT_EQ(a8.size(), 3u);
    EXPECT_EQ(int8_t(a8[1]), 63);

    // 20 is beyond the one-byte range, so it stops at 127 and reads back as 13.2994, about 0.1047
    // a step. The two-byte form is the coarser one here: 20 becomes 2 and reads back as 13.404, or
    // 6.702 a step.
    obj->SetAngularVelocity(V3D(0, 0, 20));
    std::vector<uint8_t> w8 = Write(c, 0x40, true);
    ASSERT_EQ(w8.size(), 2u);
    EXPECT_EQ(int8_t(w8[1]), 127);
    cNetController r;
    ASSERT_TRUE(Read(r, w8));
    EXPECT_NEAR(r.angularZ, 13.2994, 1e-3);
    std::vector<uint8_t> w16 = Write(c, 0x41, true);
    ASSERT_EQ(w16.size(), 3u);
    EXPECT_EQ(I16(w16, 1), 2);
    ASSERT_TRUE(Read(r, w16));
    EXPECT_NEAR(r.angularZ, 13.404, 1e-3);

    // Both components come out halved, so the vector is shortened as a whole to length 30000 and
    // keeps its direction. Cutting each component by itself would bend it.
    obj->SetVelocity(V3D(36000, 48000, 0)); // length 60000
    std::vector<uint8_t> v = Write(c, 0x10, true);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(I16(v, 1), 18000);
    EXPECT_EQ(I16(v, 3), 24000);
}

TEST_F(NetControllerTest, PositionIsSentFiveSlotsAfterItStopsThenOnlyOnBigMoves) {
    cNetController c;
    obj->MoveTo(V3D(50, 0, 0));
    std::vector<int> sent;
    for (int slot = 0; slot < 8; ++slot) {
        c.ResetSentFlags();
        // A record of one byte holds only the flags, so a larger size means that the position went
        // out.
        sent.push_back(Write(c, 0x02, false).size() > 1);
    }
    // The first 1 is the move itself, the next five are the repeats, and then the record goes
    // quiet.
    EXPECT_EQ(sent, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0}));
    obj->MoveTo(V3D(55, 0, 0)); // under 10 units: still silent
    c.ResetSentFlags();
    EXPECT_EQ(Write(c, 0x02, false).size(), 1u);
    // The distance counts from the last position sent, 50, not from the silent 55: 61 is 11 units
    // away from the first but only 6 from the second.
    obj->MoveTo(V3D(61, 0, 0));
    c.ResetSentFlags();
    EXPECT_EQ(Write(c, 0x02, false).size(), 7u);
    // Forced writes send the mask whatever changed.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Write(c, 0x03, true).size(), 13u);
}

TEST_F(NetControllerTest, EveryFlagCombinationRoundTrips) {
    // With an origin other than zero, the reader must add back what the writer took off: x travels
    // as 320 and has to return as 1320.
    NetPacketOrigin() = V3D(1000, 0, -1000);
    obj->MoveTo(V3D(1320, -64, -2000));
    obj->SetLogicAngles(V3D(0.5f, -1.0f, 2.0f));
    obj->SetVelocity(V3D(10, -20, 30));
    obj->SetAngularVelocity(V3D(1.0f, -2.0f, 3.0f));
    for (int flags = 0; flags < 0x80; ++flags) {
        // A new writer and reader for each mask keep resend counts and earlier fields from hiding
        // a mistake.
        cNetController w, r;
        std::vector<uint8_t> bytes = Write(w, uint8_t(flags), true);
        ASSERT_EQ(int(bytes.size()), cNetController::RecordSize(uint8_t(flags))) << flags;
        ASSERT_TRUE(Read(r, bytes)) << flags;
        EXPECT_EQ(r.flags, flags);
        EXPECT_FLOAT_EQ(r.timeLeft, 0.5f);
        const bool full = flags & 1;
        if (flags & 0x02) {
            EXPECT_NEAR(r.position.x, 1320, full ? 0 : 32);
            EXPECT_NEAR(r.position.z, -2000, full ? 0 : 32);
        }
        if (flags & 0x04) {
            EXPECT_NEAR(r.anglesXY[1], -1.0f, full ? 1e-3 : 0.03) << flags;
        }
        if (flags & 0x08) {
            EXPECT_NEAR(r.angleZ, 2.0f, full ? 1e-3 : 0.03) << flags;
        }
        if (flags & 0x10) {
            EXPECT_NEAR(r.velocity.y, -20, 1e-4);
        }
        if (flags & 0x20) {
            // Full records get the wider tolerance here, because one step of the two-byte angular
            // form is about 6.7.
            EXPECT_NEAR(r.angularXY[1], -2.0f, full ? 6.71 : 0.11) << flags;
        }
        if (flags & 0x40) {
            EXPECT_NEAR(r.angularZ, 3.0f, full ? 6.71 : 0.11) << flags;
        }
    }
}

TEST_F(NetControllerTest, DamagedRecordsAreRefusedWhole) {
    cNetController c;
    obj->MoveTo(V3D(5, 6, 7));
    // 0x7F turns on every field, so the cuts below fall inside each of them as well as between
    // them; cut 0 is the empty record.
    std::vector<uint8_t> good = Write(c, 0x7F, true);
    cNetController r;
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> shorter(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(Read(r, shorter)) << cut;
    }
    std::vector<uint8_t> nan = Write(c, 0x03, true);
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // Offset 5 is the y coordinate, after the flags byte and the x float.
    std::memcpy(&nan[5], &bad, 4);
    EXPECT_FALSE(Read(r, nan));
    // A refused record must leave nothing behind, not even the x that came before the bad value.
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.position, V3D());
    EXPECT_FLOAT_EQ(r.timeLeft, 0.0f);
    EXPECT_GE(CountLines("ERROR : sync record"), int(good.size()) + 1);
}

TEST_F(NetControllerTest, ApplyCopiesOnceThenExtrapolatesForHalfASecond) {
    cNetController r;
    obj->MoveTo(V3D(100, 0, 0));
    obj->SetVelocity(V3D(10, 0, 0));
    cNetController w;
    std::vector<uint8_t> bytes = Write(w, 0x13, true);
    // Clearing the object first means that the values checked below can only have come from the
    // record.
    obj->MoveTo(V3D());
    obj->SetVelocity(V3D());
    ASSERT_TRUE(Read(r, bytes));
    // The first call only copies: x is exactly 100, although 0.1 s was passed in.
    r.Apply(*obj, 0.1f, true);
    EXPECT_EQ(obj->GetLogicPosition(), V3D(100, 0, 0));
    EXPECT_EQ(obj->GetVelocity(), V3D(10, 0, 0));
    for (int i = 0; i < 4; ++i)
        r.Apply(*obj, 0.1f, true);
    // Four further calls at velocity 10 add 1 unit each, giving 104.
    EXPECT_NEAR(obj->GetLogicPosition().x, 104.0f, 1e-3f);
    EXPECT_EQ(obj->GetVelocity(), V3D(10, 0, 0));
    r.Apply(*obj, 0.1f, true);
    r.Apply(*obj, 0.1f, true); // 0.5 s gone: the velocities stop
    EXPECT_EQ(obj->GetVelocity(), V3D());
    const V3D stopped = obj->GetLogicPosition();
    r.Apply(*obj, 0.1f, true);
    EXPECT_EQ(obj->GetLogicPosition(), stopped);
}

} // namespace
