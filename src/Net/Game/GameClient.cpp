/*
 * Runs the client side of a network game: it opens the link, joins, applies the server's snapshots
 * and messages, sends the local player's data and closes the link again. StartClient sets
 * everything up, ClientUpdate is then called repeatedly, and StopClient drains and frees it. The
 * shared g_client holds the connection and its receive buffers, while cServerNetManager handles
 * what arrives. Snapshots are ignored from the join, or from a level message, until
 * RequestServerFullUpdate reports that the level load has ended.
 */
#include "Net/Game/GameClient.h"

#include "Entities/Entity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/Game/GameServer.h"
#include "Net/Game/NetWorld.h"
#include "Net/NetBrowser.h"
#include "Net/NetData.h"
#include "Net/NetHooks.h"
#include "Net/NetMessages.h"
#include "Net/NetModes.h"
#include "Net/NetVars.h"
#include "Net/transport.h"
#include "World/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// OpenClient enforces the range and turns the rate into a send interval, so a change made while
// connected has no effect through this code until the next start.
cIGvar ClientPPS("ClientPPS", 20, GV_PRG_CFG | GV_COMMAND,
                 "Number of packets per second that will be send/request to the server [1..20]\n");
cSGvar ClientPassword("ClientPassword", "pumice", GV_PRG_CFG | GV_COMMAND,
                      "The password needed to join to the server's match.\n");
cSGvar ClientRemotePassword("ClientRemotePassword", "", GV_PRG_CFG | GV_COMMAND,
                            "Password for client remote control(client). If empty, no remote control allowed.");
cPyGvar ClientCreate("ClientCreate", "", 0, "ClientCreate(EntityName,ResoruceName)");
cPyGvar ClientAfterCreate("ClientAfterCreate", "", 0, "ClientAfterCreate(EntityName,ResoruceName)");
cPyGvar ClientSetPlayer("ClientSetPlayer", "", 0, "ClientSetPlayer(EntityName)");

