#pragma once
// BaseGameServer: listens on a TCP or UDP port and serves its clients.
//
// The owner calls process() repeatedly; each pass accepts the connections
// waiting, up to MAX_ACCEPTS_PER_PASS (the first accept waiting up to the
// given time), and then polls the clients in accept order. Every client
// whose peer has gone is removed and the pass goes on to the rest; a
// client with bytes waiting has them handed to processMessage as one
// header-less message. Connects and disconnects are announced as
// platform events whose source is the server, so a server lives in a Ref.
// Everything runs on the calling thread.
//
// A UDP server has no connections to accept: its accept waits out the time
// it is given and no client ever joins.
//
// Hooks, events and processMessage may disconnect clients, remove them, or
// drop the owner's last reference to the server: the server stays alive
// until the call that reached them returns. Each pass first sends what
// waits for each client (see BaseGameClient), so no peer that reads slowly
// holds up the others, and reads nothing more from a client while bytes
// still wait for it: a peer that does not read its replies gets no more
// work done for it, and is closed once it has taken nothing for the send
// time-out. The reason a client was closed is said on the debug
// output and can be read, while EVENT_CLIENT_DISCONNECTED and onDisconnect
// run, from lastDisconnectReason (the event's source is the server).
//
// What the server holds for all its clients together has limits too
// (PeerTotals): the bytes waiting to be sent to them, and the bytes of
// frames received from them in part, each DEFAULT_TOTAL_LIMIT (64 MiB)
// unless set otherwise. A reply or a read that would pass a limit closes
// the client holding the most of that kind (its reason names it and the
// bytes), not the one asking unless it is that client. A broadcast is
// built once and counted once, however many queues hold it. Once a large
// amount of memory was let go and nothing waits, the heap is trimmed.

#include "net/BaseGameClient.h"
#include "platform/Event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

/// Platform events of a server: data is the client's IPv4 address.
constexpr int EVENT_CLIENT_CONNECTED = EVENT_NET_CONNECT;
constexpr int EVENT_CLIENT_DISCONNECTED = EVENT_NET_DISCONNECT;

class BaseGameServer : public Object
{
    VT_CLASS(BaseGameServer, Object)
public:
    static constexpr int SERVER_TYPE_TCP = 1;
    static constexpr int SERVER_TYPE_UDP = 2;
    /// The most connections one pass accepts, so a storm of connects
    /// leaves each pass's work bounded.
    static constexpr int MAX_ACCEPTS_PER_PASS = 64;
    static constexpr size_t DEFAULT_TOTAL_LIMIT = PeerTotals::DEFAULT_LIMIT;
    /// The system's send buffer of each accepted connection. Left to
    /// itself the system lets it grow to megabytes for a peer that does
    /// not read, outside the server's own limits, and a few hundred such
    /// peers press on the memory of every connection on the machine (the
    /// system then drops packets, and every peer waits seconds for their
    /// resending). Held to this, what waits beyond it is the server's own,
    /// counted against its limits.
    static constexpr int PEER_SEND_BUFFER = 256 * 1024;

    BaseGameServer();
    BaseGameServer(const BaseGameServer&) = delete;
    BaseGameServer& operator=(const BaseGameServer&) = delete;

