// The ".CM3" and ".SM3" caches and the ".TC" and ".env" side files.
#include "Engine3d/Engine/M3DCache.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The file names one cache works with. The order and count of timed are also the order and count
// of the times in the cache header, so the code that writes and the code that reads must fill them
// alike; changing either calls for a new kM3DCacheVersion. source is borrowed from the caller and
// must outlive the struct.
struct sCacheNames {
    char cache[PATH_TEXT_SIZE];
    const char* source;
    char timed[3][PATH_TEXT_SIZE]; // files whose times the cache keeps
    int timedCount;
};

void CM3Names(const char* animationPath, sCacheNames* n) {
    ExpandFileNameTemplate(n->cache, animationPath, "&U&D&N.CM3");
    n->source = animationPath;
    // An animation cache also depends on the model it was read against, so the times of the
    // model's M3D and INI are kept too. They come from whichever model scene is current at the
    // call, so that scene has to be set before a CM3 cache is read or written.
    CEscena* model = GetM3DAnimationModelScene();
    const char* modelName = model && model->GetName() ? model->GetName() : "";
    std::snprintf(n->timed[0], PATH_TEXT_SIZE, "%s", animationPath);
    ExpandFileNameTemplate(n->timed[1], modelName, "&U&D&N.M3D");
    ExpandFileNameTemplate(n->timed[2], modelName, "&U&D&N.INI");
    n->timedCount = 3;
}

void SM3Names(const char* scenePath, sCacheNames* n) {
    ExpandFileNameTemplate(n->cache, scenePath, "&U&D&N.SM3");
    n->source = scenePath;
    std::snprintf(n->timed[0], PATH_TEXT_SIZE, "%s", scenePath);
    CEscena* main = GetM3DMainLodScene();
    // The INI belongs to the main LOD scene, so the caches of other LODs go stale when that file
    // changes; without a named main scene, the scene's own path gives the INI name.
    ExpandFileNameTemplate(n->timed[1], main && main->GetName() ? main->GetName() : scenePath, "&U&D&N.INI");
    n->timedCount = 2;
}

// A missing or empty name gives 0, the same value TimeDiffers uses for a file it cannot stat. An
// INI absent both at writing and at reading therefore matches, and one added later makes the cache
// stale.
uint32_t TimeOf(const char* path) {
    return *path && DataFileExists(path) ? FileModifiedTime(path) : 0;
}

// The file a cache was compiled from, kept after its scene: two sources of
// one base name ("Banner0.m3d", "Banner0.tc") share a cache name, so the
// name with its extension, the size and the time tell whose cache it is.
struct sCacheSource {
    char name[PATH_TEXT_SIZE];
    uint32_t size;
    uint32_t time;
};

const char kSourceTag[] = "SRC";

// The file tests of one cache read, each made once: the source is asked
// about up to four times (its time, its presence, its record).
class cFileFacts {
public:
    bool Exists(const char* path) {
        Fact& f = Find(path);
        if (f.exists < 0)
            f.exists = DataFileExists(path) ? 1 : 0;
        return f.exists == 1;
    }
    // FileStatChecked, remembered.
    const cFileStatus* Stat(const char* path) {
        // The returned pointer leads into the fact table, so it is good only while this object
        // lives and its slot is not reused.
        Fact& f = Find(path);
        if (f.stated < 0)
            f.stated = FileStatChecked(path, &f.status) == 0 ? 1 : 0;
        return f.stated == 1 ? &f.status : nullptr;
    }
    // FileTimeDiffers, with the remembered time.
    bool TimeDiffers(uint32_t time, const char* path) {
        // With packs mounted, times are not compared at all, so no cache goes stale by time.
        if (PacksMounted())
            return false;
        const cFileStatus* st = Stat(path);
        // The subtraction is done in 64 bits because the times are unsigned: 99 against 100 must
        // give -1, not 4294967295. Up to two seconds either way count as equal, so 1002 matches a
        // kept 1000 and 1003 does not.
        int64_t diff = int64_t(st ? uint32_t(st->modifiedTime) : 0u) - int64_t(time);
        return diff > 2 || diff < -2;
    }

private:
    // For exists and stated, -1 means not asked yet, 0 no and 1 yes. Only the path pointer is
    // kept, not its text, so the caller's string must outlive the table.
    struct Fact {
        const char* path = nullptr;
        int exists = -1, stated = -1;
        cFileStatus status{};
    };
    Fact& Find(const char* path) {
        // Names are compared by text, not by pointer, so the source and timed[0], two buffers with
        // the same path, share one slot and one file test.
        for (int i = 0; i < m_count; ++i)
            if (std::strcmp(m_facts[i].path, path) == 0)
                return m_facts[i];
        if (m_count == kFacts) { // never with the names a cache read asks about
            m_facts[kFacts - 1] = Fact();
            m_facts[kFacts - 1].path = path;
            return m_facts[kFacts - 1];
        }
        m_facts[m_count].path = path;
        return m_facts[m_count++];
    }
    static const int kFacts = 6;
    Fact m_facts[kFacts];
    int m_count = 0;
};

