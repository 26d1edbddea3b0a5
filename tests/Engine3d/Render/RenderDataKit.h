// Shared fixture of the shader and material tests: a scratch data root that
// is the current folder (loose mode, no packs), log capture, a device for the
// shader programs (recording, or OpenGL when asked and available) and small
// file helpers.
#pragma once

#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

// Puts each test into its own empty folder under /tmp and undoes that afterwards. SetUp changes
// the current folder, clears the pack and path state and starts the log; a test then makes at most
// one device, which TearDown releases before it deletes the folder. The current folder, the debug
// sink and the shader device belong to the whole process, so two such tests cannot run at once in
// one process. Relative paths given to the file helpers land in the scratch folder.
class RenderDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        m_oldCwd = cwd;
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/renderdataXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        m_dir = tmpl;
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
        // The same relative name now means another file, so paths remembered from the previous
        // folder must go.
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose mode
        ResetShaderCacheFolder();
        GetShaderCacheStats() = ShaderCacheStats();
        SetDebugSink(&RenderDataTest::Sink, this);
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it is detached before the object goes away.
        // Messages from the rest of the tear-down are not logged.
        SetDebugSink(nullptr, nullptr);
        SetShaderDevice(nullptr);
        // Null when the test made no device or its creation failed.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        device = nullptr;
        d3d = nullptr;
        UnmountPacks();
        FlushDiskPathCache();
        // Leaves the scratch folder before it is deleted.
        if (chdir(m_oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        // chmod comes first because rm cannot empty a folder that a test made read-only.
        std::string cmd = "chmod -R u+w '" + m_dir + "' && rm -rf '" + m_dir + "'";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << m_dir;
    }

    // A recording device, made the shader programs' device.
    void UseRecordingDevice() {
        // The backend has to be in place before Direct3DCreate9 asks for the interface.
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        CreateDevice(64, 32);
    }
    // False when no OpenGL context starts (the test then skips).
    bool UseGLDevice(uint32_t w, uint32_t h) {
        if (!InstallGLBackend(nullptr))
            return false;
        if (Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) != D3D_OK)
            return false;
        CreateDevice(w, h);
        // A failed ASSERT inside CreateDevice only leaves that function, so the result is checked
        // again here.
        return device != nullptr;
    }
    void CreateDevice(uint32_t w, uint32_t h) {
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = width = w;
        pp.BackBufferHeight = height = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        SetShaderDevice(device);
    }

    // Static because it serves as a plain callback; user is the fixture passed to SetDebugSink.
    // The text is copied into the log and the channel ignored.
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<RenderDataTest*>(user)->log.push_back(text);
    }
    // Looks within one message at a time, so text split over two messages is not found.
    bool Logged(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    static void WriteText(const std::string& path, const std::string& text) {
        // For "a/b/c.txt" the folders a and a/b are made first; a bare file name needs none. An
        // existing file is overwritten.
        size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            MakeFolders(path.substr(0, slash));
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // A missing file and an empty one both give an empty string; Exists tells them apart.
    static std::string ReadText(const std::string& path) {
        std::string text;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
        return text;
    }
    static void MakeFolders(const std::string& path) {
        std::string part;
        // Runs one step past the end so that the last part is made too: "a/b" makes a at the slash
        // and a/b at the end. A leading slash gives an empty part, which is skipped. The results
        // of mkdir are ignored, as the folder may already exist.
        for (size_t i = 0; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/') {
                if (!part.empty())
                    mkdir(part.c_str(), 0777);
            }
            if (i < path.size())
                part += path[i];
        }
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
    static void SetTime(const std::string& path, time_t t) {
        // Sets access and modification time alike, in whole seconds.
        struct utimbuf times = {t, t};
        ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
    }
    // The engine's sample data folder in the source tree.
#ifdef RENDER_TEST_DATA_DIR
    static std::string SourceData() { return RENDER_TEST_DATA_DIR; }
#else
    static std::string SourceData() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/"; }
#endif

    std::vector<std::string> log;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    uint32_t width = 0, height = 0;

private:
    std::string m_oldCwd;
    std::string m_dir;
};
