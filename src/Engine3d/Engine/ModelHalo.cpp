// Model halos (see ModelHalo.h).
#include "Engine3d/Engine/ModelHalo.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ModelFXSet.h"

#include <set>

namespace {
// The flag is kept for every model, also those without a silhouette effect.
std::set<const CModeloHandle*>& Haloed() {
    static std::set<const CModeloHandle*> models;
    return models;
}
} // namespace

void SetModelHalo(CModeloHandle* model, bool on) {
    if (!model)
        return;
    if (on)
        Haloed().insert(model);
    else
        Haloed().erase(model);
    if (model->HasModelFX(MODELFX_SILHOUETTE))
        model->SetSilhouette(on, kModelHaloColour, nullptr);
}

bool GetModelHalo(const CModeloHandle* model) {
    return model && Haloed().count(model) != 0;
}
