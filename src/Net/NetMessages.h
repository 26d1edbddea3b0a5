// The messages that packets carry: reliable messages named by their first
// byte (the kind), the server's snapshot header, and the shared encodings.
// All little-endian. A short text is a length byte and the bytes; a long
// text a 32-bit length and the bytes; neither is terminated.
//
// Builders write into a memory file opened for writing; readers take a
// memory file opened over a received message and never read past its end:
// a field cut short makes the reader fail (the caller drops the message
// with one log line), while fields missing altogether at the end read as
// empty texts and zeros.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class cAbstractFile;
class cFileMem;

enum {
    NET_MESSAGE_CAPACITY = 24000,
    NET_SHORT_TEXT = 128,   // buffers of received short texts: 127 characters kept
    NET_RESOURCE_NAME = 32, // a resource name holds at most 31 characters
    NET_SNAPSHOT_HEADER_SIZE = 18,
};

// Client to server.
enum eNetClientKind {
    NET_CL_REJOIN = 0,
    NET_CL_DISCONNECT = 2,
    NET_CL_CHAT = 3,
    NET_CL_USER_STRING = 4,
    NET_CL_FULL_UPDATE = 5,
    NET_CL_JOIN = 6,
    NET_CL_REMOTE_COMMAND = 8,
};

// Server to client.
enum eNetServerKind {
    NET_SV_LEVEL = 0,
    NET_SV_RESOURCES = 1,
    NET_SV_DISCONNECT = 2,
    NET_SV_CHAT = 3,
    NET_SV_USER_STRING = 4,
    NET_SV_DESCRIPTORS = 5,
    NET_SV_REMOVE_PLAYER = 6,
    NET_SV_CHANGE_LEVEL = 7,
};

struct sNetClientDescriptor {
    char usrName[NET_SHORT_TEXT] = {};
    char modelName[NET_SHORT_TEXT] = {};
    uint16_t maxLife = 0;
    char pilotName[NET_SHORT_TEXT] = {};
    char motor[4][NET_SHORT_TEXT] = {};
    char weaponBay[NET_SHORT_TEXT] = {};
    uint32_t tgtype = 0;
};

// ---- encodings -----------------------------------------------------------

bool NetWriteByte(cAbstractFile& f, uint8_t v);
bool NetWriteWord(cAbstractFile& f, uint16_t v);
bool NetWriteDword(cAbstractFile& f, uint32_t v);
bool NetWriteFloat(cAbstractFile& f, float v);
// The length byte is the text's length modulo 256 (a text of 300 bytes goes
// out as its first 44); callers cut chat and user texts to 127 first.
bool NetWriteShortText(cAbstractFile& f, const char* text);
bool NetWriteLongText(cAbstractFile& f, const char* text);

// Reads that fail when the field is cut short; missing at the end, a value
// reads as 0 (and true) only where "absent" is allowed.
bool NetReadByte(cAbstractFile& f, uint8_t* v);
bool NetReadWord(cAbstractFile& f, uint16_t* v);
bool NetReadDword(cAbstractFile& f, uint32_t* v);
bool NetReadFloat(cAbstractFile& f, float* v);
bool NetReadWordOrAbsent(cAbstractFile& f, uint16_t* v);
bool NetReadDwordOrAbsent(cAbstractFile& f, uint32_t* v);
// Keeps at most 127 characters and skips the rest; an absent text is empty;
// false when the length runs past the message.
bool NetReadShortText(cAbstractFile& f, char out[NET_SHORT_TEXT]);
// 1 read; 0 refused, too long for the field (skipped, out empty); -1 the
// length runs past the message.
int NetReadLongText(cAbstractFile& f, char* out, int field);

// "net12" carries 12; -1 without the prefix or a number behind it.
int NetEntityNumber(const char* name);

// code = 24 log2(ms + 1), at most 255; 0 means no value.
uint8_t NetPingCode(uint32_t ms);
uint32_t NetPingFromCode(uint8_t code);

void NetWriteClientDescriptor(cAbstractFile& f, const sNetClientDescriptor& d);
bool NetReadClientDescriptor(cAbstractFile& f, sNetClientDescriptor* d);

// ---- message files -------------------------------------------------------

// The module's memory file over the message scratch buffer, opened empty for
// writing (NET_MESSAGE_CAPACITY bytes).
cFileMem& NetBeginMessage();
// The message built so far.
const unsigned char* NetMessageData();
int NetMessageLength();
// The module's memory file laid over a received message, open for reading.
cFileMem& NetOpenReceived(const unsigned char* data, int length);

// ---- client to server ----------------------------------------------------

void NetBuildJoin(cFileMem& f, const char* password);
void NetBuildJoinWithDescriptor(cFileMem& f, int kind, const char* password, const sNetClientDescriptor& d);
void NetBuildClientText(cFileMem& f, int kind, const char* text); // chat or user string, cut to 127
void NetBuildRemoteCommand(cFileMem& f, const char* password, const char* line);
void NetBuildKindOnly(cFileMem& f, int kind); // disconnect, full-update request, change level

struct sNetClientMessage {
    int kind = -1;
    char text[NET_SHORT_TEXT] = {};     // chat, user string, console line
    char password[NET_SHORT_TEXT] = {}; // join, rejoin, remote command
    uint16_t magic = 0, version = 0;
    sNetClientDescriptor descriptor;
};
// False (logged) for an empty or damaged message.
bool NetReadClientMessage(const unsigned char* data, int length, sNetClientMessage* out);

// ---- server to client ----------------------------------------------------

void NetBuildLevel(cFileMem& f, const char* levelName, const char* serverType);
void NetBuildServerText(cFileMem& f, int kind, const char* text); // chat or user string, cut to 127
void NetBuildRemovePlayer(cFileMem& f, int clientIndex);

struct sNetServerMessage {
    int kind = -1;
    char level[NET_SHORT_TEXT] = {};
    char serverType[NET_SHORT_TEXT] = {};
    char text[NET_SHORT_TEXT] = {};
    int clientIndex = -1;
};
// Kinds 1 and 5 are read by the resource and descriptor readers from the
// file that NetOpenReceived left after the kind byte. False (logged) for an
// empty or damaged message.
bool NetReadServerMessage(const unsigned char* data, int length, sNetServerMessage* out);

// ---- snapshots -----------------------------------------------------------

struct sNetSnapshotHeader {
    uint16_t ownRecord = 0xFFFF;
    uint16_t count = 0;
    V3D origin;
    uint8_t pingSlot = 0;
    uint8_t pingCode = 0;
};

bool NetWriteSnapshotHeader(cAbstractFile& f, const sNetSnapshotHeader& h);
bool NetReadSnapshotHeader(cAbstractFile& f, sNetSnapshotHeader* h);

// The position that short positions in a snapshot's entity records are
// relative to: set before a snapshot is written or read.
V3D& NetPacketOrigin();

// The damage log line of a dropped datagram or message (under LogNetData).
void NetLogDamaged(const char* what, int length);
