// Atomic chunk-file writes of the world build (see MapBuildFiles.h).
#include "Engine3d/Engine/MapBuildFiles.h"

#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fail(const char* target, int error) {
    ReportEngineError(error ? error : EIO, 0, "\n'%s'", target);
    return -1;
}

} // namespace

int WriteChunkFileAtomically(const char* target, const char* mode, const std::function<void(cChunkStream&)>& body) {
    // Level files are data names: nothing lands outside the data root.
    if (!target || !CheckDataName(target))
        return Fail(target ? target : "", EACCES);
    char temp[PATH_TEXT_SIZE + 24];
    // One temporary name per process (two programs building the same level
    // never write into each other's file), made exclusively: a file or link
    // planted at the name fails the write, it is never written through.
    if (std::snprintf(temp, sizeof(temp), "%s.%d.tmp", target, int(getpid())) >= int(sizeof(temp)))
        return Fail(target, ENAMETOOLONG);
    const bool packed = mode && std::strcmp(mode, "wz") == 0;
    cChunkStream s;
    if (s.Open(temp, packed ? "wzx" : "wbx") != 0) {
        const int e = s.GetErrorNumber();
        s.Close();
        return Fail(target, e);
    }
    body(s);
    const int e = s.GetErrorNumber();
    bool ok = s.GetStatus() == 0;
    ok = s.Close() == 0 && ok;
    char tempDisk[PATH_TEXT_SIZE * 4], targetDisk[PATH_TEXT_SIZE * 4 + 8];
    const bool named = ResolveDiskPath(temp, tempDisk, sizeof(tempDisk));
    if (named) {
        // The target is the temporary name without its ".<pid>.tmp".
        const char* dot = std::strrchr(tempDisk, '.');
        const char* pidDot = dot;
        while (pidDot > tempDisk && *--pidDot != '.') {
        }
        std::snprintf(targetDisk, sizeof(targetDisk), "%.*s", int(pidDot - tempDisk), tempDisk);
        struct stat st;
        if (stat(targetDisk, &st) == 0 && !(st.st_mode & S_IWUSR))
            chmod(targetDisk, st.st_mode | S_IWUSR);
    }
    if (!ok || !named || std::rename(tempDisk, targetDisk) != 0) {
        if (named)
            std::remove(tempDisk);
        return Fail(target, ok ? errno : e);
    }
    FlushDiskPathCache();
    return 0;
}
