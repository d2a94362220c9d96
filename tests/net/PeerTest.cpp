// Careless and hostile peers on loopback: handlers that let go of their
// connection or server, a connect storm, a peer that never reads, the
// descriptor limit, a streaming server, unknown action ids, large frames,
// and the reason every close gives.

#include "net/FrameBuffer.h"
#include "platform/Hooks.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HostileFrames.h"
#include "ServingFixture.h"

using namespace vt;
using nettest::EchoServer;
using nettest::pass;
using nettest::pumpUntil;
using nettest::RecordingHandler;
using nettest::textMessage;

namespace {

constexpr size_t MIB = size_t(1) << 20;

class Peers : public nettest::Serving
{
protected:
    void TearDown() override
    {
        setClock(nullptr);
        Serving::TearDown();
    }

    /// The reasons read from the source of each EVENT_CLIENT_DISCONNECTED.
    static std::vector<std::string>& reasonsAtEvents()
    {
        static std::vector<std::string> reasons;
        return reasons;
    }
    static Ref<Object> readReason(int, const Ref<Object>& data, Object*)
    {
        auto* e = dynamic_cast<PlatformEvent*>(data.get());
        if (e && e->id == EVENT_CLIENT_DISCONNECTED)
            reasonsAtEvents().push_back(
                static_cast<BaseGameServer*>(e->source.get())->lastDisconnectReason());
        return data;
    }
    struct ReasonHook
    {
        ReasonHook()
        {
            reasonsAtEvents().clear();
            addHook(emitEventHook(), &readReason, 900, nullptr);
        }
        ~ReasonHook() { removeHook(emitEventHook(), &readReason, nullptr); }
    };
};

/// A raw peer whose connect has begun (see kxtest::startConnect).
int startConnect(int port, int receiveBuffer = 0)
{
    int fd = kxtest::startConnect(port, receiveBuffer);
    EXPECT_GE(fd, 0);
    return fd;
}

/// Fixes the send buffer of this process's socket whose peer is at the
/// local port, so that the system takes no more of what waits for that
/// peer as time goes on.
void pinSendBufferOfPeer(int peerPort, int bytes)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0 &&
            a.sin_family == AF_INET && ntohs(a.sin_port) == peerPort) {
            ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes), 0);
            return;
        }
    }
    ADD_FAILURE() << "no socket with a peer at port " << peerPort;
}

