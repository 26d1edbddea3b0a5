// World dummies, their ".dum" file, "MoreDummies.ini", the dummy debug view
// and the world search.
//
// The ".dum" file is outside data: every read is bounded by the stream (a
// short read sets its error) and the loop ends at the closing word 0 or at
// the first failed read, so a cut or damaged file cannot loop for ever.
#include "Engine3d/Engine/WorldDummies.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MapBuildFiles.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Named points live in a singly linked list whose head belongs to the world. They enter it from
// scene nodes, from the binary file or from ini sections, and leave it through the binary writer,
// the ini writer, the debug view and the search. Rotations are radians in memory and degrees only
// in ini text. The search keeps raw pointers to its last dummy and node between calls, so it must
// begin again before either is freed.
constexpr float kDegToRad = 0.017453292f;

// The prefix test ignores case, so "dm_door" passes and "door" or a null name fails. The
// constructors use it only to log a warning and still make the dummy.
bool IsDummyName(const char* name) {
    return name && strncasecmp(name, "DM_", 3) == 0;
}

void DummyFileName(char* out, const char* levelPath) {
    ExpandFileNameTemplate(out, levelPath, "&U&D&N.dum");
}

} // namespace

CWorldDummy::CWorldDummy(CNodo3D* node) {
    SetName(node ? node->GetName() : nullptr);
    if (node) {
        position = node->world.GetTranslation();
        MatrixToEuler(&rotation, node->world);
        // The settings change owner here. The destructor deletes them, so the node has to let go
        // of its pointer or both would refer to one object.
        settings = node->properties;
        node->properties = nullptr;
    }
    if (!IsDummyName(GetName()))
        DebugPrintf("WARN: Node set as World Dummy: %s\n", GetName() ? GetName() : "");
}

CWorldDummy::CWorldDummy(const char* name, const V3D& p, const V3D& r) : position(p), rotation(r) {
    SetName(name);
    if (!IsDummyName(name))
        DebugPrintf("WARN: Additional World Dummy: %s\n", name ? name : "");
}

CWorldDummy::~CWorldDummy() {
    delete settings;
}

M4D CWorldDummy::GetMatrix() const {
    M4D m;
    MatrixRotateEuler(&m, rotation);
    // Elements 12 to 14 hold the translation. They are set after the rotation call, which fills
    // the matrix.
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    return m;
}

void FreeDummyList(CWorldDummy** list) {
    if (!list)
        return;
    // The head moves on before the delete, so the link is read from a live dummy and the caller's
    // pointer ends as null.
    while (CWorldDummy* d = *list) {
        *list = d->next;
        delete d;
    }
}

int WriteDummyFile(const char* levelPath, CWorldDummy* list) {
    if (!levelPath || !*levelPath)
        return -1;
    char path[PATH_TEXT_SIZE];
    DummyFileName(path, levelPath);
    return WriteChunkFileAtomically(path, "wb", [list](cChunkStream& s) {
        int count = 0;
        for (CWorldDummy* d = list; d; d = d->next)
            ++count;
        // The stream holds a 1, the count, a 1 before each record and a closing 0. Two dummies
        // give 1, 2, 1, record, 1, record, 0, and an empty list gives 1, 0, 0.
        s.BeginUnsizedChunk("DUM");
        s.WriteInt(1);
        s.WriteInt(count);
        for (CWorldDummy* d = list; d; d = d->next) {
            s.WriteInt(1);
            d->WriteName(&s);
            s.WriteFloat(d->position.x);
            s.WriteFloat(d->position.y);
            s.WriteFloat(d->position.z);
            s.WriteFloat(d->rotation.x);
            s.WriteFloat(d->rotation.y);
            s.WriteFloat(d->rotation.z);
            WriteOptionalIni(&s, d->settings);
        }
        s.WriteInt(0);
        s.EndChunk("DUM");
    });
}

