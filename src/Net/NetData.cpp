/*
 * Holds the process-wide tables of a network game: resource names, the counters behind free entity
 * and bot names, and the ping codes of the clients. NetResetNames puts them in their starting
 * state and NetFreeNames releases the resource names. On a server, AddResource sends each new name
 * to the connected clients and SendResourceTable gives a new client the whole table; both go
 * through QueueChunk and WriteResourceChunk. ReadResourceChunk is the other end, which updates the
 * table and tells the scripts of each change.
 */
#include "Net/NetData.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetBrowser.h"
#include "Net/NetHooks.h"
#include "Net/NetMessages.h"
#include "Net/NetModes.h"
#include "Net/NetVars.h"
#include "Net/msgman.h"
#include "Net/transport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

cPyGvar ClientAddRes("ClientAddRes", "", 0, "ClientAddRes(Num,Descriptor)");
cPyGvar ClientDelRes("ClientDelRes", "", 0, "ClientDelRes(Num,Descriptor)");
cPyGvar ClientSetConfig("ClientSetConfig", "", 0,
                        "ClientSetConfig(entityname,ModelName,MaxLife,UsrName,PilotName,Motor0,Motor1,Motor2,"
                        "Motor3,WeaponBay,tgtype) player ship modifed");

namespace {

// Each entry is a malloc copy owned by the table; null marks an empty slot.
char* g_resources[NET_RESOURCES];
int g_nextEntity = NET_FIRST_OBJECT;
int g_nextBot = NET_FIRST_BOT;
uint8_t g_pingCodes[256];

void FreeResources() {
    for (char*& r : g_resources) {
        std::free(r);
        r = nullptr;
    }
}

char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    char* c = static_cast<char*>(std::malloc(n + 1));
    if (c)
        std::memcpy(c, text, n + 1);
    return c;
}

// Does nothing when no variable of that name is registered.
void SetServerTypeReadOnly(bool on) {
    if (cGvar* type = FindGvar("ServerType"))
        type->SetFlag(GV_READONLY, on);
}

// The counter stays past the name just given, so a freed name comes round again only after the
// rest of the range. The wrap happens on the next call: after net512 the bot counter is 513 and
// goes back to 256. One call tries each number once, 257 for bots, and a null test accepts the
// first.
bool NextName(char* out, int* counter, int first, int last, bool (*taken)(const char*)) {
    for (int tries = 0; tries <= last - first; ++tries) {
        if (*counter > last)
            *counter = first;
        std::snprintf(out, NET_NAME_SIZE, "net%d", *counter);
        ++*counter;
        if (!taken || !taken(out))
            return true;
    }
    DebugPrintf("WARNING : every network name net%d..net%d is taken\n", first, last);
    out[0] = 0;
    return false;
}

int MaxResourcesSend() {
    const int n = NetMaxResourcesSend.GetValue();
    return n < 1 ? 1 : n;
}

// The message is built in a shared scratch buffer, so it has to be queued before NetScratchDone
// gives the buffer back.
void QueueChunk(cNetConnection* connection, int first, int count) {
    cFileMem& f = NetBeginMessage();
    NetWriteByte(f, NET_SV_RESOURCES);
    WriteResourceChunk(f, first, count);
    connection->QueueReliable(NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
}

} // namespace

void NetResetNames() {
    FreeResources();
    g_nextEntity = NET_FIRST_OBJECT;
    g_nextBot = NET_FIRST_BOT;
    std::memset(g_pingCodes, 0, sizeof g_pingCodes);
    // ServerType stays locked while a server or client is active; NetFreeNames unlocks it.
    SetServerTypeReadOnly(IsServerActive() || IsClientActive());
    NetSetMasterCommand(CallMasterCommandFunc);
}

void NetFreeNames() {
    FreeResources();
    SetServerTypeReadOnly(false);
}

const char* NetResourceName(int index) {
    if (NetFlags() == 0)
        return "Offline";
    const char* entry = index >= 0 && index < NET_RESOURCES ? g_resources[index] : nullptr;
    return entry ? entry : "";
}

int AddResource(const char* name) {
    if (NetFlags() == 0)
        return 0;
    const char* text = name ? name : "";
    // The limit counts the terminator, so a name that passes also fits the fixed buffers of
    // ReadResourceChunk.
    if (std::strlen(text) >= NET_RESOURCE_NAME) {
        DebugPrintf("ERROR: '%s',\n           is too long to be used as resource name\n", text);
        return -1;
    }
    int index = 0;
    // The first empty slot ends the search and takes the new name. As long as only AddResource
    // fills the table it has no gaps, so no duplicate can lie beyond that slot.
    for (; index < NET_RESOURCES && g_resources[index]; ++index)
        if (!strcasecmp(g_resources[index], text))
            return index;
    if (index == NET_RESOURCES) {
        DebugPrintf("WARNING resource (%d)'%s' cannot be created.\n", index, text);
        return -1;
    }
    g_resources[index] = CopyText(text);
    if (!g_resources[index])
        return -1;
    // Only a server passes the name on; elsewhere the entry stays local.
    if (NetFlags() & NET_FLAG_SERVER) {
        for (int slot = 0; slot < NetMaxClients(); ++slot)
            if (cNetConnection* c = NetSlotConnection(slot))
                QueueChunk(c, index, 1);
        DebugPrintf("Send resource (%d)'%s' to all.\n", index, text);
    }
    return index;
}

