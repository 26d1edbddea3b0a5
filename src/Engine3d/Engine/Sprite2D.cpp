// Sprites: flags to load options, the copy into the draw record, frames.
#include "Engine3d/Engine/Sprite2D.h"

#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Render/Material.h"
#include "Main/Debug/DebugOutput.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>

// Builds a sprite's draw record from flags and picture names, then on each draw copies the
// sprite's fields into it and passes the vertices on. Init makes the record; the DrawAt and
// DrawFrame helpers set fields and go through DrawCurrent to Draw, where CopyToRecord picks the
// texture rectangle. Frame rectangles come from tables shared between sprites and kept in one map
// by normalised picture name. A generation counter, raised when that map is emptied, tells a
// sprite that its remembered table pointer is gone. Drawing before Init does nothing, as there is
// no record yet.
const int SpriteBlendPairs[7][2] = {{1, 0}, {1, 1}, {4, 1}, {4, 5}, {5, 4}, {0, 2}, {1, 5}};

namespace {

int g_live = 0;
unsigned g_tableGeneration = 0;

// The map holds pointers, so a table's address stays the same while others are added; callers may
// keep it until FreeTextureFrameTables.
std::map<std::string, std::unique_ptr<CMultiSprite>>& Tables() {
    static std::map<std::string, std::unique_ptr<CMultiSprite>> tables;
    return tables;
}

} // namespace

const CMultiSprite* GetTextureFrameTable(const char* picture) {
    if (!picture || !*picture)
        return nullptr;
    // Names differing only in case or slash direction share one table: HUD\Life.TGA becomes
    // hud/life.tga. The cast is needed because tolower is undefined for negative char values.
    std::string key(picture);
    for (char& c : key)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    auto& tables = Tables();
    auto it = tables.find(key);
    if (it == tables.end()) {
        std::unique_ptr<CMultiSprite> table(new CMultiSprite);
        table->BuildMultiSpriteTable(picture); // an empty table when nothing could be built
        // Empty tables are stored too, so a picture without frames is tried once and not on each
        // call.
        it = tables.emplace(key, std::move(table)).first;
    }
    return it->second.get();
}

// Table pointers handed out earlier dangle after this; the raised generation makes GetFrameTable
// look its table up again.
void FreeTextureFrameTables() {
    Tables().clear();
    ++g_tableGeneration;
}

unsigned TextureFrameTableGeneration() {
    return g_tableGeneration;
}

uint32_t SpriteLoadOptions(uint32_t flags) {
    static const uint32_t kPairs[][2] = {
        {0x100, 0x4},   {0x1000, 0x8},    {0x2000, 0x10},  {0x10, 0x20},      {0x40, 0x40},
        {0x8000, 0x80}, {0x40000, 0x100}, {0x4000, 0x400}, {0x100000, 0x800}, {0x200000, 0x1000},
    };
    uint32_t options = 0;
    // Pairs are independent and their options add up: flags 0x1040 give 0x8 | 0x40 = 0x48. Bits
    // without a pair, such as 0x20, are ignored here.
    for (const auto& p : kPairs) {
        if (flags & p[0])
            options |= p[1];
    }
    return options;
}

// The other constructors delegate here, so record is null and the sprite is counted once before
// their Init runs.
CSprite2D::CSprite2D() : record(nullptr) {
    Reset();
    ++g_live;
}

CSprite2D::CSprite2D(const char* texture, uint32_t flags) : CSprite2D() {
    Init(texture, nullptr, 3, flags);
}

CSprite2D::CSprite2D(const char* texture, const char* secondTexture, uint32_t flags) : CSprite2D() {
    Init(texture, secondTexture, 3, flags);
}

CSprite2D::CSprite2D(const char* texture, const char* secondTexture, int drawMode, uint32_t flags) : CSprite2D() {
    Init(texture, secondTexture, drawMode, flags);
}

// Takes only the picture names from other; placement, colour and frame start from Reset.
CSprite2D::CSprite2D(const CSprite2D& other, int drawMode, uint32_t flags) : CSprite2D() {
    if (other.record)
        Init(*other.record, drawMode, flags);
}

