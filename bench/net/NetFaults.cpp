// What careless and hostile peers do to the messaging layer, measured on
// loopback through the layer's own classes; each case runs in a child
// process of its own, so a crash is reported as the child's status and
// descriptor limits stay inside it:
//  - a handler that disconnects and drops the last reference to its
//    connection while dispatchMessages runs;
//  - a server at its descriptor limit with more clients connecting: the
//    processor time it takes and what it says;
//  - a server streaming 1 MiB frames: how long each dispatchMessages call
//    takes, and whether every frame arrives in order;
//  - 2,000 frames of an action id nobody handles: lines on standard output;
//  - 300 idle peers after one 1 MiB frame each: resident memory;
//  - a frame cut off by the peer's close, and a malformed frame: what is
//    said, and where;
//  - many peers, and peers slow on purpose (ManyPeers.cpp): peers that
//    never read, peers that read a trickle, half-sent frames, header
//    dribblers at the descriptor limit, packed bombs, a mass close, a
//    broadcast to peers that never read, and the memory once they are gone.
// Usage: net_faults [word...]: only the cases whose names hold one of the words.

#include "BenchSupport.h"
#include "NetBench.h"
#include "bench/Arguments.h"
#include "net/Register.h"
#include "net/ServerConnection.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace vt;
using namespace netbench;

namespace {

constexpr int MIB = 1 << 20;

/// Runs the case in a child process and reports how the child ended.
void inChild(const char* name, const std::function<int()>& body)
{
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = runGuarded(body);
        std::fflush(stdout);
        std::_Exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        std::printf("%s: the process was killed by signal %d\n", name, WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        std::printf("%s: the process ended with status %d\n", name, WEXITSTATUS(status));
}

/// Sends standard output or error (fd 1 or 2) to a file while it lives.
class Captured
{
public:
    explicit Captured(int fd) : _fd(fd)
    {
        std::fflush(nullptr);
        char path[] = "/tmp/net_faults.XXXXXX";
        int file = ::mkstemp(path);
        _path = path;
        _saved = ::dup(fd);
        ::dup2(file, fd);
        ::close(file);
    }
    /// Restores the stream; the lines written meanwhile.
    std::vector<std::string> finish()
    {
        std::fflush(nullptr);
        ::dup2(_saved, _fd);
        ::close(_saved);
        std::vector<std::string> lines;
        std::ifstream in(_path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::remove(_path.c_str());
        return lines;
    }

private:
    int _fd, _saved;
    std::string _path;
};

/// Debug lines said while it lives (from any thread).
class DebugLines
{
public:
    DebugLines()
    {
        setDebugSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(_lock);
            _lines.push_back(line);
        });
    }
    ~DebugLines() { setDebugSink({}); }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return std::exchange(_lines, {});
    }

private:
    std::mutex _lock;
    std::vector<std::string> _lines;
};

/// Passes of the server until done() or the seconds are up.
bool serveUntil(BaseGameServer& server, const std::function<bool()>& done, double seconds = 20)
{
    auto start = SteadyClock::now();
    while (!done() && secondsSince(start) < seconds)
        server.process(0);
    return done();
}

Ref<ServerConnection> connectAccepted(BaseGameServer& server, int port)
{
    auto conn = make<ServerConnection>();
    int before = server.countConnectedClients();
    if (!conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP))
        throw Exception("could not connect");
    serveUntil(server, [&] { return server.countConnectedClients() > before; });
    return conn;
}

} // namespace

int handlerDropsItsConnection();
int descriptorLimit();
int streamingServer();
int unknownIds();
int idlePeersMemory();
int closesSaid();

// ---------------------------------------------------------------------------
// A handler that lets go of its connection
// ---------------------------------------------------------------------------

namespace {

Ref<ServerConnection> g_onlyReference;

class GoodbyeHandler : public MessageHandler
{
    VT_CLASS(GoodbyeHandler, MessageHandler)
public:
    GoodbyeHandler() { m_HandledMessages = {7, 8}; }
    int handled = 0;
    int HandleMessage(const Ref<MessageIn>& message) override
    {
        ++handled;
        if (message->getActionID() == 7) {
            m_Connection->disconnect();
            g_onlyReference = nullptr;
        }
        return 0;
    }
};

} // namespace