int localPortOf(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

/// Writes what the socket takes now; the bytes written.
size_t writeSome(int fd, const std::vector<uint8_t>& bytes, size_t from)
{
    ssize_t r = ::send(fd, bytes.data() + from, bytes.size() - from, MSG_NOSIGNAL | MSG_DONTWAIT);
    return r > 0 ? size_t(r) : 0;
}

std::vector<uint8_t> frameOf(int id, size_t bodySize, uint8_t fill)
{
    auto m = MessageOut::Create(id, 0);
    m->WriteData(make<ByteBuffer>(std::vector<uint8_t>(bodySize, fill)));
    return nettest::frameBytes(*m);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------
// Handlers that let go
// ---------------------------------------------------------------------------

namespace {

/// Disconnects on action 7 and drops the only reference to the connection.
class LettingGo : public MessageHandler
{
    VT_CLASS(LettingGo, MessageHandler)
public:
    explicit LettingGo(Ref<ServerConnection>* only) : _only(only) { m_HandledMessages = {7, 8}; }
    int handled = 0;
    int HandleMessage(const Ref<MessageIn>& message) override
    {
        ++handled;
        if (message->getActionID() == 7) {
            m_Connection->disconnect();
            *_only = nullptr;
        }
        return 0;
    }

private:
    Ref<ServerConnection>* _only;
};

/// Disconnects each client it serves and drops the only reference to itself.
class DroppingServer : public GameServer
{
    VT_CLASS(DroppingServer, GameServer)
public:
    DroppingServer(Ref<GameServer>* only, int* served) : _only(only), _served(served) {}
    int processMessage(const Ref<BaseGameClient>& client, const Ref<BaseGameMessage>&) override
    {
        ++*_served;
        client->disconnect();
        *_only = nullptr;
        return 0;
    }
    int onConnect(const Ref<BaseGameClient>&) override { return ++*_served, 0; }
    int onDisconnect(const Ref<BaseGameClient>&) override { return ++*_served, 0; }

private:
    Ref<GameServer>* _only;
    int* _served;
};

Ref<GameServer>* g_droppedOnEvent = nullptr;
int g_dropOn = 0;

/// A hook that drops the server when the event of g_dropOn comes.
Ref<Object> dropOnEvent(int, const Ref<Object>& data, Object*)
{
    auto* e = dynamic_cast<PlatformEvent*>(data.get());
    if (e && e->id == g_dropOn && g_droppedOnEvent)
        *g_droppedOnEvent = nullptr;
    return data;
}

} // namespace

TEST_F(Peers, ServersAndConnectionsOutliveAHandlerThatLetsGoOfThem)
{
    registerClass<LettingGo>("LettingGo");
    registerClass<DroppingServer>("DroppingServer");
    {
        SCOPED_TRACE("a message handler drops its connection");
        auto server = make<EchoServer>();
        int port = nettest::listenOnRandomPort(*server);
        Ref<ServerConnection> only = connectTo(*server, port);
        auto handler = make<LettingGo>(&only);
        only->registerHandler(handler);
        auto& side = server->getConnectedClients()[0];
        for (int id : {8, 7, 8, 8})
            side->send(MessageOut::Create(id, 0));
        ASSERT_TRUE(nettest::waitBytes(*only->_socket, 4 * 17));
        ServerConnection* connection = only.get();
        connection->dispatchMessages();
        EXPECT_FALSE(only);
        EXPECT_EQ(handler->handled, 2); // nothing after the disconnect
    }
    for (bool throughProcess : {false, true}) {
        SCOPED_TRACE(throughProcess ? "processMessage drops its server, in process"
                                    : "processMessage drops its server, in a pass");
        int served = 0;
        Ref<GameServer> only = make<DroppingServer>(&only, &served);
        int port = nettest::listenOnRandomPort(*only);
        auto a = connectTo(*only, port), b = connectTo(*only, port);
        served = 0;
        a->_client->Send(textMessage(1, "a"));
        b->_client->Send(textMessage(1, "b"));
        for (auto& c : only->getConnectedClients())
            ASSERT_TRUE(nettest::waitBytes(*c->_socketConnection, 19));
        GameServer* server = only.get();
        if (throughProcess) {
            // A connection waiting, so that the pass ends at once and more follow.
            Ref<Socket> waiting = nettest::rawConnect(port);
            server->process(50);
            EXPECT_GE(served, 3); // the new one accepted, both served
        } else {
            server->handleConnectedClients();
            EXPECT_EQ(served, 2); // both clients served in the pass that let go
        }
        EXPECT_FALSE(only);
    }
    for (int event : {EVENT_CLIENT_CONNECTED, EVENT_CLIENT_DISCONNECTED}) {
        SCOPED_TRACE(event == EVENT_CLIENT_CONNECTED
                         ? "a hook drops the server as a client connects"
                         : "a hook drops the server as one is removed");
        int hooks = 0;
        Ref<GameServer> unused;
        Ref<GameServer> only = make<DroppingServer>(&unused, &hooks);
        int port = nettest::listenOnRandomPort(*only);
        auto a = connectTo(*only, port);
        Ref<BaseGameClient> client = only->getConnectedClients()[0];
        Ref<Socket> next = nettest::rawConnect(port);
        hooks = 0;
        g_droppedOnEvent = &only;
        g_dropOn = event;
        addHook(emitEventHook(), &dropOnEvent, 900, nullptr);
        GameServer* server = only.get();
        if (event == EVENT_CLIENT_CONNECTED)
            EXPECT_TRUE(
                pumpUntil([&] { return !only; }, [&] { server->handleIncomingClients(0); }));
        else
            server->removeClient(client);
        removeHook(emitEventHook(), &dropOnEvent, nullptr);
        g_droppedOnEvent = nullptr;
        EXPECT_FALSE(only);
        EXPECT_EQ(hooks, 1); // onConnect or onDisconnect still ran
    }
}

// ---------------------------------------------------------------------------
// Many at once, and peers that do not read
// ---------------------------------------------------------------------------

TEST_F(Peers, EveryConnectionOfAStormIsServed)
{
    // Fewer than the benchmark's 1,000: both ends live in this one process.
    constexpr int CLIENTS = 200;
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    const std::vector<uint8_t> frame = nettest::frameBytes(*textMessage(1, "storm"));
    std::vector<pollfd> peers;
    for (int i = 0; i < CLIENTS; ++i)
        peers.push_back({startConnect(port), POLLOUT, 0});
    std::vector<size_t> got(CLIENTS, 0);
    int served = 0;
    auto step = [&] {
        pass(*server);
        if (::poll(peers.data(), peers.size(), 0) <= 0)
            return;
        for (size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].revents & POLLOUT) {
                EXPECT_EQ(writeSome(peers[i].fd, frame, 0), frame.size());
                peers[i].events = POLLIN;
            } else if (peers[i].revents & POLLIN) {
                uint8_t buffer[64];
                ssize_t r = ::recv(peers[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                got[i] += r > 0 ? size_t(r) : 0;
                if (got[i] >= frame.size()) {
                    ++served;
                    peers[i].events = 0;
                }
            }
        }
    };
    EXPECT_TRUE(pumpUntil([&] { return served == CLIENTS; }, step));
    EXPECT_EQ(server->countConnectedClients(), CLIENTS);
    for (auto& p : peers)
        ::close(p.fd);
}

TEST_F(Peers, APeerThatDoesNotReadIsClosedWithItsReasonAndTheOthersAreServed)
{
    FakeClock clock;
    setClock(&clock);
    ReasonHook reasons;
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto good = connectTo(*server, port);
    auto pongs = make<RecordingHandler>(std::vector<int>{109});
    good->registerHandler(pongs);
    // A round trip of the good client takes a few passes, whatever the others do.
    auto roundTrip = [&](const std::function<void()>& alsoEachPass) {
        size_t before = pongs->got.size();
        good->_client->Send(textMessage(9, "ping"));
        int passes = 0;
        bool answered = pumpUntil([&] { return pongs->got.size() > before; },
                                  [&] {
                                      alsoEachPass();
                                      pass(*server);
                                      good->dispatchMessages();
                                      ++passes;
                                  });
        return answered ? passes : -1;
    };

    // The slow peer sends 256 KiB frames as fast as the server takes them and
    // never reads the echoes; its small window soon leaves them waiting.
    int slow = startConnect(port, 4096);
    ASSERT_TRUE(
        pumpUntil([&] { return server->countConnectedClients() == 2; }, [&] { pass(*server); }));
    Ref<BaseGameClient> side = server->getConnectedClients()[1];
    pinSendBufferOfPeer(localPortOf(slow), 16 * 1024);
    const std::vector<uint8_t> frame = frameOf(1, 256 * 1024, 0xAB);
    size_t at = 0;
    auto feed = [&] { at = (at + writeSome(slow, frame, at)) % frame.size(); };
    ASSERT_TRUE(pumpUntil([&] { return side->outgoingBytes() > 0; },
                          [&] {
                              feed();
                              pass(*server);
                          }));
    // Once replies wait for it, the server reads nothing more from it.
    const size_t servedSlow = server->received.size();
    for (int i = 0; i < 20; ++i) {
        int passes = roundTrip(feed);
        EXPECT_GE(passes, 1);
        EXPECT_LE(passes, 20);
    }
    EXPECT_EQ(server->received.size(), servedSlow + 20); // the good client's pings alone

    // Each pass is the whole time-out later (a loaded system may still
    // have taken a few bytes in the pass before).
    ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 1; },
                          [&] {
                              clock.advance(BaseGameClient::SEND_TIMEOUT_MS);
                              pass(*server);
                          }));
    const std::string reason = "Send timed out: the peer took nothing for 5000 ms, with ";
    ASSERT_EQ(reasonsAtEvents().size(), 1u);
    EXPECT_EQ(reasonsAtEvents()[0].rfind(reason, 0), 0u) << reasonsAtEvents()[0];
    EXPECT_TRUE(debugSaid("closed: " + reason));
    EXPECT_GT(roundTrip([] {}), 0);
    ::close(slow);

    // Bytes the server sends of its own accord are kept up to the limit.
    int deaf = startConnect(port, 4096);
    ASSERT_TRUE(
        pumpUntil([&] { return server->countConnectedClients() == 2; }, [&] { pass(*server); }));
    side = server->getConnectedClients()[1];
    auto big = MessageOut::Create(3, 0);
    big->WriteData(make<ByteBuffer>(MIB));
    for (int i = 0; i < 16 && side->_socketConnection->isOpen(); ++i) {
        side->send(big);
        EXPECT_LE(side->outgoingBytes(), BaseGameClient::MAX_OUTGOING_BYTES);
    }
    ASSERT_TRUE(
        pumpUntil([&] { return server->countConnectedClients() == 1; }, [&] { pass(*server); }));
    EXPECT_EQ(server->lastDisconnectReason().rfind("Outgoing bytes past the limit: ", 0), 0u)
        << server->lastDisconnectReason();
    EXPECT_GT(roundTrip([] {}), 0);
    ::close(deaf);
}

