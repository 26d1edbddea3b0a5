// The model-effect fader and the effect that runs it on an entity's model.
#include "Fx/Engine/ModelEffects.h"

#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

// One set serves the whole program. Either pointer may stay null, and the callers below test for
// it before use.
ModelEffectHooks g_hooks;

// The command word and its argument (null when the text has no blank).
size_t SplitCommand(const char* text, const char** argument) {
    // Only the first blank splits: "ValueRamp 2 0,0 1,1" gives a length of 9 and the argument "2
    // 0,0 1,1".
    const char* blank = std::strchr(text, ' ');
    *argument = blank ? blank + 1 : nullptr;
    return blank ? size_t(blank - text) : std::strlen(text);
}

uint8_t Byte(float value) {
    // The negated test also sends NaN to 0, which must not reach the integer conversion.
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : uint8_t(value);
}

uint32_t Pack(float r, float g, float b) {
    // The layout is 0xRRGGBB: the default 255, 153, 76 packs to 0xFF994C.
    return uint32_t(Byte(r)) << 16 | uint32_t(Byte(g)) << 8 | Byte(b);
}

float Clamp01(float x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

IModelFXTarget* EntityModel(const char* name) {
    return name && *name && g_hooks.entityModel ? g_hooks.entityModel(name) : nullptr;
}

} // namespace

ModelEffectHooks& GetModelEffectHooks() {
    return g_hooks;
}

void sModelFXControl::Reset() {
    // With -1 no fade is chosen: Update leaves the model's visibility alone and Finish switches
    // the effect off.
    fadeMode = -1;
    kind = 0;
    clock = 0;
    material = nullptr;
    colour[0] = 255;
    colour[1] = 153;
    colour[2] = 76;
    factorStack = false;
    factorPeriod = 0;
}

void sModelFXControl::SetParam(const char* text, IModelFXTarget* model) {
    if (!text)
        return;
    const char* arg = nullptr;
    const size_t n = SplitCommand(text, &arg);
    if (arg) {
        if (EffectCommandIs(text, n, "ValueRamp")) {
            int count = 0;
            // The count is held to 0..3, the size of the ramp arrays.
            if (std::sscanf(arg, "%d", &count) == 1)
                rampCount = count < 0 ? 0 : count > 3 ? 3 : count;
            // Each further blank starts a "time,value" pair, so "2 0,0 1.5,1" sets points 0 and 1
            // and leaves point 2 as it was.
            const char* p = std::strchr(arg, ' ');
            for (int i = 0; p && i < 3; ++i, p = std::strchr(p + 1, ' '))
                std::sscanf(p + 1, "%f,%f", &rampTime[i], &rampValue[i]);
            clock = 0;
        } else if (EffectCommandIs(text, n, "RenderEffect")) {
            std::sscanf(arg, "%d", &kind);
            clock = 0;
        } else if (EffectCommandIs(text, n, "BurnColor")) {
            std::sscanf(arg, "(%f,%f,%f)", &colour[0], &colour[1], &colour[2]);
        }
        if (EffectCommandIs(text, n, "SelectedColor")) {
            std::sscanf(arg, "(%f,%f,%f)", &colour[0], &colour[1], &colour[2]);
            return;
        }
        if (EffectCommandIs(text, n, "MaterialName")) {
            // Looked up at once on the model passed in, so the entity has to be known before this
            // command; without a model the material becomes null.
            material = model ? model->FindMaterial(arg) : nullptr;
            return;
        }
    }
    if (EffectCommandIs(text, n, "FadeIn"))
        fadeMode = 0;
    else if (EffectCommandIs(text, n, "FadeOut"))
        fadeMode = 1;
    else if (EffectCommandIs(text, n, "FadeNull"))
        fadeMode = 2;
    else if (arg && EffectCommandIs(text, n, "FactorStack")) {
        // The curve is optional: one number alone sets the period and an empty curve. The width of
        // 31 leaves room for the terminator.
        char curve[32] = {};
        if (std::sscanf(arg, "%f,%31s", &factorPeriod, curve) >= 1) {
            std::memcpy(factorCurve, curve, sizeof(factorCurve));
            factorStack = true;
        }
    }
}

float sModelFXControl::Value(float* tOut) const {
    float v = 0, t = 0;
    if (rampCount == 1) {
        v = rampValue[0];
    } else if (rampCount >= 2) {
        // A ramp without a positive length counts as finished, which avoids a division by zero.
        // Times 1 and 3 at clock 2 give t = 0.5, so values 0 and 10 give 5.
        t = rampTime[1] > rampTime[0] ? Clamp01((clock - rampTime[0]) / (rampTime[1] - rampTime[0])) : 1.0f;
        // Kind 11 bends the ramp: at t = 0.5 a fade out has reached only 0.0625, any other mode
        // about 0.81.
        if (kind == 11)
            t = std::pow(t, fadeMode == 1 ? 4.0f : 0.3f);
        v = rampValue[0] + (rampValue[1] - rampValue[0]) * t;
    }
    if (factorStack && factorPeriod > 0) {
        // The fraction makes the curve repeat: clock 5 with period 2 gives 2.5, so f is 0.5. The
        // curve's value replaces the ramp's, while t stays the ramp's.
        const float d = clock / factorPeriod;
        const float f = d - std::floor(d);
        v = g_hooks.evalCurve ? g_hooks.evalCurve(f, factorCurve) : 0.0f;
    }
    if (tOut)
        *tOut = t;
    return v;
}

