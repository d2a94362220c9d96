// The processor time of one broadcast: a 64 KiB message, plain and packed,
// sent with sendGlobalMessage to 1, 100 and 500 peers that read what comes,
// against the system's send of the same bytes to each peer's socket. The
// times are the calling thread's own, medians of a few rounds; the peers
// drain their sockets between rounds, so each send finds room.

#include "BenchSupport.h"
#include "NetBench.h"

#include <cstdio>

using namespace vt;
using namespace netbench;

namespace {

constexpr int ROUNDS = 5;
constexpr size_t BODY = 64 * 1024;

/// Text-like bytes, so packing has something to do.
Ref<MessageOut> broadcastMessage(uint8_t packed)
{
    auto m = MessageOut::Create(ACTION_PONG, packed);
    auto body = make<ByteBuffer>(BODY);
    uint32_t x = 12345;
    for (size_t i = 0; i < BODY; ++i) {
        x = x * 1103515245u + 12345u;
        body->data()[i] = uint8_t('a' + (x >> 16) % 16);
    }
    m->WriteData(body);
    return m;
}

/// Reads on each peer until it has `expected` bytes, the server sending
/// meanwhile what it kept for the peers.
void drain(GameServer& server, const std::vector<int>& peers, size_t expected)
{
    static uint8_t sink[256 * 1024];
    std::vector<size_t> got(peers.size(), 0);
    auto start = SteadyClock::now();
    for (bool done = false; !done && secondsSince(start) < 10;) {
        done = true;
        for (auto& c : server.getConnectedClients())
            c->flushOutgoing();
        for (size_t i = 0; i < peers.size(); ++i) {
            while (got[i] < expected) {
                ssize_t r = ::recv(peers[i], sink, sizeof sink, MSG_DONTWAIT);
                if (r <= 0)
                    break;
                got[i] += size_t(r);
            }
            done = done && got[i] >= expected;
        }
    }
}

int64_t medianOf(std::vector<int64_t> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(int peerCount)
{
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    const std::vector<int> peers = connectAccepted(*server, port, peerCount);
    for (uint8_t packed : {uint8_t(0), uint8_t(1)}) {
        Ref<MessageOut> message = broadcastMessage(packed);
        std::vector<int64_t> layer, system;
        size_t frameSize = 0;
        for (int round = 0; round < ROUNDS; ++round) {
            int64_t t = threadMicros();
            server->sendGlobalMessage(message);
            layer.push_back(threadMicros() - t);
            Ref<ByteBuffer> bytes = message->toBuffer();
            frameSize = bytes->size();
            drain(*server, peers, frameSize);
            t = threadMicros();
            for (auto& c : server->getConnectedClients())
                c->_socketConnection->sendSome(bytes->data(), bytes->size());
            system.push_back(threadMicros() - t);
            drain(*server, peers, frameSize);
        }
        const int64_t l = medianOf(layer), s = medianOf(system);
        std::printf(
            "broadcast of %zu KiB %s (a frame of %zu bytes) to %d peers: %lld us, %.1f us a "
            "peer; the system's send of it %lld us, %.1f us a peer\n",
            BODY / 1024, packed ? "packed" : "plain", frameSize, peerCount, (long long)l,
            double(l) / peerCount, (long long)s, double(s) / peerCount);
    }
    for (int fd : peers)
        ::close(fd);
    server->stopListening();
}

} // namespace

namespace netbench {

int broadcastCost()
{
    allowDescriptors(2048);
    for (int peers : {1, 100, 500})
        measure(peers);
    return 0;
}

} // namespace netbench
