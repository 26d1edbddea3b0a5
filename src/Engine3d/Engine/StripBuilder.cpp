// Strip builder, first half: the face and edge tables, seed sampling and the
// trials that grow chains of adjacent faces.
//
// A face is "taken" for a chain when it is committed to any chain or held by
// the chain's own trial; it is "in" a chain when the chain's id is the one it
// was last taken under. Each pass samples up to ten seeds, grows six trials
// from each (three start edges, two directions) and commits the trial with
// the longest mean chain, so a pass may leave faces for the next one.
#include "Engine3d/Engine/StripBuilder.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Packs the vertices in the order given, 16 bits each, so (1, 2, 3) becomes 0x000300020001. The
// order counts: (2, 3, 1) has another key although it is the same triangle turned round.
uint64_t FaceKey(int32_t a, int32_t b, int32_t c) {
    return uint64_t(uint16_t(a)) | (uint64_t(uint16_t(b)) << 16) | (uint64_t(uint16_t(c)) << 32);
}

// The first vertex of f that is none of the last two entries of s.
int32_t ThirdVertex(const std::vector<int32_t>& s, const StripFace& f) {
    int32_t p = s[s.size() - 2], q = s[s.size() - 1];
    for (int32_t v : {f.vert0, f.vert1, f.vert2})
        if (v != p && v != q)
            return v;
    // Reached when all three vertices lie in the last two entries, so f must repeat one. Table
    // faces have three different vertices and return from the loop.
    if (f.vert0 == f.vert1 || f.vert0 == f.vert2)
        return f.vert0;
    if (f.vert1 == f.vert2)
        return f.vert1;
    return -1;
}

} // namespace

bool IsDegenerateFace(const StripFace& f) {
    return f.vert0 == f.vert1 || f.vert1 == f.vert2 || f.vert0 == f.vert2;
}

// The answer comes from g, not f: for f (1, 2, 3) and g (0, 1, 2) it is 0. -1 means f has every
// vertex of g.
int32_t VertexNotIn(const StripFace& f, const int32_t g[3]) {
    for (int i = 0; i < 3; ++i)
        if (g[i] != f.vert0 && g[i] != f.vert1 && g[i] != f.vert2)
            return g[i];
    return -1;
}

// The results follow the order of g and stop at two. For f (2, 1, 3) and g (0, 1, 2), s0 is 1 and
// s1 is 2; a single shared vertex leaves s1 at -1.
void SharedVertices(const StripFace& f, const int32_t g[3], int32_t* s0, int32_t* s1) {
    *s0 = *s1 = -1;
    for (int i = 0; i < 3; ++i)
        if (g[i] == f.vert0 || g[i] == f.vert1 || g[i] == f.vert2) {
            if (*s0 == -1) {
                *s0 = g[i];
            } else {
                *s1 = g[i];
                return;
            }
        }
}

// True when y follows x in the cyclic order of f: for (4, 5, 6) the pair (6, 4) keeps the winding
// and (5, 4) does not. x must be a vertex of f, because the last return takes it to be vert2
// without a test.
bool KeepsWinding(const StripFace& f, int32_t x, int32_t y) {
    if (f.vert0 == x)
        return f.vert1 == y;
    if (f.vert1 == x)
        return f.vert2 == y;
    return f.vert0 == y;
}

StripBuilder::StripBuilder() = default;

StripBuilder::~StripBuilder() {
    // Run hands every face out and empties the table; a builder stopped
    // part way still owns the faces it made.
    for (StripFace* f : faceTable)
        delete f;
    FreeEdges();
}

// Edges have no direction here: (x, y) and (y, x) find the same record. Each record hangs in the
// lists of both its ends, so the link to follow depends on which end x is.
StripEdge* StripBuilder::FindEdge(int32_t x, int32_t y) const {
    if (x < 0 || x >= m_vertexRange)
        return nullptr;
    StripEdge* e = m_edgeHeads[size_t(x)];
    while (e) {
        if (e->vA == x) {
            if (e->vB == y)
                return e;
            e = e->nextAtA;
        } else {
            if (e->vA == y)
                return e;
            e = e->nextAtB;
        }
    }
    return nullptr;
}

