// Strip builder, second half: the builder's entry, the split of committed
// chains to the simulated cache size, the move of short pieces into a face
// list, the ordering of both by simulated FIFO hits and winding, and the
// emission of strip indices.
//
// The simulated cache holds cache size - 6 entries (at least one); a piece
// holds that many real faces, with up to three more rather than a tiny tail.
// Chains are ordered greedily: the one whose faces have the fewest
// neighbours first, then always the one with the most cache hits per face,
// preferring on a tie the one whose first triangle keeps the wanted winding.
#include "Engine3d/Engine/StripBuilder.h"

#include <algorithm>

StripCacheFifo::StripCacheFifo(int entries, int vertexRange) {
    // A cache at least as large as the vertex range never drops a vertex, so
    // one of exactly that size answers every lookup the same way.
    int n = entries < 1 ? 1 : entries;
    if (vertexRange > 0 && n > vertexRange)
        n = vertexRange;
    m_entries.assign(size_t(n), -1);
    m_counts.assign(size_t(vertexRange > 0 ? vertexRange : 0), 0);
    m_emptyLeft = n;
}

bool StripCacheFifo::Contains(int32_t v) const {
    if (v == -1)
        return m_emptyLeft > 0;
    if (v < 0 || size_t(v) >= m_counts.size())
        return false;
    return m_counts[size_t(v)] > 0;
}

void StripCacheFifo::Push(int32_t v) {
    int n = int(m_entries.size());
    m_head = (m_head + n - 1) % n;
    int32_t dropped = m_entries[size_t(m_head)];
    if (dropped == -1)
        --m_emptyLeft;
    else if (dropped >= 0 && size_t(dropped) < m_counts.size() && --m_counts[size_t(dropped)] == 0 && m_tracking)
        m_changes.emplace_back(dropped, -1);
    m_entries[size_t(m_head)] = v;
    if (v == -1)
        ++m_emptyLeft;
    else if (v >= 0 && size_t(v) < m_counts.size() && ++m_counts[size_t(v)] == 1 && m_tracking)
        m_changes.emplace_back(v, 1);
}

std::vector<std::pair<int32_t, int>> StripCacheFifo::TakeChanges() {
    std::vector<std::pair<int32_t, int>> out;
    out.swap(m_changes);
    return out;
}

int StripCacheFifo::HitsFace(const StripFace& f) const {
    return int(Contains(f.vert0)) + int(Contains(f.vert1)) + int(Contains(f.vert2));
}

void StripCacheFifo::AddFace(const StripFace& f) {
    for (int32_t v : {f.vert0, f.vert1, f.vert2})
        if (!Contains(v))
            Push(v);
}

double StripCacheFifo::HitsChain(const StripChain& q) const {
    if (q.faces.empty())
        return 0.0;
    int hits = 0;
    for (const StripFace* f : q.faces)
        hits += HitsFace(*f);
    return double(hits) / double(q.faces.size());
}

void StripCacheFifo::AddChain(const StripChain& q) {
    for (const StripFace* f : q.faces)
        AddFace(*f);
}

void StripFreeResults(StripResults* results) {
    for (StripChain* c : results->chains) {
        for (StripFace* f : c->faces)
            delete f;
        delete c;
    }
    for (StripFace* f : results->faceList)
        delete f;
    results->chains.clear();
    results->faceList.clear();
}

void ChainFirstTriangle(const StripChain& q, bool degenerateRule, int32_t t[3]) {
    const std::vector<StripFace*>& f = q.faces;
    t[0] = f[0]->vert0;
    t[1] = f[0]->vert1;
    t[2] = f[0]->vert2;
    if (f.size() > 1) {
        // The vertex the second face lacks comes first.
        int32_t u = VertexNotIn(*f[1], t);
        if (u == t[1])
            std::swap(t[0], t[1]);
        else if (u == t[2])
            std::swap(t[0], t[2]);
    }
    if (f.size() > 2) {
        if (degenerateRule && IsDegenerateFace(*f[1])) {
            if (t[1] == f[1]->vert1)
                std::swap(t[1], t[2]);
        } else {
            // The vertex shared with the third face comes last.
            int32_t s0, s1;
            SharedVertices(*f[2], t, &s0, &s1);
            if (s0 == t[1] && s1 == -1)
                std::swap(t[1], t[2]);
        }
    }
}

