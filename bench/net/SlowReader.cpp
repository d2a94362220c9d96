// A well-behaved client's round trips alone, then beside a slow reader: a
// peer that sends 1 MiB frames as fast as the server takes them and never
// reads the echoes. Each time the server closes it, it connects again, so
// it is there for the whole second phase. The server runs on a thread of
// its own; the longest of its process(0) calls is kept for each phase.

#include "BenchSupport.h"
#include "NetBench.h"
#include "net/MessageIn.h"
#include "net/ServerConnection.h"
#include "platform/System.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <thread>

#include <poll.h>

using namespace vt;
using namespace netbench;

namespace {

constexpr double PHASE_S = 3;
/// The paced client pings this long after each pong, as a game client might.
constexpr int PACE_MS = 10;

struct Phase
{
    int64_t roundTrips = 0;
    int64_t p50 = 0, p99 = 0, longest = 0;
    int64_t longestCallUs = 0;
};

/// Sends frames until told to stop, connecting again whenever it is closed.
class SlowPeer
{
public:
    SlowPeer(int port) : _port(port), _frame(numberedFrame(ACTION_PING, 0, slowFrameBody())) {}

    void run(const std::atomic<bool>& stop)
    {
        while (!stop.load()) {
            int fd = startConnect(_port);
            if (fd < 0)
                return;
            feed(fd, stop);
            ::close(fd);
        }
    }
    [[nodiscard]] int closes() const { return _closes.load(); }
    [[nodiscard]] int64_t sent() const { return _sent.load(); }

private:
    static size_t slowFrameBody() { return size_t(MessageIn::getMaxMessageSize()); }

    void feed(int fd, const std::atomic<bool>& stop)
    {
        size_t at = 0;
        while (!stop.load()) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            ssize_t n = writeSome(fd, _frame.data() + at, _frame.size() - at);
            if (n < 0 || (p.revents & (POLLERR | POLLHUP))) {
                ++_closes;
                return;
            }
            _sent += n;
            at = (at + size_t(n)) % _frame.size();
        }
    }

    int _port;
    std::vector<uint8_t> _frame;
    std::atomic<int> _closes{0};
    std::atomic<int64_t> _sent{0};
};

/// The serving thread's calls: the longest finished and the one under way.
struct CallTimes
{
    std::atomic<int64_t> longestUs{0};
    std::atomic<int64_t> startedUs{0}; // 0 between calls

    static int64_t nowUs()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   SteadyClock::now().time_since_epoch())
            .count();
    }
    void begin() { startedUs = nowUs(); }
    void end()
    {
        int64_t us = nowUs() - startedUs.exchange(0);
        if (us > longestUs.load())
            longestUs = us;
    }
    /// The longest so far, counting a call that has not returned yet.
    [[nodiscard]] int64_t longest() const
    {
        int64_t started = startedUs.load();
        return std::max(longestUs.load(), started ? nowUs() - started : 0);
    }
};

/// Round trips for PHASE_S: paced, a ping every PACE_MS after the last
/// pong; otherwise the next ping as soon as the pong comes.
Phase runPhase(ServerConnection& conn, PongHandler& handler, bool paced, std::vector<int64_t>& rtts,
               CallTimes& calls)
{
    rtts.clear();
    calls.longestUs = 0;
    const int64_t before = handler.answered();
    handler.setAutoPing(!paced);
    if (!handler.waiting())
        handler.sendPing();
    auto start = SteadyClock::now(), lastPing = start;
    while (secondsSince(start) < PHASE_S && conn.isConnected()) {
        conn.dispatchMessages();
        if (paced && !handler.waiting() && secondsSince(lastPing) * 1000 >= PACE_MS) {
            handler.sendPing();
            lastPing = SteadyClock::now();
        }
    }
    handler.setAutoPing(false);
    Phase phase;
    phase.roundTrips = handler.answered() - before;
    phase.longestCallUs = calls.longest();
    std::sort(rtts.begin(), rtts.end());
    if (!rtts.empty()) {
        phase.p50 = rtts[rtts.size() / 2];
        phase.p99 = rtts[std::min(rtts.size() - 1, rtts.size() * 99 / 100)];
        phase.longest = rtts.back();
    }
    return phase;
}

void printPhase(const char* name, const Phase& p)
{
    std::printf("good client %s: %lld round trips in %.0f s (p50 %lld us, p99 %lld us, longest "
                "%lld us); longest process(0) call %.1f ms\n",
                name, (long long)p.roundTrips, PHASE_S, (long long)p.p50, (long long)p.p99,
                (long long)p.longest, double(p.longestCallUs) / 1000.0);
}

} // namespace

namespace netbench {

int slowReader()
{
    auto server = make<EchoServer>();
    int port = listenOnFreePort(*server);
    std::atomic<bool> stopServing{false};
    CallTimes calls;
    std::thread serving([&] {
        runGuarded([&] {
            while (!stopServing.load()) {
                calls.begin();
                server->process(0);
                calls.end();
            }
            return 0;
        });
    });

    std::vector<int64_t> rtts;
    auto conn = make<ServerConnection>();
    if (!conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP))
        throw Exception("The good client could not connect");
    auto handler = make<PongHandler>(INT_MAX, &rtts);
    conn->registerHandler(handler);
    Phase aloneFast = runPhase(*conn, *handler, false, rtts, calls);
    Phase alonePaced = runPhase(*conn, *handler, true, rtts, calls);

    SlowPeer slow(port);
    std::atomic<bool> stopSlow{false};
    std::thread slowThread([&] { slow.run(stopSlow); });
    Phase besideFast = runPhase(*conn, *handler, false, rtts, calls);
    Phase besidePaced = runPhase(*conn, *handler, true, rtts, calls);
    stopSlow = true;
    slowThread.join();
    stopServing = true;
    serving.join();

    printPhase("alone, as fast as it can", aloneFast);
    printPhase("alone, a ping every 10 ms", alonePaced);
    printPhase("beside a slow reader, as fast as it can", besideFast);
    printPhase("beside a slow reader, a ping every 10 ms", besidePaced);
    std::printf("slow reader: sent %.1f MiB in %.0f s, closed by the server %d times\n",
                double(slow.sent()) / (1 << 20), 2 * PHASE_S, slow.closes());
    conn->disconnect();
    server->stopListening();
    return besidePaced.roundTrips > 0 ? 0 : 1;
}

} // namespace netbench
