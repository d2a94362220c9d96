/*
 * Runs a single-threaded serving loop: process alternates accepting with polling, and the poll
 * flushes each client, drops those that are gone and passes waiting data to processMessage. The
 * clients share one PeerTotals, joined on accept and left on removal. Calls that reach hooks hold
 * a reference to the server, and the poll walks a copy of the client list, since a hook may change
 * either. processMessage throws here, so a server whose clients send data needs a subclass.
 */
#include "net/BaseGameServer.h"

#include "framework/Problems.h"
#include "platform/Event.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/Time.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace vt {

BaseGameServer::BaseGameServer() : _totals(make<PeerTotals>()) {}

Ref<BaseGameServer> BaseGameServer::Create(int type)
{
    auto server = make<BaseGameServer>();
    server->_serverType = type;
    return server;
}

int BaseGameServer::getPortNumber() const
{
    return _serverSocket ? _serverSocket->localPort() : 0;
}

int BaseGameServer::countConnectedClients() const
{
    return static_cast<int>(_clients.size());
}

const std::vector<Ref<BaseGameClient>>& BaseGameServer::getConnectedClients() const
{
    return _clients;
}

int BaseGameServer::startListening(int port)
{
    Ref<Socket> socket;
    if (_serverType == SERVER_TYPE_TCP)
        socket = Socket::createTcp();
    else if (_serverType == SERVER_TYPE_UDP)
        socket = Socket::createUdp();
    if (!socket)
        throw Exception("Could not create socket");
    if (!socket->bind(port)) {
        socket->close();
        throw Exception("Could not bind socket (" + std::to_string(port) + ")");
    }
    socket->listen(SOMAXCONN);
    // Stored only once bound, so a call that throws leaves an earlier _serverSocket in place.
    _serverSocket = socket;
    return 1;
}

int BaseGameServer::stopListening()
{
    for (const auto& client : _clients)
        client->disconnect();
    if (_serverSocket)
        _serverSocket->close();
    return 0;
}

int BaseGameServer::sendGlobalData(const Ref<BaseGameMessage>& message)
{
    // Without clients the message is not even built, which saves the packing.
    if (!message || _clients.empty())
        return 0;
    Ref<ByteBuffer> bytes = message->toBuffer();
    // The loop walks a copy, so a change to _clients during a send does not invalidate it. The
    // buffer is shared by the queues and must not be altered from here on.
    for (const auto& client : std::vector<Ref<BaseGameClient>>(_clients))
        client->sendBuffer(bytes);
    return 0;
}

int BaseGameServer::process(int milliseconds)
{
    Ref<BaseGameServer> alive = keepAlive();
    const uint64_t start = millis();
    // Compared as signed numbers, so a negative time makes no pass at all. With 0, passes run as
    // long as the clock still shows the starting millisecond.
    while (int64_t(millis() - start) <= int64_t(milliseconds)) {
        handleIncomingClients(_passCutShort ? 0 : milliseconds);
        handleConnectedClients();
    }
    return 0;
}

int BaseGameServer::handleIncomingClients(int timeout)
{
    if (!_serverSocket)
        return 0;
    Ref<BaseGameServer> alive = keepAlive();
    const uint64_t start = timeout > 0 ? millis() : 0; // for a failed accept to wait out
    // isOpen is asked again each round, because onConnect or an event listener may have closed the
    // listening socket.
    for (int accepted = 0; accepted < MAX_ACCEPTS_PER_PASS && _serverSocket->isOpen(); ++accepted) {
        int error = 0;
        Ref<Socket> socket = _serverSocket->accept(accepted == 0 ? timeout : 0, &error);
        // EMFILE and ENFILE are the process's and the system's descriptor limits, which closing a
        // client can relieve. The second accept does not wait, as the connection is already
        // queued.
        if (!socket && (error == EMFILE || error == ENFILE) && closeLongestFrameUnderWay())
            socket = _serverSocket->accept(0, &error);
        if (!socket) {
            if (accepted == 0)
                acceptFailed(error, start, timeout);
            else if (error != 0)
                acceptFailed(error, start, 0); // said, but the pass goes on at once
            return 0;
        }
        // Lets the next spell of failures be reported again.
        _acceptFailureSaid = false;
        socket->limitSendBuffer(PEER_SEND_BUFFER);
        Ref<BaseGameClient> client = BaseGameClient::Create(socket);
        client->countIn(_totals);
        // The client is in the totals and the list before the event and onConnect run, so both can
        // already find it there or remove it.
        _clients.push_back(client);
        emitClientEvent(EVENT_CLIENT_CONNECTED, client.get());
        onConnect(client);
    }
    return 0;
}