int handlerDropsItsConnection()
{
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    g_onlyReference = connectAccepted(*server, port);
    auto handler = make<GoodbyeHandler>();
    g_onlyReference->registerHandler(handler);
    auto side = server->getConnectedClients()[0];
    for (int id : {8, 7, 8, 8, 8})
        side->send(MessageOut::Create(id, 0));
    Socket& in = *g_onlyReference->_socket;
    auto start = SteadyClock::now();
    while (in.bytesWaiting() < 5 * 17 && secondsSince(start) < 10)
        std::this_thread::yield();
    ServerConnection* connection = g_onlyReference.get();
    connection->dispatchMessages();
    std::printf("handler drops its connection during dispatch: returned, %d of 5 messages "
                "handled (2 expected: the rest came after the disconnect)\n",
                handler->handled);
    return 0;
}

// ---------------------------------------------------------------------------
// The descriptor limit
// ---------------------------------------------------------------------------

namespace {

constexpr int CLIENTS = 24, EXTRA = 5;
constexpr double MEASURED_S = 4;

using kxtest::processorSeconds;

#if KX_VPTR_CHECKS
/// The sanitizer's check of a vtable opens a pipe: with no descriptor left
/// it fails, and every virtual call not checked before is reported. So
/// under it the server takes CLIENTS clients, and then the accept alone is
/// refused with the error the limit gives.
void refuseAccepts()
{
    if (!kxtest::refuseAcceptsAsAtTheLimit())
        throw Exception("no seccomp filter");
}
#endif

/// The server at its descriptor limit: tells its port on `out`, serves
/// until a byte comes on `in`, then MEASURED_S seconds more, and prints
/// what that took and what was said.
void limitedServer(int in, int out)
{
    DebugLines debug;
    Captured err(2);
#if !KX_VPTR_CHECKS
    rlimit r{30, 30}; // as "ulimit -n 30"
    ::setrlimit(RLIMIT_NOFILE, &r);
#endif
    auto server = make<EchoServer>();
    int port = listenOnFreePort(*server);
    ::write(out, &port, sizeof port);
    pollfd go{in, POLLIN, 0};
    while (::poll(&go, 1, 0) == 0) {
        server->process(100);
#if KX_VPTR_CHECKS
        static bool refused = false;
        if (!refused && server->countConnectedClients() == CLIENTS)
            refuseAccepts(), refused = true;
#endif
    }
    const double before = processorSeconds();
    auto start = SteadyClock::now();
    while (secondsSince(start) < MEASURED_S)
        server->process(100);
    const double cpu = processorSeconds() - before, wall = secondsSince(start);
    size_t errLines = err.finish().size();
    std::printf("descriptor limit (%s), %d clients served, %d more connecting: %.2f s of "
                "processor time in %.1f s; said in all: %zu debug lines, %zu lines on standard "
                "error\n",
                KX_VPTR_CHECKS ? "accepts refused with EMFILE after 24 clients" : "ulimit -n 30",
                server->countConnectedClients(), EXTRA, cpu, wall, debug.take().size(), errLines);
    std::fflush(stdout);
}

} // namespace

