// Networking as the application shell sees it: whether a client or a server
// runs, stopping them, the level-loaded notice, the name table and the
// server browser.
//
// Minimal until networking is built: no client, server or browser ever
// runs, so every stop answers false; calls are noted in the log.
#pragma once

bool IsServerActive();
bool IsClientActive();
bool StopServer(const char* levelName);
bool StopClientAndLoadLevel(const char* levelName);
void NetLevelLoaded();
void NetResetNames();
void NetFreeNames();
bool StopBrowser();