void StripBuilder::Run(const uint16_t* indices, uint32_t count, int32_t cacheSize, uint32_t minFaces,
                       uint16_t largestIndex, StripResults* out) {
    jumpFraction = 0.0f;
    firstSearch = true;
    int64_t entries = int64_t(cacheSize) - 6;
    cacheEntries = entries < 1 ? 1 : int32_t(entries);
    minStripFaces = minFaces;
    indexCopy.assign(indices, indices + count);
    BuildAdjacency(largestIndex);
    std::vector<StripChain*> committed = RunTrials(10);
    SplitAndOrder(committed, out);
    FreeEdges();
    faceTable.clear();
}

void StripBuilder::SplitAndOrder(std::vector<StripChain*>& committed, StripResults* out) {
    const int t = cacheEntries;
    std::vector<StripChain*> pieces;
    for (StripChain* k : committed) {
        const std::vector<StripFace*>& faces = k->faces;
        int real = 0;
        for (const StripFace* f : faces)
            real += IsDegenerateFace(*f) ? 0 : 1;
        if (real <= t) {
            StripChain* c = new StripChain;
            c->faces = faces;
            pieces.push_back(c);
            delete k;
            continue;
        }
        size_t pos = 0;
        // A piece of `want` real faces; degenerate faces before its first
        // real one are dropped, so no piece starts with a swap.
        auto takePiece = [&](int want) {
            StripChain* c = new StripChain;
            int got = 0;
            while (got < want && pos < faces.size()) {
                StripFace* f = faces[pos++];
                if (IsDegenerateFace(*f)) {
                    if (got == 0) {
                        if (f->isFiller)
                            delete f;
                    } else {
                        c->faces.push_back(f);
                    }
                } else {
                    c->faces.push_back(f);
                    ++got;
                }
            }
            pieces.push_back(c);
        };
        int whole = real / t;
        int left = real % t;
        for (int p = 0; p < whole; ++p)
            takePiece(t);
        if (left >= 1 && left <= 3) {
            StripChain* last = pieces.back();
            while (left > 0 && pos < faces.size()) {
                StripFace* f = faces[pos++];
                last->faces.push_back(f);
                if (!IsDegenerateFace(*f))
                    --left;
            }
            left = 0;
        }
        if (left > 0)
            takePiece(left);
        // Only swaps can be left over, never an input face.
        while (pos < faces.size()) {
            StripFace* f = faces[pos++];
            if (f->isFiller)
                delete f;
        }
        delete k;
    }
    committed.clear();

    MoveShortChains(pieces, out);
    std::vector<StripChain*>& longChains = pieces;
    if (longChains.empty())
        return;

    StripCacheFifo cache(cacheEntries, m_vertexRange);
    StripChain* first = nullptr;
    double lowest = 10000.0;
    for (StripChain* c : longChains) {
        int neighbours = 0;
        for (const StripFace* f : c->faces)
            neighbours += NeighbourCount(*f);
        double mean = double(neighbours) / double(c->faces.size());
        if (mean < lowest) {
            lowest = mean;
            first = c;
        }
    }
    if (!first)
        first = longChains[0];

    // Each chain's cache hits are kept as a running sum: a vertex entering
    // or leaving the cache changes the sum of every chain using it by the
    // number of its corners there. The same integers a rescan would give,
    // hence the same picks.
    const size_t chainCount = longChains.size();
    std::vector<std::pair<int32_t, uint32_t>> corners;
    for (size_t c = 0; c < chainCount; ++c)
        for (const StripFace* f : longChains[c]->faces)
            for (int32_t v : {f->vert0, f->vert1, f->vert2})
                if (v >= 0 && v < m_vertexRange)
                    corners.emplace_back(v, uint32_t(c));
    std::sort(corners.begin(), corners.end());
    std::vector<uint32_t> firstUse(size_t(m_vertexRange) + 1, 0);
    std::vector<std::pair<uint32_t, int>> uses; // (chain, corners), grouped by vertex
    for (size_t i = 0; i < corners.size();) {
        size_t j = i;
        while (j < corners.size() && corners[j] == corners[i])
            ++j;
        uses.emplace_back(corners[i].second, int(j - i));
        ++firstUse[size_t(corners[i].first) + 1];
        i = j;
    }
    for (int v = 0; v < m_vertexRange; ++v)
        firstUse[size_t(v) + 1] += firstUse[size_t(v)];
    std::vector<int64_t> hits(chainCount, 0);
    cache.TrackChanges(true);
    auto addChain = [&](StripChain* q) {
        cache.AddChain(*q);
        for (const std::pair<int32_t, int>& change : cache.TakeChanges())
            for (uint32_t k = firstUse[size_t(change.first)]; k < firstUse[size_t(change.first) + 1]; ++k)
                hits[uses[k].first] += int64_t(change.second) * uses[k].second;
    };

    addChain(first);
    out->chains.push_back(first);
    first->visited = true;
    bool wantsClockwise = first->faces.size() % 2 == 0;
    for (;;) {
        double best = -1.0;
        StripChain* choice = nullptr;
        for (size_t ci = 0; ci < chainCount; ++ci) {
            StripChain* c = longChains[ci];
            if (c->visited)
                continue;
            double h = rescanChainHits ? cache.HitsChain(*c) : double(hits[ci]) / double(c->faces.size());
            if (h > best) {
                best = h;
                choice = c;
            } else if (h == best) {
                int32_t tri[3];
                ChainFirstTriangle(*c, false, tri);
                if (KeepsWinding(*c->faces[0], tri[0], tri[1]) == wantsClockwise)
                    choice = c;
            }
        }
        if (!choice)
            break;
        choice->visited = true;
        addChain(choice);
        out->chains.push_back(choice);
        if (choice->faces.size() % 2 == 1)
            wantsClockwise = !wantsClockwise;
    }
}