int ReadDummyFile(const char* levelPath, CWorldDummy** list) {
    if (!levelPath || !*levelPath || !list)
        return -1;
    char path[PATH_TEXT_SIZE];
    DummyFileName(path, levelPath);
    if (!DataFileExists(path))
        return -1;
    cChunkStream s;
    if (s.Open(path, "rb") != 0 || s.ReadChunkHeader("DUM") != 0) {
        s.Close();
        DebugPrintf("ERROR : World Dummies: cannot read '%s'\n", path);
        return -1;
    }
    // These two words are the leading 1 and the count. They are read only to step past them,
    // because the word before each record decides where the list ends.
    s.ReadInt();
    s.ReadInt();
    // Records collect in a private list, so the caller's list stays as it was until the whole file
    // has been read. The tail points at the link to fill next, which keeps file order and needs no
    // special case for the first record.
    CWorldDummy* head = nullptr;
    CWorldDummy** tail = &head;
    bool damaged = false;
    for (;;) {
        int32_t more = 0;
        if (s.ReadIntTo(&more) != 0) {
            damaged = true;
            break;
        }
        if (more == 0)
            break;
        auto* d = new CWorldDummy();
        float v[6];
        bool ok = d->ReadName(&s) == 0;
        // After one failure the remaining reads are skipped. Some of the six floats may then be
        // unset, but the record is dropped before they are used.
        for (float& f : v)
            ok = ok && s.Read4(&f) == 0;
        ok = ok && ReadOptionalIni(&s, &d->settings) == 0 && s.GetStatus() == 0;
        if (!ok) {
            // This record is not linked yet, so freeing the private list below would miss it.
            delete d;
            damaged = true;
            break;
        }
        d->position = V3D(v[0], v[1], v[2]);
        d->rotation = V3D(v[3], v[4], v[5]);
        *tail = d;
        tail = &d->next;
    }
    s.Close();
    if (damaged) {
        DebugPrintf("ERROR : World Dummies: '%s' is damaged\n", path);
        FreeDummyList(&head);
        return -1;
    }
    // The old list is freed only now that its replacement is complete.
    FreeDummyList(list);
    *list = head;
    return 0;
}

// The world's dummy operations ----------------------------------------------------

void CMundo::AddDummy(CWorldDummy* dummy) {
    if (!dummy)
        return;
    // A name already in the list, compared without regard to case, is only logged. Both dummies
    // stay, and a search by name meets the older one first.
    if (dummies && FindInNamedList(dummies, dummy->GetName() ? dummy->GetName() : "", true, false))
        DebugPrintf("WARN: duplicated World Dummy: %s\n", dummy->GetName());
    CWorldDummy** tail = &dummies;
    while (*tail)
        tail = &(*tail)->next;
    // The new dummy becomes the end of the list, so a link left from elsewhere must not come with
    // it.
    dummy->next = nullptr;
    *tail = dummy;
}

int CMundo::GetDummyCount() const {
    int n = 0;
    for (CWorldDummy* d = dummies; d; d = d->next)
        ++n;
    return n;
}

namespace {

// Fails when no level scene with a name is loaded. The output buffer must hold a whole path; both
// callers pass PATH_TEXT_SIZE characters.
bool LevelFolderFile(CMundo* world, const char* fileName, char* out) {
    if (!fileName || !world->levelScene || !world->levelScene->GetName())
        return false;
    CombinePath(out, fileName, world->levelScene->GetName());
    return true;
}

} // namespace

int CMundo::LoadMoreDummies(const char* fileName) {
    char path[PATH_TEXT_SIZE];
    int added = 0;
    if (LevelFolderFile(this, fileName, path) && DataFileExists(path)) {
        CIniFile ini;
        if (ini.Load(path, nullptr, true) == 0) {
            const int entries = ini.GetEntryCount();
            // Sections are numbered from 1, so the loop includes the entry count itself. Each
            // section name becomes a dummy name.
            for (int i = 1; i <= entries; ++i) {
                char name[128];
                if (!ini.GetSectionName(i, name, sizeof(name)) || !name[0])
                    continue;
                // a value that does not read (logged by the file) keeps the
                // dummy out rather than placing it at the origin
                V3D pos, rot;
                if (ini.ReadV3D(name, "Pos", &pos) == -2 || ini.ReadV3D(name, "Rot", &rot) == -2)
                    continue;
                // The log swaps y and z and negates the yaw, so a position of 1, 2, 3 prints as 1,
                // 3, 2. The angle is still in degrees here.
                DebugPrintf("Dummy boxsize:[100,100,100] pos:[%f,%f,%f] isSelected:on name:\"%s\" "
                            "rotation:(eulerAngles 0 0 %f) \n",
                            double(pos.x), double(pos.z), double(pos.y), name, double(-rot.y));
                // The file's degrees become radians, so 90 is stored as about 1.5708.
                AddDummy(new CWorldDummy(name, pos, rot * kDegToRad));
                ++added;
            }
        }
    }
    DebugPrintf("Additional World Dummies: %d\n", added);
    return added;
}

bool CMundo::SaveDummies(const char* fileName) {
    char path[PATH_TEXT_SIZE];
    if (!LevelFolderFile(this, fileName, path))
        return false;
    CIniFile ini;
    // Loading the existing file first keeps sections that match no dummy in the list and gives the
    // old texts to compare with.
    if (DataFileExists(path))
        ini.Load(path, nullptr, true);
    bool changed = false;
    for (CWorldDummy* d = dummies; d; d = d->next) {
        const char* section = d->GetName();
        if (!section || !*section)
            continue;
        const char* pos = FormatVector3(d->position, 0, 6);
        const char* rot = FormatAnglesDegrees(d->rotation, 1, 2);
        char old[256];
        // The comparison is between formatted texts, so a move too small to alter the text does
        // not count as a change.
        if (ini.ReadString(section, "Pos", old, sizeof(old)) != 0 || std::strcmp(old, pos) != 0) {
            ini.SetString(section, "Pos", pos);
            changed = true;
        }
        if (ini.ReadString(section, "Rot", old, sizeof(old)) != 0 || std::strcmp(old, rot) != 0) {
            ini.SetString(section, "Rot", rot);
            changed = true;
        }
    }
    // With no changed text the file is not written at all.
    if (changed && ini.Save(path, nullptr, false, true) != 0)
        ReportEngineError(EIO, 0, "\n'%s'", path);
    return changed;
}