// Fills in the name even when it fails, with size and time 0; WriteSource relies on this and
// ignores the result. Without a shared fact table it uses one of its own for this call.
bool StatSource(const char* path, sCacheSource* out, cFileFacts* facts = nullptr) {
    std::snprintf(out->name, sizeof(out->name), "%s", FileNamePart(path));
    cFileFacts own;
    cFileFacts& f = facts ? *facts : own;
    const cFileStatus* st = nullptr;
    if (!*path || !f.Exists(path) || !(st = f.Stat(path))) {
        out->size = out->time = 0;
        return false;
    }
    out->size = st->size;
    out->time = uint32_t(st->modifiedTime);
    return true;
}

void WriteSource(cChunkStream& s, const char* path) {
    sCacheSource src;
    StatSource(path, &src);
    s.WriteInt(int32_t(ChunkTagWord(kSourceTag)));
    s.WriteString(src.name);
    s.WriteInt(int32_t(src.size));
    s.WriteInt(int32_t(src.time));
}

// False for a cache written before sources were kept, or a damaged record.
bool ReadSource(cChunkStream& s, sCacheSource* out) {
    int32_t tag = 0, size = 0, time = 0;
    s.ReadIntTo(&tag);
    if (s.GetStatus() != 0 || uint32_t(tag) != ChunkTagWord(kSourceTag))
        return false;
    s.ReadString(out->name, int(sizeof(out->name)));
    s.ReadIntTo(&size);
    s.ReadIntTo(&time);
    // The stream holds signed words, and the casts bring back the same bits: a time of 3000000000
    // is stored as -1294967296 and reads back as 3000000000.
    out->size = uint32_t(size);
    out->time = uint32_t(time);
    return s.GetStatus() == 0;
}

// True when the kept record is the source's; logs why not otherwise.
bool SameSource(const sCacheSource& kept, const char* cache, const char* source, bool checkTime,
                cFileFacts& facts) {
    if (strcasecmp(kept.name, FileNamePart(source)) != 0) {
        DebugPrintf("WARNING : cache '%s' was compiled from '%s', not from '%s'; it is not used\n", cache, kept.name,
                    FileNamePart(source));
        return false;
    }
    sCacheSource now;
    // Size and time count only when checking is on and the source can still be statted; otherwise
    // a matching name is enough. The size is compared even with packs mounted, when the time is
    // not.
    if (checkTime && StatSource(source, &now, &facts) &&
        (now.size != kept.size || facts.TimeDiffers(kept.time, source)))
        return false;
    return true;
}

// Returns a new scene that the caller owns, or nullptr when the source should be read instead. The
// stream is read strictly in the order WriteCache wrote it: version, times, scene, source record.
CEscena* ReadCache(const char* tag, const sCacheNames& n, bool checkTime, bool fromCacheFlag) {
    cFileFacts facts;
    if (!DataFileExists(n.cache))
        return nullptr;
    cChunkStream s;
    if (s.Open(n.cache, "rb") != 0) {
        s.Close();
        return nullptr;
    }
    s.ReadChunkHeader(tag);
    int32_t version = s.ReadInt();
    uint32_t times[3] = {};
    for (int i = 0; i < n.timedCount; ++i)
        times[i] = uint32_t(s.ReadInt());
    if (s.GetStatus() != 0) {
        DebugPrintf("WARNING : cache '%s' has no readable header; the scene file is read instead\n", n.cache);
        s.Close();
        return nullptr;
    }
    // A different version makes the cache stale even when time checking is off. The loop stops at
    // the first differing file.
    bool stale = version != kM3DCacheVersion;
    for (int i = 0; checkTime && !stale && i < n.timedCount; ++i)
        stale = facts.TimeDiffers(times[i], n.timed[i]);
    if (stale) {
        // A stale cache is dropped only if its source exists to be read instead. With the source
        // gone, the old cache is still tried.
        if (facts.Exists(n.source)) {
            s.Close();
            return nullptr;
        }
        DebugPrintf("WARN: Could not rebuild: %s\n", n.cache);
    }
    auto* scene = new CEscena();
    scene->SetName(n.source);
    if (scene->Read(&s, 0) != 0 || s.GetStatus() != 0) {
        DebugPrintf("WARNING : cache '%s' has a damaged scene; the scene file is read instead\n", n.cache);
        delete scene;
        s.Close();
        return nullptr;
    }
    // A cache of another file never stands in, even when this one is gone;
    // an old cache without the record is rebuilt like a stale one.
    sCacheSource kept;
    // The record lies behind the scene, so the scene must be read in full before the name can be
    // tested, and deleted again if the test fails.
    const bool recorded = ReadSource(s, &kept);
    if (!recorded && facts.Exists(n.source))
        DebugPrintf("WARNING : cache '%s' keeps no record of its source; the scene file is read instead\n", n.cache);
    if (recorded ? !SameSource(kept, n.cache, n.source, checkTime, facts) : facts.Exists(n.source)) {
        delete scene;
        s.Close();
        return nullptr;
    }
    if (fromCacheFlag)
        scene->fromCache = 1;
    s.Close();
    return scene;
}

