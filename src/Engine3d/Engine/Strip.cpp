// Triangle strip generation: the settings, the groups made from the
// builder's ordered chains and face list, check mode and renumbering.
//
// Check mode walks every output triangle (strips read with alternating
// winding) and looks it up among the input triangles, binned by first index
// modulo 100; a rotation of an input triangle matches, a reflection does
// not. Degenerate output triangles are not looked up.
#include "Engine3d/Engine/Strip.h"

#include "Engine3d/Engine/StripBuilder.h"

#include <cstring>
#include <vector>

// Turns an indexed triangle list into strip and list groups, and can renumber the indices of such
// groups by first use. The setters change one shared settings object, which StripBuildGroups
// copies at its start before running the builder. The builder's chains and loose faces are then
// flattened into 32-bit values and narrowed to 16 bits as each group is filled. Groups own their
// index memory and are handed to the caller as an array, to be given back through
// StripReleaseGroups.
StripSettings& GetStripSettings() {
    static StripSettings settings;
    return settings;
}

void StripSetRestart(uint32_t value) {
    GetStripSettings().restartOn = true;
    GetStripSettings().restartIndex = value;
}
// Only the flag is cleared; the stored restart index stays until StripSetRestart replaces it.
void StripClearRestart() {
    GetStripSettings().restartOn = false;
}
void StripSetListOnly(bool flag) {
    GetStripSettings().listOnly = flag;
}
void StripSetCacheEntries(int n) {
    GetStripSettings().cacheSize = n;
}
void StripSetJoin(bool flag) {
    GetStripSettings().join = flag;
}
void StripSetMinFaces(uint32_t n) {
    GetStripSettings().minStripFaces = n;
}

StripGroup::~StripGroup() {
    MemFree(indices);
}

// Old contents are freed, not copied. With n of 0, or when the allocation fails, indices is null
// and indexCount 0, so loops bounded by indexCount never touch the null pointer.
void StripGroup::AllocIndices(uint32_t n) {
    MemFree(indices);
    indices = n ? static_cast<uint16_t*>(MEM_ALLOC(size_t(n) * sizeof(uint16_t), MEMORY_TYPE_Unknown)) : nullptr;
    indexCount = indices ? n : 0;
}

// Takes an array made by StripBuildGroups or StripRenumberGroups; delete[] runs each group's
// destructor, which frees its indices.
void StripReleaseGroups(StripGroup* groups) {
    delete[] groups;
}

namespace {

// Copies the half-open range [from, to). Separators of -1 must lie outside it, since narrowing
// would turn them into index 65535.
void FillGroup(StripGroup& g, StripGroupKind kind, const std::vector<int32_t>& values, size_t from, size_t to) {
    g.kind = kind;
    g.AllocIndices(uint32_t(to - from));
    for (size_t i = from; i < to && g.indices; ++i)
        g.indices[i - from] = uint16_t(values[i]);
}

void AppendFace(std::vector<int32_t>& out, const StripFace& f) {
    out.push_back(f.vert0);
    out.push_back(f.vert1);
    out.push_back(f.vert2);
}

// Compares the three rotations, which keep the winding: (1, 2, 3) matches (2, 3, 1) but not (1, 3,
// 2).
bool SameTriangle(const uint16_t* t, uint16_t x, uint16_t y, uint16_t z) {
    return (t[0] == x && t[1] == y && t[2] == z) || (t[0] == y && t[1] == z && t[2] == x) ||
           (t[0] == z && t[1] == x && t[2] == y);
}

// Checks one direction only: output triangles must occur in the input, but input triangles absent
// from the output are not reported.
bool OutputInInput(const uint16_t* input, uint32_t count, const StripGroup* groups, uint16_t groupCount) {
    std::vector<std::vector<const uint16_t*>> bins(100);
    for (uint32_t t = 0; t + 3 <= count; t += 3)
        bins[input[t] % 100].push_back(input + t);
    auto found = [&](uint16_t x, uint16_t y, uint16_t z) {
        if (x == y || y == z || x == z)
            return true;
        // A rotated triangle may start with any of its corners, so three bins are searched. Input
        // (205, 7, 9) sits in bin 5; output (7, 9, 205) looks in bins 7 and 9 before matching
        // there.
        for (uint16_t key : {x, y, z})
            for (const uint16_t* t : bins[key % 100])
                if (SameTriangle(t, x, y, z))
                    return true;
        return false;
    };
    for (uint16_t g = 0; g < groupCount; ++g) {
        const StripGroup& group = groups[g];
        const uint16_t* i = group.indices;
        if (group.kind == GroupList) {
            for (uint32_t j = 0; j + 3 <= group.indexCount; j += 3)
                if (!found(i[j], i[j + 1], i[j + 2]))
                    return false;
        } else if (group.kind == GroupStrip) {
            bool flip = false;
            for (uint32_t j = 2; j < group.indexCount; ++j) {
                // Each odd triangle swaps its last two corners to undo the strip's alternating
                // winding: strip 0, 1, 2, 3 is read as (0, 1, 2) and then (1, 3, 2).
                bool ok = flip ? found(i[j - 2], i[j], i[j - 1]) : found(i[j - 2], i[j - 1], i[j]);
                if (!ok)
                    return false;
                flip = !flip;
            }
        }
    }
    return true;
}

} // namespace

