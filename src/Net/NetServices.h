// Networking as the application shell sees it: whether a client or a server
// runs, stopping them, the level-loaded notice and the server browser; the
// name table's reset and release are in NetData.h.
//
// The server, client and browser modes are minimal: none ever runs, so
// every stop answers false.
#pragma once

#include "Net/NetData.h"

bool IsServerActive();
bool IsClientActive();
bool StopServer(const char* levelName);
bool StopClientAndLoadLevel(const char* levelName);
void NetLevelLoaded();
bool StopBrowser();
