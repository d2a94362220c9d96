// Servers, clients and dispatch on loopback: connects and disconnects with
// their events, messages both ways dispatched by action id, frames split
// and coalesced, hostile peers, and the bounds on one call's work.

#include "net/BaseGameServer.h"
#include "net/GameServer.h"
#include "net/MessageOut.h"
#include "net/ServerConnection.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include <chrono>

#include "HostileFrames.h"
#include "ServingFixture.h"

using namespace vt;
using nettest::EventRecorder;
using nettest::LOOPBACK;
using nettest::pass;
using nettest::pumpUntil;

namespace {

using nettest::EchoServer;
using nettest::OtherHandler;
using nettest::RawServer;
using nettest::RecordingHandler;
using nettest::textMessage;
using nettest::waitBytes;

// Adds nothing to nettest::Serving; the name of its own groups the tests below into one suite.
class Endpoint : public nettest::Serving
{
};

} // namespace

// ---------------------------------------------------------------------------
// Listening and connecting
// ---------------------------------------------------------------------------

TEST_F(Endpoint, ListeningFailures)
{
    // ADD_FAILURE after the call records a failure when no exception arrives; without it a call
    // that returned normally would pass unnoticed, because the text is checked only in the catch
    // block.
    try {
        BaseGameServer::Create(3)->startListening(2000);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not create socket");
    }
    // This server has to stay alive and listening through the loop below, since it is what makes
    // its port a taken one.
    auto first = GameServer::Create(BaseGameServer::SERVER_TYPE_TCP);
    int port = nettest::listenOnRandomPort(*first);
    EXPECT_EQ(first->getPortNumber(), port);
    // Two ways for a bind to fail: the first port is already held by the server above, and 70000
    // lies beyond 65535, the highest port number TCP has. Both must give the same text with the
    // refused number in it.
    for (int taken : {port, 70000}) {
        try {
            GameServer::Create(BaseGameServer::SERVER_TYPE_TCP)->startListening(taken);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Could not bind socket (" + std::to_string(taken) + ")");
        }
    }
}

TEST_F(Endpoint, ConnectChecksAddressAndPort)
{
    auto c = make<ServerConnection>();
    // The second pair also has a port above 32766, the highest one connect accepts. The address
    // error is still expected for it, so the address has to be checked before the port.
    const std::pair<std::string, int> bad[] = {{"", 2000}, {"", 40000}};
    for (const auto& [address, port] : bad) {
        try {
            c->connect(address, port, 1);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "ServerConnection.Connect failed - invalid address ()");
        }
    }
    // The accepted range ends at 32766, so 32767 is the first port refused above it. 65535 is
    // refused too, although TCP itself allows it, and so are 0 and negative numbers.
    for (int port : {32767, 0, -1, 65535}) {
        try {
            c->connect("127.0.0.1", port, 1);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "ServerConnection.Connect failed - invalid port (" +
                                                 std::to_string(port) + ")");
        }
    }
    // Only bad arguments throw. A peer that does not answer is reported through the return value,
    // as the next test shows, so this line holds whether or not something listens on the port.
    EXPECT_NO_THROW(c->connect("127.0.0.1", 32766, 1));
    EXPECT_EQ(c->_port, 32766);
}

TEST_F(Endpoint, ConnectWithoutAServerOrAType)
{
    // Listening and then stopping yields a port number that could be bound a moment ago and now
    // has no listener, which a fixed number could not promise.
    auto server = GameServer::Create(BaseGameServer::SERVER_TYPE_TCP);
    int port = nettest::listenOnRandomPort(*server);
    server->stopListening(); // nothing listens there now

    auto c = make<ServerConnection>();
    EXPECT_EQ(c->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP), 0);
    ASSERT_TRUE(c->_socket); // the socket stays, closed
    EXPECT_FALSE(c->_socket->isOpen());
    EXPECT_FALSE(c->_client);
    EXPECT_EQ(c->isConnected(), 0);
    EXPECT_EQ(c->isMessageReady(), 0);
    EXPECT_EQ(c->dispatchMessages(), 0);

    // Connecting with the combined type returns 0 and creates neither a client nor a socket, yet
    // the address is stored. The later calls show that isConnected and disconnect must cope with
    // both members being null.
    auto both = make<ServerConnection>();
    EXPECT_EQ(both->connect("localhost", port, ServerConnection::CONNECTION_TYPE_BOTH), 0);
    EXPECT_FALSE(both->_client);
    EXPECT_FALSE(both->_socket);
    EXPECT_EQ(both->_address, "localhost");
    EXPECT_EQ(both->isConnected(), 0);
    EXPECT_EQ(both->disconnect(), 0);
}

