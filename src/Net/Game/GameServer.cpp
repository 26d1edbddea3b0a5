/*
 * Runs the server side of a session around one table of connections, indexed by slot. ServerUpdate
 * is the step: it takes a datagram, lets ServerReceive admit or refuse its sender and pass the
 * bytes to the slot's connection, then has one client manager send a snapshot and drops closed
 * links. The managers turn reliable messages into script callbacks, descriptors and console lines.
 * Outgoing messages share one scratch buffer, so each is begun, written, queued and released with
 * NetScratchDone before the next is begun. StartServer must succeed before the rest has a table to
 * work on, and StopServer empties it.
 */
#include "Net/Game/GameServer.h"

#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/Game/NetWorld.h"
#include "Net/NetBrowser.h"
#include "Net/NetData.h"
#include "Net/NetHooks.h"
#include "Net/NetModes.h"
#include "Net/NetVars.h"
#include "Net/transport.h"
#include "World/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

cSGvar ServerPassword("ServerPassword", "glavorn", GV_PRG_CFG | GV_COMMAND, "The server's password.\n");
cSGvar ServerRemotePassword("ServerRemotePassword", "", GV_PRG_CFG | GV_COMMAND,
                            "Password for client remote control(server). If empty, no remote control allowed.");
// OpenServer raises this to at least 1 and hands it on in milliseconds, so 5 becomes an interval
// of 5000. It paces clients that send nothing; a client whose packet arrives is answered in the
// same step.
cIGvar ServerMinSendDelay("ServerMinSendDelay", 5, GV_PRG_CFG | GV_COMMAND,
                          "Mininimal delay between packets (in seconds).");
cIGvar ServerDataRateLimit("ServerDataRateLimit", 20480, GV_PRG_CFG, "Rate Limit in bytes per second\n");
cPyGvar OnClientJoin("OnClientJoin", "", 0, "");
cPyGvar OnClientExit("OnClientExit", "", 0, "");
cPyGvar OnClientModify("OnClientModify", "", 0,
                       "OnClientModify(entityname,ModelName,MaxLife,UsrName,PilotName,Motor0,Motor1,Motor2,Motor3,"
                       "WeaponBay,tgtype) player ship modified");
cPyGvar OnUsrString("OnUsrString", "", 0, "");
cPyGvar OnChatString("OnChatString", "", 0, "");