// Null on a border edge. An edge records two faces at most, so a further face on it, recorded on
// neither side, gets faceA as its neighbour.
StripFace* StripBuilder::OtherFace(int32_t x, int32_t y, const StripFace* f) const {
    StripEdge* e = FindEdge(x, y);
    if (!e)
        return nullptr;
    return e->faceA == f ? e->faceB : e->faceA;
}

int StripBuilder::NeighbourCount(const StripFace& f) const {
    return (OtherFace(f.vert0, f.vert1, &f) ? 1 : 0) + (OtherFace(f.vert1, f.vert2, &f) ? 1 : 0) +
           (OtherFace(f.vert2, f.vert0, &f) ? 1 : 0);
}

// indexCopy must be filled first, and largestIndex must be no less than any index in it, since the
// list heads are indexed without a check. The range is an int because 65535 + 1 does not fit 16
// bits.
void StripBuilder::BuildAdjacency(uint16_t largestIndex) {
    m_vertexRange = int(largestIndex) + 1;
    m_edgeHeads.assign(size_t(m_vertexRange), nullptr);
    m_vertexStamp.assign(size_t(m_vertexRange), 0u);
    size_t triangles = indexCopy.size() / 3;
    faceTable.reserve(triangles);
    // Same answer as scanning the table for an equal face, without the scan.
    std::unordered_set<uint64_t> inTable;
    for (size_t t = 0; t < triangles; ++t) {
        int32_t i[3] = {indexCopy[3 * t], indexCopy[3 * t + 1], indexCopy[3 * t + 2]};
        // An edge from a vertex to itself would be met only once in FreeEdges, so its use count
        // would never reach zero.
        if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2])
            continue;
        StripFace* face = new StripFace(i[0], i[1], i[2]);
        StripEdge* filled[3];
        int filledCount = 0;
        bool made = false;
        for (int k = 0; k < 3; ++k) {
            int32_t a = i[k], b = i[(k + 1) % 3];
            StripEdge* e = FindEdge(a, b);
            if (e) {
                // Only a free second side is filled. A third triangle on the edge stays in the
                // table but is not recorded there; filled remembers the sides taken, in case the
                // face is dropped below.
                if (!e->faceB) {
                    e->faceB = face;
                    filled[filledCount++] = e;
                }
                continue;
            }
            e = new StripEdge;
            e->vA = a;
            e->vB = b;
            e->faceA = face;
            e->nextAtA = m_edgeHeads[size_t(a)];
            m_edgeHeads[size_t(a)] = e;
            e->nextAtB = m_edgeHeads[size_t(b)];
            m_edgeHeads[size_t(b)] = e;
            made = true;
        }
        // A repeat is dropped only if its vertices come in the same order: a second (0, 1, 2)
        // goes, while (1, 2, 0) stays as a face of its own.
        uint64_t key = FaceKey(i[0], i[1], i[2]);
        if (!made && inTable.count(key)) {
            delete face;
            // The repeat may have entered itself as second face on edges of the first copy; those
            // pointers must be cleared, as the face is gone.
            for (int k = 0; k < filledCount; ++k)
                filled[k]->faceB = nullptr;
            continue;
        }
        inTable.insert(key);
        faceTable.push_back(face);
    }
}

void StripBuilder::FreeEdges() {
    for (int v = 0; v < m_vertexRange; ++v) {
        StripEdge* e = m_edgeHeads[size_t(v)];
        while (e) {
            // The next link is read before the edge can be deleted. An edge starts with two uses,
            // one per end, and is deleted when the walk meets it in the second list.
            StripEdge* next = e->vA == v ? e->nextAtA : e->nextAtB;
            if (--e->uses == 0)
                delete e;
            e = next;
        }
    }
    // With the range at zero a second call does nothing, so the destructor can follow Run, and
    // FindEdge answers null.
    m_edgeHeads.clear();
    m_vertexRange = 0;
}