// ---------------------------------------------------------------------------
// Serving
// ---------------------------------------------------------------------------

TEST_F(Endpoint, ClientsAndServerExchangeMessagesBothWays)
{
    // Taken before the inner block opens and compared after it closes, when the server,
    // connections, handlers and messages declared inside have been released. A local moved out of
    // the block would still be alive at the comparison and make it fail, as would a reference
    // cycle.
    const long liveBefore = Object::liveCount();
    {
        EventRecorder events;
        auto server = make<EchoServer>();
        int port = nettest::listenOnRandomPort(*server);
        std::vector<Ref<ServerConnection>> conns;
        std::vector<Ref<RecordingHandler>> echoes, broadcasts;
        // Two handlers share each connection and divide the ids: 101 and 102 go to the first, 103
        // and 7 to the second. A message arriving in the wrong list therefore shows a fault in the
        // lookup by id.
        for (int i = 0; i < 3; ++i) {
            conns.push_back(connectTo(*server, port));
            echoes.push_back(make<RecordingHandler>(std::vector<int>{101, 102}));
            broadcasts.push_back(make<OtherHandler>(std::vector<int>{103, 7}));
            EXPECT_EQ(conns[size_t(i)]->registerHandler(echoes.back()), 1);
            EXPECT_EQ(conns[size_t(i)]->registerHandler(broadcasts.back()), 1);
        }
        EXPECT_EQ(server->connects, 3);
        // Checked before any message is sent, so the list holds just the three connects, one for
        // each client.
        ASSERT_EQ(EventRecorder::events().size(), 3u);
        for (const auto& e : EventRecorder::events()) {
            EXPECT_EQ(e.id, EVENT_CLIENT_CONNECTED);
            EXPECT_EQ(e.source, server.get());
            EXPECT_EQ(uint32_t(e.data), LOOPBACK);
            EXPECT_EQ(e.mods + e.x + e.y, 0);
            EXPECT_FALSE(e.hasExtra);
        }

        // Each client sends a text, a number and a packed text, with contents that depend on i. An
        // answer delivered to the wrong client would then carry the wrong text, number or letter.
        for (int i = 0; i < 3; ++i) {
            auto& client = conns[size_t(i)]->_client;
            client->Send(textMessage(1, "from " + std::to_string(i)));
            auto number = MessageOut::Create(2, 0);
            number->WriteInt(i * 1000);
            client->Send(number);
            client->Send(textMessage(3, std::string(2000, char('a' + i)), 1));
        }
        // One step drives both ends: the server takes in and answers, then the clients read.
        // Running one side alone would leave the exchange waiting for the other.
        auto step = [&] {
            pass(*server);
            for (auto& c : conns)
                c->processMessages();
        };
        // Delivery over a socket takes an unknown time even on loopback, so the step is repeated
        // until the condition holds. ASSERT ends the test on a timeout, because the indexing below
        // needs the messages to be there.
        ASSERT_TRUE(pumpUntil(
            [&] {
                for (int i = 0; i < 3; ++i)
                    if (echoes[size_t(i)]->got.size() < 2 || broadcasts[size_t(i)]->got.empty())
                        return false;
                return true;
            },
            step));
        // Three clients with three messages each make nine.
        ASSERT_EQ(server->received.size(), 9u);
        for (int i = 0; i < 3; ++i) {
            const auto& got = echoes[size_t(i)]->got;
            EXPECT_EQ(got[0]->getActionID(), 101);
            EXPECT_EQ(got[0]->ReadString(0, -1), "from " + std::to_string(i));
            EXPECT_EQ(got[1]->getActionID(), 102);
            EXPECT_EQ(got[1]->ReadInt(0), i * 1000);
            const auto& packed = broadcasts[size_t(i)]->got;
            // Exactly one message here means that the answer with id 103 went back to its sender
            // alone, not to the other two clients.
            ASSERT_EQ(packed.size(), 1u);
            EXPECT_EQ(packed[0]->getActionID(), 103);
            EXPECT_EQ(packed[0]->_isPacked, 1);
            // The unpacked body is 2001 bytes, the 2000 letters and one more. A smaller packed
            // size proves that the body really was compressed and not just flagged as packed.
            EXPECT_LT(packed[0]->_packedSize, 2001);
            EXPECT_EQ(packed[0]->ReadString(0, -1), std::string(2000, char('a' + i)));
            EXPECT_EQ(echoes[size_t(i)]->m_Connection, conns[size_t(i)].get());
        }

        // The return value counts the clients reached. The message has id 7, so it lands in the
        // second handler, behind the 103 already there; hence the wait for a size of 2 and the
        // look at index 1.
        EXPECT_EQ(server->sendGlobalMessage(textMessage(7, "everyone")), 3);
        ASSERT_TRUE(pumpUntil(
            [&] {
                for (auto& b : broadcasts)
                    if (b->got.size() < 2)
                        return false;
                return true;
            },
            step));
        for (auto& b : broadcasts)
            EXPECT_EQ(b->got[1]->ReadString(0, -1), "everyone");

        conns[0]->disconnect();
        EXPECT_EQ(conns[0]->isConnected(), 0);
        // The server learns of the disconnect only when a pass looks at that client, so passes are
        // run until the count falls from 3 to 2.
        ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 2; }, step));
        EXPECT_EQ(events.count(EVENT_CLIENT_DISCONNECTED), 1);
        EXPECT_EQ(uint32_t(EventRecorder::events().back().data), LOOPBACK);
        EXPECT_EQ(EventRecorder::events().back().source, server.get());
        EXPECT_EQ(server->disconnects, 1);

        server->stopListening();
        EXPECT_EQ(server->countConnectedClients(), 2); // the list keeps them
        // The step is empty on purpose: no server pass runs, so the clients can only be seeing
        // connections that stopListening itself closed.
        EXPECT_TRUE(
            pumpUntil([&] { return !conns[1]->isConnected() && !conns[2]->isConnected(); }, [] {}));
    }
    EXPECT_EQ(Object::liveCount(), liveBefore);
}

