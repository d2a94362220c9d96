// What many peers at once, and peers slow on purpose, do to a server that
// serves with process(10) on a thread of its own while a good client pings
// it every 10 ms: peers that never read their replies, peers that read a
// trickle, half-sent frames, header dribblers at the descriptor limit,
// packed bombs, a mass close, a broadcast to peers that never read, and
// the resident memory once the peers are gone. Each case runs in a child
// process of its own (see NetFaults.cpp).

#include "BenchSupport.h"
#include "NetBench.h"
#include "net/ServerConnection.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace vt;
using namespace netbench;

namespace {

// AskServer::processMessage echoes a message with another action number, so this value has to
// differ from the ping's; otherwise a ping's body would be read as a count and a size.
constexpr int ACTION_ASK = 3;
constexpr size_t KIB = 1024;

/// Echoes a ping; answers an ask (count, size) with count replies of size bytes.
class AskServer : public GameServer
{
    VT_CLASS(AskServer, GameServer)
public:
    // Runs within process() on the thread that serves, so a large ask keeps that thread busy until
    // its replies are handed over or the connection closes.
    int processMessage(const Ref<BaseGameClient>& client,
                       const Ref<BaseGameMessage>& message) override
    {
        auto in = cast<MessageIn>(message);
        if (in && in->getActionID() == ACTION_ASK) {
            // The offsets are those askFrame writes: count in the first four bytes of the body,
            // size in the next four.
            const int count = in->ReadInt(0), size = in->ReadInt(4);
            // The connection is tested before each reply, so one that is closed partway through
            // ends the loop and the remaining replies are not built.
            for (int i = 0; i < count && client->_socketConnection->isOpen(); ++i) {
                auto reply = MessageOut::Create(ACTION_PONG, 0);
                reply->WriteData(make<ByteBuffer>(size_t(size)));
                client->send(reply);
            }
            return 0;
        }
        auto reply = MessageOut::Create(ACTION_PONG, 0);
        reply->WriteData(message->_messageData);
        client->send(reply);
        return 0;
    }
    // Counts a close under the part of its reason before the first colon, so reasons that differ
    // in detail alone share an entry: "a: 1" and "a: 2" both count as "a". Without a colon, find
    // gives npos and substr keeps the whole text.
    int onDisconnect(const Ref<BaseGameClient>&) override
    {
        const std::string& why = lastDisconnectReason();
        std::lock_guard<std::mutex> lock(_lock);
        ++_reasons[why.substr(0, why.find(':'))];
        return 0;
    }
    // Gives text such as "3 closed (2 a, 1 b)", in the map's alphabetical order, or "0 closed"
    // when nothing was counted. It takes the lock because onDisconnect may be adding to the map on
    // the serving thread.
    std::string reasons()
    {
        std::lock_guard<std::mutex> lock(_lock);
        std::string text;
        int all = 0;
        for (const auto& [why, n] : _reasons) {
            text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + why;
            all += n;
        }
        return std::to_string(all) + " closed" + (text.empty() ? "" : " (" + text + ")");
    }

private:
    // Guards _reasons, which the serving thread fills and the thread of the test case reads.
    std::mutex _lock;
    std::map<std::string, int> _reasons;
};

/// The server on a thread of its own, process(10) after process(10), with
/// the most that waited for its peers and the most held of half frames.
class Serving
{
public:
    // The thread starts in the constructor's body, once the members it uses, those declared after
    // the port included, have their initial values.
    Serving() : server(make<AskServer>()), port(listenOnFreePort(*server))
    {
        _thread = std::thread([this] {
            runGuarded([this] {
                while (!_stop.load()) {
                    server->process(10);
                    size_t out = 0, in = 0;
                    // The client list is walked here, on the thread that runs process(), and other
                    // threads read the atomics below instead. Reading the list from elsewhere
                    // while this loop runs would race with clients being added and removed.
                    for (const auto& c : server->getConnectedClients()) {
                        out += c->outgoingBytes();
                        in += c->frames().size();
                    }
                    // Loading, comparing and storing in separate steps loses nothing, as this
                    // thread is the one writer. The sums are taken between two process() calls, so
                    // a peak inside a call is not seen.
                    mostWaiting = std::max(mostWaiting.load(), out);
                    mostHalf = std::max(mostHalf.load(), in);
                    clients = server->countConnectedClients();
                }
                return 0;
            });
        });
    }
    ~Serving() { stop(); }
    // May be called again: after the first join the thread is no longer joinable, so the
    // destructor's call does nothing. Once it returns, no process() call is running and the
    // server's counts have stopped changing.
    void stop()
    {
        if (_thread.joinable()) {
            _stop = true;
            _thread.join();
        }
    }

