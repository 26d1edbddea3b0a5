// The shared data of a network game: the names of network entities ("net"
// and a number: 0-255 client players, 256-512 bots, 513-32000 other
// objects), the resource table (up to 256 names, indexed by one byte, that
// the server adds and every client mirrors) and the ping query by name.
// What walks the world (the name generators' test, descriptors, snapshots)
// is in Net/Game.
#pragma once

#include <cstdint>

class cAbstractFile;
class cNetConnection;
class cPyGvar;

enum {
    NET_RESOURCES = 256,
    NET_FIRST_BOT = 256,
    NET_LAST_BOT = 512,
    NET_FIRST_OBJECT = 513,
    NET_LAST_OBJECT = 32000,
    NET_NAME_SIZE = 128,
};

extern cPyGvar ClientAddRes;
extern cPyGvar ClientDelRes;
extern cPyGvar ClientSetConfig;

void NetResetNames();
void NetFreeNames();
// "Offline" while the network flags are clear, else the table's entry ("" when empty).
const char* NetResourceName(int index);
// 0 while the flags are clear; -1 (logged) for a name of 32 characters or
// more or a full table; else the name's index, found without regard to case
// or added (and sent to every client on a server).
int AddResource(const char* name);

// A name longer than 3 characters that starts with "net", in network play.
bool IsNetEntity(const char* name);
// The number behind "net", or -1 without the prefix.
int NetNameNumber(const char* name);
// A client player's name: "net" and a number below 256 (the kick test).
bool IsNetPlayerName(const char* name);

// Writes a free name into out (NET_NAME_SIZE bytes); taken answers whether
// the world already holds a name. False (out empty) when every number of
// the range is taken.
bool NextNetEntityNameWith(char* out, bool (*taken)(const char* name));
bool NextNetBotNameWith(char* out, bool (*taken)(const char* name));

// The last ping code received for each client index (client side).
uint8_t* NetClientPingCodes();
int GetNetPing(const char* name);

// Queues the whole table to a new client as resource chunks.
void SendResourceTable(cNetConnection* connection);
// Word first, byte count, count long texts (empty for an empty entry).
bool WriteResourceChunk(cAbstractFile& file, int first, int count);
// Replaces the entries the chunk names. False (logged, nothing changed) for
// a damaged chunk or one naming entries past 255.
bool ReadResourceChunk(cAbstractFile& file);
