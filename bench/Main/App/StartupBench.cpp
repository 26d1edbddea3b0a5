// Start-up of the program itself on OpenGL (EGL, surfaceless): from the
// process start to the log line of the sample level's first presented frame.
// Each run starts the program on the same copy of the sample data, with a
// home folder of that copy's own, and reads its log as it comes; the first
// run starts cold (nothing cached beside the data), the later ones find what
// the first one cached. Prints each run's time, where the cold and the
// fastest warm run spent it (the log's lines that came after the longest
// silences), and the warm figures against their targets: the first level
// frame at most 1 s after the legal movie's end, and at most 0.6 s from the
// start without the sample logo movie (which may not be skipped, so with it
// the start lasts at least the movie's length).
#include "DataCopy.h"
#include "QuickRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kFirstFrame = "first level frame presented";
constexpr int kRuns = 5;
// "Video/Legal.bik", stored under its hashed name.
constexpr const char* kLogoMovie = "bik/BDFB14BB39D52E2A.bik";
constexpr const char* kLevelLoaded = "Level loaded in";
// The queue's line when the legal movie has ended.
constexpr const char* kAfterLegalMovie = "movie ended: Video/Legal.bik";

struct Run {
    double firstFrame = -1; // seconds from the start; -1 when never seen
    std::vector<std::pair<double, std::string>> lines;
};

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Run StartOnce(const std::string& data) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(data.c_str()) != 0)
            _exit(127);
        // A home of the data copy's own: no other copy of the game (a test or
        // another run) holds its instance lock, and what the first run
        // caches there (compiled shaders) is all a later run finds.
        const std::string home = data + "-home";
        setenv("HOME", home.c_str(), 1);
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            unsetenv(var);
        // A runtime folder of its own too: without one the sound client makes
        // its own folders in the temporary directory and leaves them there.
        const std::string runtime = home + "/run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("DUSKMIRE_LOG", "1", 1);
        setenv("DUSKMIRE_RENDER", "gl", 1);
        // Ends only a run whose first frame never comes: a loaded machine
        // stretches a cold start (its shaders compiled afresh) many times.
        setenv("DUSKMIRE_RUN_SECONDS", "300", 1);
        unsetenv("DUSKMIRE_WINDOW");
        execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    FILE* log = fdopen(pipeFds[0], "r");
    char line[2048];
    bool asked = false;
    while (log && std::fgets(line, sizeof(line), log)) {
        const double at = Since(t0);
        line[std::strcspn(line, "\n")] = 0;
        run.lines.emplace_back(at, line);
        if (run.firstFrame < 0 && std::strstr(line, kFirstFrame)) {
            run.firstFrame = at;
            // the program ends its run on SIGTERM as on a closed window
            kill(child, SIGTERM);
            asked = true;
        }
    }
    if (log)
        std::fclose(log);
    int status = 0;
    waitpid(child, &status, 0);
    if (!asked)
        std::printf("  the program ended (status %d) without a first level frame\n", status);
    return run;
}

// The lines that ended the longest silences before the first frame: what
// the time before them went to.
void PrintWhere(const char* what, const Run& run) {
    std::vector<std::pair<double, size_t>> gaps;
    double previous = 0;
    for (size_t i = 0; i < run.lines.size() && run.lines[i].first <= run.firstFrame; ++i) {
        gaps.emplace_back(run.lines[i].first - previous, i);
        previous = run.lines[i].first;
    }
    std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("%s: the longest waits before a log line\n", what);
    for (size_t k = 0; k < gaps.size() && k < 8; ++k) {
        const auto& l = run.lines[gaps[k].second];
        std::printf("  %7.1f ms before %7.1f ms: %.90s\n", gaps[k].first * 1e3, l.first * 1e3, l.second.c_str());
    }
}

// Seconds from the start to the first log line holding text; -1 when none.
double TimeOf(const Run& run, const char* text) {
    for (const auto& l : run.lines)
        if (l.second.find(text) != std::string::npos)
            return l.first;
    return -1;
}

// The start without the time the loaded level only waited for the legal
// movie to end: the load runs while the movie plays, which no key may skip.
double WithoutMovieWait(const Run& run) {
    const double loaded = TimeOf(run, kLevelLoaded);
    const double movieEnd = TimeOf(run, kAfterLegalMovie);
    if (run.firstFrame < 0 || loaded < 0 || movieEnd < loaded || movieEnd > run.firstFrame)
        return -1;
    return run.firstFrame - (movieEnd - loaded);
}

// A time as printed, or what stands for a time no run showed.
std::string Ms(double seconds) {
    if (seconds < 0)
        return "not seen";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f ms", seconds * 1e3);
    return text;
}

