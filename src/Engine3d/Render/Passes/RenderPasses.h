// The render-pass library: every effect and pass that reads lights, models,
// mesh parts, the world's draws or the map collision.
//
// InstallRenderPasses (called once by the program's wiring, before the render
// frame is first built) does three things for each pass:
//  - registers its effect class into its frame slot (RegisterRenderEffect),
//    so the render frame creates it when its switch is on;
//  - registers the material-data builders of the shader kinds it draws
//    (SetMaterialShaderEffect);
//  - fills the frames' hooks for the pass operations that are not slot calls
//    (RenderPassHooks: the G-buffer's fill, masked pass and debug views).
// A later pass adds its rows here and nowhere else.
#pragma once

void InstallRenderPasses();
