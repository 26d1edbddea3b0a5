// Work files of the light-map compiler, shared by every process that
// compiles the same level at the same time: each object of a pass has one
// file "<level dir>/_TXF/<level>.<set>.<n>.NNNNN.TXF". A process claims an
// object by creating the empty file exclusively, computes it and replaces
// the placeholder by its result (written under a temporary name and renamed
// into place); at the end of a sweep every process reads all results. A
// placeholder older than half an hour is taken for abandoned. Main thread.
#pragma once

#include <cstdint>

class CImageFloat;

// The whole compile's mode: 0 computes what is missing; 1, 2 and 3 only
// load the existing files, 2 also deleting invalid ones.
int& TxfCompileMode();
// Asks the two questions of the check mode and sets the mode.
void ChooseTxfCompileMode();

// Esc and Shift held together: the input layer's key state.
bool LightmapCancelKeysHeld();
// Set once the user cancelled the compile; the compile then unwinds and the
// program quits with status -1 through its normal path.
bool& LightmapCompileCancelled();
// "Cancel map compilation?" when Esc and Shift are held; true on Yes.
bool AskCancelLightmapCompile();

// An object of a pass as the work set sees it: its images by slot (1 to 4)
// and its light-map size.
struct sTxfObject {
    CImageFloat* images[5] = {};
    int width = 0;
    int height = 0;
};

class cTxfWorkSet {
public:
    // Fields in the design's order.
    bool enabled = false;
    int placeholder = -1; // the open placeholder's descriptor, -1 when closed
    char baseName[260] = {};
    char path[288] = {}; // the base name and ".NNNNN.TXF"
    char computer[32] = {};
    int32_t stored = 0;
    int32_t taken = 0;
    int32_t failedClaims = 0;
    int32_t retries = 0;
    int32_t waits = 0;
    int32_t stale = 0;
    bool pending = false;
    int64_t startMs = 0;

    // How Store retries and how long Gather waits for another's file; tests
    // shorten them.
    int storeAttempts = 101;
    int storeWaitMs = 10000;
    int gatherWaitRounds = 15;
    int gatherWaitMs = 2000;
    int staleSeconds = 1800;

    cTxfWorkSet() = default;
    ~cTxfWorkSet();
    cTxfWorkSet(const cTxfWorkSet&) = delete;
    cTxfWorkSet& operator=(const cTxfWorkSet&) = delete;

    void Init(const char* levelPath, const char* setName, int setNumber, bool wanted);
    void MakePath(int i);
    // Whether this process computes object i; def when the set is off.
    bool Claim(int i, bool def);
    // Writes the result to the current path; 0, or -1 after the last retry.
    int Store(const CImageFloat& image);
    // Loads the set's files into slot of each object.
    void Gather(sTxfObject* objects, int count, int slot);
};

// Objects and pages the compile could not make whole: work files that exist
// but do not read (a result is renamed into place whole, so a non-empty file
// that fails is damaged) or hold the wrong size, and pages that could not be
// written. The command-line tool fails when it is not 0.
int& LightmapFailureCount();

// The computer's name: COMPUTERNAME, else the host name (at most 31 characters).
void LightmapComputerName(char out[32]);