    /// The listening socket's local port; 0 when not listening.
    [[nodiscard]] virtual int getPortNumber() const;
    [[nodiscard]] virtual int countConnectedClients() const;
    [[nodiscard]] virtual const std::vector<Ref<BaseGameClient>>& getConnectedClients() const;
    /// Opens the listening socket for the server type on every local
    /// address, with the longest queue of pending connections the system
    /// allows (SOMAXCONN), so a burst of connects waits to be accepted
    /// instead of being refused; 1. Fails with "Could not create socket"
    /// for a type other than TCP and UDP or when the system gives no
    /// socket, and with "Could not bind socket (" + port + ")" when the
    /// port cannot be bound.
    virtual int startListening(int port);
    /// Disconnects every client (the list keeps them) and closes the
    /// listening socket; 0.
    virtual int stopListening();
    /// The message built (and packed) once and its bytes sent to every
    /// client in list order, each queue holding the same buffer; 0.
    virtual int sendGlobalData(const Ref<BaseGameMessage>& message);
    /// Passes of accept-then-poll while at most milliseconds have gone by
    /// (tested before each pass); 0. One pass may wait up to milliseconds
    /// in its accept, so the whole call can take about twice as long.
    virtual int process(int milliseconds);
    /// Accepts what waits: the first accept waiting at most timeout
    /// milliseconds, then up to MAX_ACCEPTS_PER_PASS in all without
    /// waiting; each new client is appended, announced with
    /// EVENT_CLIENT_CONNECTED, then onConnect. 0.
    /// At the descriptor limit, the client whose frame has been longest
    /// under way (half sent) is closed to take the waiting connection, so
    /// peers that send frames slowly on purpose cannot hold every
    /// descriptor. A connection that still cannot be taken for lack of
    /// descriptors (or memory) is said once, on standard error and the
    /// debug output, until an accept succeeds again, and the call waits out
    /// its time-out rather than return at once to a connection it cannot
    /// take.
    virtual int handleIncomingClients(int timeout);
    /// One poll of the clients (see above); 0.
    virtual int handleConnectedClients();
    /// Fails with "Needs overriding"; subclasses handle their clients' data here.
    virtual int processMessage(const Ref<BaseGameClient>& client,
                               const Ref<BaseGameMessage>& message);
    /// Takes the client out of the list and its bytes out of the server's
    /// totals, emits EVENT_CLIENT_DISCONNECTED, then onDisconnect; its
    /// socket is left as it is. 0.
    virtual int removeClient(const Ref<BaseGameClient>& client);
    /// Why the client removed last was closed (its closeReason); "" before
    /// any was removed.
    [[nodiscard]] const std::string& lastDisconnectReason() const noexcept
    {
        return _lastDisconnectReason;
    }
    /// The bytes waiting to be sent to all the clients, and their limit.
    [[nodiscard]] size_t outgoingTotal() const noexcept
    {
        return _totals->count(PeerTotals::OUTGOING);
    }
    void setOutgoingTotalLimit(size_t bytes) noexcept
    {
        _totals->setLimit(PeerTotals::OUTGOING, bytes);
    }
    /// The bytes of frames held from all the clients, and their limit.
    [[nodiscard]] size_t incomingTotal() const noexcept
    {
        return _totals->count(PeerTotals::INCOMING);
    }
    void setIncomingTotalLimit(size_t bytes) noexcept
    {
        _totals->setLimit(PeerTotals::INCOMING, bytes);
    }
    /// Hooks for subclasses; 0 here.
    virtual int onConnect(const Ref<BaseGameClient>& client);
    virtual int onDisconnect(const Ref<BaseGameClient>& client);

    /// A server of the type (SERVER_TYPE_TCP or SERVER_TYPE_UDP).
    static Ref<BaseGameServer> Create(int type);

    int _serverType = SERVER_TYPE_TCP;
    Ref<Socket> _serverSocket;
    std::vector<Ref<BaseGameClient>> _clients;

protected:
    /// Removes a client found gone in a pass, with its reason.
    void removeGone(const Ref<BaseGameClient>& client);
    void emitClientEvent(int eventId, const BaseGameClient* client);
    /// A reference that keeps the server alive through calls into hooks;
    /// Null for a server that no Ref holds (one on the stack).
    Ref<BaseGameServer> keepAlive();
    /// An accept that failed for lack of descriptors or memory: said once
    /// until an accept succeeds again, and the rest of the time-out waited
    /// out. Other failures are left alone.
    void acceptFailed(int error, uint64_t startedMs, int timeout);
    /// Closes the client whose frame has been longest under way, freeing
    /// its descriptor; false when no client has a frame under way.
    bool closeLongestFrameUnderWay();

    Ref<PeerTotals> _totals;
    /// The last pass left work for the next (its budget ran out), which
    /// then does not wait for a connection first.
    bool _passCutShort = false;

private:
    std::string _lastDisconnectReason;
    bool _acceptFailureSaid = false;
};

} // namespace vt
