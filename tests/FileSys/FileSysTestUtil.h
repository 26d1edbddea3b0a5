// Shared fixture of the file-system tests: a scratch folder that becomes the
// current folder for the test, log capture, and small file helpers.
#pragma once

#include "Main/Debug/DebugOutput.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Runs each test inside a fresh temporary folder, so relative paths never touch the source tree,
// and collects debug output in m_log for Logged to search. SetUp remembers the old folder before
// it changes to the new one, and TearDown goes back before deleting it. The current folder and the
// debug sink belong to the whole process, so tests built on this can't run side by side in
// threads.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        m_oldCwd = cwd;
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/filesysXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        m_dir = tmpl;
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
        MessageBoxResetState();
        SetDebugSink(&ScratchFolder::Sink, this);
    }
    void TearDown() override {
        // Detached first: the sink holds a pointer to this object, which is destroyed after the
        // test.
        SetDebugSink(nullptr, nullptr);
        MessageBoxResetState();
        if (chdir(m_oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        // Tests may leave read-only items, and a folder without write permission would stop rm
        // from emptying it.
        std::string cmd = "chmod -R u+w '" + m_dir + "' && rm -rf '" + m_dir + "'";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << m_dir;
    }

    // Static, to serve as a plain callback; user carries the fixture.
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<ScratchFolder*>(user)->m_log.push_back(text);
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : m_log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    static void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }
    // A missing file gives an empty vector, just as an empty file does.
    static std::vector<unsigned char> ReadBytes(const std::string& path) {
        std::vector<unsigned char> bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return bytes;
        unsigned char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
        return bytes;
    }
    // Bytes that do not repeat with a short period, so misplaced blocks show.
    static std::vector<unsigned char> Pattern(size_t size, uint32_t seed = 1) {
        std::vector<unsigned char> bytes(size);
        uint32_t x = seed;
        for (size_t i = 0; i < size; ++i) {
            x = x * 1664525u + 1013904223u;
            // Takes the top byte, since the low bits of such a generator repeat quickly. With seed
            // 1 the first x is 1015568748, which gives 60.
            bytes[i] = static_cast<unsigned char>(x >> 24);
        }
        return bytes;
    }

    std::string m_oldCwd;
    std::string m_dir;
    std::vector<std::string> m_log;
};
