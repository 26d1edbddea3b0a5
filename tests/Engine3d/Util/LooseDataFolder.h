// A temporary working folder in loose mode: data names resolve to its files.
#pragma once

#include "FileSys/FilePak/PackArchive.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

struct LooseDataFolder {
    LooseDataFolder() {
        char t[] = "/tmp/utiltestXXXXXX";
        path = mkdtemp(t);
        if (!getcwd(old, sizeof(old)))
            old[0] = 0;
        if (chdir(path.c_str()) != 0)
            path.clear();
        MountGamePacks("", ""); // no "Data" pack here: loose mode, files from disk
    }
    ~LooseDataFolder() {
        UnmountPacks();
        if (chdir(old) != 0)
            return;
        std::string cmd = "rm -rf " + path;
        if (system(cmd.c_str()) != 0)
            return;
    }
    std::string path;
    char old[4096];
};