TEST_F(Endpoint, EveryGoneClientIsRemovedAndTheOthersServedInTheSamePass)
{
    EventRecorder events;
    auto server = make<RawServer>();
    int port = nettest::listenOnRandomPort(*server);
    std::vector<Ref<Socket>> gone;
    // The server's ends of the connections are kept so that the test can see when each close has
    // arrived, without running a pass that would already remove them.
    std::vector<Ref<BaseGameClient>> sides;
    for (int i = 0; i < 5; ++i) {
        Ref<BaseGameClient> side;
        gone.push_back(rawPeer(*server, port, &side));
        sides.push_back(side);
    }
    // Connected after the five that will go, so it is listed behind them. Removing entries while
    // walking the list must neither skip it nor end the walk early.
    Ref<BaseGameClient> last;
    Ref<Socket> b = rawPeer(*server, port, &last);
    // Two sends that have to come out as one piece of data, since this server reads whatever is
    // waiting and knows no message borders.
    b->send("da", 2);
    b->send("ta", 2);
    for (auto& peer : gone)
        peer->close();
    // Every close must be visible before the single pass below. One arriving later would leave its
    // client in the list and make the count of 1 fail.
    for (auto& side : sides)
        ASSERT_TRUE(pumpUntil([&] { return !side->isConnected(); }, [] {}));
    // Waits for the 2 + 2 bytes of both sends; a pass run earlier could find only the first half.
    ASSERT_TRUE(waitBytes(*last->_socketConnection, 4));

    server->handleConnectedClients();
    EXPECT_EQ(server->countConnectedClients(), 1);
    EXPECT_EQ(events.count(EVENT_CLIENT_DISCONNECTED), 5);
    ASSERT_EQ(server->received.size(), 1u); // the one listed after them, in the same pass
    EXPECT_EQ(server->received[0].first, last.get());
    EXPECT_EQ(server->received[0].second, "data"); // every waiting byte, unframed
}

TEST_F(Endpoint, AFramedServerRemovesEveryGoneClientAndServesTheRestInOnePass)
{
    EventRecorder events;
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    std::vector<Ref<Socket>> gone;
    // The server's end is not needed for these five, so null is passed in place of a place to
    // store it.
    for (int i = 0; i < 5; ++i)
        gone.push_back(rawPeer(*server, port, nullptr));
    Ref<BaseGameClient> last;
    Ref<Socket> b = rawPeer(*server, port, &last);
    pass(*server);
    for (auto& peer : gone)
        peer->close();
    std::vector<uint8_t> frame = nettest::frameBytes(*textMessage(1, "after them"));
    b->send(frame.data(), frame.size());
    // The whole frame must have arrived, otherwise the first pass would hold an incomplete message
    // and the count of 1 below would fail.
    ASSERT_TRUE(waitBytes(*last->_socketConnection, int(frame.size())));
    // A pass sees each close in its read and the next removes them all;
    // the one listed after them is served in both.
    server->handleConnectedClients();
    ASSERT_EQ(server->received.size(), 1u);
    // A second frame gives the removing pass something to deliver as well, so that received grows
    // from 1 to 2 only if that pass still reaches the last client.
    b->send(frame.data(), frame.size());
    ASSERT_TRUE(waitBytes(*last->_socketConnection, int(frame.size())));
    server->handleConnectedClients();
    EXPECT_EQ(server->countConnectedClients(), 1);
    EXPECT_EQ(events.count(EVENT_CLIENT_DISCONNECTED), 5);
    ASSERT_EQ(server->received.size(), 2u);
    EXPECT_EQ(server->received[1].client, last.get());
}