// ---------------------------------------------------------------------------
// The descriptor limit
// ---------------------------------------------------------------------------

namespace {

using kxtest::processorSeconds;

/// The byte that came on fd within the time; 0 when none did.
char byteFrom(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    if (::poll(&p, 1, timeoutMs) <= 0 || ::read(fd, &byte, 1) != 1)
        return 0;
    return byte;
}

void sendByte(int fd, char byte)
{
    EXPECT_EQ(::write(fd, &byte, 1), 1);
}

/// From now on this process gets no descriptor for a new connection.
void runOutOfDescriptors()
{
#if KX_VPTR_CHECKS
    ASSERT_TRUE(kxtest::refuseAcceptsAsAtTheLimit());
#else
    int lowest = ::dup(0);
    ::close(lowest);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
#endif
}

/// Connects `first` clients, then on a byte `more` others; then asks for
/// an echo on the first and tells whether it came ('y' or 'n').
[[noreturn]] void connectAndPing(int port, int first, int more, int in, int out)
{
    std::vector<Ref<Socket>> peers;
    auto connect = [&](int count) {
        for (int i = 0; i < count; ++i) {
            peers.push_back(Socket::createTcp());
            peers.back()->connect(nettest::LOOPBACK, port);
        }
    };
    connect(first);
    byteFrom(in, 4 * nettest::WAIT_MS);
    connect(more);
    sendByte(out, 'q'); // all queued
    std::vector<uint8_t> ping = nettest::frameBytes(*textMessage(1, "still served"));
    std::vector<uint8_t> echo(ping.size());
    peers[0]->send(ping.data(), ping.size());
    sendByte(out,
             peers[0]->receiveExact(echo.data(), echo.size(), 2 * nettest::WAIT_MS) ? 'y' : 'n');
    byteFrom(in, 4 * nettest::WAIT_MS); // the peers stay open until told
    std::_Exit(0);
}

/// The server at the descriptor limit, in a process of its own: 0 when the
/// failed accept was said once and waited out, not spun on, and the
/// clients it had were still served; what it saw goes to `report`.
int serveAtTheDescriptorLimit(int report)
{
    constexpr int ACCEPTED = 4, MORE = 5;
    int said = 0;
    setDebugSink([&](const std::string& line) {
        said += line.find("cannot accept a connection: Too many open files") != line.npos;
    });
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    int toConnector[2], fromConnector[2];
    if (::pipe(toConnector) != 0 || ::pipe(fromConnector) != 0)
        return 2;
    pid_t connector = ::fork();
    if (connector == 0)
        connectAndPing(port, ACCEPTED, MORE, toConnector[0], fromConnector[1]);
    for (int i = 0; i < 200 && server->countConnectedClients() < ACCEPTED; ++i)
        server->process(20);
    runOutOfDescriptors();
    sendByte(toConnector[1], 'm');
    char queued = 0, answer = 0;
    for (int i = 0; i < 100 && !queued; ++i) {
        server->process(50);
        queued = byteFrom(fromConnector[0], 0);
    }
    const double before = processorSeconds();
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
        server->process(100);
    const double cpu = processorSeconds() - before;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < 100 && !answer; ++i) {
        server->process(50);
        answer = byteFrom(fromConnector[0], 0);
    }
    sendByte(toConnector[1], 'd');
    ::waitpid(connector, nullptr, 0);
    const std::string seen =
        "accepted " + std::to_string(server->countConnectedClients()) + " of " +
        std::to_string(ACCEPTED + MORE) + "; said " + std::to_string(said) + " time(s); " +
        std::to_string(cpu) + " s of processor time in " + std::to_string(wall) +
        " s; the first client " + (answer == 'y' ? "answered" : "not answered");
    EXPECT_EQ(::write(report, seen.data(), seen.size()), ssize_t(seen.size()));
    const bool held = server->countConnectedClients() == ACCEPTED && said == 1 && cpu < wall / 3 &&
                      answer == 'y' && queued;
    return held ? 0 : 1;
}

/// Runs `body` in a child process, whose descriptor limit the parent keeps
/// out of; passes when it returns 0. What it writes to its report
/// descriptor is shown on a failure.
void expectInAChild(const std::function<int(int report)>& body)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::_Exit(body(report[1]));
    }
    ::close(report[1]);
    std::string seen;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, size_t(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
}

} // namespace

TEST_F(Peers, AtTheDescriptorLimitTheServerSaysSoOnceAndWaits)
{
    expectInAChild(serveAtTheDescriptorLimit);
}

