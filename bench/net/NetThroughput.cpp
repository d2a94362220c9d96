// The messaging layer on loopback:
//  - throughput: one server, 50 clients, 2,000 small messages each; the
//    server runs on a thread of its own and echoes every frame, the
//    clients run on the main thread, each with one message in flight, and
//    every round trip is timed. The same echo loop written on plain
//    non-blocking sockets runs in the same process, the two taking turns,
//    and the ratio of the medians is printed;
//  - the connect storm: 1,000 and 5,000 clients connecting at once, each
//    sending one frame (ConnectStorm.cpp);
//  - a well-behaved client's round trips alone and beside a peer that sends
//    large frames and never reads (SlowReader.cpp);
//  - the processor time of one 64 KiB broadcast to many peers (Broadcast.cpp).

#include "BenchSupport.h"
#include "NetBench.h"
#include "bench/Arguments.h"
#include "net/Register.h"
#include "net/ServerConnection.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>

using namespace vt;
using namespace netbench;

namespace {

/// The whole run gives up after this, so it always ends.
constexpr auto DEADLINE = std::chrono::seconds(120);

int64_t percentile(const std::vector<int64_t>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    size_t i = size_t(p * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

struct Run
{
    double perSecond = 0;
    int64_t p50 = 0, p99 = 0, longest = 0;
    bool finished = false;
};

Run summarise(std::vector<int64_t>& rtts, double seconds, bool finished)
{
    std::sort(rtts.begin(), rtts.end());
    Run run;
    run.perSecond = double(rtts.size()) / seconds;
    run.p50 = percentile(rtts, 0.50);
    run.p99 = percentile(rtts, 0.99);
    run.longest = rtts.empty() ? 0 : rtts.back();
    run.finished = finished;
    return run;
}

/// The layer's echo loop: an EchoServer serving with process(0) on its own
/// thread, the clients ServerConnections dispatching in turn.
Run layerRun(int clients, int messages)
{
    auto server = make<EchoServer>();
    int port = listenOnFreePort(*server);
    std::vector<int64_t> rtts;
    rtts.reserve(size_t(clients) * size_t(messages));
    std::vector<Ref<ServerConnection>> conns;
    std::vector<Ref<PongHandler>> handlers;
    for (int i = 0; i < clients; ++i) {
        auto conn = make<ServerConnection>();
        if (!conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP))
            throw Exception("Client " + std::to_string(i) + " could not connect");
        while (server->countConnectedClients() <= i)
            server->handleIncomingClients(100);
        auto handler = make<PongHandler>(messages, &rtts);
        conn->registerHandler(handler);
        conns.push_back(conn);
        handlers.push_back(handler);
    }

    std::atomic<bool> stop{false};
    std::thread serving([&] {
        runGuarded([&] {
            while (!stop.load(std::memory_order_relaxed))
                server->process(0);
            return 0;
        });
    });

    auto start = SteadyClock::now();
    for (auto& h : handlers)
        h->sendPing();
    bool finished = false;
    while (!finished && SteadyClock::now() - start < DEADLINE) {
        finished = true;
        // As the plain loop: a client that is done is not read again.
        for (size_t i = 0; i < conns.size(); ++i) {
            if (!handlers[i]->done())
                conns[i]->dispatchMessages();
            finished = finished && handlers[i]->done();
        }
    }
    double seconds = secondsSince(start);
    stop = true;
    serving.join();
    for (auto& c : conns)
        c->disconnect();
    server->stopListening();
    return summarise(rtts, seconds, finished);
}

// The same loop on plain non-blocking sockets: the server tries an accept
// and one receive from each peer a pass, and answers each whole frame at
// once; each client receives once a turn and sends its next ping on a pong.

/// What one plain socket has received and not yet taken as frames.
struct PlainPeer
{
    int fd = -1;
    std::vector<uint8_t> in = std::vector<uint8_t>(64 * 1024);
    size_t held = 0;

    /// One receive; false once the peer has gone.
    bool receive()
    {
        ssize_t r = ::recv(fd, in.data() + held, in.size() - held, MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        held += r > 0 ? size_t(r) : 0;
        return true;
    }
    /// Hands each whole frame's body to take, then keeps what follows.
    template <class Take>
    void frames(Take take)
    {
        size_t at = 0;
        while (held - at >= 17) {
            int32_t body;
            std::memcpy(&body, in.data() + at + 5, 4);
            if (held - at < 17 + size_t(body))
                break;
            take(in.data() + at + 17, size_t(body));
            at += 17 + size_t(body);
        }
        std::memmove(in.data(), in.data() + at, held - at);
        held -= at;
    }
};

std::vector<uint8_t> plainFrame(int actionId, const uint8_t* body, size_t size)
{
    std::vector<uint8_t> frame(17 + size, 0);
    const int32_t fields[] = {actionId, 0, int32_t(size), int32_t(size), 0};
    std::memcpy(frame.data(), &fields[0], 4);
    std::memcpy(frame.data() + 5, &fields[2], 4);
    std::memcpy(frame.data() + 9, &fields[3], 4);
    std::memcpy(frame.data() + 17, body, size);
    return frame;
}

void plainServe(int listener, const std::atomic<bool>& stop)
{
    std::vector<PlainPeer> peers;
    std::vector<uint8_t> reply;
    while (!stop.load(std::memory_order_relaxed)) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            peers.push_back({});
            peers.back().fd = fd;
        }
        for (size_t i = 0; i < peers.size(); ++i) {
            PlainPeer& p = peers[i];
            if (!p.receive()) {
                ::close(p.fd);
                peers.erase(peers.begin() + ptrdiff_t(i--));
                continue;
            }
            p.frames([&](const uint8_t* body, size_t size) {
                reply = plainFrame(ACTION_PONG, body, size);
                writeSome(p.fd, reply.data(), reply.size());
            });
        }
    }
    for (auto& p : peers)
        ::close(p.fd);
}

Run plainRun(int clients, int messages)
{
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, SOMAXCONN);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    std::atomic<bool> stop{false};
    std::thread serving([&] { plainServe(listener, stop); });

