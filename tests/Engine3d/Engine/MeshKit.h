// Helpers of the mesh tests: corners made from a few numbers, a log catcher
// and chunk files in a private temporary folder.
#pragma once

#include "Engine3d/Engine/MallaTri.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

inline CornerRecord Corner(float x, float y, float z, float u = 0.0f, float v = 0.0f) {
    CornerRecord c;
    std::memset(&c, 0, sizeof(c));
    c.position[0] = x;
    c.position[1] = y;
    c.position[2] = z;
    c.normal[1] = 1.0f;
    c.uv[0] = u;
    c.uv[1] = v;
    return c;
}

// Collects every logged line while alive.
struct LogCatcher {
    std::string text;
    LogCatcher() {
        SetDebugSink([](DebugChannel, const char* line, void* user) { static_cast<LogCatcher*>(user)->text += line; },
                     this);
    }
    ~LogCatcher() { SetDebugSink(nullptr, nullptr); }
    int Count(const char* needle) const {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }
};

// A temporary working folder, removed with its files afterwards.
struct TempFolder {
    std::string dir;
    TempFolder() {
        char tmpl[] = "/tmp/meshXXXXXX";
        if (mkdtemp(tmpl) && chdir(tmpl) == 0)
            dir = tmpl;
        LoadPackFile("NoData", nullptr);
    }
    ~TempFolder() {
        if (chdir("/") == 0 && !dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Streams open names relative to the working folder.
    std::string Path(const char* name) const { return name; }
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}
