// Fuzz target: an "ANI" chunk read into an animation from a scratch file.
// A chunk that reads is sampled over its frames and on both sides of them,
// then written again; the rewrite must read back to the same bytes. With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the animation's
// own chunk writer.
#include "Engine3d/Engine/animacion/Animacion.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Each input travels through files in the working directory: it is dumped to input.ani, parsed by
// ReadAnim, exercised by Sample, then passed through WriteAnim and ReadAnim to give again.ani and
// third.ani, which Bytes loads for comparison. LLVMFuzzerInitialize has to come first, because it
// enters a fresh scratch folder and selects loose files, and the bare file names depend on both.
// An input that does not read is dropped quietly, while a failed rewrite or a difference aborts so
// that the fuzzer records it.
void Quiet(DebugChannel, const char*, void*) {}

std::string g_scratch;
// Every file the target creates has to be listed here, because rmdir removes only an empty folder.
const char* const kFiles[] = {"input.ani", "again.ani", "third.ani"};
void RemoveScratch() {
    for (const char* f : kFiles)
        std::remove((g_scratch + "/" + f).c_str());
    rmdir(g_scratch.c_str());
}

bool WriteAnim(CAnimacion& a, const char* path) {
    cChunkStream s;
    if (s.Open(path, "wb") != 0)
        return false;
    int r = a.Write(&s);
    // Close comes first in the test so that the stream is closed even when Write failed; either
    // failure gives false.
    return s.Close() == 0 && r == 0;
}

int ReadAnim(CAnimacion& a, const char* path) {
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return -1;
    int r = a.Read(&s);
    s.Close();
    return r;
}

std::string Bytes(const char* path) {
    std::string out;
    FILE* f = std::fopen(path, "rb");
    // A missing file aborts instead of giving an empty string, since two missing files would
    // compare equal.
    if (!f)
        std::abort();
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(char(c));
    std::fclose(f);
    return out;
}

void Seed(const char* name, CAnimacion& a) {
    if (!WriteAnim(a, name))
        std::fprintf(stderr, "cannot write seed %s\n", name);
}

void WriteSeeds(const char* folder) {
    // Data names are relative to the loose data root, so the seeds are written from inside their folder.
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    CAnimacion empty;
    empty.Init(0, 10, 0);
    Seed("empty", empty);

    CAnimacion walk;
    walk.Init(3, 12, 0);
    for (int k = 0; k < 3; ++k) {
        CAnimNodo* t = walk.GetTrack(k);
        t->Reset(12, 0, ANIMCH_POS | ANIMCH_ROT | (k == 2 ? ANIMCH_FOV : 0u));
        for (int i = 0; i < 12; ++i) {
            // Track 0 moves 0.5 a frame and ends at 5.5, track 1 stands still, and track 2 moves
            // 40 a frame and ends at 440.
            t->Positions()[i] = V3D(k == 1 ? 0.0f : float(i) * (k == 2 ? 40.0f : 0.5f), 1, 0);
            QuatFromEuler(&t->Rotations()[i], 0, 0.1f * float(i * k), 0);
            // The first seven values are a flat 1.0, then they jump to 1.7 at i = 7 and climb to
            // 2.1 at i = 11, so one track has both a constant and a changing stretch.
            if (k == 2)
                t->Fovs()[i] = i < 7 ? 1.0f : 1.0f + 0.1f * float(i);
        }
        walk.SetNodeTrack(k, k);
    }
    Seed("walk", walk);

    CAnimacion light;
    light.Init(2, 5, 3);
    light.morph = 1;
    CAnimNodo* l = light.GetTrack(0);
    l->Reset(5, 3, ANIMCH_COLOR | ANIMCH_INTENSITY | ANIMCH_VIS | ANIMCH_USERPARAMS);
    for (int i = 0; i < 5; ++i) {
        for (int c = 0; c < 4; ++c)
            l->Colours()[4 * i + c] = uint8_t(40 * i + c);
        l->Intensities()[i] = float(i);
        l->Visibility()[i] = uint8_t(250 - i);
        for (int u = 0; u < 8; ++u)
            l->UserParams()[8 * i + u] = float(u * i);
    }
    CAnimNodo* m = light.GetTrack(1);
    m->Reset(3, 0, ANIMCH_VERTEX);
    m->NewVertexAnim(2);
    m->GetVertexTrack(0)->frameCount = 3;
    m->GetVertexTrack(0)->raw = new V3D[3]{V3D(0, 0, 0), V3D(1, 2, 0), V3D(0, 0, 3)};
    m->CompactVertexAnim();
    light.SetNodeTrack(4, 0);
    light.SetNodeTrack(1, 1);
    Seed("light_morph", light);
}

void Sample(CAnimacion& a) {
    for (int k = 0; k < a.TrackCount(); ++k) {
        const CAnimNodo* t = a.GetTrack(k);
        // The range takes in one frame before the track and one after it: firstFrame 3 with
        // frameCount 5 gives 2 to 8. A track with no frames still gets two passes.
        for (int f = int(t->firstFrame) - 1; f <= int(t->firstFrame) + int(t->frameCount); ++f) {
            V3D p, c;
            V4D q;
            float v, user[8];
            uint8_t vis;
            t->SamplePosRot(&p, &q, f, 0.5f);
            t->SampleSmoothPos(&p, &c, f, 0.5f);
            // This is the one sampler called only when its channel is present; the others also run
            // on tracks that lack theirs.
            if (t->channel[2])
                t->SampleFov(&v, f, 0.5f);
            t->SampleLight(&c, &v, f, 0.5f);
            t->SampleVisibility(&vis, f, 0.5f);
            t->SampleUserParams(user, f, 0.5f);
            t->GetKeyState(f, ANIMCH_POS);
            t->GetKeyState(f, ANIMCH_ROT);
            t->GetKeyState(f, ANIMCH_FOV);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzaniXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    // Registered only once g_scratch is set, because the handler reads it. An abort skips exit
    // handlers, so the files of a crashing run stay in the folder.
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr); // loose files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("input.ani", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CAnimacion a;
    if (ReadAnim(a, "input.ani") != 0)
        return 0;
    Sample(a);
    // Bytes, not values, are compared: a NaN never equals itself.
    CAnimacion again;
    // The tests run left to right, each reading what the one before wrote. The input itself is not
    // compared, so it may differ from the writer's form of the same animation.
    if (!WriteAnim(a, "again.ani") || ReadAnim(again, "again.ani") != 0 || !WriteAnim(again, "third.ani"))
        std::abort();
    if (Bytes("again.ani") != Bytes("third.ani"))
        std::abort();
    return 0;
}