TEST_F(Peers, AtTheDescriptorLimitTheLongestHalfFrameGivesWayToAWaitingConnection)
{
#if KX_VPTR_CHECKS
    GTEST_SKIP() << "the sanitizer's vtable check cannot run at a real descriptor limit";
#endif
    // At the descriptor limit, in a process of its own, two peers holding half
    // a header and a client whose connection waits: 0 when the one whose
    // frame began first was closed for it and the client was served; what it
    // saw goes to `report`.
    auto giveWay = [&](int report) {
        FakeClock clock;
        setClock(&clock);
        auto server = make<EchoServer>();
        int port = nettest::listenOnRandomPort(*server);
        Ref<BaseGameClient> first, second;
        Ref<Socket> a = rawPeer(*server, port, &first), b = rawPeer(*server, port, &second);
        std::vector<uint8_t> header = nettest::header(1, 0, 4, 4);
        a->send(header.data(), 5);
        pumpUntil([&] { return first->frames().size() == 5; }, [&] { pass(*server); });
        clock.advance(1000);
        b->send(header.data(), 5);
        pumpUntil([&] { return second->frames().size() == 5; }, [&] { pass(*server); });
        Ref<Socket> waiting = nettest::rawConnect(port); // completed by the system, not accepted
        runOutOfDescriptors();
        for (int i = 0; i < 4; ++i)
            server->handleIncomingClients(0);
        std::vector<uint8_t> ping = nettest::frameBytes(*textMessage(1, "let in"));
        waiting->send(ping.data(), ping.size());
        const bool answered = pumpUntil([&] { return waiting->bytesWaiting() >= int(ping.size()); },
                                        [&] { pass(*server); });
        const std::string seen = "accepted " + std::to_string(server->countConnectedClients()) +
                                 "; first: \"" + first->closeReason() + "\"; second: \"" +
                                 second->closeReason() + "\"; the waiting client " +
                                 (answered ? "answered" : "not answered");
        EXPECT_EQ(::write(report, seen.data(), seen.size()), ssize_t(seen.size()));
        const bool gaveWay =
            answered && server->countConnectedClients() == 2 && second->closeReason().empty() &&
            first->closeReason() == "Descriptors exhausted: closed for a waiting connection, this "
                                    "peer's frame under way the longest (1000 ms): 5 of its 17 "
                                    "header bytes";
        return gaveWay ? 0 : 1;
    };
    expectInAChild(giveWay);
}

// ---------------------------------------------------------------------------
// What one dispatch does
// ---------------------------------------------------------------------------

namespace {

class Numbered : public MessageHandler
{
    VT_CLASS(Numbered, MessageHandler)
public:
    Numbered() { m_HandledMessages = {5}; }
    int next = 0;
    bool whole = true;
    int HandleMessage(const Ref<MessageIn>& message) override
    {
        whole = whole && message->ReadInt(0) == next && message->getBodySize() == int(MIB) &&
                message->ReadByte(int(MIB) - 1) == uint8_t(next);
        ++next;
        return 0;
    }
};

} // namespace

TEST_F(Peers, AStreamingServerLeavesEachDispatchShortAndLosesNothing)
{
    registerClass<Numbered>("Numbered");
    constexpr int FRAMES = 24;
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto handler = make<Numbered>();
    conn->registerHandler(handler);
    Ref<BaseGameClient> side = server->getConnectedClients()[0];
    int sent = 0;
    uint64_t mostRead = 0;
    auto step = [&] {
        while (sent < FRAMES && side->outgoingBytes() < 2 * MIB) {
            auto m = MessageOut::Create(5, 0);
            m->WriteData(make<ByteBuffer>(std::vector<uint8_t>(MIB, uint8_t(sent))));
            m->_messageData->pokeInt(0, sent++);
            side->send(m);
        }
        server->handleConnectedClients();
        const uint64_t before = conn->_client->bytesReceived();
        conn->dispatchMessages();
        mostRead = std::max(mostRead, conn->_client->bytesReceived() - before);
    };
    // Bounded by steps, not time: each step moves what the system's buffers
    // hold on loopback, at least a chunk, however loaded the machine is.
    for (int i = 0; i < 100000 && handler->next < FRAMES; ++i)
        step();
    ASSERT_EQ(handler->next, FRAMES);
    EXPECT_TRUE(handler->whole); // each frame whole, in order
    EXPECT_GT(mostRead, 0u);
    EXPECT_LE(mostRead, ServerConnection::MAX_BYTES_PER_DISPATCH + FrameBuffer::READ_CHUNK);
}

TEST_F(Peers, UnknownIdsAreSaidOnceEachThenCounted)
{
    FakeClock clock;
    setClock(&clock);
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto end = make<RecordingHandler>(std::vector<int>{5});
    conn->registerHandler(end);
    std::vector<uint8_t> stream;
    auto add = [&](int id, int times) {
        for (int i = 0; i < times; ++i)
            stream = nettest::concat(stream, nettest::frameBytes(*MessageOut::Create(id, 0)));
    };
    add(99, 2000);
    add(98, 3);
    for (int id = 200; id < 240; ++id) // more ids than are said in full
        add(id, 1);
    add(5, 1);
    Socket& out = *server->getConnectedClients()[0]->_socketConnection;
    ASSERT_EQ(out.send(stream.data(), stream.size()), int(stream.size()));
    testing::internal::CaptureStdout();
    bool ended = pumpUntil([&] { return !end->got.empty(); }, [&] { conn->dispatchMessages(); });
    clock.advance(ServerConnection::UNHANDLED_COUNT_INTERVAL_MS);
    conn->dispatchMessages();
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(ended);

    const int said = int(ServerConnection::MAX_UNHANDLED_IDS_SAID);
    const std::string first = "FUUUUU";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), first), said);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{first, "Message ID: 99",
                                        "Registered handlers:", " * RecordingHandler [5,  ]"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Message ID: 99"), 1);
    // The blocks, one line of counts after the first call, one at the end.
    EXPECT_EQ(lines.size(), size_t(4 * said + 2));
    EXPECT_EQ(lines.back(), "Messages without a handler so far: ID 98 3 times, ID 99 2000 times, " +
                                std::to_string(40 - (said - 2)) + " of other IDs");
}

