// Minimal player portal switch (see PlayerPortalTest.h).
#include "Entities/Camera/PlayerPortalTest.h"

uint8_t PlayerPortalTestEnabled = 1;