// The index of the face with the most edges lacking a neighbour, the earliest on a tie; -1 when no
// face has an open edge.
int StripBuilder::FindBorderFace() {
    int best = -1, bestCount = 0;
    for (size_t n = 0; n < faceTable.size(); ++n) {
        const StripFace* f = faceTable[n];
        int open = (OtherFace(f->vert0, f->vert1, f) ? 0 : 1) + (OtherFace(f->vert1, f->vert2, f) ? 0 : 1) +
                   (OtherFace(f->vert2, f->vert0, f) ? 0 : 1);
        if (open > bestCount) {
            bestCount = open;
            best = int(n);
        }
    }
    return best;
}

// The first call starts at a border face, later ones at a moving fraction of the table; both scan
// forward with wraparound to the first uncommitted face. Null means that every face is committed.
// Trial marks are not looked at, so calls within one pass can return the same face.
StripFace* StripBuilder::NextSeedFace() {
    int n = int(faceTable.size());
    if (n == 0)
        return nullptr;
    int start;
    if (firstSearch) {
        start = FindBorderFace();
        firstSearch = false;
    } else {
        start = int(float(n - 1) * jumpFraction);
    }
    if (start == -1)
        start = int(float(n - 1) * jumpFraction);
    StripFace* found = nullptr;
    int i = start;
    do {
        if (faceTable[size_t(i)]->chainId < 0) {
            found = faceTable[size_t(i)];
            break;
        }
        i = (i + 1) % n;
    } while (i != start);
    // This steps on the first search too, so after Run's reset to 0 the second call uses 0.1: with
    // 101 faces it starts at face 10. Restarting at 0.05 moves later rounds to points between the
    // earlier ones.
    jumpFraction += 0.1f;
    if (jumpFraction > 1.0f)
        jumpFraction = 0.05f;
    return found;
}

bool StripBuilder::Taken(const StripFace* f, const StripChain& q) const {
    return f->chainId >= 0 || (q.trialId >= 0 && f->trialId == q.trialId);
}

bool StripBuilder::In(const StripFace* f, const StripChain& q) const {
    return f && (q.trialId >= 0 ? f->trialChainId : f->chainId) == q.chainId;
}

// A trial leaves chainId alone, so a losing trial needs no undo on its input faces.
void StripBuilder::Take(StripFace* f, const StripChain& q) {
    if (q.trialId >= 0) {
        f->trialId = q.trialId;
        f->trialChainId = q.chainId;
    } else {
        f->trialId = -1;
        f->chainId = q.chainId;
    }
}

