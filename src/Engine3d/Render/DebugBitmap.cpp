// Debug bitmaps: member access keeps to the cells (a cursor off the image is
// an unknown member), and files are data names, read through the image
// reader and written whole or not at all.
#include "Engine3d/Render/DebugBitmap.h"

#include "Engine3d/Util/ImageRGBA.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Head of a singly linked list chained through next, newest bitmap first. The list owns its
// entries: they are created in FindOrCreateDebugBitmap and deleted in DeleteAllDebugBitmaps.
cDebugBitmap* g_first = nullptr;

// Deletes the bitmaps among the static clean-ups at exit.
struct RegistryCleanup {
    ~RegistryCleanup() { DeleteAllDebugBitmaps(); }
} g_cleanup;

// Clamps after the conversion to an integer, so 300 gives 255 and -5 gives 0, and a part can't
// spill into its neighbour's bits when packed.
uint32_t ToByte(double v) {
    return uint32_t(std::clamp(ScriptNumberToInt(v), 0, 255));
}

// Case-sensitive, and both pointers must be non-null; callers test the member or method name
// first.
bool Equal(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

} // namespace

cDebugBitmap::~cDebugBitmap() = default;

uint32_t* cDebugBitmap::CursorCell() {
    return image.Contains(cx, cy) ? image.CellAt(cx, cy) : nullptr;
}

bool cDebugBitmap::AccessInt(const char* member, int* value, bool set) {
    if (member && value) {
        if (Equal(member, "cx") || Equal(member, "cy")) {
            // The second letter picks the field. The value is stored unchecked, so a script may
            // set cx and cy in either order; the bounds are tested when a colour is accessed.
            int& field = member[1] == 'x' ? cx : cy;
            if (set)
                field = *value;
            else
                *value = field;
            return true;
        }
        // The size can only be read; an attempt to set sx or sy goes on to the base class.
        if (!set && Equal(member, "sx")) {
            *value = image.Columns();
            return true;
        }
        if (!set && Equal(member, "sy")) {
            *value = image.Rows();
            return true;
        }
    }
    return cBaseScriptType::AccessInt(member, value, set);
}

bool cDebugBitmap::AccessVector4(const char* member, double* x, double* y, double* z, double* w, bool set) {
    const bool bytes = member && Equal(member, "color");
    const bool unit = member && Equal(member, "colorf");
    // Stays null for other members as well as for a cursor off the image, so one branch below
    // hands both to the base class.
    uint32_t* cell = (bytes || unit) && x && y && z && w ? CursorCell() : nullptr;
    if (!cell) {
        if (bytes || unit)
            DebugPrintf("WARNING : debug bitmap '%s': cursor %d, %d is off its %d x %d image\n",
                        name.c_str() ? name.c_str() : "", cx, cy, image.Columns(), image.Rows());
        return cBaseScriptType::AccessVector4(member, x, y, z, w, set);
    }
    double* parts[4] = {x, y, z, w};
    const double scale = unit ? 255.0 : 1.0;
    if (set) {
        uint32_t v = 0;
        // x lands in the lowest byte and w in the highest: color 1, 2, 3, 4 is stored as
        // 0x04030201.
        for (int i = 0; i < 4; ++i)
            v |= ToByte(*parts[i] * scale) << (8 * i);
        *cell = v;
    } else {
        // The factor is 1/255, so a stored byte of 51 reads as 51 through color and as 0.2 through
        // colorf.
        for (int i = 0; i < 4; ++i) {
            double b = double((*cell >> (8 * i)) & 0xFF);
            *parts[i] = unit ? b * 0.00392156862745098 : b;
        }
    }
    return true;
}

int cDebugBitmap::CallFunction(const char* method, const sArgCollection* args, lua_State* state) {
    const bool read = method && Equal(method, "ReadFile");
    const bool write = method && Equal(method, "WriteFile");
    if (!read && !write)
        return cBaseScriptType::CallFunction(method, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    char path[256];
    if (!in.Match("s") || !in.ReadString(path, sizeof(path)))
        return cBaseScriptType::CallFunction(method, args, state);
    // From here on each path returns 0, whether or not the file was read or written, so the result
    // doesn't tell a script about success.
    if (!CheckDataName(path))
        return 0;
    // A debug picture never replaces a picture or another file of the game.
    if (write && (!CheckWriteName(path, nullptr) || (IsGameDataKind(path) && DataFileExists(path)))) {
        DebugPrintf("WARNING : debug bitmap '%s' is not written over '%s'\n", name.c_str() ? name.c_str() : "", path);
        return 0;
    }
    if (read) {
        // The old picture goes before the load, so a failed read doesn't keep it. The cursor isn't
        // moved and may lie off a smaller new picture.
        image.Free();
        CImageRGBA picture;
        if (picture.Load(path, 0) != 0)
            return 0;
        if (image.Resize(picture.GetWidth(), picture.GetHeight()) && picture.GetPixels())
            std::memcpy(image.Cells(), picture.GetPixels(), size_t(image.Columns()) * image.Rows() * 4);
        return 0;
    }
    CImageRGBA picture;
    if (!image.Cells() || !picture.Resize(image.Columns(), image.Rows())) {
        DebugPrintf("WARNING : debug bitmap '%s': no image to write to '%s'\n", name.c_str() ? name.c_str() : "", path);
        return 0;
    }
    std::memcpy(picture.GetPixels(), image.Cells(), size_t(image.Columns()) * image.Rows() * 4);
    std::vector<uint8_t> bytes;
    char disk[512];
    // The picture is encoded in memory first, and the conditions short-circuit, so a failed
    // encoding or name lookup never reaches the disk.
    if (!picture.SaveToMemory(&bytes, CImageRGBA::KindFromName(path), IMAGE_SAVE_REPLACE | IMAGE_SAVE_TGA_ALPHA) ||
        !ResolveDataName(path, disk, sizeof(disk)) || !WriteFileAtomic(disk, bytes.data(), bytes.size()))
        DebugPrintf("WARNING : debug bitmap '%s' could not be written to '%s'\n", name.c_str() ? name.c_str() : "",
                    path);
    return 0;
}

// Names match without regard to case. A zero in either dimension leaves the image as it is, so 0,
// 0 is a plain lookup that still creates a missing entry. If the resize fails the result is null,
// but the entry stays listed.
cDebugBitmap* FindOrCreateDebugBitmap(const char* name, int columns, int rows) {
    if (!name)
        return nullptr;
    if (columns < 0 || rows < 0) {
        DebugPrintf("ERROR : CreateDebugBitmap '%s': negative size %d x %d\n", name, columns, rows);
        return nullptr;
    }
    cDebugBitmap* found = g_first;
    while (found && found->name.CompareNoCase(name) != 0)
        found = found->next;
    if (!found) {
        found = new cDebugBitmap;
        found->name = name;
        found->next = g_first;
        g_first = found;
    }
    if (columns != 0 && rows != 0 && !found->image.Resize(columns, rows))
        return nullptr;
    return found;
}

cDebugBitmap* FirstDebugBitmap() {
    return g_first;
}

// Each entry is unlinked before it is deleted, so the head never points at freed memory and a
// repeated call finds an empty list. Pointers handed out earlier become invalid.
void DeleteAllDebugBitmaps() {
    while (cDebugBitmap* b = g_first) {
        g_first = b->next;
        b->next = nullptr;
        delete b;
    }
}
