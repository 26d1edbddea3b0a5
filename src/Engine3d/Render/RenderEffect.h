// The render-effect base: every render pass and post effect derives from it.
//
// The render frame constructs each switched-on effect, calls Create once (a
// false result deletes it and fails the frame's start), asks IsActive at the
// effect's fixed point each frame and runs Render only when that said yes,
// and calls Release before deleting it. Type numbers are fixed; their names
// are only ever reported, never parsed back.
#pragma once

#include "Global/Malloc2/Malloc2.h"

namespace RT {

enum RenderEffectType {
    RENDEREFFECT_NONE = 0,
    RENDEREFFECT_SELFILUM = 1,
    RENDEREFFECT_GBUFFER = 2,
    RENDEREFFECT_TERRAIN = 3,
    RENDEREFFECT_VEGETATION = 4,
    RENDEREFFECT_SELFSHADOW = 5,
    RENDEREFFECT_DEFERREDLIGHTING = 6,
    RENDEREFFECT_VOLUMETRICLIGHTING = 7,
    RENDEREFFECT_SHADOWMAP = 8,
    RENDEREFFECT_SHADOWVOLUME = 9,
    RENDEREFFECT_REFLECTION = 10,
    RENDEREFFECT_MODELFXRENDER = 11,
    RENDEREFFECT_AMBIENTOCCLUSION = 12,
    RENDEREFFECT_ANTIALIAS = 13,
    RENDEREFFECT_BENCHMARK = 14,
    RENDEREFFECT_FBANALYZE = 15,
    RENDEREFFECT_SCENEBLUR = 16,
    RENDEREFFECT_FOG = 17,
    RENDEREFFECT_DOF = 18,
    RENDEREFFECT_DEFORMATION = 19,
    RENDEREFFECT_BLOBS = 20,
    RENDEREFFECT_REDUCTIONBUFFER = 21,
    RENDEREFFECT_HDRLUMINANCE = 23,
    RENDEREFFECT_HDRPOSTPROCESSING = 24,
    RENDEREFFECT_HDRFINALPASS = 25,
    RENDEREFFECT_GODRAYS = 26,
    RENDEREFFECT_FOCUS = 27,
    RENDEREFFECT_RADIALBLUR = 29,
    RENDEREFFECT_EAGLEVIEW = 32,
    RENDEREFFECT_ABERRATION = 37,
    RENDEREFFECT_GHOSTTRAIL = 40,
    RENDEREFFECT_WAVES = 41,
    RENDEREFFECT_SILHOUETTE = 42,
    RENDEREFFECT_PIXELMOTIONBLUR = 43,
    RENDEREFFECT_COUNT = 44,
};

// The upper-case name of a type number; null for a number not assigned.
const char* RenderEffectTypeName(int type);

// The render frame's slot of an effect type; -1 for a type without a slot.
// Slots follow types only up to the ambient occlusion: the later ones do not.
int RenderEffectSlot(int type);

class CRenderEffect : public CMemAlloc<MEMORY_TYPE_RenderResource> {
public:
    virtual ~CRenderEffect();
    virtual int GetType() { return RENDEREFFECT_NONE; }
    virtual const char* GetTypeName() { return "RENDEREFFECT_NONE"; }
    virtual bool Create() = 0;
    virtual bool Release() = 0;
    virtual bool IsActive() = 0;
    virtual bool Render() = 0;
    virtual void Hook() = 0;

    // Hands the type name to the device's debug label, which does nothing.
    bool LogName();
};

} // namespace RT

// The shared "draws nothing" render.
bool ReturnTrue();

// Device start-up and shutdown calls of the render core into this module; nothing to do.
void RenderEffectsDeviceCreated();
void RenderEffectsDeviceLost();
void RenderEffectsDeviceDestroyed();