CSprite2D::~CSprite2D() {
    if (record) {
        record->Release();
        delete record;
    }
    record = nullptr;
    --g_live;
}

int CSprite2D::LiveCount() {
    return g_live;
}

void CSprite2D::Reset() {
    x = y = 0;
    pivotX = pivotY = 0;
    scaleX = scaleY = 1;
    angle = 0;
    aspectCorrection = 1;
    unitSize = 0;
    sizeX = sizeY = 1;
    leftU = topV = 0;
    rightU = bottomV = 1;
    colour = 0x00FFFFFF;
    orientation = 0;
    mirror = 0;
    filterMask = 0;
    frame = 0;
}

// Reset is not called here, so fields that no flag sets keep their values, including a unitSize
// left by an earlier Init.
void CSprite2D::Init(const char* texture, const char* secondTexture, int drawMode, uint32_t flags) {
    if (flags & SPR2D_UNIT_SIZE)
        unitSize = 1;
    if (flags & SPR2D_CENTRED)
        pivotX = pivotY = 0.5f;
    if (flags & SPR2D_HALF_SIZE)
        sizeX = sizeY = 0.5f;
    // Tested last, so full size wins when both size flags are given.
    if (flags & SPR2D_FULL_SIZE)
        sizeX = sizeY = 1;
    // A mode outside 0..6 would read past SpriteBlendPairs; mode 3 selects the pair {4, 5}.
    if (drawMode < 0 || drawMode > 6) {
        DebugPrintf("CSprite2D: draw mode %d unknown, 3 used\n", drawMode);
        drawMode = 3;
    }
    if (record) {
        record->Release();
        delete record;
    }
    record = new Draw2DRecord;
    record->Init();
    record->Load(texture, secondTexture, SpriteBlendPairs[drawMode][0], SpriteBlendPairs[drawMode][1],
                 (flags & 0x20) ? 0x80 : 0, SpriteLoadOptions(flags));
    aspectCorrection = (flags & SPR2D_NO_ASPECT) ? 0 : 1;
    if (drawMode == BLENDMODE_ADD_ONE && (flags & SPR2D_ZMASK))
        DebugPrintf("CSprite2D: SPR2D_ZMASK: BLENDMODE_ADD_ONE does not use alpha test\n");
}

void CSprite2D::Init(const Draw2DRecord& other, int drawMode, uint32_t flags) {
    const CMaterial* m = other.material;
    const char* first = m ? m->GetTextureName(MAT_SLOT_DIFFUSE) : nullptr;
    const char* second = m ? m->GetTextureName(MAT_SLOT_OPACITY) : nullptr;
    // the names are the other material's: copy them before the load may change it
    const std::string a = first ? first : "", b = second ? second : "";
    // When other is this sprite's own record, this call deletes it before loading; the copied
    // names survive that.
    Init(a.c_str(), b.empty() ? nullptr : b.c_str(), drawMode, flags);
}

// Needs a non-null record, which Draw checks before calling.
void CSprite2D::CopyToRecord() {
    Draw2DRecord& r = *record;
    r.x = x;
    r.y = y;
    r.pivotX = pivotX;
    r.pivotY = pivotY;
    r.scaleX = scaleX;
    r.scaleY = scaleY;
    r.angle = angle;
    r.colour = colour;
    r.filterMask = filterMask;
    r.sizeX = unitSize ? 1.0f : sizeX;
    r.sizeY = unitSize ? 1.0f : sizeY;
    r.absoluteSize = unitSize;
    r.aspectCorrection = aspectCorrection;
    r.orientation = uint8_t(orientation & 3);
    float tl[2] = {leftU, topV}, br[2] = {rightU, bottomV};
    // A non-zero frame ignores the sprite's own rectangle; without a table the whole texture is
    // used.
    if (frame != 0) {
        const CMultiSprite* table = GetFrameTable();
        if (table)
            table->GetFrameUV(frame, tl, br);
        else
            tl[0] = tl[1] = 0, br[0] = br[1] = 1;
    }
    // Edges are swapped in the local copies, so repeated draws do not flip back: U 0.25..0.5 with
    // bit 1 becomes 0.5..0.25. Negative values, whose low bits may be set, are left unmirrored.
    if (mirror > 0) {
        if (mirror & 1)
            std::swap(tl[0], br[0]);
        if (mirror & 2)
            std::swap(tl[1], br[1]);
    }
    r.leftU = tl[0];
    r.topV = tl[1];
    r.rightU = br[0];
    r.bottomV = br[1];
}