// The result is false only when check is set and an output triangle was not found in the input.
// The groups are filled in either way and belong to the caller.
bool StripBuildGroups(const uint16_t* indices, uint32_t count, StripGroup** groups, uint16_t* groupCount, bool check) {
    const StripSettings settings = GetStripSettings();
    // A trailing partial triangle is dropped: 7 indices leave 6 for the builder.
    uint32_t whole = count - count % 3;
    uint16_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] > largest)
            largest = indices[i];

    StripResults results;
    {
        // The builder is gone at the end of this block; the code below works from results alone.
        StripBuilder builder;
        builder.Run(indices, whole, settings.cacheSize, settings.minStripFaces, largest, &results);
    }

    if (results.chains.empty() && results.faceList.empty()) {
        // Nothing was kept: one empty list group, so group 0 always exists.
        *groups = new StripGroup[1];
        (*groups)[0].kind = GroupList;
        *groupCount = 1;
        return true;
    }

    // In list mode chains are unrolled into plain triangles. Degenerate faces are left out of the
    // chains, while the loose faces are appended as they are.
    if (settings.listOnly) {
        std::vector<int32_t> list;
        for (const StripChain* c : results.chains)
            for (const StripFace* f : c->faces)
                if (!IsDegenerateFace(*f))
                    AppendFace(list, *f);
        for (const StripFace* f : results.faceList)
            AppendFace(list, *f);
        *groups = new StripGroup[1];
        FillGroup((*groups)[0], GroupList, list, 0, list.size());
        *groupCount = 1;
    } else {
        std::vector<int32_t> stream;
        uint32_t strips =
            EmitStripIndices(results.chains, settings.join, settings.restartOn, settings.restartIndex, &stream);
        // The loose faces take one extra group after the strips: 3 strips and some faces give 4
        // groups, with the list in group 3.
        uint32_t total = strips + (results.faceList.empty() ? 0 : 1);
        *groups = new StripGroup[total ? total : 1];
        *groupCount = uint16_t(total);
        StripGroup* out = *groups;
        // With joining or a restart index the whole stream goes into group 0, so no splitting is
        // needed.
        if (settings.join || settings.restartOn) {
            FillGroup(out[0], GroupStrip, stream, 0, stream.size());
        } else {
            size_t from = 0;
            // Strips are separated by -1 in the stream: 0, 1, 2, 3, -1, 4, 5, 6 gives the ranges
            // [0, 4) and [5, 8). The test is made on the 32-bit values, where -1 cannot be
            // confused with index 65535.
            for (uint32_t k = 0; k < strips; ++k) {
                size_t to = from;
                while (to < stream.size() && stream[to] != -1)
                    ++to;
                FillGroup(out[k], GroupStrip, stream, from, to);
                from = to + 1;
            }
        }
        if (!results.faceList.empty()) {
            std::vector<int32_t> list;
            for (const StripFace* f : results.faceList)
                AppendFace(list, *f);
            FillGroup(out[strips], GroupList, list, 0, list.size());
        }
    }

    bool ok = !check || OutputInInput(indices, count, *groups, *groupCount);
    // Chains and faces are needed until here; the groups hold copies of the indices and outlive
    // them.
    StripFreeResults(&results);
    return ok;
}

// Numbers vertices in order of first use across all groups: 5, 9, 5, 2 becomes 0, 1, 0, 2. The
// source groups are unchanged and the new array is the caller's. The mapping itself is not
// returned, so the vertex data must be reordered by comparing old and new indices at the same
// positions.
void StripRenumberGroups(const StripGroup* groups, uint16_t groupCount, uint16_t vertexCount, StripGroup** out) {
    // The table covers every index met, not only the stated vertex count, so
    // an index beyond it is numbered like any other instead of writing past
    // the table.
    size_t range = vertexCount;
    for (uint16_t g = 0; g < groupCount; ++g)
        for (uint32_t i = 0; i < groups[g].indexCount; ++i)
            if (size_t(groups[g].indices[i]) + 1 > range)
                range = size_t(groups[g].indices[i]) + 1;
    // One table serves all groups, so a vertex shared between them gets the same new number; -1
    // marks one not met yet.
    std::vector<int32_t> table(range, -1);
    int32_t next = 0;
    *out = new StripGroup[groupCount ? groupCount : 1];
    for (uint16_t g = 0; g < groupCount; ++g) {
        StripGroup& dst = (*out)[g];
        dst.kind = groups[g].kind;
        dst.AllocIndices(groups[g].indexCount);
        for (uint32_t i = 0; i < dst.indexCount; ++i) {
            int32_t& entry = table[groups[g].indices[i]];
            if (entry == -1)
                entry = next++;
            dst.indices[i] = uint16_t(entry);
        }
    }
}
