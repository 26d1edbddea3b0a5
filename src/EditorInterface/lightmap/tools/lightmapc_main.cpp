// lightmapc: compiles a level's light maps. Loads the level scene headless
// with its map build and map collision, runs the light-map compiler over the
// map parts, writes the pages beside the level, rewrites "BuildMap.mpc" with
// the light-mapped parts and records the settings in the level's ".ini".
// It writes into a copy (--out) or, when asked (--in-place), the data folder
// itself; a data folder under version control is never rewritten unasked.
//   lightmapc [options] DATA_FOLDER LEVEL_SCENE
#include "EditorInterface/lightmap/AmbientOcclusion.h"
#include "EditorInterface/lightmap/LightmapCompiler.h"
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "EditorInterface/lightmap/TxfWorkSet.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Suelo.h"
#include "platform/physx/NxPhysics.h"
#include "platform/window/Dialog.h"
#include "platform/window/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

const char* kUsage =
    "usage: lightmapc [options] DATA_FOLDER LEVEL_SCENE\n"
    "Compiles the light maps of LEVEL_SCENE (e.g. Levels/Crypt/Map/Map3D.m3d, relative to DATA_FOLDER):\n"
    "writes <level>.NNNN.LMAP1.tga pages beside it, rewrites BuildMap.mpc with the light-mapped parts\n"
    "and records the settings in the level's .ini (section mapa_sombras).\n"
    "Without --settings it is the map build's ambient-only compile.\n"
    "options:\n"
    "  --help                 this text\n"
    "  --out FOLDER           copy DATA_FOLDER to FOLDER (which must not exist yet) and compile there\n"
    "  --in-place             write into DATA_FOLDER itself (needed when it lies in a git work tree)\n"
    "  --resolution R         the map build's \"resolution\" (texels per unit are 0.8 / R)\n"
    "  --rays N               the map build's \"numrays\" (0: 100 rays a sample, else 1000)\n"
    "  --distrays D           the map build's \"distrays\" (occlusion ray length)\n"
    "  --page N               page width and height in texels (default 512)\n"
    "  --txf                  keep every result in the shared work files (_TXF/ beside the level)\n"
    "  --check                ask for the work-file mode (TXF_CheckFiles)\n"
    "  --answer yes|no        answer the next question (repeatable; else the headless defaults)\n"
    "  --settings             compile with the scene's lights and dialog 162's settings; then:\n"
    "    --scale S --res R --gamma G --soft-shadows --area-lights --radiosity --no-ambient\n"
    "    --mod4x --stencil --compute --debug-images --no-ini --selection\n"
    "  --portals              bounced light from another sector comes in through the portals only\n"
    "                         (RadiosityPortals)\n";

// A command-line tool tells its user what went wrong: warnings and errors
// go to stderr even when the development log is off.
bool IsProblemLine(DebugChannel channel, const char* text) {
    // The prefix test catches problems logged on other channels, but only where the word starts
    // the line. The text must not be null, because strncmp reads it for lines of those channels.
    return channel == DEBUG_CH_ERROR || channel == DEBUG_CH_WARNING || std::strncmp(text, "ERROR", 5) == 0 ||
           std::strncmp(text, "WARNING", 7) == 0;
}

void ProblemsToStderr(DebugChannel channel, const char* text, void*) {
    // The null test comes first because IsProblemLine compares the text without checking it.
    if (text && IsProblemLine(channel, text))
        std::fputs(text, stderr);
}

// The map build's occlusion pass samples the tool's own map collision (there
// is no world whose collision it could take).
CSuelo* g_collision = nullptr;
void MapBuildOcclusion(CMapPartList* parts) {
    const sMapBuildSettings& build = GetMapBuildSettings();
    // Only zero or not zero matters for numRays here: --rays 5 and --rays 500 pass the same true,
    // --rays 0 passes false. g_collision must point at the collision main builds while this can
    // run.
    LoadSceneAmbientOcclusion(parts, build.numRays != 0, build.distRays, build.resolution, g_collision);
}

// A compile takes minutes: its progress lines reach the user at once.
void ProgressToStdout(const char* line) {
    std::fputs(line, stdout);
    // Without the flush, stdout sent to a pipe or a file is held in a buffer, and the lines would
    // appear late and in blocks.
    std::fflush(stdout);
}

