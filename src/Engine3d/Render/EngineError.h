// Engine error reports live with the loaders that make them, beneath the
// render device; this name stays for the render side's own loaders.
#pragma once

#include "Engine3d/Util/EngineError.h"
