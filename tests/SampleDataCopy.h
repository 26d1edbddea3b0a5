// A copy of the sample data as a checkout ships it: the caches a game run
// writes beside the data (compiled scripts and shaders, the map build's and
// the level's caches, the cooked cloth, the glyph tables; data/.gitignore
// and .gitignore name them) are left out, so no test depends on whether
// scripts/run.sh ran on the checkout before.
#pragma once

#include <filesystem>
#include <string>

inline bool IsSampleRunCache(const std::filesystem::path& p) {
    const std::string ext = p.extension().string(), name = p.filename().string();
    if (ext == ".lc" || ext == ".lbt" || ext == ".msh" || ext == ".mpc" || ext == ".SM3" || ext == ".amc" ||
        ext == ".dum" || ext == ".pxm" || ext == ".tmp" || ext == ".CM3" || ext == ".act" || ext == ".cst")
        return true;
    if (ext == ".mst")
        return name != "Unicode.alpha.mst";
    return name == "Banner0" || name == "csh";
}

// Copies the folder from into to (made when missing), less the run caches.
inline void CopySampleData(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        if (IsSampleRunCache(e.path()))
            continue;
        const fs::path target = to / e.path().filename();
        if (e.is_directory())
            CopySampleData(e.path(), target);
        else
            fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
    }
}
