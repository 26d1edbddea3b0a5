/*
 * Keeps the single shared hook table, created on first use.
 */
#include "Engine3d/Render/RenderPassHooks.h"

RenderPassHooks& GetRenderPassHooks() {
    static RenderPassHooks hooks;
    return hooks;
}