// A finite number from low to high (whole when asked), else false.
bool ParseNumber(const char* text, double low, double high, bool whole, double* out) {
    char* end = nullptr;
    const double v = text ? std::strtod(text, &end) : 0.0;
    // end == text rejects an empty or non-numeric word, *end rejects trailing characters such as
    // "12abc", and isfinite rejects "nan" and "inf", which strtod accepts. With whole set, "2.5"
    // fails and "2.0" passes. On failure *out keeps its old value.
    if (!text || end == text || *end || !std::isfinite(v) || v < low || v > high || (whole && v != std::floor(v)))
        return false;
    *out = v;
    return true;
}

// True when the folder or one above it holds a ".git": committed data.
bool UnderVersionControl(const std::string& folder) {
    std::error_code e;
    // The path is made absolute first, so that a relative folder also has its parents checked: for
    // /a/b the tests are /a/b/.git, /a/.git and /.git. An error ends the walk, and the answer is
    // then false.
    for (std::filesystem::path p = std::filesystem::absolute(folder, e); !e && !p.empty(); p = p.parent_path()) {
        // In a linked work tree ".git" is a file and not a folder, so the test is for existence
        // alone.
        if (std::filesystem::exists(p / ".git", e))
            return true;
        // The root is its own parent; without this break the loop would never end there.
        if (p == p.parent_path())
            break;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool settingsMode = false, check = false, txf = false, portals = false, inPlace = false;
    std::string out;
    // The -1 values mean "not given". They lie outside the ranges accepted below, so the later
    // tests can tell an absent option from a given one.
    float resolution = -1, distRays = -1, pageSize = -1;
    int rays = -1;
    // The dialog's steps, as clicks and texts in order.
    std::vector<std::pair<int, std::string>> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each number has the range its use can take; outside it the run ends here.
        auto number = [&](double low, double high, bool whole) {
            // Reads the option's next argument and steps over it through the captured i, so that
            // the loop does not take the value for an option or a path. Exiting here is harmless
            // to the data folder: nothing has been copied, opened or written while arguments are
            // parsed.
            double v = 0;
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], low, high, whole, &v)) {
                std::fprintf(stderr, "lightmapc: %s takes a %s from %g to %g, not '%s'\n", a.c_str(),
                             whole ? "whole number" : "number", low, high,
                             i + 1 < argc ? LogText(argv[i + 1], 64).c_str() : "");
                std::exit(2);
            }
            ++i;
            return v;
        };
        // Records a dialog control and the text to enter in it. The value is not checked here; the
        // dialog receives it later, when the steps are replayed.
        auto text = [&](int id) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lightmapc: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            steps.emplace_back(id, argv[++i]);
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--out") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lightmapc: --out needs a folder\n");
                return 2;
            }
            out = argv[++i];
        } else if (a == "--in-place") {
            inPlace = true;
        } else if (a == "--resolution") {
            resolution = float(number(0.01, 100000, false));
        } else if (a == "--distrays") {
            distRays = float(number(0.01, 1000000, false));
        } else if (a == "--page") {
            pageSize = float(number(8, 4096, true));
        } else if (a == "--rays") {
            // 0 is a valid value with its own meaning, which is why the unset mark is -1 and the
            // later test is rays >= 0.
            rays = int(number(0, 1000000, true));
        } else if (a == "--txf") {
            txf = true;
        } else if (a == "--check") {
            check = true;
        } else if (a == "--answer") {
            // strcmp returns 0 on equality, so the condition holds when the word is neither "yes"
            // nor "no". The queue is filled in command-line order, which must therefore be the
            // order of the questions.
            if (i + 1 >= argc || (std::strcmp(argv[i + 1], "yes") && std::strcmp(argv[i + 1], "no"))) {
                std::fprintf(stderr, "lightmapc: --answer takes yes or no\n");
                return 2;
            }
            MessageBoxQueueAnswer(std::strcmp(argv[++i], "yes") == 0 ? IDYES : IDNO);
        } else if (a == "--settings") {
            settingsMode = true;
        } else if (a == "--scale") {
            text(IDC_LM_SCALE);
        } else if (a == "--res") {
            text(IDC_LM_RESOLUTION);
        } else if (a == "--gamma") {
            text(IDC_LM_GAMMA);
        } else if (a == "--soft-shadows") {
            // An empty text marks a step as a click on the control; the replay below tells clicks
            // from texts by it.
            steps.emplace_back(IDC_LM_SOFT_SHADOWS, "");
        } else if (a == "--area-lights") {
            steps.emplace_back(IDC_LM_AREA_LIGHTS, "");
        } else if (a == "--radiosity") {
            steps.emplace_back(IDC_LM_RADIOSITY, "");
        } else if (a == "--no-ambient") {
            steps.emplace_back(IDC_LM_NO_AMBIENT, "");
        } else if (a == "--mod4x") {
            steps.emplace_back(IDC_LM_MOD4X, "");
        } else if (a == "--stencil") {
            steps.emplace_back(IDC_LM_STENCIL, "");
        } else if (a == "--compute") {
            steps.emplace_back(IDC_LM_COMPUTE, "");
        } else if (a == "--debug-images") {
            steps.emplace_back(IDC_LM_DEBUG, "");
        } else if (a == "--no-ini") {
            steps.emplace_back(IDC_LM_INI, "");
        } else if (a == "--portals") {
            portals = true;
        } else if (a == "--selection") {
            steps.emplace_back(IDC_LM_SELECTION, "");
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "lightmapc: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    // Both are needed and their order counts: the data folder first, then the level relative to
    // it.
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string folder = positional[0];
    if (!out.empty() && inPlace) {
        std::fprintf(stderr, "lightmapc: --out and --in-place exclude each other\n");
        return 2;
    }
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "lightmapc: no folder '%s'\n", folder.c_str());
        return 1;
    }
    if (!out.empty()) {
        std::error_code e;
        // Refusing an existing target keeps the recursive copy from mixing with files that are
        // already there.
        if (std::filesystem::exists(out, e)) {
            std::fprintf(stderr, "lightmapc: '%s' exists already; --out makes a new copy\n", out.c_str());
            return 2;
        }
        std::filesystem::copy(folder, out, std::filesystem::copy_options::recursive, e);
        if (e) {
            std::fprintf(stderr, "lightmapc: cannot copy '%s' to '%s': %s\n", folder.c_str(), out.c_str(),
                         e.message().c_str());
            return 1;
        }
        std::printf("lightmapc: compiling in the copy '%s'\n", out.c_str());
        // From here on the copy is the data folder, so the chdir below and the writes that follow
        // it land there and not in the original.
        folder = out;
    } else if (!inPlace && UnderVersionControl(folder)) {
        std::fprintf(stderr,
                     "lightmapc: '%s' is committed data; give --out FOLDER for a copy, or --in-place to rewrite it\n",
                     folder.c_str());
        return 2;
    }
    // Everything after this uses paths relative to the data folder, as the level argument is. The
    // --out path had to be used before this point, since a relative one refers to the directory
    // the tool was started in.
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "lightmapc: no folder '%s'\n", folder.c_str());
        return 1;
    }
    const char* level = positional[1].c_str();
    // When the log already goes to stderr it keeps its own sink, so problem lines are not replaced
    // by this filter.
    if (!IsDebugLogToStderr())
        SetDebugSink(ProblemsToStderr, nullptr);
    SetLightmapProgressSink(ProgressToStdout);
    // The count is shared by the whole process and is read after the compile to decide the exit
    // status, so it has to start from 0.
    LightmapFailureCount() = 0;
    MountGamePacks("", "");
    RegisterLightmapSettings();
    cLightmapSettings& set = GetLightmapSettings();
    if (pageSize > 0) {
        if (pageSize < 8 || pageSize > 4096) {
            std::fprintf(stderr, "lightmapc: --page must be within 8..4096\n");
            return 2;
        }
        // One option sets both sides, so pages chosen on the command line are square.
        set.pageWidth = set.pageHeight = int(pageSize);
    }
    set.useWorkFiles = txf;
    // The variables are touched only when their option is given, and after
    // RegisterLightmapSettings has run.
    if (check)
        TXFCheckFilesVar().SetValue(1);
    if (portals)
        RadiosityPortalsVar().SetValue(1);

    PrepareMapBuildSettings(level);
    ReadMapBuildSettings();
    // This is a reference to the shared settings, so the changes below are also what
    // MapBuildOcclusion reads later. They follow ReadMapBuildSettings so that the command line has
    // the last word over what it sets.
    sMapBuildSettings& build = GetMapBuildSettings();
    // The compile's point is its pages: "&Calcular" follows this option.
    build.occlusion = 1;
    // The value works inversely: with 0.8 / R texels per unit, 0.4 gives 2 texels per unit and 0.8
    // gives 1.
    if (resolution > 0)
        build.resolution = resolution;
    if (rays >= 0)
        build.numRays = rays;
    if (distRays > 0)
        build.distRays = distRays;

    CEscena* scene = LoadM3DScene(level);
    if (!scene) {
        std::fprintf(stderr, "lightmapc: cannot load '%s'\n", level);
        UnmountPacks();
        return 1;
    }
    // The parts take their sectors from the portals, as the game's own build does.
    BuildSectorTable(scene);
    // The map collision cooks its side files, as the game's physics start lets it.
    NxInitCooking();
    CSuelo collision;
    // The hook takes no collision argument and finds it through this pointer. Both are set before
    // BuildMapMeshes, and both are cleared before main returns, because the collision is a local
    // of main.
    g_collision = &collision;
    GetMapBuildHooks().ambientOcclusion = MapBuildOcclusion;
    // A level without collision is reported but still compiled; the run does not fail for it.
    if (collision.BuildFromScene(scene) != 0)
        std::fprintf(stderr, "lightmapc: '%s' has no map collision; nothing casts shadows\n", level);
    std::printf("lightmapc: map collision of %d triangles\n", int(collision.collisionTriCount));

    CMapPartList parts;
    MapBuildMaterials materials, lightmaps;
    sMapBuildParams params;
    // The checksum is stored before the build because the same params go to BuildMapMeshes and
    // later to WriteBuildCache.
    SceneFileCrc(level, &params.sceneCrc);
    // The exit status: 0 for success, 1 for a failure, 2 for bad usage or refused settings, -1 for
    // a cancelled compile, which a POSIX shell shows as 255.
    int status = 0;
    if (!BuildMapMeshes(&parts, &materials, &lightmaps, level, &params)) {
        std::fprintf(stderr, "lightmapc: the map build of '%s' failed\n", level);
        status = 1;
    } else {
        int result;
        if (settingsMode) {
            // The steps are queued before the dialog opens, in command-line order, and the dialog
            // then plays them without a user. They have an effect only with --settings.
            for (const auto& s : steps) {
                if (s.second.empty())
                    DialogQueueClick(s.first);
                else
                    DialogQueueText(s.first, s.second.c_str());
            }
            if (OpenLightmapSettingsDialog() != 1) {
                std::fprintf(stderr, "lightmapc: the settings were refused\n");
                result = -2;
            } else {
                result = RunLightmapCompileWithSettings(&parts, scene, &lightmaps, level, &collision);
            }
        } else {
            result = RunLightmapCompile(&parts, scene, &lightmaps, level, &collision);
        }
        // -2 means refused settings, whether set above or returned by the compile. Any other value
        // but 0 is treated as a cancel, and then neither the map build nor the old mesh file is
        // touched here.
        if (result == -2) {
            status = 2;
        } else if (result != 0) {
            std::fprintf(stderr, "lightmapc: compilation cancelled\n");
            status = -1;
        } else {
            if (WriteBuildCache(parts, materials, lightmaps, level, params) != 0) {
                std::fprintf(stderr, "lightmapc: cannot write the map build of '%s'\n", level);
                status = 1;
            } else {
                // The game reads a level's mesh file before its map build: one
                // left from an earlier run would hide the new parts.
                char mesh[1024];
                ExpandFileNameTemplate(mesh, level, "&U&D&N.msh", int(sizeof(mesh)));
                // The mesh file goes only after the new map build has been written, so a failed
                // write leaves it in place. A failing remove is silent, since having no such file
                // is the normal case.
                if (std::remove(mesh) == 0)
                    std::printf("lightmapc: removed the stale mesh file '%s'\n", mesh);
            }
            std::printf("lightmapc: %d parts, %d light-map materials\n", parts.Count(), int(lightmaps.size()));
        }
        // Lost work files or pages do not stop the compile, so a run that reached its end can
        // still be incomplete. Only a status of 0 is changed; an earlier failure or a cancel keeps
        // its own code.
        if (status == 0 && LightmapFailureCount() > 0) {
            std::fprintf(stderr, "lightmapc: %d work files or pages failed (see above)\n", LightmapFailureCount());
            status = 1;
        }
        // Refused settings are not recorded. The other outcomes that get here, a cancel included,
        // do write them.
        if (status != 2)
            WriteLightmapSettingsIni(level);
        if (const char* summary = MessageBoxLastText())
            std::printf("%s\n", summary);
    }
    // The teardown runs against the setup: cooking closes first, then the sector table goes before
    // the scene it was built from, and the packs, mounted first, are released last.
    parts.Clear();
    DropMaterials(&materials);
    DropMaterials(&lightmaps);
    GetMapBuildHooks().ambientOcclusion = nullptr;
    g_collision = nullptr;
    NxCloseCooking();
    FreeSectorTable();
    delete scene;
    UnmountPacks();
    return status;
}