namespace {

enum { HEARTBEAT_MAGIC = 52922 };
// Most datagrams a step takes that are no client's packet.
constexpr int kForeignDatagramsPerStep = 256;

// Lives as long as the program. OpenServer fills it, and StopServer gives the memory back through
// ServerDeleteAll and the swaps that follow it.
struct ServerState {
    // Index is the transport's slot number, null marks a slot without a connection. The table owns
    // its connections: ServerReceive creates them and ServerDropClient deletes them. Its size
    // stays fixed while the server runs.
    std::vector<cNetConnection*> table;
    std::vector<unsigned char> unreliable, reliable, packet;
    // In seconds of the network clock, unlike nextSend, which is in its milliseconds.
    float lastHeartbeat = 0;
    // Earliest time of the next rated send, shared by all slots.
    uint32_t nextSend = 0;
};
ServerState g_server;

// Keeps a script function of the previous level from being called in the next one; a read-only
// callback keeps its value.
void ClearUnlessReadOnly(cPyGvar& callback) {
    if (!callback.IsReadOnly())
        callback.SetValue("");
}

void ClearServerCallbacks() {
    ClearUnlessReadOnly(OnClientJoin);
    ClearUnlessReadOnly(OnClientExit);
    ClearUnlessReadOnly(OnUsrString);
    ClearUnlessReadOnly(OnChatString);
    ClearUnlessReadOnly(OnNetBrowseCallback);
}

cEntity* FindEntity(const char* name) {
    cWorld* w = GetWorld();
    return w ? w->FindEntity(name) : nullptr;
}

// The type is checked before the cast, and a null entity gives null, so lookups can be passed
// straight in.
cObjEntity* AsObj(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
}

cUserNetManager* MakeClientManager(cNetConnection* connection, int index) {
    return new cClientNetManager(connection, index);
}

// The variable is looked up by name and its type checked before the cast. A missing or non-string
// variable counts as empty text.
const char* ServerTypeText() {
    const cGvar* type = FindGvar("ServerType");
    return type && type->GetType() == GVAR_TYPE_STRING ? static_cast<const cSGvar*>(type)->GetValue() : "";
}

// Queues the message built in the message scratch on one connection.
void QueueBuilt(cNetConnection* c) {
    // Without a connection the message is dropped, but the scratch is still released below.
    if (c)
        c->QueueReliable(NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
}

// The conditions run left to right, so n >= 10 has to come first: it covers the reads up to the
// password length byte at offset 9. The length word at offset 1 counts from offset 3, so a 20-byte
// datagram may claim at most 17.
bool IsJoin(const unsigned char* b, int n) {
    // Every field is read only where the datagram holds it, and the join is
    // whole up to its password length: a join its link would refuse as cut
    // short would hold a slot without ever joining.
    return n >= 10 && (b[0] & 0x7F) == 0x7F && (b[3] & 0x7F) == 0 && b[4] == NET_CL_JOIN && LoadLE16(b + 1) != 0 &&
           3 + LoadLE16(b + 1) <= n && LoadLE16(b + 5) == NET_DESCRIPTION_MAGIC &&
           LoadLE16(b + 7) == NET_PROTOCOL_VERSION;
}

// The password follows its length byte at offset 9. For "abc" that byte must be 3 and the datagram
// at least 13 bytes long. A password over 255 bytes cannot be expressed in the byte, so it matches
// nothing. Call after IsJoin, which establishes the layout.
bool PasswordMatches(const unsigned char* b, int n) {
    const char* password = ServerPassword.GetValue();
    const size_t length = std::strlen(password);
    if (length > 255 || n < 10 || b[9] != length || size_t(n) < 10 + length)
        return false;
    return std::memcmp(b + 10, password, length) == 0;
}

// Scripts receive these by position: entity name, model, life, user, pilot, the motors, weapon
// bay, type. Changing the order changes the callback's signature for them.
void CallJoin(cPyGvar& callback, const char* entityName, const sNetClientDescriptor& d) {
    cPy_Function& f = callback.GetFunction();
    f.PushString(entityName);
    f.PushString(d.modelName);
    f.PushInt(d.maxLife);
    f.PushString(d.usrName);
    f.PushString(d.pilotName);
    for (const auto& motor : d.motor)
        f.PushString(motor);
    f.PushString(d.weaponBay);
    f.PushInt(int(d.tgtype));
    f.Call(false);
}

// Real milliseconds since a start, for waits that must end even where the
// application's clock stands still between frames.
uint32_t RealMsSince(std::chrono::steady_clock::time_point start) {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The connections of every client but the one of this index.
void ForEachOtherConnection(int index, const std::function<void(cNetConnection*)>& visit) {
    // A connection that has no manager yet is not this index's, so it is visited too.
    for (cNetConnection* c : g_server.table)
        if (c && !(c->GetManager() && c->GetManager()->GetIndex() == index))
            visit(c);
}

} // namespace

// ---- client manager ------------------------------------------------------

cClientNetManager::cClientNetManager(cNetConnection* connection, int index) : cUserNetManager(connection, index) {
    m_entityName[0] = 0;
    // Queues the level and the resource table while the manager is being built, so before it can
    // handle the client's join.
    SetUp();
}

// Runs at construction and again on each rejoin, so it must cope with an entity that is already
// there.
void cClientNetManager::SetUp() {
    // WriteSnapshot sends everything while this is below 5, so the next five snapshots are full
    // ones.
    m_fullCounter = 0;
    std::snprintf(m_entityName, sizeof m_entityName, "net%d", m_index);
    cEntity* e = FindEntity(m_entityName);
    // An entity that already has the name is taken over after the warning rather than created
    // twice.
    if (e) {
        DebugPrintf("WARNING : Entity '%s' allready exists \n", m_entityName);
    } else if (cWorld* w = GetWorld()) {
        e = w->CreateEntity(m_entityName, 0, 0, 0, EntityType::WithLife);
    }
    // While it is inactive, WriteSnapshot measures distances for this client from the world origin
    // instead of from the entity.
    if (e)
        e->SetActive(false);
    NetBuildLevel(NetBeginMessage(), NetCurrentLevelName(), ServerTypeText());
    QueueBuilt(m_connection);
    SendResourceTable(m_connection);
}

// The script is called first, while the player's entity and descriptor still exist for it to look
// at. Then the other clients are told, and the entity goes last.
cClientNetManager::~cClientNetManager() {
    cPy_Function& f = OnClientExit.GetFunction();
    f.PushString(m_entityName);
    f.PushString(m_descriptor.modelName);
    f.PushString(m_descriptor.usrName);
    f.Call(false);
    NetBuildRemovePlayer(NetBeginMessage(), m_index);
    // ServerDropClient has already taken this connection out of the table; the index keeps the
    // message from it on any other path.
    ServerBroadcastExcept(NetMessageData(), NetMessageLength(), m_index);
    NetScratchDone(NET_MESSAGE_BUFFER);
    if (cEntity* e = FindEntity(m_entityName))
        e->Delete();
    else
        DebugPrintf("WARNING : Player without entity '%s' disconected...\n", m_entityName);
    DebugPrintf("Client %s disconected!\n", m_entityName);
    m_descriptor = sNetClientDescriptor();
}

void cClientNetManager::OnReceive(const unsigned char* unreliable, int unreliableLength, const unsigned char* reliable,
                                  int reliableLength) {
    // Movement data needs an entity to land in; without one it is ignored, while the reliable part
    // is still looked at.
    if (unreliableLength > 0 && FindEntity(m_entityName))
        ReadClientData(unreliable, unreliableLength, m_entityName);
    if (reliableLength <= 0)
        return;
    sNetClientMessage m;
    if (!NetReadClientMessage(reliable, reliableLength, &m))
        return;
    // Without its entity, for instance after the world was replaced, a client can do nothing but
    // rejoin, which creates the entity again through SetUp.
    if (!FindEntity(m_entityName) && m.kind != NET_CL_REJOIN)
        return;
    switch (m.kind) {
    case NET_CL_REJOIN:
    // A rejoin does its extra clearing and setup, then shares the rest with a first join.
    case NET_CL_JOIN: {
        if (m.kind == NET_CL_REJOIN) {
            // The level, resource table and descriptors sent again replace those still waiting.
            if (m_connection)
                m_connection->DropUnsent([](const unsigned char* message, int length) {
                    return length > 0 && (message[0] == NET_SV_LEVEL || message[0] == NET_SV_RESOURCES ||
                                          message[0] == NET_SV_DESCRIPTORS);
                });
            // Must follow DropUnsent, which would otherwise throw away the level and resource
            // table queued here.
            SetUp();
        }
        m_descriptor = m.descriptor;
        // Descriptors are written from the entity, not from m_descriptor, so the name has to be on
        // the entity before SendDescriptors runs.
        if (cObjEntity* obj = AsObj(FindEntity(m_entityName)))
            obj->SetNetUserName(m_descriptor.usrName);
        // Called ahead of SendDescriptors, so what the script changes on the entity is already in
        // the descriptors that go out.
        CallJoin(OnClientJoin, m_entityName, m_descriptor);
        SendDescriptors();
        break;
    }
    case NET_CL_CHAT:
    case NET_CL_USER_STRING: {
        // Both kinds carry the same arguments, the client's index and the text; they differ only
        // in the callback.
        cPy_Function& f = (m.kind == NET_CL_CHAT ? OnChatString : OnUsrString).GetFunction();
        f.PushInt(m_index);
        f.PushString(m.text);
        f.Call(false);
        break;
    }
    case NET_CL_FULL_UPDATE:
        // Starts the run of five full snapshots over again.
        m_fullCounter = 0;
        break;
    case NET_CL_REMOTE_COMMAND: {
        const char* password = ServerRemotePassword.GetValue();
        // An empty server password refuses every command, including one sent with an empty
        // password.
        if (!*password || std::strcmp(password, m.password) != 0) {
            DebugPrintf("WARNING : remote command from %s refused\n", m_entityName);
            break;
        }
        NetExecuteConsoleLine(m.text);
        break;
    }
    default:
        break;
    }
}

// Tells the new player about everybody, then everybody else about the new player.
void cClientNetManager::SendDescriptors() {
    cWorld* w = GetWorld();
    cEntity* from = w ? w->GetFirstEntity() : nullptr;
    // WriteDescriptors returns where to go on, or null at the end. With a limit of 8 and 20
    // described entities in the world, messages of 8, 8 and 4 go out. An empty world still sends
    // one message with a count of 0.
    do {
        cFileMem& f = NetBeginMessage();
        NetWriteByte(f, NET_SV_DESCRIPTORS);
        from = WriteDescriptors(f, from);
        QueueBuilt(m_connection);
    } while (from);
    cFileMem& f = NetBeginMessage();
    NetWriteByte(f, NET_SV_DESCRIPTORS);
    WriteDescriptor(f, m_index);
    // This player's newer descriptor replaces one the others have not been sent yet.
    const unsigned char* message = NetMessageData();
    const int length = NetMessageLength();
    // The first five bytes are the kind (1), the count (2) and the entity number (2). If they are
    // equal, the old message describes this same player alone and can go; batches of several
    // players differ in the count and stay.
    if (length >= 5)
        ForEachOtherConnection(m_index, [&](cNetConnection* c) {
            c->DropUnsent([&](const unsigned char* old, int oldLength) {
                return oldLength >= 5 && std::memcmp(old, message, 5) == 0;
            });
        });
    ServerBroadcastExcept(message, length, m_index);
    // Only now: message points into the scratch, and both the comparison and the broadcast read
    // from it.
    NetScratchDone(NET_MESSAGE_BUFFER);
}

// The snapshot is built before the rate limit is asked, so a call may build one that is not sent.
void cClientNetManager::SendUpdate(uint32_t now) {
    cFileMem& f = NetBeginMessage();
    WriteSnapshot(f, m_index, &m_fullCounter, m_snapshotCounter);
    const int sent = ServerSendRated(now, m_index, NetMessageLength(), NetMessageData());
    NetScratchDone(NET_MESSAGE_BUFFER);
    // Counts sent snapshots only. WriteSnapshot uses the number to choose whose ping the header
    // carries, so a held-back send does not skip a player.
    if (sent > 0)
        ++m_snapshotCounter;
}

// Announces the entity's current type to every client, this one included, whereas SendDescriptors
// leaves its own client out of the last message.
void cClientNetManager::SetLocalData() {
    DebugPrintf("SetLocalData()->%s\n", m_entityName);
    if (cObjEntity* obj = AsObj(FindEntity(m_entityName)))
        m_descriptor.tgtype = obj->GetNetType();
    cFileMem& f = NetBeginMessage();
    NetWriteByte(f, NET_SV_DESCRIPTORS);
    WriteDescriptor(f, m_index);
    ServerBroadcast(NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
}

// ---- module --------------------------------------------------------------

namespace {
bool OpenServer(const char* level, int maxClients, int port);
}

bool StartServer(const char* level, int maxClients, int port) {
    if (OpenServer(level, maxClients, port))
        return true;
    // Counted here so that each refusal inside OpenServer adds exactly one, whichever check it
    // came from.
    ++NetModeState().startFailures;
    DebugPrintf("ERROR : Net: server for '%s' on port %d not started\n", level ? level : "", port);
    return false;
}

namespace {

// The checks come first and change no server state. After them come the host texts, then the
// socket, and only with an open socket the table, buffers and manager factory.
bool OpenServer(const char* level, int maxClients, int port) {
    sNetModeState& s = NetModeState();
    if (IsServerActive()) {
        DebugPrintf("Server already running at '%s' (%s:%i)\n", s.serverHostName, s.serverAddressText, s.serverPort);
        return false;
    }
    if (IsClientActive()) {
        DebugPrintf("Impossible to init server: client mode initialized\n");
        return false;
    }
    if (NetTransportMode() != NET_MODE_NONE) {
        DebugPrintf("WARNING : server not started: the network is in use (mode %d)\n", NetTransportMode());
        return false;
    }
    // Port 0 is accepted and stands for the default port, chosen below.
    if (maxClients < 1 || maxClients > NET_MAX_CLIENT_SLOTS || port < 0 || port > 65535) {
        DebugPrintf("WARNING : server needs 1 to %d client slots and a port 0..65535 (%d, %d)\n", NET_MAX_CLIENT_SLOTS,
                    maxClients, port);
        return false;
    }
    const char* host = NetResolveHost("localhost", nullptr, nullptr);
    if (!host) {
        DebugPrintf("WARNING : the server names itself by \"localhost\", which does not resolve here\n");
        NetServerClose();
        return false;
    }
    NetSetModeText(s.serverHostName, host);
    if (ServerMinSendDelay.GetValue() < 1)
        ServerMinSendDelay.SetValue(1);
    NetSetSendInterval(uint32_t(ServerMinSendDelay.GetValue()) * 1000u);
    char ip[16] = {};
    NetResolveHost(s.serverHostName, ip, nullptr);
    NetSetModeText(s.serverAddressText, ip);
    DebugPrintf("Starting server at  '%s' (%s)...\n", s.serverHostName, s.serverAddressText);
    const int usedPort = port ? port : NET_DEFAULT_PORT;
    // Before the level is requested, so that callbacks the new level's scripts set are not wiped.
    ClearServerCallbacks();
    if (!NetServerOpen(maxClients, usedPort)) {
        DebugPrintf("Server Initialization error.\n");
        NetServerClose();
        // Undoes the texts set above, so a failed start does not leave a host name and address
        // showing.
        NetSetModeText(s.serverHostName, "");
        NetSetModeText(s.serverAddressText, "");
        s.serverPort = 0;
        return false;
    }
    s.serverPort = usedPort;
    // Same count as the transport was opened with, so its slot numbers index this table directly.
    g_server.table.assign(size_t(maxClients), nullptr);
    g_server.nextSend = 0;
    NetRequestLevelLoad(level);
    g_server.unreliable.assign(NET_RECEIVE_BUFFER, 0);
    g_server.reliable.assign(NET_RECEIVE_BUFFER, 0);
    // The size ServerReceive works out from the two buffers, 2 * 24000 + 8 = 48008, so it need not
    // grow the buffer during play.
    g_server.packet.assign(2 * NET_RECEIVE_BUFFER + 8, 0);
    SetNetManagerFactory(MakeClientManager);
    NetResetNames();
    MasterOpen(MasterServerAddress.GetValue(), MasterServerPort.GetValue());
    g_server.lastHeartbeat = 0;
    DeleteSaveVars("", true);
    return true;
}

} // namespace

// Closing takes three stages: ask each link to disconnect, keep the links going until they have
// closed or the drain limit passes, then delete whatever is left.
bool StopServer(const char* level) {
    if (!IsServerActive())
        return false;
    NetFreeNames();
    ServerDisconnectAll();
    // A peer that keeps a link busy must not hold the caller for ever.
    const uint32_t startNow = NetNowMs();
    const auto start = std::chrono::steady_clock::now();
    // Real elapsed time is added to the network time of the start, because that clock may not
    // advance inside this loop and the links would never time out.
    while (ServerDrainAll(startNow + RealMsSince(start))) {
        if (RealMsSince(start) > NetGetDrainLimit()) {
            DebugPrintf("WARNING : clients still linked after %d ms: dropped\n", int(NetGetDrainLimit()));
            break;
        }
        // Datagrams still arriving end the wait at once: rest a moment anyway.
        if (NetWait(5) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also closes the transport, so it has to come after the drain, which still sends.
    ServerDeleteAll();
    sNetModeState& s = NetModeState();
    NetSetModeText(s.serverHostName, "");
    NetSetModeText(s.serverAddressText, "");
    s.serverPort = 0;
    // Swapping with an empty vector frees the memory; clear() would keep the capacity.
    std::vector<unsigned char>().swap(g_server.unreliable);
    std::vector<unsigned char>().swap(g_server.reliable);
    std::vector<unsigned char>().swap(g_server.packet);
    if (level && *level)
        NetRequestLevelLoad(level);
    SetNetManagerFactory(nullptr);
    return true;
}

bool ServerUpdate() {
    if (!IsServerActive())
        return false;
    uint32_t now = NetNowMs();
    const float seconds = float(now) * 0.001f;
    // With lastHeartbeat at 0 after a start, the first beat goes out once the clock itself has
    // passed HeartbeatTime.
    if (seconds > g_server.lastHeartbeat + HeartbeatTime.GetValue()) {
        g_server.lastHeartbeat = seconds;
        char beat[64];
        std::snprintf(beat, sizeof beat, "HB=%d,%d:%d", int(HEARTBEAT_MAGIC), int(NET_PROTOCOL_VERSION),
                      GetServerPort());
        SendMasterString(beat);
    }
    uint32_t wait = 0;
    int due = ServerPickDueClient(now, &wait);
    // Only a dedicated server sleeps here, until a datagram arrives or the next send is due, but
    // at most 100 ms. Time has passed by then, so the clock and the due client are both taken
    // again.
    if (NetFlags() & NET_FLAG_DEDICATED) {
        NetWait(int(std::min<uint32_t>(wait, 100)));
        now = NetNowMs();
        due = ServerPickDueClient(now, &wait);
    }
    // Datagrams that are no client's packet (queries, strangers, refusals)
    // are taken a bounded number a step: a flood neither holds the step for
    // ever nor keeps a client's packet waiting behind one a step.
    int slot;
    int foreign = 0;
    do
        slot = ServerReceive(now, g_server.unreliable.data(), NET_RECEIVE_BUFFER, g_server.reliable.data(),
                             NET_RECEIVE_BUFFER);
    while (slot == -2 && ++foreign < kForeignDatagramsPerStep);
    // A client whose packet arrived is answered at once. Otherwise the due client is served, but
    // only if its wait is 0, since ServerPickDueClient also names a client whose time has not
    // come. With -1 the lookup below gives null and nothing is sent.
    const int answer = slot >= 0 ? slot : (due >= 0 && wait == 0 ? due : -1);
    if (cNetConnection* c = GetServerConnection(answer))
        if (cUserNetManager* m = c->GetManager())
            m->SendUpdate(now);
    // Last in the step, so no connection is deleted while it is still being used above. Dropping
    // only nulls the entry, so the loop's indices stay valid.
    for (int i = 0; i < int(g_server.table.size()); ++i)
        if (g_server.table[size_t(i)] && g_server.table[size_t(i)]->GetState() == NET_CLOSED)
            ServerDropClient(i);
    return slot >= 0;
}

// Times are compared by signed difference, which survives the clock's wrap: with now = 5 and a
// last send at 0xFFFFFFF0 the difference is 21, not a huge negative number.
int ServerPickDueClient(uint32_t now, uint32_t* wait) {
    int best = -1;
    uint32_t bestTime = 0;
    for (int i = 0; i < int(g_server.table.size()); ++i) {
        const cNetConnection* c = g_server.table[size_t(i)];
        // A last send time that lies after now leaves the slot out of the choice.
        if (!c || int32_t(now - c->GetLastSendTime()) < 0)
            continue;
        const uint32_t t = c->GetLastSendTime();
        // Equal times are settled by a coin toss, so the lowest slot does not win every tie.
        if (best < 0 || int32_t(t - bestTime) < 0 || (t == bestTime && (std::rand() & 1))) {
            best = i;
            bestTime = t;
        }
    }
    if (wait)
        *wait = best >= 0 ? g_server.table[size_t(best)]->TimeUntilNextSend(now) : NetGetSendInterval();
    return best;
}

// Returns 0 both without a connection and while the previous send is still being paid for;
// otherwise what SendPacket reports.
int ServerSendRated(uint32_t now, int slot, int length, const void* data) {
    cNetConnection* c = GetServerConnection(slot);
    if (!c || int32_t(now - g_server.nextSend) < 0)
        return 0;
    const int sent = c->SendPacket(now, slot, data, length);
    // The lower bound also keeps the division below from having a zero divisor.
    const int limit = std::clamp(ServerDataRateLimit.GetValue(), 512, 1000000);
    if (limit != ServerDataRateLimit.GetValue())
        ServerDataRateLimit.SetValue(limit);
    // A packet blocks further rated sends for as long as it takes at the limit: 1024 bytes at
    // 20480 bytes per second hold the next one back 50 ms.
    g_server.nextSend = now + uint32_t(int64_t(sent) * 1000 / limit);
    return sent;
}

int ServerReceive(uint32_t now, unsigned char* unreliable, int unreliableLength, unsigned char* reliable,
                  int reliableLength) {
    const size_t capacity = size_t(unreliableLength) + size_t(reliableLength) + 8;
    if (g_server.packet.size() < capacity)
        g_server.packet.resize(capacity);
    unsigned char* b = g_server.packet.data();
    // The transport gives an unknown sender a slot inside NetReceive. A count that has risen
    // afterwards is how this function knows the slot is new.
    const int connectedBefore = NetConnectedCount();
    int size = int(capacity);
    const int slot = NetReceive(b, &size);
    // size -1: nothing waited; otherwise the transport answered or refused it.
    if (slot < 0)
        return size == -1 ? -1 : -2;
    const bool stranger = NetConnectedCount() > connectedBefore;
    // Too short to be a packet, or filling the whole buffer (so possibly cut
    // short: no client sends that much). A stranger keeps no slot for one: a
    // slot kept would fill the server and let its next datagram in without
    // the join and password checks.
    if (size < 3 || size >= int(capacity)) {
        if (stranger)
            NetFreeAddress(slot);
        return -2;
    }
    if (stranger) {
        if (!IsJoin(b, size)) {
            NetFreeAddress(slot);
            return -2;
        }
        if (UseServerPassword.GetValue() && !PasswordMatches(b, size)) {
            // Has to precede NetFreeAddress, since the slot is what identifies the sender to be
            // answered.
            NetSendNeedPassword(slot);
            NetFreeAddress(slot);
            return -2;
        }
    }
    // A slot beyond the table has no entry to use; it is reported as if nothing had waited.
    if (slot >= int(g_server.table.size()))
        return -1;
    cNetConnection*& c = g_server.table[size_t(slot)];
    // Reached by a new sender only after the join and password checks, so a refused one never gets
    // a connection object.
    if (!c) {
        c = new cNetConnection(slot);
        // Lets the transport's slot lookup find the connection; WriteSnapshot reads pings that
        // way.
        NetSetSlotConnection(slot, c);
    }
    c->ProcessPacket(now, b, size, unreliable, &unreliableLength, reliable, &reliableLength);
    return slot;
}

// ---- table ---------------------------------------------------------------

cNetConnection* GetServerConnection(int slot) {
    // Takes any number, including -1 or a bot's, and gives null for those outside the table.
    return slot >= 0 && slot < int(g_server.table.size()) ? g_server.table[size_t(slot)] : nullptr;
}

// n counts occupied slots from 0: with slots 0, 2 and 5 in use, n = 1 gives 2 and n = 3 gives -1.
// The && makes n go down on occupied slots only.
int ServerSlotOfOrdinal(int n) {
    for (int i = 0; i < int(g_server.table.size()); ++i)
        if (g_server.table[size_t(i)] && n-- == 0)
            return i;
    return -1;
}

void ServerBroadcast(const void* message, int length) {
    for (cNetConnection* c : g_server.table)
        if (c)
            c->QueueReliable(message, length);
}

void ServerBroadcastExcept(const void* message, int length, int index) {
    for (cNetConnection* c : g_server.table)
        if (c && !(c->GetManager() && c->GetManager()->GetIndex() == index))
            c->QueueReliable(message, length);
}

void ServerDropClient(int slot) {
    cNetConnection* c = GetServerConnection(slot);
    // Done even when the slot has no connection, so an address without one is released as well.
    NetFreeAddress(slot);
    if (!c)
        return;
    // Out of the table first: the manager's farewell goes to the others only.
    g_server.table[size_t(slot)] = nullptr;
    NetSetSlotConnection(slot, nullptr);
    delete c;
}

// Entries stay in the table; ServerDrainAll or ServerDropClient removes them later.
void ServerDisconnectAll() {
    for (cNetConnection* c : g_server.table)
        if (c)
            c->Disconnect();
}

bool ServerDrainAll(uint32_t now) {
    bool live = false;
    for (int i = 0; i < int(g_server.table.size()); ++i) {
        cNetConnection* c = g_server.table[size_t(i)];
        if (!c)
            continue;
        // A link that has closed, or whose KeepAlive reports failure, is deleted now; any other
        // keeps the drain going.
        if (c->GetState() == NET_CLOSED || !c->KeepAlive(now, i))
            ServerDropClient(i);
        else
            live = true;
    }
    return live;
}

void ServerDeleteAll() {
    for (int i = 0; i < int(g_server.table.size()); ++i)
        ServerDropClient(i);
    // Only after every drop, because each departing manager broadcasts over the table. The
    // transport closes last, as the drops still free addresses in it.
    std::vector<cNetConnection*>().swap(g_server.table);
    NetServerClose();
}

// ---- level, kick, descriptors --------------------------------------------

bool ServerChangeLevel(const char* level) {
    if (!IsServerActive())
        return false;
    ClearServerCallbacks();
    NetRequestLevelLoad(level);
    NetResetNames();
    // The message carries no level name. A client learns the level when its rejoin makes SetUp
    // send it.
    NetBuildKindOnly(NetBeginMessage(), NET_SV_CHANGE_LEVEL);
    ServerBroadcast(NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    return true;
}

bool KickClient(const char* name) {
    // Needs at least one character after "net", so "net12" names slot 12 and plain "net" is
    // refused.
    if (!name || std::strlen(name) <= 3 || std::strncmp(name, "net", 3) != 0)
        return false;
    const int number = NetEntityNumber(name);
    if (number < 0 || number >= NET_MAX_CLIENT_SLOTS)
        return false;
    cNetConnection* c = GetServerConnection(number);
    if (!c)
        return false;
    // Only starts the closing. ServerUpdate deletes the connection once its state is NET_CLOSED,
    // and OnClientExit runs then, not here.
    c->Disconnect();
    return true;
}

bool ServerModifyUsrData(int index) {
    if (!IsServerActive()) {
        DebugPrintf("WARNING : ServerModifyUsrData() : Not server mode.\n");
        return false;
    }
    if (index >= 0 && index < int(g_server.table.size())) {
        cNetConnection* c = g_server.table[size_t(index)];
        if (c && c->GetManager()) {
            // For a client the manager does the work, which also refreshes its stored type.
            c->GetManager()->SetLocalData();
            return true;
        }
        DebugPrintf("WARNING : ServerModifyUsrData(%d) : Client does not exists.\n", index);
        return false;
    }
    // Bots have numbers but no connection or manager, so their descriptor is built here straight
    // from the entity.
    if (index >= NET_FIRST_BOT && index <= NET_LAST_BOT) {
        cFileMem& f = NetBeginMessage();
        NetWriteByte(f, NET_SV_DESCRIPTORS);
        WriteDescriptor(f, index);
        ServerBroadcast(NetMessageData(), NetMessageLength());
        NetScratchDone(NET_MESSAGE_BUFFER);
        return true;
    }
    DebugPrintf("WARNING : ServerModifyUsrData(%d) : Out of clients range.\n", index);
    return false;
}
