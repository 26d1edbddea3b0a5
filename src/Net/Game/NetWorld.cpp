/*
 * Turns the world's network entities into messages and back for both modes: snapshots, player
 * descriptors and one client's own data. A snapshot is a header followed by records of entity
 * number, resource byte and whatever the entity writes for itself. Records carry no length, so
 * reader and writer must agree on each class's data, and a record that cannot be read ends the
 * snapshot. Writer and reader both set NetPacketOrigin before any entity data passes. The snapshot
 * buffer and the entity order are static and reused from call to call, so snapshots must not be
 * built by two threads at once.
 */
#include "Net/Game/NetWorld.h"

#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetData.h"
#include "Net/NetMessages.h"
#include "Net/NetVars.h"
#include "Net/msgman.h"
#include "Net/transport.h"
#include "World/World.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Without a world no name is taken.
bool NameTaken(const char* name) {
    cWorld* w = GetWorld();
    return w && w->FindEntity(name);
}

bool IsNetName(const char* name) {
    return std::strlen(name) > 3 && !std::strncmp(name, "net", 3);
}

// Object entities carry the network data; other entities have none.
cObjEntity* AsObj(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
}

cEntity* FindNet(int number) {
    char name[NET_NAME_SIZE];
    std::snprintf(name, sizeof name, "net%d", number);
    cWorld* w = GetWorld();
    return w ? w->FindEntity(name) : nullptr;
}

// An entity that is not an object still gets a whole record, with empty text and type 0, so the
// reader's place in the message holds.
void WriteOneDescriptor(cAbstractFile& file, cEntity* e) {
    cObjEntity* obj = AsObj(e);
    NetWriteWord(file, uint16_t(NetEntityNumber(e->GetName())));
    NetWriteShortText(file, obj ? obj->GetNetUserName() : "");
    NetWriteDword(file, obj ? obj->GetNetType() : 0);
}

// A snapshot's bytes before they go to the message: a record's head is
// three stores here rather than a call of the message file.
class SnapshotStream final : public cAbstractFile {
public:
    int Exist(const char*) override { return 0; }
    int Read(void*, int) override { return 0; }
    int Write(const void* buffer, int count) override {
        if (!buffer || count <= 0)
            return 0;
        // Compares with the room left instead of adding to the size. A write that does not fit is
        // refused whole, leaving no half-written field.
        if (count > NET_MESSAGE_CAPACITY - m_size) {
            m_cut = true;
            return 0;
        }
        std::memcpy(m_data + m_size, buffer, size_t(count));
        m_size += count;
        return count;
    }
    int Seek(int) override { return -1; }
    int Tell() override { return m_size; }
    int GetSize() override { return m_size; }

    // Starts the stream at size, leaving that many bytes in front to be filled in later.
    void Reset(int size) {
        m_size = size;
        m_cut = false;
    }
    void Head(uint16_t number, uint8_t resource) {
        if (3 > NET_MESSAGE_CAPACITY - m_size) {
            m_cut = true;
            return;
        }
        // Low byte first, the order NetReadWord expects: 300 (0x012C) is stored as 0x2C, 0x01.
        m_data[m_size] = uint8_t(number);
        m_data[m_size + 1] = uint8_t(number >> 8);
        m_data[m_size + 2] = resource;
        m_size += 3;
    }
    unsigned char* Data() { return m_data; }
    bool Cut() const { return m_cut; }

private:
    unsigned char m_data[NET_MESSAGE_CAPACITY];
    int m_size = 0;
    bool m_cut = false;
};

// The world's network entities in snapshot order (hittable ones, then the
// others, each in world order), copied into an array while the world's
// network list stays as it was: one pass over it makes a snapshot. Whether
// an entity is hittable or an object entity is its class's answer, fixed
// for its life.
struct NetRecord {
    cEntity* e;
    cObjEntity* obj;
    int number;
};