// Grows q from its start face in both directions, marking each face as it goes; the marks also end
// a walk that comes round to its own start.
void StripBuilder::Grow(StripChain& q) {
    StripFace* f0 = q.start.face;
    StripEdge* e = q.start.edge;
    std::vector<StripFace*> forwardFaces{f0};
    Take(f0, q);
    if (!e) {
        q.faces = forwardFaces;
        return;
    }
    // One walk over adjacent faces from the edge (x, y) of `from`; the
    // backward walk also stops at a face that brings no new vertex.
    auto walk = [&](std::vector<StripFace*>& faces, std::vector<int32_t>& s, int32_t x, int32_t y, StripFace* from,
                    bool backward) {
        StripFace* next = OtherFace(x, y, from);
        while (next && !Taken(next, q)) {
            if (backward && !AddsVertex(*next))
                break;
            // s holds the strip's vertices and (x, y) its last two. From (0, 1, 2) entered at edge
            // (0, 1), the walk crosses (1, 2) into (2, 1, 3), pushes 3 and goes on across (2, 3).
            int32_t z = ThirdVertex(s, *next);
            int32_t xNext = y;
            StripFace* after = OtherFace(y, z, next);
            if (!after || Taken(after, q)) {
                // The walk would end after next: swap around x when the face
                // on next's other edge at x is still free.
                StripFace* alt = OtherFace(x, z, next);
                if (alt && !Taken(alt, q)) {
                    // Repeating x gives x, y, x, z, so the strip leaves next through edge (x, z)
                    // instead of (y, z). The filler is not in faceTable: the chain owns it, and
                    // fillerCount keeps it out of the trial's score.
                    StripFace* filler = new StripFace(x, y, x);
                    filler->isFiller = true;
                    faces.push_back(filler);
                    Take(filler, q);
                    s.push_back(x);
                    xNext = x;
                    ++q.fillerCount;
                }
            }
            faces.push_back(next);
            Take(next, q);
            s.push_back(z);
            if (backward)
                MarkVertices(*next);
            x = xNext;
            y = z;
            next = OtherFace(x, y, next);
        }
    };
    int32_t a = q.start.forward ? e->vA : e->vB;
    int32_t b = q.start.forward ? e->vB : e->vA;
    std::vector<int32_t> s{a, b};
    int32_t w = ThirdVertex(s, *f0);
    s.push_back(w);
    walk(forwardFaces, s, b, w, f0, false);

    // The vertices of every face seen so far, stamped per vertex: the same
    // answer as looking through the faces, without the scan.
    if (++m_stampGen == 0) {
        // After the counter wraps, old stamps could equal a new generation, so all are cleared;
        // numbering resumes at 1 because 0 marks an unstamped vertex.
        std::fill(m_vertexStamp.begin(), m_vertexStamp.end(), 0u);
        m_stampGen = 1;
    }
    for (StripFace* f : forwardFaces)
        MarkVertices(*f);
    std::vector<StripFace*> backwardFaces;
    // The backward walk leaves f0 across the start edge itself. f0 is already in the forward list
    // and must not be added again.
    s = {w, b, a};
    walk(backwardFaces, s, b, a, f0, true);
    // Backward faces were found moving away from f0, so they are reversed: backward b1, b2 and
    // forward f0, f1 give b2, b1, f0, f1.
    q.faces.assign(backwardFaces.rbegin(), backwardFaces.rend());
    q.faces.insert(q.faces.end(), forwardFaces.begin(), forwardFaces.end());
}

void StripBuilder::MarkVertices(const StripFace& f) {
    for (int32_t v : {f.vert0, f.vert1, f.vert2})
        if (v >= 0 && v < m_vertexRange)
            m_vertexStamp[size_t(v)] = m_stampGen;
}

bool StripBuilder::AddsVertex(const StripFace& f) const {
    for (int32_t v : {f.vert0, f.vert1, f.vert2})
        if (v < 0 || v >= m_vertexRange || m_vertexStamp[size_t(v)] != m_stampGen)
            return true;
    return false;
}

bool StripBuilder::TouchesEdge(const StripChain& q, const StripFace& f) const {
    int32_t v[3] = {f.vert0, f.vert1, f.vert2};
    for (int k = 0; k < 3; ++k) {
        StripEdge* e = FindEdge(v[k], v[(k + 1) % 3]);
        if (e && (In(e->faceA, q) || In(e->faceB, q)))
            return true;
    }
    return false;
}

