// Whether a particle box, optionally placed by a matrix, can be seen this
// frame: the sector and portal test, the view volume test of its bounding
// sphere and, for a sphere across the volume's edge, the size of its
// projected screen rectangle. The centre tested last is kept for the light
// renderer.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class CSectorPos;

bool IsParticleBoxVisible(const M4D* matrix, const PS::ParticleBox& box, CSectorPos* locator, bool boundingTest,
                          bool sectorTest, const V3D* sectorPoint);
const V3D& ParticleLastTestedCentre();