// The list is rebuilt only when the world's stamp has changed. It holds plain pointers, so use the
// reference at once and do not keep it over changes to the world.
const std::vector<NetRecord>& NetRecordOrder() {
    static std::vector<NetRecord> order;
    static uint32_t stamp = 0;
    cWorld* w = GetWorld();
    if (!w) {
        order.clear();
        // Forgets the stamp along with the entries, so the emptied list is not taken for the
        // current one later.
        stamp = 0;
        return order;
    }
    if (stamp == cWorld::GetNetListStamp())
        return order;
    order.clear();
    // Pass 0 takes the hittable entities, pass 1 the rest.
    for (int pass = 0; pass < 2; ++pass)
        for (cEntity* e = w->GetFirstNetEntity(); e; e = e->GetNextNetEntity())
            if (e->IsHittable() == (pass == 0))
                order.push_back({e, AsObj(e), e->GetNetNumber()});
    stamp = cWorld::GetNetListStamp();
    return order;
}

// The same demand for a hittable entity as ReadUsrDescriptor makes, so entities the reader would
// reject are not sent in batches.
bool IsDescribed(cEntity* e) {
    return IsNetName(e->GetName()) && e->IsHittable();
}

// The n-th occupied slot, -1 when there are fewer.
int NthConnectedSlot(int n) {
    for (int slot = 0; slot < NetMaxClients(); ++slot) {
        const sNetSockAddr a = NetSlotAddress(slot);
        // An address and port of zero mark a free slot. It is skipped without counting.
        if (a.address == 0 && a.port == 0)
            continue;
        if (n-- == 0)
            return slot;
    }
    return -1;
}

// Back to the end after a count was written at the start (a memory file
// seeks only inside its data, so the tail is read over).
void StandAt(cAbstractFile& file, int end) {
    unsigned char skip[64];
    // Reads at most 64 bytes at a time and never past end. A read that gives nothing stops the
    // loop, which would otherwise spin.
    while (file.Tell() < end)
        if (file.Read(skip, end - file.Tell() < 64 ? end - file.Tell() : 64) <= 0)
            break;
}

} // namespace

bool NextNetEntityName(char* out) {
    return NextNetEntityNameWith(out, NameTaken);
}

bool NextNetBotName(char* out) {
    return NextNetBotNameWith(out, NameTaken);
}

// Writes one batch, starting at from, and returns the entity to continue with, or null once the
// world is through. The file must allow seeking and reading, because the count is filled in
// afterwards.
cEntity* WriteDescriptors(cAbstractFile& file, cEntity* from) {
    const int start = file.Tell();
    NetWriteWord(file, 0);
    int most = NetMaxPlayersInitSend.GetValue();
    // With a limit of 0 the function would return its own starting point, and a caller looping
    // until null would never finish.
    if (most < 1)
        most = 1;
    int count = 0;
    cEntity* e = from;
    for (; e && count < most; e = e->GetNextEntity())
        if (IsDescribed(e)) {
            WriteOneDescriptor(file, e);
            ++count;
        }
    const int end = file.Tell();
    file.Seek(start);
    NetWriteWord(file, uint16_t(count));
    StandAt(file, end);
    return e;
}

// Writes exactly one record. A missing entity is sent under its number with empty text and type 0.
void WriteDescriptor(cAbstractFile& file, int index) {
    NetWriteWord(file, 1);
    cEntity* e = FindNet(index);
    if (e) {
        WriteOneDescriptor(file, e);
    } else {
        NetWriteWord(file, uint16_t(index));
        NetWriteShortText(file, "");
        NetWriteDword(file, 0);
    }
}