void CMundo::DrawWorldDummies() {
    const std::string& pattern = GetWorldVars().ShowWorldDummies;
    if (pattern.empty())
        return;
    int shown = 0, total = 0;
    for (CWorldDummy* d = dummies; d; d = d->next) {
        ++total;
        if (!d->GetName() || !WildcardMatchNoCase(pattern.c_str(), d->GetName()))
            continue;
        ++shown;
        // The shapes are given in the dummy's own space, so they turn with it: x red, y green and
        // z blue, each 200 units long, inside a box 100 units wide.
        const M4D m = d->GetMatrix();
        DebugDrawLineTo(m, V3D(-100, 0, 0), V3D(100, 0, 0), 0xFF0000u);
        DebugDrawLineTo(m, V3D(0, -100, 0), V3D(0, 100, 0), 0x00FF00u);
        DebugDrawLineTo(m, V3D(0, 0, -100), V3D(0, 0, 100), 0x0000FFu);
        DebugDrawBoxTo(m, V3D(-50, -50, -50), V3D(50, 50, 50), 0xFFFF00u);
        TextPrintf3D(d->position, "%s", d->GetName());
    }
    TextPrintfAt(10, 260, "world dummies: %d / %d", shown, total);
}

// World search ---------------------------------------------------------------------

namespace {

// A null cursor means both "not started" and "ran off the end". The done flags tell these apart;
// without them a finished list would start again from its first entry.
struct WorldSearch {
    CWorldDummy* dummy = nullptr;
    CNodo3D* node = nullptr;
    bool dummiesDone = false;
    bool nodesDone = false;
    char pattern[260] = "";
    bool wildcard = false;
} g_search;

bool SearchMatches(const char* name) {
    // An empty pattern matches everything, even entries without a name. With a pattern, an unnamed
    // entry does not match.
    if (!g_search.pattern[0])
        return true;
    if (!name)
        return false;
    return g_search.wildcard ? WildcardMatchNoCase(g_search.pattern, name) : strcasecmp(g_search.pattern, name) == 0;
}

} // namespace

void BeginWorldSearch(const char* pattern, bool wildcard) {
    // Assigning a fresh state drops the old cursors and done flags together, so nothing from an
    // earlier search is followed.
    g_search = WorldSearch();
    StrCopyN(g_search.pattern, pattern ? pattern : "", sizeof(g_search.pattern));
    g_search.wildcard = wildcard;
}

// Each call resumes from the stored cursors and returns one match, first from the dummies and then
// from the nodes. False means the search has ended, or that there is no world or no result to
// fill.
bool NextWorldSearchResult(sWorldSearchResult* result) {
    CMundo* world = GetWorld3D();
    if (!world || !result)
        return false;
    while (!g_search.dummiesDone) {
        g_search.dummy = g_search.dummy ? g_search.dummy->next : world->dummies;
        if (!g_search.dummy) {
            g_search.dummiesDone = true;
            break;
        }
        if (!SearchMatches(g_search.dummy->GetName()))
            continue;
        StrCopyN(result->name, g_search.dummy->GetName() ? g_search.dummy->GetName() : "", sizeof(result->name));
        result->position = g_search.dummy->position;
        result->matrix = g_search.dummy->GetMatrix();
        result->dummy = 1;
        return true;
    }
    while (!g_search.nodesDone) {
        g_search.node = world->NextLevelNode(g_search.node, 0);
        if (!g_search.node) {
            g_search.nodesDone = true;
            break;
        }
        CNodo3D* n = g_search.node;
        if (!SearchMatches(n->GetName()))
            continue;
        StrCopyN(result->name, n->GetName() ? n->GetName() : "", sizeof(result->name));
        result->matrix = n->world;
        result->position = n->world.GetTranslation();
        // A node that carries no object is reported as a dummy too.
        result->dummy = n->object ? 0 : 1;
        return true;
    }
    return false;
}

void ResetWorldSearch() {
    // This leaves an empty pattern and fresh cursors, so a following request for a result would
    // list everything from the start.
    BeginWorldSearch(nullptr, false);
    AdvanceWorldChangeCounter();
}
