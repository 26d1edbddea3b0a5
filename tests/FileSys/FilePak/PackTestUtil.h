// Fixture of the pack tests: a scratch folder, unmounted packs and default
// settings before and after each test, and small pack-building helpers.
#pragma once

#include "FileSys/FileSysTestUtil.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/PackSettings.h"
#include "FileSys/FilePak/StdFile.h"
#include "FileSys/tools/PackWriter.h"
#include "Global/Malloc2/Malloc2.h"

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// Gives each pack test an empty folder with nothing mounted, and turns name and text pairs into
// pack files or bytes through cPackWriter. Load goes the other way and returns a file's content as
// a string, so tests can compare whole files in one line. Mounted packs and settings are shared
// state, hence the reset on both sides of a test.
class PackFolder : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        UnmountPacks();
        ResetPackSettings();
    }
    // Packs are let go while the scratch folder and the log still exist; the base class then
    // removes both.
    void TearDown() override {
        UnmountPacks();
        ResetPackSettings();
        ScratchFolder::TearDown();
    }

    // A vector rather than a map, so entries are added in the order written.
    typedef std::vector<std::pair<std::string, std::string>> Files;

    static void MakePack(const std::string& path, const Files& files, bool enciphered = false) {
        cPackWriter w;
        w.SetEnciphered(enciphered);
        for (const auto& f : files)
            w.Add(f.first.c_str(), f.second.data(), f.second.size());
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(w.Write(path.c_str())) << path;
    }
    static std::vector<uint8_t> PackBytes(const Files& files) {
        cPackWriter w;
        for (const auto& f : files)
            w.Add(f.first.c_str(), f.second.data(), f.second.size());
        std::vector<uint8_t> bytes;
        // EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(w.Build(bytes));
        return bytes;
    }
    static void WriteText(const std::string& path, const std::string& text) {
        WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
    }
    // The data file's whole text through LoadFileToMemory; "<none>" when it does not load.
    static std::string Load(const char* name) {
        void* buffer = nullptr;
        uint32_t size = 0;
        if (!LoadFileToMemory(name, &buffer, &size, 0))
            return "<none>";
        // Built from the size, so zero bytes in the data are kept. The copy must come before the
        // buffer is freed.
        std::string text(static_cast<char*>(buffer), size);
        MemFree(buffer);
        return text;
    }
    // Makes one level only and fails if the folder exists, so parents come first.
    static void MakeFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path; }
};