// Records are applied as they are read, so those ahead of a damaged one remain in effect when this
// returns false.
bool ReadUsrDescriptor(cAbstractFile& file) {
    uint16_t count = 0;
    if (!NetReadWord(file, &count)) {
        NetLogDamaged("descriptor message", file.GetSize());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        uint16_t number = 0;
        char userName[NET_SHORT_TEXT];
        uint32_t type = 0;
        if (!NetReadWord(file, &number) || !NetReadShortText(file, userName) || !NetReadDword(file, &type)) {
            NetLogDamaged("descriptor message", file.GetSize());
            return false;
        }
        cEntity* e = FindNet(number);
        cObjEntity* obj = e && e->IsHittable() ? AsObj(e) : nullptr;
        // The record has been read in full by now, so skipping it leaves the file at the next one.
        if (!obj) {
            char name[NET_NAME_SIZE];
            std::snprintf(name, sizeof name, "net%d", int(number));
            DebugPrintf("Quite Strange: Entity %s was created in Netdata.cpp:ReadUsrDescriptor()\n", name);
            continue;
        }
        // Name and type are set before the script is called, so it sees the new values on the
        // entity.
        obj->SetNetUserName(userName);
        obj->SetNetType(type);
        cPy_Function& f = ClientSetConfig.GetFunction();
        f.PushString(obj->GetName());
        f.PushInt(int(type));
        f.Call(false);
    }
    return true;
}

void WriteSnapshot(cAbstractFile& file, int clientIndex, uint8_t* fullCounter, uint16_t snapshotCounter) {
    // Counter values 0 to 4 give five full snapshots. With no counter a snapshot is never full.
    const bool full = fullCounter && *fullCounter < 5;
    if (full)
        ++*fullCounter;
    sNetSnapshotHeader h;
    const int connected = NetConnectedCount();
    if (connected > 0) {
        // Each snapshot reports one player's ping, taking turns: with 3 connected, counter 7 gives
        // 7 % 3 = 1, the second occupied slot. The check above also prevents a modulo by zero.
        const int slot = NthConnectedSlot(snapshotCounter % connected);
        const cNetConnection* c = NetSlotConnection(slot);
        if (slot >= 0 && slot <= 255) {
            h.pingSlot = uint8_t(slot);
            h.pingCode = c ? NetPingCode(c->GetPing()) : 0;
        }
    }
    cEntity* own = FindNet(clientIndex);
    V3D origin(0, 0, 0);
    if (own && own->IsActive())
        own->GetPosition(&origin);

    // The records gather behind room for the header, which is written once
    // they are counted; then all goes to the file in one write.
    static SnapshotStream stream;
    stream.Reset(NET_SNAPSHOT_HEADER_SIZE);
    // Set before the entities write, as the reader sets it from the header before they read.
    NetPacketOrigin() = origin;
    uint16_t count = 0;
    uint16_t ownRecord = 0xFFFF;
    const std::vector<NetRecord>& order = NetRecordOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        const NetRecord& r = order[i];
        // The entities lie far apart: the next one is fetched while this one writes.
        if (i + 1 < order.size())
            __builtin_prefetch(order[i + 1].e);
        V3D p;
        r.e->GetPosition(&p);
        const V3D d = p - origin;
        float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // The client's own entity counts as at most 10000 units away (the square is 100000000),
        // even when the origin is not its position.
        if (r.e == own && d2 > 100000000.0f)
            d2 = 100000000.0f;
        // Outside a full snapshot, object entities decide by distance whether they go, and
        // entities of other classes are left out.
        if (!full && !(r.obj && r.obj->NeedsNetUpdate(d2)))
            continue;
        // count has not been raised yet, so this is the record's index; 0xFFFF remains when the
        // own entity is not among the records.
        if (r.number <= 512 && r.e == own)
            ownRecord = count;
        stream.Head(uint16_t(r.number), r.obj ? r.obj->GetNetResource() : 0);
        if (r.obj)
            r.obj->WriteNetData(d2, &stream, full);
        ++count;
    }
    if (stream.Cut())
        DebugPrintf("WARNING : snapshot for client %d passes %d bytes: its last records are cut\n", clientIndex,
                    int(NET_MESSAGE_CAPACITY));
    h.ownRecord = ownRecord;
    h.count = count;
    h.origin = origin;
    cFileMem header(nullptr, 0, 0);
    // The header file works directly on the stream's first bytes, the room Reset left free, so the
    // records need not be moved.
    header.Init(stream.Data(), NET_SNAPSHOT_HEADER_SIZE, 0, 0);
    header.Open("", FILE_MODE_WRITE | FILE_MODE_NEW);
    NetWriteSnapshotHeader(header, h);
    file.Write(stream.Data(), stream.GetSize());
}