    std::vector<PlainPeer> conns(static_cast<size_t>(clients));
    std::vector<int> left(size_t(clients), messages);
    std::vector<SteadyClock::time_point> sentAt(static_cast<size_t>(clients));
    std::vector<int64_t> rtts;
    rtts.reserve(size_t(clients) * size_t(messages));
    auto ping = [&](size_t i) {
        // The layer's ping: the messages left, then "ping".
        uint8_t body[9] = {0, 0, 0, 0, 'p', 'i', 'n', 'g', 0};
        std::memcpy(body, &left[i], 4);
        std::vector<uint8_t> frame = plainFrame(ACTION_PING, body, sizeof body);
        sentAt[i] = SteadyClock::now();
        writeSome(conns[i].fd, frame.data(), frame.size());
    };
    for (auto& c : conns) {
        c.fd = startConnect(port);
        pollfd p{c.fd, POLLOUT, 0};
        ::poll(&p, 1, 5000);
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    auto start = SteadyClock::now();
    for (size_t i = 0; i < conns.size(); ++i)
        ping(i);
    bool finished = false;
    while (!finished && SteadyClock::now() - start < DEADLINE) {
        finished = true;
        for (size_t i = 0; i < conns.size(); ++i) {
            if (left[i] > 0 && conns[i].receive())
                conns[i].frames([&](const uint8_t*, size_t) {
                    rtts.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                       SteadyClock::now() - sentAt[i])
                                       .count());
                    if (--left[i] > 0)
                        ping(i);
                });
            finished = finished && left[i] <= 0;
        }
    }
    double seconds = secondsSince(start);
    stop = true;
    serving.join();
    for (auto& c : conns)
        ::close(c.fd);
    ::close(listener);
    return summarise(rtts, seconds, finished);
}

void printRun(const char* name, int n, const Run& r)
{
    std::printf("  %s run %d: %.0f messages a second, round trip p50 %lld us, p99 %lld us, "
                "longest %lld us%s\n",
                name, n, r.perSecond, (long long)r.p50, (long long)r.p99, (long long)r.longest,
                r.finished ? "" : " (deadline reached before the end)");
}

template <class Field>
double median(std::vector<Run> runs, Field field)
{
    std::sort(runs.begin(), runs.end(),
              [&](const Run& a, const Run& b) { return field(a) < field(b); });
    return double(field(runs[runs.size() / 2]));
}

/// The layer and the plain loop in turns; the medians and their ratios.
int throughput(int clients, int messages, int runs)
{
    std::printf("throughput: %d clients, %d messages each, one in flight per client; the "
                "layer and plain non-blocking sockets in turns, %d runs each\n",
                clients, messages, runs);
    std::vector<Run> layer, plain;
    for (int i = 0; i < runs; ++i) {
        plain.push_back(plainRun(clients, messages));
        printRun("plain sockets", i + 1, plain.back());
        layer.push_back(layerRun(clients, messages));
        printRun("the layer    ", i + 1, layer.back());
    }
    auto rate = [](const Run& r) { return r.perSecond; };
    auto p50 = [](const Run& r) { return r.p50; };
    auto p99 = [](const Run& r) { return r.p99; };
    std::printf("throughput medians: the layer %.0f messages a second, plain sockets %.0f: "
                "%.2fx; round trip p50 %.0f us against %.0f us: %.2fx; p99 %.0f us against "
                "%.0f us: %.2fx\n",
                median(layer, rate), median(plain, rate), median(layer, rate) / median(plain, rate),
                median(layer, p50), median(plain, p50), median(layer, p50) / median(plain, p50),
                median(layer, p99), median(plain, p99), median(layer, p99) / median(plain, p99));
    bool finished = true;
    for (const auto& r : layer)
        finished = finished && r.finished;
    return finished ? 0 : 1;
}

constexpr const char* USAGE =
    "net_bench [--clients N] [--messages N] [--runs N] [throughput] [storm] [slow] [broadcast]";
constexpr const char* PARTS[] = {"throughput", "storm", "slow", "broadcast"};

} // namespace

int main(int argc, char** argv)
{
    const kxbench::Usage usage("net_bench", USAGE, "(no part named: all of them)");
    usage.answerHelp(argc, argv);
    long clients = 50, messages = 2000, runs = 5;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long* number = arg == "--clients"    ? &clients
                       : arg == "--messages" ? &messages
                       : arg == "--runs"     ? &runs
                                             : nullptr;
        if (number) {
            const unsigned long long most = arg == "--clients" ? 2000 : 1000000;
            *number = long(usage.whole(arg, usage.valueOf(argc, argv, i), 1, most));
            continue;
        }
        if (std::find_if(std::begin(PARTS), std::end(PARTS),
                         [&](const char* p) { return arg == p; }) == std::end(PARTS))
            usage.refuse("unknown part or option '" + arg + "'");
        parts.push_back(arg);
    }
    auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    return runGuarded([&] {
        registerNetTypes();
        registerClass<EchoServer>("EchoServer");
        registerClass<PongHandler>("PongHandler");
        int status = 0;
        if (wanted("throughput"))
            status |= throughput(int(clients), int(messages), int(runs));
        if (wanted("storm")) {
            status |= connectStorm(1000);
            status |= connectStorm(5000);
        }
        if (wanted("slow"))
            status |= slowReader();
        if (wanted("broadcast"))
            status |= broadcastCost();
        return status;
    });
}
