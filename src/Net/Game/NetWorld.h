// The network code that walks the world: free entity and bot names, user
// descriptors (kind-5 messages), the server's snapshots to each client and
// the client's own entity data back.
#pragma once

#include <cstdint>

class cAbstractFile;
class cEntity;

// A free "net%d" name (entities 513..32000, bots 256..512, wrapping) that no
// entity of the world holds; out holds 128 bytes. False when all are taken.
bool NextNetEntityName(char* out);
bool NextNetBotName(char* out);

// Word count, then per network entity whose IsHittable is true (at most
// NetMaxPlayersInitSend): word number, short text user name, dword type.
// Gives the entity to continue from, or none at the end of the list.
cEntity* WriteDescriptors(cAbstractFile& file, cEntity* from);
// Count 1 and the descriptor of the entity "net%d" of that index.
void WriteDescriptor(cAbstractFile& file, int index);
// Sets user names and type values of the entities named; an entry for a
// missing entity is skipped. False (logged) for a damaged message.
bool ReadUsrDescriptor(cAbstractFile& file);

// One client's snapshot. fullCounter (0..5) counts the full snapshots sent
// since the last request; snapshotCounter picks whose ping rides along.
void WriteSnapshot(cAbstractFile& file, int clientIndex, uint8_t* fullCounter, uint16_t snapshotCounter);

// Called for a record whose entity is missing (record: its place in the
// snapshot, ownRecord: the header's own-record index or -1); gives the
// entity made for it (its data is then read as new), or none, which ends
// the reading (the record's length is known only to its entity's class).
typedef cEntity* (*NetMissingEntity)(const char* name, int resourceIndex, int record, int ownRecord);
// Called after an entity read its record.
typedef void (*NetEntityRead)(cEntity* entity, int resourceIndex, bool isNew);
// Reads a snapshot: the header (the origin becomes the shared origin, the
// ping code goes to the ping table) and each record. ownRecord receives the
// header's own-record index. False (logged) for a damaged snapshot.
bool ReadSnapshot(const unsigned char* data, int length, int* ownRecord, NetMissingEntity missing,
                  NetEntityRead afterRead = nullptr);

// The client's own entity data: its WriteNetData output, nothing without one.
void WriteClientData(cAbstractFile& file, const char* entityName);
// The server's read of one client's data into that client's entity.
bool ReadClientData(const unsigned char* data, int length, const char* entityName);