double Median(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // --benchmark_repetitions=N: N warm runs with the movie and without it
    // (the side-effect check asks for one: each kind still starts cold and warm).
    int warmWith = kRuns - 1, warmWithout = kRuns;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0)
            warmWith = warmWithout = std::max(1, std::atoi(argv[i] + 24));
    const std::string data = CopySampleData(SampleDataFolder(ENGINE_DATA_DIR));
    if (data.empty())
        return 1;
    std::vector<Run> runs;
    for (int i = 0; i < 1 + warmWith; ++i) {
        runs.push_back(StartOnce(data));
        std::printf("run %d (%s): first level frame at %s\n", i + 1, i == 0 ? "cold" : "warm",
                    Ms(runs.back().firstFrame).c_str());
    }
    if (runs[0].firstFrame < 0) {
        std::printf("no first level frame in the log; nothing measured\n");
        return 1;
    }
    // By now a quick run has been through every file the start-up touches, cold and warm.
    if (QuickRun())
        return 0;
    // The sample logo movie may not be skipped and lasts its length; the same
    // start without it shows what the program itself takes.
    const std::string noMovie = CopySampleData(SampleDataFolder(ENGINE_DATA_DIR));
    std::filesystem::remove(std::filesystem::path(noMovie) / kLogoMovie);
    std::vector<Run> bare;
    StartOnce(noMovie); // fills its caches
    for (int i = 0; i < warmWithout; ++i) {
        bare.push_back(StartOnce(noMovie));
        std::printf("run %d without the logo movie: first level frame at %s\n", i + 1,
                    Ms(bare.back().firstFrame).c_str());
    }
    size_t best = 1;
    for (size_t i = 2; i < runs.size(); ++i)
        if (runs[i].firstFrame >= 0 && (runs[best].firstFrame < 0 || runs[i].firstFrame < runs[best].firstFrame))
            best = i;
    PrintWhere("cold start", runs[0]);
    PrintWhere("fastest warm start", runs[best]);
    std::vector<double> warm, without, loads, movieEnds, ownTimes, afterMovie;
    for (size_t i = 1; i < runs.size(); ++i) {
        warm.push_back(runs[i].firstFrame);
        loads.push_back(TimeOf(runs[i], kLevelLoaded));
        movieEnds.push_back(TimeOf(runs[i], kAfterLegalMovie));
        ownTimes.push_back(WithoutMovieWait(runs[i]));
        if (movieEnds.back() >= 0 && runs[i].firstFrame >= movieEnds.back())
            afterMovie.push_back(runs[i].firstFrame - movieEnds.back());
    }
    for (const Run& r : bare)
        without.push_back(r.firstFrame);
    const double t = Median(warm);
    const double b = Median(without);
    std::printf("start-up to the first level frame: cold %s, warm median %s\n", Ms(runs[0].firstFrame).c_str(),
                Ms(t).c_str());
    // The legal movie (1 s in the sample) plays from the first redraw of the
    // start-up loading screen; the start-up load plays it without skipping
    // and afterwards its minimum play time (999 s) keeps the skip key from
    // ending it, so no first level frame comes before it has played out.
    const double own = Median(ownTimes);
    std::printf("  with the logo movie: the level loaded at %s (warm median), while the legal movie played; the "
                "movie ended at %s and may not be skipped, by the load or by the skip key\n",
                Ms(Median(loads)).c_str(), Ms(Median(movieEnds)).c_str());
    // The floor with the movie: its end (the start of the program to the
    // movie's first frame, plus its length), then the frames a loaded level
    // needs before its first picture is presented.
    const double after = Median(afterMovie);
    if (after >= 0)
        std::printf("  the first level frame came %.1f ms (warm median) after the legal movie's end (target <= 1000 "
                    "ms) %s\n",
                    after * 1e3, after <= 1.0 ? "ok" : "ABOVE TARGET");
    else
        std::printf("  no warm run showed its first level frame after the legal movie's end: nothing to compare with "
                    "the 1000 ms target\n");
    if (own >= 0)
        std::printf("  with the logo movie, less the time the loaded level waited for the movie's end: warm median "
                    "%.1f ms\n",
                    own * 1e3);
    else
        std::printf("  with the logo movie: no warm run loaded its level before the legal movie's end, so no wait "
                    "to take off\n");
    // On a loaded machine the start without the movie may come out the slower: said so, not as a negative saving.
    if (b >= 0 && t >= 0)
        std::printf("  without the logo movie: warm median %s, %.0f ms %s (target <= 600 ms) %s\n", Ms(b).c_str(),
                    std::fabs(t - b) * 1e3, t >= b ? "less" : "more", b <= 0.6 ? "ok" : "ABOVE TARGET");
    else
        std::printf("  without the logo movie: warm median %s; nothing to compare with the 600 ms target\n",
                    Ms(b).c_str());
    return 0;
}
