/*
 * Holds the one painter pointer, filled by the installed maker on first use and again after a
 * destroy or forget.
 */
#include "EditorInterface/Host/GrassBuilder.h"

namespace {
IGrassBuilder* g_builder = nullptr;
GrassBuilderMaker g_maker = nullptr;
} // namespace

void SetGrassBuilderMaker(GrassBuilderMaker maker) {
    g_maker = maker;
}

IGrassBuilder* GetGrassBuilder() {
    if (!g_builder && g_maker)
        g_builder = g_maker();
    return g_builder;
}

bool HasGrassBuilder() {
    return g_builder != nullptr;
}

void DestroyGrassBuilder() {
    IGrassBuilder* b = g_builder;
    // Cleared before the delete, so HasGrassBuilder is already false while the destructor runs.
    g_builder = nullptr;
    delete b;
}

void ForgetGrassBuilder(IGrassBuilder* builder) {
    if (g_builder == builder)
        g_builder = nullptr;
}