// Always returns -1, so callers can return its result directly. An error number of 0 is reported
// as EIO, since a stream can fail without giving one.
int ReportWriteFailure(const char* path, int error) {
    ReportEngineError(error ? error : EIO, 0, "\n'%s'", path);
    return -1;
}

// The disk path of a data name in the folder of an existing file.
bool SiblingDiskPath(const char* existing, const char* name, char* out, int size) {
    char disk[PATH_TEXT_SIZE * 4];
    if (!ResolveDiskPath(existing, disk, sizeof(disk)))
        return false;
    // The folder is taken up to and including the last slash: with "/data/3d/a.CM3.tmp" and the
    // name "3d/a.CM3" the result is "/data/3d/a.CM3". The target itself may not exist yet, which
    // is why an existing neighbour is resolved. A result that does not fit returns false.
    const char* slash = std::strrchr(disk, '/');
    int dirLength = slash ? int(slash - disk) + 1 : 0;
    return std::snprintf(out, size_t(size), "%.*s%s", dirLength, disk, FileNamePart(name)) < size;
}

// Writes through a temporary file in the same folder, renamed over the target.
template <class Body> int WriteAtomically(const char* target, Body body) {
    // Caches and side files are data names: nothing lands outside the data root.
    if (!CheckDataName(target))
        return ReportWriteFailure(target, EACCES);
    char temp[PATH_TEXT_SIZE + 8];
    std::snprintf(temp, sizeof(temp), "%s.tmp", target);
    cChunkStream s;
    if (s.Open(temp, "wbx") != 0) { // made anew: never through a link planted at the name
        int e = s.GetErrorNumber();
        s.Close();
        return ReportWriteFailure(target, e);
    }
    // The body returns nothing; it reports failure through the stream's status, which is tested
    // below before the rename.
    body(s);
    int e = s.GetErrorNumber();
    bool ok = s.GetStatus() == 0;
    // Closing comes before the rename, and its result counts, because buffered data can still fail
    // to reach the disk here. On any failure the previous target stays as it was.
    ok = s.Close() == 0 && ok;
    char tempDisk[PATH_TEXT_SIZE * 4], targetDisk[PATH_TEXT_SIZE * 4];
    bool named = ResolveDiskPath(temp, tempDisk, sizeof(tempDisk)) &&
                 SiblingDiskPath(temp, target, targetDisk, sizeof(targetDisk));
    if (!ok || !named || std::rename(tempDisk, targetDisk) != 0) {
        if (named)
            std::remove(tempDisk);
        return ReportWriteFailure(target, ok ? errno : e);
    }
    FlushDiskPathCache();
    return 0;
}

int WriteCache(const char* tag, const sCacheNames& n, CEscena* scene) {
    if (!scene)
        return -1;
    return WriteAtomically(n.cache, [&](cChunkStream& s) {
        s.BeginUnsizedChunk(tag);
        s.WriteInt(kM3DCacheVersion);
        for (int i = 0; i < n.timedCount; ++i)
            s.WriteInt(int32_t(TimeOf(n.timed[i])));
        // Marking the stream as failed keeps a half-written scene from replacing a good cache.
        if (scene->Write(&s, 0) != 0)
            s.SetError();
        WriteSource(s, n.source);
        s.EndChunk(tag);
    });
}

} // namespace

CEscena* ReadCM3Cache(const char* animationPath) {
    sCacheNames n;
    CM3Names(animationPath, &n);
    return ReadCache("CM3", n, GetM3DVars().CM3_CheckTime != 0, false);
}

