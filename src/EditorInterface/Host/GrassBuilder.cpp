#include "EditorInterface/Host/GrassBuilder.h"

namespace {
CGrassBuilder* g_builder = nullptr;
}

CGrassBuilder* GetGrassBuilder() {
    if (!g_builder)
        g_builder = new CGrassBuilder;
    return g_builder;
}

bool HasGrassBuilder() {
    return g_builder != nullptr;
}

void DestroyGrassBuilder() {
    delete g_builder;
    g_builder = nullptr;
}