TEST_F(Endpoint, BaseServerLeavesMessagesToSubclassesAndProcessKeepsItsBudget)
{
    auto base = BaseGameServer::Create(BaseGameServer::SERVER_TYPE_TCP);
    try {
        // Null arguments will do, because the base version throws without needing a client or a
        // message.
        base->processMessage(nullptr, nullptr);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Needs overriding");
    }
    // With no clients connected both broadcast calls return 0 and do not throw.
    EXPECT_EQ(base->sendGlobalData(textMessage(1, "x")), 0);
    auto server = GameServer::Create(BaseGameServer::SERVER_TYPE_TCP);
    EXPECT_EQ(server->sendGlobalMessage(textMessage(1, "x")), 0);
    int port = nettest::listenOnRandomPort(*server);
    Ref<Socket> peer = nettest::rawConnect(port);
    // The peer is already connecting, yet a negative budget must not accept it, which the count of
    // 0 confirms.
    EXPECT_EQ(server->process(-1), 0); // no pass at all
    EXPECT_EQ(server->countConnectedClients(), 0);
    // A budget of 0 still makes a pass, unlike a negative one: these calls are the only thing here
    // that can accept the waiting peer.
    EXPECT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 1; },
                          [&] { server->process(0); }));
}

// ---------------------------------------------------------------------------
// Framing over the stream
// ---------------------------------------------------------------------------

TEST_F(Endpoint, FramesSplitByteByByteReachTheServerWhole)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    // Sent packed, so the 101 bytes expected at the end are the inflated body: 100 letters and one
    // more byte.
    auto message = textMessage(5, std::string(100, 'q'), 1);
    std::vector<uint8_t> frame = nettest::frameBytes(*message);
    for (size_t i = 0; i < frame.size(); ++i) {
        // Runs before byte i is sent, so it checks that the i bytes already delivered, fewer than
        // a whole frame, have not produced a message.
        EXPECT_TRUE(server->received.empty()) << "after byte " << i;
        ASSERT_EQ(peer->send(&frame[i], 1), 1);
        // The previous pass took the earlier bytes out of the socket, so one waiting byte is the
        // new one. Without the wait a pass could run too early, and several bytes could then
        // arrive together.
        ASSERT_TRUE(waitBytes(*side->_socketConnection, 1));
        server->handleConnectedClients();
    }
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_EQ(server->received[0].actionId, 5);
    EXPECT_EQ(server->received[0].body.size(), 101u);
}

TEST_F(Endpoint, FramesSplitByteByByteReachTheClientWhole)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto handler = make<RecordingHandler>(std::vector<int>{5});
    conn->registerHandler(handler);
    std::vector<uint8_t> frame = nettest::frameBytes(*textMessage(5, "split"));
    // The bytes go out through the socket of the server's end, past the message layer, because
    // sending a message would write a whole frame.
    Socket& out = *server->getConnectedClients()[0]->_socketConnection;
    for (size_t i = 0; i < frame.size(); ++i) {
        EXPECT_TRUE(handler->got.empty()) << "after byte " << i;
        ASSERT_EQ(out.send(&frame[i], 1), 1);
        // A connection counts as ready as soon as bytes are waiting, even when they do not
        // complete a frame. The dispatch that follows must store the partial frame and return
        // without calling a handler.
        ASSERT_TRUE(pumpUntil([&] { return conn->isMessageReady() == 1; }, [] {}));
        conn->dispatchMessages();
    }
    ASSERT_EQ(handler->got.size(), 1u);
    EXPECT_EQ(handler->got[0]->ReadString(0, -1), "split");
}

TEST_F(Endpoint, CoalescedFramesAreAllDeliveredInOrder)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    std::vector<uint8_t> stream;
    for (int id = 1; id <= 5; ++id)
        stream = nettest::concat(stream, nettest::frameBytes(*textMessage(id, "m")));
    std::vector<uint8_t> sixth = nettest::frameBytes(*textMessage(6, "last one"));
    // The sixth frame has 26 bytes: a 17-byte header, 8 letters and one more. Cutting it after 10
    // splits it inside the header, so the server has to keep a part from which it cannot yet read
    // the sizes.
    stream.insert(stream.end(), sixth.begin(), sixth.begin() + 10);
    peer->send(stream.data(), stream.size());
    ASSERT_TRUE(pumpUntil([&] { return server->received.size() == 5; },
                          [&] { server->handleConnectedClients(); }));
    // The other 16 bytes complete the kept part. If the server had dropped it after the fifth
    // message, these bytes would be read as the start of a new frame.
    peer->send(sixth.data() + 10, sixth.size() - 10);
    ASSERT_TRUE(pumpUntil([&] { return server->received.size() == 6; },
                          [&] { server->handleConnectedClients(); }));
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(server->received[size_t(id - 1)].actionId, id);
}

