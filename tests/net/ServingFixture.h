/*
 * Servers and handlers here append what reaches them to public vectors and counters, so a test
 * drives the server itself and then reads the results. The `Serving` fixture registers these
 * classes by name and sends debug output into `debugLines` until its teardown. Its connecting
 * helpers note the server's client count, connect, and pump until the count rises, so the peer
 * they return is normally one the server has already accepted. A failed expectation in them marks
 * the test failed but does not stop it.
 */
#pragma once
// What the endpoint tests share: an echo server, a server of raw bytes,
// recording handlers, and a fixture that captures the debug output and
// connects clients and raw peers to a server.

#include "net/BaseGameServer.h"
#include "net/GameServer.h"
#include "net/MessageOut.h"
#include "net/ServerConnection.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include "NetTestSupport.h"

namespace nettest {

using namespace vt;

/// Echoes every frame back with its action id + 100, and remembers it.
class EchoServer : public GameServer
{
    VT_CLASS(EchoServer, GameServer)
public:
    struct Received
    {
        // Keeps no client alive: compare it with a known client, but do not follow it once that
        // client may be gone.
        BaseGameClient* client;
        int actionId;
        std::vector<uint8_t> body;
    };
    std::vector<Received> received;
    int connects = 0, disconnects = 0;

    int processMessage(const Ref<BaseGameClient>& client,
                       const Ref<BaseGameMessage>& message) override
    {
        Ref<MessageIn> in = cast<MessageIn>(message);
        EXPECT_TRUE(in);
        // Recorded before the reply is sent, so a test that has received the reply already finds
        // its entry. Action id 7 is stored as 7 and answered as 107.
        received.push_back({client.get(), in->getActionID(), in->_messageData->bytes()});
        auto out = MessageOut::Create(in->getActionID() + 100, in->_isPacked);
        out->WriteData(in->_messageData);
        client->send(out);
        return 0;
    }
    int onConnect(const Ref<BaseGameClient>&) override { return ++connects, 0; }
    int onDisconnect(const Ref<BaseGameClient>&) override { return ++disconnects, 0; }
};

/// Takes its clients' bytes unframed, as the base server hands them over.
class RawServer : public BaseGameServer
{
    VT_CLASS(RawServer, BaseGameServer)
public:
    std::vector<std::pair<BaseGameClient*, std::string>> received;
    int processMessage(const Ref<BaseGameClient>& client,
                       const Ref<BaseGameMessage>& message) override
    {
        received.emplace_back(client.get(), message->ReadString(0, -1));
        return 0;
    }
};

class RecordingHandler : public MessageHandler
{
    VT_CLASS(RecordingHandler, MessageHandler)
public:
    // The list is assigned in the body because a constructor's initialiser list cannot name a
    // member inherited from the base.
    explicit RecordingHandler(std::vector<int> ids) { m_HandledMessages = std::move(ids); }
    std::vector<Ref<MessageIn>> got;
    int HandleMessage(const Ref<MessageIn>& message) override
    {
        got.push_back(message);
        return 0;
    }
};

class OtherHandler : public RecordingHandler
{
    VT_CLASS(OtherHandler, RecordingHandler)
public:
    using RecordingHandler::RecordingHandler;
};

class Serving : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        registerClass<EchoServer>("EchoServer");
        registerClass<RawServer>("RawServer");
        registerClass<RecordingHandler>("RecordingHandler");
        registerClass<OtherHandler>("OtherHandler");
        // The sink captures `this`, so it has to be replaced before the fixture is destroyed;
        // `TearDown` does that.
        setDebugSink([this](const std::string& line) { debugLines.push_back(line); });
    }
    void TearDown() override { setDebugSink({}); }

    // Searches line by line, so text split over two captured lines is not found. Lines pile up
    // over the whole test, so a match may come from an earlier step.
    bool debugSaid(const std::string& text) const
    {
        for (const auto& l : debugLines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    /// A connection to the server, accepted by it.
    Ref<ServerConnection> connectTo(BaseGameServer& server, int port)
    {
        auto c = make<ServerConnection>();
        // Read before connecting, so the newcomer cannot be counted already: with 2 clients
        // present, the wait ends at 3.
        int before = server.countConnectedClients();
        EXPECT_EQ(c->connect("127.0.0.1", port, ServerConnection::CONNECTION_TYPE_TCP), 1);
        EXPECT_TRUE(pumpUntil([&] { return server.countConnectedClients() > before; },
                              [&] { pass(server); }));
        return c;
    }

    /// A raw peer accepted by the server, and the server's side of it.
    Ref<Socket> rawPeer(BaseGameServer& server, int port, Ref<BaseGameClient>* serverSide)
    {
        int before = server.countConnectedClients();
        Ref<Socket> s = rawConnect(port);
        EXPECT_TRUE(pumpUntil([&] { return server.countConnectedClients() > before; },
                              [&] { server.handleIncomingClients(0); }));
        // Takes the last client in the list for the newcomer, which relies on the server appending
        // and on no other peer being accepted during the wait. Pass null when the server's side is
        // not needed.
        if (serverSide)
            *serverSide = server.getConnectedClients().back();
        return s;
    }

    std::vector<std::string> debugLines;
};

inline Ref<MessageOut> textMessage(int id, const std::string& text, uint8_t packed = 0)
{
    auto m = MessageOut::Create(id, packed);
    m->WriteString(text);
    return m;
}

inline bool waitBytes(Socket& s, int n)
{
    // Nothing drives a server while this waits, so the bytes must already be on their way. More
    // than `n` bytes satisfy it too.
    return pumpUntil([&] { return s.bytesWaiting() >= n; }, [] {});
}

} // namespace nettest