namespace {

enum { CLIENT_DATA_AREA = 8000 };

const char* const kFallBackLevel = "Levels/Ciudad";

struct ClientState {
    // Owned here: OpenClient creates it and StopClient deletes it.
    cNetConnection* connection = nullptr;
    // Both are NET_RECEIVE_BUFFER bytes while a client is open, the capacity that ClientUpdate
    // passes to Receive.
    std::vector<unsigned char> unreliable, reliable;
    cEntity* scriptCreated = nullptr; // made by ClientCreate while this record is read
    // From the join, and again when the server names a level, until that
    // level's load has ended: the world here is not the server's yet, and a
    // player made in it would be made (and named to the script) once more
    // when the load replaces it.
    bool levelAwaited = false;
};
ClientState g_client;

// The cast relies on MakeServerManager being the installed factory when the connection gets its
// manager. Callers must test for null.
cServerNetManager* Manager() {
    return g_client.connection ? static_cast<cServerNetManager*>(g_client.connection->GetManager()) : nullptr;
}

cUserNetManager* MakeServerManager(cNetConnection* connection, int) {
    return new cServerNetManager(connection);
}

// A read-only callback keeps its value, so it survives both a new start and a level change.
void ClearUnlessReadOnly(cPyGvar& callback) {
    if (!callback.IsReadOnly())
        callback.SetValue("");
}

void ClearClientCallbacks() {
    ClearUnlessReadOnly(ClientAddRes);
    ClearUnlessReadOnly(ClientDelRes);
    ClearUnlessReadOnly(ClientCreate);
    ClearUnlessReadOnly(ClientSetPlayer);
    ClearUnlessReadOnly(OnUsrString);
    ClearUnlessReadOnly(OnChatString);
}

cEntity* FindEntity(const char* name) {
    cWorld* w = GetWorld();
    return w ? w->FindEntity(name) : nullptr;
}

// A null resource is left out rather than passed as empty text: ClientSetPlayer gets one argument,
// ClientCreate and ClientAfterCreate two.
void CallWithName(cPyGvar& callback, const char* name, const char* resource) {
    cPy_Function& f = callback.GetFunction();
    f.PushString(name);
    if (resource)
        f.PushString(resource);
    f.Call(false);
}

// ReadSnapshot gets this as its callback for a record whose entity has to be made. Numbers up to
// NET_LAST_BOT are made directly as walking characters; others are left to the script, which must
// create the entity under exactly the given name, because the lookup after the call is the only
// way it is found.
cEntity* MakeMissing(const char* name, int resource, int record, int ownRecord) {
    g_client.scriptCreated = nullptr;
    cEntity* e = nullptr;
    if (NetEntityNumber(name) <= NET_LAST_BOT) {
        if (cWorld* w = GetWorld())
            e = w->CreateEntity(name, 0, 0, 0, EntityType::WalkChar);
        // Only the client's own record names the local player. The manager learns the name before
        // the script is called, and from then on SendUpdate can write that player's data.
        if (e && record == ownRecord) {
            if (cServerNetManager* m = Manager())
                m->SetOwnEntityName(name);
            CallWithName(ClientSetPlayer, name, nullptr);
        }
    } else {
        const char* resourceName = NetResourceName(resource);
        if (resourceName && *resourceName) {
            CallWithName(ClientCreate, name, resourceName);
            e = FindEntity(name);
            g_client.scriptCreated = e;
        }
    }
    // This covers a missing world, an unknown or empty resource name and a script that made
    // nothing. The full update gives the record another chance.
    if (!e && g_client.connection) {
        DebugPrintf("WARNING : network entity '%s' could not be made: full update asked\n", name);
        g_client.connection->RequestFullUpdate();
    }
    return e;
}

void AfterRead(cEntity* e, int resource, bool) {
    // Only the entity the script has just made passes. The mark is cleared before the call, so
    // ClientAfterCreate runs once, after the record has been read into the entity.
    if (!e || e != g_client.scriptCreated)
        return;
    g_client.scriptCreated = nullptr;
    CallWithName(ClientAfterCreate, e->GetName(), NetResourceName(resource));
}

void SetServerType(const char* text) {
    cGvar* type = FindGvar("ServerType");
    // The type test must come before the cast below, since the variable is looked up by name
    // alone.
    if (!type || type->GetType() != GVAR_TYPE_STRING)
        return;
    // The flag is lifted just for this write and then put back as it was, so a read-only variable
    // ends up read-only again.
    const bool readOnly = type->IsReadOnly();
    type->SetFlag(GV_READONLY, false);
    static_cast<cSGvar*>(type)->SetValue(text);
    type->SetFlag(GV_READONLY, readOnly);
}

// A level the server names is a name inside the game's data: never a path
// of its own choosing on this machine.
bool IsDataName(const char* name) {
    if (!name[0] || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':'))
        return false;
    const std::string text(name);
    // Only a ".." that fills a whole path part is refused: "Levels/../x" fails, while "a..b" and
    // "..." pass. Both slash kinds count as separators.
    for (size_t at = 0; (at = text.find("..", at)) != std::string::npos; ++at) {
        const bool startsPart = at == 0 || text[at - 1] == '/' || text[at - 1] == '\\';
        const bool endsPart = at + 2 == text.size() || text[at + 2] == '/' || text[at + 2] == '\\';
        if (startsPart && endsPart)
            return false;
    }
    return true;
}

uint32_t RealMsSince(std::chrono::steady_clock::time_point start) {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// On a server, index -1 reaches everyone and any other index one connection; the result is false
// if that connection does not exist or does not take the message. On a client the index is ignored
// and the text goes to the server. Each path that begins a message also releases the scratch
// buffer.
bool SendText(int kind, int index, const char* text) {
    const char* t = text ? text : "";
    if (IsServerActive()) {
        NetBuildServerText(NetBeginMessage(), kind, t);
        bool queued = false;
        if (index == -1) {
            ServerBroadcast(NetMessageData(), NetMessageLength());
            queued = true;
        } else if (cNetConnection* c = GetServerConnection(index)) {
            queued = c->QueueReliable(NetMessageData(), NetMessageLength());
        }
        NetScratchDone(NET_MESSAGE_BUFFER);
        return queued;
    }
    if (IsClientActive() && g_client.connection) {
        NetBuildClientText(NetBeginMessage(), kind, t);
        g_client.connection->QueueReliable(NetMessageData(), NetMessageLength());
        NetScratchDone(NET_MESSAGE_BUFFER);
        return true;
    }
    return false;
}

} // namespace