namespace {

/// Keeps the messages of even action ids, lets go of the others.
class KeepingServer : public GameServer
{
    VT_CLASS(KeepingServer, GameServer)
public:
    // Holding a Ref here is what the test is about: the message outlives processMessage, so the
    // reading side may not use the same object for a later frame while it is held.
    std::vector<Ref<MessageIn>> kept;
    int handled = 0;
    int processMessage(const Ref<BaseGameClient>&, const Ref<BaseGameMessage>& message) override
    {
        // Counts the messages let go as well, so the test can wait until all eight have been
        // handled and any overwriting would have happened.
        ++handled;
        Ref<MessageIn> in = cast<MessageIn>(message);
        if (in->getActionID() % 2 == 0)
            kept.push_back(in);
        return 0;
    }
};

} // namespace

TEST_F(Endpoint, AMessageTheServerKeepsIsNotFilledAgainByTheFramesAfterIt)
{
    registerClass<KeepingServer>("KeepingServer");
    auto server = make<KeepingServer>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    std::vector<uint8_t> stream;
    // Message n carries n letters, so both its id and its length identify it. A kept message
    // filled again by a later frame would show the later values.
    for (int id = 1; id <= 8; ++id)
        stream = nettest::concat(
            stream, nettest::frameBytes(*textMessage(id, std::string(size_t(id), 'a'))));
    peer->send(stream.data(), stream.size());
    ASSERT_TRUE(
        pumpUntil([&] { return server->handled == 8; }, [&] { server->handleConnectedClients(); }));
    ASSERT_EQ(server->kept.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Index 0 stands for id 2 and index 3 for id 8, the even ids in the order they were sent.
        const int id = 2 * int(i) + 2;
        EXPECT_EQ(server->kept[i]->getActionID(), id);
        EXPECT_EQ(server->kept[i]->ReadString(0, -1), std::string(size_t(id), 'a'));
    }
}

TEST_F(Endpoint, WaitingMessagesAfterTheFirstAreKept)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto& side = server->getConnectedClients()[0];
    side->send(textMessage(1, "first"));
    side->send(textMessage(2, "second"));
    // Both frames must be in the socket before the first read: 17 + 5 + 1 bytes for "first" and 17
    // + 6 + 1 for "second". Only then can that read come upon more than the message it returns.
    ASSERT_TRUE(waitBytes(*conn->_socket, 23 + 24));
    Ref<MessageIn> m = conn->_client->GetWaitingMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ReadString(0, -1), "first");
    // The second message is fetched through the connection, the first was fetched through its
    // client. Whatever the first read took in beyond its own frame must therefore be found by
    // either way of asking.
    m = conn->getNextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ReadString(0, -1), "second");
    EXPECT_FALSE(conn->getNextMessage());
}

TEST_F(Endpoint, FromSocketReadsExactlyOneFrame)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    Ref<BaseGameClient> side;
    Ref<Socket> peer = rawPeer(*server, port, &side);
    // The test reads this socket itself and runs no server pass meanwhile, as a pass would take
    // the bytes away. The Ref also keeps the socket reachable when side is given another client
    // below.
    Ref<Socket> in = side->_socketConnection;
    std::vector<uint8_t> stream = nettest::concat(nettest::frameBytes(*textMessage(1, "one", 1)),
                                                  nettest::frameBytes(*textMessage(2, "two")));
    peer->send(stream.data(), stream.size());
    Ref<MessageIn> m = MessageIn::FromSocket(in);
    EXPECT_EQ(m->ReadString(0, -1), "one");
    // Header 17, three letters and one more byte make 21. Reading beyond the first frame would
    // lose bytes here, because nothing holds them between two calls.
    EXPECT_EQ(in->bytesWaiting(), 21); // the second frame is still in the socket
    EXPECT_EQ(MessageIn::FromSocket(in)->getActionID(), 2);

    // An unpacked body must have equal sizes; 5 against 6 contradict each other, so the end of
    // this frame is unknown.
    std::vector<uint8_t> bad = nettest::header(1, 0, 5, 6);
    peer->send(bad.data(), bad.size());
    EXPECT_THROW(MessageIn::FromSocket(in), Exception);
    EXPECT_FALSE(in->isOpen()); // the stream cannot be followed any further

    // A new connection is needed, since the malformed frame closed the first one.
    Ref<Socket> other = rawPeer(*server, port, &side);
    // The header announces 50 body bytes and none follow, so reading can end only through the
    // close.
    std::vector<uint8_t> part = nettest::header(1, 0, 50, 50);
    other->send(part.data(), part.size());
    other->close(); // the body never comes
    try {
        MessageIn::FromSocket(side->_socketConnection);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Malformed message: truncated frame");
    }
}