bool ReadSnapshot(const unsigned char* data, int length, int* ownRecord, NetMissingEntity missing,
                  NetEntityRead afterRead) {
    // A file of its own: the callbacks below may build messages in the
    // module's shared one while this snapshot is still being read.
    cFileMem file(nullptr, 0, 0);
    // The const_cast only satisfies Init; the file is opened for reading.
    file.Init(const_cast<unsigned char*>(data), length > 0 ? length : 0, 0, length > 0 ? length : 0);
    file.Open("", FILE_MODE_READ);
    sNetSnapshotHeader h;
    if (!NetReadSnapshotHeader(file, &h)) {
        NetLogDamaged("snapshot", length);
        return false;
    }
    // The wire value 0xFFFF becomes -1 for callers.
    if (ownRecord)
        *ownRecord = h.ownRecord == 0xFFFF ? -1 : h.ownRecord;
    NetPacketOrigin() = h.origin;
    NetClientPingCodes()[h.pingSlot] = h.pingCode;
    if (LogNetData.GetValue())
        DebugPrintf("Size: %04d   PlyId: %03d   NumVals: %03d\n", length, int(h.ownRecord), int(h.count));
    for (int i = 0; i < h.count; ++i) {
        uint16_t number = 0;
        uint8_t resource = 0;
        if (!NetReadWord(file, &number) || !NetReadByte(file, &resource)) {
            NetLogDamaged("snapshot", length);
            return false;
        }
        if (LogNetData.GetValue())
            DebugPrintf("  (%2d:'net%3d'-%02x) ", i, int(number), int(resource));
        cEntity* e = FindNet(number);
        bool isNew = false;
        // The callback may create the entity, and isNew then tells ReadNetData and afterRead that
        // this is its first data. Without a callback an unknown entity is not created.
        if (!e && missing) {
            char name[NET_NAME_SIZE];
            std::snprintf(name, sizeof name, "net%d", int(number));
            e = missing(name, resource, i, h.ownRecord == 0xFFFF ? -1 : int(h.ownRecord));
            isNew = e != nullptr;
        }
        if (!e) {
            // The record's length is its class's business: the rest is lost.
            DebugPrintf("WARNING : snapshot record of missing entity net%d ends the snapshot\n", int(number));
            // Counts as success: the records before this one have been applied.
            return true;
        }
        const int before = file.Tell();
        if (cObjEntity* obj = AsObj(e))
            obj->ReadNetData(&file, isNew ? 1 : 0);
        if (LogNetData.GetValue()) {
            // Dumps the bytes this record consumed, stopping at the end of the data even if the
            // file's position is beyond it.
            for (int at = before; at < file.Tell() && at < length; ++at)
                DebugPrintf("%02x", data[at]);
            DebugPrintf("\n");
        }
        if (afterRead)
            afterRead(e, resource, isNew);
        // Data may end exactly after the last record but not sooner: with a count of 3, reaching
        // the end after the second record means damage.
        if (file.Tell() >= length && i + 1 < h.count) {
            NetLogDamaged("snapshot", length);
            return false;
        }
    }
    return true;
}

void WriteClientData(cAbstractFile& file, const char* entityName) {
    cWorld* w = GetWorld();
    cObjEntity* obj = AsObj(w ? w->FindEntity(entityName) : nullptr);
    // Distance 0 and not full. If the name is not an object entity, nothing is written, and the
    // other side accepts that empty part as valid.
    if (obj)
        obj->WriteNetData(0.0f, &file, false);
}

bool ReadClientData(const unsigned char* data, int length, const char* entityName) {
    // Nothing sent is no error; false is kept for data that has no object entity to go to.
    if (length <= 0)
        return true;
    cWorld* w = GetWorld();
    cObjEntity* obj = AsObj(w ? w->FindEntity(entityName) : nullptr);
    if (!obj)
        return false;
    obj->ReadNetData(&NetOpenReceived(data, length), 0);
    return true;
}
