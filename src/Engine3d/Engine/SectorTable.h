// The sector table of a world: the sectors joined by the level's portals,
// the camera's sector followed from frame to frame, the sectors visible from
// the camera and the screen box of the visible sky sectors.
//
// Two tables exist for the whole run, the level's and the menu scene's; one
// of them is current and every function here works on the current one. The
// sector of a point is found by looking down to the map collision's floor,
// whose faces carry their sector, and then following the portals crossed on
// the way up to the point. A render pass with its own viewpoint can make its
// own visibility set the alternative one while it draws.
#pragma once

#include "Engine3d/Engine/Sector.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Vector.h"

class CEscena;
class CNodo3D;
struct M4D;

// The camera's sector: the floor below it when there is one, else the sector
// reached through the portals crossed since the last frame.
struct CSectorTrack {
    V3D position;
    int32_t lookedUp = -2;
    int32_t sector = 0;
    int32_t fallbackCount = 0;
    void Update(const V3D& p);
};

struct CSectorTable {
    CSector* sectors[kMaxSectors] = {};
    int32_t count = 0;
    CSectorTrack track;
    CSectorVisibility main;
    sSkyView skyView;
    int32_t skyCount = 0;
    int32_t endCount = 0;
    int32_t outCount = 0;
};

CSectorTable* GetLevelSectorTable();
CSectorTable* GetMenuSectorTable();
CSectorTable* GetCurrentSectorTable();
void SetCurrentSectorTable(CSectorTable* table);

// Builds the current table from the scene's portal nodes; stops at 128
// sectors and at 32 portals per sector with a log line.
void BuildSectorTable(CEscena* scene);
void FreeSectorTable();

int GetSectorCount();
CSector* GetSectorRecord(int i);
// "_unasigned_" for -1, "" for any other number outside the table.
const char* GetSectorName(int i);
void CopySectorName(int i, char* buffer, int size);
bool IsEndSector(int i);
bool IsSkySector(int i);
bool IsOutSector(int i);
int FindSectorByName(const char* name);
// The node's sector, or that of its nearest parent named after a sector; -1 for none.
int FindSectorOfNode(const CNodo3D* node);

// True with the sector (-1 when the floor below has none); false when no
// floor lies below the point.
bool FindSectorAtPoint(const V3D& point, int* sector);
int GetSectorAt(const V3D& point);
// The sector reached when moving from a point in sector s to another point.
int Portal_calc_corte(int s, const V3D& from, const V3D& to, bool checkSide);
int GetCameraSector();

// The map collision's floor query, installed by the physics layer: the
// highest floor at (x, z) below the height, with its sector (-1: none).
typedef bool (*SectorFloorQuery)(float x, float z, float maxHeight, float* floorHeight, int* sector);
void SetSectorFloorQuery(SectorFloorQuery query);
// The application's answer to "the level played is the enchanted forest".
void SetEnchantedForestQuery(bool (*query)());

void UpdateSectorVisibility();
bool IsSectorVisible(int sector);
const sSectorVisEntry* GetSectorVisEntry(int sector);
void SetAltSectorVisibility(CSectorVisibility* set, int number);
CSectorVisibility* GetAltSectorVisibility();
// The active alternative set's number (0: none), its bit and its change stamp.
int AltSectorVisibilitySet();
uint32_t AltSectorVisibilityBit();
uint32_t AltSectorVisibilityStamp();
// Restricts the viewport and projection to the view's screen box (null: the
// whole screen again); false when the box covers no pixel.
bool SetPortalClipViewport(const sSkyView* view);
void SetSectorVisible(int sector, bool visible);
bool GetSectorVisible(int sector, bool* visible);

// Advanced when a world ends, so cached sector records look again.
int GetWorldChangeCounter();
void AdvanceWorldChangeCounter();

// The camera sector line of the information display.
void DrawSectorDebugLine();

// The level's portals: the nodes of the current world's level scene that
// carry a portal, numbered in node-list order.
CNodo3D* FindWorldPortal(const char* name, int number, int* index);
CNodo3D* GetWorldPortal(int number);
int GetWorldPortalCount();
int GetWorldPortalIndex(const char* name);
bool GetWorldPortalName(int number, char* buffer, int size);
bool GetWorldPortalEnabled(int number, bool* enabled);
bool SetWorldPortalEnabled(int number, bool enabled);
bool GetWorldPortalShape(int number, V3D* size, M4D* matrix);
// The map's portals as the scripts see them: by number, with their open flag.
int GetPortalCount();
bool GetPortalName(int number, char* buffer, int size);
bool SetPortalOpen(int number, bool open);

struct SectorVars {
    int R_UsePortals = 1;
    int R_ShowPortals = 0;
    int R_PortalClip = 1;
    int R_PortalBand = 0;
};
SectorVars& GetSectorVars();

// "R_ShowPortals": the portal debug display level.
extern cIGvar R_ShowPortals;