// ---------------------------------------------------------------------------
// Hostile peers
// ---------------------------------------------------------------------------

TEST_F(Endpoint, HostileFramesCloseOnlyTheirOwnConnection)
{
    // One server and one good client live through the whole loop, so damage left behind by one
    // frame would show up in the rounds after it.
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto good = connectTo(*server, port);
    auto handler = make<RecordingHandler>(std::vector<int>{109});
    good->registerHandler(handler);
    for (const auto& f : nettest::hostileFrames()) {
        SCOPED_TRACE(f.name);
        // Cleared for each frame, so that the search below cannot be satisfied by a line from an
        // earlier round.
        debugLines.clear();
        EventRecorder events;
        Ref<BaseGameClient> side;
        Ref<Socket> peer = rawPeer(*server, port, &side);
        peer->send(f.bytes.data(), f.bytes.size());
        // Picked out by its name in the table, so renaming that entry there breaks this test. Its
        // header is valid, and the server rightly waits for more; only the close turns it into an
        // error, with a reason other than the table's.
        const bool truncated = std::string(f.name) == "truncated body";
        if (truncated)
            peer->close(); // the rest never comes
        // rawPeer brought the count to 2, the good client and this one. It must fall back to 1,
        // leaving the good client.
        ASSERT_TRUE(pumpUntil([&] { return server->countConnectedClients() == 1; },
                              [&] { pass(*server); }));
        EXPECT_EQ(events.count(EVENT_CLIENT_DISCONNECTED), 1);
        for (const auto& r : server->received)
            EXPECT_NE(r.client, side.get());
        const std::string reason =
            truncated ? "Frame cut off by the peer's close: a header and 10 of its 100 body bytes"
                      : f.error;
        // rfind with position 0 matches only at the start of the text, so the reason may go on
        // after the part given in the table.
        EXPECT_EQ(server->lastDisconnectReason().rfind(reason, 0), 0u)
            << server->lastDisconnectReason();
        EXPECT_TRUE(debugSaid(" closed: " + reason));
        // In the truncated case the peer closed its own end, so only the other frames can show
        // that the server did the closing.
        if (!truncated) {
            EXPECT_TRUE(pumpUntil([&] { return !peer->isConnected(); }, [] {}));
        }
        // The well-behaved client is still served.
        size_t before = handler->got.size();
        // Id 9 comes back as 109, the id the good client's handler is registered for.
        good->_client->Send(textMessage(9, f.name));
        ASSERT_TRUE(pumpUntil([&] { return handler->got.size() > before; },
                              [&] {
                                  pass(*server);
                                  good->dispatchMessages();
                              }));
        EXPECT_EQ(handler->got.back()->ReadString(0, -1), f.name);
    }
}

TEST_F(Endpoint, AMalformedFrameFromTheServerClosesTheConnection)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto handler = make<RecordingHandler>(std::vector<int>{1});
    conn->registerHandler(handler);
    // Written straight to the socket, as a header with a flag that is neither 0 nor 1 and an empty
    // body.
    std::vector<uint8_t> bad = nettest::header(1, 7, 0, 0);
    server->getConnectedClients()[0]->_socketConnection->send(bad.data(), bad.size());
    // dispatchMessages has to report the bad frame by closing and logging; an exception leaving it
    // would fail the test here.
    ASSERT_TRUE(
        pumpUntil([&] { return conn->isConnected() == 0; }, [&] { conn->dispatchMessages(); }));
    EXPECT_TRUE(handler->got.empty());
    EXPECT_TRUE(debugSaid("Malformed message: packed flag 7"));
}

