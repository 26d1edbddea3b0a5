// makepack: builds a pack archive from files on disk.
//
//   makepack [-e] [-C folder] [-l list] out.dat [name ...]
// Each name (and each line of the list, e.g. a "filelist.2Bpack") is read
// from the folder and stored under that name. -e enciphers the index.
#include "FileSys/tools/PackWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool AddFile(cPackWriter& w, const std::string& folder, const std::string& name) {
    std::string disk = folder.empty() ? name : folder + "/" + name;
    for (char& c : disk)
        if (c == '\\')
            c = '/';
    std::ifstream in(disk, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "makepack: cannot read '%s'\n", disk.c_str());
        return false;
    }
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    w.Add(name.c_str(), data.data(), data.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    cPackWriter writer;
    std::string folder, list, out;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-e")
            writer.SetEnciphered(true);
        else if (a == "-C" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "-l" && i + 1 < argc)
            list = argv[++i];
        else if (out.empty())
            out = a;
        else
            names.push_back(a);
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: makepack [-e] [-C folder] [-l list] out.dat [name ...]\n");
        return 2;
    }
    if (!list.empty()) {
        std::ifstream in(list);
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (!line.empty())
                names.push_back(line);
        }
    }
    for (const std::string& n : names)
        if (!AddFile(writer, folder, n))
            return 1;
    if (!writer.Write(out.c_str())) {
        std::fprintf(stderr, "makepack: cannot write '%s'\n", out.c_str());
        return 1;
    }
    std::printf("makepack: %s, %zu entries\n", out.c_str(), writer.GetCount());
    return 0;
}