// ---------------------------------------------------------------------------
// Large frames and closes
// ---------------------------------------------------------------------------

TEST_F(Peers, ALargeFrameLeavesNoLargeBufferOnceIdle)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto echo = make<RecordingHandler>(std::vector<int>{105});
    conn->registerHandler(echo);
    Ref<BaseGameClient> side = server->getConnectedClients()[0];
    const std::vector<uint8_t> frame = frameOf(5, MIB, 1);
    size_t at = 0, largest = 0;
    ASSERT_TRUE(pumpUntil(
        [&] { return !echo->got.empty(); },
        [&] {
            if (at < frame.size())
                at += size_t(
                    std::max(0, conn->_socket->sendSome(frame.data() + at, frame.size() - at)));
            pass(*server);
            conn->dispatchMessages();
            largest =
                std::max({largest, side->frames().capacity(), conn->_client->frames().capacity()});
        }));
    EXPECT_EQ(echo->got[0]->getBodySize(), int(MIB));
    EXPECT_GT(largest, MIB); // the frame was held whole on both sides
    pass(*server);
    conn->dispatchMessages();
    EXPECT_LE(side->frames().capacity(), FrameBuffer::ORDINARY_CAPACITY);
    EXPECT_LE(conn->_client->frames().capacity(), FrameBuffer::ORDINARY_CAPACITY);
}

namespace {

struct CloseCase
{
    const char* name;
    std::vector<uint8_t> bytes; // sent before the close
    bool closeAfter;
    const char* reason;
};

std::vector<CloseCase> closeCases()
{
    std::vector<uint8_t> cutBody = nettest::header(1, 0, 1000, 1000);
    cutBody.resize(cutBody.size() + 483, 'x');
    std::vector<uint8_t> cutHeader = nettest::header(1, 0, 1000, 1000);
    cutHeader.resize(10);
    // Past the buffer's own storage, read into a body of its own.
    std::vector<uint8_t> cutLarge = nettest::header(1, 0, 200000, 200000);
    cutLarge.resize(cutLarge.size() + 100000, 'x');
    return {
        {"a malformed frame", nettest::concat(nettest::header(1, 2, 4, 4), {1, 2, 3, 4}), false,
         "Malformed message: packed flag 2"},
        {"a frame cut in its body", cutBody, true,
         "Frame cut off by the peer's close: a header and 483 of its 1000 body bytes"},
        {"a large frame cut in its body", cutLarge, true,
         "Frame cut off by the peer's close: a header and 100000 of its 200000 body bytes"},
        {"a frame cut in its header", cutHeader, true,
         "Frame cut off by the peer's close: 10 of its 17 header bytes"},
        {"whole frames, then a close", nettest::frameBytes(*textMessage(1, "bye")), true,
         "Closed by the peer"},
    };
}

} // namespace

TEST_F(Peers, EveryCloseSaysWhyOnTheServer)
{
    ReasonHook reasons;
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    for (const auto& c : closeCases()) {
        SCOPED_TRACE(c.name);
        debugLines.clear();
        reasonsAtEvents().clear();
        Ref<BaseGameClient> side;
        Ref<Socket> peer = rawPeer(*server, port, &side);
        const int remotePort = peer->localPort();
        peer->send(c.bytes.data(), c.bytes.size());
        if (c.closeAfter)
            peer->close();
        ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 0; },
                              [&] { pass(*server); }));
        EXPECT_EQ(side->closeReason(), c.reason);
        EXPECT_EQ(reasonsAtEvents(), std::vector<std::string>{c.reason});
        EXPECT_EQ(debugLines.back(), "Connection from 127.0.0.1:" + std::to_string(remotePort) +
                                         " closed: " + c.reason);
    }
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    debugLines.clear();
    side->disconnect();
    side->disconnect(); // said once
    pass(*server);
    EXPECT_EQ(server->lastDisconnectReason(), "Closed by the server");
    EXPECT_EQ(debugLines, std::vector<std::string>{
                              "Connection from 127.0.0.1:" + std::to_string(peer->localPort()) +
                              " closed: Closed by the server"});
}

TEST_F(Peers, EveryCloseSaysWhyOnTheClient)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    for (const auto& c : closeCases()) {
        SCOPED_TRACE(c.name);
        debugLines.clear();
        auto conn = connectTo(*server, port);
        auto handler = make<RecordingHandler>(std::vector<int>{1});
        conn->registerHandler(handler);
        Ref<BaseGameClient> side = server->getConnectedClients().back();
        side->_socketConnection->send(c.bytes.data(), c.bytes.size());
        if (c.closeAfter)
            side->disconnect();
        ASSERT_TRUE(
            pumpUntil([&] { return conn->isConnected() == 0; }, [&] { conn->dispatchMessages(); }));
        EXPECT_EQ(conn->closeReason(), c.reason);
        EXPECT_EQ(debugLines.back(),
                  "Connection to 127.0.0.1:" + std::to_string(port) + " closed: " + c.reason);
        ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 0; },
                              [&] { pass(*server); }));
    }
    auto conn = connectTo(*server, port);
    conn->disconnect();
    EXPECT_EQ(conn->closeReason(), "Closed by the client");
}

TEST_F(Peers, ASendTheServerDoesNotTakeClosesTheClientWithItsReason)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    // More than the system buffers hold; the server never reads it.
    auto big = MessageOut::Create(1, 0);
    big->WriteData(make<ByteBuffer>(32 * MIB));
    conn->_client->Send(big);
    EXPECT_EQ(conn->isConnected(), 0);
    EXPECT_EQ(conn->closeReason().rfind("Send not completed: the server took ", 0), 0u)
        << conn->closeReason();
    EXPECT_TRUE(debugSaid("closed: Send not completed"));
}

// ---------------------------------------------------------------------------
// What the server holds for all its peers together
// ---------------------------------------------------------------------------

