// A copy of the sample data in a fresh temporary folder, removed when the
// program ends, so a benchmark never writes beside the tracked files (the
// script bundle, the shader cache, cooked meshes) and never reads what an
// earlier run left there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline std::string CopySampleData(const std::string& source) {
    namespace fs = std::filesystem;
    static std::string root;
    if (root.empty()) {
        std::string pattern = (fs::temp_directory_path() / "duskmire-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return std::string();
        root = pattern;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
    }
    static int copies = 0;
    fs::path target = fs::path(root) / ("data" + std::to_string(copies++));
    std::error_code ec;
    fs::copy(source, target, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy the sample data to %s: %s\n", target.c_str(), ec.message().c_str());
        return std::string();
    }
    return target.string();
}