void sModelFXControl::Update(float dt, IModelFXTarget* model) {
    clock += dt;
    // A fade out also needs the model visible while it runs; Finish hides it afterwards.
    if (kind != 11 && (fadeMode == 0 || fadeMode == 1) && model)
        model->Show();
    float t = 0;
    const float v = Value(&t);
    Apply(model, true, v, t);
}

void sModelFXControl::Finish(IModelFXTarget* model) {
    if (kind == 11)
        return;
    if (model && fadeMode == 0)
        model->Show();
    else if (model && fadeMode == 1)
        model->Hide();
    // Holding leaves the effect on at the ramp's last value; the other modes switch it off.
    if (fadeMode == 2)
        Apply(model, true, rampCount >= 2 ? rampValue[1] : rampValue[0], 1.0f);
    else
        Apply(model, false, 0.0f, 1.0f);
}

void sModelFXControl::Apply(IModelFXTarget* model, bool on, float v, float t) const {
    // This kind drives two global variables instead of the model, so it works with a null model.
    // The point keeps its first three components and takes v as the fourth.
    if (kind == 11) {
        if (auto* point = dynamic_cast<cVGvar*>(FindGvar("RT_FocusPoint"))) {
            const float* p = point->GetValue();
            point->SetValue(p[0], p[1], p[2], v);
        }
        if (auto* value = dynamic_cast<cFGvar*>(FindGvar("RT_FocusValue")))
            value->SetValue(fadeMode == 1 ? 1 - t : t);
        return;
    }
    if (!model)
        return;
    const uint32_t rgb = Pack(colour[0], colour[1], colour[2]);
    switch (kind) {
    case 1: model->SetPhantom(on, v); break;
    case 2: model->SetDisolve(on, v); break;
    case 3:
        // The burn leads the dissolve: at v = 0.2 the burn is 0.4 and the dissolve still 0; at v =
        // 1 they reach 2 and 1.
        model->SetDisolve(on, std::fmax(v - 0.2f, 0.0f) * 1.25f);
        model->SetBurn(on, std::fmin(2 * v, 2.0f), rgb);
        break;
    case 4: model->SetBurn(on && v > 0, std::fmin(2 * v, 2.0f), rgb); break;
    case 5: model->SetGlowA(on, v, material); break;
    case 6: model->SetGlowB(on, v, material); break;
    case 7: model->SetDualMap(on, v); break;
    case 8: model->SetAnimMat(on, v); break;
    case 9: model->SetSilhouette(on, 0xFFFFFF, material); break;
    // v becomes the alpha over white: 0.5 gives 127 after truncation, so 0x7FFFFFFF.
    case 10: model->SetBlend(on, uint32_t(Byte(v * 255)) << 24 | 0xFFFFFF); break;
    case 12: model->SetSelected(on && v > 0, Pack(v * colour[0], v * colour[1], v * colour[2])); break;
    default: break;
    }
}

bool CEffectModelEffect::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    return true;
}

bool CEffectModelEffect::Begin(const char* params) {
    float life = 0;
    // Without a readable leading number the life is 0.
    if (!params || std::sscanf(params, "%f", &life) != 1)
        life = 0;
    LifeTime = life;
    CEffectBase::Begin(params);
    // No entity is known until an EntityName command succeeds; until then UpdateFrame returns
    // false.
    target[0] = 0;
    control.Reset();
    return true;
}

bool CEffectModelEffect::UpdateFrame(float dt) {
    // The model is looked up by name every frame and its pointer never kept, because the entity
    // may vanish between frames.
    IModelFXTarget* model = EntityModel(target);
    if (!model)
        return false;
    control.Update(dt, model);
    return true;
}

bool CEffectModelEffect::End() {
    CEffectBase::End();
    if (IModelFXTarget* model = EntityModel(target))
        control.Finish(model);
    return true;
}

bool CEffectModelEffect::SetParam(const char* command) {
    if (!command)
        return true;
    // The control sees the command with the present target, so a MaterialName is resolved on the
    // entity named by an earlier command.
    control.SetParam(command, EntityModel(target));
    const char* arg = nullptr;
    const size_t n = SplitCommand(command, &arg);
    if (arg && EffectCommandIs(command, n, "EntityName")) {
        // An unknown entity is refused before the copy, so the previous target stays in force.
        if (!EntityModel(arg))
            return false;
        std::snprintf(target, sizeof(target), "%s", arg);
    }
    return true;
}

} // namespace Effects