// Looks round the end vertex of q's start edge for an edge with two faces, one outside q and the
// other still free; the free one starts the next chain. q must be grown already, since the tests
// read its marks.
bool StripBuilder::NextChainStart(const StripChain& q, StripStart* out) const {
    if (!q.start.edge)
        return false;
    int32_t v = q.start.forward ? q.start.edge->vB : q.start.edge->vA;
    if (v < 0 || v >= m_vertexRange)
        return false;
    StripEdge* e = m_edgeHeads[size_t(v)];
    while (e) {
        StripFace* fa = e->faceA;
        StripFace* fb = e->faceB;
        StripFace* face = nullptr;
        if (fa && !In(fa, q) && fb && !Taken(fb, q))
            face = fb;
        else if (fb && !In(fb, q) && fa && !Taken(fa, q))
            face = fa;
        if (face) {
            out->face = face;
            out->edge = e;
            // If the face borders q, the new start edge runs away from v and the next search turns
            // about its other end; if not, it runs into v and the search stays there.
            out->forward = TouchesEdge(q, *face) ? e->vA == v : e->vB == v;
            return true;
        }
        e = e->vA == v ? e->nextAtA : e->nextAtB;
    }
    return false;
}

// Every pass commits at least its winner's seed face, so the loop ends. Commits come after
// sampling, so NextSeedFace can only return null on a pass's first sample, when there are no
// trials to judge.
std::vector<StripChain*> StripBuilder::RunTrials(int samples) {
    std::vector<StripChain*> committed;
    int32_t chainIds = 0, trialIds = 0;
    for (;;) {
        std::vector<std::vector<StripChain*>> trials;
        std::vector<StripFace*> tried;
        bool finished = false;
        for (int sample = 0; sample < samples; ++sample) {
            StripFace* f = NextSeedFace();
            if (!f) {
                finished = true;
                break;
            }
            if (std::find(tried.begin(), tried.end(), f) != tried.end())
                continue;
            tried.push_back(f);
            StripEdge* edges[3] = {FindEdge(f->vert0, f->vert1), FindEdge(f->vert1, f->vert2),
                                   FindEdge(f->vert2, f->vert0)};
            // d / 2 picks the edge and d % 2 the direction: d = 3 is the second edge, backward.
            for (int d = 0; d < 6; ++d) {
                StripChain* c = new StripChain;
                c->start.face = f;
                c->start.edge = edges[d / 2];
                c->start.forward = d % 2 == 0;
                c->chainId = chainIds++;
                c->trialId = trialIds++;
                trials.push_back({c});
            }
        }
        for (std::vector<StripChain*>& trial : trials) {
            Grow(*trial[0]);
            StripStart start;
            // Chains of one trial share its trial id, so each avoids the faces of those before it.
            while (NextChainStart(*trial.back(), &start)) {
                StripChain* c = new StripChain;
                c->start = start;
                c->chainId = chainIds++;
                c->trialId = trial[0]->trialId;
                Grow(*c);
                trial.push_back(c);
            }
        }
        if (!trials.empty()) {
            size_t winner = 0;
            double best = 0.0;
            for (size_t t = 0; t < trials.size(); ++t) {
                // Fillers do not count: chains of 9 and 3 real faces score 6 and lose to a single
                // chain of 7. On a tie the earlier trial stays.
                double faces = 0.0;
                for (const StripChain* c : trials[t])
                    faces += double(int(c->faces.size()) - c->fillerCount);
                double mean = faces / double(trials[t].size()) + double(trials[t].size()) * 0.0;
                if (mean > best) {
                    best = mean;
                    winner = t;
                }
            }
            for (StripChain* c : trials[winner]) {
                // The trial id must be cleared before Take, which otherwise would write trial
                // marks and leave the faces uncommitted.
                c->trialId = -1;
                committed.push_back(c);
                for (StripFace* f : c->faces)
                    Take(f, *c);
            }
            for (size_t t = 0; t < trials.size(); ++t) {
                if (t == winner)
                    continue;
                // Only fillers die with a losing chain; its other faces belong to faceTable and
                // may be in the winner or a later pass.
                for (StripChain* c : trials[t]) {
                    for (StripFace* f : c->faces)
                        if (f->isFiller)
                            delete f;
                    delete c;
                }
            }
        }
        if (finished)
            break;
    }
    return committed;
}