namespace {

/// Answers a frame holding (count, size) with count replies of size bytes.
class Replier : public EchoServer
{
    VT_CLASS(Replier, EchoServer)
public:
    int processMessage(const Ref<BaseGameClient>& client,
                       const Ref<BaseGameMessage>& message) override
    {
        if (message->getBodySize() != 8)
            return EchoServer::processMessage(client, message);
        for (int i = 0; i < message->ReadInt(0) && client->_socketConnection->isOpen(); ++i) {
            auto reply = MessageOut::Create(2, 0);
            reply->WriteData(make<ByteBuffer>(size_t(message->ReadInt(4))));
            client->send(reply);
        }
        return 0;
    }
    std::vector<int> acceptWaits; // what each pass of process waited for a connection
    int handleIncomingClients(int timeout) override
    {
        acceptWaits.push_back(timeout);
        return EchoServer::handleIncomingClients(timeout);
    }
};

std::vector<uint8_t> askFor(int count, int size)
{
    auto m = MessageOut::Create(1, 0);
    m->WriteInt(count);
    m->WriteInt(size);
    return nettest::frameBytes(*m);
}

} // namespace

TEST_F(Peers, TheServersTotalsCloseThePeerHoldingTheMostAndComeBackToZero)
{
    registerClass<Replier>("Replier");
    FakeClock clock;
    setClock(&clock);
    ReasonHook reasons;
    auto server = make<Replier>();
    server->setOutgoingTotalLimit(512 * 1024);
    server->setIncomingTotalLimit(300 * 1024);
    int port = nettest::listenOnRandomPort(*server);
    auto good = connectTo(*server, port);
    auto pongs = make<RecordingHandler>(std::vector<int>{109});
    good->registerHandler(pongs);
    auto roundTrip = [&] {
        size_t before = pongs->got.size();
        good->_client->Send(textMessage(9, "ping"));
        return pumpUntil([&] { return pongs->got.size() > before; },
                         [&] {
                             pass(*server);
                             good->dispatchMessages();
                         });
    };
    // A peer that never reads, its window small and the server's send buffer to it fixed.
    auto deaf = [&](const std::vector<uint8_t>& ask) {
        int fd = startConnect(port, 4096);
        const int before = server->countConnectedClients();
        EXPECT_TRUE(pumpUntil([&] { return server->countConnectedClients() > before; },
                              [&] { pass(*server); }));
        pinSendBufferOfPeer(localPortOf(fd), 16 * 1024);
        Ref<BaseGameClient> side = server->getConnectedClients().back();
        EXPECT_EQ(writeSome(fd, ask, 0), ask.size());
        EXPECT_TRUE(pumpUntil([&] { return side->outgoingBytes() > 0; }, [&] { pass(*server); }));
        return std::make_pair(fd, side);
    };
    auto [most, mostSide] = deaf(askFor(12, 32 * 1024));
    EXPECT_GT(server->outgoingTotal(), 300u * 1024);
    auto [next, nextSide] = deaf(askFor(6, 32 * 1024));
    // Queuing the second one's replies passed the total: the first, holding most, went.
    EXPECT_FALSE(mostSide->_socketConnection->isOpen());
    EXPECT_TRUE(nextSide->_socketConnection->isOpen());
    EXPECT_EQ(mostSide->closeReason().rfind("Outgoing bytes past the server's total: ", 0), 0u)
        << mostSide->closeReason();
    EXPECT_NE(mostSide->closeReason().find("the most of any"), std::string::npos);
    EXPECT_TRUE(debugSaid(" closed: Outgoing bytes past the server's total: "));
    // The whole of each buffer kept, the one sent in part too.
    EXPECT_GE(server->outgoingTotal(), nextSide->outgoingBytes());
    EXPECT_LE(server->outgoingTotal(), nextSide->outgoingBytes() + 32 * 1024 + 17);
    EXPECT_TRUE(roundTrip());

    // Half frames: the one holding most goes when reading more would pass the total.
    Ref<BaseGameClient> bigHalf, smallHalf;
    Ref<Socket> a = rawPeer(*server, port, &bigHalf), b = rawPeer(*server, port, &smallHalf);
    std::vector<uint8_t> part = nettest::header(1, 0, 200000, 200000);
    part.resize(part.size() + 180000, 'x');
    a->send(part.data(), part.size());
    ASSERT_TRUE(
        pumpUntil([&] { return bigHalf->frames().size() == part.size(); }, [&] { pass(*server); }));
    part.resize(17 + 150000);
    b->send(part.data(), part.size());
    ASSERT_TRUE(
        pumpUntil([&] { return !bigHalf->_socketConnection->isOpen(); }, [&] { pass(*server); }));
    EXPECT_EQ(bigHalf->closeReason().rfind("Received bytes past the server's total: 180017 bytes "
                                           "of frames held from this peer, the most of any",
                                           0),
              0u)
        << bigHalf->closeReason();
    EXPECT_TRUE(smallHalf->_socketConnection->isOpen());
    EXPECT_LE(server->incomingTotal(), 300u * 1024);
    EXPECT_TRUE(roundTrip());

    // Every other way a connection goes gives its bytes back too.
    ::close(next);           // the peer's close
    smallHalf->disconnect(); // the server's own
    Ref<BaseGameClient> late;
    Ref<Socket> malformed = rawPeer(*server, port, &late);
    std::vector<uint8_t> bad = nettest::header(1, 2, 4, 4);
    malformed->send(bad.data(), bad.size());
    Ref<Socket> dribbler = rawPeer(*server, port, nullptr);
    dribbler->send(bad.data(), 5);
    ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 1; },
                          [&] {
                              clock.advance(1000); // the dribbler's frame runs out of time
                              pass(*server);
                          }));
    good->disconnect();
    ASSERT_TRUE(
        pumpUntil([&] { return server->countConnectedClients() == 0; }, [&] { pass(*server); }));
    EXPECT_EQ(server->outgoingTotal(), 0u);
    EXPECT_EQ(server->incomingTotal(), 0u);
    ::close(most);
}