void CSprite2D::Draw(const V3D* points, const float* uvs, const uint32_t* colours, int vertexCount, int kind) {
    if (!record)
        return;
    CopyToRecord();
    int recordKind = kind;
    if (kind == 4 || kind == 5 || kind == 6)
        recordKind = kind - 2;
    else if (kind != 0)
        DebugPrintf("ERROR: CSprite2D: Unsupported primitive type: %d\n", kind);
    record->Draw(points, uvs, colours, vertexCount, recordKind);
}

void CSprite2D::DrawAt(float px, float py) {
    x = px;
    y = py;
    DrawCurrent();
}

void CSprite2D::DrawAtScaled(float px, float py, float scale, float rotation) {
    x = px;
    y = py;
    scaleX = scaleY = scale;
    angle = rotation;
    DrawCurrent();
}

// The frame goes back to 0 afterwards, so a later DrawAt shows the sprite's own rectangle; the
// position stays.
void CSprite2D::DrawFrameAt(int frameNumber, float px, float py) {
    x = px;
    y = py;
    frame = frameNumber;
    DrawCurrent();
    frame = 0;
}

// Unlike the frame, orientation and mirror stay set for later draws.
void CSprite2D::DrawFrameEx(int frameNumber, float px, float py, int orient, int mirrorBits) {
    orientation = uint8_t(orient);
    mirror = mirrorBits;
    DrawFrameAt(frameNumber, px, py);
}

const CMultiSprite* CSprite2D::GetFrameTable() {
    if (!record || !record->material)
        return nullptr;
    const char* picture = record->material->GetTextureName(MAT_SLOT_DIFFUSE);
    if (!picture || !*picture)
        return nullptr;
    // Tables are kept by name until all are freed, so the same name under the
    // same generation is the same table.
    if (m_tableGeneration == g_tableGeneration && m_tableName == picture)
        return m_table;
    // The remembered name is compared exactly, so another spelling of it lands here and still
    // finds the shared table.
    m_table = GetTextureFrameTable(picture);
    m_tableName = picture;
    m_tableGeneration = g_tableGeneration;
    return m_table;
}

bool CSprite2D::TextureSize(int* w, int* h) const {
    *w = *h = 0;
    CMapaMat* map = record && record->material ? record->material->maps[MAT_SLOT_DIFFUSE] : nullptr;
    return map && map->GetSize(w, h);
}

int CSprite2D::GetFrameCount() {
    const CMultiSprite* table = GetFrameTable();
    return table ? table->GetCount() : 0;
}

// Returns true only when the table has an entry for the frame; otherwise it gives the whole
// texture's size, or 0 by 0 without a diffuse map.
bool CSprite2D::GetFrameRect(int frameNumber, int* width, int* height) {
    const CMultiSprite* table = frameNumber != 0 ? GetFrameTable() : nullptr;
    if (table && table->GetCount() > 0 && table->Entry(frameNumber)) {
        table->GetFrameSize(frameNumber, width, height);
        return true;
    }
    TextureSize(width, height);
    return false;
}

// The result says whether a frame was asked for, not whether it was found: a missing one still
// returns true, with the whole texture.
bool CSprite2D::GetFrameUV(int frameNumber, float topLeft[2], float bottomRight[2]) {
    if (frameNumber == 0) {
        topLeft[0] = leftU;
        topLeft[1] = topV;
        bottomRight[0] = rightU;
        bottomRight[1] = bottomV;
        return false;
    }
    const CMultiSprite* table = GetFrameTable();
    if (!table || !table->GetFrameUV(frameNumber, topLeft, bottomRight)) {
        topLeft[0] = topLeft[1] = 0;
        bottomRight[0] = bottomRight[1] = 1;
    }
    return true;
}
