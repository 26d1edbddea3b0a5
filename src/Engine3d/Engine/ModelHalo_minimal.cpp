// Minimal model halos (see ModelHalo.h).
#include "Engine3d/Engine/ModelHalo.h"

#include <set>

namespace {
// The set is built on the first call, so it is ready however early a caller runs. It holds bare
// pointers and owns no model.
std::set<const CModeloHandle*>& Haloed() {
    static std::set<const CModeloHandle*> models;
    return models;
}
} // namespace

void SetModelHalo(const CModeloHandle* model, bool on) {
    if (!model)
        return;
    if (on)
        Haloed().insert(model);
    else
        Haloed().erase(model);
}

bool GetModelHalo(const CModeloHandle* model) {
    return model && Haloed().count(model) != 0;
}
