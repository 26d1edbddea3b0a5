// Fuzzes the reader of an action class's persistent data: any bytes read as
// a tag stream and loaded into a class with two actions (one with a track
// of the name the stream uses) must end without a crash, a hang or an
// out-of-bounds access; a damaged stream ends the load with a log line.
//
// With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the class's
// own writer: an empty class, sounds only, and actions with persistent
// events, hit checks and tracks.
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

cActClass* MakeClass() {
    cActClass* c = GetActClassList()->CreateClass("Fuzzer");
    c->CreateAction("Walk");
    c->CreateAction("Run")->GetTracks().AddTrack("Swing");
    return c;
}

void Run(const uint8_t* data, size_t size) {
    InitActClassList();
    cActClass* c = MakeClass();
    cSingleTable& t = SharedSingleTable();
    t.LoadMemory(data, int(size));
    c->LoadPersistentEvents(t);
    t.FreeInput();
    DoneActClassList();
}

void WriteSeed(const char* folder, const char* name, void (*fill)(cActClass*)) {
    InitActClassList();
    cActClass* c = MakeClass();
    fill(c);
    cSingleTable& t = SharedSingleTable();
    t.TargetFile = (std::string(folder) + "/" + name).c_str();
    t.BeginWrite();
    c->SavePersistentEvents(t);
    t.EndWrite();
    DoneActClassList();
}

void WriteSeeds(const char* folder) {
    WriteSeed(folder, "empty", [](cActClass*) {});
    WriteSeed(folder, "sounds", [](cActClass* c) {
        for (const char* s : {"Hit.wav", "Roar.wav", "Step.wav"})
            c->AddSoundRes(s);
    });
    WriteSeed(folder, "actions", [](cActClass* c) {
        c->AddSoundRes("Step.wav");
        for (const char* name : {"Walk", "Run"}) {
            cActionMove* a = c->FindAction(name);
            sActionEvent* e = a->AddEventAtTime(0.5f, false);
            e->Persistent = 1;
            e->Name = "3:0.500000;1!FLOOR";
            e->SetFunc("!AnmStepEvent");
            a->AddHitCheck(0.25f, 1, 2, 3, 4, 5);
            cActionTrack* t = a->GetTracks().FindTrack("Swing");
            if (!t)
                t = a->GetTracks().AddTrack("Swing");
            t->bPersistent = 1;
            t->Resize(2);
            t->SetKey(1, 10);
            t->SetKey(2, 20);
            t->GetItem(1)->Info = "hard";
            t->SetOnSwitch("Lib.Switch");
            cActionTrack* plain = a->GetTracks().AddTrack("Invulnerable");
            plain->bPersistent = 1;
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    Run(data, size);
    return 0;
}
