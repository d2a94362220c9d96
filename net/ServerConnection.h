#pragma once
// ServerConnection: a client's connection to a server, dispatching each
// received message to the handler registered for its action id.
//
// Handlers may be registered before or after connecting and stay until
// unregistered; each action id has at most one handler. A dispatch handles
// at most MAX_MESSAGES_PER_DISPATCH messages and, after the first, takes
// at most about MAX_BYTES_PER_DISPATCH bytes, counting what a packed frame
// inflates to, so a server that never stops sending, sends large frames,
// or frames that inflate a thousandfold, cannot stall the caller; the rest
// wait, in order, for the next call. Over TCP a dispatch asks the system
// nothing but its reads: one that finds nothing ends it. A handler may
// disconnect the connection and drop the last reference to it: the
// connection stays alive until the dispatch returns, and nothing more is
// dispatched once it is closed.
//
// A message nobody handles is said on standard output the first time its
// action id comes (for the first MAX_UNHANDLED_IDS_SAID ids); after that
// such messages are counted, and the counts are said in one line when they
// have changed, at most once every UNHANDLED_COUNT_INTERVAL_MS, so a peer
// cannot flood the output.

#include "net/GameClient.h"
#include "net/MessageHandler.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt {

class ServerConnection : public Object
{
    VT_CLASS(ServerConnection, Object)
public:
    static constexpr int CONNECTION_TYPE_TCP = 1;
    static constexpr int CONNECTION_TYPE_UDP = 2;
    static constexpr int CONNECTION_TYPE_BOTH = 3;
    static constexpr int MAX_MESSAGES_PER_DISPATCH = 256;
    /// Four reads: a quarter of the largest message. Reading and copying
    /// this much takes well under a millisecond.
    static constexpr size_t MAX_BYTES_PER_DISPATCH = 256 * 1024;
    static constexpr size_t MAX_UNHANDLED_IDS_SAID = 16;
    static constexpr int UNHANDLED_COUNT_INTERVAL_MS = 1000;

    ServerConnection() = default;
    ~ServerConnection() override;
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    /// Connects to the server over TCP (type 1) or UDP (type 2); 1 on
    /// success, 0 when the socket does not connect or the type makes none.
    /// Fails with "ServerConnection.Connect failed - invalid address (" +
    /// address + ")" when the address is empty or names no host, and with
    /// "ServerConnection.Connect failed - invalid port (" + port + ")"
    /// outside 1 to 32766.
    virtual int connect(const std::string& address, int port, int type);
    /// The client's Disconnect, when there is a client; 0.
    virtual int disconnect();
    /// Flush; 0.
    virtual int processMessages();
    /// The socket's connected state; 0 without a socket.
    virtual int isConnected();
    /// 1 when a message (or part of one) is waiting; 0 without a socket.
    virtual int isMessageReady();
    /// 1 when registered, 0 when this handler is registered already. Fails
    /// with "MessageHandler " + class + " cannot handle message ID " + id +
    /// " - already handled by " + other class, or "MessageHandler " + class
    /// + " does not handle any messages"; nothing is registered then.
    virtual int registerHandler(const Ref<MessageHandler>& handler);
    /// Takes the handler and its ids out; a handler that is not registered
    /// changes nothing. 0.
    virtual int UnRegisterHandler(const Ref<MessageHandler>& handler);
    /// The next whole message; Null while none is complete.
    virtual Ref<MessageIn> getNextMessage();
    /// The handler for the action id; Null when none.
    [[nodiscard]] virtual Ref<MessageHandler> findMessageHandler(int id) const;
    /// Hands waiting messages to their handlers (see above); 0.
    virtual int dispatchMessages();
    /// dispatchMessages; 0.
    virtual int Flush();
    /// Why the connection was closed (a malformed frame, a frame the
    /// server's close cut off, ...); "" while nothing has closed it.
    [[nodiscard]] std::string closeReason() const;

    std::string _address;
    int _port = 0;
    Ref<Socket> _socket;
    Ref<GameClient> _client;
    std::vector<Ref<MessageHandler>> m_MessageHandlers;
    std::map<std::string, Ref<MessageHandler>> m_MessageLookup;

private:
    /// dispatchMessages over a stream, after a first read of `read` bytes.
    void dispatchStream(const Ref<GameClient>& client, size_t read);
    void dispatchOne(const Ref<MessageIn>& message);
    /// One message with no handler: said or counted.
    void reportUnhandled(int actionId);
    /// The line of counts, when they changed and the interval has passed.
    void reportUnhandledCounts();

    struct Unhandled
    {
        uint64_t count = 0;
        uint64_t said = 0; // the count when it was last said
    };
    std::map<int, Unhandled> _unhandled; // the ids said in full
    Unhandled _otherUnhandled;           // ids past MAX_UNHANDLED_IDS_SAID
    uint64_t _countsSaidAtMs = 0;
    bool _countsSaid = false;
    bool _countsToSay = false; // a count changed since the line was last said
};

} // namespace vt
