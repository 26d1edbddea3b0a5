// XML file streams: a document written to disk and read back through both
// input streams, and the shared cache's hits and replacement order.
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Folder {
    Folder() {
        char t[] = "/tmp/xmlfileXXXXXX";
        path = mkdtemp(t);
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(path.c_str()), 0);
        MountGamePacks("", ""); // loose mode: data names are files here
        XML::FlushXmlFileCache();
    }
    ~Folder() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
        EXPECT_EQ(system(("rm -rf " + path).c_str()), 0);
    }
    std::string path;
    char old[4096];
};

int ReadCount(XML::InputStream& in) {
    int count = -1;
    const XML::HandlerEntry table[] = {{"n", XML_ENTRY_INT, 0, 4, &count, {}, {}}, {}};
    XML::Reader reader(in);
    return reader.Parse(table, nullptr) == XML_STATUS_OK ? count : -2;
}

void WriteDoc(const char* name, int n) {
    XML::FileOutputStream out(name);
    ASSERT_TRUE(out.IsOpen());
    XML::Writer w(out);
    w.WriteHeader("1.0", "US-ASCII", true);
    w.WriteElementInt("n", n);
    EXPECT_GT(out.GetBytesWritten(), 40);
}

} // namespace

TEST(XmlFileStreams, WriteAndReadBack) {
    Folder folder;
    WriteDoc("a.xml", 17);
    XML::FileInputStream disk("a.xml");
    EXPECT_EQ(ReadCount(disk), 17);
    XML::FileInputMemory owned("a.xml", nullptr);
    EXPECT_EQ(ReadCount(owned), 17);
    XML::FileInputStream missing("missing.xml");
    EXPECT_FALSE(missing.IsOpen());
    XML::FileInputMemory missingMemory("missing.xml", nullptr);
    EXPECT_FALSE(missingMemory.IsOpen());
    char buf[4];
    EXPECT_EQ(missing.Read(buf, 4), 0u);
    EXPECT_EQ(missingMemory.Read(buf, 4), 0u);
}

TEST(XmlFileStreams, CacheServesRepeatsAndReplacesTheOldestLoad) {
    Folder folder;
    for (int i = 0; i < 9; ++i)
        WriteDoc(("f" + std::to_string(i) + ".xml").c_str(), i);
    bool hit = true;
    {
        XML::FileInputMemory first("f0.xml", &hit);
        EXPECT_FALSE(hit);
        EXPECT_EQ(ReadCount(first), 0);
    }
    XML::FileInputMemory again("f0.xml", &hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(ReadCount(again), 0);
    for (int i = 1; i < 8; ++i) {
        XML::FileInputMemory s(("f" + std::to_string(i) + ".xml").c_str(), &hit);
        EXPECT_FALSE(hit);
    }
    // a hit does not renew: f0 was loaded first and goes first
    XML::FileInputMemory ninth("f8.xml", &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(ReadCount(ninth), 8);
    XML::FileInputMemory f1("f1.xml", &hit);
    EXPECT_TRUE(hit);
    XML::FileInputMemory f0("f0.xml", &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(ReadCount(f0), 0);
    EXPECT_EQ(ReadCount(f1), 1); // its slot went to f0; the stream still has its copy
}