int WriteCM3Cache(const char* animationPath, CEscena* scene) {
    sCacheNames n;
    CM3Names(animationPath, &n);
    return WriteCache("CM3", n, scene);
}

CEscena* ReadSM3Cache(const char* scenePath) {
    // Reading needs exactly 1, while WriteSM3Cache stops only at 0. Any other value, such as 2,
    // writes caches without reading them.
    if (GetM3DVars().SM3_UseScenes != 1)
        return nullptr;
    sCacheNames n;
    SM3Names(scenePath, &n);
    return ReadCache("SM3", n, GetM3DVars().SM3_CheckTime != 0, true);
}

int WriteSM3Cache(const char* scenePath, CEscena* scene) {
    // 1 means caching is switched off, as distinct from 0 for written and -1 for failed.
    if (GetM3DVars().SM3_UseScenes == 0)
        return 1;
    // A scene that was never read from its source has nothing to cache.
    if (!scenePath || !DataFileExists(scenePath)) {
        DebugPrintf("WARNING : no scene cache for the missing scene '%s'\n", scenePath ? scenePath : "");
        return -1;
    }
    sCacheNames n;
    SM3Names(scenePath, &n);
    return WriteCache("SM3", n, scene);
}

// Writes bare pairs of floats with no header or counts, in node order and then vertex order, so a
// reader has to walk the same meshes in the same order. A null scene leaves an empty file.
int WriteTexCoordFile(const char* scenePath, CEscena* scene) {
    char path[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, scenePath, "&U&D&N.TC");
    return WriteAtomically(path, [&](cChunkStream& s) {
        for (CNodo3D* node = scene ? scene->first : nullptr; node; node = node->next) {
            if (node->GetName() && !std::strcmp(node->GetName(), "DC_Root"))
                continue;
            auto* mesh = dynamic_cast<CMallaTri*>(node->object);
            if (!mesh)
                continue;
            // The limits start reversed, so the first vertex sets all four. They are taken per
            // mesh, so each mesh fills the whole 0 to 1 range.
            float minX = 3.4028235e38f, minY = 3.4028235e38f, maxX = -3.4028235e38f, maxY = -3.4028235e38f;
            for (int i = 0; i < mesh->GetVertexCount(); ++i) {
                V3D p = mesh->GetVertex(i);
                minX = p.x < minX ? p.x : minX;
                maxX = p.x > maxX ? p.x : maxX;
                minY = p.y < minY ? p.y : minY;
                maxY = p.y > maxY ? p.y : maxY;
            }
            // a flat range gives 0 instead of a division by zero
            float rangeX = maxX - minX < 0 ? minX - maxX : maxX - minX;
            float rangeY = maxY - minY < 0 ? minY - maxY : maxY - minY;
            for (int i = 0; i < mesh->GetVertexCount(); ++i) {
                V3D p = mesh->GetVertex(i);
                // Planar mapping from x and y, with y flipped so the highest vertex gets 0. With x
                // from -2 to 6 and y from 0 to 4, the vertex (0, 1) gives 2/8 = 0.25 and 3/4 =
                // 0.75.
                s.WriteFloat(rangeX > 0 ? (p.x - minX) / rangeX : 0.0f);
                s.WriteFloat(rangeY > 0 ? (maxY - p.y) / rangeY : 0.0f);
            }
        }
    });
}

void WriteEnvFiles(const char* scenePath, CEscena* scene, bool hasIni) {
    if (!GetM3DVars().WriteEnvFiles || !scene)
        return;
    char envPath[PATH_TEXT_SIZE], iniPath[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(envPath, scenePath, "&U&D&N.env");
    ExpandFileNameTemplate(iniPath, scenePath, "&U&D&N.ini");
    for (int i = 0; i < scene->materialCount; ++i) {
        const char* texture = scene->materials[i] ? scene->materials[i]->GetTextureName(MAT_SLOT_ENV) : nullptr;
        if (!texture || WildcardMatch("2d/textures/shared/*", texture, true) ||
            WildcardMatch("*_env.cube.*", texture, true))
            continue;
        // The file is loaded afresh for each material, so an entry saved for an earlier texture is
        // there when the next is added. Until an .env file can be loaded, the scene's .ini serves
        // as the starting content if there is one.
        CIniFile file;
        if (file.Load(envPath, nullptr, true) != 0 && hasIni)
            file.Load(iniPath, nullptr, true);
        if (file.SetString("Textures", FileNamePart(texture), "<default>") == 1)
            file.Save(envPath, nullptr, false, true);
    }
}