TEST_F(Endpoint, OneCallHandlesABoundedNumberOfFrames)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    // Id 104 marks the server's answers to the burst, id 4 the messages it sends directly further
    // down; one handler counts both.
    auto handler = make<RecordingHandler>(std::vector<int>{4, 104});
    conn->registerHandler(handler);

    // Client to server: a burst of frames is served a slice per pass.
    std::vector<uint8_t> burst;
    // Messages without a body are bare headers of 17 bytes, so the burst is 100 * 17 = 1700 bytes.
    for (int i = 0; i < 100; ++i)
        burst = nettest::concat(burst, nettest::frameBytes(*MessageOut::Create(4, 0)));
    conn->_socket->send(burst.data(), burst.size());
    Ref<BaseGameClient> side = server->getConnectedClients()[0];
    // With the whole burst already in the socket, the number handled by one pass is set by the
    // limit and not by how much has arrived.
    ASSERT_TRUE(waitBytes(*side->_socketConnection, int(burst.size())));
    server->handleConnectedClients();
    EXPECT_EQ(server->received.size(), size_t(GameServer::MAX_FRAMES_PER_CLIENT));
    server->handleConnectedClients();
    // Two passes cover the 100 frames only while MAX_FRAMES_PER_CLIENT is at least 50; lowering it
    // further means adding passes here.
    EXPECT_EQ(server->received.size(), 100u);

    // Server to client: the same for one dispatch.
    ASSERT_TRUE(waitBytes(*conn->_socket, int(burst.size())));
    for (int i = 0; i < 200; ++i)
        side->send(MessageOut::Create(4, 0));
    // 100 answers and 200 direct messages, each a bare header of 17 bytes, make 5100 bytes.
    ASSERT_TRUE(waitBytes(*conn->_socket, 300 * 17));
    conn->dispatchMessages();
    EXPECT_EQ(handler->got.size(), size_t(ServerConnection::MAX_MESSAGES_PER_DISPATCH));
    conn->dispatchMessages();
    // The second call must finish what the first left, which needs MAX_MESSAGES_PER_DISPATCH to be
    // at least 150.
    EXPECT_EQ(handler->got.size(), 300u);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

TEST_F(Endpoint, RegisteringHandlers)
{
    // Never connected: registering and looking up handlers needs no socket.
    auto conn = make<ServerConnection>();
    auto first = make<RecordingHandler>(std::vector<int>{5, 6});
    EXPECT_EQ(conn->registerHandler(first), 1);
    EXPECT_EQ(debugLines, (std::vector<std::string>{"Handler added: 5", "Handler added: 6"}));
    EXPECT_EQ(first->m_Connection, conn.get());
    EXPECT_EQ(conn->registerHandler(first), 0); // the same object again
    EXPECT_EQ(conn->m_MessageHandlers.size(), 1u);

    // The free id 7 comes before the taken 6. Registration must be all or nothing, so the checks
    // below look for a 7 left behind and for a connection pointer already set.
    auto clash = make<OtherHandler>(std::vector<int>{7, 6});
    try {
        conn->registerHandler(clash);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "MessageHandler OtherHandler cannot handle message ID 6 - already "
                               "handled by RecordingHandler");
    }
    EXPECT_FALSE(conn->findMessageHandler(7));
    EXPECT_EQ(clash->m_Connection, nullptr);

    auto idle = make<RecordingHandler>(std::vector<int>{});
    try {
        conn->registerHandler(idle);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "MessageHandler RecordingHandler does not handle any messages");
    }
    EXPECT_EQ(conn->m_MessageHandlers.size(), 1u);
    // Only ids 5 and 6 of the first handler; neither refused handler may have added an entry.
    EXPECT_EQ(conn->m_MessageLookup.size(), 2u);

    // Unregistering one never registered changes nothing, even for ids it shares.
    EXPECT_EQ(conn->UnRegisterHandler(clash), 0);
    EXPECT_EQ(conn->findMessageHandler(6), first);
    // The return value is 0 here as well as for the handler that was never registered, so it does
    // not tell the two apart. The state has to be looked at instead.
    EXPECT_EQ(conn->UnRegisterHandler(first), 0);
    EXPECT_FALSE(conn->findMessageHandler(5));
    EXPECT_FALSE(conn->findMessageHandler(6));
    EXPECT_TRUE(conn->m_MessageHandlers.empty());
    EXPECT_EQ(first->m_Connection, nullptr);
    EXPECT_EQ(conn->registerHandler(clash), 1); // 6 is free now
    // Drops the last reference to the connection. The handler's m_Connection does not own it,
    // otherwise the connection would live on and the pointer would still be set.
    conn = nullptr;
    EXPECT_EQ(clash->m_Connection, nullptr); // never left pointing at a connection gone
}