// Looks for the smallest start time that is not 0, the value for no frame under way: of 0, 500 and
// 200 the client at 200 is closed. It stays in _clients, and removing it is left to the poll.
bool BaseGameServer::closeLongestFrameUnderWay()
{
    BaseGameClient* oldest = nullptr;
    for (const auto& client : _clients) {
        const uint64_t since = client->frameUnderWaySince();
        // A socket already closed would free no descriptor, so its client is passed over.
        if (since != 0 && client->_socketConnection && client->_socketConnection->isOpen() &&
            (!oldest || since < oldest->frameUnderWaySince()))
            oldest = client.get();
    }
    if (!oldest)
        return false;
    oldest->closeForWaitingConnection();
    return true;
}

void BaseGameServer::acceptFailed(int error, uint64_t startedMs, int timeout)
{
    if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM)
        return; // nothing waits, or the connection went before it was taken
    if (!_acceptFailureSaid)
        reportProblem("Server on port " + std::to_string(getPortNumber()) +
                      " cannot accept a connection: " + std::strerror(error) +
                      "; its clients are still served");
    _acceptFailureSaid = true;
    // The connection stays queued, so the socket stays ready: waiting here
    // is what keeps the serving loop from spinning.
    const uint64_t waited = millis() - startedMs;
    // With a time-out of 100 and 30 ms gone by, 70 are slept. A time-out of 0 never waits, so
    // startedMs does not matter then.
    if (timeout > 0 && waited < uint64_t(timeout))
        delay(uint32_t(uint64_t(timeout) - waited));
}

int BaseGameServer::handleConnectedClients()
{
    Ref<BaseGameServer> alive = keepAlive();
    {
        // A copy, so processMessage may add or remove clients safely.
        const std::vector<Ref<BaseGameClient>> clients(_clients);
        // Each client gets at most one processMessage call a pass, so a peer with a steady stream
        // of data takes turns with the others.
        for (const auto& client : clients) {
            // Comes before the tests below: a flush that empties the queue lets the client be
            // served in this same pass, and a client found unconnected after it is removed at
            // once.
            client->flushOutgoing();
            if (!client->isConnected()) {
                removeGone(client);
                continue;
            }
            // A peer is served more once it has taken the replies it was given.
            if (client->outgoingBytes() == 0 && client->isMessageWaiting())
                processMessage(client, client->getWaitingMessage());
        }
    } // the clients removed are let go here, unless the owner holds them
    _totals->trimIfIdle();
    return 0;
}

void BaseGameServer::removeGone(const Ref<BaseGameClient>& client)
{
    // Has to come first, because removeClient copies closeReason before it tells anyone.
    client->notePeerGone();
    removeClient(client);
}

int BaseGameServer::processMessage(const Ref<BaseGameClient>&, const Ref<BaseGameMessage>&)
{
    throw Exception("Needs overriding");
}

int BaseGameServer::removeClient(const Ref<BaseGameClient>& client)
{
    Ref<BaseGameServer> alive = keepAlive();
    _lastDisconnectReason = client ? client->closeReason() : std::string();
    auto it = std::find(_clients.begin(), _clients.end(), client);
    // Only the list and the totals depend on the client being found; the event and onDisconnect
    // follow in either case.
    if (it != _clients.end()) {
        _clients.erase(it);
        client->countIn(nullptr);
    }
    emitClientEvent(EVENT_CLIENT_DISCONNECTED, client.get());
    onDisconnect(client);
    return 0;
}

int BaseGameServer::onConnect(const Ref<BaseGameClient>&)
{
    return 0;
}

int BaseGameServer::onDisconnect(const Ref<BaseGameClient>&)
{
    return 0;
}

Ref<BaseGameServer> BaseGameServer::keepAlive()
{
    // With a count of 0, a temporary Ref would raise the count and drop it back to 0, the point at
    // which a Ref lets its object go, so none is made.
    return refCount() > 0 ? Ref<BaseGameServer>(this) : nullptr;
}

void BaseGameServer::emitClientEvent(int eventId, const BaseGameClient* client)
{
    auto event = make<PlatformEvent>(eventId);
    event->source = Ref<Object>(this);
    event->data = client ? client->remoteIp() : 0;
    emitEvent(event);
}

} // namespace vt
