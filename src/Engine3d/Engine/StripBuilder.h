// The strip builder behind StripBuildGroups: faces and per-vertex edge lists
// built from a triangle list, chains of adjacent faces grown in trials from
// sampled seeds (the trial with the longest mean chain is committed each
// pass), then the committed chains split to the simulated cache size, short
// pieces moved to a face list, and both ordered by simulated FIFO hits.
//
// Faces, edges and chains are plain heap records linked by pointer; a face's
// ids say which trial or committed chain holds it. Input faces and the filler
// faces of kept chains leave the builder inside its results, whose owner
// frees them with StripFreeResults. One builder per generation call.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct StripFace {
    int32_t vert0, vert1, vert2;
    int32_t chainId = -1;
    int32_t trialChainId = -1;
    int32_t trialId = -1;
    bool isFiller = false;

    StripFace(int32_t a, int32_t b, int32_t c) : vert0(a), vert1(b), vert2(c) {}
};

struct StripEdge {
    int32_t uses = 2;
    StripFace* faceA = nullptr;
    StripFace* faceB = nullptr;
    int32_t vA = 0, vB = 0;
    StripEdge* nextAtA = nullptr;
    StripEdge* nextAtB = nullptr;
};

struct StripStart {
    StripFace* face = nullptr;
    StripEdge* edge = nullptr;
    bool forward = false;
};

struct StripChain {
    StripStart start;
    std::vector<StripFace*> faces;
    int32_t chainId = 0;
    int32_t trialId = -1;
    bool visited = false;
    int32_t fillerCount = 0;
};

// A first-in first-out model of the post-transform vertex cache. Lookups go
// through a per-vertex count of the entries holding it, which answers the
// same as scanning them.
class StripCacheFifo {
public:
    StripCacheFifo(int entries, int vertexRange);
    bool Contains(int32_t v) const;
    void Push(int32_t v);
    int HitsFace(const StripFace& f) const;
    void AddFace(const StripFace& f);
    double HitsChain(const StripChain& q) const;
    void AddChain(const StripChain& q);
    // Vertices that entered (+1) or left (-1) the cache since the last call,
    // in order; kept only after TrackChanges(true).
    void TrackChanges(bool on) { m_tracking = on; }
    std::vector<std::pair<int32_t, int>> TakeChanges();

private:
    std::vector<int32_t> m_entries;
    std::vector<int32_t> m_counts;
    int m_head = 0;
    int m_emptyLeft;
    bool m_tracking = false;
    std::vector<std::pair<int32_t, int>> m_changes;
};

struct StripResults {
    std::vector<StripChain*> chains;
    std::vector<StripFace*> faceList;
};
// Frees every chain record, every face in the chains and every list face.
void StripFreeResults(StripResults* results);

bool IsDegenerateFace(const StripFace& f);
int32_t VertexNotIn(const StripFace& f, const int32_t g[3]);
void SharedVertices(const StripFace& f, const int32_t g[3], int32_t* s0, int32_t* s1);
bool KeepsWinding(const StripFace& f, int32_t x, int32_t y);
// (t0, t1, t2) of a chain's first triangle; the degenerate-second-face rule
// is the emitter's only.
void ChainFirstTriangle(const StripChain& q, bool degenerateRule, int32_t t[3]);

class StripBuilder {
public:
    StripBuilder();
    ~StripBuilder();
    StripBuilder(const StripBuilder&) = delete;
    StripBuilder& operator=(const StripBuilder&) = delete;

    // The whole build; the results leave the builder.
    void Run(const uint16_t* indices, uint32_t count, int32_t cacheSize, uint32_t minStripFaces, uint16_t largestIndex,
             StripResults* out);

    // Steps of Run, open for tests.
    void BuildAdjacency(uint16_t largestIndex);
    int FindBorderFace();
    StripFace* NextSeedFace();
    std::vector<StripChain*> RunTrials(int samples);
    void SplitAndOrder(std::vector<StripChain*>& committed, StripResults* out);

    StripEdge* FindEdge(int32_t x, int32_t y) const;
    StripFace* OtherFace(int32_t x, int32_t y, const StripFace* f) const;
    int NeighbourCount(const StripFace& f) const;

    std::vector<uint16_t> indexCopy;
    int32_t cacheEntries = 1;
    uint32_t minStripFaces = 0;
    float jumpFraction = 0.0f;
    bool firstSearch = true;
    std::vector<StripFace*> faceTable;
    // Orders chains by rescanning every chain against the cache at each pick
    // instead of keeping running sums: slower, same result; tests compare.
    bool rescanChainHits = false;

private:
    bool Taken(const StripFace* f, const StripChain& q) const;
    bool In(const StripFace* f, const StripChain& q) const;
    void Take(StripFace* f, const StripChain& q);
    void Grow(StripChain& q);
    bool NextChainStart(const StripChain& q, StripStart* out) const;
    bool TouchesEdge(const StripChain& q, const StripFace& f) const;
    void MoveShortChains(std::vector<StripChain*>& pieces, StripResults* out);
    void FreeEdges();
    void MarkVertices(const StripFace& f);
    // Whether some vertex of f is not yet marked for the chain being grown.
    bool AddsVertex(const StripFace& f) const;

    std::vector<StripEdge*> m_edgeHeads;
    int m_vertexRange = 0;
    std::vector<uint32_t> m_vertexStamp;
    uint32_t m_stampGen = 0;
};

// Strip indices of the ordered chains: one stream, -1 after each chain when
// neither join nor restart is on. Returns the number of separate strips.
uint32_t EmitStripIndices(const std::vector<StripChain*>& chains, bool join, bool restartOn, uint32_t restartIndex,
                          std::vector<int32_t>* stream);