TEST_F(Endpoint, UnhandledMessagesAreReportedAndDropped)
{
    auto server = make<EchoServer>();
    int port = nettest::listenOnRandomPort(*server);
    auto conn = connectTo(*server, port);
    auto gone = make<RecordingHandler>(std::vector<int>{5});
    auto kept = make<RecordingHandler>(std::vector<int>{8, 9});
    auto other = make<OtherHandler>(std::vector<int>{10});
    conn->registerHandler(gone);
    conn->registerHandler(kept);
    conn->registerHandler(other);
    // Leaves id 5 without a handler, so the first message below finds nobody while the second must
    // still be delivered.
    conn->UnRegisterHandler(gone);

    auto& side = server->getConnectedClients()[0];
    side->send(textMessage(5, "nobody"));
    side->send(textMessage(10, "somebody"));
    // 17 + 6 + 1 and 17 + 8 + 1 bytes. Both frames must be there, because dispatchMessages is
    // called just once.
    ASSERT_TRUE(waitBytes(*conn->_socket, 24 + 26));
    // Removes the lines written while registering, so the exact comparison at the end sees only
    // those of the dispatch.
    debugLines.clear();
    testing::internal::CaptureStdout();
    conn->dispatchMessages();
    std::string out = testing::internal::GetCapturedStdout();
    // Compared character by character: each id is followed by a comma and a space, and another
    // space comes before the bracket. The handler unregistered above must be missing from the
    // list.
    EXPECT_EQ(out, "FUUUUU\n"
                   "Message ID: 5\n"
                   "Registered handlers:\n"
                   " * RecordingHandler [8, 9,  ]\n"
                   " * OtherHandler [10,  ]\n");
    EXPECT_TRUE(gone->got.empty());
    ASSERT_EQ(other->got.size(), 1u);
    EXPECT_EQ(other->got[0]->ReadString(0, -1), "somebody");
    EXPECT_EQ(debugLines, (std::vector<std::string>{"Received a message", "Received a message"}));
}

// ---------------------------------------------------------------------------
// UDP
// ---------------------------------------------------------------------------

TEST_F(Endpoint, UdpServerListensAndWaitsInsteadOfSpinning)
{
    auto server = GameServer::Create(BaseGameServer::SERVER_TYPE_UDP);
    nettest::listenOnRandomPort(*server);
    ASSERT_TRUE(server->_serverSocket);
    EXPECT_EQ(server->_serverSocket->kind(), Socket::UDP);
    // A steady clock is not moved by changes of the system time. The check asks for 25 of the 30
    // ms, leaving some slack for timer rounding; a call that returned at once would fail it.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server->handleIncomingClients(30), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    EXPECT_EQ(server->process(10), 0);
    EXPECT_EQ(server->countConnectedClients(), 0);
}

TEST_F(Endpoint, UdpConnectionSendsAndReceivesOneFramePerDatagram)
{
    Ref<Socket> peer = Socket::createUdp();
    int port = 0;
    // Tries random ports until one can be bound, with 0 marking a failed attempt. The upper end is
    // 32766 because connect refuses anything higher.
    for (int attempt = 0; attempt < 100 && !port; ++attempt) {
        port = randomInt(1024, 32766);
        if (!peer->bind(port))
            port = 0;
    }
    ASSERT_NE(port, 0);
    auto conn = make<ServerConnection>();
    // Returns 1 although the peer has not answered: UDP has no handshake, so being connected says
    // nothing about the other side.
    ASSERT_EQ(conn->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_UDP), 1);
    EXPECT_EQ(conn->isConnected(), 1);
    auto handler = make<RecordingHandler>(std::vector<int>{3});
    conn->registerHandler(handler);

    auto message = textMessage(3, "over udp", 1);
    conn->_client->Send(message);
    std::vector<uint8_t> datagram;
    ASSERT_TRUE(peer->waitReadable(nettest::WAIT_MS));
    ASSERT_TRUE(peer->receiveDatagram(datagram));
    // The datagram holds the frame and nothing else, byte for byte what toBuffer gives.
    EXPECT_EQ(datagram, message->toBuffer()->bytes());

    // The peer's socket was only bound so far; connecting it to the client's local port gives the
    // plain sends below a destination.
    ASSERT_TRUE(peer->connect(LOOPBACK, conn->_socket->localPort()));
    std::vector<uint8_t> bad = nettest::header(3, 0, 40, 40); // no body follows
    peer->send(bad.data(), bad.size());
    // The good frame follows the incomplete one directly. Were datagrams joined like a stream, its
    // bytes would be taken for the missing 40 body bytes and the message would be lost.
    peer->send(datagram.data(), datagram.size());
    ASSERT_TRUE(
        pumpUntil([&] { return !handler->got.empty(); }, [&] { conn->dispatchMessages(); }));
    EXPECT_EQ(handler->got.size(), 1u);
    EXPECT_EQ(handler->got[0]->ReadString(0, -1), "over udp");
    // 17 header bytes and the 40 announced make 57, while the datagram held only the 17.
    EXPECT_TRUE(debugSaid("Malformed message: frame of 57 bytes exceeds the 17 bytes held"));
    EXPECT_EQ(conn->isConnected(), 1); // a bad datagram is dropped, not the connection
}