TEST_F(Peers, AHalfFramePastItsTimeLimitIsClosedAndAWholeOneInTimeIsServed)
{
    FakeClock clock;
    setClock(&clock);
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    std::vector<uint8_t> frame = nettest::frameBytes(*textMessage(1, std::string(100, 'q')));
    // One peer's frame comes a byte at a time but whole within the limit;
    // the other sends the header alone.
    Ref<BaseGameClient> slow, dribbler;
    Ref<Socket> inTime = rawPeer(*server, port, &slow);
    Ref<Socket> late = rawPeer(*server, port, &dribbler);
    for (size_t i = 0; i < frame.size(); ++i) {
        ASSERT_EQ(inTime->send(&frame[i], 1), 1);
        if (i < 17) {
            ASSERT_EQ(late->send(&frame[i], 1), 1);
        }
        ASSERT_TRUE(nettest::waitBytes(*slow->_socketConnection, 1));
        server->handleConnectedClients();
        clock.advance(i < 17 ? 200 : 10);
    }
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_EQ(server->received[0].client, slow.get());
    EXPECT_TRUE(dribbler->_socketConnection->isOpen());
    clock.advance(BaseGameClient::FRAME_TIMEOUT_MS);
    server->handleConnectedClients();
    EXPECT_FALSE(dribbler->_socketConnection->isOpen());
    EXPECT_EQ(dribbler->closeReason(),
              "Frame not whole within 5000 ms: a header and 0 of its 101 body bytes");
    EXPECT_TRUE(debugSaid("closed: Frame not whole within 5000 ms"));
    EXPECT_TRUE(slow->_socketConnection->isOpen());
}

TEST_F(Peers, ABroadcastToSlowPeersIsOneBufferHeldOnce)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    std::vector<int> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(startConnect(port, 4096));
        ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == i + 1; },
                              [&] { pass(*server); }));
        pinSendBufferOfPeer(localPortOf(peers.back()), 16 * 1024);
    }
    auto message = MessageOut::Create(3, 0);
    message->WriteData(make<ByteBuffer>(256 * 1024));
    EXPECT_EQ(server->sendGlobalMessage(message), 4);
    size_t perPeer = 0;
    for (const auto& c : server->getConnectedClients()) {
        EXPECT_GT(c->outgoingBytes(), 128u * 1024);
        perPeer += c->outgoingBytes();
    }
    // Four queues, one buffer: counted once.
    EXPECT_EQ(server->outgoingTotal(), size_t(message->getTotalSize()));
    EXPECT_GT(perPeer, 2 * server->outgoingTotal());
    for (int fd : peers)
        ::close(fd);
    ASSERT_TRUE(
        pumpUntil([&] { return server->countConnectedClients() == 0; }, [&] { pass(*server); }));
    EXPECT_EQ(server->outgoingTotal(), 0u);
}

TEST_F(Peers, PackedFramesCountAtWhatTheyInflateToInAPassAndADispatch)
{
    const int max = MessageIn::getMaxMessageSize();
    auto bomb = MessageOut::Create(5, 1);
    bomb->WriteData(make<ByteBuffer>(size_t(max)));
    const std::vector<uint8_t> one = nettest::frameBytes(*bomb);
    ASSERT_LT(one.size(), 4096u); // a thousandfold
    std::vector<uint8_t> three = nettest::concat(nettest::concat(one, one), one);

    // The server: one such frame a pass, beside a good client served in each.
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    Ref<BaseGameClient> goodSide;
    Ref<Socket> good = rawPeer(*server, port, &goodSide);
    peer->send(three.data(), three.size());
    ASSERT_TRUE(nettest::waitBytes(*side->_socketConnection, int(three.size())));
    // The bomber's first frame goes in the first pass; what it took past
    // its share is made up by the passes after, the good client served in
    // every one of them.
    std::vector<uint8_t> ping = nettest::frameBytes(*textMessage(9, "ping"));
    std::vector<uint8_t> sink(1 << 20);
    size_t fromBomber = 0, fromGood = 0, passes = 0;
    while (fromBomber < 2 && passes < 100) {
        good->send(ping.data(), ping.size());
        ASSERT_TRUE(nettest::waitBytes(*goodSide->_socketConnection, int(ping.size())));
        server->handleConnectedClients();
        ++passes;
        fromBomber = fromGood = 0;
        for (const auto& r : server->received)
            (r.client == side.get() ? fromBomber : fromGood) += 1;
        EXPECT_EQ(fromGood, passes);
        // The echoes are read, so that the server reads on.
        ASSERT_TRUE(pumpUntil([&] { return side->outgoingBytes() == 0; },
                              [&] {
                                  while (peer->receive(sink.data(), sink.size()) > 0) {
                                  }
                                  side->flushOutgoing();
                              }));
    }
    EXPECT_EQ(fromBomber, 2u);
    EXPECT_EQ(passes, 1 + (size_t(max) + 17) / GameServer::MAX_BYTES_PER_CLIENT);

    // The client: one such frame a dispatch.
    auto conn = connectTo(*server, port);
    auto handler = make<RecordingHandler>(std::vector<int>{5});
    conn->registerHandler(handler);
    Socket& out = *server->getConnectedClients().back()->_socketConnection;
    ASSERT_EQ(out.send(three.data(), three.size()), int(three.size()));
    ASSERT_TRUE(nettest::waitBytes(*conn->_socket, int(three.size())));
    for (size_t calls = 1; calls <= 3; ++calls) {
        conn->dispatchMessages();
        EXPECT_EQ(handler->got.size(), calls);
    }
    EXPECT_EQ(handler->got.back()->getBodySize(), max);
}

TEST_F(Peers, APassAcceptsTheConnectionsWaitingUpToItsBound)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    const int waiting = BaseGameServer::MAX_ACCEPTS_PER_PASS + 6;
    std::vector<Ref<Socket>> peers;
    for (int i = 0; i < waiting; ++i)
        peers.push_back(nettest::rawConnect(port)); // each completed by the system
    server->handleIncomingClients(0);
    EXPECT_EQ(server->countConnectedClients(), BaseGameServer::MAX_ACCEPTS_PER_PASS);
    server->handleIncomingClients(0);
    EXPECT_EQ(server->countConnectedClients(), waiting);
}

