// Connects one after another, each waited for, then the connect storm:
// many clients connecting at once, each sending one frame and waiting for
// its echo; the server runs on a thread of its own.

#include "BenchSupport.h"
#include "NetBench.h"
#include "net/ServerConnection.h"
#include "platform/System.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include <poll.h>

using namespace vt;
using namespace netbench;

namespace {

constexpr double STORM_DEADLINE_S = 30;
constexpr int SEQUENTIAL_CONNECTS = 20;

enum class Peer
{
    CONNECTING,
    WAITING,
    SERVED,
    FAILED
};

/// Moves one peer on by what poll reported for it.
Peer advance(Peer state, pollfd& p, const std::vector<uint8_t>& frame, size_t& got)
{
    if (state == Peer::CONNECTING && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0 || writeSome(p.fd, frame.data(), frame.size()) != ssize_t(frame.size()))
            return Peer::FAILED;
        p.events = POLLIN;
        return Peer::WAITING;
    }
    if (state == Peer::WAITING && (p.revents & (POLLIN | POLLERR | POLLHUP))) {
        uint8_t buffer[256];
        ssize_t r = ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (r <= 0)
            return r < 0 && errno == EAGAIN ? state : Peer::FAILED;
        got += size_t(r);
        return got >= frame.size() ? Peer::SERVED : state;
    }
    return state;
}

struct Storm
{
    int served = 0, withinOneSecond = 0;
    double median = 0, last = 0;
};

/// The storm itself: how many were served, and when.
Storm storm(int port, int clients)
{
    const std::vector<uint8_t> frame = numberedFrame(ACTION_PING, 1, 8);
    std::vector<pollfd> fds;
    std::vector<Peer> state;
    std::vector<size_t> got(size_t(clients), 0);
    auto start = SteadyClock::now();
    for (int i = 0; i < clients; ++i) {
        int fd = startConnect(port);
        fds.push_back({fd, POLLOUT, 0});
        state.push_back(fd < 0 ? Peer::FAILED : Peer::CONNECTING);
    }
    int open = clients;
    std::vector<double> servedAt;
    while (open > 0 && secondsSince(start) < STORM_DEADLINE_S) {
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (state[i] == Peer::SERVED || state[i] == Peer::FAILED || fds[i].revents == 0)
                continue;
            state[i] = advance(state[i], fds[i], frame, got[i]);
            if (state[i] == Peer::SERVED || state[i] == Peer::FAILED) {
                if (state[i] == Peer::SERVED)
                    servedAt.push_back(secondsSince(start));
                fds[i].events = 0;
                --open;
            }
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
    Storm result;
    result.served = int(servedAt.size());
    for (double t : servedAt)
        result.withinOneSecond += t <= 1.0;
    if (!servedAt.empty()) {
        result.median = servedAt[servedAt.size() / 2];
        result.last = servedAt.back();
    }
    return result;
}

/// Connects one after another, each answered before the next; the seconds.
double sequential(int port, int count)
{
    auto start = SteadyClock::now();
    for (int i = 0; i < count; ++i) {
        auto conn = make<ServerConnection>();
        if (!conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP))
            continue;
        auto handler = make<PongHandler>(1, nullptr);
        conn->registerHandler(handler);
        handler->sendPing();
        while (!handler->done() && conn->isConnected() && secondsSince(start) < 60)
            conn->dispatchMessages();
        conn->disconnect();
    }
    return secondsSince(start);
}

} // namespace

namespace netbench {

int connectStorm(int clients)
{
    allowDescriptors(2 * clients + 64); // both ends of every connection are in this process
    auto server = make<EchoServer>();
    int port = listenOnFreePort(*server);
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        runGuarded([&] {
            while (!stop.load(std::memory_order_relaxed))
                server->process(10);
            return 0;
        });
    });
    // The sequential ones first: once the storm's clients close, the server
    // takes one pass to remove each.
    double one = sequential(port, SEQUENTIAL_CONNECTS);
    std::printf("sequential connects: %d, each answered before the next, in %.2f s\n",
                SEQUENTIAL_CONNECTS, one);
    Storm s = storm(port, clients);
    std::printf("connect storm: %d clients at once, %d served, %d within 1 s, the median after "
                "%.2f s, the last after %.2f s\n",
                clients, s.served, s.withinOneSecond, s.median, s.last);
    stop = true;
    serving.join();
    server->stopListening();
    return s.served == clients ? 0 : 1;
}

} // namespace netbench
