// Fuzzes what a peer's datagram reaches below the world: the packet layer
// (ProcessPacket on a client-side and a server-side connection), the
// message readers of both directions and the resource-chunk reader. Any
// bytes must end without a crash, a hang or a read past the datagram, and
// the resource table must keep every name under 32 characters.
//
// Input: one byte selects the reader (0 packet, 1 client message, 2 server
// message, 3 resource chunk), the rest is the datagram or message. With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by our writers.
#include "FileSys/AbstractFile/FileMem.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetData.h"
#include "Net/NetHooks.h"
#include "Net/NetMessages.h"
#include "Net/msgman.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

int Flags() {
    return NET_FLAG_GAME;
}

void Run(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const unsigned char* body = data + 1;
    const int n = int(size - 1);
    switch (data[0] % 4) {
    case 0: {
        cNetConnection c(0);
        c.QueueReliable("\x04hi", 3);
        unsigned char u[256], r[256];
        int ul = sizeof u, rl = sizeof r;
        c.ProcessPacket(1000, body, n, u, &ul, r, &rl);
        if (ul < 0 || ul > int(sizeof u) || rl < 0 || rl > int(sizeof r))
            std::abort();
        break;
    }
    case 1: {
        sNetClientMessage m;
        NetReadClientMessage(body, n, &m);
        if (std::strlen(m.text) > 127 || std::strlen(m.password) > 127 || std::strlen(m.descriptor.weaponBay) > 127)
            std::abort();
        break;
    }
    case 2: {
        sNetServerMessage m;
        NetReadServerMessage(body, n, &m);
        if (std::strlen(m.level) > 127 || std::strlen(m.text) > 127)
            std::abort();
        break;
    }
    default:
        NetResetNames();
        ReadResourceChunk(NetOpenReceived(body, n));
        for (int i = 0; i < NET_RESOURCES; ++i)
            if (std::strlen(NetResourceName(i)) >= NET_RESOURCE_NAME)
                std::abort();
        break;
    }
}

void Seed(const char* folder, const char* name, uint8_t kind, const unsigned char* bytes, int length) {
    const std::string path = std::string(folder) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputc(kind, f);
        std::fwrite(bytes, 1, size_t(length), f);
        std::fclose(f);
    }
}

void SeedMessage(const char* folder, const char* name, uint8_t kind) {
    Seed(folder, name, kind, NetMessageData(), NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
}

void WriteSeeds(const char* folder) {
    const unsigned char packet[] = {0x7F, 4, 0, 0x00, 3, 'h', 'i', 'u', 'n', 'r'};
    Seed(folder, "packet", 0, packet, sizeof packet);
    NetBuildJoin(NetBeginMessage(), "pumice");
    SeedMessage(folder, "join", 1);
    sNetClientDescriptor d;
    std::snprintf(d.usrName, sizeof d.usrName, "Kestrel");
    d.maxLife = 100;
    NetBuildJoinWithDescriptor(NetBeginMessage(), NET_CL_REJOIN, "pumice", d);
    SeedMessage(folder, "rejoin", 1);
    NetBuildRemoteCommand(NetBeginMessage(), "key", "quit");
    SeedMessage(folder, "remote", 1);
    NetBuildLevel(NetBeginMessage(), "Levels/Crypt", "DeathMatch");
    SeedMessage(folder, "level", 2);
    NetBuildServerText(NetBeginMessage(), NET_SV_CHAT, "hello");
    SeedMessage(folder, "chat", 2);
    NetResetNames();
    AddResource("Sword");
    AddResource("Shield");
    WriteResourceChunk(NetBeginMessage(), 0, 3);
    SeedMessage(folder, "chunk", 3);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    NetAppHooks().netFlags = Flags;
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    Run(data, size);
    return 0;
}
