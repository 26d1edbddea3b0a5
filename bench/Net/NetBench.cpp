// Packets through two connections on 127.0.0.1 (POSIX sockets): each round
// the client sends a packet with a reliable message in flight and 200
// unreliable bytes, the server takes it and answers in kind, the client
// takes the answer. Beside it, the same bytes each way through raw sendto
// and recvfrom. Target: the connections reach at least 0.6x the raw rate.
#include "RatioReporter.h"

#include "Net/msgman.h"
#include "Net/transport.h"
#include "platform/net/NetSocket.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

const uint32_t kLocal = 0x7F000001u;
unsigned char g_payload[200];
unsigned char g_message[64];

sNetTransport g_server, g_client;
cNetConnection* g_serverLink = nullptr;
cNetConnection* g_clientLink = nullptr;
uint32_t g_now = 1000;

// Waits for the datagram: the kernel hands it over at once on loopback, but
// not always before the next call.
void AwaitOn(NetSocket s) {
    NetSockWaitReadable(s, 1000);
}

void BM_ConnectionRoundTrip(benchmark::State& state) {
    unsigned char buffer[1024], u[512], r[512];
    for (auto _ : state) {
        ++g_now;
        // Keep one reliable message in flight each way.
        if (g_clientLink->PendingCount() == 0)
            g_clientLink->QueueReliable(g_message, sizeof g_message);
        if (g_serverLink->PendingCount() == 0)
            g_serverLink->QueueReliable(g_message, sizeof g_message);

        NetUseTransport(&g_client);
        g_clientLink->SendPacket(g_now, 0, g_payload, sizeof g_payload);

        NetUseTransport(&g_server);
        AwaitOn(g_server.socket);
        int size = sizeof buffer;
        const int slot = NetReceive(buffer, &size);
        int ul = sizeof u, rl = sizeof r;
        if (slot >= 0 && size >= NET_PACKET_HEADER)
            g_serverLink->ProcessPacket(g_now, buffer, size, u, &ul, r, &rl);
        g_serverLink->SendPacket(g_now, 0, g_payload, sizeof g_payload);

        NetUseTransport(&g_client);
        AwaitOn(g_client.socket);
        ul = sizeof u;
        rl = sizeof r;
        int from = 0;
        g_clientLink->Receive(g_now, &from, u, &ul, r, &rl);
        benchmark::DoNotOptimize(ul);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_ConnectionRoundTrip);

void BM_RawRoundTrip(benchmark::State& state) {
    NetSocket a = NetSockOpen(), b = NetSockOpen();
    NetSockBind(a, 0);
    NetSockBind(b, 0);
    const sNetSockAddr toA = NetSockAddrFromHost(kLocal, NetSockLocalPort(a));
    const sNetSockAddr toB = NetSockAddrFromHost(kLocal, NetSockLocalPort(b));
    // The same bytes as a packet: header, message with its sequence byte, payload.
    unsigned char packet[3 + 1 + sizeof g_message + sizeof g_payload] = {};
    unsigned char buffer[1024];
    for (auto _ : state) {
        NetSockSendTo(a, packet, sizeof packet, toB);
        AwaitOn(b);
        sNetSockAddr from;
        benchmark::DoNotOptimize(NetSockRecvFrom(b, buffer, sizeof buffer, &from));
        NetSockSendTo(b, packet, sizeof packet, toA);
        AwaitOn(a);
        benchmark::DoNotOptimize(NetSockRecvFrom(a, buffer, sizeof buffer, &from));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    NetSockClose(a);
    NetSockClose(b);
}
BENCHMARK(BM_RawRoundTrip);

} // namespace

int main(int argc, char** argv) {
    for (size_t i = 0; i < sizeof g_payload; ++i)
        g_payload[i] = uint8_t(i * 7);
    g_message[0] = 4; // a user string
    NetUseTransport(&g_server);
    if (!NetServerOpen(1, 0)) {
        std::printf("no server socket on 127.0.0.1\n");
        return 1;
    }
    const int port = NetLocalPort();
    NetUseTransport(&g_client);
    if (!NetClientOpen("127.0.0.1", port)) {
        std::printf("no client socket toward 127.0.0.1:%d\n", port);
        return 1;
    }
    g_serverLink = new cNetConnection(0);
    g_clientLink = new cNetConnection(-1);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double links = reporter.Fastest("BM_ConnectionRoundTrip");
    const double raw = reporter.Fastest("BM_RawRoundTrip");
    if (links > 0 && raw > 0) {
        const double r = raw / links; // rates: packets per second are 2 / time
        std::printf("connections: %.0f packets/s, raw sockets: %.0f packets/s, %.2fx the raw rate (target >= 0.6) %s\n",
                    2.0 / links, 2.0 / raw, r, r >= 0.6 ? "ok" : "MISSED");
    }
    delete g_clientLink;
    delete g_serverLink;
    NetUseTransport(&g_client);
    NetClientClose();
    NetUseTransport(&g_server);
    NetServerClose();
    NetUseTransport(nullptr);
    return 0;
}
