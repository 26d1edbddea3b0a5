// Portals by name across the scenes of the running level.
//
// The level's loader adds each scene it loads and removes it before the
// scene goes; a lookup searches the scenes in the order they were added for
// a node of that name that holds a portal.
#pragma once

class CEscena;
class CPortal;

void AddPortalScene(CEscena* scene);
void RemovePortalScene(CEscena* scene);
void ClearPortalScenes();
// The portal of the first node of that name, or null.
CPortal* FindPortalByName(const char* name);
