// A benchmark's own temporary folder, made on first use in the system's
// temporary directory ($TMPDIR) and removed when the program ends, so a
// benchmark never writes beside the tracked files (the script bundle, the
// shader cache, cooked meshes), never reads what an earlier run left there
// and leaves nothing behind; the process's runtime and user folders lie in
// it too.
// Sample data a benchmark works on is copied in,
// never linked: the engine writes its caches beside what it reads.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>

// The sample data folder a benchmark reads: the one it was built with, or
// $DUSKMIRE_BENCH_DATA when set (the side-effect check points it at a copy).
inline std::string SampleDataFolder(const std::string& builtIn) {
    const char* chosen = std::getenv("DUSKMIRE_BENCH_DATA");
    if (!chosen || !*chosen)
        return builtIn;
    // Ends as the built-in one does: some callers append "bmp/..." to it, others "/bmp/...".
    std::string folder = chosen;
    const bool slash = !builtIn.empty() && builtIn.back() == '/';
    if (slash && folder.back() != '/')
        folder += '/';
    else if (!slash && folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Empty when no folder could be made.
inline const std::string& ScratchFolder() {
    namespace fs = std::filesystem;
    static std::string root;
    if (root.empty()) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "duskmire-bench-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a temporary folder from %s\n", pattern.c_str());
            return root;
        }
        root = pattern;
        // The runtime folder moves in too: the sound client keeps its own
        // folder there and would leave it in the user's.
        const std::string runtime = root + "/run";
        if (mkdir(runtime.c_str(), 0700) == 0)
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // And the user's folders: the program would write its settings and
        // log levels over the user's own.
        const char* userFolders[][2] = {
            {"XDG_CONFIG_HOME", "/config"}, {"XDG_DATA_HOME", "/share"}, {"XDG_STATE_HOME", "/state"}};
        for (const auto& f : userFolders) {
            const std::string folder = root + f[1];
            if (mkdir(folder.c_str(), 0700) == 0)
                setenv(f[0], folder.c_str(), 1);
        }
        std::atexit([] {
            std::error_code removeError;
            fs::remove_all(root, removeError);
        });
    }
    return root;
}

// Copies the file or folder `source` to `target` (folders made as needed).
inline bool CopyInto(const std::string& source, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(target).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    if (!ec)
        fs::copy(source, target, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s to %s: %s\n", source.c_str(), target.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// A fresh copy of the whole sample data in the scratch folder; empty on failure.
inline std::string CopySampleData(const std::string& source) {
    const std::string& root = ScratchFolder();
    if (root.empty())
        return std::string();
    static int copies = 0;
    const std::string target = root + "/data" + std::to_string(copies++);
    return CopyInto(source, target) ? target : std::string();
}
