// The POSIX socket layer on loopback: connecting, accepting with a
// time-out, bytes waiting, closed peers and datagrams.

#include "platform/socket/Socket.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/Random.h"
#include "support/Loopback.h"

using namespace vt;
using kxtest::LOOPBACK;

namespace {

/// A listening TCP socket on a random free port.
Ref<Socket> listenAnywhere(int& port)
{
    // Each attempt makes a fresh socket, so nothing of a failed bind or listen carries over to the
    // next port. After a failure port still holds the last number tried, so callers must test the
    // returned socket and not the port.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Ref<Socket> s = Socket::createTcp();
        port = randomInt(1024, 32766);
        if (s && s->bind(port) && s->listen(4))
            return s;
    }
    return nullptr;
}

// Keeps the listener alive beside the two ends, so a test can compare the client's remote port
// with the port that was listened on.
struct Pair
{
    Ref<Socket> listener, client, server;
};

Pair connectedPair()
{
    Pair p;
    int port = 0;
    p.listener = listenAnywhere(port);
    // gtest's ASSERT macros need a function that returns void, so failures are only recorded here
    // and the callers assert p.server before they use the pair.
    EXPECT_TRUE(p.listener);
    p.client = Socket::createTcp();
    // Connecting before accepting works in one thread: the system completes the handshake for a
    // listening socket, and the connection waits in its queue until accept takes it.
    EXPECT_TRUE(p.client->connect(LOOPBACK, port));
    p.server = p.listener->accept(kxtest::WAIT_MS);
    EXPECT_TRUE(p.server);
    return p;
}

// Bytes sent on loopback need not be readable at once, so this polls until at least n have come.
// The empty second callable means nothing is done between polls.
bool waitBytes(Socket& s, int n)
{
    return kxtest::pumpUntil([&] { return s.bytesWaiting() >= n; }, [] {});
}

} // namespace