TEST_F(Peers, AConnectionsSystemSendBufferIsHeldToItsLimit)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> deaf = rawPeer(*server, port, &side); // never reads
    auto message = MessageOut::Create(3, 0);
    message->WriteData(make<ByteBuffer>(64 * 1024));
    // What the system takes for a peer that does not read, given time to
    // take all it will.
    for (int i = 0; i < 32; ++i) // 2 MiB
        side->send(message);
    for (int i = 0; i < 50; ++i) {
        side->flushOutgoing();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The system's buffers on both ends, with their overhead; left to grow,
    // the sending end alone takes megabytes.
    const uint64_t taken = side->bytesGiven() - side->outgoingBytes();
    EXPECT_LT(taken, uint64_t(4) * BaseGameServer::PEER_SEND_BUFFER);
    EXPECT_TRUE(side->_socketConnection->isOpen()) << side->closeReason();
}

TEST_F(Peers, APassOverItsBudgetServesOnlyLightClientsAndTheRestNextInTurn)
{
    registerClass<Replier>("Replier");
    auto server = make<Replier>();
    int port = nettest::listenOnRandomPort(*server);
    // Each ask is for half a MiB: a pass's budget answers `perPass` of them.
    const int replies = 8, replySize = 64 * 1024;
    const size_t perPass =
        (GameServer::PASS_BUDGET + replies * replySize - 1) / (replies * replySize);
    const size_t late = 4, askers = perPass + late;
    std::vector<Ref<Socket>> peers;
    std::vector<Ref<BaseGameClient>> sides(askers);
    for (size_t i = 0; i < askers; ++i)
        peers.push_back(rawPeer(*server, port, &sides[i]));
    // The good client, listed last, asks for little.
    Ref<BaseGameClient> goodSide;
    Ref<Socket> good = rawPeer(*server, port, &goodSide);
    std::vector<uint8_t> ping = nettest::frameBytes(*textMessage(9, "ping"));
    auto pingAndPass = [&] {
        good->send(ping.data(), ping.size());
        ASSERT_TRUE(nettest::waitBytes(*goodSide->_socketConnection, int(ping.size())));
        server->handleConnectedClients();
    };
    pingAndPass();
    ASSERT_EQ(server->received.size(), 1u);
    const std::vector<uint8_t> ask = askFor(replies, replySize);
    auto askFrom = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const int before = sides[i]->_socketConnection->bytesWaiting();
            peers[i]->send(ask.data(), ask.size());
            ASSERT_TRUE(nettest::waitBytes(*sides[i]->_socketConnection, before + int(ask.size())));
        }
    };
    // How many asks of each peer were answered.
    uint64_t perAnswer = 0;
    auto answered = [&] {
        std::vector<uint64_t> got;
        for (const auto& side : sides)
            got.push_back(side->bytesGiven() / perAnswer);
        return got;
    };
    auto expect = [&](std::initializer_list<std::pair<size_t, uint64_t>> runs) {
        std::vector<uint64_t> want;
        for (auto [n, asks] : runs)
            want.insert(want.end(), n, asks);
        return want;
    };

    // The first pass answers the asks its budget covers, and the good
    // client listed after them.
    askFrom(0, askers);
    pingAndPass();
    perAnswer = sides[0]->bytesGiven();
    ASSERT_GT(perAnswer, uint64_t(replies) * replySize);
    EXPECT_EQ(answered(), expect({{perPass, 1}, {late, 0}}));
    EXPECT_EQ(server->received.size(), 2u);
    // The next starts with those left, though the first ones ask again.
    askFrom(0, perPass);
    pingAndPass();
    EXPECT_EQ(answered(), expect({{perPass - late, 2}, {late, 1}, {late, 1}}));
    EXPECT_EQ(server->received.size(), 3u);
    pingAndPass();
    EXPECT_EQ(answered(), expect({{perPass, 2}, {late, 1}}));
    EXPECT_EQ(server->received.size(), 4u);
    // A pass cut short is followed by one that waits for no connection.
    // (The peers take their replies first: until they have, nothing more
    // is read from them.)
    std::vector<uint8_t> sink(1 << 20);
    for (size_t i = 0; i < askers; ++i)
        ASSERT_TRUE(pumpUntil([&] { return sides[i]->outgoingBytes() == 0; },
                              [&] {
                                  while (peers[i]->receive(sink.data(), sink.size()) > 0) {
                                  }
                                  sides[i]->flushOutgoing();
                              }));
    askFrom(0, askers);
    server->handleConnectedClients();
    server->acceptWaits.clear();
    server->process(20);
    ASSERT_FALSE(server->acceptWaits.empty());
    EXPECT_EQ(server->acceptWaits[0], 0);
    EXPECT_EQ(answered(), expect({{perPass, 3}, {late, 2}}));
    for (const auto& side : sides)
        EXPECT_TRUE(side->_socketConnection->isOpen()) << side->closeReason();
}

TEST_F(Peers, AClientsTurnEndsOnceWhatItWasGivenToSendPassesItsShare)
{
    registerClass<Replier>("Replier");
    auto server = make<Replier>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    // Three small asks at once, each answered past the share.
    std::vector<uint8_t> asks;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> ask = askFor(2, int(GameServer::MAX_BYTES_PER_CLIENT));
        asks.insert(asks.end(), ask.begin(), ask.end());
    }
    peer->send(asks.data(), asks.size());
    ASSERT_TRUE(nettest::waitBytes(*side->_socketConnection, int(asks.size())));
    std::vector<uint8_t> sink(1 << 20);
    uint64_t perAnswer = 0;
    for (uint64_t pass = 1; pass <= 3; ++pass) {
        server->handleConnectedClients();
        if (pass == 1)
            perAnswer = side->bytesGiven();
        EXPECT_EQ(side->bytesGiven(), pass * perAnswer);
        ASSERT_TRUE(pumpUntil([&] { return side->outgoingBytes() == 0; },
                              [&] {
                                  while (peer->receive(sink.data(), sink.size()) > 0) {
                                  }
                                  side->flushOutgoing();
                              }));
    }
    EXPECT_GT(perAnswer, 2 * GameServer::MAX_BYTES_PER_CLIENT);
}
