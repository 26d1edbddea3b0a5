// The pack readers' debug overlay, drawn with the debug style and shaded bars.
#include "Engine3d/Engine/PackReaderOverlay.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/RenderStatistics.h"
#include "Engine3d/Render/DebugDraw.h"
#include "FileSys/AbstractFile/FolderOps.h"
#include "FileSys/FilePak/FileZLibPack.h"
#include "FileSys/FilePak/PackArchive.h"

#include <cstdint>
#include <cstdio>

// Walks the mounted packs by index and gives each one a text row with a size bar and two ticks.
// Bar and tick positions go through the same bytes-to-units factor, so the ticks can be read
// against the bar.
void DrawPackReaders(float x, float y) {
    const float kUnit = 1.0f / 8388608.0f; // one unit per 8 MB
    for (int i = 0; i < GetPackCount(); ++i) {
        cFile2* reader = GetPackReader(i);
        if (!reader)
            continue;
        // The row follows the pack's index, so a slot without a reader leaves a gap and the other
        // rows keep their places.
        const float row = y + 10.0f * float(i);
        const int size = reader->cFileSys::GetSize();
        char name[FILE_PATH_SIZE];
        ExpandPathTokens(name, reader->GetName(), "<N>", sizeof(name));
        char line[FILE_PATH_SIZE + 32];
        std::snprintf(line, sizeof(line), "%s  (%d Mb)", name, size / 1048576);
        if (CFont2D* style = GetDebugFontStyle())
            style->PrintfPlain(x, row, "%s", line);
        // The statistics page draws these lines; its observer sees them too.
        if (void (*seen)(float, float, uint32_t, const char*) = GetRenderStatisticsSources().text)
            seen(x, row, 0xFFFFFF, line);
        // A 64 MB pack gives 67108864 / 8388608 = 8 units of bar; the ticks are drawn after it.
        DrawGradientQuad(x, row, float(size) * kUnit, 9, 0x80807080u, 0x80808080u, 0x20807880u);
        DrawGradientQuad(x + float(reader->BlockEnd()) * kUnit, row, 1.3333f, 9, 0x60FF0080u, 0x60FF0080u, 0xC0FF0080u);
        DrawGradientQuad(x + float(reader->SavedPosition()) * kUnit, row, 1.3333f, 9, 0xC0FFFF00u, 0xC0FFFF00u,
                         0x60FFFF00u);
    }
}
