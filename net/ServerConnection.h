#pragma once
// ServerConnection: a client's connection to a server, dispatching each
// received message to the handler registered for its action id.
//
// Handlers may be registered before or after connecting and stay until
// unregistered; each action id has at most one handler. A dispatch handles
// at most MAX_MESSAGES_PER_DISPATCH messages, so a server that never stops
// sending cannot stall the caller; the rest wait for the next call.

#include "net/GameClient.h"
#include "net/MessageHandler.h"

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

    std::string _address;
    int _port = 0;
    Ref<Socket> _socket;
    Ref<GameClient> _client;
    std::vector<Ref<MessageHandler>> m_MessageHandlers;
    std::map<std::string, Ref<MessageHandler>> m_MessageLookup;

private:
    void reportUnhandled(int actionId) const;
};

} // namespace vt
