/*
 * Stands between the AI and the world's line, box and sphere tests, turning away input that is not
 * finite, and finds the floor under a point. Floor probes go through one helper which, while at
 * least one memo scope lives, keeps their answers in a single static hash table. Scopes count
 * themselves in and out, and the last one to go forgets all answers by advancing a generation
 * number instead of clearing the slots. The table has no lock.
 */
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIObject/AILineChecks.h"

#include <cmath>
#include <cstdint>
#include <cstring>

bool AILineCheck(const V3D& from, const V3D& to, unsigned mask, V3D* point, sWorldLineHit* hit) {
    if (!AIIsFinite(from) || !AIIsFinite(to))
        return false;
    // Locals take the results so that callers may pass null for either output. Both outputs are
    // written even on a miss, but left alone when the input was turned away.
    V3D at;
    sWorldLineHit record{};
    const bool struck = WorldLine3DTest(from, to, &at, &record, mask);
    if (point)
        *point = at;
    if (hit)
        *hit = record;
    return struck;
}

bool AILineCheckFlyerMask(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit) {
    return AILineCheck(from, to, AI_FLYER_MASK, point, hit);
}

bool AILineCheckWalkerMask(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit) {
    return AILineCheck(from, to, AI_WALKER_MASK, point, hit);
}

bool AIBoxCheck(const V3D& centre, const V3D& lower, const V3D& upper, unsigned mask) {
    if (!AIIsFinite(centre) || !AIIsFinite(lower) || !AIIsFinite(upper))
        return false;
    return WorldBoxTest(centre, lower, upper, mask);
}

bool AIBoxCheckFlyerMask(const V3D& centre, const V3D& lower, const V3D& upper) {
    return AIBoxCheck(centre, lower, upper, AI_FLYER_MASK);
}

bool AILineCheckBothWays(const V3D& a, const V3D& b, float radius, unsigned mask, bool bothWays, V3D* point) {
    if (!AIIsFinite(a) || !AIIsFinite(b) || !std::isfinite(radius))
        return false;
    V3D contact;
    bool struck = WorldSphereTest(a, b, radius, &contact, mask);
    // The way back is tried only after a miss, and not for equal points, where it would repeat the
    // same test.
    if (!struck && bothWays && a != b)
        struck = WorldSphereTest(b, a, radius, &contact, mask);
    if (struck && point)
        *point = contact;
    return struck;
}

bool AILineCheckBothWaysFixedMask(const V3D& a, const V3D& b, float radius, bool bothWays, V3D* point) {
    return AILineCheckBothWays(a, b, radius, AI_WALKER_MASK, bothWays, point);
}

namespace {

// Open addressing over the exact bits of the probe; a full table just stops
// remembering.
struct FloorProbeMemo {
    // The fill limit keeps a quarter of the slots free, so a search for an unknown probe soon
    // meets a free one.
    enum { SLOTS = 256, MAX_FILL = 192 };
    struct Slot {
        uint32_t key[5];
        // A slot counts as filled only while this equals the memo's generation.
        uint32_t generation;
        bool struck;
        V3D hit;
    };
    Slot slots[SLOTS] = {};
    // Starts at 1 while the slots start at 0, so the table begins empty.
    uint32_t generation = 1;
    int fill = 0;
    int scopes = 0;
};

FloorProbeMemo& Memo() {
    static FloorProbeMemo memo;
    return memo;
}

// Bits are compared instead of values: 0 and -0 become different probes, which costs at most a
// second trace.
uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof(b));
    return b;
}

bool ProbeLine(unsigned mask, const V3D& point, float depth, V3D* hit) {
    FloorProbeMemo& memo = Memo();
    // Without a scope nothing marks when old answers expire, so each probe goes to the world.
    if (memo.scopes == 0)
        return AILineCheck(point, point - V3D(0.0f, depth, 0.0f), mask, hit, nullptr);
    const uint32_t key[5] = {mask, Bits(point.x), Bits(point.y), Bits(point.z), Bits(depth)};
    // Independent products, so the words mix side by side.
    const uint64_t m = (uint64_t(key[1]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(key[2]) * 0xC2B2AE3D27D4EB4Full) ^
                       (uint64_t(key[3]) * 0x165667B19E3779F9ull) ^ (uint64_t(key[4]) * 0x27D4EB2F165667C5ull) ^ key[0];
    // Folds the upper half into the lower, since the slot index uses only the low bits.
    const uint32_t h = uint32_t(m >> 32) ^ uint32_t(m);
    for (uint32_t i = 0; i < FloorProbeMemo::SLOTS; ++i) {
        FloorProbeMemo::Slot& slot = memo.slots[(h + i) % FloorProbeMemo::SLOTS];
        // Entries are never removed one by one, so the first slot of another generation proves the
        // probe is not stored. It is traced now and kept if there is room.
        if (slot.generation != memo.generation) {
            const bool struck = AILineCheck(point, point - V3D(0.0f, depth, 0.0f), mask, hit, nullptr);
            if (memo.fill < FloorProbeMemo::MAX_FILL) {
                std::memcpy(slot.key, key, sizeof(key));
                slot.generation = memo.generation;
                slot.struck = struck;
                // Misses are stored too, together with their hit value, so a repeated miss also
                // saves a trace.
                slot.hit = *hit;
                ++memo.fill;
            }
            return struck;
        }
        if (std::memcmp(slot.key, key, sizeof(key)) == 0) {
            *hit = slot.hit;
            return slot.struck;
        }
    }
    return AILineCheck(point, point - V3D(0.0f, depth, 0.0f), mask, hit, nullptr);
}

} // namespace

AIFloorProbeMemo::AIFloorProbeMemo() {
    ++Memo().scopes;
}

AIFloorProbeMemo::~AIFloorProbeMemo() {
    FloorProbeMemo& memo = Memo();
    // With nested scopes only the last to end forgets the answers; until then inner scopes share
    // them.
    if (--memo.scopes == 0) {
        memo.fill = 0;
        // Generation 0 marks a slot never used; a wrap forgets every slot.
        if (++memo.generation == 0) {
            for (FloorProbeMemo::Slot& slot : memo.slots)
                slot.generation = 0;
            memo.generation = 1;
        }
    }
}

bool AIProbeFloor(unsigned mask, const V3D& point, V3D* out, float raise, float depth) {
    V3D hit;
    if (ProbeLine(mask, point, depth, &hit)) {
        *out = hit + V3D(0.0f, raise, 0.0f);
        return true;
    }
    *out = point;
    return false;
}

bool AIProbeFloorWithMask(unsigned mask, const V3D& point, V3D* out, float raise, float depth) {
    // Every failed try leaves its own shifted start in out, so after three misses out is set back
    // to the unshifted point.
    const V3D tries[3] = {point, point + V3D(15.0f, 0.0f, 0.0f), point + V3D(0.0f, 0.0f, 15.0f)};
    for (const V3D& from : tries) {
        if (AIProbeFloor(mask, from, out, raise, depth))
            return true;
    }
    *out = point;
    return false;
}