void StripBuilder::MoveShortChains(std::vector<StripChain*>& pieces, StripResults* out) {
    std::vector<StripFace*> pool;
    std::vector<StripChain*> longChains;
    for (StripChain* c : pieces) {
        if (c->faces.size() < size_t(minStripFaces)) {
            pool.insert(pool.end(), c->faces.begin(), c->faces.end());
            delete c;
        } else {
            longChains.push_back(c);
        }
    }
    pieces = longChains;
    if (pool.empty())
        return;
    StripCacheFifo cache(cacheEntries, m_vertexRange);
    std::vector<uint8_t> picked(pool.size(), 0);
    for (size_t k = 0; k < pool.size(); ++k) {
        int best = -1;
        size_t choice = 0;
        for (size_t i = 0; i < pool.size(); ++i) {
            if (picked[i])
                continue;
            int h = cache.HitsFace(*pool[i]);
            if (h > best) {
                best = h;
                choice = i;
            }
        }
        picked[choice] = 1;
        cache.AddFace(*pool[choice]);
        out->faceList.push_back(pool[choice]);
    }
}

uint32_t EmitStripIndices(const std::vector<StripChain*>& chains, bool join, bool restartOn, uint32_t restartIndex,
                          std::vector<int32_t>* stream) {
    uint32_t separate = 0;
    for (size_t i = 0; i < chains.size(); ++i) {
        const std::vector<StripFace*>& f = chains[i]->faces;
        if (f.empty())
            continue;
        int32_t t[3];
        ChainFirstTriangle(*chains[i], true, t);
        bool keeps = KeepsWinding(*f[0], t[0], t[1]);
        if (i > 0 && join && !restartOn) {
            // Degenerate joins; the second copy puts the first real triangle
            // at a position whose parity matches its winding.
            stream->push_back(t[0]);
            if ((stream->size() % 2 == 0) != keeps)
                stream->push_back(t[0]);
        } else if (!keeps) {
            stream->push_back(t[0]);
        }
        stream->insert(stream->end(), {t[0], t[1], t[2]});
        int32_t last[3] = {t[0], t[1], t[2]};
        for (size_t k = 1; k < f.size(); ++k) {
            int32_t g[3] = {f[k]->vert0, f[k]->vert1, f[k]->vert2};
            StripFace lastFace(last[0], last[1], last[2]);
            int32_t u = VertexNotIn(lastFace, g);
            if (u != -1) {
                stream->push_back(u);
                last[0] = last[1];
                last[1] = last[2];
                last[2] = u;
            } else {
                stream->push_back(f[k]->vert2);
                last[0] = g[0];
                last[1] = g[1];
                last[2] = g[2];
            }
        }
        if (join && !restartOn) {
            if (i + 1 < chains.size())
                stream->push_back(last[2]);
        } else if (restartOn) {
            stream->push_back(int32_t(restartIndex));
        } else {
            stream->push_back(-1);
            ++separate;
        }
    }
    if (join || restartOn)
        separate = 1;
    return separate;
}
