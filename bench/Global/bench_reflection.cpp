// Member reads by name through the class descriptor beside direct field reads.
//
// A reflected class with thirty members of the usual kinds (its own and
// inherited) is read by name, cycling through eight member names, with
// ScriptAccessFloat / ScriptAccessInt as the script interface does; the
// reference reads the same fields directly through the object. Printed:
// nanoseconds per access by name (target under 50 ns) and the ratio to the
// direct read.
#include "Global/Script/ScriptMembers.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Registers the fields of a two-level class under script names, then times reading eight of them
// by name against reading them straight from the object. Both loops step through the members with
// a counter masked to 0 to 7, so the name array and the switch must keep the same order for the
// ratio to compare equal work.
class cBenchBase : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cBenchBase);

public:
    cBenchBase() { SetScriptClass(GetScriptClass()); }
    // In both classes the members the benchmarks read start at nonzero values and the others at
    // zero.
    float f0 = 1, f1 = 0, f2 = 2, f3 = 0, f4 = 0, f5 = 0, f6 = 0, f7 = 0;
    int i0 = 3, i1 = 4, i2 = 0;
};

SCRIPT_CLASS_DEFINE(cBenchBase, "cBaseScriptType") {
    SCRIPT_FIELD("Life", SCRIPT_KIND_FLOAT, f0);
    SCRIPT_FIELD("MaxLife", SCRIPT_KIND_FLOAT, f1);
    SCRIPT_FIELD("Speed", SCRIPT_KIND_FLOAT, f2);
    SCRIPT_FIELD("Radius", SCRIPT_KIND_FLOAT, f3);
    SCRIPT_FIELD("Height", SCRIPT_KIND_FLOAT, f4);
    SCRIPT_FIELD("Yaw", SCRIPT_KIND_ANGLE, f5);
    SCRIPT_FIELD("Mass", SCRIPT_KIND_FLOAT, f6);
    SCRIPT_FIELD("Friction", SCRIPT_KIND_FLOAT, f7);
    SCRIPT_FIELD("Team", SCRIPT_KIND_INT, i0);
    SCRIPT_FIELD("Flags", SCRIPT_KIND_INT, i1);
    SCRIPT_FIELD("Group", SCRIPT_KIND_INT, i2);
}

class cBenchActor : public cBenchBase {
    SCRIPT_CLASS_DECLARE(cBenchActor);

public:
    // The base constructor has already set its own descriptor; setting it again here leaves the
    // object with the derived one, which lists the names added by this class.
    cBenchActor() { SetScriptClass(GetScriptClass()); }
    float g0 = 5, g1 = 0, g2 = 0.5f, g3 = 0, g4 = 0, g5 = 0, g6 = 6, g7 = 0, g8 = 0, g9 = 0;
    int j0 = 7, j1 = 0, j2 = 0, j3 = 0, j4 = 0;
    unsigned char alert = 0;
};

// The base is given as a string, so renaming cBenchBase needs a change here that the compiler will
// not ask for.
SCRIPT_CLASS_DEFINE(cBenchActor, "cBenchBase") {
    SCRIPT_FIELD("AttackRange", SCRIPT_KIND_FLOAT, g0);
    SCRIPT_FIELD("AttackDelay", SCRIPT_KIND_FLOAT, g1);
    SCRIPT_FIELD("ViewAngle", SCRIPT_KIND_ANGLE, g2);
    SCRIPT_FIELD("HearRadius", SCRIPT_KIND_FLOAT, g3);
    SCRIPT_FIELD("WalkSpeed", SCRIPT_KIND_FLOAT, g4);
    SCRIPT_FIELD("RunSpeed", SCRIPT_KIND_FLOAT, g5);
    SCRIPT_FIELD("Damage", SCRIPT_KIND_FLOAT, g6);
    SCRIPT_FIELD("Armor", SCRIPT_KIND_FLOAT, g7);
    SCRIPT_FIELD("Stamina", SCRIPT_KIND_FLOAT, g8);
    SCRIPT_FIELD("Poise", SCRIPT_KIND_FLOAT, g9);
    SCRIPT_FIELD("Ammo", SCRIPT_KIND_INT, j0);
    SCRIPT_FIELD("Kills", SCRIPT_KIND_INT, j1);
    SCRIPT_FIELD("State", SCRIPT_KIND_INT, j2);
    SCRIPT_FIELD("SubState", SCRIPT_KIND_INT, j3);
    SCRIPT_FIELD("Target", SCRIPT_KIND_INT, j4);
    // The field is a single byte, hence a kind of its own: the plain int kind is used for
    // four-byte fields.
    SCRIPT_FIELD("Alert", SCRIPT_KIND_BYTE_INT, alert);
}

// Four names come from the base class (Life, Team, Speed, Flags) and four from the derived one, so
// both levels are looked up equally often. The length must stay a power of two for the mask.
const char* const kNames[8] = {"Life", "AttackRange", "Team", "ViewAngle", "Speed", "Ammo", "Damage", "Flags"};

void BM_ReadByName(benchmark::State& state) {
    cBenchActor actor;
    double sum = 0;
    unsigned k = 0;
    for (auto _ : state) {
        double v = 0;
        // The unsigned counter may wrap freely, as its range is a multiple of eight and the cycle
        // goes on unbroken.
        ScriptAccessNumber(&actor, kNames[k++ & 7], &v, false);
        sum += v;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadByName);

void BM_ReadDirect(benchmark::State& state) {
    cBenchActor actor;
    // The volatile pointer is loaded again in each iteration, so the compiler can't tie it to the
    // local object and fold the field values into constants.
    cBenchActor* volatile p = &actor;
    double sum = 0;
    unsigned k = 0;
    for (auto _ : state) {
        cBenchActor* a = p;
        switch (k++ & 7) {
        case 0:
            sum += a->f0;
            break;
        case 1:
            sum += a->g0;
            break;
        case 2:
            sum += a->i0;
            break;
        case 3:
            // ViewAngle is registered as an angle, so this case includes the conversion from
            // radians to degrees: 0.5 becomes about 28.65.
            sum += a->g2 * 57.29577951308232;
            break;
        case 4:
            sum += a->f2;
            break;
        case 5:
            sum += a->j0;
            break;
        case 6:
            sum += a->g6;
            break;
        default:
            sum += a->i1;
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadDirect);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Indexing the map adds a zero for a benchmark that did not run, and the test below then skips
    // the line. The times are in seconds: 0.00000002 prints as 20.0 ns.
    double byName = reporter.fastest["BM_ReadByName"], direct = reporter.fastest["BM_ReadDirect"];
    if (byName > 0 && direct > 0)
        std::printf("member read by name: %.1f ns per access (target under 50 ns); ratio to a direct read: %.1fx\n",
                    byName * 1e9, byName / direct);
    benchmark::Shutdown();
    return 0;
}
