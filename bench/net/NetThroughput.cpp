// Loopback throughput: one server, 50 clients, 10,000 small messages each.
//
// The server runs on a thread of its own and echoes every frame; the
// clients run on the main thread, each with one message in flight, and time
// every round trip. Prints messages per second and the round-trip times,
// then exits. Usage: net_bench [clients] [messages per client].

#include "net/GameServer.h"
#include "net/MessageOut.h"
#include "net/Register.h"
#include "net/ServerConnection.h"
#include "platform/Exception.h"
#include "platform/Random.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace vt;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int ACTION_PING = 1;
constexpr int ACTION_PONG = 2;
/// The whole run gives up after this, so it always ends.
constexpr auto DEADLINE = std::chrono::seconds(120);

class EchoServer : public GameServer
{
    VT_CLASS(EchoServer, GameServer)
public:
    int processMessage(const Ref<BaseGameClient>& client,
                       const Ref<BaseGameMessage>& message) override
    {
        auto reply = MessageOut::Create(ACTION_PONG, 0);
        reply->WriteData(message->_messageData);
        client->send(reply);
        return 0;
    }
};

/// One client: sends the next ping when the previous pong arrives.
class PongHandler : public MessageHandler
{
    VT_CLASS(PongHandler, MessageHandler)
public:
    PongHandler(int messages, std::vector<int64_t>* rtts) : _left(messages), _rtts(rtts)
    {
        m_HandledMessages = {ACTION_PONG};
    }

    void sendPing()
    {
        auto ping = MessageOut::Create(ACTION_PING, 0);
        ping->WriteInt(_left);
        ping->WriteString("ping");
        _sentAt = SteadyClock::now();
        m_Connection->_client->Send(ping);
    }
    int HandleMessage(const Ref<MessageIn>&) override
    {
        auto rtt = SteadyClock::now() - _sentAt;
        _rtts->push_back(std::chrono::duration_cast<std::chrono::microseconds>(rtt).count());
        if (--_left > 0)
            sendPing();
        return 0;
    }
    [[nodiscard]] bool done() const { return _left <= 0; }

private:
    int _left;
    std::vector<int64_t>* _rtts;
    SteadyClock::time_point _sentAt;
};

int listen(GameServer& server)
{
    randomSeed(uint64_t(SteadyClock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        int port = randomInt(1024, 32766);
        try {
            server.startListening(port);
            return port;
        } catch (const Exception&) {
        }
    }
    throw Exception("No free port for the server");
}

int64_t percentile(const std::vector<int64_t>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    size_t i = size_t(p * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

int run(int clients, int messages)
{
    registerNetTypes();
    registerClass<EchoServer>("EchoServer");
    registerClass<PongHandler>("PongHandler");

    auto server = make<EchoServer>();
    int port = listen(*server);
    std::vector<int64_t> rtts;
    rtts.reserve(size_t(clients) * size_t(messages));
    std::vector<Ref<ServerConnection>> conns;
    std::vector<Ref<PongHandler>> handlers;
    for (int i = 0; i < clients; ++i) {
        auto conn = make<ServerConnection>();
        if (!conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP))
            throw Exception("Client " + std::to_string(i) + " could not connect");
        // The listen backlog is 0: take each connection before the next.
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
    double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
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
    int clients = argc > 1 ? std::atoi(argv[1]) : 50;
    int messages = argc > 2 ? std::atoi(argv[2]) : 10000;
    return runGuarded([&] { return run(std::max(1, clients), std::max(1, messages)); });
}