TEST(Socket, ConnectAcceptAndExchange)
{
    Pair p = connectedPair();
    ASSERT_TRUE(p.server);
    EXPECT_EQ(p.server->remoteIp(), LOOPBACK);
    EXPECT_EQ(p.client->remoteIp(), LOOPBACK);
    EXPECT_EQ(p.client->remotePort(), p.listener->localPort());
    EXPECT_TRUE(p.client->isConnected());
    EXPECT_TRUE(p.server->isConnected());
    EXPECT_FALSE(p.server->hasWaitingData());

    EXPECT_EQ(p.client->send("hello", 5), 5);
    ASSERT_TRUE(waitBytes(*p.server, 5));
    EXPECT_EQ(p.server->bytesWaiting(), 5);
    char buf[8] = {};
    // A read shorter than what waits leaves the rest queued: 3 of the 5 bytes go, and receiveExact
    // takes the other 2.
    EXPECT_EQ(p.server->receive(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(p.server->bytesWaiting(), 2);
    EXPECT_TRUE(p.server->receiveExact(buf, 2, 100));
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(p.server->receive(buf, 8), 0); // nothing waiting: no block
    EXPECT_TRUE(p.server->isConnected());
}

TEST(Socket, AcceptGivesUpAfterItsTimeout)
{
    int port = 0;
    Ref<Socket> listener = listenAnywhere(port);
    ASSERT_TRUE(listener);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(listener->accept(30));
    // The bound is 25 ms for a 30 ms time-out, to allow for timer rounding. There is no upper
    // bound, so a busy machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    EXPECT_FALSE(listener->accept(-5)); // a negative time-out does not wait for ever
}

TEST(Socket, ClosedPeerIsNoticedAfterItsLastBytes)
{
    Pair p = connectedPair();
    ASSERT_TRUE(p.server);
    p.client->send("bye", 3);
    p.client->close();
    EXPECT_FALSE(p.client->isConnected());
    ASSERT_TRUE(waitBytes(*p.server, 3));
    EXPECT_TRUE(p.server->isConnected()); // its bytes are still to be read
    char buf[4];
    EXPECT_TRUE(p.server->receiveExact(buf, 3, 100));
    // With the three bytes read only the end of the stream is left. It is polled for, as the close
    // may arrive after the data.
    EXPECT_TRUE(kxtest::pumpUntil([&] { return !p.server->isConnected(); }, [] {}));
    EXPECT_FALSE(p.server->receiveExact(buf, 1, 100));
}

TEST(Socket, SendingToAGonePeerNeverKillsTheProcess)
{
    Pair p = connectedPair();
    ASSERT_TRUE(p.server);
    p.server->close();
    std::vector<uint8_t> block(65536, 1);
    // The first sends may still succeed; then the reset arrives and a send
    // fails without a broken-pipe signal, closing the socket.
    ASSERT_TRUE(kxtest::pumpUntil([&] { return !p.client->isOpen(); },
                                   [&] { p.client->send(block.data(), block.size()); }));
    // The failed send has closed the socket, so a further one reports -1 and not 0.
    EXPECT_EQ(p.client->send("x", 1), -1);
    EXPECT_FALSE(p.client->isConnected());
}

TEST(Socket, RefusedConnectFails)
{
    int port = 0;
    Ref<Socket> listener = listenAnywhere(port);
    ASSERT_TRUE(listener);
    // Binding first and closing then gives a port number that was free a moment ago, so the
    // connect below should be refused.
    listener->close(); // nothing listens there any more
    Ref<Socket> s = Socket::createTcp();
    EXPECT_FALSE(s->connect(LOOPBACK, port));
    EXPECT_FALSE(s->isConnected());
    EXPECT_FALSE(s->connect(LOOPBACK, 0));
}

TEST(Socket, DatagramsArriveWhole)
{
    Ref<Socket> a = Socket::createUdp(), b = Socket::createUdp();
    int port = 0;
    // port doubles as the success flag: a failed bind sets it back to 0 and the loop goes on.
    // After 100 failures it is still 0, which the assertion below catches.
    for (int attempt = 0; attempt < 100 && !port; ++attempt) {
        port = randomInt(1024, 32766);
        if (!b->bind(port))
            port = 0;
    }
    ASSERT_NE(port, 0);
    EXPECT_FALSE(b->listen(0)); // nothing to queue on UDP
    // Connecting a UDP socket exchanges no packets. It fixes the address that send uses, so it
    // succeeds at once.
    ASSERT_TRUE(a->connect(LOOPBACK, port));
    EXPECT_TRUE(a->isConnected());
    EXPECT_EQ(a->send("one", 3), 3);
    // Here 0 is success, the count of bytes in an empty datagram; a failed send gives -1.
    EXPECT_EQ(a->send("", 0), 0);
    EXPECT_EQ(a->send("three", 5), 5);
    std::vector<uint8_t> d;
    ASSERT_TRUE(b->waitReadable(kxtest::WAIT_MS));
    ASSERT_TRUE(b->receiveDatagram(d));
    EXPECT_EQ(std::string(d.begin(), d.end()), "one");
    // An empty datagram still counts as waiting, so it cannot block the rest.
    ASSERT_TRUE(kxtest::pumpUntil([&] { return b->hasWaitingData(); }, [] {}));
    ASSERT_TRUE(b->receiveDatagram(d));
    // The vector held "one" before, so being empty shows that each receive replaces its content.
    EXPECT_TRUE(d.empty());
    ASSERT_TRUE(b->waitReadable(kxtest::WAIT_MS));
    ASSERT_TRUE(b->receiveDatagram(d));
    EXPECT_EQ(std::string(d.begin(), d.end()), "three");
    EXPECT_FALSE(b->receiveDatagram(d));
}

TEST(Socket, UdpAcceptWaitsOutItsTimeout)
{
    Ref<Socket> u = Socket::createUdp();
    auto start = std::chrono::steady_clock::now();
    // Nothing can connect to a UDP socket, yet the time-out is waited out, so a loop polling
    // accept does not spin.
    EXPECT_FALSE(u->accept(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST(Socket, HostLookup)
{
    EXPECT_EQ(lookupHost("127.0.0.1"), std::vector<uint32_t>{LOOPBACK});
    std::vector<uint32_t> local = lookupHost("localhost");
    // The name may resolve to several addresses in any order, so only membership is checked.
    EXPECT_NE(std::find(local.begin(), local.end(), LOOPBACK), local.end());
    EXPECT_TRUE(lookupHost("").empty());
    EXPECT_EQ(ipToText(LOOPBACK), "127.0.0.1");
    // The first number is the highest byte: C0 is 192, A8 is 168, 0A is 10 and 01 is 1.
    EXPECT_EQ(ipToText(0xC0A80A01), "192.168.10.1");
}

TEST(Socket, ClosedSocketFailsQuietly)
{
    Ref<Socket> s = Socket::createTcp();
    s->close();
    // Closing twice must be harmless.
    s->close();
    char buf[4];
    EXPECT_FALSE(s->isOpen());
    EXPECT_EQ(s->send("x", 1), -1);
    EXPECT_EQ(s->receive(buf, 4), -1);
    // On a closed socket the queries answer 0 while send and receive answer -1.
    EXPECT_EQ(s->bytesWaiting(), 0);
    EXPECT_FALSE(s->bind(2000));
    EXPECT_FALSE(s->accept(0));
    EXPECT_EQ(s->localPort(), 0);
    EXPECT_EQ(s->remoteIp(), 0u);
}