// ---- manager -------------------------------------------------------------

cServerNetManager::cServerNetManager(cNetConnection* connection) : cUserNetManager(connection, -1) {
    // The name stays empty until MakeMissing creates the local player. The join is queued as soon
    // as the manager exists, so a new connection needs no separate join call.
    m_ownEntity[0] = 0;
    SendJoin(NET_CL_JOIN);
}

void cServerNetManager::SetOwnEntityName(const char* name) {
    std::snprintf(m_ownEntity, sizeof m_ownEntity, "%s", name ? name : "");
}

// The order of these writes is the message layout. A rejoin after a level change differs only in
// its first byte and carries the password again.
void cServerNetManager::SendJoin(int kind) {
    cFileMem& f = NetBeginMessage();
    NetWriteByte(f, uint8_t(kind));
    NetWriteWord(f, NET_DESCRIPTION_MAGIC);
    NetWriteWord(f, NET_PROTOCOL_VERSION);
    NetWriteShortText(f, ClientPassword.GetValue());
    if (m_connection)
        m_connection->QueueReliable(NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
}

void cServerNetManager::SendUpdate(uint32_t now) {
    cFileMem& f = NetBeginMessage();
    // The player may be gone, for instance while a level is replaced, so the name alone is not
    // enough. The packet is sent either way, just without player data.
    if (m_ownEntity[0] && FindEntity(m_ownEntity))
        WriteClientData(f, m_ownEntity);
    const int length = std::min(NetMessageLength(), int(CLIENT_DATA_AREA));
    if (m_connection)
        m_connection->SendPacket(now, 0, NetMessageData(), length);
    NetScratchDone(NET_MESSAGE_BUFFER);
}

void cServerNetManager::OnReceive(const unsigned char* unreliable, int unreliableLength, const unsigned char* reliable,
                                  int reliableLength) {
    // A snapshot sent with the level message is of that level, not this one.
    const bool levelMessage =
        reliableLength > 0 && (reliable[0] == NET_SV_LEVEL || reliable[0] == NET_SV_CHANGE_LEVEL);
    // This must be set before the snapshot test below, because both parts can arrive in the same
    // call.
    if (levelMessage)
        g_client.levelAwaited = true;
    if (unreliableLength > 4 && NetworkMode() && !g_client.levelAwaited) {
        int own = -1;
        ReadSnapshot(unreliable, unreliableLength, &own, MakeMissing, AfterRead);
        // Clearing the mark keeps a pointer to a script-made entity from outliving this snapshot
        // and matching a later entity at the same address.
        g_client.scriptCreated = nullptr;
    }
    if (reliableLength <= 0)
        return;
    sNetServerMessage m;
    if (!NetReadServerMessage(reliable, reliableLength, &m))
        return;
    switch (m.kind) {
    case NET_SV_LEVEL:
        if (!IsDataName(m.level)) {
            DebugPrintf("WARNING : the server's level '%s' is no data name: not loaded\n", m.level);
            break;
        }
        // This only requests the load. Snapshots stay blocked until RequestServerFullUpdate is
        // called at its end.
        NetRequestLevelLoad(m.level);
        SetServerType(m.serverType);
        break;
    case NET_SV_RESOURCES:
    case NET_SV_DESCRIPTORS: {
        // A file of its own: ClientSetConfig and the resource callbacks may
        // build messages in the module's shared one.
        cFileMem f(nullptr, 0, 0);
        // The file is laid over the received bytes, which is why the const is cast away; it is
        // opened for reading only.
        f.Init(const_cast<unsigned char*>(reliable), reliableLength, 0, reliableLength);
        f.Open("", FILE_MODE_READ);
        uint8_t kind = 0;
        // Reading the kind byte moves the file on to the payload that both readers expect.
        NetReadByte(f, &kind);
        if (m.kind == NET_SV_RESOURCES)
            ReadResourceChunk(f);
        else
            ReadUsrDescriptor(f);
        break;
    }
    case NET_SV_CHAT:
    case NET_SV_USER_STRING: {
        cPy_Function& f = (m.kind == NET_SV_CHAT ? OnChatString : OnUsrString).GetFunction();
        f.PushInt(-1);
        f.PushString(m.text);
        f.Call(false);
        break;
    }
    case NET_SV_REMOVE_PLAYER: {
        char name[NET_NAME_SIZE];
        // Player entities are found by a name built from the client index: index 3 is "net3". The
        // type test below keeps an entity of another type with that name from being deleted.
        std::snprintf(name, sizeof name, "net%d", m.clientIndex);
        cEntity* e = FindEntity(name);
        if (e && e->IsTypeHash(EntityType::WalkChar))
            e->Delete();
        break;
    }
    case NET_SV_CHANGE_LEVEL:
        // The link stays open across a level change: the client joins again over it and drops the
        // old level's callbacks and names. Snapshots are already blocked by the flag set above.
        SendJoin(NET_CL_REJOIN);
        ClearClientCallbacks();
        NetResetNames();
        break;
    default:
        break;
    }
}

// ---- module --------------------------------------------------------------

namespace {
bool OpenClient(const char* host, int port);
}

bool StartClient(const char* host, int port) {
    if (OpenClient(host, port))
        return true;
    // Every refusal in OpenClient counts as a failed start, including a bad port or a client that
    // is already running.
    ++NetModeState().startFailures;
    DebugPrintf("ERROR : Net: cannot join '%s' on port %d\n", host ? host : "", port ? port : NET_DEFAULT_PORT);
    return false;
}

namespace {

bool OpenClient(const char* host, int port) {
    sNetModeState& s = NetModeState();
    // These refusals come before anything is stored, so a failed second start leaves the running
    // session's address and port alone.
    if (IsClientActive()) {
        DebugPrintf("Client already connected at '%s':%i\n", s.clientAddress, s.clientPort);
        return false;
    }
    if (IsServerActive()) {
        DebugPrintf("Impossible to init client mode, Server running !\n");
        return false;
    }
    if (NetTransportMode() != NET_MODE_NONE) {
        DebugPrintf("WARNING : client not started: the network is in use (mode %d)\n", NetTransportMode());
        return false;
    }
    if (!host || !*host || port < 0 || port > 65535)
        return false;
    NetSetModeText(s.clientAddress, host);
    s.clientPort = port ? port : NET_DEFAULT_PORT;
    if (!NetClientOpen(host, s.clientPort)) {
        DebugPrintf("WARNING : cannot reach server '%s':%d\n", host, s.clientPort);
        // A failed open is still closed, and the address and port stored above are taken back, so
        // no trace of the attempt remains in the mode state.
        NetClientClose();
        NetSetModeText(s.clientAddress, "");
        s.clientPort = 0;
        return false;
    }
    // The clamp also keeps the division below from dividing by zero. A rate of 20 gives 50 ms
    // between sends, 3 gives 333 ms and 0 becomes 1, so 1000 ms.
    const int pps = std::clamp(ClientPPS.GetValue(), 1, 20);
    if (pps != ClientPPS.GetValue())
        ClientPPS.SetValue(pps);
    NetSetSendInterval(uint32_t(1000 / pps));
    // The factory has to be in place before the connection is constructed, so that any manager
    // made for it is the type Manager() casts to.
    SetNetManagerFactory(MakeServerManager);
    g_client.unreliable.assign(NET_RECEIVE_BUFFER, 0);
    g_client.reliable.assign(NET_RECEIVE_BUFFER, 0);
    g_client.levelAwaited = true;
    g_client.connection = new cNetConnection(-1);
    ClearClientCallbacks();
    NetResetNames();
    DeleteSaveVars("", true);
    SetClientConnectionStatus("connecting");
    MasterOpen(MasterServerAddress.GetValue(), MasterServerPort.GetValue());
    return true;
}

} // namespace

bool StopClient() {
    if (!IsClientActive())
        return false;
    NetFreeNames();
    if (cNetConnection* c = g_client.connection) {
        c->Disconnect();
        const uint32_t startNow = NetNowMs();
        const auto start = std::chrono::steady_clock::now();
        // Disconnect needs further servicing, so the link is kept alive until it reports its end
        // or the drain limit passes. The time handed over is the starting value plus real elapsed
        // time, for example 10000 + 40, so the wait moves on even if NetNowMs stands still during
        // it.
        while (c->KeepAlive(startNow + RealMsSince(start), 0)) {
            if (RealMsSince(start) > NetGetDrainLimit()) {
                DebugPrintf("WARNING : server link still open after %d ms: dropped\n", int(NetGetDrainLimit()));
                break;
            }
            // With data waiting, the socket wait may return without a pause, so a short sleep
            // keeps the loop from spinning.
            if (NetSockWaitReadable(NetCurrentTransport().socket, 5) > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The connection goes before NetClientClose, because the drain above still uses the transport.
    delete g_client.connection;
    g_client.connection = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<unsigned char>().swap(g_client.unreliable);
    std::vector<unsigned char>().swap(g_client.reliable);
    SetNetManagerFactory(nullptr);
    sNetModeState& s = NetModeState();
    NetSetModeText(s.clientAddress, "");
    s.clientPort = 0;
    NetClientClose();
    return true;
}

bool StopClientAndLoadLevel(const char* level) {
    // Without a running client no level is requested, so the call cannot replace the level of a
    // local game.
    if (!StopClient())
        return false;
    if (level && *level)
        NetRequestLevelLoad(level);
    return true;
}

bool ClientUpdate() {
    cNetConnection* c = g_client.connection;
    if (!IsClientActive() || !c)
        return false;
    const uint32_t now = NetNowMs();
    int slot = -1;
    int ulen = NET_RECEIVE_BUFFER, rlen = NET_RECEIVE_BUFFER;
    const bool got = c->Receive(now, &slot, g_client.unreliable.data(), &ulen, g_client.reliable.data(), &rlen);
    // A status of "server_is_full" is kept: the whole switch is skipped, the closed case included,
    // so the reason for the refusal stays readable.
    if (std::strcmp(ClientConnectionStatus(), "server_is_full") != 0) {
        switch (c->GetState()) {
        case NET_CONNECTED:
            SetClientConnectionStatus("connected");
            break;
        case NET_NOT_RESPONDING:
            SetClientConnectionStatus("server_is_not_responding");
            break;
        case NET_CLOSED:
            // StopClient deletes the connection that c points to, so the function must return here
            // and not reach the send below.
            if (StopClient())
                NetRequestLevelLoad(kFallBackLevel);
            return false;
        default:
            break;
        }
    }
    // Receiving comes first, so an update sent in this pass already reflects the snapshot just
    // read. The interval set in OpenClient decides when a send is due.
    if (c->TimeUntilNextSend(now) == 0 && c->GetManager())
        c->GetManager()->SendUpdate(now);
    return got;
}

// The application calls this as each level load ends.
void RequestServerFullUpdate() {
    if (IsClientActive() && g_client.connection) {
        // Snapshots that arrived during the load were skipped, so lifting the block goes together
        // with asking for the complete state.
        g_client.levelAwaited = false;
        g_client.connection->RequestFullUpdate();
    }
}

bool SendUsrString(int index, const char* text) {
    return SendText(NET_CL_USER_STRING, index, text);
}

bool SendChatString(int index, const char* text) {
    return SendText(NET_CL_CHAT, index, text);
}

bool SendCtrlString(const char* line) {
    const char* password = ClientRemotePassword.GetValue();
    // An empty remote password turns remote control off on this side: nothing is built or sent. A
    // null line, by contrast, is sent as empty text.
    if (!IsClientActive() || !g_client.connection || !*password)
        return false;
    NetBuildRemoteCommand(NetBeginMessage(), password, line ? line : "");
    g_client.connection->QueueReliable(NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    return true;
}

// The caller does not own the result, and it is invalid once StopClient has run.
cNetConnection* GetClientConnection() {
    return g_client.connection;
}

int GetClientConnectionState() {
    return IsClientActive() && g_client.connection ? g_client.connection->GetState() : -1;
}

// Null, not empty text, means the local player has not been made yet or there is no client.
const char* GetClientOwnEntityName() {
    cServerNetManager* m = Manager();
    return m && m->GetOwnEntityName()[0] ? m->GetOwnEntityName() : nullptr;
}