    Ref<AskServer> server;
    int port;
    std::atomic<size_t> mostWaiting{0}, mostHalf{0};
    std::atomic<int> clients{0};

private:
    // Private to the loop and stop(); the loop looks at it between process() calls, so stopping
    // waits for the call in hand to finish.
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// A good client pinging every 10 ms after each pong, on the calling thread.
struct GoodClient
{
    // The handler gets a pointer to rtts, so rtts is declared before it and outlives it. INT_MAX
    // as the number of pongs keeps the handler going for the whole case, and with automatic pings
    // off, run() decides when each ping goes out.
    explicit GoodClient(int port) : handler(make<PongHandler>(INT_MAX, &rtts))
    {
        conn = make<ServerConnection>();
        if (!conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP))
            throw Exception("the good client could not connect");
        conn->registerHandler(handler);
        handler->setAutoPing(false);
    }
    /// Pings for the seconds, or until done() holds.
    void run(double seconds, const std::function<bool()>& done = {})
    {
        // The time of the last ping starts anew with each run, so a ping left unanswered by an
        // earlier run is timed from here and the pause between runs is not counted as waiting.
        auto start = SteadyClock::now(), last = start;
        while (secondsSince(start) < seconds && conn->isConnected() && !(done && done())) {
            conn->dispatchMessages();
            if (handler->waiting()) {
                // The wait is updated while the pong is still missing, so a ping that is never
                // answered counts too. The next ping is due 10 ms after the last one was sent,
                // once that is answered: a pong after 3 ms leaves 7 ms to pass, one after 25 ms
                // lets the next ping go at once.
                longestWaitS = std::max(longestWaitS, secondsSince(last));
            } else if (secondsSince(last) >= 0.01) {
                handler->sendPing();
                last = SteadyClock::now();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    /// Half a second of round trips, then forgotten: the client has had
    /// turns of its own when the peers start, as one already being served
    /// has.
    void warmUp()
    {
        run(0.5);
        rtts.clear();
        longestWaitS = 0;
    }
    // Works on a sorted copy, so rtts keeps its order of arrival. With an even number of values
    // the median is the upper of the middle two: of four, the third. Without round trips it is
    // given as 0, and the division by 1000 turns microseconds into milliseconds.
    std::string said()
    {
        std::vector<int64_t> sorted = rtts;
        std::sort(sorted.begin(), sorted.end());
        char text[200];
        std::snprintf(text, sizeof text,
                      "good client: %zu round trips, median %.1f ms, longest wait %.3f s%s",
                      sorted.size(),
                      sorted.empty() ? 0.0 : double(sorted[sorted.size() / 2]) / 1000, longestWaitS,
                      conn->isConnected() ? "" : " (its connection was closed)");
        return text;
    }

    std::vector<int64_t> rtts;
    Ref<PongHandler> handler;
    Ref<ServerConnection> conn;
    double longestWaitS = 0;
};

// Builds the body processMessage expects, the count first and the size after it; swapping the two
// writes would swap their meaning at the server.
std::vector<uint8_t> askFrame(int count, int size)
{
    auto m = MessageOut::Create(ACTION_ASK, 0);
    m->WriteInt(count);
    m->WriteInt(size);
    return frameOf(*m);
}

/// Raw peers connected (and accepted) at once; -1 for those that failed.
std::vector<int> connectPeers(Serving& s, int count)
{
    std::vector<int> fds;
    // The count already there is added to the target, so clients connected earlier, such as the
    // good client, are not mistaken for the new peers. The wait ends after 60 s even if the server
    // has not taken them all, and the caller gets the descriptors either way.
    const int before = s.clients.load();
    for (int i = 0; i < count; ++i)
        fds.push_back(startConnect(s.port));
    auto start = SteadyClock::now();
    while (s.clients.load() < before + count && secondsSince(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fds;
}

// Sets each descriptor it closes to -1, so a second call skips it and cannot close a number the
// system has since given to something else.
void closeAll(std::vector<int>& fds)
{
    for (int& fd : fds)
        if (fd >= 0)
            ::close(fd), fd = -1;
}

/// The server, the good client and the peers of a case that watches the
/// memory: the peers connect once the memory before them is taken, and the
/// good client has had turns of its own when the case starts.
struct Crowd
{
    explicit Crowd(int count) : good(s.port), before(residentKiB()), peers(connectPeers(s, count))
    {
        good.warmUp();
    }
    /// The peers close, the good client runs `seconds` more, the server
    /// half a second more, then it stops; what the memory was at the peak,
    /// once they were gone and before.
    std::string leave(double seconds)
    {
        // The order matters: the peak is read while the peers are still connected, the later
        // figure after the server has had time to remove them. The server is stopped last, since
        // its thread has to keep running through the sleep to do that work.
        const long peak = residentKiB(true);
        closeAll(peers);
        good.run(seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long after = residentKiB();
        s.stop();
        char text[160];
        std::snprintf(text, sizeof text,
                      "resident %ld KB at the peak, %ld KB once they are gone (%ld KB before)",
                      peak, after, before);
        return text;
    }

    // Members are initialised in this order, whatever the constructor lists: the server first for
    // its port, then the good client, then the memory figure, then the peers. Moving `before`
    // below `peers` would count the peers' memory in the baseline.
    Serving s;
    GoodClient good;
    const long before;
    std::vector<int> peers;
};

} // namespace

// ---------------------------------------------------------------------------
// Peers that never read, and peers that read a trickle
// ---------------------------------------------------------------------------

int netbench::neverRead()
{
    constexpr int PEERS = 400;
    // Server and peers share this process, so a connection takes two descriptors; the limit is
    // raised before any are opened.
    allowDescriptors(4 * PEERS + 64);
    Crowd c(PEERS);
    // One ask is for 64 x 64 KiB, or 4 MiB; from 400 peers that makes 1600 MiB of replies, none of
    // which are read.
    const std::vector<uint8_t> ask = askFrame(64, int(64 * KIB));
    for (int fd : c.peers)
        writeSome(fd, ask.data(), ask.size());
    c.good.run(8);
    // Kept in a statement of its own because leave() closes the peers and stops the server: the
    // reasons printed next then include those last closes, and nothing changes them any more.
    const std::string memory = c.leave(3);
    std::printf("%d peers asking for 64 replies of 64 KiB and never reading: %s; most waiting %zu "
                "KiB; %s; %s\n",
                PEERS, memory.c_str(), c.s.mostWaiting.load() / KIB, c.s.server->reasons().c_str(),
                c.good.said().c_str());
    return 0;
}

int netbench::trickle()
{
    constexpr int PEERS = 500;
    constexpr double SECONDS = 12;
    allowDescriptors(4 * PEERS + 64);
    Crowd c(PEERS);
    // A reference, so the -1 the reading thread stores for a closed peer is seen by closeAll in
    // leave(). That is why the thread is joined before leave() is called.
    std::vector<int>& peers = c.peers;
    std::atomic<bool> stop{false};
    std::atomic<int> stillOpen{0};
    std::thread reading([&] {
        const std::vector<uint8_t> ask = askFrame(64, int(64 * KIB));
        // Bytes still to come for each peer's last ask; at zero the peer asks again.
        std::vector<size_t> owed(peers.size(), 0);
        static uint8_t sink[64 * KIB];
        while (!stop.load()) {
            int open = 0;
            for (size_t i = 0; i < peers.size(); ++i) {
                if (peers[i] < 0)
                    continue;
                // A reply is counted as its 64 KiB body and 17 bytes more, so an ask is worth 64 x
                // 65553 = 4195392 bytes. At one read of at most 65536 bytes a pass, that takes 65
                // passes, some 6.5 s, before the next ask.
                if (owed[i] == 0 && writeSome(peers[i], ask.data(), ask.size()) > 0)
                    owed[i] = 64 * (64 * KIB + 17);
                ssize_t r = ::recv(peers[i], sink, sizeof sink, MSG_DONTWAIT);
                // Zero means the server closed the connection, and an error other than EAGAIN that
                // it broke; EAGAIN just means nothing has come yet, and the peer stays open.
                if (r == 0 || (r < 0 && errno != EAGAIN)) {
                    ::close(peers[i]);
                    peers[i] = -1;
                    continue;
                }
                // Both bounds protect an unsigned number: a read that returned -1 takes off
                // nothing, and one larger than what is owed stops at zero instead of wrapping
                // round to a huge debt.
                owed[i] -= std::min(owed[i], size_t(std::max<ssize_t>(r, 0)));
                ++open;
            }
            // Stored after a whole pass, so a reader gets a full count and not one in progress.
            stillOpen = open;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    c.good.run(SECONDS);
    stop = true;
    reading.join();
    const int open = stillOpen.load();
    const std::string memory = c.leave(3);
    std::printf("%d peers reading at most 64 KiB every 0.1 s for %.0f s: %d still connected; %s; "
                "most waiting %zu KiB; %s; %s\n",
                PEERS, SECONDS, open, memory.c_str(), c.s.mostWaiting.load() / KIB,
                c.s.server->reasons().c_str(), c.good.said().c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// Half-sent frames and header dribblers
// ---------------------------------------------------------------------------

int netbench::halfFrames()
{
    constexpr int PEERS = 1000;
    constexpr double SECONDS = 10;
    allowDescriptors(2 * PEERS + 64);
    Crowd c(PEERS);
    const std::vector<int>& peers = c.peers;
    std::vector<uint8_t> frame =
        numberedFrame(ACTION_PING, 0, size_t(MessageIn::getMaxMessageSize()));
    // Without its last byte the frame cannot be completed, so the server has to go on holding what
    // arrived; mostHalf records the most of that.
    frame.pop_back(); // all but the last byte
    std::atomic<bool> stop{false};
    std::thread sending([&] {
        // How far each peer has got in the frame. A write may take just part of it, so the rest
        // follows in later passes.
        std::vector<size_t> at(peers.size(), 0);
        while (!stop.load()) {
            bool more = false;
            for (size_t i = 0; i < peers.size(); ++i) {
                if (peers[i] < 0 || at[i] == frame.size())
                    continue;
                ssize_t n = writeSome(peers[i], frame.data() + at[i], frame.size() - at[i]);
                // A failed write marks the peer as finished, so it is not tried again. The thread
                // ends by itself once a pass finds no peer with bytes left.
                at[i] = n < 0 ? frame.size() : at[i] + size_t(n);
                more = true;
            }
            if (!more)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    c.good.run(SECONDS);
    stop = true;
    sending.join();
    // Taken before leave() closes the peers; the one subtracted is the good client.
    const int left = c.s.clients.load() - 1;
    const std::string memory = c.leave(2);
    std::printf("%d peers sending all but the last byte of a %d-byte frame, %.0f s: %d still "
                "connected at the end; most held of half frames %zu KiB; %s; %s; %s\n",
                PEERS, int(frame.size() + 1), SECONDS, left, c.s.mostHalf.load() / KIB,
                memory.c_str(), c.s.server->reasons().c_str(), c.good.said().c_str());
    return 0;
}

namespace {

/// In a process of its own at 1,024 descriptors: the server, until a byte
/// comes on `in`; its port goes to `out`, and at the end its closes.
[[noreturn]] void limitedServer(int in, int out)
{
    // Lowered before the server is made, so its sockets come under the limit from the start. The
    // hard limit goes down too, which an unprivileged process cannot raise again.
    rlimit r{1024, 1024};
    ::setrlimit(RLIMIT_NOFILE, &r);
    Serving s;
    ::write(out, &s.port, sizeof s.port);
    char byte;
    ::read(in, &byte, 1);
    // The server is stopped before its reasons are read, so the text sent is the final count.
    s.stop();
    std::string said = s.server->reasons();
    ::write(out, said.data(), said.size());
    // Leaves without running destructors or exit handlers, which in a forked child would act on
    // state copied from the parent.
    std::_Exit(0);
}

} // namespace

int netbench::dribblers()
{
#if KX_VPTR_CHECKS
    std::printf("header dribblers: not run under the undefined-behaviour sanitizer, which cannot "
                "run at the descriptor limit\n");
    return 0;
#endif
    constexpr int PEERS = 2000;
    constexpr double SECONDS = 20;
    // Just the client ends are in this process, as the server runs in the child, so one descriptor
    // a peer and some to spare are enough.
    allowDescriptors(PEERS + 256);
    int toServer[2], fromServer[2];
    if (::pipe(toServer) != 0 || ::pipe(fromServer) != 0)
        throw Exception("no pipe");
    // Text still buffered would be copied into the child by fork; flushing first leaves the
    // child's copy empty.
    std::fflush(stdout);
    // The fork comes before this function starts its thread, since a child has just the thread
    // that called fork. The child makes its own server and threads afterwards.
    pid_t pid = ::fork();
    if (pid == 0)
        limitedServer(toServer[0], fromServer[1]);
    int port = 0;
    ::read(fromServer[0], &port, sizeof port);
    // Each dribbler sends the next byte of a header every 3 s, and connects
    // again whenever it is closed.
    const std::vector<uint8_t> header = numberedFrame(ACTION_PING, 0, 100);
    std::vector<int> fds(PEERS), sent(PEERS, 0);
    for (auto& fd : fds)
        fd = startConnect(port);
    std::atomic<bool> stop{false};
    std::atomic<int> reconnects{0};
    std::thread dribbling([&] {
        auto tick = SteadyClock::now();
        while (!stop.load()) {
            for (int i = 0; i < PEERS; ++i) {
                // A read of zero is how a close by the server shows. The new connection starts
                // over at the first header byte.
                uint8_t sink[64];
                if (fds[i] >= 0 && ::recv(fds[i], sink, sizeof sink, MSG_DONTWAIT) == 0) {
                    ::close(fds[i]);
                    fds[i] = startConnect(port), sent[i] = 0;
                    ++reconnects;
                }
            }
            // One byte goes to each open peer per tick. In some 20 s there are about six ticks, so
            // a connection gets to about six bytes, well below the 16 at which it would stop
            // sending.
            if (secondsSince(tick) >= 3) {
                tick = SteadyClock::now();
                for (int i = 0; i < PEERS; ++i)
                    if (fds[i] >= 0 && sent[i] < 16 &&
                        writeSome(fds[i], header.data() + sent[i], 1) == 1)
                        ++sent[i];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // The good client: a new connection after another, each asked for one echo.
    int served = 0, failed = 0;
    std::vector<double> waits;
    auto start = SteadyClock::now();
    while (secondsSince(start) < SECONDS) {
        // The time is taken before connecting, so the wait covers connect, ping and pong. The echo
        // is given up 5 s after this point, and the attempt then counts as failed.
        auto t = SteadyClock::now();
        auto conn = make<ServerConnection>();
        auto pong = make<PongHandler>(1, nullptr);
        if (conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP)) {
            conn->registerHandler(pong);
            pong->sendPing();
            while (!pong->done() && conn->isConnected() && secondsSince(t) < 5) {
                conn->dispatchMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (pong->done())
            ++served, waits.push_back(secondsSince(t));
        else
            ++failed;
        conn->disconnect();
    }
    stop = true;
    dribbling.join();
    char byte = 1;
    ::write(toServer[1], &byte, 1);
    // The child's text stays in the pipe after the child has exited, so it can be read after
    // waitpid. The array starts as zeros and the read leaves its last byte alone, so the text is
    // terminated.
    char said[512] = {};
    ::waitpid(pid, nullptr, 0);
    ::read(fromServer[0], said, sizeof said - 1);
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
    std::sort(waits.begin(), waits.end());
    std::printf("%d header dribblers (a byte every 3 s) against a server at 1,024 descriptors, "
                "%.0f s: the good client's new connections %d served, %d failed (median wait "
                "%.2f s, longest %.2f s); dribblers connected again %d times; server: %s\n",
                PEERS, SECONDS, served, failed, waits.empty() ? 0.0 : waits[waits.size() / 2],
                waits.empty() ? 0.0 : waits.back(), reconnects.load(), said);
    return 0;
}

// ---------------------------------------------------------------------------
// Packed bombs
// ---------------------------------------------------------------------------

namespace {

// The body has the greatest size a message may have, and the 1 asks for it to be packed, so few
// bytes sent make the receiver unpack a full-size message.
std::vector<uint8_t> bombFrame()
{
    auto m = MessageOut::Create(ACTION_PING, 1);
    m->WriteData(make<ByteBuffer>(size_t(MessageIn::getMaxMessageSize())));
    return frameOf(*m);
}

// Counts the frames handled on the client side; its constructor lists the action bombFrame gives
// them.
class Counting : public MessageHandler
{
    VT_CLASS(Counting, MessageHandler)
public:
    Counting() { m_HandledMessages = {ACTION_PING}; }
    int got = 0;
    int HandleMessage(const Ref<MessageIn>&) override { return ++got, 0; }
};

} // namespace

int netbench::packedBombs()
{
    constexpr int BOMBERS = 5;
    constexpr double SECONDS = 8;
    const std::vector<uint8_t> bomb = bombFrame();
    {
        // The block ends the first server and its good client before the client side is measured,
        // so their threads take no time from it.
        Serving s;
        GoodClient good(s.port);
        std::vector<int> peers = connectPeers(s, BOMBERS);
        good.warmUp();
        std::atomic<bool> stop{false};
        std::thread bombing([&] {
            std::vector<size_t> at(peers.size(), 0);
            while (!stop.load()) {
                static uint8_t sink[256 * KIB];
                for (size_t i = 0; i < peers.size(); ++i) {
                    ssize_t n = writeSome(peers[i], bomb.data() + at[i], bomb.size() - at[i]);
                    // The position in the frame, wrapping to 0 when the last byte is out so that
                    // the next frame starts at once: of 1000 bytes with 900 sent, a write of 100
                    // gives 1000 % 1000 = 0. A failed write adds nothing and is repeated in the
                    // next pass.
                    at[i] = (at[i] + size_t(std::max<ssize_t>(n, 0))) % bomb.size();
                    // The server echoes each frame unpacked, far more than was sent. Reading the
                    // echoes away keeps them from piling up at the server, which would turn this
                    // into another case of peers that do not read.
                    while (::recv(peers[i], sink, sizeof sink, MSG_DONTWAIT) > 0) {
                    } // the echoes, read and dropped
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        // Processor time of the whole process, so the bombing thread and the good client are in it
        // as well as the server; it starts after the warm-up.
        const double cpu = kxtest::processorSeconds();
        auto start = SteadyClock::now();
        good.run(SECONDS);
        const double used = kxtest::processorSeconds() - cpu, wall = secondsSince(start);
        stop = true;
        bombing.join();
        closeAll(peers);
        s.stop();
        std::printf("%d peers sending packed frames of %zu bytes that inflate to %d, %.0f s: the "
                    "process used %.1f s of processor time in %.1f s; %s; %s\n",
                    BOMBERS, bomb.size(), MessageIn::getMaxMessageSize(), SECONDS, used, wall,
                    s.server->reasons().c_str(), good.said().c_str());
    }
    // The client side: 256 such frames waiting for one connection.
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    auto conn = make<ServerConnection>();
    conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP);
    // This server has no thread of its own, so the connection is accepted here, on the calling
    // thread.
    while (server->countConnectedClients() == 0)
        server->handleIncomingClients(100);
    auto counting = make<Counting>();
    conn->registerHandler(counting);
    Ref<Socket> out = server->getConnectedClients()[0]->_socketConnection;
    // Sent from another thread because the sends may have to wait for the client to read, and the
    // client is read on this one.
    std::thread sending([&] {
        for (int i = 0; i < 256; ++i)
            out->send(bomb.data(), bomb.size());
    });
    // Waits until 64 KiB lie in the client's socket, so the first timed call meets a backlog and
    // not a single frame.
    while (conn->_socket->bytesWaiting() < int(64 * KIB))
        std::this_thread::yield();
    int64_t longest = 0;
    int calls = 0;
    auto start = SteadyClock::now();
    while (counting->got < 256 && secondsSince(start) < 60) {
        int64_t t = threadMicros();
        conn->dispatchMessages();
        // Time of this thread's own processing, so a call that waits for more bytes does not look
        // long.
        longest = std::max(longest, threadMicros() - t);
        ++calls;
    }
    sending.join();
    std::printf("a client sent 256 of those frames: handled %d in %d dispatchMessages calls, the "
                "longest %.1f ms of processor time\n",
                counting->got, calls, double(longest) / 1000);
    return 0;
}

// Both classes are in unnamed namespaces and cannot be named from other source files, so they are
// registered from here.
void netbench::registerManyPeersTypes()
{
    registerClass<AskServer>("AskServer");
    registerClass<Counting>("Counting");
}

// ---------------------------------------------------------------------------
// A mass close
// ---------------------------------------------------------------------------

int netbench::massClose()
{
    constexpr int PEERS = 1000;
    allowDescriptors(2 * PEERS + 64);
    Serving s;
    std::vector<int> peers = connectPeers(s, PEERS);
    // Connected after the idle peers, so the server already has all of those when this client
    // joins.
    GoodClient good(s.port);
    good.run(0.5);
    closeAll(peers);
    auto start = SteadyClock::now();
    double allGone = 0;
    // Forgets the waits of the half second before, so the figure printed is that of the mass close
    // alone.
    good.longestWaitS = 0;
    // The callback is used as a probe: it runs on each turn, notes the first time the good client
    // is the one left, and returns false so that the run lasts its 3 s.
    good.run(3, [&] {
        if (allGone == 0 && s.clients.load() == 1)
            allGone = secondsSince(start);
        return false;
    });
    s.stop();
    std::printf("%d idle peers closing at once: all removed after %.2f s; the good client "
                "connected after them: longest wait %.3f s\n",
                PEERS, allGone, good.longestWaitS);
    return 0;
}

// ---------------------------------------------------------------------------
// A broadcast to peers that never read
// ---------------------------------------------------------------------------

int netbench::broadcastMemory()
{
    constexpr int PEERS = 800, BROADCASTS = 64;
    allowDescriptors(2 * PEERS + 64);
    // No serving thread here: the server is driven from this thread, so threadMicros covers the
    // whole cost of the broadcasts.
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    std::vector<int> peers = connectAccepted(*server, port, PEERS);
    const long before = residentKiB();
    auto message = MessageOut::Create(ACTION_PONG, 0);
    message->WriteData(make<ByteBuffer>(64 * KIB));
    int64_t cpu = threadMicros();
    for (int i = 0; i < BROADCASTS; ++i)
        server->sendGlobalMessage(message);
    cpu = threadMicros() - cpu;
    // Summed peer by peer, so bytes that peers share would be counted once for each of them. The
    // most it can show for the bodies is 64 x 64 KiB x 800 = 3276800 KiB; the resident memory
    // beside it tells what is really held.
    size_t waiting = 0;
    for (const auto& c : server->getConnectedClients())
        waiting += c->outgoingBytes();
    const long held = residentKiB();
    closeAll(peers);
    // The server needs turns to notice the closed sockets and drop what waits for them before the
    // memory is read a last time.
    for (int i = 0; i < 20; ++i)
        server->process(10);
    std::printf("%d broadcasts of 64 KiB to %d peers that never read: %.0f ms of processor time, "
                "resident %ld KB (%ld KB before), %zu KiB waiting summed over the peers; %ld KB "
                "once they are gone\n",
                BROADCASTS, PEERS, double(cpu) / 1000, held, before, waiting / KIB, residentKiB());
    return 0;
}