int descriptorLimit()
{
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
        throw Exception("no pipe");
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        runGuarded([&] { return limitedServer(toChild[0], toParent[1]), 0; });
        std::_Exit(0);
    }
    int port = 0;
    ::read(toParent[0], &port, sizeof port);
    std::vector<Ref<ServerConnection>> clients;
    for (int i = 0; i < CLIENTS; ++i) {
        auto c = make<ServerConnection>();
        c->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP);
        clients.push_back(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<int> extra;
    for (int i = 0; i < EXTRA; ++i)
        extra.push_back(startConnect(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    char go = 1;
    ::write(toChild[1], &go, 1);
    // An established client asks for an echo while the server is at its limit.
    auto pong = make<PongHandler>(1, nullptr);
    clients[0]->registerHandler(pong);
    pong->sendPing();
    auto start = SteadyClock::now();
    while (!pong->done() && secondsSince(start) < MEASURED_S + 1)
        clients[0]->dispatchMessages();
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::printf("descriptor limit: an established client %s answered\n",
                pong->done() ? "was" : "was not");
    for (int fd : extra)
        ::close(fd);
    return 0;
}

// ---------------------------------------------------------------------------
// A streaming server
// ---------------------------------------------------------------------------

namespace {

class InOrder : public MessageHandler
{
    VT_CLASS(InOrder, MessageHandler)
public:
    InOrder() { m_HandledMessages = {ACTION_PING}; }
    int next = 0;
    bool ordered = true;
    int HandleMessage(const Ref<MessageIn>& message) override
    {
        ordered = ordered && message->ReadInt(0) == next;
        ++next;
        return 0;
    }
};

} // namespace

int streamingServer()
{
    constexpr double STREAMED_S = 3;
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    auto conn = connectAccepted(*server, port);
    auto handler = make<InOrder>();
    conn->registerHandler(handler);
    Ref<Socket> out = server->getConnectedClients()[0]->_socketConnection;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread streaming([&] {
        std::vector<uint8_t> frame = numberedFrame(ACTION_PING, 0, size_t(MIB));
        for (int seq = 0; !stop.load(); ++seq) {
            std::memcpy(frame.data() + 17, &seq, 4); // little-endian, as the reader reads it
            if (out->send(frame.data(), frame.size()) != int(frame.size()))
                return;
            sent = seq + 1;
        }
    });
    std::vector<double> callsMs;
    auto start = SteadyClock::now();
    while (secondsSince(start) < STREAMED_S) {
        auto t = SteadyClock::now();
        conn->dispatchMessages();
        callsMs.push_back(secondsSince(t) * 1000);
    }
    stop = true;
    conn->disconnect();
    streaming.join();
    std::sort(callsMs.begin(), callsMs.end());
    const size_t over5 =
        size_t(callsMs.end() - std::upper_bound(callsMs.begin(), callsMs.end(), 5.0));
    std::printf("server streaming 1 MiB frames for %.0f s: %zu dispatch calls, p50 %.2f ms, "
                "p99 %.2f ms, p99.9 %.2f ms, longest %.2f ms, %zu over 5 ms; %d frames "
                "delivered%s\n",
                STREAMED_S, callsMs.size(), callsMs[callsMs.size() / 2],
                callsMs[callsMs.size() * 99 / 100], callsMs[callsMs.size() * 999 / 1000],
                callsMs.back(), over5, handler->next,
                handler->ordered ? ", in order" : ", NOT in order");
    return 0;
}

// ---------------------------------------------------------------------------
// Unknown action ids
// ---------------------------------------------------------------------------

int unknownIds()
{
    constexpr int FRAMES = 2000;
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    auto conn = connectAccepted(*server, port);
    auto handler = make<InOrder>();
    conn->registerHandler(handler);
    std::vector<uint8_t> stream;
    for (int i = 0; i < FRAMES; ++i) {
        std::vector<uint8_t> f = frameOf(*MessageOut::Create(99, 0));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    server->getConnectedClients()[0]->_socketConnection->send(stream.data(), stream.size());
    Captured out(1);
    // Dispatching goes on a while after the last frame, as an owner's loop does.
    auto start = SteadyClock::now(), lastBusy = start;
    while (secondsSince(lastBusy) < 1.5 && secondsSince(start) < 20) {
        if (conn->isMessageReady())
            lastBusy = SteadyClock::now();
        conn->dispatchMessages();
    }
    std::vector<std::string> lines = out.finish();
    std::printf("%d frames of an unknown action id: %zu lines on standard output\n", FRAMES,
                lines.size());
    return 0;
}

// ---------------------------------------------------------------------------
// Memory kept by idle peers
// ---------------------------------------------------------------------------

namespace {

class CountingServer : public GameServer
{
    VT_CLASS(CountingServer, GameServer)
public:
    std::atomic<int> connects{0};
    int frames = 0;
    int processMessage(const Ref<BaseGameClient>&, const Ref<BaseGameMessage>&) override
    {
        return ++frames, 0;
    }
    int onConnect(const Ref<BaseGameClient>&) override { return ++connects, 0; }
};

double residentMiB()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / MIB;
}

} // namespace

int idlePeersMemory()
{
    constexpr int PEERS = 300;
    auto server = make<CountingServer>();
    int port = listenOnFreePort(*server);
    const double before = residentMiB();
    std::vector<Ref<Socket>> peers;
    std::thread peering([&] {
        std::vector<uint8_t> frame = numberedFrame(1, 0, size_t(MIB));
        for (int i = 0; i < PEERS; ++i) {
            Ref<Socket> s = Socket::createTcp();
            if (!s->connect(0x7F000001, port))
                return;
            while (server->connects.load() <= i)
                std::this_thread::yield();
            s->send(frame.data(), frame.size());
            peers.push_back(s);
        }
    });
    serveUntil(
        *server, [&] { return server->frames >= PEERS; }, 120);
    peering.join();
    auto idle = SteadyClock::now();
    while (secondsSince(idle) < 0.5)
        server->process(0);
    std::printf("%d idle peers after one 1 MiB frame each: %d frames served, resident %.0f MiB "
                "(%.0f MiB before)\n",
                PEERS, server->frames, residentMiB(), before);
    return 0;
}

// ---------------------------------------------------------------------------
// Closes and what they say
// ---------------------------------------------------------------------------

namespace {

void sayCase(const char* name, const std::vector<uint8_t>& bytes)
{
    auto server = make<GameServer>();
    int port = listenOnFreePort(*server);
    DebugLines debug;
    Captured out(1), err(2);
    Ref<Socket> peer = Socket::createTcp();
    peer->connect(0x7F000001, port);
    serveUntil(*server, [&] { return server->countConnectedClients() == 1; });
    peer->send(bytes.data(), bytes.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer->close();
    serveUntil(*server, [&] { return server->countConnectedClients() == 0; });
    size_t outLines = out.finish().size(), errLines = err.finish().size();
    std::vector<std::string> said = debug.take();
    std::printf("%s: %zu debug lines%s%s, %zu on standard output, %zu on standard error\n", name,
                said.size(),
                said.empty() ? "" : ", the first: ", said.empty() ? "" : said[0].c_str(), outLines,
                errLines);
}

std::vector<uint8_t> headerOf(int flag, int packed, int unpacked)
{
    ByteBuffer b(17);
    b.pokeInt(0, 1);
    b.pokeByte(4, uint8_t(flag));
    b.pokeInt(5, packed);
    b.pokeInt(9, unpacked);
    return b.bytes();
}

} // namespace

int closesSaid()
{
    std::vector<uint8_t> cut = headerOf(0, 1000, 1000);
    cut.resize(cut.size() + 483, 'x');
    sayCase("a frame cut off by the peer's close (a header and 483 of 1000 body bytes)", cut);
    sayCase("a malformed frame (packed flag 2)", headerOf(2, 4, 4));
    return 0;
}

int main(int argc, char** argv)
{
    const std::pair<const char*, int (*)()> cases[] = {
        {"handler drops its connection", handlerDropsItsConnection},
        {"descriptor limit", descriptorLimit},
        {"streaming server", streamingServer},
        {"unknown ids", unknownIds},
        {"idle peers", idlePeersMemory},
        {"closes", closesSaid},
        {"never read", neverRead},
        {"trickle", trickle},
        {"half frames", halfFrames},
        {"header dribblers", dribblers},
        {"packed bombs", packedBombs},
        {"mass close", massClose},
        {"broadcast memory", broadcastMemory},
    };
    constexpr const char* USAGE = "net_faults [word...]  (only the cases whose names hold one of "
                                  "the words; none: every case)";
    std::string about = "cases:";
    for (const auto& c : cases)
        about += std::string("\n  ") + c.first;
    const kxbench::Usage usage("net_faults", USAGE, about);
    usage.answerHelp(argc, argv);
    auto holds = [](const char* name, const std::string& word) {
        return std::string(name).find(word) != std::string::npos;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        bool known = !word.empty() && word[0] != '-';
        bool matches = false;
        for (const auto& c : cases)
            matches = matches || holds(c.first, word);
        if (!known || !matches)
            usage.refuse((known ? "no case's name holds '" : "unknown option '") + word + "'");
    }
    registerNetTypes();
    registerClass<EchoServer>("EchoServer");
    registerClass<GoodbyeHandler>("GoodbyeHandler");
    registerClass<InOrder>("InOrder");
    registerClass<CountingServer>("CountingServer");
    registerClass<PongHandler>("PongHandler");
    registerManyPeersTypes();
    for (const auto& [name, body] : cases) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || holds(name, argv[i]);
        if (wanted)
            inChild(name, body);
    }
    return 0;
}
