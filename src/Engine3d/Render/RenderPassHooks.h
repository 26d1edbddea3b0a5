// The render passes' operations that the frames reach by name rather than
// through an effect slot's IsActive and Render.
//
// The pass library sits above the scene graph, the models and the physics
// (its passes read them), so the frame drivers below it cannot call it:
// InstallRenderPasses fills this table. An unset entry does nothing.
#pragma once

#include <cstdint>

class CLuz;

struct RenderPassHooks {
    // Fills the G-buffer's targets for the current camera (after its IsActive).
    void (*gbufferFill)() = nullptr;
    // Draws the scene with the fixed overdraw colour into the bound target.
    void (*gbufferDrawMaskedPass)() = nullptr;
    // Shows the G-buffer's targets while its debug variable asks.
    void (*gbufferDrawDebugViews)() = nullptr;
    // The sky light's cascades, once per game frame after the G-buffer.
    void (*renderSkyLights)() = nullptr;
    // Every visible light of the active-light table over the G-buffer.
    void (*renderLightPasses)() = nullptr;
    // One light over the G-buffer outside the active-light table (the menu
    // book's light slots 0 to 2).
    void (*renderSingleLightPass)(int slot, CLuz* light) = nullptr;
    // One occlusion query per light (while light queries are on).
    void (*drawLightQueryDebug)() = nullptr;
    // The reflection image over the screen (its debug setting), after the post effects.
    void (*reflectionDrawDebug)() = nullptr;
    // Prepares the water and glass (0x2000) or the mist (0x4000) pass after its IsActive.
    void (*wavesBeginPass)(uint32_t passBits) = nullptr;
    // The frame without a G-buffer draws the vegetation pass into the one
    // target bound (on) and gives it back to the G-buffer's fill (off); on
    // also moves the wind on, which the G-buffer's start does otherwise.
    void (*vegetationForward)(bool on) = nullptr;
    // The menu frame's god rays: the occlusion pass begun with a strength, a
    // sun point and an extrude (false when the effect declines), the white
    // occluder's program bound, then the rays blurred and composed.
    bool (*godRaysBegin)(float value, float x, float y, float z, float extrude) = nullptr;
    void (*godRaysOccluderMaterial)() = nullptr;
    bool (*godRaysFinish)() = nullptr;
};
RenderPassHooks& GetRenderPassHooks();