bool IsNetEntity(const char* name) {
    // Looks at prefix and length, not at digits; the number is tested by IsNetPlayerName.
    return name && std::strlen(name) > 3 && !std::strncmp(name, "net", 3) && NetworkMode();
}

int NetNameNumber(const char* name) {
    return NetEntityNumber(name);
}

bool IsNetPlayerName(const char* name) {
    const int n = NetEntityNumber(name);
    return n >= 0 && n < 256;
}

bool NextNetEntityNameWith(char* out, bool (*taken)(const char*)) {
    return NextName(out, &g_nextEntity, NET_FIRST_OBJECT, NET_LAST_OBJECT, taken);
}

bool NextNetBotNameWith(char* out, bool (*taken)(const char*)) {
    return NextName(out, &g_nextBot, NET_FIRST_BOT, NET_LAST_BOT, taken);
}

uint8_t* NetClientPingCodes() {
    return g_pingCodes;
}

int GetNetPing(const char* name) {
    const int n = NetEntityNumber(name);
    // A server asks the live connection. A client has only the codes received from the server, one
    // per player index, so a bot such as net300 gives 0 there.
    if (NetFlags() & NET_FLAG_SERVER) {
        const cNetConnection* c = NetSlotConnection(n);
        return c ? int(c->GetPing()) : 0;
    }
    return n >= 0 && n < 256 ? int(NetPingFromCode(g_pingCodes[n])) : 0;
}

void SendResourceTable(cNetConnection* connection) {
    if (!connection)
        return;
    const int most = MaxResourcesSend();
    int i = 0;
    while (i < NET_RESOURCES) {
        if (!g_resources[i]) {
            ++i;
            continue;
        }
        // A chunk covers consecutive slots, gaps included, until its span reaches the limit or it
        // has met more than 16 empty slots in all. Only a filled slot moves its end, so trailing
        // gaps are not sent: with slots 0, 1 and 5 filled and a limit of 50, one chunk goes out
        // with first 0 and count 6.
        const int first = i;
        int last = i, empties = 0;
        for (int j = i + 1; j < NET_RESOURCES && last - first < most; ++j) {
            if (g_resources[j])
                last = j;
            else if (++empties > 16)
                break;
        }
        QueueChunk(connection, first, last - first + 1);
        i = last + 1;
    }
}

bool WriteResourceChunk(cAbstractFile& file, int first, int count) {
    // Checked before the first write, so a refused range leaves the file untouched. The count has
    // to fit its single byte.
    if (first < 0 || count < 0 || count > 255 || first + count > NET_RESOURCES)
        return false;
    bool ok = NetWriteWord(file, uint16_t(first)) && NetWriteByte(file, uint8_t(count));
    for (int i = first; ok && i < first + count; ++i)
        ok = NetWriteLongText(file, g_resources[i] ? g_resources[i] : "");
    return ok;
}

bool ReadResourceChunk(cAbstractFile& file) {
    uint16_t first = 0;
    uint8_t count = 0;
    // The sum may reach 256 but not pass it: first 250 with count 6 ends at slot 255, count 7 is
    // refused.
    if (!NetReadWord(file, &first) || !NetReadByte(file, &count) || int(first) + count > NET_RESOURCES) {
        NetLogDamaged("resource chunk", file.GetSize());
        return false;
    }
    // Read whole before anything changes, so a damaged chunk changes nothing.
    char names[256][NET_RESOURCE_NAME];
    for (int i = 0; i < count; ++i) {
        const int r = NetReadLongText(file, names[i], NET_RESOURCE_NAME);
        if (r < 0) {
            NetLogDamaged("resource chunk", file.GetSize());
            return false;
        }
        if (r == 0)
            DebugPrintf("WARNING : resource name %d of 32 characters or more refused\n", first + i);
    }
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        // The delete callback runs while the old entry is still in place, because it is given that
        // text; freeing comes after. An entry sent again under the same name also goes through
        // delete and add.
        if (g_resources[index]) {
            cPy_Function& del = ClientDelRes.GetFunction();
            del.PushInt(index);
            del.PushString(g_resources[index]);
            del.Call(false);
            std::free(g_resources[index]);
            g_resources[index] = nullptr;
        }
        // An empty name leaves the slot empty. Otherwise the table is filled before the add
        // callback, so a script that looks the index up finds the new name.
        if (names[i][0]) {
            g_resources[index] = CopyText(names[i]);
            cPy_Function& add = ClientAddRes.GetFunction();
            add.PushInt(index);
            add.PushString(names[i]);
            add.Call(false);
        }
    }
    return true;
}
