// What the network code needs of the application above it: its clock, its
// network flags word, the current level's name, the level-load request and
// the console line executor. The program installs them (AppWiring.cpp);
// unset, the clock stands at 0, the flags are clear, the level has no name
// and the requests do nothing.
#pragma once

#include <cstdint>

struct sNetAppHooks {
    uint32_t (*clockMs)() = nullptr; // the application's clock in milliseconds
    int (*netFlags)() = nullptr;     // bit 0 network game, bit 1 server, bit 2 dedicated
    const char* (*levelName)() = nullptr;
    void (*requestLevelLoad)(const char* name) = nullptr;
    void (*executeConsoleLine)(const char* line) = nullptr;
};

sNetAppHooks& NetAppHooks();

enum eNetFlags { NET_FLAG_GAME = 1, NET_FLAG_SERVER = 2, NET_FLAG_DEDICATED = 4 };

uint32_t NetNowMs();
int NetFlags();
// Bit 0 of the flags: network play.
bool NetworkMode();
const char* NetCurrentLevelName();
void NetRequestLevelLoad(const char* name);
void NetExecuteConsoleLine(const char* line);
