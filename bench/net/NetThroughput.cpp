// The messaging layer on loopback, three figures:
//  - throughput: one server, 50 clients, 10,000 small messages each; the
//    server runs on a thread of its own and echoes every frame, the
//    clients run on the main thread, each with one message in flight, and
//    every round trip is timed;
//  - the connect storm: 1,000 clients connecting at once, each sending one
//    frame (ConnectStorm.cpp);
//  - a well-behaved client's round trips alone and beside a peer that sends
//    large frames and never reads (SlowReader.cpp).
// Usage: net_bench [clients [messages per client]] [throughput] [storm] [slow]
// (no part named: all three).

#include "BenchSupport.h"
#include "NetBench.h"
#include "net/Register.h"
#include "net/ServerConnection.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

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

int throughput(int clients, int messages)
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
        for (size_t i = 0; i < conns.size(); ++i) {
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

    std::sort(rtts.begin(), rtts.end());
    std::printf("clients: %d, messages per client: %d%s\n", clients, messages,
                finished ? "" : " (deadline reached before the end)");
    std::printf("round trips: %zu in %.3f s\n", rtts.size(), seconds);
    std::printf("messages per second: %.0f (each round trip is one message each way)\n",
                double(rtts.size()) / seconds);
    std::printf("round-trip time: p50 %lld us, p99 %lld us, max %lld us\n",
                (long long)percentile(rtts, 0.50), (long long)percentile(rtts, 0.99),
                (long long)(rtts.empty() ? 0 : rtts.back()));
    return finished ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Numbers set the throughput's clients and messages; words pick parts.
    int numbers[2] = {50, 10000}, given = 0;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (std::isdigit(static_cast<unsigned char>(argv[i][0])) && given < 2)
            numbers[given++] = std::max(1, std::atoi(argv[i]));
        else
            parts.emplace_back(argv[i]);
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
            status |= throughput(numbers[0], numbers[1]);
        if (wanted("storm"))
            status |= connectStorm(1000);
        if (wanted("slow"))
            status |= slowReader();
        return status;
    });
}
