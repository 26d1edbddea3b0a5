// The duskmire executable: the command line joined into one text (an
// argument holding blanks is quoted) and handed to the entry.
#include "Main/App/WinMain.h"

#include <string>

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty())
            line += ' ';
        std::string arg = argv[i];
        line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
    }
    return WinMain(nullptr, nullptr, line.c_str(), 1);
}
